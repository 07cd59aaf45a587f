#pragma once
// The command structure of the main window as one table: every item of the
// main menu (hidden menus included) and of the popup menus with its parent,
// caption, shortcut, visibility, enabling and handler. The table builds the
// menus, and every shortcut gets a carrier action of its own that is always
// enabled and visible, so that the key is taken whether or not its item is
// shown; the handler runs only while the item and all its parents are
// enabled (a disabled item's key does nothing). Handlers are found by name;
// an item or bar button whose command is not built yet says so in the hint
// panel, so that nothing the user can click does nothing.
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class TMainForm;
class TSpeedButton;

struct TMenuRow {
    const char* Name;    // component name; empty for a plain separator
    const char* Parent;  // "" for the main menu bar, else the parent's name
    const char* Caption; // "-" for a separator
    const char* Shortcut; // portable text ("Ctrl+O"); empty for none
    bool Visible;
    bool Enabled;
    const char* Handler; // empty: no handler
    const char* Hint;
};

// The whole tree in order (depth first), popup menus after the main menu.
const std::vector<TMenuRow>& MenuTable();
// The popup menus the table holds besides the main menu.
bool IsPopupMenuName(const QString& Name);

class TMenuTree : public QObject {
    Q_OBJECT
public:
    explicit TMenuTree(TMainForm& Form);

    // An item or submenu of the tree by name (a submenu: its menu action);
    // nullptr for an unknown name.
    QAction* Item(const QString& Name) const;
    QMenu* Menu(const QString& Name) const;
    // The carrier of an item's shortcut, nullptr when it has none.
    QAction* Carrier(const QString& Name) const;
    // The item and every parent item enabled.
    bool Active(const QString& Name) const;

    // Available, when given, is asked before every run: while it answers
    // false the handler counts as missing (Run returns false and does not
    // call it).
    void SetHandler(const QString& Handler, std::function<void()> Run, std::function<bool()> Available = {});
    bool HasHandler(const QString& Handler) const;
    // Runs a handler by name; false when it is missing. Sender names the
    // item or button that asked, for handlers shared by several.
    bool Run(const QString& Handler, const QString& Sender = QString()) const;
    // A bar button's click runs its handler; a missing one says so in the
    // hint panel under the button's tooltip and then calls Missing (a tool
    // button pops back up there).
    void BindButton(TSpeedButton* Button, const QString& Handler, std::function<void()> Missing = {});
    // The handler a bar button runs (empty for an unbound button).
    QString ButtonHandler(const QString& ButtonName) const;
    QStringList BoundButtons() const { return buttonOrder_; }
    // The item or button whose handler runs now (empty outside a handler).
    const QString& Sender() const { return sender_; }

    // The item's click, as a click in the menu would run it.
    void Click(const QString& Name) const;
    // The items of the table (leaves, popup menus included) and the bound
    // bar buttons whose handler is missing, by name, in table order and then
    // in binding order. It shrinks as commands are built.
    QStringList MissingHandlers() const;
    // Registered handler names that no item and no button runs (a
    // misspelt name).
    QStringList UnknownHandlers() const;

private:
    void Dispatch(const TMenuRow& Row) const;

    TMainForm& form_;
    QHash<QString, QAction*> items_;
    QHash<QString, QMenu*> menus_;
    QHash<QString, QAction*> carriers_;
    QHash<QString, QString> parents_;
    QHash<QString, const TMenuRow*> rows_;
    struct THandler {
        std::function<void()> Run;
        std::function<bool()> Available;
    };
    QHash<QString, THandler> handlers_;
    QHash<QString, QString> buttons_;
    QStringList buttonOrder_;
    mutable QString sender_;
    // Runs in progress: a run inside another is part of that command.
    mutable int depth_ = 0;
};

