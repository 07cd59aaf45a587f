/*
 * Draws cross-sections from a few free points on the map and checks the lines, texts and symbols
 * that appear, then reaches the same drawing through the row table, the dialog and the menu. The
 * section is one shared object: point numbers go in with Start, Prepare looks them up and works
 * out the size, and DrawSection puts the result on the map, where the tests read it back from
 * MapObjects. Messages and questions are scripted before the step that raises them, so the script
 * must be set first and the action run second.
 */
#include "MainFormFixture.h"

#include "document/io/Format.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "geodesy/sections/CrossSection.h"
#include "geodesy/sections/SectionRows.h"
#include "geodesy/sections/window/Przekdlg.h"
#include "geodesy/points/window/PntExportDlg.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <cmath>

namespace {

// One free point as a test writes it: number, map X and Y, height H and an optional code. In the
// drawn section X runs up the sheet and Y to the right.
struct TPt {
    const char* Number;
    double X, Y, H;
    const char* Code = "";
};

// The section object outlives a single test, so it is reset both before and after each one.
// Otherwise scales, datum or a NextSection callback set by one test would leak into the next.
class CrossSectionTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        scoped = std::make_unique<ScopedPrompt>(prompt);
        ResetCrossSection();
        Cfg.Strefa65 = 0;
        // The expected coordinates rest on this scale: 1 mm on paper is 0.5 m on the map, so a row
        // 10 mm high takes 5 m of X.
        MapViewport->Scale = 500;
    }
    void TearDown() override
    {
        ResetCrossSection();
        // The scripted prompt is uninstalled before its results are read. Done then fails the test
        // when an expected message never came, and Failures lists what went against the script.
        scoped.reset();
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(prompt.Done());
        GlobalStateTest::TearDown();
    }

    void AddPoints(std::initializer_list<TPt> points)
    {
        for (const TPt& p : points)
            MapObjects->Add(new T_Free_Point(QString::fromUtf8(p.Number), p.X, p.Y, p.H, QString::fromUtf8(p.Code),
                                             0, clBlack));
    }

    // A section of the numbers with the rows, drawn with its datum at
    // (BottomX, LeftY); false when it was refused.
    bool Draw(const QStringList& numbers, std::vector<TSectionRow> rows = {}, const QString& axis = QString())
    {
        // Start comes first and the axis and rows are set on top of it. With an empty axis
        // argument the first number serves as the axis.
        TCrossSection& s = CrossSection();
        s.Start(numbers, false, 0, 0);
        if (!axis.isEmpty())
            s.NrOsi = axis;
        s.Rows = std::move(rows);
        if (!s.Prepare(false))
            return false;
        // DrawHeight and DrawWidth are read only after Prepare has succeeded, because the
        // rectangle is built from them. The order is top, left, bottom, right, with top the larger
        // X, so the datum lands on BottomX and the first point on LeftY.
        s.DrawSection(BottomX + s.DrawHeight, LeftY, BottomX, LeftY + s.DrawWidth);
        return true;
    }

    // The cast is unchecked: T must be the class that the given tag stands for, as in the two
    // wrappers below. Results keep the order of the map's list, which the hectometre test relies
    // on when it compares its marks.
    template <class T>
    std::vector<T*> Objects(int tag) const
    {
        std::vector<T*> found;
        for (T_Node* n : *MapObjects)
            if (n->TypeTag() == tag)
                found.push_back(static_cast<T*>(n));
        return found;
    }
    std::vector<T_Text*> Texts() const { return Objects<T_Text>(otText); }
    std::vector<T_Line*> Lines() const { return Objects<T_Line>(otLine); }
    // Texts whose X lies in the row [top - height, top].
    QStringList TextsInRow(double top, double height) const
    {
        QStringList out;
        // Both edges count as inside, with a small tolerance for rounding. A text lying exactly on
        // the border of two touching rows would be reported for both.
        for (T_Text* t : Texts())
            if (t->X <= top + 1e-9 && t->X >= top - height - 1e-9)
                out << t->Text;
        return out;
    }
    T_Line* BaseLine() const
    {
        // The base line is recognised by its height of exactly -1000, which sets it apart from the
        // profile, the verticals and the frames. The first match in map order is returned, so
        // after an overlay this need not be the newest one.
        for (T_Line* l : Lines())
            if (l->Height() == -1000)
                return l;
        return nullptr;
    }

    const double BottomX = 100, LeftY = 200;
    ScriptedPrompt prompt;
    std::unique_ptr<ScopedPrompt> scoped;
};

TEST_F(CrossSectionTest, WorkedExampleGivesTheDrawingSizeAndProfileVertices)
{
    AddPoints({{"1", 0, 0, 10}, {"2", 0, 40, 12}, {"3", 0, 100, 11}});
    TCrossSection& s = CrossSection();
    // At 1:1000 across, 100 m of section is 100 mm of paper, or 50 m on the 1:500 map. At 1:100
    // upwards, the 4 m from datum 8 to the highest point 12 is 40 mm, or 20 m on the map.
    s.HorizontalScale = 1000;
    s.VerticalScale = 100;
    s.DatumLevel = 8;
    ASSERT_TRUE(Draw({"1", "2", "3"}));
    EXPECT_DOUBLE_EQ(s.DrawWidth, 50);
    EXPECT_DOUBLE_EQ(s.DrawHeight, 20);
    T_Line* profile = nullptr;
    // With three points the profile is the one line of three vertices. A row with a frame would
    // add lines of five vertices, but this section has no rows.
    for (T_Line* l : Lines())
        if (l->Count() == 3)
            profile = l;
    ASSERT_NE(profile, nullptr);
    // Distances 0, 40 and 100 m are halved by 500/1000. Heights above the datum, 2, 4 and 3 m, are
    // multiplied by 500/100, which gives 10, 20 and 15.
    const double ys[] = {0, 20, 50}, xs[] = {10, 20, 15};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(profile->GetPoint(i).Y - LeftY, ys[i], 1e-9) << i;
        EXPECT_NEAR(profile->GetPoint(i).X - BottomX, xs[i], 1e-9) << i;
    }
    // Three verticals down to the datum and the base line over the width.
    int verticals = 0;
    for (T_Line* l : Lines())
        if (l->Count() == 2 && l->Height() != -1000 && std::fabs(l->GetPoint(1).X - BottomX) < 1e-9)
            ++verticals;
    EXPECT_EQ(verticals, 3);
    ASSERT_NE(BaseLine(), nullptr);
    EXPECT_NEAR(BaseLine()->GetPoint(1).Y - BaseLine()->GetPoint(0).Y, 50, 1e-9);
    // The axis is the first point: no distance in the base line's name.
    EXPECT_TRUE(BaseLine()->Name.isEmpty());
    // The datum's text ends where the base line starts.
    bool datum = false;
    for (T_Text* t : Texts())
        datum = datum || (t->Text == FormatCoord(8) && t->X == BottomX && t->Y < LeftY);
    EXPECT_TRUE(datum);
    // Area between the profile and the datum: trapezoids over 40 and 60 m.
    EXPECT_NEAR(s.SectionArea(), (2 + 4) / 2.0 * 40 + (4 + 3) / 2.0 * 60, 1e-6);
}

TEST_F(CrossSectionTest, FlatSectionGetsOneMetreOfHeight)
{
    AddPoints({{"1", 0, 0, 8}, {"2", 0, 40, 8}});
    CrossSection().VerticalScale = 100;
    CrossSection().DatumLevel = 8;
    ASSERT_TRUE(Draw({"1", "2"}));
    // Both points lie on the datum, so the height difference is 0 and the drawing would have no
    // height. One metre is used instead: 1 m at 1:100 is 10 mm, or 5 m on the map.
    EXPECT_DOUBLE_EQ(CrossSection().DrawHeight, 500.0 / 100);
}

TEST_F(CrossSectionTest, AxisInTheMiddleGivesNegativeDistancesAndNamesTheBaseLine)
{
    // The comma is set on purpose: the base line's name must still come out as 40.250 with a
    // point, while the row texts are compared with whatever FormatCoord gives under the comma.
    SeparatorGuard comma(QLatin1Char(','));
    AddPoints({{"1", 0, 0, 10}, {"2", 0, 40.25, 12}, {"3", 0, 100, 11}});
    // A row is given as gap above it, height, and kind, the first two in millimetres. Distances
    // count from the axis point at 40.25, so point 1 gets -40.25 and point 3 gets 100 - 40.25 =
    // 59.75.
    ASSERT_TRUE(Draw({"1", "2", "3"}, {{10, 10, QStringLiteral("Odległość")}}, QStringLiteral("2")));
    ASSERT_NE(BaseLine(), nullptr);
    EXPECT_EQ(BaseLine()->Name, QStringLiteral("40.250"));
    const double top = BottomX - 5; // 10 mm at 1:500
    const QStringList row = TextsInRow(top, 5);
    EXPECT_TRUE(row.contains(FormatCoord(-40.25))) << row.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(row.contains(FormatCoord(0)));
    EXPECT_TRUE(row.contains(FormatCoord(59.75)));
    EXPECT_TRUE(row.contains(QStringLiteral("Odległość (skala 1:1000)")));
}

TEST_F(CrossSectionTest, HectometreRowShowsTheLastTwoDigitsAndMarksEveryHundredMetres)
{
    struct Case {
        double Start;
        const char* Axis;
        QStringList Texts;
        QStringList Marks;
    };
    const Case cases[] = {
        // Chainage 1134, 1234, 1384: marks at 1200 and 1300.
        {1134, "1", {"34", "34", "84"}, {"1.2", "1.3"}},
        // Axis at the second point, chainage -50, 0, 200: marks at 0 and 100.
        {0, "2", {"-50", " 0", "00"}, {"0.0", "0.1"}},
    };
    for (const Case& c : cases) {
        // The map is emptied between cases, since points with the same numbers and the marks of
        // the previous drawing would otherwise be counted again.
        MapObjects->RemoveList();
        if (c.Start == 1134)
            AddPoints({{"1", 0, 0, 10}, {"2", 0, 100, 12}, {"3", 0, 250, 11}});
        else
            AddPoints({{"1", 0, 0, 10}, {"2", 0, 50, 12}, {"3", 0, 250, 11}});
        CrossSection().HectometreStart = c.Start;
        ASSERT_TRUE(Draw({"1", "2", "3"}, {{0, 10, QStringLiteral("Hektometraż")}}, QString::fromUtf8(c.Axis)));
        const double rh = 5;
        const QStringList row = TextsInRow(BottomX, rh);
        for (const QString& t : c.Texts)
            EXPECT_TRUE(row.contains(t)) << c.Start << " " << t.toStdString() << " in "
                                         << row.join(QLatin1Char('|')).toStdString();
        // Mark labels below the row, one HEKT symbol per mark.
        QStringList marks;
        for (T_Text* t : Texts())
            if (std::fabs(t->X - (BottomX - rh - 2)) < 1e-9)
                marks << t->Text;
        EXPECT_EQ(marks, c.Marks) << c.Start;
        const auto symbols = Objects<T_Symbol>(otSymbol);
        EXPECT_EQ(int(symbols.size()), int(c.Marks.size()));
        for (T_Symbol* sym : symbols)
            EXPECT_EQ(sym->Code, QStringLiteral("HEKT"));
    }
}

TEST_F(CrossSectionTest, SlopesOverNoDistance)
{
    // Three points share one place and differ only in height, so a slope would divide by zero. The
    // per mille row then holds nothing but its caption, while the degrees row shows a vertical
    // rise from 10 to 12 as 90.0 and the drop to 11 as -90.0.
    AddPoints({{"1", 0, 0, 10}, {"2", 0, 0, 12}, {"3", 0, 0, 11}});
    // Each row 10 mm (5 m at 1:500) under the one above.
    ASSERT_TRUE(Draw({"1", "2", "3"}, {{10, 10, QStringLiteral("Nachylenie (promile)")},
                                       {10, 10, QStringLiteral("Nachylenie (stopnie)")}}));
    const QStringList promile = TextsInRow(BottomX - 5, 5);
    EXPECT_EQ(promile, QStringList{QStringLiteral("Nachylenie (promile)")});
    // The first row spans X 95 to 90; another 5 m of gap puts the top of the second at 85, which
    // is BottomX - 15.
    const QStringList degrees = TextsInRow(BottomX - 15, 5);
    EXPECT_TRUE(degrees.contains(QStringLiteral("90.0")));
    EXPECT_TRUE(degrees.contains(QStringLiteral("-90.0")));
}

TEST_F(CrossSectionTest, GapRowLeavesItsSpaceEmpty)
{
    AddPoints({{"1", 0, 0, 10}, {"2", 0, 40, 12}});
    const int before = MapObjects->Count();
    // The first entry only moves the position down by its gap and height, 5 + 10 mm, and draws no
    // frame. The second follows with no gap, so its frame runs from 92.5 to 87.5, where NextRowsX
    // is left for further rows.
    ASSERT_TRUE(Draw({"1", "2"}, {{5, 10, QStringLiteral("Nic (odstęp)")}, {0, 10, QStringLiteral("Pusty")}}));
    // The empty row's frame starts 15 mm (7.5 m at 1:500) under the datum.
    double frameTop = 0;
    int frames = 0;
    // A frame is a closed rectangle, five vertices with the first repeated, and its first vertex
    // is on the upper edge.
    for (T_Line* l : Lines())
        if (l->Count() == 5) {
            frameTop = l->GetPoint(0).X;
            ++frames;
        }
    EXPECT_EQ(frames, 1);
    EXPECT_DOUBLE_EQ(frameTop, BottomX - 7.5);
    EXPECT_DOUBLE_EQ(CrossSection().NextRowsX, BottomX - 12.5);
    EXPECT_GT(MapObjects->Count(), before);
}

TEST_F(CrossSectionTest, OneUndoTakesAWholeSectionOverlaysIncluded)
{
    AddPoints({{"1", 0, 0, 10}, {"2", 0, 40, 12}, {"3", 0, 100, 11}});
    const int points = MapObjects->Count();
    ASSERT_TRUE(Draw({"1", "2", "3"}, {{10, 10, QStringLiteral("Odległość")}}));
    const int first = MapObjects->Count();
    // The overlay finds the base line and draws in one step of its own.
    TCrossSection& s = CrossSection();
    // Passing true to Prepare asks for an overlay. It takes its origin from the base line already
    // on the map, and OverlayRect then supplies the rectangle, so no position is given by the
    // test.
    s.Start({"3", "2", "1"}, false, 0, 0);
    s.Rows = {{10, 10, QStringLiteral("Wysokość")}};
    ASSERT_TRUE(s.Prepare(true));
    EXPECT_TRUE(s.OverlaySection);
    EXPECT_DOUBLE_EQ(s.SectionOriginX, BottomX);
    double top = 0, left = 0, bottom = 0, right = 0;
    s.OverlayRect(top, left, bottom, right);
    s.DrawSection(top, left, bottom, right);
    EXPECT_GT(MapObjects->Count(), first);
    // Each drawing must be a single undo step. The first undo removes the overlay alone, the
    // second the original section with its row, and the points remain.
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), first);
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), points);
}

TEST_F(CrossSectionTest, OverlayWithoutEarlierSectionIsRefused)
{
    AddPoints({{"1", 0, 0, 10}, {"2", 0, 40, 12}});
    TCrossSection& s = CrossSection();
    s.Start({"1", "2"}, false, 0, 0);
    prompt.ExpectMessage(QStringLiteral("Na tym rysunku nie ma innego przekroju"));
    EXPECT_FALSE(s.Prepare(true));
}

TEST_F(CrossSectionTest, BadScalesAndUnknownNumbersDrawNothing)
{
    AddPoints({{"1", 0, 0, 10}, {"2", 0, 40, 12}});
    const int before = MapObjects->Count();
    // A scale of zero and a negative one are both refused with the same message, whichever of the
    // two scales is wrong. The good values are restored before the unknown numbers are tried, so
    // that the later refusal has only one cause.
    for (auto [h, v] : {std::pair{0, 100}, std::pair{1000, -5}}) {
        CrossSection().HorizontalScale = h;
        CrossSection().VerticalScale = v;
        prompt.ExpectMessage(QStringLiteral("Skala przekroju musi być większa od zera"));
        EXPECT_FALSE(Draw({"1", "2"}));
    }
    CrossSection().HorizontalScale = 1000;
    CrossSection().VerticalScale = 100;
    prompt.ExpectMessage(QStringLiteral("Żaden z wybranych numerów"));
    EXPECT_FALSE(Draw({"x", "y"}));
    EXPECT_EQ(MapObjects->Count(), before);
}

TEST_F(CrossSectionTest, ProjectionEndsAtTheLastPointFoundWhenTheLastNumberNamesNone)
{
    AddPoints({{"A", 0, 0, 10}, {"B", 10, 5, 12}, {"C", 0, 20, 11}});
    TCrossSection& s = CrossSection();
    // B lies 10 m off the line from A to C and projects onto it at 5 m; measured directly it would
    // be about 11.18 m from A. The unknown number is skipped, so C and not the last entry ends the
    // line of projection.
    s.Start({"A", "B", "C", "nope"}, false, 0, 0);
    s.Rzutowanie = true;
    ASSERT_TRUE(s.Prepare(false));
    ASSERT_EQ(s.SectionPoints.size(), 3u);
    EXPECT_NEAR(s.SectionPoints[1].Distance, 5, 1e-9);
    EXPECT_NEAR(s.SectionPoints[2].Distance, 20, 1e-9);
}

TEST_F(CrossSectionTest, AtMostFiveThousandPoints)
{
    QStringList numbers;
    // Three more points exist than a section may hold. Prepare still succeeds and drops the
    // surplus instead of refusing.
    for (int i = 0; i < MaxSectionPoints + 3; ++i) {
        numbers << QString::number(i);
        MapObjects->Add(new T_Free_Point(numbers.back(), 0, i, 1, QString(), 0, clBlack));
    }
    CrossSection().Start(numbers, false, 0, 0);
    ASSERT_TRUE(CrossSection().Prepare(false));
    EXPECT_EQ(int(CrossSection().SectionPoints.size()), MaxSectionPoints);
}

TEST_F(CrossSectionTest, QuestionAfterDrawingStartsTheNextSectionAtTheBaseLine)
{
    AddPoints({{"1", 0, 0, 10}, {"2", 0, 40, 12}});
    double nextX = 0, nextY = 0;
    // Answering yes makes DrawSection call this with the start of the base line, so the next
    // section can begin at the same place. The callback must be set before Draw, which both asks
    // and calls.
    CrossSection().NextSection = [&](double x, double y) {
        nextX = x;
        nextY = y;
    };
    prompt.ExpectYesNo(QStringLiteral("Czy chcesz nałożyć nastepny przekrój?"), true);
    ASSERT_TRUE(Draw({"1", "2"}));
    EXPECT_DOUBLE_EQ(nextX, BottomX);
    EXPECT_DOUBLE_EQ(nextY, LeftY);
}

TEST_F(CrossSectionTest, RowTableEditsGoToTheWritableCopy)
{
    home->CopyShippedData();
    std::vector<TSectionRow> rows;
    QString error;
    ASSERT_TRUE(ReadSectionRows(rows, error)) << error.toStdString();
    ASSERT_FALSE(rows.empty());
    for (const TSectionRow& r : rows)
        EXPECT_TRUE(SectionRowKinds().contains(r.Rodzaj)) << r.Rodzaj.toStdString();

    TPrzekrojDlg& dlg = PrzekrojDlg();
    dlg.FormActivate();
    ASSERT_EQ(dlg.Tab->rowCount(), int(rows.size()));
    // The current row decides where a new record goes: it is inserted at index 1 and the old row 1
    // moves to 2. The table is read back from storage and not from the widget, which proves that
    // the edit was saved.
    dlg.Tab->setCurrentCell(1, 0);
    dlg.TabNewRecord();
    std::vector<TSectionRow> after;
    ASSERT_TRUE(ReadSectionRows(after, error));
    ASSERT_EQ(after.size(), rows.size() + 1);
    EXPECT_EQ(after[1].Odstep, 10);
    EXPECT_EQ(after[1].Wysokosc, 10);
    EXPECT_EQ(after[1].Rodzaj, QStringLiteral("Pusty"));
    EXPECT_EQ(after[2].Rodzaj, rows[1].Rodzaj);

    // Choosing the chainage row asks where the chainage starts.
    prompt.ExpectInput(QStringLiteral("Podaj początek hektometrażu"), QStringLiteral("1200"));
    // Column 2 holds the combo box with the row's kind. Changing its text runs the handler at
    // once, so the answer for the chainage has to be scripted before this.
    qobject_cast<QComboBox*>(dlg.Tab->cellWidget(1, 2))->setCurrentText(QStringLiteral("Hektometraż"));
    EXPECT_DOUBLE_EQ(CrossSection().HectometreStart, 1200);
    ASSERT_TRUE(ReadSectionRows(after, error));
    EXPECT_EQ(after[1].Rodzaj, QStringLiteral("Hektometraż"));

    dlg.Tab->setCurrentCell(1, 0);
    dlg.TabDeleteRecord();
    ASSERT_TRUE(ReadSectionRows(after, error));
    EXPECT_EQ(after.size(), rows.size());
    FreePrzekrojDlg();
}

TEST_F(CrossSectionTest, DialogOverlayDrawsOverTheEarlierSection)
{
    home->CopyShippedData();
    AddPoints({{"1", 0, 0, 10}, {"2", 0, 40, 12}, {"3", 0, 100, 11}});
    ASSERT_TRUE(Draw({"1", "2", "3"}));
    const int first = MapObjects->Count();
    ShowCrossSectionDialog({"1", "3"}, false, 0, 0);
    TPrzekrojDlg& dlg = PrzekrojDlg();
    EXPECT_EQ(dlg.NrOsi->text(), QStringLiteral("1"));
    // A zero scale stops the overlay before anything is drawn and leaves the dialog usable for a
    // second try. After a good scale the section is drawn, and answering no to another one closes
    // the dialog.
    dlg.SkalaH->setText(QStringLiteral("0"));
    prompt.ExpectMessage(QStringLiteral("Skala przekroju musi być większa od zera"));
    dlg.NalozBtn->click();
    EXPECT_EQ(MapObjects->Count(), first);
    dlg.SkalaH->setText(QStringLiteral("100"));
    prompt.ExpectYesNo(QStringLiteral("nastepny przekrój"), false);
    dlg.NalozBtn->click();
    EXPECT_GT(MapObjects->Count(), first);
    EXPECT_FALSE(dlg.isVisible());
    FreePrzekrojDlg();
}


// Przekroje: the point chooser's list, in its order, becomes the section's.
class CrossSectionMenuTest : public MainFormTest {
protected:
    void TearDown() override
    {
        // The runner set by the test holds references to that test's local variables, which are
        // gone by now. It is cleared first so that nothing later in the teardown can call it.
        ModalDialogRunner() = nullptr;
        FreePrzekrojDlg();
        ResetCrossSection();
        MainFormTest::TearDown();
    }
};

TEST_F(CrossSectionMenuTest, ChosenPointsOpenTheDialogWithTheFirstAsAxis)
{
    home->CopyShippedData();
    Start();
    // The numbers are deliberately unsorted, so a chooser or section that sorted them would not
    // give 7, 3, 5 below.
    for (const char* n : {"7", "3", "5"})
        MapObjects->Add(new T_Free_Point(QString::fromLatin1(n), 0, QString::fromLatin1(n).toDouble(), 1, QString(), 0,
                                         clBlack));
    int chooser = 0;
    bool accept = false;
    // Stands in for the user: moves all points to the chosen list and returns the current value of
    // accept. One runner thus serves both the cancelled and the accepted run.
    ModalDialogRunner() = [&](QDialog& d) {
        ++chooser;
        auto& dlg = static_cast<TPntExportDlg&>(d);
        dlg.FormActivate();
        dlg.IncAllBtnClick();
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    // Cancelled: no dialog.
    form->Menus->Click(QStringLiteral("Przekroje1"));
    EXPECT_EQ(chooser, 1);
    // PrzekrojDlgIfCreated is used because it can report that there is no dialog, which must still
    // hold after a cancelled choice.
    EXPECT_EQ(PrzekrojDlgIfCreated(), nullptr);
    accept = true;
    form->Menus->Click(QStringLiteral("Przekroje1"));
    EXPECT_EQ(chooser, 2);
    ASSERT_NE(PrzekrojDlgIfCreated(), nullptr);
    EXPECT_TRUE(PrzekrojDlg().isVisible());
    EXPECT_EQ(PrzekrojDlg().NrOsi->text(), QStringLiteral("7"));
    EXPECT_EQ(CrossSection().ChosenNumbers(), (QStringList{"7", "3", "5"}));
    PrzekrojDlg().hide();
}

} // namespace
