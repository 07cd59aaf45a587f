// The block list dialog: renaming, deleting, recolouring, selecting by a
// name pattern, and the relinking and redraw when it closes.
#include "document/Globals.h"
#include "document/objects/TBlocks.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/Tundo.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"
#include "ui/dialogs/BlockListDlg.h"

#include <QListWidget>
#include <QPushButton>

namespace {

// Each block holds one black line from (0, 0) to (1, 0), so a later change of colour can be read
// from Entities[0]. The returned pointer is the one held in MapBlocks.
T_Block* NewBlock(const QString& name)
{
    auto* l = new T_Line(0, 0, 0, clBlack, 0, 1.3);
    l->AddPoint(0, 0);
    l->AddPoint(1, 0);
    auto* b = new T_Block(name, 0, 0, {l});
    MapBlocks->Add(b);
    return b;
}

// Texts in row order, so comparing the result checks the sorting as well as the names.
QStringList Shown(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

class BlockListDlgTest : public GlobalStateTest {};

TEST_F(BlockListDlgTest, EditsTheBlocksAndRelinksOnClose)
{
    NewBlock(QStringLiteral("Dom1"));
    T_Block* dom2 = NewBlock(QStringLiteral("Dom2"));
    NewBlock(QStringLiteral("Altana"));
    UndoList->UndoOff();
    // The symbol refers to its block by the name Dom1, which the dialog is about to change.
    auto* sym = new T_Symbol(QString(), 5, 5, 0, 0, QStringLiteral("Dom1"), 0, clBlack);
    MapObjects->Add(sym);

    TBlockListDlg dlg;
    int redraws = 0;
    dlg.Redraw = [&] { ++redraws; };
    dlg.FormShow();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Lista bloków"));
    EXPECT_EQ(Shown(dlg.List), (QStringList{QStringLiteral("Dom1"), QStringLiteral("Dom2"), QStringLiteral("Altana")}));

    ScriptedPrompt prompt;
    // The answers serve Button1Click, LayerOnBtnClick and LayerOffBtnClick, in that order.
    prompt.ExpectInput(QStringLiteral("Podaj nową nazwę"), QStringLiteral("Dom9"));
    prompt.ExpectInput(QStringLiteral("Zaznacz wszystkie bloki o nazwie typu:"), QStringLiteral("Dom*"));
    prompt.ExpectInput(QStringLiteral("Odznacz wszystkie bloki o nazwie typu:"), QStringLiteral("*2"));
    ScopedPrompt scoped(prompt);
    dlg.List->setCurrentRow(0);
    dlg.Button1Click();
    EXPECT_EQ(MapBlocks->GetItems(0)->Name, QStringLiteral("Dom9"));
    EXPECT_EQ(dlg.List->item(0)->text(), QStringLiteral("Dom9"));

    // Clears the row selected for the renaming, so that only the pattern can select it again: Dom*
    // takes Dom9 and Dom2 and leaves Altana.
    dlg.List->clearSelection();
    dlg.LayerOnBtnClick();
    EXPECT_TRUE(dlg.List->item(0)->isSelected());
    EXPECT_TRUE(dlg.List->item(1)->isSelected());
    EXPECT_FALSE(dlg.List->item(2)->isSelected());
    dlg.LayerOffBtnClick();
    EXPECT_FALSE(dlg.List->item(1)->isSelected());
    // The last pattern typed stays in the global, replacing Dom*.
    EXPECT_EQ(BlockNamePattern, QStringLiteral("*2"));

    ActiveColor = RGBColor(0, 0, 255);
    dlg.List->item(1)->setSelected(true);
    dlg.List->item(0)->setSelected(false);
    dlg.SetColorBtnClick();
    EXPECT_EQ(dom2->Entities[0]->PColor, RGBColor(0, 0, 255));

    dlg.Button3Click(); // sorting shows names in order, the list stays
    // From here a row is not an index into MapBlocks: row 0 shows Altana while GetItems(0) is
    // still Dom9.
    EXPECT_EQ(Shown(dlg.List), (QStringList{QStringLiteral("Altana"), QStringLiteral("Dom2"), QStringLiteral("Dom9")}));
    EXPECT_EQ(MapBlocks->GetItems(0)->Name, QStringLiteral("Dom9"));

    dlg.List->clearSelection();
    dlg.List->item(1)->setSelected(true);
    dlg.Button2Click();
    EXPECT_EQ(MapBlocks->Count(), 2);
    EXPECT_EQ(MapBlocks->GetBlock(QStringLiteral("Dom2")), nullptr);
    EXPECT_EQ(Shown(dlg.List), (QStringList{QStringLiteral("Altana"), QStringLiteral("Dom9")}));
    // Every scripted answer has been used by now, and no question came that was not expected.
    EXPECT_TRUE(prompt.Done());
    EXPECT_TRUE(prompt.Failures().isEmpty());

    // The renamed block no longer serves the symbol once the dialog closes.
    RelinkBlocks = true;
    // The symbol still asks for Dom1 while only Dom9 and Altana remain, so relinking leaves it
    // without a block. The flag was raised by hand to show that closing clears it.
    dlg.OKBtn->click();
    EXPECT_EQ(redraws, 1);
    EXPECT_FALSE(RelinkBlocks);
    EXPECT_EQ(sym->GetTempBlock(), nullptr);
}
