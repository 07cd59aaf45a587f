#include "ui/buttons/DialogButtons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <initializer_list>

namespace {

// Sees the key presses that reach the dialog itself: those its focused
// control left alone.
class TEscapeClicks : public QObject {
public:
    TEscapeClicks(QDialog* dialog, QPushButton* button) : QObject(dialog), button_(button) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !button_)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        button_->click();
        return true;
    }

private:
    QPointer<QPushButton> button_;
};

// The buttons in their order along the row, the stretch where the place
// puts it: before them (Right, Bottom), after them (Top) or after the first
// (Apart), so that a lone button stands where the first of two would.
QBoxLayout* LayOut(TButtonsPlace Place, std::initializer_list<QPushButton*> Buttons)
{
    const bool column = Place == TButtonsPlace::Top || Place == TButtonsPlace::Bottom;
    auto* row = new QBoxLayout(column ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (Place == TButtonsPlace::Right || Place == TButtonsPlace::Bottom)
        row->addStretch();
    for (QPushButton* b : Buttons) {
        row->addWidget(b);
        if (Place == TButtonsPlace::Apart && b == *Buttons.begin())
            row->addStretch();
    }
    if (Place == TButtonsPlace::Top)
        row->addStretch();
    return row;
}

} // namespace

QPushButton* NamedButton(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint)
{
    auto* b = new QPushButton(Text, Parent);
    b->setObjectName(QLatin1String(Name));
    b->setAutoDefault(true);
    if (!Hint.isEmpty())
        b->setToolTip(Hint);
    return b;
}

QToolButton* NamedToolButton(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint)
{
    auto* b = new QToolButton(Parent);
    b->setObjectName(QLatin1String(Name));
    b->setText(Text);
    if (!Hint.isEmpty())
        b->setToolTip(Hint);
    return b;
}

TOkCancel OkCancelButtons(QDialog* Dialog, const TOkCancelRow& Row)
{
    QPushButton* ok = NamedButton(Dialog, Row.OkName, Row.Ok);
    QPushButton* cancel = NamedButton(Dialog, Row.CancelName, Row.Cancel);
    ok->setDefault(true);
    EscapePresses(Dialog, cancel);
    if (Row.OnOk)
        QObject::connect(ok, &QPushButton::clicked, Dialog, Row.OnOk);
    else
        QObject::connect(ok, &QPushButton::clicked, Dialog, &QDialog::accept);
    if (Row.OnCancel)
        QObject::connect(cancel, &QPushButton::clicked, Dialog, Row.OnCancel);
    else
        QObject::connect(cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
    return {ok, cancel, LayOut(Row.Place, {ok, cancel})};
}

TCloseButton CloseButton(QDialog* Dialog, const TCloseRow& Row)
{
    QPushButton* button = NamedButton(Dialog, Row.Name, Row.Text);
    button->setDefault(Row.Default);
    if (Row.OnClick)
        QObject::connect(button, &QPushButton::clicked, Dialog, Row.OnClick);
    else if (Row.Accepts)
        QObject::connect(button, &QPushButton::clicked, Dialog, &QDialog::accept);
    else
        QObject::connect(button, &QPushButton::clicked, Dialog, &QDialog::reject);
    // An accepting button has no part in Escape: the dialog rejects itself.
    if (Row.OnClick || !Row.Accepts)
        EscapePresses(Dialog, button);
    return {button, LayOut(Row.Place, {button})};
}

void EscapePresses(QDialog* Dialog, QPushButton* Button)
{
    Dialog->installEventFilter(new TEscapeClicks(Dialog, Button));
}
