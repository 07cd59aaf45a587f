#pragma once
// Records what every top-level window but the main one looked like at its
// show event, before the window itself sees the event: Qt hands a hidden
// window's size to its native window only after that event, so the native
// window's size then is the one it was made with.
#include <QEvent>
#include <QLayout>
#include <QObject>
#include <QSet>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <vector>

// What a window looked like at its show event.
struct TShown {
    const QWidget* widget = nullptr;
    QString title;
    QSize size, native, hint, minimumHint, layoutMinimum;
    bool resizable = false;
    // Its first showing: the native window was made for it.
    bool first = false;
};

class ShowSpy : public QObject {
public:
    explicit ShowSpy(QWidget* Main) : main_(Main) {}
    std::vector<TShown> Shown;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(o);
        if (e->type() != QEvent::Show || !w || !w->isWindow() || w == main_
            || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            return false;
        TShown s;
        s.widget = w;
        s.title = w->windowTitle();
        s.size = w->size();
        s.native = w->windowHandle() ? w->windowHandle()->size() : QSize();
        s.hint = w->sizeHint();
        s.minimumHint = w->minimumSizeHint();
        if (QLayout* l = w->layout())
            s.layoutMinimum = l->totalMinimumSize();
        s.resizable = w->minimumSize() != w->maximumSize();
        s.first = !seen_.contains(w);
        seen_.insert(w);
        Shown.push_back(s);
        return false;
    }

private:
    QWidget* main_;
    QSet<QWidget*> seen_;
};

