/*
 * Flat tool buttons that can report where the mouse went down, and hints held in one string whose
 * first bar parts the tooltip from the status tip.
 */
#include "ui/SpeedButton.h"

#include <QMouseEvent>

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
}

void TSpeedButton::mousePressEvent(QMouseEvent* event)
{
    // Runs before the base class handles the press, so what it records is in place when clicked is
    // emitted.
    if (OnMouseDown && event->button() == Qt::LeftButton)
        OnMouseDown(int(event->position().x()), int(event->position().y()));
    QToolButton::mousePressEvent(event);
}

void SetHint(QWidget* widget, const QString& hint)
{
    const int bar = hint.indexOf(QLatin1Char('|'));
    widget->setToolTip(bar < 0 ? hint : hint.left(bar));
    widget->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

void SplitHints(QWidget* root)
{
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // A hint without a bar is passed over, since SetHint would replace its status tip with the
        // tooltip.
        if (w->toolTip().contains(QLatin1Char('|')))
            SetHint(w, w->toolTip());
    }
}

TSpeedButton* NewSpeedButton(QWidget* parent, const char* name, const QString& hint, const QIcon& icon,
                             const QString& text)
{
    auto* b = new TSpeedButton(parent);
    b->setObjectName(QLatin1String(name));
    SetHint(b, hint);
    if (!icon.isNull())
        b->setIcon(icon);
    else
        b->setText(text);
    return b;
}
