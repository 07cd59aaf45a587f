#include "ui/PrepareDialog.h"

#include "ui/FormTranslate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace {

// Enter or Return inside the dialog moves on like Tab, but for a push
// button with the focus, which takes it (auto-default) as a press.
class TEnterAsTab : public QObject {
public:
    explicit TEnterAsTab(QWidget* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->window() != form_)
            return false;
        QWidget* focus = QApplication::focusWidget();
        if (qobject_cast<QPushButton*>(focus) && focus->window() == form_)
            return false;
        if (focus && focus->window() == form_) {
            if (auto* view = qobject_cast<QAbstractItemView*>(focus)) {
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                QApplication::sendEvent(view, &tab);
                return true;
            }
        }
        // The next control that takes the focus by Tab.
        QWidget* start = focus && focus->window() == form_ ? focus : form_;
        for (QWidget* next = start->nextInFocusChain(); next && next != start; next = next->nextInFocusChain()) {
            if (next->window() == form_ && next->isVisible() && next->isEnabled()
                && (next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
        }
        return true;
    }

private:
    QWidget* form_;
};

} // namespace

void PrepareDialog(QWidget* Form)
{
    TranslateForm(Form);
    // The form sees the keys of its controls first, those created later
    // included; the filter goes with the form.
    qApp->installEventFilter(new TEnterAsTab(Form));
}
