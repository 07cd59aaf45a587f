#include "ui/panels/CustomToolbar.h"

#include "document/Globals.h"
#include "document/tables/ParadoxTable.h"
#include "document/Settings.h"
#include "document/Utils.h"
#include "document/Tstlist.h"
#include "document/render/Canvas.h"
#include "document/render/SymbolDef.h"
#include "document/render/View.h"
#include "platform/IniFile.h"
#include "platform/UserPrompt.h"
#include "ui/tools/CodeStart.h"
#include "ui/MapWindow.h"
#include "ui/buttons/SpeedButton.h"

#include <QAction>
#include <QFileInfo>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QToolBar>

namespace {

// What a click on a button does. Kind decides which other field counts: K1Kind for a record, Item
// for a menu item, Source for a mirror. The guarded pointers turn null when their target is
// deleted, so a button that outlives it does nothing.
struct TCustomMeaning {
    TCustomButtonKind Kind = TCustomButtonKind::None;
    QChar K1Kind;
    QPointer<QAction> Item;
    QPointer<TSpeedButton> Source;
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
QHash<const TSpeedButton*, TCustomMeaning>& Meanings()
{
    static QHash<const TSpeedButton*, TCustomMeaning> m;
    return m;
}

QString NoAmpersand(QString s)
{
    return s.remove(QLatin1Char('&'));
}

// The placeholder's action in CustomPanel (the toolbar shows and hides
// its widgets through them).
QAction* PanelAction(TSpeedButton* Button)
{
    // Null also for a button that lies outside CustomPanel, such as one of the menu panel; callers
    // then work on the widget itself.
    if (!MainForm || !MainForm->CustomPanel)
        return nullptr;
    for (QAction* a : MainForm->CustomPanel->actions()) {
        if (MainForm->CustomPanel->widgetForAction(a) == Button)
            return a;
    }
    return nullptr;
}

void ShowButton(TSpeedButton* Button)
{
    // QToolBar governs the visibility of its widgets through their actions, so calling show() on
    // the button would not do for one placed in the bar.
    if (QAction* a = PanelAction(Button))
        a->setVisible(true);
    else
        Button->show();
}

bool ButtonShown(TSpeedButton* Button)
{
    if (QAction* a = PanelAction(Button))
        return a->isVisible();
    // Tests isHidden rather than isVisible: a button in a parent not yet on screen still counts as
    // shown.
    return !Button->isHidden();
}

// Clicks reach CustomButtonClick once, however often a button is set up.
void Attach(TSpeedButton* Button, const TCustomMeaning& Meaning)
{
    // Asked before the insert, which would make each button look known. A repeated set-up replaces
    // the meaning and keeps the existing connection.
    const bool fresh = !Meanings().contains(Button);
    Meanings().insert(Button, Meaning);
    if (fresh) {
        QObject::connect(Button, &QAbstractButton::clicked, Button, [Button] { CustomButtonClick(Button); });
        // The key is a bare address; removing it with the button keeps a later button at the same
        // address from inheriting the meaning.
        QObject::connect(Button, &QObject::destroyed, [Button] { Meanings().remove(Button); });
    }
}

// Reads the description straight from the table file, taking the first record whose trimmed code
// matches regardless of case. Desc and Width are written only on success, so the caller can try a
// second code with the same variables.
bool TableDescription(const QString& Code, QString& Desc, double& Width)
{
    if (Code.isEmpty() || !MainForm || MainForm->SymbolTb.TableName.isEmpty())
        return false;
    ParadoxTable table;
    if (!table.Open(QFileInfo(SymbolsFilePath(MainForm->SymbolTb.TableName)).absolutePath(),
                    MainForm->SymbolTb.TableName))
        return false;
    for (int r = 0; r < table.RecordCount(); ++r) {
        if (table.Value(r, QStringLiteral("Code")).toString().trimmed().compare(Code, Qt::CaseInsensitive) == 0) {
            Desc = table.Value(r, QStringLiteral("Desc")).toString();
            Width = table.Value(r, QStringLiteral("Width")).toDouble();
            return true;
        }
    }
    return false;
}

QImage SymbolGlyph(const QString& KodN, const QString& KodL)
{
    QImage image(16, 20, QImage::Format_RGB32);
    // A new QImage has undefined pixels. This blank white picture is also the result when neither
    // code is found.
    image.fill(Qt::white);
    QString desc;
    bool rotate = false;
    double width = 0;
    // KodN goes first and KodL is asked only when KodN is empty or not found; the table lookup
    // below keeps the same order.
    const bool known = SymbolTypes
        && ((!KodN.isEmpty() && SymbolTypes->GetDescription(KodN, desc, rotate, width))
            || (!KodL.isEmpty() && SymbolTypes->GetDescription(KodL, desc, rotate, width)));
    // The bar is built when the window is first shown, before a map has
    // loaded the catalogue: the symbol table of the family is read then.
    if (!known && !TableDescription(KodN, desc, width) && !TableDescription(KodL, desc, width))
        return image;
    // The drawing needs pixel sizes even while no map view exists; the temporary viewport supplies
    // them then.
    const T_Viewport fallback(96, 96, clWhite);
    const T_Viewport& view = MapViewport ? *MapViewport : fallback;
    TCanvas canvas(&image);
    canvas.Pen.Color = clBlack;
    TRect rect;
    DrawSymbolDef(7, 12, desc, 0, view.PixelSizeX, view.PixelSizeY, 1.2, width, canvas, clWhite, rect);
    return image;
}


} // namespace

// The caption must match exactly, ampersand included, unlike the item search below.
QAction* MainMenuByCaption(const QString& Caption)
{
    if (!MainForm || !MainForm->menuBar())
        return nullptr;
    for (QAction* a : MainForm->menuBar()->actions()) {
        if (a->text() == Caption)
            return a;
    }
    return nullptr;
}

// Depth-first search that returns the first match in menu order. A disabled or hidden submenu is
// skipped with all its items, since the recursive call ends at the first check. Ampersands are
// dropped on both sides, so "Za&pisz" matches "Zapisz".
QAction* FindMenuItemByCaption(QAction* Menu, const QString& Caption)
{
    if (!Menu || !Menu->isEnabled() || !Menu->isVisible() || !Menu->menu())
        return nullptr;
    const QString wanted = NoAmpersand(Caption);
    for (QAction* a : Menu->menu()->actions()) {
        if (a->isSeparator())
            continue;
        if (a->menu()) {
            if (QAction* found = FindMenuItemByCaption(a, Caption))
                return found;
            continue;
        }
        // The caption without the shortcut text the menu shows after a tab.
        const QString caption = a->text().section(QLatin1Char('\t'), 0, 0);
        if (NoAmpersand(caption) == wanted && a->isEnabled() && a->isVisible())
            return a;
    }
    return nullptr;
}

// The record is looked up before the button is touched, so an unknown ID returns false and leaves
// it unchanged. Tag carries the ID to CustomButtonClick, which finds the record again.
bool SetupK1Button(TSpeedButton* Button, int ID, QChar Kind)
{
    TK1Record r;
    if (!Button || !FindK1RecordByID(Cfg.TabelaSymboli, ID, r))
        return false;
    Button->Tag = ID;
    SetHint(Button, r.Opis);
    Button->setText(QString(Kind));
    Button->setIcon(QIcon(QPixmap::fromImage(SymbolGlyph(r.KODN, r.KODL))));
    Button->setIconSize(QSize(16, 20));
    Button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Attach(Button, {TCustomButtonKind::K1Record, Kind, nullptr, nullptr});
    ShowButton(Button);
    return true;
}

bool SetupMenuItemButton(TSpeedButton* Button, QAction* Item, const QString& MenuCaption, const QString& ItemCaption)
{
    if (!Button)
        return false;
    // A caller that has the action passes it; the captions serve only when Item is null, as when
    // the set-up comes from the ini file.
    if (!Item) {
        QAction* menu = MainMenuByCaption(MenuCaption);
        if (!menu)
            return false;
        Item = FindMenuItemByCaption(menu, ItemCaption);
        if (!Item)
            return false;
    }
    const QString caption = Item->text().section(QLatin1Char('\t'), 0, 0);
    SetHint(Button, NoAmpersand(caption));
    QString letter;
    // The letter is the first character after a leading ampersand: "&Plik" and "Plik" both give
    // "P", and "Za&pisz" gives "Z".
    if (!caption.isEmpty())
        letter = caption.at(0) == QLatin1Char('&') && caption.size() > 1 ? caption.mid(1, 1) : caption.left(1);
    if (Item->icon().isNull()) {
        Button->setText(letter);
    } else {
        Button->setIcon(Item->icon());
        Button->setText(QStringLiteral(" "));
    }
    Attach(Button, {TCustomButtonKind::MenuItem, QChar(), Item, nullptr});
    ShowButton(Button);
    return true;
}

bool SetupMirrorButton(TSpeedButton* Button, TSpeedButton* Source, const QString& FormName, const QString& ButtonName)
{
    if (!Button)
        return false;
    // Without a Source the button is found by object names. When several windows or buttons share
    // a name, the last one found is taken.
    if (!Source) {
        QWidget* form = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == FormName)
                form = w;
        }
        if (!form)
            return false;
        const auto buttons = form->findChildren<TSpeedButton*>(ButtonName);
        if (buttons.isEmpty())
            return false;
        Source = buttons.last();
    }
    // Hint, text and icon are copied once; later changes of the source do not reach the mirror.
    SetHint(Button, Source->toolTip());
    Button->setText(Source->text());
    Button->setIcon(Source->icon());
    Attach(Button, {TCustomButtonKind::Mirror, QChar(), nullptr, Source});
    ShowButton(Button);
    return true;
}

// Entry n of each section, under the key "(n)" counted from 0, belongs to the nth button. The bar
// is shown if at least one of its entries is not empty. MenuPanel may be null, and then only the
// bar is read.
void ReadCustomToolbar(QWidget* MenuPanel)
{
    if (!MainForm)
        return;
    const IniFile ini = CustomToolbarIni();
    bool used = false;
    for (std::size_t n = 0; n < MainForm->CustomButtons.size(); ++n) {
        const QString key = QStringLiteral("(%1)").arg(n);
        const QString value = ini.ReadString(QStringLiteral("CustomMenu"), key, QString());
        if (value.isEmpty())
            continue;
        used = true;
        bool ok = false;
        // The first character is the kind and the rest the record's ID: "A12" gives kind A and ID
        // 12. An entry whose rest is no number sets up no button.
        const int id = value.mid(1).trimmed().toInt(&ok);
        if (ok)
            SetupK1Button(MainForm->CustomButtons[n], id, value.at(0));
    }
    MainForm->CustomPanel->setVisible(used);
    MainForm->FormResize();
    if (!MenuPanel)
        return;
    const auto buttons = MenuPanel->findChildren<TSpeedButton*>(Qt::FindDirectChildrenOnly);
    for (int n = 0; n < buttons.size(); ++n) {
        const QString key = QStringLiteral("(%1)").arg(n);
        const QString panel = ini.ReadString(QStringLiteral("CustomMenuPanel"), key, QString());
        const QString button = ini.ReadString(QStringLiteral("CustomMenuButton"), key, QString());
        const QString menu = ini.ReadString(QStringLiteral("CustomMainMenu"), key, QString());
        const QString item = ini.ReadString(QStringLiteral("CustomMenuItem"), key, QString());
        // A complete panel and button pair wins over a menu and item pair; with neither complete
        // the button is left alone.
        if (!panel.isEmpty() && !button.isEmpty())
            SetupMirrorButton(buttons[n], nullptr, panel, button);
        else if (!menu.isEmpty() && !item.isEmpty())
            SetupMenuItemButton(buttons[n], nullptr, menu, item);
    }
}

// Takes the first button not shown yet. False means that the bar is full, the record is unknown or
// there is no main window; an unknown record leaves the button hidden and free.
bool AddCustomK1Button(int ID, QChar Kind)
{
    if (!MainForm)
        return false;
    for (TSpeedButton* b : MainForm->CustomButtons) {
        if (ButtonShown(b))
            continue;
        if (!SetupK1Button(b, ID, Kind))
            return false;
        MainForm->CustomPanel->setVisible(true);
        MainForm->FormResize();
        return true;
    }
    return false;
}

TCustomButtonKind CustomButtonKind(const TSpeedButton* Button)
{
    // A button without an entry yields a default meaning, whose kind is None.
    return Meanings().value(Button).Kind;
}

void CustomButtonClick(TSpeedButton* Button)
{
    // A copy, not a reference: the action started below may set up buttons and so change the table
    // while this function is still running.
    const TCustomMeaning m = Meanings().value(Button);
    switch (m.Kind) {
    case TCustomButtonKind::K1Record: {
        TK1Record r;
        // The record is read at the click, so edits to the table since the set-up take effect, and
        // a record deleted meanwhile is reported.
        if (FindK1RecordByID(Cfg.TabelaSymboli, Button->Tag, r))
            StartK1Record(r, char(m.K1Kind.toLatin1()));
        else
            ShowError(QStringLiteral("Brak kodu o numerze %1 w tabeli podpowiedzi").arg(Button->Tag));
        break;
    }
    case TCustomButtonKind::MenuItem:
        if (m.Item && m.Item->isEnabled())
            m.Item->trigger();
        break;
    case TCustomButtonKind::Mirror:
        if (m.Source && m.Source->isEnabled())
            m.Source->click();
        break;
    case TCustomButtonKind::None:
        break;
    }
}

void ResetCustomToolbar()
{
    Meanings().clear();
}
