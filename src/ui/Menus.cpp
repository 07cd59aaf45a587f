// The menus, bars and shortcuts of the main window, and the handlers of the
// bar buttons and menu items that belong to the command structure itself.
#include "ui/Menus.h"

#include "document/Globals.h"
#include "document/GridObjects.h"
#include "document/Tlayer.h"
#include "document/Tltlist.h"
#include "document/objects/TBlocks.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "document/objects/Tole.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "geodesy/calc/window/FreePointTool.h"
#include "geodesy/calc/window/MeasTools.h"
#include "ui/dialogs/BlockListDlg.h"
#include "ui/picking/Cursors.h"
#include "ui/tables/K1.h"
#include "ui/tools/LineTool.h"
#include "ui/tools/LineTools.h"
#include "ui/Main.h"
#include "ui/ModalDialog.h"
#include "ui/tools/Pointer.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"
#include "ui/panels/ZoomPanel.h"
#include "ui/commands/ContourCommands.h"
#include "ui/commands/AboutCommands.h"
#include "ui/commands/CalcCommands.h"
#include "ui/commands/EditCommands.h"
#include "ui/commands/RasterCommands.h"
#include "ui/commands/TopologyCommands.h"
#include "ui/commands/ContourCommands.h"
#include "ui/commands/ImportExportCommands.h"
#include "ui/commands/MapCommands.h"
#include "ui/commands/PointsCommands.h"
#include "ui/tools/SymbolTools.h"
#include "ui/tools/TextTools.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QStyle>
#include <QToolBar>

// ------------------------------------------------------------ menu tree

TMenuTree::TMenuTree(TMainForm& Form) : QObject(&Form), form_(Form)
{
    setObjectName(QStringLiteral("MainMenu"));
    const std::vector<TMenuRow>& table = MenuTable();
    // Every name used as a parent, gathered beforehand so that the loop below can tell a submenu
    // from a command when it meets the row.
    QSet<QString> parents;
    for (const TMenuRow& row : table)
        parents.insert(QString::fromUtf8(row.Parent));

    // The popup menus are menus of their own, not shown in the bar.
    auto popup = [this, &Form](const char* name) {
        auto* m = new QMenu(&Form);
        m->setObjectName(QLatin1String(name));
        // Registered before the table is read, so that rows naming one of these popups as their
        // parent find their owner.
        menus_.insert(QLatin1String(name), m);
        return m;
    };
    Form.MainPopupMenu = popup("MainPopupMenu");
    Form.CustomMenuPopup = popup("CustomMenuPopup");
    Form.PopupMLine = popup("PopupMLine");

    // One pass builds everything, so the row of a menu has to come before the rows inside it. The
    // lambdas and rows_ keep the addresses of the rows, which means the table must not change or
    // move while this tree lives.
    for (const TMenuRow& row : table) {
        const QString name = QString::fromUtf8(row.Name);
        const QString parent = QString::fromUtf8(row.Parent);
        const QString caption = QString::fromUtf8(row.Caption);
        QAction* action = nullptr;
        if (!name.isEmpty())
            rows_.insert(name, &row);
        // A row without a parent becomes a menu of the bar.
        if (parent.isEmpty()) {
            auto* m = new QMenu(caption, &Form);
            m->setObjectName(name);
            Form.menuBar()->addMenu(m);
            menus_.insert(name, m);
            action = m->menuAction();
        } else {
            QMenu* owner = menus_.value(parent);
            // The parent has no menu yet, so no action is made for this row and Item will return
            // null for its name.
            if (!owner)
                continue;
            if (caption == QLatin1String("-")) {
                action = owner->addSeparator();
            } else if (parents.contains(name)) {
                QMenu* m = owner->addMenu(caption);
                m->setObjectName(name);
                menus_.insert(name, m);
                action = m->menuAction();
            } else {
                QString text = caption;
                const QString key = QString::fromUtf8(row.Shortcut);
                // The key is shown beside the caption; the carrier below
                // holds it.
                if (!key.isEmpty())
                    text += QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
                action = owner->addAction(text);
                connect(action, &QAction::triggered, this, [this, &row] { Dispatch(row); });
            }
        }
        // Unnamed rows, such as plain separators, still get an action but cannot be looked up. The
        // parents_ entry is the link Active follows upwards.
        if (!name.isEmpty()) {
            action->setObjectName(name);
            items_.insert(name, action);
            parents_.insert(name, parent);
        }
        action->setVisible(row.Visible);
        action->setEnabled(row.Enabled);
        if (row.Hint[0])
            action->setStatusTip(QString::fromUtf8(row.Hint));
        // Shortcuts of the main menu act whether their item is shown or
        // not; the popup menus' keys are not offered.
        if (row.Shortcut[0] && !IsPopupMenuName(parent) && !name.isEmpty()) {
            auto* carrier = new QAction(&Form);
            carrier->setObjectName(name + QStringLiteral("Key"));
            carrier->setShortcut(QKeySequence(QString::fromUtf8(row.Shortcut)));
            // Application-wide, so the key also works while another window of the program has the
            // focus.
            carrier->setShortcutContext(Qt::ApplicationShortcut);
            Form.addAction(carrier);
            connect(carrier, &QAction::triggered, this, [this, &row] { Dispatch(row); });
            carriers_.insert(name, carrier);
        }
    }
    // Items other parts of the window read directly.
    Form.FileMenu = menus_.value(QStringLiteral("FileMenu"));
    // Each of these is null when the table has no row of that name.
    Form.OpenItem = Item(QStringLiteral("OpenItem"));
    Form.ExitItem = Item(QStringLiteral("ExitItem"));
    Form.UndoMnItem = Item(QStringLiteral("UndoMnItem"));
    Form.EditMnItem = Item(QStringLiteral("EditMnItem"));
    Form.CopyMnItem = Item(QStringLiteral("CopyMnItem"));
    Form.CutMnItem = Item(QStringLiteral("CutMnItem"));
    Form.DelMnItem = Item(QStringLiteral("DelMnItem"));
    Form.EdycjaPopupMN = Item(QStringLiteral("EdycjaPopupMN"));
    Form.KasujPopupMN = Item(QStringLiteral("KasujPopupMN"));
    Form.InfoPopupMN = Item(QStringLiteral("InfoPopupMN"));
    Form.UstawPopupMn = Item(QStringLiteral("UstawPopupMn"));
    Form.PrzeniesPopupMN = Item(QStringLiteral("PrzeniesPopupMN"));
    Form.SeparatorPopupMN = Item(QStringLiteral("SeparatorPopupMN"));
    Form.Pokawszystko1 = Item(QStringLiteral("Pokawszystko1"));
    Form.Przerysuj1 = Item(QStringLiteral("Przerysuj1"));
    // The right click on the map opens whatever PopupMenu points to, which starts as the main
    // popup.
    Form.PopupMenu = Form.MainPopupMenu;
}

QAction* TMenuTree::Item(const QString& Name) const
{
    return items_.value(Name);
}

QMenu* TMenuTree::Menu(const QString& Name) const
{
    return menus_.value(Name);
}

QAction* TMenuTree::Carrier(const QString& Name) const
{
    return carriers_.value(Name);
}

// Tells whether an item and all the menus above it are enabled, climbing parents_ until a top
// menu's empty parent or a popup menu is reached. A name without an item is inactive, while an
// empty name passes because the loop never starts.
bool TMenuTree::Active(const QString& Name) const
{
    for (QString n = Name; !n.isEmpty() && !IsPopupMenuName(n); n = parents_.value(n)) {
        const QAction* a = items_.value(n);
        if (!a)
            return false;
        // The toolkit counts a hidden action as disabled; a hidden item
        // keeps the enabling the table gives it, since nothing changes the
        // enabling of hidden items at run time.
        const bool enabled = a->isVisible() ? a->isEnabled() : rows_.value(n)->Enabled;
        if (!enabled)
            return false;
    }
    return true;
}

// Registers a handler by name; a second registration under the same name replaces the first.
// Without an Available function the handler counts as available at any time.
void TMenuTree::SetHandler(const QString& Handler, std::function<void()> Run, std::function<bool()> Available)
{
    handlers_.insert(Handler, THandler{std::move(Run), std::move(Available)});
}

// True when the handler can run now, which takes both a callable Run and, if one was given, an
// Available that answers true. The result may therefore change between two calls.
bool TMenuTree::HasHandler(const QString& Handler) const
{
    const auto it = handlers_.constFind(Handler);
    if (it == handlers_.constEnd() || !it->Run)
        return false;
    return !it->Available || it->Available();
}

// Runs a handler by name and makes Sender readable through sender_ meanwhile, so that one handler
// can serve several items. Returns false, with nothing run or cleared, when the handler is unknown
// or not available now; the callers turn that into a message.
bool TMenuTree::Run(const QString& Handler, const QString& Sender) const
{
    if (!HasHandler(Handler))
        return false;
    // Nested runs (a handler clicking another item) see their own sender.
    const QString outer = sender_;
    // A command that starts clears what an earlier one said; a command run
    // by another is part of it.
    if (depth_ == 0)
        SetHintPanelText(QString());
    sender_ = Sender;
    {
        // Undone however the handler ends (an error reaches the loop).
        struct TDepth {
            int& Depth;
            explicit TDepth(int& D) : Depth(D) { ++Depth; }
            ~TDepth() { --Depth; }
        } depth(depth_);
        // value() returns a copy, so the function stays alive even if the handler registers its
        // own name anew while it runs.
        handlers_.value(Handler).Run();
    }
    sender_ = outer;
    // Whatever the command changed, the modified panel says so at once.
    form_.UpdateModifiedPanel();
    return true;
}

// The common end of a menu click, a shortcut and Click. An inactive item is ignored silently; an
// active one without a runnable handler puts the not-available text in the hint panel.
void TMenuTree::Dispatch(const TMenuRow& Row) const
{
    const QString name = QString::fromUtf8(Row.Name);
    if (!Active(name))
        return;
    if (!Run(QString::fromUtf8(Row.Handler), name))
        SetHintPanelText(NotAvailableText(QString::fromUtf8(Row.Caption)));
}

// Runs an item from code under the same checks as a user's click, so a disabled item does nothing.
// An unknown name is ignored.
void TMenuTree::Click(const QString& Name) const
{
    if (const TMenuRow* row = rows_.value(Name))
        Dispatch(*row);
}

// Ties a button to a handler name. The name is resolved at each click, which lets
// CreateCommandBars bind its buttons before it registers the handlers. Missing, if given, runs
// after the message when the handler could not run.
void TMenuTree::BindButton(TSpeedButton* Button, const QString& Handler, std::function<void()> Missing)
{
    // The object name is the key here and also the sender the handler sees, so it must be set
    // before binding.
    const QString name = Button->objectName();
    buttons_.insert(name, Handler);
    // Keeps the order of first binding without repeats; MissingHandlers lists the buttons in it.
    if (!buttonOrder_.contains(name))
        buttonOrder_.append(name);
    connect(Button, &QToolButton::clicked, this, [this, Button, Handler, Missing] {
        if (Run(Handler, Button->objectName()))
            return;
        SetHintPanelText(NotAvailableText(Button->toolTip()));
        if (Missing)
            Missing();
    });
}

QString TMenuTree::ButtonHandler(const QString& ButtonName) const
{
    return buttons_.value(ButtonName);
}

// Lists the commands and buttons that would only show the not-available text if used now. Since it
// asks HasHandler, a registered handler whose Available answers false is listed too.
QStringList TMenuTree::MissingHandlers() const
{
    const std::vector<TMenuRow>& table = MenuTable();
    QSet<QString> parents;
    for (const TMenuRow& row : table)
        parents.insert(QString::fromUtf8(row.Parent));
    QStringList missing;
    for (const TMenuRow& row : table) {
        const QString name = QString::fromUtf8(row.Name);
        // Menus and submenus open; separators are no commands.
        if (name.isEmpty() || !row.Parent[0] || parents.contains(name) || QLatin1String(row.Caption) == "-")
            continue;
        if (!HasHandler(QString::fromUtf8(row.Handler)))
            missing.append(name);
    }
    for (const QString& button : buttonOrder_) {
        if (!HasHandler(buttons_.value(button)))
            missing.append(button);
    }
    return missing;
}

// The opposite check to MissingHandlers: registered handlers that neither a menu row nor a button
// names, such as one left behind after its row was renamed.
QStringList TMenuTree::UnknownHandlers() const
{
    QSet<QString> used;
    for (const TMenuRow& row : MenuTable())
        used.insert(QString::fromUtf8(row.Handler));
    for (const QString& h : buttons_)
        used.insert(h);
    QStringList unknown;
    for (auto it = handlers_.constBegin(); it != handlers_.constEnd(); ++it) {
        if (!used.contains(it.key()))
            unknown.append(it.key());
    }
    // Sorted so that the result does not depend on the order in which the handlers are stored.
    unknown.sort();
    return unknown;
}

// ----------------------------------------------------------------- bars

namespace {

TSpeedButton* NewButton(QWidget* parent, const char* name, const QString& hint, const QString& text,
                        const QIcon& icon = QIcon())
{
    return NewSpeedButton(parent, name, hint, icon, text);
}

// A tool bar wraps each widget in an action, and positions in the bar are given by actions; this
// finds the wrapper, or null when the widget is not in the bar.
QAction* ActionOf(QToolBar* bar, QWidget* w)
{
    for (QAction* a : bar->actions()) {
        if (bar->widgetForAction(a) == w)
            return a;
    }
    return nullptr;
}

// Inserts w into the bar right after the widget `after` (at the end when
// after is the last).
void InsertAfter(QToolBar* bar, QWidget* after, QWidget* w)
{
    const QList<QAction*> actions = bar->actions();
    // insertWidget puts a widget before an action, so the one following `after` is needed. In a
    // bar A, B with `after` A, i is 0 and w goes before B, giving A, w, B. When `after` is not in
    // the bar, i is -1 and w goes to the end.
    const qsizetype i = actions.indexOf(ActionOf(bar, after));
    if (i >= 0 && i + 1 < actions.size())
        bar->insertWidget(actions.at(i + 1), w);
    else
        bar->addWidget(w);
}

} // namespace

// Completes the bars, then binds the buttons and registers the handlers. The panels, the buttons
// used as anchors, and Menus with its popups must exist before the call.
void TMainForm::CreateCommandBars()
{
    QStyle* st = style();
    // Each new button may be the anchor of a later one, so the order of these steps matters:
    // LayerBtn can only follow EnvBtn once EnvBtn is in the bar.
    NewBtn = NewButton(SpeedPanel, "NewBtn", QStringLiteral("Nowa mapa"), QString(), st->standardIcon(QStyle::SP_FileIcon));
    InsertAfter(SpeedPanel, ExitBtn, NewBtn);
    PrintBtn = NewButton(SpeedPanel, "PrintBtn", QStringLiteral("Drukuj"), QStringLiteral("D"));
    InsertAfter(SpeedPanel, OpenBtn, PrintBtn);
    EnvBtn = NewButton(SpeedPanel, "EnvBtn", QStringLiteral("Opcje"), QStringLiteral("O"));
    InsertAfter(SpeedPanel, RefreshBtn, EnvBtn);
    LayerBtn = NewButton(SpeedPanel, "LayerBtn", QStringLiteral("Warstwy"), QStringLiteral("W"));
    InsertAfter(SpeedPanel, EnvBtn, LayerBtn);

    // The left bar: one group, exactly one button down.
    MarkBtn = NewButton(ToolBar, "MarkBtn",
                        QStringLiteral("Zaznaczanie prostokątem|Zaznacza wszystkie obiekty wewnątrz prostokata"),
                        QStringLiteral("▭"));
    InsertAfter(ToolBar, ArrowBtn, MarkBtn);
    ZoomBtn = NewButton(ToolBar, "ZoomBtn",
                        QStringLiteral("Zbliżenie|Funkcje powiększania i pomniejszania obrazu"), QStringLiteral("Z"));
    InsertAfter(ToolBar, MarkBtn, ZoomBtn);
    MeasBtn = NewButton(ToolBar, "MeasBtn", QStringLiteral("Pomiary na mapie"), QStringLiteral("M"));
    InsertAfter(ToolBar, ZoomBtn, MeasBtn);
    CalcBtn = NewButton(ToolBar, "CalcBtn", QStringLiteral("Pomiary terenowe"), QStringLiteral("T"));
    InsertAfter(ToolBar, MeasBtn, CalcBtn);
    PanBtn = NewButton(ToolBar, "PanBtn", QStringLiteral("Przesuw mapy o wektor"), QStringLiteral("→"));
    InsertAfter(ToolBar, Spinner, PanBtn);
    ToolButtons = new QButtonGroup(this);
    ToolButtons->setExclusive(true);
    for (TSpeedButton* b : {ArrowBtn, MarkBtn, ZoomBtn, MeasBtn, CalcBtn, PanBtn}) {
        b->setCheckable(true);
        ToolButtons->addButton(b);
    }
    // Done before buttonToggled is connected below, so this first press does not go through the
    // tool change; toolNow_ is set by hand instead.
    ArrowBtn->SetDown(true);

    // The layer panel's pickers.
    PickCodeBtn = NewButton(LayerPanel, "PickCodeBtn", QStringLiteral("Tabela linii"), QStringLiteral("..."));
    InsertAfter(LayerPanel, LineCb, PickCodeBtn);
    auto* kod = new QLabel(QStringLiteral("Kod:"), LayerPanel);
    InsertAfter(LayerPanel, WidthCb, kod);
    KodBtn = NewButton(LayerPanel, "KodBtn", QStringLiteral("System podpowiedzi kodów K1"), QStringLiteral("K1"));
    InsertAfter(LayerPanel, kod, KodBtn);

    // The custom panel's buttons, hidden until the custom tool bar gives
    // them glyphs and hints.
    static const char* const names[] = {"WCutBtn",       "SymbolBtn",     "LineBtn",       "LineToolsBtn",
                                        "SkarpyBtn",     "ArcBtn",        "TextBtn",       "SpeedButton8",
                                        "SpeedButton9",  "SpeedButton10", "SpeedButton11", "SpeedButton12",
                                        "SpeedButton13", "SpeedButton14", "SpeedButton15", "SpeedButton16",
                                        "SpeedButton17", "SpeedButton18"};
    int tag = 1;
    for (const char* name : names) {
        TSpeedButton* b = NewButton(CustomPanel, name, QString(), QString());
        // Tags run from 1 to 14 and then stay there: WCutBtn gets 1, SpeedButton13 gets 13, and
        // SpeedButton14 to SpeedButton18 all get 14.
        b->Tag = std::min(tag++, 14);
        QAction* a = CustomPanel->addWidget(b);
        // A widget in a tool bar is shown and hidden through its action, so the action is hidden
        // and not the button.
        a->setVisible(false);
        CustomButtons.push_back(b);
    }
    // Makes a right click on the panel emit the signal connected below, which opens the popup at
    // the click.
    CustomPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(CustomPanel, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { CustomMenuPopup->popup(CustomPanel->mapToGlobal(p)); });

    // Buttons and items run their handlers by name. A tool whose mode is
    // not built gives the pointer (or whichever tool was down) back.
    connect(ToolButtons, &QButtonGroup::buttonToggled, this, [this](QAbstractButton* b, bool down) {
        // An exclusive group reports the button that goes up as well as the one that goes down;
        // only the latter is a change of tool. The previous tool is remembered for popBack, and
        // text tools and an area outline in progress are ended.
        if (down && b != toolNow_) {
            toolBefore_ = toolNow_;
            toolNow_ = b;
            LeaveTextTools();
            EndAreaOutline();
        }
    });
    toolNow_ = ArrowBtn;
    // Used when a tool's handler cannot run. The toggle comes before the click, so after pressing
    // MeasBtn with the arrow down, toolBefore_ is already ArrowBtn, and checking it releases
    // MeasBtn again.
    const auto popBack = [this] {
        if (toolBefore_)
            toolBefore_->setChecked(true);
    };
    const auto button = [this](TSpeedButton* b, const char* handler) { Menus->BindButton(b, QLatin1String(handler)); };
    button(ExitBtn, "ExitItemClick");
    button(NewBtn, "NewItemClick");
    button(OpenBtn, "OpenItemClick");
    button(PrintBtn, "PrintItemClick");
    button(EditBtn, "EditBtnClick");
    button(ChangeLayerBtn, "Zmianawarstwy1Click");
    button(DeleteBtn, "DeleteBtnClick");
    button(GroupBtn, "GroupBtnClick");
    button(UnGroupBtn, "UnGroupBtnClick");
    button(UndoButton, "UndoButtonClick");
    button(ZoomAllObjectsBtn, "ZoomAllObjectsBtnClick");
    button(RefreshBtn, "RefreshBtnClick");
    button(EnvBtn, "EnvBtnClick");
    button(LayerBtn, "LayerBtnClick");
    button(InfoBtn, "InfoBtnClick");
    button(GridBtn, "GridBtnClick");
    button(Grid65Btn, "GridBtnClick");
    button(FreeNumberBtn, "FreeNumberBtnClick");
    button(RedoButton, "UndoButtonClick");
    button(ArrowBtn, "ArrowBtnClick");
    button(MarkBtn, "MarkBtnClick");
    button(ZoomBtn, "ZoomBtnClick");
    Menus->BindButton(MeasBtn, QStringLiteral("MeasBtnClick"), popBack);
    Menus->BindButton(CalcBtn, QStringLiteral("CalcBtnClick"), popBack);
    button(Spinner, "SpinnerClick");
    button(PanBtn, "PanBtnClick");
    button(PickCodeBtn, "PickCodeBtnClick");
    button(KodBtn, "KodBtnClick");
    // All four run one handler, which passes on the state of the first two only.
    for (TSpeedButton* b : {SnapBtn, SnapLineBtn, SnapGridBtn, SnapIntersectionBtn})
        button(b, "SnapBtnClick");
    button(SelectNextBtn, "SelectNextBtnClick");
    button(MoverBtn, "MoverBtnClick");

    // Wraps a member function without arguments as a handler; one that needs its sender asks Menus
    // for it.
    const auto handler = [this](const char* name, void (TMainForm::*method)()) {
        Menus->SetHandler(QLatin1String(name), [this, method] { (this->*method)(); });
    };
    handler("OpenItemClick", &TMainForm::OpenItemClick);
    handler("NewItemClick", &TMainForm::NewItemClick);
    handler("Tervanda31Click", &TMainForm::Tervanda31Click);
    handler("InsetItemClick", &TMainForm::InsetItemClick);
    handler("PrintItemClick", &TMainForm::PrintItemClick);
    handler("PrinterSetupItemClick", &TMainForm::PrinterSetupItemClick);
    handler("Ustawieniadrukarki21Click", &TMainForm::Ustawieniadrukarki21Click);
    handler("CopyMnItemClick", &TMainForm::CopyMnItemClick);
    handler("CutMnItemClick", &TMainForm::CutMnItemClick);
    handler("PasteMnItemClick", &TMainForm::PasteMnItemClick);
    handler("AttribItemClick", &TMainForm::AttribItemClick);
    Menus->SetHandler(QStringLiteral("Wstawplikdocxcl1Click"), [] { InsertOleFromFile(); });
    Menus->SetHandler(QStringLiteral("WklejspecjalnieOLE1Click"), [] { PasteOleSpecial(); });
    Menus->SetHandler(QStringLiteral("Wrysujsiatk1Click"), [this] {
        InsertGridObjects(Cfg.GridStep, Cfg.GridDim);
        ValidateObjects();
    });
    Menus->SetHandler(QStringLiteral("Dodaj2Click"), [] { DefineBlockFromSelection(); });
    // The list gets a function with which it can have the map redrawn.
    Menus->SetHandler(QStringLiteral("Lista1Click"), [this] { ShowBlockList(this, [this] { ValidateObjects(); }); });
    InstallImportExportCommands(*this, *Menus);
    handler("ExitItemClick", &TMainForm::ExitItemClick);
    handler("UndoButtonClick", &TMainForm::UndoButtonClick);
    handler("EditBtnClick", &TMainForm::EditBtnClick);
    handler("DeleteBtnClick", &TMainForm::DeleteBtnClick);
    handler("GroupBtnClick", &TMainForm::GroupBtnClick);
    handler("UnGroupBtnClick", &TMainForm::UnGroupBtnClick);
    handler("MarkBtnClick", &TMainForm::MarkBtnClick);
    handler("ZoomBtnClick", &TMainForm::ZoomBtnClick);
    handler("PanBtnClick", &TMainForm::PanBtnClick);
    handler("PickCodeBtnClick", &TMainForm::PickCodeBtnClick);
    handler("SelectAllMnItemClick", &TMainForm::SelectAllMnItemClick);
    handler("SelectNextBtnClick", &TMainForm::SelectNextBtnClick);
    handler("MoverBtnClick", &TMainForm::MoverBtnClick);
    handler("KodBtnClick", &TMainForm::KodBtnClick);
    handler("SnapBtnClick", &TMainForm::SnapBtnClick);
    handler("Dodajprzycisk1Click", &TMainForm::Dodajprzycisk1Click);
    handler("Usuprzycisk1Click", &TMainForm::Usuprzycisk1Click);
    handler("ZoomAllObjectsBtnClick", &TMainForm::ZoomAllObjectsBtnClick);
    handler("RefreshBtnClick", &TMainForm::RefreshBtnClick);
    handler("GridBtnClick", &TMainForm::GridBtnClick);
    handler("FreeNumberBtnClick", &TMainForm::FreeNumberBtnClick);
    handler("SpinnerClick", &TMainForm::SpinnerClick);
    Menus->SetHandler(QStringLiteral("ArrowBtnClick"), [this] {
        // The handler can also be run by name from elsewhere than the button, so the button is put
        // down here first.
        ArrowBtn->SetDown(true);
        ArrowBtnClick();
    });
    handler("InfoBtnClick", &TMainForm::InfoBtnClick);
    handler("UstawPopupMnClick", &TMainForm::UstawPopupMnClick);
    InstallMapCommands(*this);
    InstallCalcCommands(*this);
    InstallRasterCommands(*this);
    InstallTopologyCommands(*this);
    InstallSectionCommands(*this);
    InstallPointsCommands(*this);
    InstallContourCommands(*this);
    InstallAboutCommands(*this);
    InstallEditCommands(*this);

    // The line-drawing popup opens on a right click while a line is drawn;
    // its handlers are kept with it.
    connect(PopupMLine, &QMenu::aboutToShow, this, [this] { PopupMLinePopup(); });
    // Snapping to points and lines goes off when either is on, else both
    // come on: the snap buttons are what the snapping reads, and they lie
    // on the hidden layer panel, so the hint panel says what became of it.
    Menus->SetHandler(QStringLiteral("MagnetizPmClick"), [this] {
        // With only one of the two buttons down, `on` is false and both go up; only when both are
        // up do they go down together.
        const bool on = !(SnapBtn->Down() || SnapLineBtn->Down());
        SnapBtn->SetDown(on);
        SnapLineBtn->SetDown(on);
        SetSnapLevel(on, on);
        SetHintPanelText(on ? QStringLiteral("Przyciąganie do punktów i linii włączone")
                            : QStringLiteral("Przyciąganie wyłączone"));
    });
    // One handler serves the four cursor items and tells them apart by the sender's name. Screen
    // rows grow downwards, so up is -1; any other sender leaves the cursor where it is.
    Menus->SetHandler(QStringLiteral("MnKursorUpClick"), [this] {
        const QString& s = Menus->Sender();
        QPoint d;
        if (s == QLatin1String("MnKursorUp"))
            d = QPoint(0, -1);
        else if (s == QLatin1String("MnKursorDown"))
            d = QPoint(0, 1);
        else if (s == QLatin1String("MnKursorLeft"))
            d = QPoint(-1, 0);
        else if (s == QLatin1String("MnKursorRight"))
            d = QPoint(1, 0);
        QCursor::setPos(QCursor::pos() + d);
    });

    InstallPickServices();
    InstallPointerTool();
    InstallLineTools();
    Menus->SetHandler(QStringLiteral("EndLPmClick"), [] { FinishDrawnLine(); });
    Menus->SetHandler(QStringLiteral("ResignPmClick"), [] {
        if (ToolMode == tmLine)
            ResignDrawnLine();
    });
    Menus->SetHandler(QStringLiteral("ClosePmClick"), [] { CloseLineCommand(); });
    Menus->SetHandler(QStringLiteral("CloseperPmClick"), [] { CloseLinePerpendicular(); });
    Menus->SetHandler(QStringLiteral("ClosenotPmClick"), [] { CloseLineByIntersection(); });
    Menus->SetHandler(QStringLiteral("NextpointPmClick"), [] { RunNextPointDialog(); });
    Menus->SetHandler(QStringLiteral("Usuostpkt1Click"), [] { DeleteLastDrawnVertex(); });
    Menus->SetHandler(QStringLiteral("Usupierwszypkt1Click"), [] { DeleteFirstDrawnVertex(); });
    // Text, memo, symbol and free-point tools.
    InstallTextTools();
    InstallSymbolTools();
    InstallFreePointTool();
}

void TMainForm::PopupMLinePopup()
{
    // -1 stands for no line at all, which keeps it apart from a line that has no vertices yet.
    const int n = LineInProgress() ? DrawnLineVertexCount() : -1;
    if (ToolMode != tmLine || n < 0) {
        if (ToolMode != tmLine)
            PopupMenu = MainPopupMenu;
        // Cancelled without a word.
        QMetaObject::invokeMethod(PopupMLine, &QMenu::close, Qt::QueuedConnection);
        return;
    }
    // Closing needs at least three vertices, the other two commands at least two. With exactly
    // two, ClosePm and CloseperPm are disabled while ClosenotPm and NextpointPm are enabled. The
    // items are used without a null check, so the menu table must contain all four.
    Menus->Item(QStringLiteral("ClosePm"))->setEnabled(n > 2);
    Menus->Item(QStringLiteral("CloseperPm"))->setEnabled(n > 2);
    Menus->Item(QStringLiteral("ClosenotPm"))->setEnabled(n > 1);
    Menus->Item(QStringLiteral("NextpointPm"))->setEnabled(n > 1);
}

// Null for an unknown name and also before Menus has been created.
QAction* TMainForm::MenuItem(const QString& Name) const
{
    return Menus ? Menus->Item(Name) : nullptr;
}

void TMainForm::PressToolButton(TSpeedButton* Button)
{
    if (Button)
        Button->SetDown(true);
}

// ------------------------------------------------------------- handlers

void TMainForm::UndoButtonClick()
{
    // A line being drawn must end before its steps can be taken back.
    if (LineInProgress())
        return;
    if (UndoList) {
        // The level and both counts are taken before Undo, since afterwards only a comparison
        // shows what it changed.
        const unsigned level = UndoList->UndoLevel;
        const int layers = MapLayers ? MapLayers->Count() : 0;
        const int lines = LineTypes ? LineTypes->Count() : 0;
        UndoList->Undo();
        // The map taken back differs from the file it was saved to.
        if (UndoList->UndoLevel != level)
            MapModified = true;
        // Layers and line types the undone command had added are gone
        // from the boxes too.
        if (MapLayers && MapLayers->Count() != layers)
            ValidateLayers(false);
        if (LineTypes && LineTypes->Count() != lines)
            ValidateLines();
    }
    RedrawFromMap();
}

// Being registered, the empty handler still counts as present: the button shows no not-available
// text and MissingHandlers does not list it.
void TMainForm::EditBtnClick()
{
    // The viewer edition has no object editor.
}

// After the removal nothing is selected any more, so the line tools panel and the state that
// depends on a selection are switched off before the map is redrawn.
void TMainForm::DeleteBtnClick()
{
    if (MapObjects)
        MapObjects->RemoveSelectedNode();
    EnableLineToolsPanel(false);
    SthSelected(false);
    RedrawFromMap();
}

void TMainForm::GroupBtnClick()
{
    T_Node::GroupSelectedObjects();
}

void TMainForm::UnGroupBtnClick()
{
    T_Node::UngroupSelectedObjects();
}

void TMainForm::MarkBtnClick()
{
    PressToolButton(MarkBtn);
    // Only starts the pick; SelectObjectsInRect is handed over as the function to receive the
    // rectangle.
    StartPickRectangle(SelectObjectsInRect);
    SetPaperCursor(crLasso);
}

void TMainForm::ZoomBtnClick()
{
    SetHintPanelText(QString());
    if (TZoomPanelDlg* z = ZoomPanelDlg()) {
        ShowWindow(*z);
        z->FormActivate();
    }
}

void TMainForm::PanBtnClick()
{
    PressToolButton(PanBtn);
    // The point under the first click moves to where the second click is.
    StartPickSegment(
        [this](double X1, double Y1, double X2, double Y2) {
            // Checked inside the function because it runs only after the second click, when the
            // viewport may be gone.
            if (!MapViewport)
                return;
            // The window moves against the drag at the same scale. With minx 100 and clicks at 120
            // and 150, minx becomes 70, so the point 120 lies 50 from the edge, just where 150
            // was.
            MapViewport->SetWindow(MapViewport->minx - (X2 - X1), MapViewport->miny - (Y2 - Y1),
                                   MapViewport->EnlargeFactor);
            ValidateObjects();
        },
        false);
}

void TMainForm::SelectAllMnItemClick()
{
    SelectObjectsLike(*this, ActiveSelectRule(TSelectBy::Shown), false, true);
}

void TMainForm::SelectNextBtnClick()
{
    MoverBtn->show();
    SelectNextObject();
}

void TMainForm::MoverBtnClick()
{
    MoverNudge(MoverBtn->Tag);
}

void TMainForm::KodBtnClick()
{
    ShowK1Browser(false);
}

// Reads the buttons' states and not the sender, so it gives the same result whichever snap button
// was clicked.
void TMainForm::SnapBtnClick()
{
    SetSnapLevel(SnapBtn->Down(), SnapLineBtn->Down());
}

void TMainForm::Dodajprzycisk1Click()
{
    ShowK1Browser(true);
}

// Removes nothing yet: it sets the mode and asks the user to click the button that is to go.
void TMainForm::Usuprzycisk1Click()
{
    RemoveButtonMode = true;
    SetHintPanelText(QStringLiteral("Kliknij przycisk który chcesz usunąć"));
}

void TMainForm::ZoomItemClick()
{
    ZoomBtnClick();
}

void TMainForm::Zblienie1Click()
{
    // Opens the panel first, so that its window-zoom button is there to be put down.
    ZoomBtnClick();
    if (TZoomPanelDlg* z = ZoomPanelDlg(false))
        z->ZoomWndBtn->SetDown(true);
}

void TMainForm::Wskanik1Click()
{
    SelectArrowTool();
}
