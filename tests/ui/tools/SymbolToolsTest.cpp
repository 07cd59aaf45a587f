// The symbol, symbol-pair and free-point tools on the offscreen main window
// with scripted dialogs.
#include "ui/MainFormFixture.h"
#include "ui/PaperEvents.h"
#include "support/ObjectsOf.h"

#include "document/objects/Tfreept.h"
#include "document/Tstlist.h"
#include "document/objects/Tsymbol.h"
#include "geodesy/calc/window/Free_dlg.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/dialogs/SymbolDlg.h"
#include "ui/tools/CodeStart.h"
#include "ui/tools/SymbolTools.h"
#include "geodesy/calc/window/FreePointTool.h"
#include "ui/WindowHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <functional>
#include <numbers>
#include <vector>

using namespace paper;

namespace {


class SymbolToolsTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        ResetPickServices();
    }
    void TearDown() override
    {
        ModalDialogRunner() = nullptr;
        ResetPickServices();
        MainFormTest::TearDown();
    }
    void Begin()
    {
        Start();
        // A fixed and a turning symbol, a tall and a wide one.
        SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("FIX"), QString(), QStringLiteral("linia 0,-20 0,20"),
                                           false, 1));
        SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("ROT"), QString(),
                                           QStringLiteral("wpoly 3 0,0 30,10 0,20;linia -20,0 20,0"), true, 1));
        SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("TALL"), QString(), QStringLiteral("linia -30,0 30,0"),
                                           true, 1));
        SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("WIDE"), QString(), QStringLiteral("linia 0,-30 0,30"),
                                           true, 1));
        form->ValidateObjects();
        MapModified = false;
    }
    std::vector<T_Symbol*> Symbols() const { return ObjectsOf<T_Symbol>(); }
    void Click(QPoint q, Qt::MouseButton b = Qt::LeftButton) { paper::Click(form->Paper, q, b); }
    // The dialog answered with OK as it stands, counting the showings.
    int shown = 0;
    void AnswerOk(const std::function<void(TSymbolDlg&)>& Edit = {})
    {
        ModalDialogRunner() = [this, Edit](QDialog& dlg) {
            auto& s = static_cast<TSymbolDlg&>(dlg);
            ++shown;
            if (Edit)
                Edit(s);
            s.OKBtn->click();
            return s.result();
        };
    }
};

class SymbolToolTest : public SymbolToolsTest {};
class SymbolPairTest : public SymbolToolsTest {};
class FreePointToolTest : public SymbolToolsTest {
protected:
    void TearDown() override
    {
        FreeDlg().NoCommitCB->setChecked(false);
        FreeDlg().CancelPressed = false;
        SymbolToolsTest::TearDown();
    }
};

} // namespace

// A fixed symbol goes in at the first click; a turning one needs the second
// click and takes the angle towards it; a right click in between drops it.
TEST_F(SymbolToolTest, SymbolToolClicksPerSymbolKind)
{
    Begin();
    AnswerOk();
    StartSymbolTool(QStringLiteral("FIX"), false);
    Click({100, 100});
    ASSERT_EQ(Symbols().size(), 1u);
    EXPECT_EQ(Symbols()[0]->Code, QStringLiteral("FIX"));
    EXPECT_DOUBLE_EQ(Symbols()[0]->Angle, 0);
    // The place as the dialog shows it: to the coordinate decimals.
    EXPECT_NEAR(Symbols()[0]->X, At({100, 100}).X, 0.0051);
    EXPECT_TRUE(MapModified);

    StartSymbolTool(QStringLiteral("ROT"), false);
    Click({200, 200});
    EXPECT_EQ(Symbols().size(), 1u);
    Move(form->Paper, {200, 150});
    EXPECT_EQ(form->ZoomPanel->text(), QStringLiteral("Kąt: 90,00 st.").replace(QLatin1Char(','), GetDecimalSeparator()));
    Click({200, 150});
    ASSERT_EQ(Symbols().size(), 2u);
    EXPECT_NEAR(Symbols()[1]->Angle, std::numbers::pi / 2, 1e-9);

    Click({300, 300});
    Click({300, 250}, Qt::RightButton);
    Click({350, 250});
    // The right click dropped the turn; the next click placed anew.
    EXPECT_EQ(Symbols().size(), 2u);
    EXPECT_TRUE(MSymbolGlob.Pointed);
    EXPECT_EQ(shown, 4);
}

// "Nie pokazuj dialogu" ticked at OK: the next insertions show no dialog.
// A code the catalogue lacks goes in at once at angle 0.
TEST_F(SymbolToolTest, SymbolToolNoCommitAndMissingCode)
{
    Begin();
    AnswerOk([](TSymbolDlg& d) {
        d.CodeEd->setCurrentText(QStringLiteral("BRAK"));
        d.NoCommitCB->setChecked(true);
    });
    StartSymbolTool(QStringLiteral("FIX"), false);
    Click({100, 100});
    Click({150, 100});
    Click({200, 100});
    EXPECT_EQ(shown, 1);
    const auto s = Symbols();
    ASSERT_EQ(s.size(), 3u);
    for (T_Symbol* sym : s) {
        EXPECT_EQ(sym->Code, QStringLiteral("BRAK"));
        EXPECT_DOUBLE_EQ(sym->Angle, 0);
    }
    EXPECT_FALSE(SymbolDlg().NoCommitCB->isChecked());
    EXPECT_NEAR(s[2]->Y, At({200, 100}).Y, 0.0051);
}

// A place that does not read keeps the dialog open with its message; the
// corrected value is the symbol's place.
TEST_F(SymbolToolTest, SymbolToolBadNumberKeepsTheDialogOpen)
{
    SeparatorGuard sep(QLatin1Char(','));
    Begin();
    prompt.ExpectMessage(QStringLiteral("Nieprawidłowa liczba rzeczywista (może wprowadziłeś . zamiast ,)"));
    ModalDialogRunner() = [this](QDialog& dlg) {
        auto& s = static_cast<TSymbolDlg&>(dlg);
        ++shown;
        s.XEd->setText(QStringLiteral("12x5"));
        s.OKBtn->click();
        EXPECT_TRUE(s.isVisible());
        EXPECT_EQ(s.result(), 0);
        s.XEd->setText(QStringLiteral("5790012,5"));
        s.OKBtn->click();
        EXPECT_FALSE(s.isVisible());
        return s.result();
    };
    StartSymbolTool(QStringLiteral("FIX"), false);
    Click({100, 100});
    ASSERT_EQ(Symbols().size(), 1u);
    EXPECT_DOUBLE_EQ(Symbols()[0]->X, 5790012.5);
}

// The preview is drawn and erased with the not-XOR pen: after it is gone
// the picture is the same to the bit.
TEST_F(SymbolToolTest, SymbolToolPreviewLeavesThePictureAsItWas)
{
    Begin();
    AddLine({{150, 150}, {250, 250}, {250, 150}});
    form->ValidateObjects();
    const QImage before = form->Paper->Picture.copy();
    AnswerOk();
    StartSymbolTool(QStringLiteral("ROT"), false);
    Click({200, 200});
    Move(form->Paper, {240, 180});
    EXPECT_NE(form->Paper->Picture, before);
    Move(form->Paper, {180, 240});
    Move(form->Paper, {200, 260});
    EXPECT_NE(form->Paper->Picture, before);
    Click({200, 150}, Qt::RightButton);
    EXPECT_EQ(form->Paper->Picture, before);
    EXPECT_TRUE(Symbols().empty());
}

// A free point snapped to without a code takes the browser's code with the
// symbol, in the same undo step; the map is marked modified.
TEST_F(SymbolToolTest, SymbolToolFillsTheSnappedPointsCodeInOneUndoStep)
{
    Begin();
    const T_Real_Point at = At({200, 200});
    auto* fp = new T_Free_Point(QStringLiteral("P12"), at.X, at.Y, 101.5, QString(), 0, clBlack);
    AddWithoutUndo(fp);
    MapModified = false;
    form->ValidateObjects();
    home->CopyShippedData();
    // The code the K-1 browser's last symbol start leaves behind.
    SetK1BrowserSymbolCode(QStringLiteral("FIX"));
    const auto forget = qScopeGuard([] { SetK1BrowserSymbolCode(QString()); });
    form->SnapBtn->SetDown(true);
    AnswerOk([](TSymbolDlg& d) {
        EXPECT_EQ(d.NumberEd->text(), QStringLiteral("P12"));
        EXPECT_TRUE(d.FreeCode.isEmpty());
    });
    StartSymbolTool(QStringLiteral("FIX"), false);
    Click({201, 199});
    ASSERT_EQ(Symbols().size(), 1u);
    EXPECT_EQ(fp->Code, QStringLiteral("FIX"));
    // Snapped places keep four decimals.
    EXPECT_NEAR(Symbols()[0]->X, at.X, 0.00005);
    EXPECT_TRUE(MapModified);

    form->UndoButtonClick();
    EXPECT_TRUE(Symbols().empty());
    ASSERT_EQ(MapObjects->Count(), 1);
    EXPECT_TRUE(static_cast<T_Free_Point*>(MapObjects->GetItems(0))->Code.isEmpty());
}

// The pair's angles on a vertical, a horizontal and a diagonal segment:
// the direction anticlockwise from the screen's horizontal, turned a
// quarter for a tall symbol and a half back for a wide one; the first
// point's symbol faces the other way.
TEST_F(SymbolPairTest, SymbolPairAnglesAndRepeatedPoint)
{
    Begin();
    ASSERT_DOUBLE_EQ(MapViewport->PixelSizeX, MapViewport->PixelSizeY);
    struct Case {
        const char* code;
        QPoint a, b;
        double direction; // worked by hand from the pixels
    };
    const Case cases[] = {
        {"TALL", {100, 300}, {100, 200}, std::numbers::pi / 2}, {"WIDE", {100, 300}, {100, 200}, std::numbers::pi / 2},
        {"TALL", {100, 300}, {200, 300}, 0},      {"WIDE", {100, 300}, {200, 300}, 0},
        {"TALL", {100, 300}, {200, 200}, std::numbers::pi / 4}, {"WIDE", {300, 100}, {200, 200}, 5 * std::numbers::pi / 4},
    };
    for (const Case& c : cases) {
        MapObjects->RemoveList();
        PairCode = QString::fromUtf8(c.code);
        StartSymbolPairTool();
        Click(c.a);
        Click(c.b);
        const auto s = Symbols();
        ASSERT_EQ(s.size(), 2u) << c.code;
        const double az = c.direction + (PairCode == QLatin1String("TALL") ? std::numbers::pi / 2 : -std::numbers::pi);
        EXPECT_NEAR(s[0]->Angle, az, 1e-9) << c.code << " " << c.direction;
        EXPECT_NEAR(s[1]->Angle, az - std::numbers::pi, 1e-9) << c.code;
        EXPECT_NEAR(s[0]->X, At(c.b).X, 1e-9);
        EXPECT_NEAR(s[1]->Y, At(c.a).Y, 1e-9);
    }

    // A repeated point places nothing, and the next distinct one pairs.
    MapObjects->RemoveList();
    StartSymbolPairTool();
    Click({150, 150});
    Click({150, 150});
    EXPECT_TRUE(Symbols().empty());
    Click({150, 150}, Qt::RightButton);
    EXPECT_TRUE(Symbols().empty());
    Click({150, 100});
    EXPECT_EQ(Symbols().size(), 2u);
    // One undo step takes the pair back.
    form->UndoButtonClick();
    EXPECT_TRUE(Symbols().empty());
}

// Free points clicked one after another get consecutive numbers; a cancel
// proposes the same number again; "Nie pokazuj dialogu" adds at once.
TEST_F(FreePointToolTest, FreePointToolConsecutiveNumbers)
{
    Begin();
    TFreeDlg& dlg = FreeDlg();
    dlg.NumberEd->setText(QStringLiteral("11"));
    dlg.CancelPressed = false;
    std::vector<QString> proposed;
    bool cancel = false;
    ModalDialogRunner() = [&](QDialog& d) {
        auto& f = static_cast<TFreeDlg&>(d);
        proposed.push_back(f.NumberEd->text());
        if (cancel)
            f.CancelBtn->click();
        else
            f.OKBtn->click();
        return f.result();
    };
    StartFreePointTool();
    Click({100, 100});
    Click({150, 100});
    cancel = true;
    Click({200, 100});
    cancel = false;
    Click({250, 100});
    EXPECT_EQ(proposed, (std::vector<QString>{QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14"),
                                              QStringLiteral("14")}));
    std::vector<QString> numbers;
    for (T_Node* n : *MapObjects)
        if (auto* fp = dynamic_cast<T_Free_Point*>(n))
            numbers.push_back(fp->Number);
    EXPECT_EQ(numbers, (std::vector<QString>{QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14")}));
    const auto* last = static_cast<T_Free_Point*>(MapObjects->GetItems(MapObjects->Count() - 1));
    EXPECT_NEAR(last->Y, At({250, 100}).Y, 0.00005);

    // Without the dialog: added at once, numbers still counted; the right
    // button adds nothing.
    dlg.NoCommitCB->setChecked(true);
    Click({300, 100});
    Click({300, 150}, Qt::RightButton);
    EXPECT_EQ(proposed.size(), 4u);
    ASSERT_EQ(MapObjects->Count(), 4);
    EXPECT_EQ(static_cast<T_Free_Point*>(MapObjects->GetItems(3))->Number, QStringLiteral("15"));
}
