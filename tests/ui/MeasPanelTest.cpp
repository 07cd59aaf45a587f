/*
 * Drives the measuring tools of the map form, sometimes through buttons, menu items and mouse
 * events and sometimes by calling their pick functions with map coordinates, then checks the
 * objects, hints and tool mode left behind. Modal dialogs are answered from a queue: a test pushes
 * a reply before the step that opens the dialog, and the runner installed in SetUp takes the
 * replies in order. A dialog that finds no reply fails the test, and so does a reply still queued
 * at the end. To see what a tool added, a test notes the object count first and scans the list
 * from that index.
 */
#include "MainFormFixture.h"
#include "PaperEvents.h"

#include "document/io/Format.h"
#include "document/Geometry.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "document/objects/Tfreept.h"
#include "geodesy/calc/window/Free_dlg.h"
#include "geodesy/calc/window/MeasTools.h"
#include "geodesy/calc/window/Meas_pnl.h"
#include "geodesy/core/Reductions.h"
#include "geodesy/outlines/Division.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/picking/PickServices.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <deque>
#include <numbers>

namespace {


class MeasTest : public MainFormTest {
protected:
    // The base set-up comes first, and the decimal point is forced before Start so that the form
    // comes up with it. The two settings are written after Start, so each test begins with these
    // values whatever Start left in them.
    void SetUp() override
    {
        MainFormTest::SetUp();
        separator = std::make_unique<SeparatorGuard>(QLatin1Char('.'));
        Start();
        ResetMeasTools();
        // Picks the unit of the angle labels: 1 gives grads and 0 degrees, as the cases of the
        // angle test show.
        Cfg.jk = 1;
        Cfg.Strefa65 = 0;
        // The runner holds this, so it must not outlive the fixture; TearDown clears it.
        ModalDialogRunner() = [this](QDialog& d) {
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
                // 0 is QDialog::Rejected, so the calling code goes on as if the user had
                // cancelled, and the test ends instead of waiting for input.
                return 0;
            }
            // The reply is moved out and removed before it runs, so a dialog opened from inside it
            // would find the next reply at the front.
            auto answer = std::move(answers.front());
            answers.pop_front();
            return answer(d);
        };
    }

    void TearDown() override
    {
        // Clearing the runner comes first, because it points into this fixture. The rest undoes
        // SetUp in reverse, with the separator guard released before the base class shuts down.
        ModalDialogRunner() = nullptr;
        // EXPECT rather than ASSERT, so a leftover reply is reported but the cleanup below still
        // runs.
        EXPECT_TRUE(answers.empty()) << answers.size() << " dialogs not shown";
        ResetMeasTools();
        separator.reset();
        MainFormTest::TearDown();
    }

    // The choice dialog: option Index, or Cancel for -1.
    void Choice(int Index, const QString& Title)
    {
        // Index and Title are captured by value because the reply runs long after Choice has
        // returned. The real buttons are clicked, so the result comes from the dialog's own accept
        // or reject path and not from a made-up code.
        answers.push_back([=](QDialog& d) {
            auto* dlg = dynamic_cast<TDlgWybor*>(&d);
            if (!dlg) {
                ADD_FAILURE() << "expected the choice dialog";
                return 0;
            }
            EXPECT_EQ(dlg->WyborRG->title(), Title);
            if (Index < 0) {
                dlg->CancelBtn->click();
            } else {
                dlg->Choose(Index);
                dlg->OkBtn->click();
            }
            return dlg->result();
        });
    }

    // Queues a confirmed reply for the dialog that asks for two layer names. The type is checked
    // before the title, so a different dialog is reported and rejected instead of being filled in.
    void TwoNames(const QString& A, const QString& B)
    {
        answers.push_back([=](QDialog& d) {
            auto* dlg = dynamic_cast<TGetTwoStringsDlg*>(&d);
            if (!dlg) {
                ADD_FAILURE() << "expected the two-value dialog";
                return 0;
            }
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Przecięcie warstw"));
            dlg->Edit1->setText(A);
            dlg->Edit2->setText(B);
            dlg->OkBtn->click();
            return dlg->result();
        });
    }

    // Collects the objects with the given tag from index From to the end, in list order, so
    // element 0 is the earliest added. The cast is unchecked: T must be the class that belongs to
    // Tag. Passing the earlier count as From works because new objects go to the end of the list.
    template <class T>
    std::vector<T*> Objects(int Tag, int From = 0) const
    {
        std::vector<T*> out;
        for (int i = From; i < MapObjects->Count(); ++i)
            if (MapObjects->GetItems(i)->TypeTag() == Tag)
                out.push_back(static_cast<T*>(MapObjects->GetItems(i)));
        return out;
    }

    // A hidden panel reads as an empty string, so text left over from an earlier hint cannot
    // satisfy a check.
    QString Hint() const { return form->HintPanel->isVisible() ? form->HintPanel->text() : QString(); }

    // Adds a closed outline straight to the map list. X grows to the north and Y to the east, so
    // the points run east, north, west and back south. The first point is repeated at the end to
    // close the outline. A side of 10 gives an area of 100 and a length of 40.
    T_Line* Square(double x, double y, double side, unsigned layer)
    {
        auto* l = new T_Line(x, y, layer, clBlack, 0, 1.3);
        l->AddPoint(x, y);
        l->AddPoint(x, y + side);
        l->AddPoint(x + side, y + side);
        l->AddPoint(x + side, y);
        l->AddPoint(x, y);
        MapObjects->Add(l);
        return l;
    }

    std::unique_ptr<SeparatorGuard> separator;
    std::deque<std::function<int(QDialog&)>> answers;
};

// The four suites add nothing to the fixture; they only group the tests under separate names.
class MeasPanelTest : public MeasTest {};
class PerpOffset : public MeasTest {};
class LayerIntersectDialogue : public MeasTest {};
class DivisionStart : public MeasTest {};

} // namespace

TEST_F(MeasPanelTest, MeasBtnShowsThePanelAndItsButtonsStartTheTools)
{
    form->MeasBtn->click();
    TMeasPanel& panel = ::MeasPanel();
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Pomiary na mapie"));
    EXPECT_TRUE(panel.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form->Menus->MissingHandlers().contains(QStringLiteral("MeasBtn")));
    // Pointers to members let one loop click different buttons of the same panel. Each row pairs a
    // button with the hint and the mode it must set.
    const struct {
        TSpeedButton* TMeasPanel::* button;
        const char* hint;
        int mode;
    } cases[] = {
        {&TMeasPanel::RzutBtn, "Kliknij początek i koniec linii rzutowania", tmSegment},
        {&TMeasPanel::KatBtn, "Kliknij w wierzchołek kąta (można włączyć przyciąganie)", tmPickPoint},
        {&TMeasPanel::Rzut1Btn, "Kliknij w punkt, potem w linię", tmPerpOffset},
        {&TMeasPanel::PrzecPrBtn, "Kliknij punkty prostej podstawowej", tmSegment},
    };
    for (const auto& c : cases) {
        // Going back to the arrow gives each case the same starting mode, so the mode read below
        // comes from this button and not from the row before.
        form->ArrowBtn->click();
        (panel.*c.button)->click();
        EXPECT_EQ(Hint(), QString::fromUtf8(c.hint));
        EXPECT_EQ(ToolMode, c.mode) << c.hint;
    }
    // The coordinates start the point information with the point snap.
    form->SnapBtn->SetDown(false);
    // The snap button was released just above, so finding it down afterwards proves that this
    // click pressed it.
    panel.XYBtn->click();
    EXPECT_EQ(ToolMode, tmClick);
    EXPECT_TRUE(form->SnapBtn->Down());
    form->ArrowBtn->click();
    form->Menus->Click(QStringLiteral("Punkty1"));
    EXPECT_EQ(ToolMode, tmClick);
    // The menu items reach the same tools.
    form->ArrowBtn->click();
    form->Menus->Click(QStringLiteral("Odlegocodlinii1"));
    EXPECT_EQ(ToolMode, tmPerpOffset);
    // Chosen while the offset tool is still active, so this also covers going from one tool to
    // another without the arrow between them.
    form->Menus->Click(QStringLiteral("Rzutnalini1"));
    EXPECT_EQ(ToolMode, tmSegment);
    EXPECT_EQ(Hint(), QStringLiteral("Kliknij początek i koniec linii rzutowania"));
}

TEST_F(MeasPanelTest, ProjectionWithMeasuresWritesChainagesAndOffsets)
{
    // Option 0 writes the measures without creating points. No reply for the free-point dialog is
    // queued, so the test would fail if one opened.
    Choice(0, QStringLiteral("Co ma być wstawiane na szkic"));
    StartProjection(true);
    const int before = MapObjects->Count();
    // A due east line of 100 m.
    ProjectionLinePick(1000, 2000, 1000, 2100);
    EXPECT_TRUE(Hint().startsWith(QStringLiteral("Długość linii = 100")));
    auto texts = Objects<T_Text>(otText, before);
    ASSERT_EQ(texts.size(), 2u);
    // The length at B, double-underlined by two lines; 0 at A, plain.
    EXPECT_EQ(texts[0]->Text, QStringLiteral(" %1 ").arg(FormatCoord(100)));
    EXPECT_FALSE(texts[0]->Font.Underline);
    EXPECT_EQ(texts[1]->Text, QStringLiteral(" %1 ").arg(FormatCoord(0)));
    EXPECT_FALSE(texts[1]->Font.Underline);
    EXPECT_EQ(texts[1]->HorizJust, 0);
    // The factor turns radians into degrees, so the expected angle is -90: the text stands across
    // the eastward line.
    EXPECT_NEAR(texts[1]->Angle, -std::numbers::pi / 2 * 57.29577951308, 1e-9);
    // Three lines are the projection line itself and the two strokes under the length at B.
    EXPECT_EQ(Objects<T_Line>(otLine, before).size(), 3u);
    // One undo step takes the line and its texts.
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), before);
}

TEST_F(MeasPanelTest, ProjectedPointsOnAndLeftOfTheLine)
{
    Choice(0, QStringLiteral("Co ma być wstawiane na szkic"));
    StartProjection(true);
    ProjectionLinePick(1000, 2000, 1000, 2100);
    // On the line: offset 0, no offset text, chainage justified right.
    int before = MapObjects->Count();
    // The point has the X of the line and lies 40 m from its start, so the chainage is 40 and the
    // offset 0.
    ProjectionPointPick(1000, 2040);
    auto texts = Objects<T_Text>(otText, before);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->HorizJust, 2);
    EXPECT_TRUE(texts[0]->Font.Underline);
    EXPECT_EQ(Objects<T_Line>(otLine, before).size(), 0u);
    // North of an eastward line is its left: a negative offset, the chainage
    // justified left and the offset read from the point to the foot.
    before = MapObjects->Count();
    ProjectionPointPick(1010, 2030);
    // The chainage is 2030 - 2000 = 30. The point lies 1010 - 1000 = 10 m north of the line, which
    // the sign convention shows as -10.
    EXPECT_EQ(Hint(), QStringLiteral("Bieżąca= %1 Domiar= %2").arg(FormatCoord(30), FormatCoord(-10)));
    texts = Objects<T_Text>(otText, before);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->HorizJust, 0);
    // The text on the sketch drops the sign that the hint shows: -10 in the hint, 10 on the map.
    EXPECT_EQ(texts[1]->Text, FormatCoord(10));
    // From (1010, 2030) to (1000, 2030): azimuth pi, angle -90 degrees.
    EXPECT_NEAR(texts[1]->Angle, (std::numbers::pi / 2 - std::numbers::pi) * 57.29577951308, 1e-9);
    // A point off the line brings one line with it, which the point lying on the line did not.
    EXPECT_EQ(Objects<T_Line>(otLine, before).size(), 1u);
    // The count was taken again after the first point, so this undo must remove the second point's
    // two texts and line and leave the first point's text in place.
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), before);
}

TEST_F(MeasPanelTest, ProjectedPointIsProposedAndUndoneWithItsMeasures)
{
    // Option 2 asks for both, so the pick has to open the free-point dialog and also write the two
    // measures.
    Choice(2, QStringLiteral("Co ma być wstawiane na szkic"));
    StartProjection(true);
    ProjectionLinePick(1000, 2000, 1000, 2100);
    // The number is typed into the shared dialog ahead of the pick, because the reply below sets
    // none before it presses OK.
    FreeDlg().NumberEd->setText(QStringLiteral("11"));
    answers.push_back([](QDialog& d) {
        auto* dlg = dynamic_cast<TFreeDlg*>(&d);
        if (!dlg) {
            ADD_FAILURE() << "expected the free-point dialog";
            return 0;
        }
        // The foot of the perpendicular is proposed.
        EXPECT_EQ(dlg->XEd->text(), FormatCoord(1000));
        EXPECT_EQ(dlg->YEd->text(), FormatCoord(2030));
        dlg->ToZentrixCB->setChecked(false);
        dlg->OKBtn->click();
        return dlg->result();
    });
    const int before = MapObjects->Count();
    // The point lies 10 m south of a line running along X = 1000, so the foot keeps Y = 2030 and
    // takes X = 1000. Those are the values the queued reply expects to see.
    ProjectionPointPick(990, 2030);
    EXPECT_EQ(Objects<T_Free_Point>(otFreePoint, before).size(), 1u);
    EXPECT_EQ(Objects<T_Text>(otText, before).size(), 2u);
    // A single step has to remove the point and both texts together.
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), before);
}

TEST_F(MeasPanelTest, KrakowSystemTurnsTheTextsOver)
{
    double angles[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        // The first pass runs with zone 0 and the second with 9, with the same line and point, so
        // the setting is the one thing that can change the angle. SetUp puts 0 back for the next
        // test of this fixture.
        Cfg.Strefa65 = k == 0 ? 0 : 9;
        Choice(0, QStringLiteral("Co ma być wstawiane na szkic"));
        StartProjection(true);
        ProjectionLinePick(1000, 2000, 1000, 2100);
        const int before = MapObjects->Count();
        ProjectionPointPick(990, 2030);
        const auto texts = Objects<T_Text>(otText, before);
        ASSERT_EQ(texts.size(), 2u);
        angles[k] = texts[0]->Angle;
    }
    // The absolute value accepts a half turn in either direction, since both leave the text upside
    // down compared with the first pass.
    EXPECT_NEAR(std::fabs(angles[1] - angles[0]), 180, 1e-9);
}

TEST_F(MeasPanelTest, DistanceLabelBelowAMillimetreIsNotWritten)
{
    StartDistanceWithLabel();
    const int before = MapObjects->Count();
    // The ends are 0.0005 m apart, half a millimetre, so nothing may be added. The tool stays
    // ready, and the next pick works without another start.
    DistanceLabelPick(1000, 2000, 1000, 2000.0005);
    EXPECT_EQ(MapObjects->Count(), before);
    DistanceLabelPick(1000, 2000, 1000, 2012.5);
    const auto texts = Objects<T_Text>(otText, before);
    ASSERT_EQ(texts.size(), 1u);
    // The expected label goes through TerrainDistance instead of the plain 12.5, because the tool
    // writes the reduced distance. The leading 0 is the zone set in SetUp.
    EXPECT_EQ(texts[0]->Text, QStringLiteral("-%1-").arg(FormatCoord(TerrainDistance(0, 1000, 2000, 1000, 2012.5))));
}

TEST_F(MeasPanelTest, AnglesAreLabelledInTheUsersUnitWithGrowingArcs)
{
    struct Case {
        int jk;
        double lx, ly, px, py;
        const char* label;
    };
    const Case cases[] = {
        {1, 110, 0, 90, 0, "200.0000"},       // a straight angle in grads
        {0, 110, 0, 100, 10, "90°00'00\""},  // a right angle in degrees
    };
    // The vertex is (100, 0) in both cases and the left arm points to (110, 0), along +X. The
    // right arm to (90, 0) points the opposite way, 180 degrees or 200 grads; the one to (100, 10)
    // points along +Y, 90 degrees.
    for (const Case& c : cases) {
        Cfg.jk = c.jk;
        StartAngle();
        AngleVertexPick(100, 0);
        AngleLeftPick(c.lx, c.ly);
        const int before = MapObjects->Count();
        // The question is asked during the right-arm pick, so its answer must be in place before
        // that call.
        prompt.ExpectYesNo(QStringLiteral("Wstawić opis kąta na rysunek?"), true);
        AngleRightPick(c.px, c.py);
        const auto texts = Objects<T_Text>(otText, before);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->Text, QString::fromUtf8(c.label));
    }
    // A second angle at the same vertex: its arc one metre farther out.
    Cfg.jk = 1;
    StartAngle();
    AngleVertexPick(0, 0);
    AngleLeftPick(10, 0);
    std::vector<double> radii;
    // The vertex and left arm are picked once and serve both passes; only the right arm changes,
    // first to +Y and then to -Y.
    for (double py : {10.0, -10.0}) {
        const int before = MapObjects->Count();
        prompt.ExpectYesNo(QStringLiteral("Wstawić opis kąta"), true);
        AngleRightPick(0, py);
        const auto lines = Objects<T_Line>(otLine, before);
        ASSERT_EQ(lines.size(), 1u);
        // A point from the middle of the polyline is taken as lying on the arc. The vertex is the
        // origin, so its distance from the origin is the radius.
        const T_Real_Point p = lines[0]->GetPoint(lines[0]->Count() / 2);
        radii.push_back(std::hypot(p.X, p.Y));
    }
    ASSERT_EQ(radii.size(), 2u);
    EXPECT_NEAR(radii[0], 5, 1e-6);
    EXPECT_NEAR(radii[1], 6, 1e-6);
    // This is the radius kept for the next arc: 5 and 6 have been used, so 7 follows. The angles
    // drawn earlier at (100, 0) do not count, since the new start and vertex began again at 5.
    EXPECT_DOUBLE_EQ(AngleRadius(), 7);
}

TEST_F(MeasPanelTest, CollinearCirclePointsEndQuietly)
{
    Wpas3p();
    EXPECT_EQ(ToolMode, tmPickPoint);
    CirclePick(0, 0);
    CirclePick(10, 10);
    // The three points lie on the line X = Y, so no circle passes through them. The third pick
    // must drop back to the arrow, and with no reply queued a modal dialog would fail the test.
    CirclePick(20, 20);
    EXPECT_EQ(ToolMode, tmArrow);
}

TEST_F(MeasPanelTest, AreaGivesTheLineItsOwnBrushBackOnEveryAnswer)
{
    T_Line* line = Square(1000, 2000, 10, 0);
    // A distinctive style and colour make it visible if the tool leaves its own fill on the
    // outline.
    line->BrushStyle = lfSolid;
    line->BrushColor = 0x123456;
    line->Selected = true;
    // The undo list and the modified flag are cleared so that the Cancel answer can be shown to
    // leave the map unmodified.
    UndoList->Clear();
    MapModified = false;
    prompt.ExpectYesNoCancel(QStringLiteral("Pole powierzchni: 100.00 m2"), UserPrompt::Answer::Cancel);
    StartArea();
    EXPECT_EQ(line->BrushStyle, lfSolid);
    EXPECT_EQ(line->BrushColor, 0x123456u);
    EXPECT_FALSE(MapModified);
    const int before = MapObjects->Count();
    // The first question was matched on the area, 10 * 10 = 100; this one is matched on the
    // length, 4 * 10 = 40. Yes also writes the area as a text.
    prompt.ExpectYesNoCancel(QStringLiteral("Długość linii: 40.00 m"), UserPrompt::Answer::Yes);
    StartArea();
    EXPECT_EQ(line->BrushStyle, lfSolid);
    const auto texts = Objects<T_Text>(otText, before);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Text, FormatArea(100));
    // Without a selected outline, No says what to do first.
    line->Selected = false;
    prompt.ExpectYesNo(QStringLiteral("Nie zaznaczyłeś żadnej obwodnicy"), false);
    prompt.ExpectMessage(QStringLiteral("Najpierw zaznacz jakąś obwodnicę"));
    StartArea();
    EXPECT_EQ(ToolMode, tmArrow);
    // Yes: a point-by-point outline of the tool's own, never the map's.
    const int count = MapObjects->Count();
    prompt.ExpectYesNo(QStringLiteral("Nie zaznaczyłeś żadnej obwodnicy"), true);
    StartArea();
    for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 20.0}, {10.0, 20.0}})
        AreaPointPick(x, y);
    // The points form a right triangle with legs 20 and 10, so the area is 20 * 10 / 2 = 100. The
    // length is 20 + 10 = 30 because the closing side is not counted while the outline is open.
    EXPECT_EQ(Hint(), QStringLiteral("Pole = 100.00, dł.linii = 30.00, klikaj dalej"));
    EXPECT_EQ(MapObjects->Count(), count);
    ASSERT_TRUE(AreaLine());
    // Another tool of the panel frees it.
    StartAngle();
    EXPECT_EQ(AreaLine(), nullptr);
}

TEST_F(PerpOffset, FixedPointSurvivesLeavingTheModeAndTheFootMayLieBeyondTheSegment)
{
    paper::AddLine({QPoint(100, 300), QPoint(300, 300)});
    form->Menus->Click(QStringLiteral("Odlegocodlinii1"));
    ASSERT_EQ(ToolMode, tmPerpOffset);
    EXPECT_EQ(Hint(), QStringLiteral("Kliknij w punkt, potem w linię"));
    // The right button is ignored.
    paper::Press(form->Paper, QPoint(400, 100), Qt::RightButton);
    paper::Release(form->Paper, QPoint(400, 100), Qt::RightButton);
    // Filled in by PerpOffsetFixed, whose result tells whether a point is being held. It is false
    // here because a right click sets none.
    T_Real_Point fixed;
    EXPECT_FALSE(PerpOffsetFixed(fixed));
    paper::Press(form->Paper, QPoint(400, 100));
    paper::Release(form->Paper, QPoint(400, 100));
    ASSERT_TRUE(PerpOffsetFixed(fixed));
    // Moving without a button pressed must not disturb the fixed point.
    paper::Move(form->Paper, QPoint(380, 200));
    // Away and back: the fixed point is still there.
    form->ArrowBtn->click();
    EXPECT_EQ(ToolMode, tmArrow);
    form->Menus->Click(QStringLiteral("Odlegocodlinii1"));
    ASSERT_TRUE(PerpOffsetFixed(fixed));
    // A click far from every line does nothing.
    paper::Press(form->Paper, QPoint(600, 500));
    ASSERT_TRUE(PerpOffsetFixed(fixed));
    // On the line: the perpendicular from the fixed point meets its straight
    // line beyond the segment's end.
    paper::Press(form->Paper, QPoint(200, 300));
    // Choosing the line completes the measurement and uses up the fixed point, so the next click
    // would start a new one.
    EXPECT_FALSE(PerpOffsetFixed(fixed));
    // The line runs level at y = 300 and ends at x = 300, and the fixed point is at x = 400. The
    // foot is therefore at (400, 300), 100 pixels past the end, and does not depend on where along
    // the line the click fell.
    const T_Real_Point foot = PerpOffsetFoot(), expected = paper::At(QPoint(400, 300));
    const T_Real_Point p = paper::At(QPoint(400, 100));
    EXPECT_NEAR(foot.X, expected.X, 1e-6);
    EXPECT_NEAR(foot.Y, expected.Y, 1e-6);
    EXPECT_EQ(Hint(), QStringLiteral("Odległość = ")
                          + FormatCoord(TerrainDistance(Cfg.Strefa65, p.X, p.Y, foot.X, foot.Y)));
}

TEST_F(LayerIntersectDialogue, NamesTheLayersAndPutsTheResultOnANewLayer)
{
    // With true the layer is created when missing; with false it is only looked up, and a negative
    // number means there is none. The checks below rely on that to see whether the result layer
    // exists.
    const int a = FindOrAddLayer(QStringLiteral("dzialki"), true, 0);
    const int b = FindOrAddLayer(QStringLiteral("uzytki"), true, 0);
    Square(0, 0, 10, unsigned(a));
    // The squares cover 0 to 10 and 5 to 15 on both axes, so they share one 5 by 5 square and the
    // result must be one closed outline.
    Square(5, 5, 10, unsigned(b));
    // A missing layer is named and ends the command.
    TwoNames(QStringLiteral("dzialki"), QStringLiteral("brak"));
    prompt.ExpectMessage(QStringLiteral("Nie ma warstwy [brak]"));
    form->Menus->Click(QStringLiteral("Przeciciewarstw1"));
    // The command must stop before it creates the result layer.
    EXPECT_LT(FindOrAddLayer(QStringLiteral("result"), false, 0), 0);
    TwoNames(QStringLiteral("dzialki"), QStringLiteral("uzytki"));
    prompt.ExpectInput(QStringLiteral("Rezultat zapisać na warstwie:"), QStringLiteral("result"));
    form->Menus->Click(QStringLiteral("Przeciciewarstw1"));
    const int r = FindOrAddLayer(QStringLiteral("result"), false, 0);
    ASSERT_GE(r, 0);
    int found = 0;
    // The whole list is scanned, but the source squares sit on other layers, so just the closed
    // outlines on the result layer are counted.
    for (T_Line* l : Objects<T_Line>(otLine))
        found += l->LayerNumber == unsigned(r) && l->Closed();
    EXPECT_EQ(found, 1);
}

TEST_F(DivisionStart, PreparesTheOutlineAndDirectionThenWaits)
{
    // Nothing is selected yet, so the button must give this message and leave the arrow tool
    // active.
    prompt.ExpectMessage(QStringLiteral("Najpierw zaznacz jakąś zamkniętą obwodnicę"));
    ::MeasPanel().SBPodzial->click();
    EXPECT_EQ(ToolMode, tmArrow);

    T_Line* line = paper::AddLine({QPoint(100, 100), QPoint(300, 100), QPoint(300, 300), QPoint(100, 300),
                                   QPoint(100, 100)});
    line->Selected = true;
    ::MeasPanel().SBPodzial->click();
    EXPECT_EQ(Hint(), QStringLiteral("Kliknij 2 punkty wyznaczające kierunek cięcia"));
    // Queued after the button was pressed, so a dialog that opened already at the press would find
    // no reply and fail. Option 1 takes the perpendicular to the two points.
    Choice(1, QStringLiteral("Wybór kierunku cięcia"));
    for (QPoint p : {QPoint(100, 400), QPoint(300, 400)}) {
        paper::Press(form->Paper, p);
        paper::Release(form->Paper, p);
    }
    EXPECT_EQ(ToolMode, tmDivisionLine);
    EXPECT_EQ(Hint(), QStringLiteral("Przesuwaj linię podziału"));
    const TDivisionState& s = DivisionState();
    // The state keeps a pointer to the map's own outline, while Rotated holds one entry for each
    // of its points, the repeated last one included.
    EXPECT_EQ(s.Outline, line);
    EXPECT_EQ(int(s.Rotated.size()), line->Count());
    // Perpendicular to an eastward pair: the cutting direction runs south
    // or north.
    const double az = s.Azimuth;
    // The pair runs due east, so the perpendicular has azimuth 0 or pi. The cosine is 1 or -1, and
    // the absolute value accepts both.
    EXPECT_NEAR(std::fabs(std::cos(az)), 1, 1e-9);

    // Through a point: the anchor and mode 28.
    form->ArrowBtn->click();
    ::MeasPanel().SBPodzialPkt->click();
    EXPECT_EQ(Hint(), QStringLiteral("Kliknij punkt zaczepienia linii podziałowej"));
    // The pick snaps now: a corner of the outline.
    paper::Press(form->Paper, QPoint(300, 300));
    paper::Release(form->Paper, QPoint(300, 300));
    EXPECT_EQ(ToolMode, tmDivisionPoint);
    const T_Real_Point anchor = paper::At(QPoint(300, 300));
    // X1 and Y1 hold the anchor in map coordinates, so the clicked pixel is converted with
    // paper::At before comparing.
    EXPECT_NEAR(DivisionState().X1, anchor.X, 1e-6);
    EXPECT_NEAR(DivisionState().Y1, anchor.Y, 1e-6);
}
