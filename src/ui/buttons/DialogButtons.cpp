#include "ui/buttons/DialogButtons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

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
// puts it.
QBoxLayout* LayOut(TButtonsPlace Place, QPushButton* Ok, QPushButton* Cancel)
{
    const bool column = Place == TButtonsPlace::Top || Place == TButtonsPlace::Bottom;
    auto* row = new QBoxLayout(column ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (Place == TButtonsPlace::Right || Place == TButtonsPlace::Bottom)
        row->addStretch();
    row->addWidget(Ok);
    if (Place == TButtonsPlace::Apart)
        row->addStretch();
    row->addWidget(Cancel);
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
    return {ok, cancel, LayOut(Row.Place, ok, cancel)};
}

void EscapePresses(QDialog* Dialog, QPushButton* Button)
{
    Dialog->installEventFilter(new TEscapeClicks(Dialog, Button));
}
