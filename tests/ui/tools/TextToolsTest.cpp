// The text and memo tools with their dialogs, and the change of text
// heights, on the offscreen main window with scripted dialogs.
#include "ui/MainFormFixture.h"
#include "ui/PaperEvents.h"

#include "document/Settings.h"
#include "document/Tlayer.h"
#include "document/objects/Tmemo.h"
#include "document/objects/Ttext.h"
#include "ui/Menus.h"
#include "ui/dialogs/MemoDlg.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/tools/TextTools.h"
#include "ui/dialogs/Vart_dlg.h"
#include "ui/WindowHelpers.h"
#include "support/ObjectsOf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QWidget>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

using namespace paper;

namespace {

class TextToolsTest : public MainFormTest {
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
        form->ValidateObjects();
        MapModified = false;
    }
    template <typename T>
    std::vector<T*> All(int Tag) const
    {
        std::vector<T*> out;
        for (T_Node* n : *MapObjects)
            if (n->TypeTag() == Tag)
                out.push_back(static_cast<T*>(n));
        return out;
    }
    static T_Text* NewText(const QString& s, int size = 10)
    {
        TFont f;
        f.Size = size;
        return new T_Text(0, 0, 0, HideBackgroundOff, f, s, 0, clBlack);
    }
    static T_Memo* NewMemo(const QStringList& lines, int size = 10, unsigned layer = 0)
    {
        TFont f;
        f.Size = size;
        return new T_Memo(lines, 0, 0, 0, HideBackgroundOff, f, layer, clBlack);
    }
    // Adds without an undo record, the map left unmodified.
    template <typename T>
    T* Put(T* node)
    {
        AddWithoutUndo(node);
        MapModified = false;
        return node;
    }
};

class TextToolTest : public TextToolsTest {};
class MemoToolTest : public TextToolsTest {};
class VarTextTest : public TextToolsTest {};

} // namespace

// Three copies of "12" with auto-increment are 12, 13 and 14, in every
// placing mode; each copy lies where it was clicked.
TEST_F(TextToolTest, AutoIncrementGivesConsecutiveNumbers)
{
    Begin();
    TPaper* p = form->Paper;
    const QPoint at[] = {{100, 100}, {200, 150}, {300, 120}};

    StartTextPlacing(NewText(QStringLiteral("12")), false, true);
    for (QPoint q : at) {
        Move(p, q);
        Press(p, q);
        Release(p, q);
    }
    auto texts = All<T_Text>(otText);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->Text, QStringLiteral("12"));
    EXPECT_EQ(texts[1]->Text, QStringLiteral("13"));
    EXPECT_EQ(texts[2]->Text, QStringLiteral("14"));
    EXPECT_DOUBLE_EQ(texts[1]->X, At(at[1]).X);
    EXPECT_DOUBLE_EQ(texts[1]->Y, At(at[1]).Y);
    EXPECT_TRUE(MapModified);

    // Mode 12: a click fixes the place, a second one turns and places.
    MapObjects->RemoveList();
    StartTextPlacing(NewText(QStringLiteral("12")), true, true);
    for (QPoint q : at) {
        Move(p, q);
        Press(p, q);
        Release(p, q);
        Move(p, q + QPoint(30, -30));
        Press(p, q + QPoint(30, -30));
        Release(p, q + QPoint(30, -30));
    }
    texts = All<T_Text>(otText);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->Text, QStringLiteral("12"));
    EXPECT_EQ(texts[2]->Text, QStringLiteral("14"));
    EXPECT_DOUBLE_EQ(texts[2]->X, At(at[2]).X);
    EXPECT_NEAR(texts[2]->Angle, 45, 1e-9);

    // Mode 8 with both lines counted.
    MapObjects->RemoveList();
    StartMemoPlacing(NewMemo({QStringLiteral("12"), QStringLiteral("12")}), true, true);
    for (QPoint q : at) {
        Move(p, q);
        Press(p, q);
        Release(p, q);
    }
    const auto memos = All<T_Memo>(otMemo);
    ASSERT_EQ(memos.size(), 3u);
    EXPECT_EQ(memos[0]->VerseList, QStringList({QStringLiteral("12"), QStringLiteral("12")}));
    EXPECT_EQ(memos[1]->VerseList, QStringList({QStringLiteral("13"), QStringLiteral("13")}));
    EXPECT_EQ(memos[2]->VerseList, QStringList({QStringLiteral("14"), QStringLiteral("14")}));

    // The right button ends mode 8 and frees the floating memo.
    Press(p, {50, 50}, Qt::RightButton);
    Release(p, {50, 50}, Qt::RightButton);
    EXPECT_EQ(ToolMode, tmArrow);
    EXPECT_EQ(MemoTool.FloatingMemo, nullptr);
    EXPECT_EQ(MapObjects->Count(), 3);
}

// Heights in millimetres: size = 4 x height under either separator; one
// that does not read or rounds to size 0 leaves the font as it was.
TEST_F(TextToolTest, TextToolHeightTable)
{
    struct Case {
        QChar sep;
        const char* typed;
        int size; // -1: refused
    };
    const Case cases[] = {
        {QLatin1Char(','), "2,5", 10}, {QLatin1Char(','), "2.5", 10}, {QLatin1Char('.'), "2.5", 10},
        {QLatin1Char('.'), "2,5", 10}, {QLatin1Char(','), "1,8", 7},  {QLatin1Char('.'), "10.0", 40},
        {QLatin1Char(','), "0,1", -1}, {QLatin1Char('.'), "0.1", -1}, {QLatin1Char('.'), "0", -1},
        {QLatin1Char('.'), "-2.5", -1}, {QLatin1Char(','), "abc", -1}, {QLatin1Char(','), "", -1},
        {QLatin1Char('.'), "1e30", -1},
    };
    Start();
    for (const Case& c : cases) {
        SeparatorGuard sep(c.sep);
        for (int dialog = 0; dialog < 2; ++dialog) {
            TFont* font = nullptr;
            QComboBox* height = nullptr;
            if (dialog == 0) {
                font = &TextDlg().TekstFont;
                height = TextDlg().HeightCB;
            } else {
                font = &MemoDlg().MemoFont;
                height = MemoDlg().HeightCB;
            }
            font->Size = 33;
            height->setCurrentText(QString::fromUtf8(c.typed));
            if (dialog == 0)
                TextDlg().ReadHeightAndStyle();
            else
                MemoDlg().ReadHeightAndStyle();
            EXPECT_EQ(font->Size, c.size < 0 ? 33 : c.size) << c.typed << " dialog " << dialog;
        }
    }
}

// With the grid snap down a press with no grid node within 4 pixels places
// nothing; a press near a node places the text on the node.
TEST_F(TextToolTest, TextToolGridSnapWithoutNodePlacesNothing)
{
    Begin();
    const double mpp = std::fabs(At({1, 0}).Y - At({0, 0}).Y);
    Cfg.SnapGridStep = 40 * mpp;
    form->SnapGridBtn->SetDown(true);
    QPoint off(-1, -1), on(-1, -1);
    for (int x = 100; x < 200 && (off.x() < 0 || on.x() < 0); ++x) {
        for (int y = 100; y < 200; ++y) {
            T_Real_Point t = At({x, y});
            const bool snaps = MapObjects->SnapToGrid(t);
            if (!snaps && off.x() < 0)
                off = {x, y};
            if (snaps && on.x() < 0)
                on = {x, y};
        }
    }
    ASSERT_GE(off.x(), 0);
    ASSERT_GE(on.x(), 0);
    StartTextPlacing(NewText(QStringLiteral("A")), false, false);
    TPaper* p = form->Paper;
    Move(p, off);
    Press(p, off);
    Release(p, off);
    EXPECT_EQ(MapObjects->Count(), 0);
    EXPECT_FALSE(MapModified);
    Move(p, on);
    Press(p, on);
    Release(p, on);
    ASSERT_EQ(MapObjects->Count(), 1);
    const T_Node* t = MapObjects->GetItems(0);
    const double nodeX = t->X / Cfg.SnapGridStep, nodeY = t->Y / Cfg.SnapGridStep;
    EXPECT_NEAR(nodeX, std::round(nodeX), 1e-6);
    EXPECT_NEAR(nodeY, std::round(nodeY), 1e-6);
}

// The text dialog's values make the floating text; its font is the settings
// file's TextDialogFont.
TEST_F(TextToolTest, TextToolDialogBuildsTheText)
{
    SeparatorGuard sep(QLatin1Char(','));
    Begin();
    TTextDlg& d = TextDlg();
    EXPECT_EQ(GetSettingsHooks().TextDialogFont, &d.TekstFont);
    ActiveColor = RGBColor(255, 0, 0);
    ModalDialogRunner() = [](QDialog& dlg) {
        auto& t = static_cast<TTextDlg&>(dlg);
        EXPECT_FALSE(t.TextChanged);
        t.TextEd->setText(QStringLiteral("Dz. 12/3"));
        t.HeightCB->setCurrentText(QStringLiteral("3,5"));
        t.UnderlineCB->click();
        t.Angle->setText(QStringLiteral("100"));
        t.SetJust(1, 2);
        t.OKBtn->click();
        return t.result();
    };
    ASSERT_EQ(ShowModal(d), mrOk);
    EXPECT_TRUE(d.TextChanged);
    EXPECT_TRUE(d.FontSizeChanged);
    EXPECT_TRUE(d.FontStyleChanged);
    EXPECT_TRUE(d.AngleChanged);
    EXPECT_FALSE(d.BkChanged);
    EXPECT_EQ(d.TekstFont.Size, 14);
    EXPECT_TRUE(d.TekstFont.Underline);
    std::unique_ptr<T_Text> t(NewTextFromDialog(d, 10, 20));
    EXPECT_EQ(t->Text, QStringLiteral("Dz. 12/3"));
    EXPECT_EQ(t->Font.Size, 14);
    EXPECT_NEAR(t->Angle, 90, 1e-6); // 100 grads
    EXPECT_EQ(t->HorizJust, 1);
    EXPECT_EQ(t->VertJust, 2);
    EXPECT_EQ(t->PColor, RGBColor(255, 0, 0));

    // SetControls shows a text back, the angle in grads.
    t->Angle = 45;
    d.SetControls(*t);
    EXPECT_EQ(d.Angle->text(), QStringLiteral("50,0"));
    EXPECT_EQ(d.HeightCB->currentText(), QStringLiteral("3,5"));
    EXPECT_EQ(d.GetJustHoriz(), 1);
    d.UpDownGradyUp->click();
    EXPECT_EQ(d.Angle->text(), QStringLiteral("150,0"));
    d.UpDownGradyDown->click();
    d.UpDownGradyDown->click();
    EXPECT_EQ(d.Angle->text(), QStringLiteral("-50,0"));
}

// A fraction: the upper and lower texts become two lines, the font
// underlined so that the upper line is drawn underlined; a memo without
// lines is never given OK.
TEST_F(MemoToolTest, MemoToolTwoLineFractionAndEmptyMemo)
{
    Begin();
    TMemoDlg& d = MemoDlg();
    d.MemoFont.Underline = false;
    d.UnderlineCB->setChecked(false);
    d.TwoPanel->show();
    int shown = 0;
    ModalDialogRunner() = [&shown](QDialog& dlg) {
        auto& m = static_cast<TMemoDlg&>(dlg);
        ++shown;
        m.EditGorny->setText(QStringLiteral("125"));
        m.EditDolny->setText(QStringLiteral("7"));
        m.OKBtn->click();
        return m.result();
    };
    ASSERT_EQ(ShowModal(d), mrOk);
    EXPECT_EQ(d.Lines(), QStringList({QStringLiteral("125"), QStringLiteral("7")}));
    EXPECT_TRUE(d.MemoFont.Underline);
    EXPECT_TRUE(d.TwoPanel->isHidden());
    d.JustificationGrid->setCurrentCell(0, 1);
    std::unique_ptr<T_Memo> memo(NewMemoFromDialog(d, 5, 5));
    EXPECT_EQ(memo->VerseList.size(), 2);
    EXPECT_EQ(memo->TxtJust, 1);
    EXPECT_TRUE(memo->Font.Underline);

    // Empty: OK leaves the dialog open; Cancel closes it.
    ModalDialogRunner() = [](QDialog& dlg) {
        auto& m = static_cast<TMemoDlg&>(dlg);
        m.ClearBtnClick();
        m.OKBtn->click();
        EXPECT_TRUE(m.isVisible());
        EXPECT_EQ(m.result(), 0);
        m.MemoMe->setPlainText(QStringLiteral("a\nb\n"));
        m.OKBtn->click();
        EXPECT_FALSE(m.isVisible());
        return m.result();
    };
    ASSERT_EQ(ShowModal(d), mrOk);
    EXPECT_EQ(d.Lines(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
}

// Mode 9 on a memo of the map: picked up, turned and placed is one undo
// step; undo brings the memo back as it was.
TEST_F(MemoToolTest, MemoToolPickUpTurnPlaceIsOneUndoStep)
{
    Begin();
    TPaper* p = form->Paper;
    T_Memo* memo = NewMemo({QStringLiteral("Kościół")});
    const T_Real_Point at = At({200, 200});
    memo->X = at.X;
    memo->Y = at.Y;
    Put(memo);
    form->ValidateObjects();
    const unsigned level = UndoList->UndoLevel;

    StartMemoTurning(memo, true, true);
    Move(p, {250, 200}); // turning starts about the memo's place
    Move(p, {200, 150}); // taken out of the map, turned to 90 degrees
    EXPECT_EQ(MapObjects->Count(), 0);
    Move(p, {250, 150});
    Press(p, {250, 150});
    Release(p, {250, 150});
    ASSERT_EQ(MapObjects->Count(), 1);
    EXPECT_EQ(MapObjects->GetItems(0), memo);
    EXPECT_NEAR(memo->Angle, 45, 1e-9);
    EXPECT_DOUBLE_EQ(memo->X, at.X);
    EXPECT_TRUE(MapModified);
    EXPECT_EQ(UndoList->UndoLevel, level + 1);

    form->UndoButtonClick();
    ASSERT_EQ(MapObjects->Count(), 1);
    const auto* back = static_cast<T_Memo*>(MapObjects->GetItems(0));
    EXPECT_DOUBLE_EQ(back->Angle, 0);
    EXPECT_DOUBLE_EQ(back->X, at.X);
    EXPECT_DOUBLE_EQ(back->Y, at.Y);
    EXPECT_EQ(back->VerseList, QStringList({QStringLiteral("Kościół")}));
}

// Leaving mode 9 in the middle of a turn puts the memo back unchanged and
// closes the undo batch, so the next command's changes are a step of
// their own.
TEST_F(MemoToolTest, MemoToolLeftMidTurnPutsTheMemoBack)
{
    Begin();
    TPaper* p = form->Paper;
    T_Memo* memo = NewMemo({QStringLiteral("A"), QStringLiteral("B")});
    const T_Real_Point at = At({200, 200});
    memo->X = at.X;
    memo->Y = at.Y;
    memo->Angle = 10;
    Put(memo);

    StartMemoTurning(memo, true, false);
    Move(p, {220, 210}); // the memo follows the cursor
    Press(p, {220, 210}); // turning about the press
    Release(p, {220, 210});
    Move(p, {220, 150});
    EXPECT_EQ(MapObjects->Count(), 0);
    SelectArrowTool();
    EXPECT_EQ(ToolMode, tmArrow);
    ASSERT_EQ(MapObjects->Count(), 1);
    EXPECT_EQ(MapObjects->GetItems(0), memo);
    EXPECT_DOUBLE_EQ(memo->Angle, 10);
    EXPECT_DOUBLE_EQ(memo->X, at.X);
    EXPECT_DOUBLE_EQ(memo->Y, at.Y);
    EXPECT_FALSE(MapModified);
    EXPECT_EQ(MemoTool.FloatingMemo, nullptr);

    // The batch is closed: a text added now is undone alone.
    MapObjects->Add(NewText(QStringLiteral("x")));
    form->UndoButtonClick();
    ASSERT_EQ(MapObjects->Count(), 1);
    EXPECT_EQ(MapObjects->GetItems(0)->TypeTag(), otMemo);
    EXPECT_DOUBLE_EQ(static_cast<T_Memo*>(MapObjects->GetItems(0))->Angle, 10);
}

// 2.5 mm to 3.5 mm: every shown text and memo of size 10 gets 14; hidden
// layers and other sizes stay; one Undo takes it all back.
TEST_F(VarTextTest, VarTextChangesShownTextsOfOneHeight)
{
    Begin();
    MapLayers->Add(new T_Layer(1, QStringLiteral("Ukryta"), clBlack, 0, 1.3, 0, false));
    MapLayers->FindNumber(1)->Hide();
    T_Text* shown = Put(NewText(QStringLiteral("a"), 10));
    T_Text* other = Put(NewText(QStringLiteral("b"), 7));
    T_Text* hidden = Put(NewText(QStringLiteral("c"), 10));
    hidden->LayerNumber = 1;
    T_Memo* memo = Put(NewMemo({QStringLiteral("d")}, 10));
    T_Memo* hiddenMemo = Put(NewMemo({QStringLiteral("e")}, 10, 1));

    EXPECT_EQ(ChangeTextSizes(QStringLiteral("2,5"), QStringLiteral("3.5")), 2);
    EXPECT_EQ(shown->Font.Size, 14);
    EXPECT_EQ(memo->Font.Size, 14);
    EXPECT_EQ(other->Font.Size, 7);
    EXPECT_EQ(hidden->Font.Size, 10);
    EXPECT_EQ(hiddenMemo->Font.Size, 10);
    EXPECT_TRUE(MapModified);

    form->UndoButtonClick();
    int tens = 0;
    for (T_Node* n : *MapObjects) {
        const TFont& f = n->TypeTag() == otText ? static_cast<T_Text*>(n)->Font : static_cast<T_Memo*>(n)->Font;
        tens += f.Size == 10;
        EXPECT_NE(f.Size, 14);
    }
    EXPECT_EQ(tens, 4);
    EXPECT_EQ(MapObjects->Count(), 5);
}

// Changed in place, the picture is the one a full redraw gives, texts that
// grow into the window from outside it included.
TEST_F(VarTextTest, VarTextRedrawnInPlaceAsAFullRedraw)
{
    Begin();
    const int left[] = {-10, -40, -80, -120, -160, -200, -240};
    int row = 40;
    for (int x : left) {
        T_Text* t = NewText(QStringLiteral("ABCDEFGH"), 4);
        const T_Real_Point at = At({x, row});
        t->X = at.X;
        t->Y = at.Y;
        Put(t);
        row += 60;
    }
    form->ValidateObjects();
    const QImage before = form->Paper->Picture.copy();
    EXPECT_EQ(ChangeTextSizes(QStringLiteral("1"), QStringLiteral("10")), 7);
    const QImage inPlace = form->Paper->Picture.copy();
    EXPECT_NE(inPlace, before);
    form->ValidateObjects();
    EXPECT_EQ(inPlace, form->Paper->Picture);
}

// Equal heights change nothing: nothing recorded, the map not marked. A
// height that is no number gets the one message of a field that refused a
// number, a number that is no text height its own; both before anything is
// recorded.
TEST_F(VarTextTest, VarTextEqualAndRefusedHeights)
{
    Begin();
    T_Text* t = Put(NewText(QStringLiteral("a"), 10));
    const unsigned level = UndoList->UndoLevel;
    EXPECT_EQ(ChangeTextSizes(QStringLiteral("2.5"), QStringLiteral("2,5")), 0);
    EXPECT_EQ(t->Font.Size, 10);
    EXPECT_FALSE(MapModified);
    EXPECT_EQ(UndoList->UndoLevel, level);

    const QString noNumber = QStringLiteral("Nieprawidłowa liczba rzeczywista (może wprowadziłeś . zamiast ,)");
    const QString noHeight = QStringLiteral("Nieprawidłowa wysokość tekstu !");
    const struct {
        const char* from;
        const char* to;
        const QString& message;
    } bad[] = {{"x", "3.5", noNumber}, {"2.5", "", noNumber}, {"2.5", "0", noHeight},
               {"-1", "2.5", noHeight}, {"2.5", "0,1", noHeight}};
    for (const auto& b : bad) {
        prompt.ExpectMessage(b.message);
        EXPECT_EQ(ChangeTextSizes(QString::fromUtf8(b.from), QString::fromUtf8(b.to)), -1) << b.from << " " << b.to;
        EXPECT_EQ(t->Font.Size, 10);
        EXPECT_EQ(UndoList->UndoLevel, level);
    }
    EXPECT_FALSE(MapModified);
}

// Calculations > "Zmiana wysokości tekstu" shows the dialog; OK changes the
// heights; a bad height keeps the dialog open on its field.
TEST_F(VarTextTest, VarTextFromTheCalculationsMenu)
{
    Begin();
    T_Text* t = Put(NewText(QStringLiteral("a"), 7));
    ASSERT_TRUE(form->Menus->HasHandler(QStringLiteral("HeightextClick")));
    prompt.ExpectMessage(QStringLiteral("Nieprawidłowa liczba rzeczywista"));
    int shown = 0;
    ModalDialogRunner() = [&shown](QDialog& dlg) {
        auto& v = static_cast<TVarTextDlg&>(dlg);
        ++shown;
        EXPECT_EQ(v.SizeoldEd->text(), QStringLiteral("1.8"));
        v.SizenewEd->setText(QStringLiteral("abc"));
        v.OKBtn->click();
        EXPECT_TRUE(v.isVisible());
        v.SizenewL_B->setCurrentRow(5);
        v.SizenewL_BClick();
        EXPECT_EQ(v.SizenewEd->text(), QStringLiteral("5.0"));
        v.OKBtn->click();
        EXPECT_FALSE(v.isVisible());
        return v.result();
    };
    form->Menus->Run(QStringLiteral("HeightextClick"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(t->Font.Size, 20);
}

// A number given to the text dialog (as the parcel dialog gives its
// parcel's) follows the cursor in mode 11 and is placed by a click; the
// right button ends the tool.
TEST_F(TextToolTest, TextToolPlacesAGivenNumber)
{
    Begin();
    TextDlg().HeightCB->setCurrentText(QStringLiteral("3.5"));
    PlaceTextOnMap(QStringLiteral("124/5"));
    EXPECT_EQ(ToolMode, tmText);
    EXPECT_EQ(TextDlg().TextEd->text(), QStringLiteral("124/5"));
    TPaper* p = form->Paper;
    Move(p, {120, 80});
    Press(p, {120, 80});
    Release(p, {120, 80});
    Press(p, {10, 10}, Qt::RightButton);
    Release(p, {10, 10}, Qt::RightButton);
    EXPECT_EQ(ToolMode, tmArrow);
    EXPECT_EQ(MTextGlob.MyText, nullptr);
    const auto texts = All<T_Text>(otText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Text, QStringLiteral("124/5"));
    EXPECT_EQ(texts[0]->Font.Size, 14);
    EXPECT_DOUBLE_EQ(texts[0]->Y, At({120, 80}).Y);
}

// The alignment picker of "Wprowadź tekst" shows its whole 3 x 3 grid,
// every cell inside the box and no scroll bar, whatever the font size the
// desktop gives the program.
TEST_F(TextToolsTest, TextDlgAlignmentPickerShowsTheWholeGrid)
{
    Begin();
    const QFont original = QApplication::font();
    for (const int pixels : {11, 16, 24}) {
        SCOPED_TRACE(pixels);
        QFont font = original;
        font.setPixelSize(pixels);
        QApplication::setFont(font);
        TTextDlg dlg(form.get());
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        QTableWidget* grid = dlg.JustificationGrid;
        const QRect box = grid->viewport()->rect();
        EXPECT_GE(box.width(), grid->horizontalHeader()->length());
        EXPECT_GE(box.height(), grid->verticalHeader()->length());
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_TRUE(box.contains(grid->visualRect(grid->model()->index(r, c)))) << r << "," << c;
        dlg.hide();
    }
    QApplication::setFont(original);
}

// The right click that ends the text or the memo tool ends it and does
// nothing else: the map's popup menu stays shut. The next right click, on
// the pointer tool, opens it as ever.
TEST_F(TextToolTest, RightClickEndsOnlyTheTool)
{
    Begin();
    TPaper* p = form->Paper;
    const std::vector<std::pair<const char*, std::function<void()>>> tools = {
        {"text", [] { PlaceTextOnMap(QStringLiteral("7")); }},
        {"memo", [] { StartMemoPlacing(NewMemo({QStringLiteral("a"), QStringLiteral("b")}), false, false); }},
    };
    for (const auto& [name, start] : tools) {
        SCOPED_TRACE(name);
        start();
        ASSERT_NE(ToolMode, tmArrow);
        Move(p, {60, 60});
        Press(p, {60, 60}, Qt::RightButton);
        Release(p, {60, 60}, Qt::RightButton);
        EXPECT_EQ(ToolMode, tmArrow);
        QApplication::processEvents();
        EXPECT_FALSE(form->MainPopupMenu->isVisible());

        Press(p, {60, 60}, Qt::RightButton);
        Release(p, {60, 60}, Qt::RightButton);
        EXPECT_TRUE(form->MainPopupMenu->isVisible());
        form->MainPopupMenu->hide();
    }
    EXPECT_EQ(MapObjects->Count(), 0);
}
