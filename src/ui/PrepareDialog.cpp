#include "ui/PrepareDialog.h"

#include "ui/FormTranslate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <utility>

namespace {

// The outermost control of the form that hands its focus on to Focus (a
// spin box or an editable combo to its text field), or Focus itself.
QWidget* FocusOwner(QWidget* Focus, const QWidget* Form)
{
    QWidget* owner = Focus;
    for (QWidget* p = Focus->parentWidget(); p && p != Form; p = p->parentWidget()) {
        QWidget* target = p;
        while (target->focusProxy())
            target = target->focusProxy();
        if (target == Focus)
            owner = p;
    }
    return owner;
}

// The form's default button: the one marked so while the focus is not on
// another push button (which, auto-default, stands in for it meanwhile).
QPushButton* DefaultButton(const QWidget* Form)
{
    const auto buttons = Form->findChildren<QPushButton*>();
    for (QPushButton* b : buttons)
        if (b->isDefault() && b->window() == Form)
            return b;
    return nullptr;
}

// Enter or Return inside the dialog moves on like Tab, but for the default
// button with the focus, which takes it as a press.
class TEnterAsTab : public QObject {
public:
    explicit TEnterAsTab(QWidget* form) : QObject(form), form_(form), default_(DefaultButton(form)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // A push button that takes the focus becomes the default while
            // it has it; any other control gives the mark back.
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->window() == form_ && !qobject_cast<QPushButton*>(w))
                default_ = DefaultButton(form_);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->window() != form_)
            return false;
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus->window() != form_)
            focus = nullptr;
        if (auto* button = qobject_cast<QPushButton*>(focus)) {
            if (!default_ || button == default_)
                return false;
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(focus)) {
            const QPersistentModelIndex was = view->currentIndex();
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(view, &tab);
            // Past the last cell the table starts over at its first; the
            // walk leaves it instead.
            const QModelIndex now = view->currentIndex();
            if (QApplication::focusWidget() != view || !was.isValid() || !now.isValid()
                || std::pair(now.row(), now.column()) > std::pair(was.row(), was.column()))
                return true;
            view->setCurrentIndex(was);
        }
        // The next control that takes the focus by Tab, past the parts of
        // the one that has it.
        QWidget* start = focus ? FocusOwner(focus, form_) : form_;
        for (QWidget* next = start->nextInFocusChain(); next && next != start; next = next->nextInFocusChain()) {
            if (next->window() != form_ || !next->isVisible() || !next->isEnabled()
                || (next->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
                continue;
            QWidget* target = next;
            while (target->focusProxy())
                target = target->focusProxy();
            if (focus && (start->isAncestorOf(next) || target == focus))
                continue;
            next->setFocus(Qt::TabFocusReason);
            break;
        }
        return true;
    }

private:
    QWidget* form_;
    QPointer<QPushButton> default_;
};

} // namespace

void PrepareDialog(QWidget* Form)
{
    TranslateForm(Form);
    // The form sees the keys of its controls first, those created later
    // included; the filter goes with the form.
    qApp->installEventFilter(new TEnterAsTab(Form));
}
