/*
 * Supplies mouse cursors by number. LoadScreenCursors draws the program's own cursors into one
 * shared table, and ScreenCursor answers the toolkit's numbers directly and looks up the rest
 * there. Loading has to come after the application object exists, because pixmaps need it, and
 * before the first lookup, or the program's numbers yield the arrow.
 */
#include "ui/picking/Cursors.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <functional>

namespace {

QHash<int, QCursor>& Registered()
{
    static QHash<int, QCursor> cursors;
    return cursors;
}

// A cross-hair with a small sign of the tool below and to the right of it,
// black with a white halo so it shows on any map.
QCursor ToolCursor(const std::function<void(QPainter&)>& sign)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    // The white pass is 3 pixels wide and the black one 1, which leaves a white pixel on either
    // side. The sign is drawn in both passes, so it must keep the painter's pen colour and width.
    for (int pass = 0; pass < 2; ++pass) {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(pass == 0 ? Qt::white : Qt::black);
        pen.setWidth(pass == 0 ? 3 : 1);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The arms stop short of the hot spot at 15, 15, so the target itself stays visible.
        p.drawLine(15, 4, 15, 12);
        p.drawLine(15, 18, 15, 26);
        p.drawLine(4, 15, 12, 15);
        p.drawLine(18, 15, 26, 15);
        p.translate(19, 19);
        sign(p);
    }
    return QCursor(pm, 15, 15);
}

} // namespace

void LoadScreenCursors()
{
    auto& c = Registered();
    // Besides saving work, this keeps the clean-up routine from being registered again.
    if (!c.isEmpty())
        return;
    // Pixmaps must go before the application does.
    qAddPostRoutine([] { Registered().clear(); });
    c.insert(crFree, ToolCursor([](QPainter& p) { p.drawEllipse(2, 2, 6, 6); }));
    c.insert(crSymbol, ToolCursor([](QPainter& p) { p.drawRect(1, 1, 8, 8); }));
    c.insert(crLine, ToolCursor([](QPainter& p) { p.drawLine(0, 10, 11, 0); }));
    // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the circle.
    c.insert(crArc, ToolCursor([](QPainter& p) { p.drawArc(0, 2, 12, 12, 0, 180 * 16); }));
    c.insert(crText, ToolCursor([](QPainter& p) {
        p.drawLine(1, 1, 9, 1);
        p.drawLine(5, 1, 5, 11);
    }));
    c.insert(crLasso, ToolCursor([](QPainter& p) {
        QPen pen = p.pen();
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.drawRect(0, 0, 11, 9);
    }));
    c.insert(crEnLine, ToolCursor([](QPainter& p) {
        p.drawLine(0, 10, 11, 0);
        p.drawRect(8, -1, 4, 4);
    }));
    c.insert(crCircle, ToolCursor([](QPainter& p) { p.drawEllipse(0, 0, 11, 11); }));
    c.insert(crHand, QCursor(Qt::ClosedHandCursor));
}

QCursor ScreenCursor(int Number)
{
    switch (Number) {
    case crArrow:
        return QCursor(Qt::ArrowCursor);
    case crCross:
        return QCursor(Qt::CrossCursor);
    case crHourGlass:
        return QCursor(Qt::WaitCursor);
    // crDefault also ends here; it is not in the table and so becomes the arrow.
    default:
        break;
    }
    const auto& c = Registered();
    const auto it = c.constFind(Number);
    return it != c.constEnd() ? *it : QCursor(Qt::ArrowCursor);
}
