/*
 * Edits the layers of the map in a modal list that works on copies, and rebuilds MapLayers from
 * the rows on OK or "&Zastosuj". Row 0 stands for DefaultLayer itself; the rows after it point to
 * copies owned by copies_, and their order is the layer order. Changes to objects, unlike those to
 * layers, reach the map at once, inside an undo session that a cancel takes back. Execute gives
 * the order of calls: FormShow, FormActivate, the modal loop, then KeepObjects or TakeBackObjects,
 * and FormClose last. filling_ marks changes made by code, so that they are not taken for clicks
 * on a check box.
 */
#include "ui/dialogs/Lay_dlg.h"

#include "document/io/Format.h"
#include "document/Globals.h"
#include "document/LayerObjects.h"
#include "document/Tlayer.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "platform/IniFile.h"
#include "platform/UserPrompt.h"
#include "ui/dialogs/Elay_dlg.h"
#include "ui/MapWindow.h"
#include "ui/ModalDialog.h"
#include "ui/PrepareDialog.h"
#include "ui/RecentFiles.h"
#include "ui/WindowHelpers.h"
#include "ui/buttons/DialogButtons.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace {

std::unique_ptr<TLayerDlg> g_layerDlg;

// Holds the address of the row's T_Layer as a number; the row does not own it.
constexpr int LayerRole = Qt::UserRole;
// The check state last seen, so that a text change is not taken for a
// click on the box.
constexpr int CheckRole = Qt::UserRole + 1;
// The result of "&Zastosuj": the dialog ends, but not with OK.
constexpr int ApplyResult = 8;

// Shared by SaveVisibility and ReadVisibility, which have to agree on it.
const QString SectionName = QStringLiteral("LayerNames");

} // namespace

// The list's own move is refused and OnDrop moves the row instead. With a move action left in
// place the view would remove the dragged row itself after the drop. Only the current row travels,
// even when several are selected, and a drop below the last row does nothing.
void TLayerListBox::dropEvent(QDropEvent* event)
{
    const int from = currentRow();
    const QModelIndex target = indexAt(event->position().toPoint());
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (OnDrop && target.isValid())
        OnDrop(from, target.row());
}

// A locked layer "Drogi" with sub-layer 2 reads "Drogi podw.2 *". Searching, the wildcard buttons,
// name sorting and the keys of the visibility file use this text, so a change of its form changes
// them too, and files saved earlier no longer match.
QString LayerItemText(const T_Layer& Layer)
{
    QString text = Layer.Name;
    if (Layer.SubLayer != 0)
        text += QStringLiteral(" podw.") + QString::number(Layer.SubLayer);
    if (Layer.Freezed)
        text += QStringLiteral(" *");
    return text;
}

// The whole text has to be a number that fits an int: " 12 " gives 12, while "12a", an empty text
// and an overflow give 0.
int StrToIntOrZero(const QString& Text)
{
    bool ok = false;
    const int v = Text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Builds the controls once; the layers come later, with each FormShow. Work is reached through
// lambdas that call the plain methods, so buttons, menu items and keys share one path.
TLayerDlg::TLayerDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LayerDlg"));
    setWindowTitle(QStringLiteral("Warstwy"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto* h = new QHBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("Lista warstw (zaznaczone są widoczne)"), this);
    frame->setObjectName(QStringLiteral("GroupBox1"));
    auto* fv = new QVBoxLayout(frame);
    LayerListLb = new TLayerListBox(frame);
    LayerListLb->setObjectName(QStringLiteral("LayerListLb"));
    LayerListLb->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LayerListLb->setDragDropMode(QAbstractItemView::InternalMove);
    LayerListLb->setContextMenuPolicy(Qt::CustomContextMenu);
    QFont lf(QStringLiteral("Arial"));
    lf.setPixelSize(11);
    LayerListLb->setFont(lf);
    fv->addWidget(LayerListLb);
    auto* moves = new QHBoxLayout;
    const auto button = [this](const QString& text, const char* name, const QString& hint) {
        return NamedButton(this, name, text, hint);
    };
    SpeedButton1 = button(QStringLiteral("↑"), "SpeedButton1", QStringLiteral("Przesuń warstwę w górę listy"));
    SpeedButton2 = button(QStringLiteral("↓"), "SpeedButton2", QStringLiteral("Przesuń warstwę w dół listy"));
    SBFirst = button(QStringLiteral("⇈"), "SBFirst", QStringLiteral("Przesuń warstwę na początek listy"));
    SBLast = button(QStringLiteral("⇊"), "SBLast", QStringLiteral("Przesuń warstwę na koniec listy"));
    FindSB = button(QStringLiteral("?"), "FindSB", QStringLiteral("Szukaj warstwy o podanej nazwie"));
    LayerOnBtn = button(QStringLiteral("+*"), "LayerOnBtn", QStringLiteral("Włączanie grupy warstw"));
    LayerOffBtn = button(QStringLiteral("-*"), "LayerOffBtn", QStringLiteral("Wyłączanie grupy warstw"));
    ReverseBtn = button(QStringLiteral("<>"), "ReverseBtn", QStringLiteral("Odwrócenie zaznaczenia"));
    for (QPushButton* b : {SpeedButton1, SpeedButton2, SBFirst, SBLast, FindSB, LayerOnBtn, LayerOffBtn, ReverseBtn})
        moves->addWidget(b);
    fv->addLayout(moves);
    h->addWidget(frame, 1);

    const TOkCancel okCancel =
        OkCancelButtons(this, {.Place = TButtonsPlace::Top, .OnOk = [this] { OKBtnClick(true); }});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    ApplyBtn = button(QStringLiteral("&Zastosuj"), "ApplyBtn", QString());
    setTabOrder(OKBtn, ApplyBtn);
    setTabOrder(ApplyBtn, CancelBtn);
    NewLayerBtn = button(QStringLiteral("Nowa"), "NewLayerBtn", QString());
    EditBtn = button(QStringLiteral("Edytuj"), "EditBtn", QString());
    DeleteLayerBtn = button(QStringLiteral("Skasuj"), "DeleteLayerBtn", QString());
    DupeBtn = button(QStringLiteral("Zrób duplikat"), "DupeBtn", QString());
    DelAll = button(QStringLiteral("Skasuj ukryte"), "DelAll", QString());
    QBoxLayout* right = okCancel.Row;
    // "&Zastosuj" goes between OK and Cancel, in line with the tab order set above.
    right->insertWidget(right->indexOf(CancelBtn), ApplyBtn);
    // The layer buttons under Cancel, the stretch last.
    for (QPushButton* b : {NewLayerBtn, EditBtn, DeleteLayerBtn, DupeBtn, DelAll})
        right->insertWidget(right->count() - 1, b);
    h->addLayout(right);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // run is copied into each connection because the parameter is gone long before the action is
    // triggered. Keys are attached to the dialog as well as the menu, so that they work while the
    // menu is closed.
    const auto item = [this](const QString& caption, std::function<void()> run, const QKeySequence& key = {},
                             bool visible = true) {
        auto* a = new QAction(caption, this);
        a->setVisible(visible);
        connect(a, &QAction::triggered, this, [run] { run(); });
        PopupMenu->addAction(a);
        if (!key.isEmpty()) {
            // Hidden items keep their keys through a carrier of their own.
            QAction* carrier = a;
            if (!visible) {
                carrier = new QAction(this);
                connect(carrier, &QAction::triggered, this, [run] { run(); });
            }
            carrier->setShortcut(key);
            carrier->setShortcutContext(Qt::WindowShortcut);
            addAction(carrier);
        }
        return a;
    };
    item(QStringLiteral("&Zaznacz wszystkie"), [this] { SelectAllItems(); });
    item(QStringLiteral("Zaznacz wszystkie widoczne"), [this] { SelectTickedItems(); });
    item(QStringLiteral("&Edytuj wszystkie zaznaczone"), [this] { GroupEdit(); });
    item(QStringLiteral("Dostosuj atrybuty wszystkich zaznaczonych"), [this] { AdjustTickedAttributes(); });
    item(QStringLiteral("&Odblokuj edycję wszystkich zaznaczonych"), [this] { UnlockSelected(); });
    item(QStringLiteral("Dodaj przedrostek do nazw wszystkich zaznaczonych"), [this] { PrefixSelected(); });
    item(QStringLiteral("Włącz zaznaczone"), [this] { CheckSelected(true); });
    // A hidden item is still found by Action(), which does not look at visibility.
    item(QStringLiteral("&Włącz wybrane"), [this] { CheckSelected(true); }, {}, false);
    item(QStringLiteral("Wyłącz zaznaczone"), [this] { CheckSelected(false); });
    item(QStringLiteral("W&yłącz wybrane"), [this] { CheckSelected(false); }, {}, false);
    item(QStringLiteral("Odwróć zaznaczenie"), [this] { ReverseBtnClick(); }, QKeySequence(QStringLiteral("Ctrl+Alt+Z")),
         false);
    item(QStringLiteral("Statystyka - &ile obiektów na warstwie?"), [this] { Statistics(); });
    item(QStringLiteral("&Usuń puste warstwy"), [this] { DeleteEmptyLayers(); });
    item(QStringLiteral("Wyczyść warstwę"), [this] { ClearLayer(); });
    item(QStringLiteral("Usuń warstwę"), [this] { DeleteLayerBtnClick(); }, QKeySequence(QStringLiteral("Ctrl+Del")));
    item(QStringLiteral("Zablokuj/Odblokuj warstwę"), [this] { ToggleLock(); },
         QKeySequence(QStringLiteral("Shift+Ctrl+Del")));
    item(QStringLiteral("&Zapisz stan widoczności do pliku"), [this] { SaveVisibility(); });
    item(QStringLiteral("Odczyt widoczności warstw z pliku"), [this] { ReadVisibility(); });
    item(QStringLiteral("&Sortuj nazwy"), [this] { SortNames(); });
    item(QStringLiteral("Sortuj &obiekty wg. kolejności warstw"), [this] { SortObjects(); });
    item(QStringLiteral("Toggle"), [this] { Toggle(); }, QKeySequence(Qt::Key_F2), false);
    // Works only while the list has the focus and calls DeleteLayer directly, for the current row
    // and without a question. Ctrl+Del goes through DeleteLayerBtnClick, which takes the selected
    // rows and asks about each.
    auto* del = new QAction(LayerListLb);
    del->setShortcut(QKeySequence(Qt::Key_Delete));
    del->setShortcutContext(Qt::WidgetShortcut);
    connect(del, &QAction::triggered, this, [this] { DeleteLayer(); });
    LayerListLb->addAction(del);

    connect(LayerListLb, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu->popup(LayerListLb->viewport()->mapToGlobal(p)); });
    connect(LayerListLb, &QListWidget::itemClicked, this, [this] { LayerListLbClick(); });
    connect(LayerListLb, &QListWidget::itemDoubleClicked, this, [this] { LayerListLbDblClick(); });
    // itemChanged comes for any change of an item, its text included. Comparing the box with
    // CheckRole picks out the real clicks.
    connect(LayerListLb, &QListWidget::itemChanged, this, [this](QListWidgetItem* it) {
        if (filling_)
            return;
        const bool on = it->checkState() == Qt::Checked;
        if (it->data(CheckRole).toBool() == on)
            return;
        // Stored before the handler runs: setData emits itemChanged again, and that nested call
        // then finds both states equal and returns.
        it->setData(CheckRole, on);
        LayerListLbClickCheck(LayerListLb->row(it));
    });
    LayerListLb->OnDrop = [this](int From, int To) { LayerListLbDragDrop(From, To); };

    connect(ApplyBtn, &QPushButton::clicked, this, [this] { OKBtnClick(false); });
    connect(NewLayerBtn, &QPushButton::clicked, this, [this] { NewLayerBtnClick(); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
    connect(DeleteLayerBtn, &QPushButton::clicked, this, [this] { DeleteLayerBtnClick(); });
    connect(DupeBtn, &QPushButton::clicked, this, [this] { DupeBtnClick(); });
    connect(DelAll, &QPushButton::clicked, this, [this] { DelAllClick(); });
    connect(LayerOnBtn, &QPushButton::clicked, this, [this] { LayerOnBtnClick(true); });
    connect(LayerOffBtn, &QPushButton::clicked, this, [this] { LayerOnBtnClick(false); });
    connect(ReverseBtn, &QPushButton::clicked, this, [this] { ReverseBtnClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { MoveUp(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { MoveDown(); });
    connect(SBFirst, &QPushButton::clicked, this, [this] { MoveFirst(); });
    connect(SBLast, &QPushButton::clicked, this, [this] { MoveLast(); });
    connect(FindSB, &QPushButton::clicked, this, [this] { FindSBClick(); });

    PrepareDialog(this);
}

TLayerDlg::~TLayerDlg() = default;

// The caption has to match in full, "&" included; null when no item has it.
QAction* TLayerDlg::Action(const QString& Caption) const
{
    for (QAction* a : PopupMenu->actions())
        if (a->text() == Caption)
            return a;
    return nullptr;
}

// --- Items ------------------------------------------------------------

T_Layer* TLayerDlg::ItemLayer(int Row) const
{
    // Null for a row outside the list. The pointer is borrowed and holds until the row's copy
    // leaves copies_.
    QListWidgetItem* it = LayerListLb->item(Row);
    return it ? reinterpret_cast<T_Layer*>(it->data(LayerRole).value<quintptr>()) : nullptr;
}

bool TLayerDlg::Checked(int Row) const
{
    QListWidgetItem* it = LayerListLb->item(Row);
    return it && it->checkState() == Qt::Checked;
}

// Ticks a row without LayerListLbClickCheck, so nothing is drawn on the map. CheckRole follows the
// box, or the next change of the row's text would pass for a click. filling_ ends as false
// whatever it was before, so this does not belong inside another block that relies on it.
void TLayerDlg::SetChecked(int Row, bool On)
{
    QListWidgetItem* it = LayerListLb->item(Row);
    if (!it)
        return;
    filling_ = true;
    it->setCheckState(On ? Qt::Checked : Qt::Unchecked);
    it->setData(CheckRole, On);
    filling_ = false;
}

// Moves the current row and leaves the selection alone. The two are separate here: single-layer
// commands use the current row, group commands the selected ones.
void TLayerDlg::SetCurrent(int Row)
{
    LayerListLb->setCurrentRow(Row, QItemSelectionModel::NoUpdate);
}

// The row gets only the address, so the caller has to keep the layer in copies_ for as long as the
// row exists. DefaultLayer is shown as "0" whatever its name.
QListWidgetItem* TLayerDlg::AddItem(T_Layer* Layer, bool Checked)
{
    filling_ = true;
    auto* it = new QListWidgetItem(Layer == DefaultLayer ? QStringLiteral("0") : LayerItemText(*Layer));
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled |
                 Qt::ItemIsDropEnabled);
    it->setData(LayerRole, QVariant::fromValue(reinterpret_cast<quintptr>(Layer)));
    it->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
    it->setData(CheckRole, Checked);
    LayerListLb->addItem(it);
    filling_ = false;
    return it;
}

// Row 0 keeps its fixed "0". Other rows have to exist, since the upper end is not checked.
void TLayerDlg::RefreshText(int Row)
{
    if (Row < 1)
        return;
    filling_ = true;
    LayerListLb->item(Row)->setText(LayerItemText(*ItemLayer(Row)));
    filling_ = false;
}

// Layer 0 stays visible: the click handlers call this to put its tick back at once.
void TLayerDlg::TickZero()
{
    if (Count() > 0 && !Checked(0))
        SetChecked(0, true);
}

// Looks at the rows, not at the map, so layers added since the dialog opened count too. Numbers 1,
// 2 and 5 give 5, and NewLayer takes 6; with layer 5 deleted the next one is 3. An empty list
// gives 0.
unsigned TLayerDlg::LargestNumber() const
{
    unsigned largest = 0;
    for (int r = 1; r < Count(); ++r)
        largest = std::max(largest, ItemLayer(r)->Number);
    return largest;
}

// --- Life cycle -----------------------------------------------------------

void TLayerDlg::FormShow()
{
    screenShowsCopies_ = false;
    // Opened before anything can be edited, so that a cancel reaches back to the state at show.
    // Its level also tells OKBtnClick which undo records are of this visit.
    session_ = std::make_unique<TUndoSession>();
    deleted_.clear();
    // Clicks in the list change ActiveLayer at once, so a cancel needs the old value.
    activeAtShow_ = ActiveLayer;
    // Rows go before the copies they point to; FormClose keeps the same order.
    LayerListLb->clear();
    copies_.clear();
    // Takes row 0, which the loops starting at row 1 count on.
    if (DefaultLayer)
        AddItem(DefaultLayer, true);
    // Stays on row 0 when the active layer is not among the map's layers. If two share the number,
    // the first is taken.
    int active = 0;
    if (MapLayers) {
        for (const T_Layer* l : *MapLayers) {
            auto copy = std::make_unique<T_Layer>(l->Number, l->Name, l->Color, l->LineCode, l->Width, l->SubLayer,
                                                  l->Freezed, &l->LayerFont);
            // Not a constructor argument, so it is copied separately; OKBtnClick does the same on
            // the way back.
            copy->HideBackground = l->HideBackground;
            AddItem(copy.get(), l->Showed());
            if (l->Number == ActiveLayer && active == 0)
                active = Count() - 1;
            copies_.push_back(std::move(copy));
        }
    }
    LayerListLb->clearSelection();
    // Also selects the row, which is then the only one selected.
    LayerListLb->setCurrentRow(active);
    EditLayerDlg().FillLineList();
}

// Remembers the row that SelectLastActive returns to after a deletion. ActiveLayer itself may
// change meanwhile.
void TLayerDlg::FormActivate()
{
    LastActive = ActiveLayer;
}

// Runs after the session has been kept or taken back. If clicks on check boxes drew or hid objects
// and no full redraw followed, the map is redrawn here from its own layers.
void TLayerDlg::FormClose()
{
    StorePlacement();
    filling_ = true;
    LayerListLb->clear();
    filling_ = false;
    copies_.clear();
    if (screenShowsCopies_) {
        screenShowsCopies_ = false;
        if (MainForm)
            MainForm->ValidateObjects();
    }
}

// Makes the object changes of this visit permanent, as far as the undo list allows; the session is
// used up and a second call does nothing.
void TLayerDlg::KeepObjects()
{
    if (session_)
        session_->Keep();
    session_.reset();
}

// Undoes the object changes and the choice of active layer; the layer copies need no undoing, as
// MapLayers was not touched.
void TLayerDlg::TakeBackObjects()
{
    if (!session_)
        return;
    // Asked before TakeBack, because the redraw below depends on what the session held until then.
    const bool changed = session_->Changed();
    session_->TakeBack();
    session_.reset();
    const bool activeChanged = ActiveLayer != activeAtShow_;
    ActiveLayer = activeAtShow_;
    if (!MainForm)
        return;
    if (activeChanged)
        MainForm->ValidateLayers(false);
    if (changed) {
        // The full redraw also removes the effect of the ticks, so FormClose need not redraw
        // again.
        screenShowsCopies_ = false;
        MainForm->ValidateObjects();
    }
    MainForm->UpdateModifiedPanel();
}

// Compares row r with map layer r - 1, so a new order counts as a change just as an edited field
// or tick does. Three map layers make four rows with "0", hence the count less 1.
bool TLayerDlg::LayersChanged() const
{
    if (!MapLayers || MapLayers->Count() != Count() - 1)
        return true;
    for (int r = 1; r < Count(); ++r) {
        const T_Layer* c = ItemLayer(r);
        const T_Layer* l = MapLayers->Items(r - 1);
        if (c->Number != l->Number || c->Name != l->Name || c->Color != l->Color || c->LineCode != l->LineCode ||
            c->Width != l->Width || c->SubLayer != l->SubLayer || c->Freezed != l->Freezed ||
            !(c->LayerFont == l->LayerFont) || c->HideBackground != l->HideBackground || Checked(r) != l->Showed())
            return true;
    }
    return false;
}

void TLayerDlg::StorePlacement()
{
    QSettings settings(TMRUManager::StorageFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("LayerDlg/Geometry"), saveGeometry());
}

bool TLayerDlg::Execute(QWidget* parent)
{
    TLayerDlg& dlg = LayerDlg();
    {
        QSettings settings(TMRUManager::StorageFile(), QSettings::IniFormat);
        const QByteArray g = settings.value(QStringLiteral("LayerDlg/Geometry")).toByteArray();
        // Without a usable stored placement the dialog takes its natural size and is centred on
        // the window of parent.
        if (g.isEmpty() || !dlg.restoreGeometry(g)) {
            dlg.adjustSize();
            if (parent)
                dlg.move(parent->window()->frameGeometry().center() - QPoint(dlg.width() / 2, dlg.height() / 2));
        }
    }
    dlg.FormShow();
    dlg.FormActivate();
    const int result = ShowModal(dlg);
    // Both OK and "&Zastosuj" have rebuilt the map's layers by now, so the object changes are kept
    // for either. Any other end, Cancel or closing the window, takes them back.
    if (result == QDialog::Accepted || result == ApplyResult)
        dlg.KeepObjects();
    else
        dlg.TakeBackObjects();
    dlg.FormClose();
    // False after "&Zastosuj" as well, although the map has been changed: the result tells how the
    // dialog ended, not whether anything was applied.
    return result == QDialog::Accepted;
}

// --- Apply ----------------------------------------------------------------

void TLayerDlg::OKBtnClick(bool FromOK)
{
    // Without a layer list there is nothing to write to and the dialog stays open.
    if (!MapLayers)
        return;
    // The same layers again are no change of the map.
    if (LayersChanged())
        MapModified = true;
    // Objects of a layer deleted here come back with an undo on "0": their
    // layer is gone (and its number may be given to a new one).
    if (UndoList && session_ && !deleted_.isEmpty())
        for (auto it = UndoList->List.rbegin(); it != UndoList->List.rend() && (*it)->UndoLevel >= session_->Level();
             ++it)
            if (deleted_.contains((*it)->LayerNumber))
                (*it)->LayerNumber = 0;
    // The numbers have done their work above; from here on one of them may belong to a new layer.
    deleted_.clear();
    MapLayers->Clear();
    for (int r = 1; r < Count(); ++r) {
        const T_Layer* c = ItemLayer(r);
        // The map gets layers of its own, built in row order. The dialog's copies cannot be handed
        // over, because FormClose destroys them.
        auto* l = new T_Layer(c->Number, c->Name, c->Color, c->LineCode, c->Width, c->SubLayer, c->Freezed,
                              &c->LayerFont);
        l->HideBackground = c->HideBackground;
        MapLayers->Add(l);
        if (!Checked(r))
            l->Hide();
    }
    const int cur = Current();
    // The current row becomes the active layer only if it is ticked and not locked; otherwise
    // layer 0 takes over, so that new objects do not land on a hidden or locked layer.
    if (cur >= 1 && Checked(cur) && !ItemLayer(cur)->Freezed)
        ActiveLayer = ItemLayer(cur)->Number;
    else
        ActiveLayer = 0;
    // No object stays selected under the new layers, in step with SthSelected(false) below.
    if (MapObjects)
        for (T_Node* node : *MapObjects)
            node->Selected = false;
    // Map and ticks now agree and ValidateObjects redraws, so FormClose has nothing to restore.
    screenShowsCopies_ = false;
    if (MainForm) {
        MainForm->ValidateLayers(true);
        MainForm->SthSelected(false);
        MainForm->ValidateObjects();
        MainForm->UpdateModifiedPanel();
    }
    SetCurrent(cur);
    // Ends the modal loop in Execute, which then calls KeepObjects and FormClose.
    done(FromOK ? QDialog::Accepted : ApplyResult);
}

// --- New, duplicate, edit -----------------------------------------------------

void TLayerDlg::NewLayer(const T_Layer* Template)
{
    // Works in two ways: without Template the edit dialog asks for the attributes, with one the
    // layer is copied under the same name and no question is asked.
    TEditLayerDlg& e = EditLayerDlg();
    QString name;
    if (!Template) {
        e.SetNameVisible(true);
        e.NameEd->clear();
        e.ColorCbx->setCurrentIndex(0);
        e.LineCb->setCurrentIndex(e.LineCb->count() > 0 ? 0 : -1);
        e.WidthCb->setCurrentIndex(1);
        e.SublayerEd->setText(QStringLiteral("0"));
        e.Freeze->setChecked(false);
        e.LayerFont = Cfg.SymbolNumberFont;
        if (ShowModal(e) != QDialog::Accepted)
            return;
        name = e.NameEd->text();
    }
    // Clears the selection on the way, so that the new row ends up as the only selected one. Names
    // are compared without regard to case: "drogi" meets "DROGI". A refusal adds no layer.
    for (int r = 1; r < Count(); ++r) {
        LayerListLb->item(r)->setSelected(false);
        if (!Template && ItemLayer(r)->Name.toUpper() == name.toUpper()) {
            if (!ConfirmYesNo(QStringLiteral("Warstwa o nazwie [%1] już istnieje, utworzyć ją mimo to?").arg(name)))
                return;
        }
    }
    // Above the numbers in the list, so the new layer does not pick up objects of another one.
    const unsigned number = LargestNumber() + 1;
    std::unique_ptr<T_Layer> layer;
    if (Template) {
        layer = std::make_unique<T_Layer>(number, Template->Name, Template->Color, Template->LineCode, Template->Width,
                                          Template->SubLayer, Template->Freezed, &Template->LayerFont);
    } else {
        // A combo box with nothing chosen gives -1, which becomes the first width instead of an
        // index before the table.
        const int w = std::clamp(e.WidthCb->currentIndex(), 0, LineWidthCount - 1);
        layer = std::make_unique<T_Layer>(number, name, e.LayerColor, StrToIntOrZero(e.LineCb->currentText()),
                                          LineWidths[std::size_t(w)], unsigned(StrToIntOrZero(e.SublayerEd->text())),
                                          e.Freeze->isChecked(), &e.LayerFont);
        layer->HideBackground = e.HideBackground;
    }
    // The row takes the address first and ownership passes to copies_ next; moving the unique_ptr
    // does not move the layer, so the address holds.
    QListWidgetItem* it = AddItem(layer.get(), true);
    copies_.push_back(std::move(layer));
    LayerListLb->setCurrentItem(it);
    // Takes effect at once; TakeBackObjects restores the former active layer on a cancel.
    ActiveLayer = number;
}

void TLayerDlg::NewLayerBtnClick()
{
    // With null the user is asked for the attributes; the click that follows closes the dialog as
    // "&Zastosuj" does.
    NewLayer(nullptr);
    // "Nowa" applies whether or not a layer was made.
    ApplyBtn->click();
}

// Row 0 cannot be duplicated. Unlike "Nowa" this leaves the dialog open, and the duplicate waits
// for OK.
void TLayerDlg::DupeBtnClick()
{
    const int r = Current();
    if (r < 1)
        return;
    NewLayer(ItemLayer(r));
}

void TLayerDlg::EditBtnClick()
{
    const int r = Current();
    if (r < 1)
        return;
    T_Layer* l = ItemLayer(r);
    TEditLayerDlg& e = EditLayerDlg();
    e.SetNameVisible(true);
    e.NameEd->setText(l->Name);
    e.LayerColor = l->Color;
    // A colour outside the palette is shown as the last entry.
    int colour = PaletteCount - 1;
    for (int i = 0; i < PaletteCount; ++i)
        if (PaletteColors[std::size_t(i)] == l->Color) {
            colour = i;
            break;
        }
    e.ColorCbx->setCurrentIndex(colour);
    for (int i = e.LineCb->count() - 1; i >= 0; --i)
        if (StrToIntOrZero(e.LineCb->itemText(i)) == l->LineCode) {
            e.LineCb->setCurrentIndex(i);
            break;
        }
    e.WidthCb->setCurrentIndex(LineWidthIndex(l->Width));
    e.SublayerEd->setText(QString::number(l->SubLayer));
    e.Freeze->setChecked(l->Freezed);
    e.LayerFont = l->LayerFont;
    e.HideBackground = l->HideBackground;
    if (ShowModal(e) != QDialog::Accepted)
        return;
    // Only the copy changes here; the map's layer follows when the dialog is applied.
    l->Name = e.NameEd->text();
    l->Color = e.LayerColor;
    const int w = std::clamp(e.WidthCb->currentIndex(), 0, LineWidthCount - 1);
    l->Width = LineWidths[std::size_t(w)];
    l->SubLayer = unsigned(StrToIntOrZero(e.SublayerEd->text()));
    l->Freezed = e.Freeze->isChecked();
    l->LayerFont = e.LayerFont;
    l->HideBackground = e.HideBackground;
    l->LineCode = StrToIntOrZero(e.LineCb->currentText());
    // Name, sub-layer and lock are part of the row's text, so it is rebuilt after they are stored.
    RefreshText(r);

    // Brackets the object changes into one undo step. EndUndo stands outside the question, so the
    // step is closed on "no" too.
    if (UndoList)
        UndoList->BeginUndo();
    if (ConfirmYesNo(QStringLiteral("Zmienić atrybuty już istniejących obiektów z tej warstwy?")))
        EditLayerObjects(*l, e.ColorChanged, e.WidthChanged, e.LineChanged, e.FontChanged);
    if (UndoList)
        UndoList->EndUndo();
    SetCurrent(r);
}

// --- Deleting -------------------------------------------------------------------

void TLayerDlg::DeleteLayer()
{
    // Deletes the layer of the current row together with its objects. Layer 0 cannot be deleted.
    const int r = Current();
    if (r < 1)
        return;
    T_Layer* l = ItemLayer(r);
    if (UndoList)
        UndoList->BeginUndo();
    // Recorded on their own layer, which a cancel keeps; the apply sends
    // the records to "0" once the layer has left the map.
    RemoveLayerObjects(l->Number, false);
    // The number outlives the layer: OKBtnClick needs it to find the undo records of these
    // objects.
    deleted_.insert(l->Number);
    filling_ = true;
    // takeItem hands the item over, so it has to be deleted here. The row goes first and the copy
    // after it, so no row is left with a dead pointer; l is not to be used beyond the erase.
    delete LayerListLb->takeItem(r);
    filling_ = false;
    copies_.erase(std::remove_if(copies_.begin(), copies_.end(), [l](const auto& c) { return c.get() == l; }),
                  copies_.end());
    if (UndoList)
        UndoList->EndUndo();
    SelectLastActive();
}

void TLayerDlg::DeleteItemsFromEnd(const std::function<bool(int Row)>& Pick, bool Ask)
{
    // The layers are collected before the first deletion, because DeleteLayer shifts the rows and
    // changes the selection that Pick may look at.
    std::vector<T_Layer*> picked;
    for (int r = Count() - 1; r >= 1; --r)
        if (Pick(r))
            picked.push_back(ItemLayer(r));
    for (T_Layer* l : picked) {
        // The row is looked up again for each layer, as earlier deletions may have moved it. Only
        // addresses are compared here.
        int r = 1;
        while (r < Count() && ItemLayer(r) != l)
            ++r;
        if (r >= Count())
            continue;
        // DeleteLayer acts on the current row, so it has to be this one.
        SetCurrent(r);
        if (!Ask || ConfirmYesNo(QStringLiteral("Czy na pewno chcesz usunąć wszystkie obiekty z warstwy ") +
                                 LayerListLb->item(r)->text()))
            DeleteLayer();
        // Stays at the same place in the list: after row 4 of rows 0 to 4 is deleted, 3 is the
        // last row and becomes current.
        SetCurrent(std::min(r, Count() - 1));
    }
}

void TLayerDlg::DeleteLayerBtnClick()
{
    // Each selected layer gets its own question, and a "no" spares just that layer.
    DeleteItemsFromEnd([this](int r) { return LayerListLb->item(r)->isSelected(); }, true);
}

void TLayerDlg::DelAllClick()
{
    if (!ConfirmYesNo(
            QStringLiteral("UWAGA!!! Skasujesz bezpowrotnie wszystkie obiekty z ukrytych warstw, kontynuować?")))
        return;
    // Hidden means unticked in the list, whether or not that has been applied to the map. The
    // single warning above replaces the question for each layer.
    DeleteItemsFromEnd([this](int r) { return !Checked(r); }, false);
}

void TLayerDlg::DeleteEmptyLayers()
{
    // One count of the whole map; an empty layer has no object to take out.
    const QHash<unsigned, int> counts = CountObjectsPerLayer();
    filling_ = true;
    // From the end, so that removing a row does not shift those still to be looked at.
    for (int r = Count() - 1; r >= 1; --r) {
        T_Layer* l = ItemLayer(r);
        if (counts.value(l->Number) != 0)
            continue;
        delete LayerListLb->takeItem(r);
        copies_.erase(std::remove_if(copies_.begin(), copies_.end(), [l](const auto& c) { return c.get() == l; }),
                      copies_.end());
    }
    filling_ = false;
    SelectLastActive();
}

// Removes the objects and keeps the layer. Row 0 is allowed here, unlike in DeleteLayer. The
// objects go at once, as one undo step, and a cancel of the dialog brings them back.
void TLayerDlg::ClearLayer()
{
    const int r = Current();
    if (r < 0 || r >= Count())
        return;
    if (!ConfirmYesNo(QStringLiteral("Wszystkie elementy z warstwy ") + LayerListLb->item(r)->text() +
                      QStringLiteral(" zostaną usunięte, kontynuować?")))
        return;
    if (UndoList)
        UndoList->BeginUndo();
    RemoveLayerObjects(ItemLayer(r)->Number, false);
    if (UndoList)
        UndoList->EndUndo();
}

// --- Group operations -----------------------------------------------------------

void TLayerDlg::GroupEdit()
{
    TEditLayerDlg& e = EditLayerDlg();
    // A name makes no sense for several layers at once. The field is shown again straight after
    // the dialog, also on a cancel, because the edit dialog is shared.
    e.SetNameVisible(false);
    // The boxes start empty, since the selected layers may differ and no one value would be right
    // for them.
    e.ColorCbx->setCurrentIndex(-1);
    e.WidthCb->setCurrentIndex(-1);
    e.LineCb->setCurrentIndex(-1);
    e.Freeze->setChecked(false);
    const int result = ShowModal(e);
    e.SetNameVisible(true);
    if (result != QDialog::Accepted)
        return;
    if (UndoList)
        UndoList->BeginUndo();
    bool fonts = ConfirmYesNo(QStringLiteral("Czy zmieniać też czcionkę tekstów?"));
    // The answer counts only if a font was really chosen in the edit dialog.
    if (!e.FontChanged)
        fonts = false;
    // Each selected layer gets a template for its objects. Where the user changed nothing the
    // template carries white, width -1 or line code -1, while the layer's own value stays. With
    // only the width changed, for example, the template has the new width, white and -1 for the
    // line.
    const TColor white = RGBColor(255, 255, 255);
    const int w = std::clamp(e.WidthCb->currentIndex(), 0, LineWidthCount - 1);
    std::vector<std::unique_ptr<T_Layer>> templates;
    QHash<unsigned, const T_Layer*> byNumber;
    for (int r = 1; r < Count(); ++r) {
        if (!LayerListLb->item(r)->isSelected())
            continue;
        T_Layer* l = ItemLayer(r);
        auto t = std::make_unique<T_Layer>(*l);
        if (e.ColorChanged)
            l->Color = t->Color = e.LayerColor;
        else
            t->Color = white;
        if (e.WidthChanged)
            l->Width = t->Width = LineWidths[std::size_t(w)];
        else
            t->Width = -1;
        if (e.LineChanged)
            l->LineCode = t->LineCode = StrToIntOrZero(e.LineCb->currentText());
        else
            t->LineCode = -1;
        // Can only lock: an empty box leaves locked layers locked, and UnlockSelected is the way
        // back.
        if (e.Freeze->isChecked())
            l->Freezed = true;
        if (fonts) {
            l->LayerFont = t->LayerFont = e.LayerFont;
            l->HideBackground = t->HideBackground = e.HideBackground;
        }
        RefreshText(r);
        // The map points into the templates, which therefore have to live until
        // ApplyLayersAttributes returns. Growth of the vector moves the owners, not the layers.
        byNumber.insert(t->Number, t.get());
        templates.push_back(std::move(t));
    }
    ApplyLayersAttributes(byNumber, fonts);
    if (UndoList)
        UndoList->EndUndo();
}

// Gives the objects of ticked, unlocked layers the attributes their layers have in the list, edits
// not yet applied included. Layer 0 takes part. If two rows share a number the upper one counts.
void TLayerDlg::AdjustTickedAttributes()
{
    const bool fonts = ConfirmYesNo(QStringLiteral("Czy zmieniać też czcionkę tekstów?"));
    // Set after the question, so the user does not answer under a wait cursor; each override needs
    // its restore at the end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (UndoList)
        UndoList->BeginUndo();
    QHash<unsigned, const T_Layer*> layers;
    for (int r = 0; r < Count(); ++r) {
        const T_Layer* l = ItemLayer(r);
        if (Checked(r) && !l->Freezed && !layers.contains(l->Number))
            layers.insert(l->Number, l);
    }
    ApplyLayersAttributes(layers, fonts);
    if (UndoList)
        UndoList->EndUndo();
    QApplication::restoreOverrideCursor();
}

// Both buttons share the pattern last confirmed; a cancel keeps the old one. The match is made on
// the list's text, so the pattern meets "Drogi podw.2 *", not just "Drogi". Layer 0 is left out.
void TLayerDlg::LayerOnBtnClick(bool On)
{
    QString pattern = pattern_;
    const bool ok = On ? Prompt().InputQuery(QStringLiteral("Włączanie warstw"),
                                             QStringLiteral("Włącz wszystkie warstwy o nazwie typu:"), pattern)
                       : Prompt().InputQuery(QStringLiteral("Wyłączanie warstw"),
                                             QStringLiteral("Wyłącz wszystkie warstwy o nazwie typu:"), pattern);
    if (!ok)
        return;
    for (int r = 1; r < Count(); ++r)
        if (WildcardMatch(LayerListLb->item(r)->text(), pattern))
            SetChecked(r, On);
    pattern_ = pattern;
}

// Inverts the ticks, not the selected rows; layer 0 is left out and stays visible.
void TLayerDlg::ReverseBtnClick()
{
    for (int r = 1; r < Count(); ++r)
        SetChecked(r, !Checked(r));
}

// Row 0 is actively deselected, because group commands are not meant for layer 0.
void TLayerDlg::SelectAllItems()
{
    for (int r = 0; r < Count(); ++r)
        LayerListLb->item(r)->setSelected(r >= 1);
}

void TLayerDlg::SelectTickedItems()
{
    for (int r = 0; r < Count(); ++r)
        LayerListLb->item(r)->setSelected(r >= 1 && Checked(r));
}

void TLayerDlg::UnlockSelected()
{
    for (int r = 1; r < Count(); ++r)
        if (LayerListLb->item(r)->isSelected()) {
            ItemLayer(r)->Freezed = false;
            RefreshText(r);
        }
}

// Unlocks the layers it renames: prefix "A_" turns a locked "Drogi *" into "A_Drogi". An empty
// prefix changes nothing, not even the locks.
void TLayerDlg::PrefixSelected()
{
    QString prefix;
    if (!Prompt().InputQuery(QStringLiteral("Grupowa zmiana nazw"), QStringLiteral("Podaj przedrostek"), prefix) ||
        prefix.isEmpty())
        return;
    for (int r = 1; r < Count(); ++r)
        if (LayerListLb->item(r)->isSelected()) {
            T_Layer* l = ItemLayer(r);
            l->Name = prefix + l->Name;
            l->Freezed = false;
            RefreshText(r);
        }
}

// Changes the list alone; the map shows the result once the dialog is applied.
void TLayerDlg::CheckSelected(bool On)
{
    for (int r = 1; r < Count(); ++r)
        if (LayerListLb->item(r)->isSelected())
            SetChecked(r, On);
}

// Acts on the current row, whatever is selected.
void TLayerDlg::ToggleLock()
{
    const int r = Current();
    if (r < 1)
        return;
    ItemLayer(r)->Freezed = !ItemLayer(r)->Freezed;
    RefreshText(r);
}

// Row 0 is allowed. The figures come from the objects as they are in the map now, with deletions
// made in this dialog already counted.
void TLayerDlg::Statistics()
{
    const int r = Current();
    if (r < 0 || r >= Count())
        return;
    const T_Layer* layer = ItemLayer(r);
    const unsigned nr = layer->Number;
    // The layer's own name: the list's text carries the sub-layer and the
    // lock mark beside it.
    ShowMessage(QStringLiteral("Na  warstwie %1 jest %2 elementów, suma długości elementów liniowych = %3, suma pól = %4")
                    .arg(layer->Name)
                    .arg(CountLayerObjects(nr))
                    .arg(FormatDecimals(2, LayerLineLength(nr)), FormatDecimals(2, LayerClosedArea(nr))));
}

// --- Order ----------------------------------------------------------------------

void TLayerDlg::MoveItem(int From, int To)
{
    // Nothing passes over or replaces row 0.
    if (From == To || From < 1 || To < 1 || From >= Count() || To >= Count())
        return;
    filling_ = true;
    QListWidgetItem* it = LayerListLb->item(From);
    const bool selected = it->isSelected();
    LayerListLb->takeItem(From);
    // To is the row where the item ends up: with A, B, C, D in rows 1 to 4, moving 1 to 3 gives B,
    // C, A, D. No correction for the removed row is needed.
    LayerListLb->insertItem(To, it);
    // Taking an item out drops its selection, so it is put back.
    it->setSelected(selected);
    filling_ = false;
    SetCurrent(To);
}

void TLayerDlg::MoveUp()
{
    const int r = Current();
    // Row 1 is the top for a layer; going higher would put it above "0".
    if (r >= 2)
        MoveItem(r, r - 1);
}

void TLayerDlg::MoveDown()
{
    const int r = Current();
    if (r >= 1 && r < Count() - 1)
        MoveItem(r, r + 1);
}

void TLayerDlg::MoveFirst()
{
    const int r = Current();
    if (r >= 2)
        MoveItem(r, 1);
}

void TLayerDlg::MoveLast()
{
    const int r = Current();
    // After the item is taken out Count() - 1 is the insertion point behind the last row, so the
    // limit holds.
    if (r >= 1)
        MoveItem(r, Count() - 1);
}

// A drop on "0" is ignored, and "0" itself cannot be dragged away.
void TLayerDlg::LayerListLbDragDrop(int From, int To)
{
    if (From >= 1 && To >= 1)
        MoveItem(From, To);
}

void TLayerDlg::SortNames()
{
    if (Count() == 0)
        return;
    filling_ = true;
    // "0" is taken out for the sorting and put back on top, or its text would be sorted among the
    // names. Between the two steps row 0 is an ordinary layer.
    QListWidgetItem* zero = LayerListLb->takeItem(0);
    LayerListLb->sortItems();
    LayerListLb->insertItem(0, zero);
    filling_ = false;
    SetChecked(0, true);
}

void TLayerDlg::SortObjects()
{
    // Layer numbers from top to bottom, "0" first, as the list stands now, even if this order has
    // not been applied to the layers.
    std::vector<unsigned> order;
    order.reserve(std::size_t(Count()));
    for (int r = 0; r < Count(); ++r)
        order.push_back(ItemLayer(r)->Number);
    SortObjectsByLayers(order);
    // The new order is a change of the map (drawing and file order follow
    // it), though not one undo can take back; a cancel of the dialog puts
    // the old order back.
    MapModified = true;
    // The session has to be told, because the reordering leaves no undo records by which it could
    // notice.
    if (session_)
        session_->NoteReordered();
    if (MainForm) {
        MainForm->UpdateModifiedPanel();
        MainForm->ValidateObjects();
    }
}

// --- Find, check marks, active layer ----------------------------------------------

void TLayerDlg::FindSBClick()
{
    // Starts from row 1 each time and looks for the text anywhere in a row's text, with case
    // observed. Answering "no" stops at the row found; after "yes" on the last match the message
    // below says that nothing more was found.
    QString text = findText_;
    if (!Prompt().InputQuery(QStringLiteral("Szukanie warstwy"), QStringLiteral("Podaj nazwę warstwy lub jej fragment"),
                             text))
        return;
    findText_ = text;
    for (int r = 1; r < Count(); ++r) {
        const QString itemText = LayerListLb->item(r)->text();
        if (!itemText.contains(text))
            continue;
        SetCurrent(r);
        if (!ConfirmYesNo(QStringLiteral("Znaleziono ") + itemText + QStringLiteral(" szukać dalej?"))) {
            // An unticked layer becomes the current row but not the active layer.
            if (Checked(r)) {
                ActiveLayer = ItemLayer(r)->Number;
                if (MainForm)
                    MainForm->ValidateLayers(false);
            }
            return;
        }
    }
    ShowMessage(QStringLiteral("Nie znaleziono"));
}

// Makes the clicked layer active at once, without waiting for OK. A locked or unticked layer
// leaves the former active one in place. The tick of "0" is restored first, as the click may have
// been on its box.
void TLayerDlg::LayerListLbClick()
{
    TickZero();
    const int r = Current();
    if (r < 0)
        return;
    if (r == 0) {
        ActiveLayer = 0;
    } else {
        const T_Layer* l = ItemLayer(r);
        if (l->Freezed || !Checked(r))
            return;
        ActiveLayer = l->Number;
    }
    if (MainForm)
        MainForm->ValidateLayers(false);
}

void TLayerDlg::LayerListLbDblClick()
{
    const int r = Current();
    // Goes through SetChecked, so the map is not redrawn; TickZero then undoes the change if it
    // was row 0.
    if (r >= 0)
        SetChecked(r, !Checked(r));
    TickZero();
}

void TLayerDlg::LayerListLbClickCheck(int Row)
{
    TickZero();
    if (Row < 1 || !MapObjects)
        return;
    const unsigned nr = ItemLayer(Row)->Number;
    const bool on = Checked(Row);
    // A click on a box is previewed on the map object by object, although the map's layer keeps
    // its state until the dialog is applied.
    for (T_Node* node : *MapObjects)
        if (node->LayerNumber == nr)
            DrawOnScreen(*node, !on);
    // Screen and map layers now differ; unless a full redraw clears this flag, FormClose makes
    // one.
    screenShowsCopies_ = true;
    if (MainForm && MainForm->Paper)
        MainForm->Paper->update();
}

void TLayerDlg::Toggle()
{
    const int r = Current();
    if (r < 0)
        return;
    SetChecked(r, !Checked(r));
    TickZero();
    // Steps to the next row, so repeated presses of F2 run down the list; the last row stays
    // current.
    if (r + 1 < Count())
        SetCurrent(r + 1);
}

// One row per event, however far the wheel turned, stopping at both ends. The selection is not
// changed and ActiveLayer stays as it is.
void TLayerDlg::wheelEvent(QWheelEvent* event)
{
    const int r = Current();
    if (event->angleDelta().y() < 0) {
        if (r + 1 < Count())
            SetCurrent(r + 1);
    } else if (event->angleDelta().y() > 0) {
        if (r > 0)
            SetCurrent(r - 1);
    }
    event->accept();
}

void TLayerDlg::SelectLastActive()
{
    // Falls back to "0" when the remembered layer has itself been deleted. The row is added to the
    // selection, which is not cleared first.
    int row = 0;
    for (int r = 1; r < Count(); ++r)
        if (ItemLayer(r)->Number == LastActive) {
            row = r;
            break;
        }
    if (Count() > 0) {
        SetCurrent(row);
        LayerListLb->item(row)->setSelected(true);
    }
}

// Shows the layer named by ActiveLayer through the selection alone; the current row is not moved.
// Row 0 is selected when no other row has that number.
void TLayerDlg::SetActiveLayer(unsigned)
{
    LayerListLb->clearSelection();
    int row = 0;
    for (int r = 1; r < Count(); ++r)
        if (ItemLayer(r)->Number == ActiveLayer) {
            row = r;
            break;
        }
    if (Count() > 0)
        LayerListLb->item(row)->setSelected(true);
}

// Sets the tick of layer nr without touching the map's objects; a number not found among the other
// rows falls to row 0.
void TLayerDlg::HideLayer(unsigned nr, bool AChecked)
{
    for (int r = 1; r < Count(); ++r)
        if (ItemLayer(r)->Number == nr) {
            SetChecked(r, AChecked);
            if (!AChecked)
                ItemLayer(r)->Hide();
            return;
        }
    SetChecked(0, AChecked);
}

// --- Visibility file --------------------------------------------------------------

void TLayerDlg::SaveVisibility()
{
    const QString name = Prompt().SaveFileName(QStringLiteral("Zapisz stan widoczności warstw"),
                                               QStringLiteral("Pliki ini (*.ini);;Wszystkie pliki (*)"), Cfg.KatalogMap);
    if (name.isEmpty())
        return;
    IniFile ini(name);
    // Clears old entries, so that layers since renamed or deleted do not stay in the file.
    ini.EraseSection(SectionName);
    // The key is the row's full text, with sub-layer and lock mark. Of two rows with the same text
    // the lower one decides the value. "0" is not saved, as it is always visible.
    for (int r = 1; r < Count(); ++r)
        ini.WriteBool(SectionName, LayerListLb->item(r)->text(), Checked(r));
    if (!ini.UpdateFile())
        ShowError(QStringLiteral("Nie można zapisać pliku ") + name);
}

void TLayerDlg::ReadVisibility()
{
    const QString name = Prompt().OpenFileName(QStringLiteral("Odczyt widoczności warstw"),
                                               QStringLiteral("Pliki ini (*.ini);;Wszystkie pliki (*)"), Cfg.KatalogMap);
    if (name.isEmpty())
        return;
    const IniFile ini(name);
    for (int r = 1; r < Count(); ++r) {
        QListWidgetItem* it = LayerListLb->item(r);
        const QString key = it->text();
        // A layer the file does not know takes its tick from the selection: selected becomes
        // visible, unselected hidden. A layer locked since the file was saved has a new text,
        // "Drogi *" instead of "Drogi", and counts as unknown. The map itself changes when the
        // dialog is applied.
        SetChecked(r, ini.ValueExists(SectionName, key) ? ini.ReadBool(SectionName, key, false) : it->isSelected());
    }
    LayerListLb->viewport()->update();
}

TLayerDlg& LayerDlg()
{
    if (!g_layerDlg)
        g_layerDlg = std::make_unique<TLayerDlg>();
    return *g_layerDlg;
}

// Deletes the dialog with its copies and any open session, so it must not be called while Execute
// is running. LayerDlg() makes a new one on the next use.
void FreeLayerDlg()
{
    g_layerDlg.reset();
}
