#include "MainFormFixture.h"
#include "PaperEvents.h"

#include "document/objects/TBlocks.h"
#include "ui/dialogs/Lay_dlg.h"
#include "ui/tools/LineTool.h"
#include "ui/ModalDialog.h"
#include "ui/Menus.h"
#include "ui/tools/Pointer.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"

#include <QPushButton>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <map>

using namespace paper;

namespace {

class MenuTest : public MainFormTest {};

// Counts the key presses that reach a widget (a key a shortcut took never
// arrives); the modifier keys pressed on their own are not counted.
class KeySpy : public QObject {
public:
    int Presses = 0;

protected:
    // Returns false on every path, so the spy watches without taking anything and the widget still
    // handles the key.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        switch (static_cast<QKeyEvent*>(e)->key()) {
        // QTest::keyClick sends a separate press for each modifier, so without this Ctrl+Up would
        // count as two.
        case Qt::Key_Control:
        case Qt::Key_Shift:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
            break;
        default:
            ++Presses;
        }
        return false;
    }
};

class ShortcutTest : public MainFormTest {
protected:
    // Must run before any key is sent. It leaves two unselected lines on the map, and the commands
    // named in the list below count their calls instead of doing their work.
    void StartWithMap()
    {
        Start();
        form->activateWindow();
        QApplication::processEvents();
        // Some platforms do not activate the window on request. Shortcuts need an active window,
        // so it is set by hand in that case.
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(form.get());
        a = AddLine({{100, 100}, {200, 100}});
        b = AddLine({{100, 200}, {200, 200}});
        form->ValidateObjects();
        // Handlers of other parts of the program stand in as counters.
        for (const char* h : {"CopyMnItemClick", "CutMnItemClick", "PasteMnItemClick", "EditBtnClick",
                              "Szukajpunktunr1Click", "Odwrlini1Click", "TableItemClick", "Infoodziace1Click",
                              "PrintItemClick", "OpenItemClick"}) {
            // The name is copied into the handler, since the loop variable is gone by the time a
            // key runs it.
            const QString name = QLatin1String(h);
            form->Menus->SetHandler(name, [this, name] { ++runs[name]; });
        }
    }

    // Selected is a flag that adds 0 or 1, so the sum is the number of selected objects.
    int Selected() const
    {
        int n = 0;
        for (T_Node* node : *MapObjects)
            n += node->Selected;
        return n;
    }

    // A handler that never ran has no entry; the lookup creates one with 0, which is why this
    // method is not const.
    int Runs(const char* h) { return runs[QLatin1String(h)]; }

    // Both stay null until StartWithMap has added the lines.
    T_Line* a = nullptr;
    T_Line* b = nullptr;
    std::map<QString, int> runs;
};

} // namespace

TEST_F(MenuTest, BarShowsExactlyTheThreeVisibleMenusAndHiddenItemsExist)
{
    Start();
    QStringList shown;
    for (QAction* a : form->menuBar()->actions()) {
        if (a->isVisible())
            shown.append(a->text());
    }
    // The lists are compared whole, so an extra visible menu or a changed order fails as well as a
    // missing one.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("&Plik"), QStringLiteral("&Obliczenia"), QStringLiteral("&Topologia")}));

    // Hidden menus are in the tree with their items enabled by the rules.
    TMenuTree& m = *form->Menus;
    for (const char* name : {"Edycja1", "PointsItem", "MapItem", "RasterMn", "WarstwiceMn", "AboutItem", "ExportMn"}) {
        // ASSERT stops the test here when a name is unknown; the next line would otherwise use a
        // null pointer.
        ASSERT_NE(m.Item(QLatin1String(name)), nullptr) << name;
        EXPECT_FALSE(m.Item(QLatin1String(name))->isVisible()) << name;
        // An item can be hidden and still active. The shortcuts of hidden items depend on this.
        EXPECT_TRUE(m.Active(QLatin1String(name))) << name;
    }
    for (const char* name : {"SelectAllMnItem", "FindPtMnItem", "Odwrlini1", "TableItem", "Afiniczna1"})
        EXPECT_TRUE(m.Active(QLatin1String(name))) << name;
    // The map is empty, nothing is selected and there is nothing to undo, so these items must be
    // inactive.
    for (const char* name : {"UndoMnItem", "EditMnItem", "CopyMnItem", "CutMnItem", "DelMnItem", "PasteMnItem"})
        EXPECT_FALSE(m.Active(QLatin1String(name))) << name;
    EXPECT_EQ(m.Item(QStringLiteral("Doschowka1"))->text(), QStringLiteral("BMP &do schowka"));
    EXPECT_EQ(m.Item(QStringLiteral("InsetItem"))->statusTip(), QStringLiteral("Wstawia mapkę Tervanda z pliku"));
    // The File menu has no New or Save item.
    for (QAction* a : form->FileMenu->actions())
        EXPECT_FALSE(a->text().startsWith(QStringLiteral("&Nowa")) || a->text().startsWith(QStringLiteral("&Zapisz")));
}

TEST_F(MenuTest, NoTwoItemsShareAShortcutAndEveryNameIsUnique)
{
    QSet<QString> names;
    std::map<QString, QString> keys;
    for (const TMenuRow& row : MenuTable()) {
        const QString name = QString::fromUtf8(row.Name);
        // Rows without a name may repeat, so the uniqueness check leaves them out.
        if (!name.isEmpty()) {
            EXPECT_FALSE(names.contains(name)) << name.toStdString();
            names.insert(name);
        }
        // An empty string means no shortcut. The first character is read directly, so a row must
        // hold an empty string and not a null pointer.
        if (!row.Shortcut[0])
            continue;
        const QKeySequence seq(QString::fromUtf8(row.Shortcut));
        ASSERT_FALSE(seq.isEmpty()) << row.Shortcut;
        // The text is written back by QKeySequence, so two spellings of the same keys become one
        // entry and are caught as a clash.
        const QString k = seq.toString();
        // The message is evaluated only when the check fails, so the lookup of keys[k] in it adds
        // no entry on a pass.
        EXPECT_TRUE(keys.find(k) == keys.end()) << k.toStdString() << " of " << row.Name << " and " << keys[k].toStdString();
        keys[k] = name;
    }
    // The total is fixed: adding or removing a shortcut in the table means changing this number
    // too.
    EXPECT_EQ(keys.size(), 22u);
}

TEST_F(MenuTest, ToolButtonsFormOneGroupAndTheGridTogglesAreIndependent)
{
    Start();
    form->MarkBtn->click();
    EXPECT_TRUE(form->MarkBtn->Down());
    EXPECT_FALSE(form->ArrowBtn->Down());
    EXPECT_EQ(ToolMode, tmRubberRect);
    EXPECT_EQ(form->PaperCursor(), 6);
    form->PanBtn->click();
    EXPECT_EQ(ToolMode, tmSegment);
    EXPECT_FALSE(form->MarkBtn->Down());
    // Switches by a call instead of a click; the buttons must follow the mode here too.
    SelectArrowTool();
    EXPECT_TRUE(form->ArrowBtn->Down());
    EXPECT_FALSE(form->PanBtn->Down());
    EXPECT_EQ(ToolMode, tmArrow);

    // Sheet grid pressed while point numbers are on: both stay down after
    // the redraw.
    Cfg.Strefa65 = 0;
    Cfg.FreeNumber = true;
    // Brings the button in line with the setting written just above, as the next check confirms.
    form->ValidateObjects();
    ASSERT_TRUE(form->FreeNumberBtn->Down());
    form->Grid65Btn->click();
    EXPECT_TRUE(form->Grid65Btn->Down());
    EXPECT_TRUE(form->FreeNumberBtn->Down());
    // Zone 0 means no zone has been set, so pressing the grid button gives this hint, yet the
    // button stays down.
    EXPECT_EQ(form->HintPanel->text(), QStringLiteral("Najpierw ustaw w Opcjach numer strefy 65"));
    form->FreeNumberBtn->click();
    EXPECT_FALSE(Cfg.FreeNumber);
    EXPECT_TRUE(form->Grid65Btn->Down());
}

TEST_F(MenuTest, LayerButtonConfirmedUnchangedMarksNothingAndClearsTheSelection)
{
    Start();
    T_Line* l = AddLine({{10, 10}, {50, 10}});
    l->Selected = true;
    int shown = 0;
    // The lambda refers to local variables, so it is removed again before the test ends.
    ModalDialogRunner() = [&](QDialog& d) {
        auto* dlg = qobject_cast<TLayerDlg*>(&d);
        EXPECT_NE(dlg, nullptr);
        (++shown == 1 ? dlg->OKBtn : dlg->CancelBtn)->click();
        return d.result();
    };
    form->LayerBtn->click(); // OK with no layer changed
    EXPECT_FALSE(MapModified);
    // Confirming clears the selection even though no layer was changed and the map is not marked
    // as modified.
    EXPECT_FALSE(l->Selected);
    MapModified = false;
    form->LayerBtn->click(); // cancelled
    EXPECT_FALSE(MapModified);
    EXPECT_EQ(shown, 2);
    ModalDialogRunner() = nullptr;

    // The line popup enables its closing items by the line being drawn.
    form->ValidateObjects();
    StartLineTool();
    for (QPoint p : {QPoint(100, 100), QPoint(200, 100)}) {
        paper::Press(form->Paper, p);
        paper::Release(form->Paper, p);
    }
    form->PopupMLinePopup();
    // The line has two points here, too few to enclose anything. After the third click below,
    // ClosePm becomes available.
    EXPECT_FALSE(form->MenuItem(QStringLiteral("ClosePm"))->isEnabled());
    EXPECT_FALSE(form->MenuItem(QStringLiteral("CloseperPm"))->isEnabled());
    EXPECT_TRUE(form->MenuItem(QStringLiteral("ClosenotPm"))->isEnabled());
    paper::Press(form->Paper, QPoint(200, 200));
    paper::Release(form->Paper, QPoint(200, 200));
    form->PopupMLinePopup();
    EXPECT_TRUE(form->MenuItem(QStringLiteral("ClosePm"))->isEnabled());
    // The unfinished line is dropped before returning to the arrow, so the handler checks below
    // start with nothing in progress.
    ResignDrawnLine();
    form->ArrowBtnClick();

    // A handler shared by several items learns which one ran it.
    QStringList senders;
    // Both items clicked below run this one handler, so the recorded names show that Sender
    // changes with the item.
    form->Menus->SetHandler(QStringLiteral("N90Degrees1Click"), [&] { senders.append(form->Menus->Sender()); });
    form->Menus->Click(QStringLiteral("N180Degrees1"));
    form->Menus->Click(QStringLiteral("Arbitrary1"));
    EXPECT_EQ(senders, (QStringList{QStringLiteral("N180Degrees1"), QStringLiteral("Arbitrary1")}));
    // The sender is valid only while a handler runs; afterwards it is empty again.
    EXPECT_TRUE(form->Menus->Sender().isEmpty());

    form->Menus->Click(QStringLiteral("Usuprzycisk1"));
    EXPECT_TRUE(form->RemoveButtonMode);
    EXPECT_EQ(form->HintPanel->text(), QStringLiteral("Kliknij przycisk który chcesz usunąć"));
}

// Items whose commands live in the document run them: the OLE insert says
// it is not available, the grid goes into the map as one undo step, a block
// is defined from the selection under the name asked for.
TEST_F(MenuTest, DocumentCommandsRunFromTheirItems)
{
    Start();
    prompt.ExpectMessage(QString::fromUtf8("Wstawianie dokumentów OLE nie jest dostępne"));
    form->Menus->Click(QStringLiteral("Wstawplikdocxcl1"));

    // Gives the grid a known window from 0 to 100 on both axes to be drawn in.
    MapViewport->SetNewWindow(0, 0, 100, 100);
    form->Menus->Click(QStringLiteral("Wrysujsiatk1"));
    const int grid = MapObjects->Count();
    EXPECT_GT(grid, 0);
    form->UndoButtonClick();
    // A single undo must empty the map, however many objects the grid was made of.
    EXPECT_EQ(MapObjects->Count(), 0);

    T_Line* l = AddLine({{10, 10}, {50, 10}});
    l->Selected = true;
    prompt.ExpectInput(QString::fromUtf8("nazwę bloku"), QStringLiteral("B1"));
    form->Menus->Click(QStringLiteral("Dodaj2"));
    // The block is looked up under the name typed into the prompt, which ties the reply to what
    // was stored.
    EXPECT_NE(MapBlocks->GetBlock(QStringLiteral("B1")), nullptr);
}

// Each key in each state: whether its handler ran and whether the key went
// on to the widget.
TEST_F(ShortcutTest, KeysActByTheStateOfTheirItems)
{
    StartWithMap();
    QWidget* target = form->Paper;
    KeySpy spy;
    target->installEventFilter(&spy);

    // Nothing selected, nothing to undo: the selection keys are taken and do
    // nothing.
    for (auto key : {QKeyCombination(Qt::CTRL | Qt::Key_C), QKeyCombination(Qt::CTRL | Qt::Key_X),
                     QKeyCombination(Qt::CTRL | Qt::Key_D), QKeyCombination(Qt::Key_Delete),
                     QKeyCombination(Qt::CTRL | Qt::Key_Z), QKeyCombination(Qt::CTRL | Qt::Key_V)})
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    // Zero presses means that an inactive item still takes its key. If it did not, Delete would go
    // on to the window, which has its own handling for the key.
    EXPECT_EQ(spy.Presses, 0);
    EXPECT_EQ(Runs("CopyMnItemClick") + Runs("CutMnItemClick") + Runs("EditBtnClick") + Runs("PasteMnItemClick"), 0);
    EXPECT_EQ(MapObjects->Count(), 2);
    EXPECT_FALSE(UndoList->CanUndo());

    // Keys of hidden items that always act.
    QTest::keyClick(target, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_R, Qt::ShiftModifier | Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_O, Qt::ControlModifier);
    for (const char* h : {"Szukajpunktunr1Click", "Odwrlini1Click", "TableItemClick", "Infoodziace1Click",
                          "PrintItemClick", "OpenItemClick"})
        EXPECT_EQ(Runs(h), 1) << h;

    // Ctrl+A selects every shown object; then the selection keys act.
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    // Select all and Delete have no counting handler, so the real commands run and are checked by
    // their effect on the map.
    EXPECT_EQ(Selected(), 2);
    EXPECT_TRUE(form->Menus->Active(QStringLiteral("CopyMnItem")));
    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Runs("CopyMnItemClick"), 1);
    EXPECT_EQ(Runs("CutMnItemClick"), 1);
    EXPECT_EQ(Runs("EditBtnClick"), 1);
    EXPECT_EQ(Runs("PasteMnItemClick"), 0);
    QTest::keyClick(target, Qt::Key_Delete);
    // Both lines were still there, because cut only counted its call; Delete is what removes them.
    EXPECT_EQ(MapObjects->Count(), 0);
    EXPECT_FALSE(form->Menus->Active(QStringLiteral("DelMnItem")));

    // Undo possible: Ctrl+Z brings them back; a line in progress holds it.
    ASSERT_TRUE(UndoList->CanUndo());
    StartLineTool();
    paper::Press(form->Paper, QPoint(300, 300));
    paper::Release(form->Paper, QPoint(300, 300));
    ASSERT_TRUE(LineInProgress());
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    // Only the line being drawn.
    EXPECT_EQ(MapObjects->Count(), 1);
    ResignDrawnLine();
    form->ArrowBtnClick();
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    // With the drawn line dropped the map is empty, and the same key now restores the two deleted
    // lines.
    EXPECT_EQ(MapObjects->Count(), 2);
    EXPECT_EQ(spy.Presses, 0);

    // Keys no item holds reach the window: Ctrl+Up pans like Up.
    const double minx = MapViewport->minx;
    QTest::keyClick(target, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(spy.Presses, 1);
    EXPECT_NE(MapViewport->minx, minx);
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_End, Qt::Key_Insert})
        QTest::keyClick(target, k);
    // One press from Ctrl+Up and four from this loop make five.
    EXPECT_EQ(spy.Presses, 5);
    target->removeEventFilter(&spy);
}

TEST_F(ShortcutTest, ShiftDeleteReachesTheWindowAndRemovesTheSelection)
{
    StartWithMap();
    a->Selected = true;
    // The flag was set directly on the line, so the form has to be told that something is
    // selected.
    form->SthSelected(true);
    QTest::keyClick(form->Paper, Qt::Key_Delete, Qt::ShiftModifier);
    // Shift+Delete is a different combination from the item's plain Delete, so the window handles
    // it. One of the two lines was selected, which leaves one.
    EXPECT_EQ(MapObjects->Count(), 1);
}

TEST_F(ShortcutTest, AModalDialogKeepsItsKeys)
{
    StartWithMap();
    QDialog dlg(form.get());
    dlg.setWindowModality(Qt::ApplicationModal);
    auto* edit = new QLineEdit(&dlg);
    // show() returns at once where exec() would wait, so the test can go on and send keys while
    // the modal dialog is open.
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_O, Qt::ControlModifier);
    // Ctrl+A would have selected both lines if it had reached the map.
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(Runs("Szukajpunktunr1Click"), 0);
    EXPECT_EQ(Runs("OpenItemClick"), 0);
    dlg.hide();
}

TEST_F(ShortcutTest, EditingKeysInAPanelEditBoxStayWithTheBox)
{
    StartWithMap();
    // A tool window that is not modal: the map's shortcuts still work from it, so each key has to
    // be judged by whether the edit box needs it.
    QWidget panel(form.get(), Qt::Tool);
    auto* edit = new QLineEdit(QStringLiteral("abc"), &panel);
    panel.show();
    QApplication::setActiveWindow(&panel);
    edit->setFocus();
    // With the cursor in front of the text, Delete removes the "a" and leaves "bc".
    edit->setCursorPosition(0);
    a->Selected = true;
    // With a line selected the map's Delete item is active too, so the key has two possible takers
    // and the box must win.
    form->SthSelected(true);

    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("bc"));
    EXPECT_EQ(MapObjects->Count(), 2);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("bc"));
    // Still just the line selected above; a select-all on the map would have made it 2.
    EXPECT_EQ(Selected(), 1);
    // Keys that are not editing keys act on the map from the panel.
    QTest::keyClick(edit, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(Runs("Szukajpunktunr1Click"), 1);
    panel.hide();
}
