#include "ui/FormTranslate.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

namespace {

// A memo's lines as the user sees them: no line for an empty memo and none
// for the empty remainder after a final line break.
QStringList memoLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString memoText(const QObject* obj, bool* isMemo)
{
    *isMemo = true;
    if (auto* p = qobject_cast<const QPlainTextEdit*>(obj))
        return p->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(obj))
        return t->toPlainText();
    *isMemo = false;
    return QString();
}

QList<QRadioButton*> radioItems(const QObject* obj)
{
    auto* box = qobject_cast<const QGroupBox*>(obj);
    return box ? box->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly) : QList<QRadioButton*>();
}

// The tab widget showing page, and the page's index there; nullptr when
// page is not a tab page.
QTabWidget* tabOf(QWidget* page, int* index)
{
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (!tabs)
        return nullptr;
    *index = tabs->indexOf(page);
    return *index >= 0 ? tabs : nullptr;
}

} // namespace

bool WidgetFormTextAdapter::SetFormCaption(QObject* form, const QString& text)
{
    if (auto* w = qobject_cast<QWidget*>(form)) {
        w->setWindowTitle(text);
        return true;
    }
    return FormTextAdapter::SetFormCaption(form, text);
}

bool WidgetFormTextAdapter::SetCaption(QObject* obj, const QString& text)
{
    if (qobject_cast<QLineEdit*>(obj))
        return false;
    if (auto* w = qobject_cast<QWidget*>(obj)) {
        int index = -1;
        if (QTabWidget* tabs = tabOf(w, &index)) {
            tabs->setTabText(index, text);
            return true;
        }
    }
    return FormTextAdapter::SetCaption(obj, text);
}

int WidgetFormTextAdapter::LineCount(const QObject* obj) const
{
    bool memo = false;
    const QString text = memoText(obj, &memo);
    return memo ? int(memoLines(text).size()) : FormTextAdapter::LineCount(obj);
}

void WidgetFormTextAdapter::SetLine(QObject* obj, int index, const QString& text)
{
    bool memo = false;
    const QString old = memoText(obj, &memo);
    if (!memo) {
        FormTextAdapter::SetLine(obj, index, text);
        return;
    }
    QStringList lines = memoLines(old);
    if (index < 0 || index >= lines.size())
        return;
    lines[index] = text;
    QString joined = lines.join(QLatin1Char('\n'));
    if (old.endsWith(QLatin1Char('\n')))
        joined += QLatin1Char('\n');
    if (auto* p = qobject_cast<QPlainTextEdit*>(obj))
        p->setPlainText(joined);
    else if (auto* t = qobject_cast<QTextEdit*>(obj))
        t->setPlainText(joined);
}

int WidgetFormTextAdapter::ItemCount(const QObject* obj) const
{
    if (auto* combo = qobject_cast<const QComboBox*>(obj))
        return combo->count();
    const QList<QRadioButton*> radios = radioItems(obj);
    if (!radios.isEmpty())
        return int(radios.size());
    return FormTextAdapter::ItemCount(obj);
}

void WidgetFormTextAdapter::SetItem(QObject* obj, int index, const QString& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(obj)) {
        if (index >= 0 && index < combo->count())
            combo->setItemText(index, text);
        return;
    }
    const QList<QRadioButton*> radios = radioItems(obj);
    if (!radios.isEmpty()) {
        if (index >= 0 && index < radios.size())
            radios[index]->setText(text);
        return;
    }
    FormTextAdapter::SetItem(obj, index, text);
}

bool WidgetFormTextAdapter::IsForm(const QObject* obj) const
{
    // Menus and combo-box lists are windows too, but they belong to the
    // form that holds them.
    auto* w = qobject_cast<const QWidget*>(obj);
    return w && w->isWindow() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip;
}

void TranslateForm(QWidget* form)
{
    static WidgetFormTextAdapter adapter;
    SetFormTextAdapter(&adapter);
    TranslateForm(static_cast<QObject*>(form));
}
