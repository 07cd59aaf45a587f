// The hidden Points and Map menus' own commands: manual points, point
// numbers from texts, block insertion.
#include "ui/MainFormFixture.h"
#include "ui/PaperEvents.h"

#include "document/Geometry.h"
#include "document/objects/Tfreept.h"
#include "document/Tlayer.h"
#include "document/Tobjlist.h"
#include "document/PointNumbers.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "geodesy/calc/window/Free_dlg.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/picking/PickServices.h"
#include "support/ObjectsOf.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <random>

using namespace paper;

namespace {

// Objects placed by the helpers bypass the undo list and leave the map marked unmodified, so any
// undo step or modified flag a test sees comes from the command it ran.
class CommandsTest : public MainFormTest {
protected:
    void TearDown() override
    {
        // Cleared first, because the runners installed by the tests hold references to local
        // variables that are gone once the test body has ended.
        ModalDialogRunner() = nullptr;
        FreeFreeDlg();
        MainFormTest::TearDown();
    }
    // Sets the window to 0..100 in both directions before the objects are validated, so that the
    // coordinates used in the tests lie in view.
    void StartOnWindow()
    {
        Start();
        MapViewport->SetNewWindow(0, 0, 100, 100);
        form->ValidateObjects();
    }
    // Hands back the same pointer with its own type, so a test can keep it and read the object
    // after the command.
    template <class T>
    T* Add(T* Node)
    {
        AddWithoutUndo(Node);
        // Adding an object may leave the flag set, which would hide whether the command sets it.
        MapModified = false;
        return Node;
    }
    T_Text* Text(double x, double y, const QString& s, unsigned layer = 0)
    {
        return Add(new T_Text(x, y, 0, HideBackgroundOff, TFont{}, s, layer, clBlack));
    }
    // An empty number makes the point a candidate for numbering from texts.
    T_Free_Point* Point(const QString& nr, double x, double y)
    {
        return Add(new T_Free_Point(nr, x, y, 0, QString(), 0, clBlack));
    }
};

class MenuHandlersPoints : public CommandsTest {};
class BlockInsert : public CommandsTest {};

} // namespace

// ------------------------------------------------------------ point numbers

TEST_F(MenuHandlersPoints, PointNumbersFromTextsTakeTheNearestWithinTheRadiusAsOneUndoStep)
{
    StartOnWindow();
    // The text on this hidden layer lies 0.1 m from the first point, nearer than the others, and
    // would win if hidden layers were searched.
    MapLayers->Add(new T_Layer(4, QStringLiteral("ukryta"), clBlack, 0, 1.3, 0, false));
    MapLayers->FindNumber(4)->Hide();
    // Measured from the point at (10, 10) this text is 0.8 m away and the next one 0.5 m. Both are
    // within the radius of 1, and the farther is added first, so order alone cannot give the right
    // answer.
    Text(10, 10.8, QStringLiteral("DALSZY"));
    Text(10.5, 10, QStringLiteral("BLIZSZY"));
    Text(10.1, 10, QStringLiteral("UKRYTY"), 4);
    T_Free_Point* a = Point(QString(), 10, 10);
    // Has a text 0.1 m away but already carries a number, which must stay.
    T_Free_Point* numbered = Point(QStringLiteral("77"), 30, 30);
    Text(30.1, 30, QStringLiteral("OBOK"));
    // Its only near text is 1.5 m off, outside the radius of 1, so it stays without a number.
    T_Free_Point* far = Point(QString(), 50, 50);
    Text(51.5, 50, QStringLiteral("ZADALEKO"));
    // Two texts at the same distance: the earlier wins.
    Text(70.6, 70, QStringLiteral("PIERWSZY"));
    Text(69.4, 70, QStringLiteral("DRUGI"));
    T_Free_Point* tie = Point(QString(), 70, 70);
    // A long text is cut to 20 characters.
    Text(90, 90.2, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    T_Free_Point* longOne = Point(QString(), 90, 90);
    // Selected on purpose, so that the check after the command shows the selection being cleared.
    a->Selected = true;
    form->ValidateObjects();

    prompt.ExpectInput(QStringLiteral("Podaj promień przeszukiwania (m)"), QStringLiteral("1"));
    form->Menus->Click(QStringLiteral("Pozyskanienumerw1"));
    EXPECT_EQ(a->Number, QStringLiteral("BLIZSZY"));
    EXPECT_EQ(numbered->Number, QStringLiteral("77"));
    EXPECT_TRUE(far->Number.isEmpty());
    EXPECT_EQ(tie->Number, QStringLiteral("PIERWSZY"));
    EXPECT_EQ(longOne->Number, QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_FALSE(a->Selected);
    EXPECT_TRUE(MapModified);
    EXPECT_EQ(form->ModifiedPanel->text(), QStringLiteral("Zmodyfikowany"));

    // One undo takes every number back.
    form->UndoButtonClick();
    int unnumbered = 0;
    // Counts through the map's list, so the result does not depend on the undo putting the same
    // objects back.
    for (T_Node* n : *MapObjects)
        if (n->TypeTag() == otFreePoint && static_cast<T_Free_Point*>(n)->Number.isEmpty())
            ++unnumbered;
    // Four are the points made without a number, the far one included. The fifth still has its 77.
    EXPECT_EQ(unnumbered, 4);
    EXPECT_FALSE(UndoList->CanUndo());

    // A radius that is no number: the message and no change.
    MapModified = false;
    // Run with the flag reset and the undo list used up, so either check below would reveal a
    // change made in spite of the message.
    prompt.ExpectInput(QStringLiteral("Podaj promień przeszukiwania (m)"), QStringLiteral("jeden"));
    prompt.ExpectMessage(QStringLiteral("Nieprawidłowa liczba rzeczywista"));
    form->Menus->Click(QStringLiteral("Pozyskanienumerw1"));
    EXPECT_FALSE(MapModified);
    EXPECT_FALSE(UndoList->CanUndo());
}

// The index answers what the scan of the whole list (as the command was
// first written) answers, on a crowded map with many ties.
TEST_F(MenuHandlersPoints, NumbersFromTextsEqualTheScanOfEveryText)
{
    StartOnWindow();
    // A fixed seed gives the same map on each run, so a failure can be repeated.
    std::mt19937 rng(31);
    // Steps 0 to 400 of 0.25 m cover 0 to 100 m, the extent of the window.
    std::uniform_int_distribution<int> grid(0, 400);
    std::vector<T_Free_Point*> points;
    std::vector<T_Text*> texts;
    for (int i = 0; i < 1500; ++i) {
        // Coordinates on a 0.25 m lattice make equal distances common.
        texts.push_back(Text(grid(rng) * 0.25, grid(rng) * 0.25, QStringLiteral("T%1").arg(i)));
        points.push_back(Point(QString(), grid(rng) * 0.25, grid(rng) * 0.25));
    }
    const double radius = 1.5;
    std::vector<QString> expected;
    for (T_Free_Point* p : points) {
        // Starts at 150, beyond the map's diagonal of about 141 m, so the scan always finds some
        // text and the radius is applied only afterwards.
        double best = 100 * radius;
        const T_Text* found = nullptr;
        for (const T_Text* t : texts) {
            const double d = PointDistance(p->X, p->Y, t->X, t->Y);
            // The strict comparison keeps the earlier text when two are equally far.
            if (d < best) {
                best = d;
                found = t;
            }
        }
        // A text at exactly the radius counts. This matters here, since 1.5 m is six lattice steps
        // and comes up often.
        expected.push_back(found && best <= radius ? found->Text : QString());
    }
    QString single;
    // The single search is tried before the numbering, while the points are still without numbers.
    // When nothing is in reach the string must stay empty.
    EXPECT_EQ(NearestTextWithin(single, radius, points[0]->X, points[0]->Y), !expected[0].isEmpty());
    EXPECT_EQ(single, expected[0]);
    const int numbered = NumbersFromTexts(radius);
    int want = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i]->Number, expected[i]) << i;
        want += !expected[i].isEmpty();
    }
    EXPECT_EQ(numbered, want);
    // Guards against a hollow success in which both methods find nothing.
    EXPECT_GT(want, 100);
}

// ------------------------------------------------------------ manual points

TEST_F(MenuHandlersPoints, ManualPointsRepeatWithTheNextNumberUntilCancel)
{
    StartOnWindow();
    TFreeDlg& dlg = FreeDlg();
    // The number is advanced before each showing, so 9 leads to 10 in the first dialog.
    dlg.NumberEd->setText(QStringLiteral("9"));
    QStringList numbers;
    int shown = 0;
    // Stands in for the modal loop: it fills the fields, clicks a button and returns the result
    // that the click left in the dialog.
    ModalDialogRunner() = [&](QDialog& d) {
        EXPECT_EQ(&d, static_cast<QDialog*>(&dlg));
        numbers << dlg.NumberEd->text();
        // The third showing is cancelled, so 12 is offered but makes no point: three numbers, two
        // objects.
        if (++shown == 3) {
            dlg.CancelBtn->click();
            return d.result();
        }
        // The counter has already been raised, so the first point gets X = 10 and the second 20.
        dlg.XEd->setText(QString::number(10 * shown));
        dlg.YEd->setText(QStringLiteral("20"));
        dlg.HeightEd->setText(QStringLiteral("0"));
        dlg.OKBtn->click();
        return d.result();
    };
    form->Menus->Click(QStringLiteral("Wpisrcznie1"));
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")}));
    ASSERT_EQ(MapObjects->Count(), 2);
    auto* first = dynamic_cast<T_Free_Point*>(MapObjects->GetItems(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Number, QStringLiteral("10"));
    EXPECT_EQ(first->X, 10);
    EXPECT_TRUE(MapModified);
    // Each point is a step of its own.
    form->UndoButtonClick();
    EXPECT_EQ(MapObjects->Count(), 1);
}

// ------------------------------------------------------------ block insertion

TEST_F(BlockInsert, InsertionsRememberCodeAndAngleAndThePickStaysArmed)
{
    StartOnWindow();
    form->Menus->Click(QStringLiteral("Wstawnamap1"));
    EXPECT_EQ(form->HintPanel->text(), QStringLiteral("Kliknij w punkt wstawienia bloku"));
    EXPECT_EQ(ToolMode, tmPickPoint);

    struct Answer {
        QString code, angle;
        bool ok;
    };
    // One entry per dialog: three good insertions, a cancel whose texts must not be remembered, a
    // bad angle, and a closing cancel.
    std::vector<Answer> answers = {{"BL1", "", true},    {"BL2", "30.3000", true}, {"BL3", "45", true},
                                   {"XX", "1", false},   {"BL4", "abc", true},     {"", "", false}};
    std::size_t next = 0;
    QList<QStringList> offered;
    ModalDialogRunner() = [&](QDialog& d) {
        auto& two = GetTwoStringsDlg();
        EXPECT_EQ(&d, static_cast<QDialog*>(&two));
        EXPECT_EQ(two.windowTitle(), QStringLiteral("Wstawianie bloku"));
        EXPECT_EQ(two.Label2->text(), QStringLiteral("Kąt obrotu (st)"));
        // Records what the dialog offers before the answer overwrites it.
        offered << QStringList{two.Edit1->text(), two.Edit2->text()};
        // The index stops at the last entry, so an unexpected further dialog is cancelled and does
        // not read past the end.
        const Answer& a = answers[std::min(next++, answers.size() - 1)];
        two.Edit1->setText(a.code);
        two.Edit2->setText(a.angle);
        (a.ok ? two.OkBtn : two.CancelBtn)->click();
        return d.result();
    };
    const QPoint clicks[] = {{100, 100}, {200, 150}, {300, 200}, {350, 250}};
    for (QPoint p : clicks) {
        Press(form->Paper, p);
        Release(form->Paper, p);
    }
    ASSERT_EQ(MapObjects->Count(), 3);
    // The first angle was left empty and counts as 0.
    const double angles[] = {0, AngleToRadians(0, 30.3), AngleToRadians(0, 45)};
    for (int i = 0; i < 3; ++i) {
        auto* s = dynamic_cast<T_Symbol*>(MapObjects->GetItems(i));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Code, QStringLiteral("BL%1").arg(i + 1));
        EXPECT_DOUBLE_EQ(s->Angle, angles[i]);
        EXPECT_TRUE(s->Number.isEmpty());
        // Turns the clicked pixel into terrain coordinates, which is where the block must stand.
        const T_Real_Point at = At(clicks[i]);
        EXPECT_NEAR(s->X, at.X, 1e-9);
        EXPECT_NEAR(s->Y, at.Y, 1e-9);
    }
    // After the cancel the next click asks with the third insertion's values.
    ASSERT_EQ(offered.size(), 4);
    EXPECT_EQ(offered[0], (QStringList{QString(), QString()}));
    // What the fourth click's dialog showed before its own texts were typed in.
    EXPECT_EQ(offered[3], (QStringList{QStringLiteral("BL3"), QStringLiteral("45")}));
    EXPECT_EQ(ToolMode, tmPickPoint);

    // An angle that is not a number is reported and inserts nothing.
    prompt.ExpectMessage(QStringLiteral("Nieprawidłowa liczba rzeczywista"));
    // This click takes the fifth answer, "abc", confirmed with OK.
    Press(form->Paper, QPoint(120, 300));
    Release(form->Paper, QPoint(120, 300));
    EXPECT_EQ(MapObjects->Count(), 3);
    EXPECT_EQ(ToolMode, tmPickPoint);

    // Each insertion is its own undo step.
    form->UndoButtonClick();
    EXPECT_EQ(MapObjects->Count(), 2);
    form->ArrowBtn->click();
    EXPECT_EQ(ToolMode, tmArrow);
}
