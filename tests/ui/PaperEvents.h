#pragma once
// Synthetic mouse events on the drawing surface and map objects placed by
// screen pixels, for the tool tests.
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "ui/picking/PickServices.h"
#include "support/ObjectsOf.h"

#include <QApplication>
#include <QMouseEvent>
#include <initializer_list>

namespace paper {

inline void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint p, Qt::MouseButtons held,
                  Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, mods);
    QApplication::sendEvent(w, &e);
}

inline void Press(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    Mouse(w, QEvent::MouseButtonPress, b, p, b, m);
}
inline void Move(QWidget* w, QPoint p, Qt::MouseButtons held = Qt::NoButton)
{
    Mouse(w, QEvent::MouseMove, Qt::NoButton, p, held);
}
inline void Release(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
{
    Mouse(w, QEvent::MouseButtonRelease, b, p, Qt::NoButton);
}
// The pointer brought to p, then a press and release there.
inline void Click(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
{
    Move(w, p);
    Press(w, p, b);
    Release(w, p, b);
}

// The terrain point under a Paper pixel (column, row).
inline T_Real_Point At(QPoint p)
{
    return {MapViewport->v2tx(p.y()), MapViewport->v2ty(p.x()), 0};
}

// A line through the given pixels, added to the map without an undo record
// and without marking it changed.
inline T_Line* AddLine(std::initializer_list<QPoint> pixels, unsigned layer = 0)
{
    const T_Real_Point first = At(*pixels.begin());
    auto* line = new T_Line(first.X, first.Y, layer, clBlack, 0, 1.3);
    for (QPoint p : pixels) {
        const T_Real_Point t = At(p);
        line->AddPoint(t.X, t.Y);
    }
    line->SetExtends();
    AddWithoutUndo(line);
    MapModified = false;
    return line;
}

// A controllable tool clock in days.
struct Clock {
    double Now = 1000;
    Clock() { ToolClock() = [this] { return Now; }; }
    ~Clock() { ToolClock() = nullptr; }
    void Advance(double seconds) { Now += seconds / 86400.0; }
};

} // namespace paper
