/*
 * Lets the user pick a command from the main window's menu bar with two linked combo boxes. The
 * first holds the top-level menus and the second is refilled with the commands of the chosen one.
 * Both store the QAction behind each caption as item data, so the answer is the live menu action
 * itself, which stays owned by the menu.
 */
#include "ui/dialogs/DlgMenuItem.h"

#include "ui/MapWindow.h"
#include "ui/FormTranslate.h"
#include "ui/buttons/DialogButtons.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Cuts off the shortcut after a tab and removes the accelerator marks: "&Open\tCtrl+O" becomes
// "Open".
QString Caption(const QAction* a)
{
    return a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
}

// The enabled commands of an enabled menu, those of its enabled sub-menus
// included, in menu order.
void AddCommands(QComboBox* box, const QAction* menu)
{
    // The loop below already skips disabled entries, so this test matters for the top-level menu,
    // which is passed in unchecked.
    if (!menu->isEnabled() || !menu->menu())
        return;
    for (QAction* a : menu->menu()->actions()) {
        if (a->isSeparator() || !a->isEnabled())
            continue;
        // A sub-menu adds its commands in its own place and no entry for itself, so the combo box
        // gets one flat list.
        if (a->menu())
            AddCommands(box, a);
        else
            box->addItem(Caption(a), QVariant::fromValue<QObject*>(a));
    }
}

} // namespace

TDlgPickMenuItem::TDlgPickMenuItem(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgPickMenuItem"));
    setWindowTitle(QStringLiteral("Wybór przycisku do paletki podręcznej"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    FormList = new QComboBox(this);
    FormList->setObjectName(QStringLiteral("FormList"));
    ButtonList = new QComboBox(this);
    ButtonList->setObjectName(QStringLiteral("ButtonList"));
    form->addRow(QStringLiteral("Nazwa menu:"), FormList);
    form->addRow(QStringLiteral("Nazwa podmenu:"), ButtonList);
    layout->addLayout(form);
    const TOkCancel okCancel = OkCancelButtons(this, {.Cancel = QStringLiteral("&Anuluj")});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    layout->addLayout(okCancel.Row);
    // The texts only, without the Enter walk of PrepareDialog: Enter here
    // presses OK.
    TranslateForm(this);

    if (MainForm && MainForm->menuBar()) {
        for (QAction* a : MainForm->menuBar()->actions()) {
            if (a->menu())
                FormList->addItem(Caption(a), QVariant::fromValue<QObject*>(a));
        }
    }
    // Connected after the menus were added, so filling the box does not trigger the handler. The
    // first menu is then already current and selecting it again emits nothing, which is why the
    // handler is called directly below.
    connect(FormList, &QComboBox::currentIndexChanged, this, &TDlgPickMenuItem::FormListChange);
    if (FormList->count() > 0)
        FormList->setCurrentIndex(0);
    FormListChange();
}

// With no menu chosen the cast gives nullptr and the command list stays empty.
void TDlgPickMenuItem::FormListChange()
{
    ButtonList->clear();
    if (auto* menu = qobject_cast<QAction*>(FormList->currentData().value<QObject*>()))
        AddCommands(ButtonList, menu);
    if (ButtonList->count() > 0)
        ButtonList->setCurrentIndex(0);
}

// An empty list has no current data, so the cast turns it into nullptr.
QAction* TDlgPickMenuItem::ChosenItem() const
{
    return qobject_cast<QAction*>(ButtonList->currentData().value<QObject*>());
}

QAction* TDlgPickMenuItem::PickButton()
{
    if (exec() != QDialog::Accepted)
        return nullptr;
    return ChosenItem();
}
