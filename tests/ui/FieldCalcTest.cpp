/*
 * Runs the field calculations (offsets, polar, traverse, intersections, distance sum) from
 * scripted dialog answers and checks the points they propose and the records they log. A test
 * first queues its dialog answers and expected messages, then arms a calculation and hands it the
 * picked coordinates. The modal dialogs open inside that last call, so anything queued later comes
 * too late. The answers note each proposal on the fixture, and the test compares them once the
 * calculation has returned. Global settings, the tool mode, the map objects and the point
 * numbering are shared with the program, so the fixtures set what they depend on before each test.
 */
#include "MainFormFixture.h"
#include "PaperEvents.h"

#include "document/io/Format.h"
#include "document/Geometry.h"
#include "document/tables/PointTable.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/render/View.h"
#include "geodesy/calc/MeasTables.h"
#include "geodesy/calc/window/Calc_pnl.h"
#include "geodesy/calc/window/FieldCalcTools.h"
#include "geodesy/calc/window/Free_dlg.h"
#include "geodesy/core/Reductions.h"
#include "support/PointsTable.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <cmath>
#include <deque>
#include <numbers>

namespace {

const QString kNoSolution = QStringLiteral("Zadanie nierozwiązywalne");
const QString kBadNumber = QStringLiteral("Nieprawidłowa liczba rzeczywista");

// What the free-point dialog proposed.
struct TProposal {
    QString Number;
    // X grows to the north and Y to the east, so a line heading east has constant X.
    double X = 0, Y = 0;
};

// Replaces the modal loop with a queue of answers. One queued function serves one dialog, in the
// order the calculation opens them, so the order of Values, Point and Cancel in a test is itself
// part of what is checked.
class FieldCalcTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        separator = std::make_unique<SeparatorGuard>(QLatin1Char('.'));
        Start();
        // The calculations remember the texts last typed, so without this reset one test's values
        // would be offered in the next.
        CalcInputs() = {};
        // With jk at 1 typed angles are grads (100 is a right angle); tests that set 0 type them
        // as D.MMSS.
        Cfg.jk = 1;
        // With zone 0 typed distances reach the map unreduced, so expected coordinates can be
        // worked out by plain geometry. The polar tests switch to zone 7 to bring the reduction
        // in.
        Cfg.Strefa65 = 0;
        // A dialog nobody queued an answer for fails the test and returns 0, the rejected result,
        // so a calculation that keeps asking until Cancel stops instead of waiting for a user.
        ModalDialogRunner() = [this](QDialog& d) {
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
                return 0;
            }
            // The answer is taken off the queue before it runs, so a further dialog opened from
            // within it would get the next answer and not this one again.
            auto answer = std::move(answers.front());
            answers.pop_front();
            return answer(d);
        };
        // The proposed number is one above the last one held here, so the first proposal of a test
        // is 12.
        FreeDlg().NumberEd->setText(QStringLiteral("11"));
    }

    // Leftover answers mean the calculation ended sooner than the test expected, which would
    // otherwise pass unnoticed. The measurement tables must be closed again however the
    // calculation ended.
    void TearDown() override
    {
        // The runner holds a pointer to this fixture, so it has to go before the fixture does.
        ModalDialogRunner() = nullptr;
        EXPECT_TRUE(answers.empty()) << answers.size() << " dialogs not shown";
        EXPECT_FALSE(MeasTables().Active());
        separator.reset();
        MainFormTest::TearDown();
    }

    // The two-value dialog: the texts typed, then OK (or Cancel).
    void Values(const QString& A, const QString& B, bool Ok = true, std::function<void(TGetTwoStringsDlg&)> Check = {})
    {
        // The texts and the check are captured by copy because this runs long after Values has
        // returned. What a check itself captures by reference must still live when the calculation
        // is called.
        answers.push_back([=, this](QDialog& d) {
            auto* dlg = dynamic_cast<TGetTwoStringsDlg*>(&d);
            if (!dlg) {
                ADD_FAILURE() << "expected the two-value dialog, got " << d.windowTitle().toStdString();
                return 0;
            }
            titles << dlg->windowTitle();
            // The check runs before the fields are overwritten, so it sees the texts the
            // calculation offered, such as the values remembered from last time.
            if (Check)
                Check(*dlg);
            dlg->Edit1->setText(A);
            dlg->Edit2->setText(B);
            (Ok ? dlg->OkBtn : dlg->CancelBtn)->click();
            // The button click goes through the dialog's own handlers, and the result they left is
            // what the calculation gets back.
            return dlg->result();
        });
    }
    // Ends the calculations that keep asking for further points. The intersections that give a
    // single point need no such closing answer.
    void Cancel() { Values(QString(), QString(), false); }

    // The free-point dialog: the proposal noted, the Zentrix box set, then
    // OK or Cancel.
    void Point(bool Ok, bool Zentrix = false, std::function<void(TFreeDlg&)> Check = {})
    {
        answers.push_back([=, this](QDialog& d) {
            auto* dlg = dynamic_cast<TFreeDlg*>(&d);
            if (!dlg) {
                ADD_FAILURE() << "expected the free-point dialog, got " << d.windowTitle().toStdString();
                return 0;
            }
            double x = 0, y = 0;
            // The coordinates are read back from the dialog's text, so a proposal is only as exact
            // as its printed digits. That is why many comparisons allow 1e-3.
            EXPECT_TRUE(ReadTypedReal(dlg->XEd->text(), x));
            EXPECT_TRUE(ReadTypedReal(dlg->YEd->text(), y));
            // Noted before the check and before the click: cancelled proposals are recorded too,
            // and a number changed by the check does not show here.
            proposals.push_back({dlg->NumberEd->text(), x, y});
            if (Check)
                Check(*dlg);
            dlg->ToZentrixCB->setChecked(Zentrix);
            (Ok ? dlg->OKBtn : dlg->CancelBtn)->click();
            return dlg->result();
        });
    }

    // Counts the free points on the map. Tests compare it before and after, since the map may hold
    // points that the calculation did not create.
    int FreePoints() const
    {
        int n = 0;
        for (T_Node* node : *MapObjects)
            n += node->TypeTag() == otFreePoint;
        return n;
    }

    // A hidden panel gives an empty string, so comparing with QString() tests that the hint has
    // gone.
    QString Hint() const { return form->HintPanel->isVisible() ? form->HintPanel->text() : QString(); }

    std::unique_ptr<SeparatorGuard> separator;
    // Answers still to be given, the next one at the front.
    std::deque<std::function<int(QDialog&)>> answers;
    // One entry for each free-point dialog answered. It grows over several calculations in one
    // test unless the test clears it, so the indexes run on.
    std::vector<TProposal> proposals;
    QStringList titles;
};

} // namespace

// Each calculation is started twice, from the menu and from the panel's button, and both ways must
// give the same hint and arm the two-point pick.
TEST_F(FieldCalcTest, MenuAndPanelStartTheCalculations)
{
    const struct {
        const char* item;
        // A pointer to member lets the table name a button before the panel exists; it is applied
        // to the panel in the loop.
        TSpeedButton* TCalcPanel::* button;
        const char* hint;
    } cases[] = {
        {"Domiar1", &TCalcPanel::DomiaryBnt, "Kliknij w początek i koniec linii pomiarowej"},
        {"Biegunowa1", &TCalcPanel::BiegunowaBtn, "Kliknij w stanowisko a potem w punkt nawiązania"},
        {"Wcicieliniowe1", &TCalcPanel::WclBtn, "Kliknij w punkty podstawy wcięcia"},
        {"Wciciektowe1", &TCalcPanel::WckBtn, "Kliknij w punkty podstawy wcięcia"},
        {"Poligon1", &TCalcPanel::PoligonBtn, "Kliknij w punkt nawiązania kątowego, potem w 1 punkt poligonu"},
    };
    form->CalcBtn->click();
    TCalcPanel& panel = CalcPanel();
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Pomiary z terenu"));
    EXPECT_TRUE(panel.windowFlags() & Qt::WindowStaysOnTopHint);
    for (const auto& c : cases) {
        // Going back to the pointer first proves that the segment mode seen below was set by this
        // start and is not left from the previous one.
        form->ArrowBtn->click();
        ASSERT_EQ(ToolMode, tmArrow);
        form->Menus->Click(QLatin1String(c.item));
        EXPECT_EQ(Hint(), QString::fromUtf8(c.hint)) << c.item;
        EXPECT_EQ(ToolMode, tmSegment) << c.item;
        form->ArrowBtn->click();
        (panel.*c.button)->click();
        EXPECT_EQ(Hint(), QString::fromUtf8(c.hint)) << c.item;
        EXPECT_EQ(ToolMode, tmSegment) << c.item;
    }
    EXPECT_FALSE(form->Menus->MissingHandlers().contains(QStringLiteral("CalcBtn")));
}

TEST_F(FieldCalcTest, TwoClicksOnTheMapStartTheCalculation)
{
    form->Menus->Click(QStringLiteral("Domiar1"));
    const QPoint a(100, 120), b(300, 120);
    const T_Real_Point ta = paper::At(a), tb = paper::At(b);
    // Capturing by reference works because the dialog opens during the clicks below, while these
    // locals are alive. The length in the title is taken from the map coordinates under the two
    // pixels.
    Values(QString(), QString(), false, [&](TGetTwoStringsDlg& d) {
        EXPECT_EQ(d.windowTitle(),
                  QStringLiteral("Linia pomiarowa [dł. %1m]").arg(FormatCoord(PointDistance(ta.X, ta.Y, tb.X, tb.Y))));
        EXPECT_EQ(Hint(), QStringLiteral("D = ") + FormatDecimals(2, PointDistance(ta.X, ta.Y, tb.X, tb.Y)));
    });
    for (QPoint p : {a, b}) {
        paper::Press(form->Paper, p);
        paper::Release(form->Paper, p);
    }
    // Exactly one dialog: the first click must not start anything, and the second must start the
    // calculation once.
    EXPECT_EQ(titles.size(), 1);
    EXPECT_EQ(ToolMode, tmArrow);
}

TEST_F(FieldCalcTest, PanelKeepsItsPlaceAndPassesKeysAndWheel)
{
    form->CalcBtn->click();
    TCalcPanel* panel = &CalcPanel();
    panel->move(panel->pos() + QPoint(37, 23));
    const QPoint placed = panel->pos();
    panel->hide();
    // The panel is destroyed here, so the old pointer is dead and has to be fetched again. The
    // position must outlive the object.
    FreeCalcPanel();
    form->CalcBtn->click();
    panel = &CalcPanel();
    EXPECT_EQ(panel->pos(), placed);

    ASSERT_TRUE(MapViewport);
    const double before = MapViewport->EnlargeFactor;
    QKeyEvent pageUp(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QApplication::sendEvent(panel, &pageUp);
    // The zoom after the key is the reference for the wheel, so each event has to change the scale
    // by itself.
    const double afterKey = MapViewport->EnlargeFactor;
    EXPECT_NE(afterKey, before);
    // An angle delta of -120 is one notch of an ordinary wheel.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(panel, &wheel);
    EXPECT_NE(MapViewport->EnlargeFactor, afterKey);
}

// Runs the offsets loop through acceptance, bad input and cancellation, with the line going east
// from (100, 200) to (100, 300).
TEST_F(FieldCalcTest, OffsetsProposeAlongTheLineUntilCancel)
{
    StartOffsetsCalc();
    const int before = FreePoints();
    Values(QStringLiteral("0"), QStringLiteral("0"), true, [](TGetTwoStringsDlg& d) {
        EXPECT_TRUE(d.windowTitle().startsWith(QStringLiteral("Linia pomiarowa [dł. 100")));
        EXPECT_EQ(d.Header->text(), QStringLiteral("Podaj wartości z pomiaru"));
        EXPECT_EQ(d.Label1->text(), QStringLiteral("Bieżąca"));
        EXPECT_EQ(d.Label2->text(), QStringLiteral("Domiar"));
        ASSERT_TRUE(ConstructionLine());
        EXPECT_EQ(ConstructionLine()->Count(), 2);
        EXPECT_EQ(ConstructionLine()->PColor, TColor(0xFF0000));
    });
    Point(true);
    // Not a number: said, and the same dialog with the texts kept.
    Values(QStringLiteral("50x"), QStringLiteral("-10"));
    prompt.ExpectMessage(kBadNumber);
    Values(QStringLiteral("50"), QStringLiteral("-10"), true, [](TGetTwoStringsDlg& d) {
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("50x"));
        EXPECT_EQ(d.Edit2->text(), QStringLiteral("-10"));
    });
    Point(true);
    // Cancelling the point ends the calculation.
    Values(QStringLiteral("50"), QStringLiteral("10"));
    // No closing Cancel is queued: refusing the point must end the loop by itself, or the next
    // dialog would find the queue empty and fail.
    Point(false);
    OffsetsCalc(100, 200, 100, 300); // along east
    ASSERT_EQ(proposals.size(), 3u);
    // Heading east, the running distance adds to Y and a positive offset lies to the right, which
    // is south. So 50 and -10 give X = 100 + 10 = 110 and Y = 200 + 50 = 250, while 50 and 10 give
    // X = 90.
    const TProposal expected[] = {{"12", 100, 200}, {"13", 110, 250}, {"14", 90, 250}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(proposals[i].Number, expected[i].Number) << i;
        EXPECT_NEAR(proposals[i].X, expected[i].X, 1e-9) << i;
        EXPECT_NEAR(proposals[i].Y, expected[i].Y, 1e-9) << i;
    }
    // Three points were proposed but the last was refused, so two were added.
    EXPECT_EQ(FreePoints(), before + 2);
    // The ending: pointer, hint hidden, construction line gone.
    EXPECT_EQ(ToolMode, tmArrow);
    EXPECT_EQ(Hint(), QString());
    EXPECT_EQ(ConstructionLine(), nullptr);
    // The values typed are offered next time, and after the Cancel the
    // same number.
    StartOffsetsCalc();
    Values(QStringLiteral("1"), QStringLiteral("0"), true, [](TGetTwoStringsDlg& d) {
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("50"));
        EXPECT_EQ(d.Edit2->text(), QStringLiteral("10"));
    });
    Point(true);
    Cancel();
    OffsetsCalc(100, 200, 100, 300);
    ASSERT_EQ(proposals.size(), 4u);
    // The refused point used up no number, so 14 is proposed a second time.
    EXPECT_EQ(proposals[3].Number, QStringLiteral("14"));
    EXPECT_EQ(FreePoints(), before + 3);
}

// No answer is queued, so a dialog opened for a line of zero length would fail the test. The user
// can pick again without restarting the calculation.
TEST_F(FieldCalcTest, OffsetsWithCoincidentPicksKeepThePick)
{
    StartOffsetsCalc();
    prompt.ExpectMessage(QStringLiteral("Punkty prostej pokrywają się"));
    OffsetsCalc(5, 5, 5, 5);
    EXPECT_EQ(ToolMode, tmSegment);
    EXPECT_EQ(Hint(), QStringLiteral("Kliknij w początek i koniec linii pomiarowej"));
    EXPECT_EQ(ConstructionLine(), nullptr);
}

// The typed direction equals the reference reading, so the angle between them is zero and the
// point must fall on the ray from the station to the reference, whatever its distance.
TEST_F(FieldCalcTest, PolarOnTheReferenceRayAtTheReducedDistance)
{
    Cfg.Strefa65 = 7;
    const double xs = 5800000, ys = 7350000, xr = 5800300, yr = 7350400; // 150 km off the meridian
    // A cancelled or unreadable reference reading: no message, the pick
    // stays armed, the construction line is gone.
    for (const auto& [text, ok] : {std::pair{QString(), false}, std::pair{QStringLiteral("x"), true}}) {
        StartPolarCalc();
        prompt.ExpectInput(QStringLiteral("Kierunek nawiązania"), text, ok);
        PolarCalc(xs, ys, xr, yr);
        EXPECT_EQ(ToolMode, tmSegment);
        EXPECT_EQ(ConstructionLine(), nullptr);
        EXPECT_TRUE(proposals.empty());
    }
    prompt.ExpectInput(QStringLiteral("Kierunek nawiązania"), QStringLiteral("30"));
    Values(QStringLiteral("30"), QStringLiteral("1000"), true, [](TGetTwoStringsDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Biegunowa"));
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("0")); // the direction starts at 0 for every point
        EXPECT_EQ(d.Label2->text(), QStringLiteral("Odległość (m)"));
    });
    Point(true);
    // The polar loop asks for the next point from the same station until it is cancelled.
    Cancel();
    PolarCalc(xs, ys, xr, yr);
    ASSERT_EQ(proposals.size(), 1u);
    const double d = PointDistance(xs, ys, proposals[0].X, proposals[0].Y);
    // Printed to the millimetre; the exact figures are in the log test.
    EXPECT_NEAR(d, TerrainToPlaneDistance(7, 1000, xs, ys), 1e-3);
    // Without this the comparison above would also pass if neither side applied a reduction.
    EXPECT_GT(std::fabs(d - 1000), 0.05); // the reduction does act here
    EXPECT_NEAR(AzimuthOfSegment(xs, ys, proposals[0].X, proposals[0].Y), AzimuthOfSegment(xs, ys, xr, yr), 1e-6);
    EXPECT_EQ(ToolMode, tmArrow);
}

// Four left angles of 100 grads with sides of 1 m make a square, so the fourth point must land on
// the starting station (10, 10).
TEST_F(FieldCalcTest, TraverseSquareComesBackAndExtendsTheLine)
{
    StartTraverseCalc();
    for (int i = 0; i < 4; ++i) {
        // The loop counter is captured by value, since the dialogs open after the loop has
        // finished.
        Values(QStringLiteral("100"), QStringLiteral("1"), true, [i](TGetTwoStringsDlg& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Poligon (kąty lewe)"));
            ASSERT_TRUE(ConstructionLine());
            // The line starts with the reference and the first station, and each accepted point
            // adds one vertex.
            EXPECT_EQ(ConstructionLine()->Count(), 2 + i);
        });
        Point(true);
    }
    Cancel();
    TraverseCalc(0, 0, 10, 10);
    ASSERT_EQ(proposals.size(), 4u);
    EXPECT_NEAR(proposals[3].X, 10, 1e-9);
    EXPECT_NEAR(proposals[3].Y, 10, 1e-9);
    // The first side turns left of R -> P1 (north-east, so north-west).
    EXPECT_NEAR(proposals[0].X, 10 + std::sqrt(0.5), 1e-3);
    EXPECT_NEAR(proposals[0].Y, 10 - std::sqrt(0.5), 1e-3);
    EXPECT_EQ(proposals[3].Number, QStringLiteral("15"));

    // In degrees written D.MMSS the same turns are 90.
    Cfg.jk = 0;
    // Cleared so that the indexes below count from the degree run.
    proposals.clear();
    StartTraverseCalc();
    Values(QStringLiteral("90"), QStringLiteral("1"));
    Point(true);
    // An angle of 180 goes straight on, so the second point is 2 m from the station on the same
    // north-west ray, near (11.414, 8.586).
    Values(QStringLiteral("180"), QStringLiteral("1"));
    Point(true);
    Cancel();
    TraverseCalc(0, 0, 10, 10);
    ASSERT_EQ(proposals.size(), 2u);
    EXPECT_NEAR(proposals[1].X, 10 + 2 * std::sqrt(0.5), 1e-3);
    EXPECT_NEAR(proposals[1].Y, 10 - 2 * std::sqrt(0.5), 1e-3);
}

TEST_F(FieldCalcTest, IntersectionsWithoutSolutionAskAgain)
{
    // Linear: 10 + 10 < |AB| = 50.
    StartLinearIntersection();
    Values(QStringLiteral("10"), QStringLiteral("10"), true, [](TGetTwoStringsDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Wcięcie liniowe"));
        EXPECT_EQ(d.Header->text(), QStringLiteral("Podaj boki wcięcia"));
        EXPECT_EQ(d.Label1->text(), QStringLiteral("Odległość 1"));
        EXPECT_EQ(d.Label2->text(), QStringLiteral("Odległość 2"));
    });
    prompt.ExpectMessage(kNoSolution);
    // Sides 30 and 40 on a base of 50 form a right triangle. The point lies 18 along the base and
    // 24 to its left, at about (18, -24).
    Values(QStringLiteral("30"), QStringLiteral("40"));
    Point(false); // one point, whatever the answer
    LinearIntersectionCalc(0, 0, 50, 0);
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_NEAR(PointDistance(0, 0, proposals[0].X, proposals[0].Y), 30, 1e-3);
    EXPECT_NEAR(PointDistance(50, 0, proposals[0].X, proposals[0].Y), 40, 1e-3);
    EXPECT_LT(proposals[0].Y, 0); // left of A -> B going north is west
    EXPECT_EQ(ToolMode, tmArrow);

    // Angular: an angle of 0 has no solution; grads and D.MMSS agree.
    proposals.clear();
    StartAngularIntersection();
    // The zero angle is a readable number, so the complaint is about the geometry and not about
    // the input.
    Values(QStringLiteral("0"), QStringLiteral("50"), true, [](TGetTwoStringsDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Wcięcie kątowe w przód"));
        EXPECT_EQ(d.Header->text(), QStringLiteral("Podaj kąty wcięcia"));
        EXPECT_EQ(d.Label1->text(), QStringLiteral("Kąt 1"));
    });
    prompt.ExpectMessage(kNoSolution);
    // 50 grads is 45 degrees at both ends of a base of 50, so the apex is 25 along and 25 to the
    // left. Typing 45 in degrees must give the same point.
    Values(QStringLiteral("50"), QStringLiteral("50"));
    Point(true);
    AngularIntersectionCalc(0, 0, 50, 0);
    Cfg.jk = 0;
    StartAngularIntersection();
    Values(QStringLiteral("45"), QStringLiteral("45"));
    Point(true);
    AngularIntersectionCalc(0, 0, 50, 0);
    ASSERT_EQ(proposals.size(), 2u);
    for (const TProposal& p : proposals) {
        EXPECT_NEAR(p.X, 25, 1e-3);
        EXPECT_NEAR(p.Y, -25, 1e-3);
    }
    // The refused linear point left 12 free, the first angular point took it, and the second gets
    // 13.
    EXPECT_EQ(proposals[1].Number, QStringLiteral("13"));
}

// The first valid pick fixes the base line, and the later ones are cutting lines against it. A
// refused pick leaves the stage unchanged, which the hints show.
TEST_F(FieldCalcTest, LineIntersectionRunsAgainstOneBaseLine)
{
    StartLineIntersectionCalc();
    EXPECT_EQ(Hint(), QStringLiteral("Kliknij punkty prostej podstawowej"));
    prompt.ExpectMessage(QStringLiteral("Punkty prostej pokrywają się"));
    LineIntersectionPick(1, 1, 1, 1);
    EXPECT_EQ(Hint(), QStringLiteral("Kliknij punkty prostej podstawowej"));
    LineIntersectionPick(0, 0, 10, 10);
    EXPECT_EQ(Hint(), QStringLiteral("Kliknij punkty prostej tnącej"));
    // Parallel: nothing proposed, the next cutting line is awaited.
    prompt.ExpectMessage(kNoSolution);
    // Direction (2, 2) is parallel to the base direction (10, 10).
    LineIntersectionPick(5, 0, 7, 2);
    EXPECT_TRUE(proposals.empty());
    prompt.ExpectMessage(QStringLiteral("Punkty prostej pokrywają się"));
    LineIntersectionPick(3, 3, 3, 3);
    Point(true);
    LineIntersectionPick(0, 10, 10, 0);
    // Unlike in the offsets, refusing a point does not end this calculation: the last checks find
    // it waiting for another cutting line.
    Point(false);
    // The line X = 100 meets the base line X = Y at (100, 100). Both picks are taken as endless
    // lines, not as segments.
    LineIntersectionPick(100, 0, 100, 1); // beyond both segments
    ASSERT_EQ(proposals.size(), 2u);
    EXPECT_NEAR(proposals[0].X, 5, 1e-9);
    EXPECT_NEAR(proposals[0].Y, 5, 1e-9);
    EXPECT_NEAR(proposals[1].X, 100, 1e-9);
    EXPECT_NEAR(proposals[1].Y, 100, 1e-9);
    EXPECT_EQ(Hint(), QStringLiteral("Kliknij punkty prostej tnącej"));
    EXPECT_EQ(ToolMode, tmSegment);
}

TEST_F(FieldCalcTest, DistanceSumGrowsAndRestarts)
{
    Cfg.Strefa65 = 0;
    StartDistanceSum();
    EXPECT_EQ(Hint(), QStringLiteral("Możesz włączyć przyciąganie do punktów, linii"));
    DistanceSumPick(0, 0, 3, 4);
    DistanceSumPick(0, 0, 6, 8);
    // The picks measure 5 and then 10, so the hint shows the last distance beside the running sum
    // of 15.
    EXPECT_EQ(Hint(), QStringLiteral("Odległość = ") + FormatCoord(10) + QStringLiteral(", Suma odl = ") + FormatCoord(15));
    EXPECT_DOUBLE_EQ(DistanceSum(), 15);
    EXPECT_EQ(ToolMode, tmSegment);
    // Starting again must reset the sum, otherwise the next pick would give 20 and not 5.
    StartDistanceSum();
    EXPECT_EQ(DistanceSum(), 0);
    DistanceSumPick(0, 0, 3, 4);
    EXPECT_DOUBLE_EQ(DistanceSum(), 5);
}

namespace {

// The log: a connected folder with the point table and the two measurement
// tables, a numbered free point at the first pick.
class FieldCalcLogTest : public FieldCalcTest {
protected:
    void SetUp() override
    {
        FieldCalcTest::SetUp();
        folder = home->File(QStringLiteral("obiekt"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ParadoxTable points;
        ASSERT_TRUE(CreatePointsTable(points, folder));
        QString error;
        ASSERT_TRUE(CreateMeasurementTables(folder, error)) << error.toStdString();
        // This folder is where the calculations look for their tables; the last test clears it to
        // act as if none were connected.
        form->GetPointTb.DatabaseName = folder;
        // It lies exactly on the pick (100, 200), so the log can name that pick A1. It goes
        // straight onto the map and not into the point table, so it does not count among that
        // table's records.
        MapObjects->Add(new T_Free_Point(QStringLiteral("A1"), 100, 200, 0, QString(), 0, clBlack));
    }

    // A view of one row, not a copy: values are fetched from the table when asked for. Reopening
    // the table through Records makes earlier records unreliable.
    struct TRecord {
        QStringList Fields; // the fields that are not blank, in table order
        ParadoxTable* Table = nullptr;
        int Row = -1;
        QVariant operator[](const char* Field) const { return Table->Value(Row, QLatin1String(Field)); }
    };
    // Every record of a table, read back through the Paradox layer.
    std::vector<TRecord> Records(ParadoxTable& Table, const QString& Name)
    {
        // The same table object may still be open from an earlier call in the test.
        Table.Close();
        EXPECT_TRUE(Table.Open(folder, Name)) << Table.ErrorText().toStdString();
        std::vector<TRecord> out;
        for (int r = 0; r < Table.RecordCount(); ++r) {
            TRecord rec;
            rec.Table = &Table;
            rec.Row = r;
            for (int f = 0; f < Table.FieldCount(); ++f) {
                if (!Table.IsBlank(r, f))
                    rec.Fields << Table.FieldAt(f).name;
            }
            out.push_back(rec);
        }
        return out;
    }
    // Turns a space-separated list into field names, in the order the table declares them.
    static QStringList Names(const char* Text) { return QString::fromLatin1(Text).split(QLatin1Char(' ')); }

    QString folder;
    // Kept on the fixture because the records point at these objects and need them to outlive the
    // call that read them.
    ParadoxTable ms, dt;
};

} // namespace

// Checks how the two tables are joined: one master record for a calculation, and one detail record
// for each accepted point, carrying the master's ID.
TEST_F(FieldCalcLogTest, OffsetsAndPolarLogOneTaskWithItsPoints)
{
    StartOffsetsCalc();
    Values(QStringLiteral("10"), QStringLiteral("2"));
    Point(true, true);
    Values(QStringLiteral("30"), QStringLiteral("-3"));
    Point(true, true);
    Values(QStringLiteral("20"), QStringLiteral("-3"));
    Point(false, true); // refused: not logged, and the end
    OffsetsCalc(100, 200, 100, 300);

    Cfg.Strefa65 = 7;
    const double xs = 5800000, ys = 7350000;
    MapObjects->Add(new T_Free_Point(QStringLiteral("S7"), xs, ys, 0, QString(), 0, clBlack));
    StartPolarCalc();
    // The reference lies due north and is read as 0, so the typed direction is also the azimuth.
    prompt.ExpectInput(QStringLiteral("Kierunek nawiązania"), QStringLiteral("0"));
    Values(QStringLiteral("50"), QStringLiteral("1000"));
    Point(true, true);
    Cancel();
    PolarCalc(xs, ys, xs + 10, ys);

    const auto m = Records(ms, MasterTableName());
    const auto d = Records(dt, DetailTableName());
    ASSERT_EQ(m.size(), 2u);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(m[0].Fields, Names("ID TYPE N1 X1 Y1 X2 Y2")); // the second pick has no point: N2 blank
    EXPECT_EQ(m[0]["TYPE"].toString(), QStringLiteral("DOM"));
    EXPECT_EQ(m[0]["N1"].toString(), QStringLiteral("A1"));
    EXPECT_EQ(m[0]["X1"].toDouble(), 100);
    EXPECT_EQ(m[0]["Y2"].toDouble(), 300);
    for (int i : {0, 1}) {
        EXPECT_EQ(d[i].Fields, Names("NR X Y MASTER F1 F2")) << i;
        EXPECT_EQ(d[i]["MASTER"], m[0]["ID"]);
    }
    EXPECT_EQ(d[0]["NR"].toString(), QStringLiteral("12"));
    EXPECT_EQ(d[1]["NR"].toString(), QStringLiteral("13"));
    EXPECT_EQ(d[1]["F1"].toDouble(), 30);
    EXPECT_EQ(d[1]["F2"].toDouble(), -3);
    // Running 30 and offset -3 from (100, 200) heading east: X = 100 + 3 and Y = 200 + 30.
    EXPECT_NEAR(d[1]["X"].toDouble(), 103, 1e-9);
    EXPECT_NEAR(d[1]["Y"].toDouble(), 230, 1e-9);

    EXPECT_EQ(m[1]["TYPE"].toString(), QStringLiteral("TAH"));
    EXPECT_EQ(m[1]["ID"].toInt(), m[0]["ID"].toInt() + 1);
    EXPECT_EQ(m[1]["N1"].toString(), QStringLiteral("S7"));
    EXPECT_EQ(d[2]["MASTER"], m[1]["ID"]);
    EXPECT_EQ(d[2]["NR"].toString(), QStringLiteral("14")); // offered again after the Cancel
    // The divisor is the number of grads in a radian, 200 / pi, so the polar direction is stored
    // in radians, here about 0.7854, and not as typed.
    EXPECT_NEAR(d[2]["F1"].toDouble(), 50 / 63.66197723, 1e-12);
    // A point 1,000 m away on the terrain lies at the plane distance the
    // reduction maps back to 1,000 m.
    const double plane = d[2]["F2"].toDouble();
    EXPECT_NEAR(PointDistance(xs, ys, d[2]["X"].toDouble(), d[2]["Y"].toDouble()), plane, 1e-6);
    EXPECT_NEAR(plane, TerrainToPlaneDistance(7, 1000, xs, ys), 1e-9);
    // The two reductions are linear corrections, not exact inverses: 150 km
    // off the meridian the way back misses by the square of the correction,
    // 0.04 mm on a kilometre.
    EXPECT_NEAR(PlaneToTerrainDistance(7, plane, xs, ys), 1000, 5e-5);
    EXPECT_GT(std::fabs(plane - 1000), 0.05);
    // The points went into the point table too.
    ParadoxTable points;
    ASSERT_TRUE(points.Open(folder, T_Point_Table::TableName()));
    // Two offset points and one polar point; the refused one is missing.
    EXPECT_EQ(points.RecordCount(), 3);
}

TEST_F(FieldCalcLogTest, IntersectionsListTheirPointsInTheTask)
{
    // With a point under the second pick as well, the N2 field gets filled.
    MapObjects->Add(new T_Free_Point(QStringLiteral("B2"), 100, 250, 0, QString(), 0, clBlack));
    StartLinearIntersection();
    Values(QStringLiteral("30"), QStringLiteral("40"));
    Point(true, true);
    LinearIntersectionCalc(100, 200, 100, 250);
    StartAngularIntersection();
    Values(QStringLiteral("50"), QStringLiteral("60"));
    Point(true, true);
    AngularIntersectionCalc(100, 200, 100, 250);

    const auto m = Records(ms, MasterTableName());
    // An intersection keeps its result in the master record (X3, Y3, Nr1), so no detail records
    // are written.
    EXPECT_TRUE(Records(dt, DetailTableName()).empty());
    ASSERT_EQ(m.size(), 2u);
    // The linear intersection names B first.
    EXPECT_EQ(m[0].Fields, Names("ID TYPE N1 X1 Y1 N2 X2 Y2 X3 Y3 Nr1 F1 F2"));
    EXPECT_EQ(m[0]["TYPE"].toString(), QStringLiteral("WCL"));
    EXPECT_EQ(m[0]["N1"].toString(), QStringLiteral("B2"));
    EXPECT_EQ(m[0]["Y1"].toDouble(), 250);
    EXPECT_EQ(m[0]["N2"].toString(), QStringLiteral("A1"));
    EXPECT_EQ(m[0]["Nr1"].toString(), QStringLiteral("12"));
    // The distances follow the swapped points: F1 is the one from B, typed second, and F2 the one
    // from A.
    EXPECT_EQ(m[0]["F1"].toDouble(), 40);
    EXPECT_EQ(m[0]["F2"].toDouble(), 30);
    EXPECT_NEAR(PointDistance(100, 200, m[0]["X3"].toDouble(), m[0]["Y3"].toDouble()), 30, 1e-9);

    EXPECT_EQ(m[1].Fields, Names("ID TYPE N1 X1 Y1 N2 X2 Y2 X3 Y3 Nr1 F1 F2"));
    EXPECT_EQ(m[1]["TYPE"].toString(), QStringLiteral("WCK"));
    // The angular intersection keeps the picked order, A before B.
    EXPECT_EQ(m[1]["N1"].toString(), QStringLiteral("A1"));
    EXPECT_EQ(m[1]["Nr1"].toString(), QStringLiteral("13"));
    EXPECT_EQ(m[1]["F1"].toDouble(), 50); // as typed, in grads
    EXPECT_EQ(m[1]["F2"].toDouble(), 60);
}

TEST_F(FieldCalcLogTest, TraverseEndsWithTheLastStation)
{
    MapObjects->Add(new T_Free_Point(QStringLiteral("P1"), 110, 200, 0, QString(), 0, clBlack));
    // The first point proposed is then 21, well apart from the numbers the fixture would give.
    FreeDlg().NumberEd->setText(QStringLiteral("20"));
    StartTraverseCalc();
    // Coming from the south, the look back is 180 degrees; 300 grads is 270 degrees, which gives
    // 450, or 90, so the side runs east. The next angle of 90 added to 270 gives 360, north again.
    Values(QStringLiteral("300"), QStringLiteral("10"));
    Point(true, true);
    Values(QStringLiteral("100"), QStringLiteral("5"));
    Point(true, true);
    Values(QStringLiteral("100"), QStringLiteral("5"));
    Point(false, true);
    TraverseCalc(100, 200, 110, 200);
    // From north a right turn to the east, then a left turn back north.
    const auto m = Records(ms, MasterTableName());
    const auto d = Records(dt, DetailTableName());
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].Fields, Names("ID TYPE N1 X1 Y1"));
    EXPECT_EQ(m[0]["TYPE"].toString(), QStringLiteral("PLG"));
    EXPECT_EQ(m[0]["N1"].toString(), QStringLiteral("A1"));
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].Fields, Names("NR X Y MASTER F1 F2"));
    EXPECT_EQ(d[0]["NR"].toString(), QStringLiteral("P1"));
    EXPECT_EQ(d[0]["F1"].toDouble(), 300);
    EXPECT_EQ(d[0]["F2"].toDouble(), 10);
    EXPECT_NEAR(d[0]["X"].toDouble(), 110, 1e-6);
    EXPECT_NEAR(d[0]["Y"].toDouble(), 210, 1e-6);
    EXPECT_EQ(d[1]["NR"].toString(), QStringLiteral("21"));
    EXPECT_NEAR(d[1]["X"].toDouble(), 115, 1e-6);
    EXPECT_NEAR(d[1]["Y"].toDouble(), 210, 1e-6);
    // No side was accepted from the last station, so its record has no angle and no distance.
    EXPECT_EQ(d[2].Fields, Names("NR X Y MASTER"));
    EXPECT_EQ(d[2]["NR"].toString(), QStringLiteral("22"));
    EXPECT_NEAR(d[2]["X"].toDouble(), 115, 1e-6);
    for (const auto& r : d)
        EXPECT_EQ(r["MASTER"], m[0]["ID"]);
}

TEST_F(FieldCalcLogTest, LineIntersectionLogsAfterCancelToo)
{
    StartLineIntersectionCalc();
    LineIntersectionPick(100, 200, 110, 210);
    // The number is changed before the dialog is cancelled, and the log must carry the changed one
    // although no point is created.
    Point(false, true, [](TFreeDlg& d) { d.NumberEd->setText(QStringLiteral("77")); });
    LineIntersectionPick(100, 210, 110, 200);
    const auto m = Records(ms, MasterTableName());
    ASSERT_EQ(m.size(), 1u);
    // Only the first of the four picks lies on a numbered point, so the other names stay blank.
    EXPECT_EQ(m[0].Fields, Names("ID TYPE N1 X1 Y1 X2 Y2 X3 Y3 X4 Y4 Nr1"));
    EXPECT_EQ(m[0]["TYPE"].toString(), QStringLiteral("PPR"));
    EXPECT_EQ(m[0]["N1"].toString(), QStringLiteral("A1"));
    EXPECT_EQ(m[0]["X4"].toDouble(), 110);
    EXPECT_EQ(m[0]["Nr1"].toString(), QStringLiteral("77"));
}

TEST_F(FieldCalcLogTest, UntickedNeverOpensAndNoFolderWritesNothing)
{
    // Unticked: the tables are not even opened (a broken Detail.DB would say
    // so).
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/Detail.DB")));
    StartOffsetsCalc();
    Values(QStringLiteral("1"), QStringLiteral("1"));
    Point(true, false);
    Cancel();
    OffsetsCalc(100, 200, 100, 300);

    // A table that cannot be opened: said, the calculation ends, the point
    // stays, nothing is written.
    const int before = FreePoints();
    StartOffsetsCalc();
    Values(QStringLiteral("2"), QStringLiteral("1"));
    // No Cancel is queued after this: the failed opening must end the calculation, although the
    // point has already been placed on the map.
    Point(true, true);
    prompt.ExpectMessage(QStringLiteral("Błąd podczas otwarcia tabeli !"));
    OffsetsCalc(100, 200, 100, 300);
    EXPECT_EQ(FreePoints(), before + 1);
    EXPECT_EQ(ToolMode, tmArrow);
    EXPECT_TRUE(Records(ms, MasterTableName()).empty());

    // No folder at all.
    form->GetPointTb.DatabaseName.clear();
    StartTraverseCalc();
    Values(QStringLiteral("100"), QStringLiteral("1"));
    Point(true, true);
    prompt.ExpectMessage(QStringLiteral("Najpierw podłącz tabelę Zentrix - menu Punkty->Tabela"));
    TraverseCalc(100, 200, 110, 200);
    EXPECT_EQ(FreePoints(), before + 2);
    // Records opens the table through the fixture's own folder, so it can still be read after the
    // form's folder name was cleared.
    EXPECT_TRUE(Records(ms, MasterTableName()).empty());
}
