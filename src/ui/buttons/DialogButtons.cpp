#include "ui/buttons/DialogButtons.h"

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

TOkCancel OkCancelButtons(QDialog* Dialog, const QString& OkText, const QString& CancelText, const char* OkName,
                          const char* CancelName)
{
    TOkCancel row{NamedButton(Dialog, OkName, OkText), NamedButton(Dialog, CancelName, CancelText)};
    row.Ok->setDefault(true);
    EscapePresses(Dialog, row.Cancel);
    return row;
}

void EscapePresses(QDialog* Dialog, QPushButton* Button)
{
    Dialog->installEventFilter(new TEscapeClicks(Dialog, Button));
}
