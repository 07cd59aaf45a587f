// Mouse, keys and panning of the main window: the tool-mode dispatch of
// the Paper events, the terrain coordinates in the status bar, the
// right-button drag, zooming and panning from the keyboard and the wheel.
#include "document/io/Format.h"
#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/render/View.h"
#include "ui/tools/LineTool.h"
#include "ui/tools/MPan.h"
#include "ui/Main.h"
#include "ui/Menus.h"
#include "ui/picking/PickServices.h"
#include "ui/tools/Pointer.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QWheelEvent>
#include <cmath>

namespace {

const TToolRoutines* Routines()
{
    return ToolMode < ToolModeCount ? &ToolRoutines()[ToolMode] : nullptr;
}

// While a line is drawn in mode 5, the keys of the line popup's items run
// those items wherever the window's focus is; true when the key was one of
// them (it then goes no further).
bool LinePopupKey(TMainForm& Form, const QKeyEvent& Key)
{
    if (ToolMode != tmLine || !LineInProgress() || !Form.Menus)
        return false;
    // The keypad's Enter is the Enter key; the arrows may come from the
    // keypad too.
    const int key = Key.key() == Qt::Key_Enter ? int(Qt::Key_Return) : Key.key();
    const Qt::KeyboardModifiers mods = Key.modifiers() & ~Qt::KeypadModifier;
    const QKeySequence pressed(QKeyCombination(mods, Qt::Key(key)));
    for (const TMenuRow& row : MenuTable()) {
        if (QLatin1String(row.Parent) != QLatin1String("PopupMLine") || !row.Shortcut[0] || !row.Name[0])
            continue;
        if (QKeySequence(QString::fromUtf8(row.Shortcut)) != pressed)
            continue;
        // The items are enabled by the line as when the popup opens.
        Form.PopupMLinePopup();
        Form.Menus->Click(QString::fromUtf8(row.Name));
        return true;
    }
    return false;
}

// The popup a right click on the map opens now: the line popup while a line
// is drawn in mode 5, else the window's own (none after a drag took it).
QMenu* PaperPopupMenu(const TMainForm& Form)
{
    if (ToolMode == tmLine && LineInProgress())
        return Form.PopupMLine;
    return Form.PopupMenu;
}

} // namespace

// Paper's events come in logical pixels; the tools and the viewport work in
// the pixels of the bitmap, which a scaled screen has more of.
void TMainForm::PaperMouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    const QPoint at = Paper->ToDevice(QPoint(X, Y));
    const unsigned toolBefore = unsigned(ToolMode);
    if (const TToolRoutines* r = Routines(); r && r->MouseDown)
        r->MouseDown(at.x(), at.y(), Button, Shift);
    // A right click that ended the tool does only that: no pan starts, so
    // its release opens no popup either.
    if (Button == Qt::RightButton && unsigned(ToolMode) == toolBefore)
        PanMouseDown(*this, X, Y);
    WithoutClick = false;
    PointClick = at;
}

void TMainForm::PaperMouseMove(TShiftState Shift, int X, int Y)
{
    const QPoint at = Paper->ToDevice(QPoint(X, Y));
    if (const TToolRoutines* r = Routines(); r && r->MouseMove)
        r->MouseMove(at.x(), at.y(), Shift);
    if (PanDragging()) {
        // The button holds the mouse on Paper, so leaving is found here: the
        // mouse left the map's area or went onto a floating button.
        const QPoint p = Paper->mapTo(ScrollBox1, QPoint(X, Y));
        const auto over = [&p](const QWidget* w) { return w->isVisible() && w->geometry().contains(p); };
        if (!ScrollBox1->rect().contains(p) || over(SelectNextBtn) || over(MoverBtn)) {
            MouseLeave();
            return;
        }
    }
    PanMouseMove(*this, X, Y);
    if (WithoutClick)
        PointClick = at;
    if (!MapViewport)
        return;
    const T_Viewport& v = *MapViewport;
    const double tx = v.v2tx(at.y()), ty = v.v2ty(at.x());
    const double d = std::hypot(tx - v.v2tx(PointClick.y()), ty - v.v2ty(PointClick.x()));
    StatusPanel->setText(QStringLiteral(" Współrzędne terenu") + QStringLiteral(": X:") + FormatCoord(tx)
                         + QStringLiteral(" Y: ") + FormatCoord(ty) + QStringLiteral("  D: ") + FormatCoord(d));
}

void TMainForm::PaperMouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    (void)Shift;
    const QPoint at = Paper->ToDevice(QPoint(X, Y));
    if (const TToolRoutines* r = Routines(); r && r->MouseUp)
        r->MouseUp(at.x(), at.y(), Button);
    if (Button != Qt::RightButton)
        return;
    const bool wasDragging = PanDragging();
    const bool moved = PanMouseUp(*this);
    // A right click without a drag opens the form's popup menu.
    if (wasDragging && !moved)
        ShowPopupAt(X, Y);
}

void TMainForm::ShowPopupAt(int X, int Y)
{
    if (QMenu* menu = PaperPopupMenu(*this))
        menu->popup(Paper->mapToGlobal(QPoint(X, Y)));
}

void TMainForm::MouseLeave()
{
    if (ToolMode == 19 || ToolMode == 25 || ToolMode == 26) {
        if (const TToolRoutines* r = Routines(); r && r->MouseLeave)
            r->MouseLeave();
    }
    PanMouseLeave(*this);
}

void TMainForm::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    (void)Shift;
    if (!MapViewport || !MapObjects)
        return;
    switch (Key) {
    case Qt::Key_Delete: {
        const int before = MapObjects->Count();
        MapObjects->RemoveSelectedNode();
        SthSelected(false);
        if (MapObjects->Count() != before)
            RedrawFromMap();
        break;
    }
    case Qt::Key_PageUp:
        MapViewport->Zoom(0.5);
        ValidateObjects();
        break;
    case Qt::Key_PageDown:
        MapViewport->Zoom(2);
        ValidateObjects();
        break;
    case Qt::Key_Up:
        Spinner->Tag = 1;
        SpinnerClick();
        break;
    case Qt::Key_Right:
        Spinner->Tag = 2;
        SpinnerClick();
        break;
    case Qt::Key_Down:
        Spinner->Tag = 3;
        SpinnerClick();
        break;
    case Qt::Key_Left:
        Spinner->Tag = 4;
        SpinnerClick();
        break;
    default:
        break;
    }
}

void TMainForm::FormMouseWheel(Qt::KeyboardModifiers Shift, int WheelDelta, QPoint MousePos, bool& Handled)
{
    (void)Shift;
    (void)MousePos;
    Handled = true;
    if (!MapViewport)
        return;
    MapViewport->Zoom(1 + WheelDelta / 500.0);
    ValidateObjects();
}

void TMainForm::SpinnerClick()
{
    if (!MapViewport)
        return;
    T_Viewport& v = *MapViewport;
    const double dx = v.maxx - v.minx;
    const double dy = v.maxy - v.miny;
    // With the setting the picture moves with the arrow, else the window.
    const double s = Cfg.PrzesuwMapy ? -1 : 1;
    switch (Spinner->Tag) {
    case 1:
        v.SetWindow(v.minx + s * dx / 5, v.miny, v.EnlargeFactor);
        break;
    case 2:
        v.SetWindow(v.minx, v.miny + s * dy / 5, v.EnlargeFactor);
        break;
    case 3:
        v.SetWindow(v.minx - s * dx / 5, v.miny, v.EnlargeFactor);
        break;
    case 4:
        v.SetWindow(v.minx, v.miny - s * dy / 5, v.EnlargeFactor);
        break;
    default:
        break;
    }
    ValidateObjects();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::Wheel)
        return QMainWindow::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    // Only what happens in this window; a modal dialog keeps its keys.
    if (!w || w->window() != this || closed_ || QApplication::activeModalWidget())
        return QMainWindow::eventFilter(watched, event);
    if (type == QEvent::Wheel) {
        // Consumed here, so it does not climb on to the parents.
        auto* we = static_cast<QWheelEvent*>(event);
        bool handled = false;
        FormMouseWheel(we->modifiers(), we->angleDelta().y(), we->position().toPoint(), handled);
        return handled;
    }
    auto* ke = static_cast<QKeyEvent*>(event);
    // A key the focused control leaves climbs to its parents as the same
    // event; the form sees it once, before the control.
    const bool climbing = ke == keyChain_.Event && ke->timestamp() == keyChain_.Timestamp && keyChain_.Last
                          && w != keyChain_.Last && w->isAncestorOf(qobject_cast<QWidget*>(keyChain_.Last.data()));
    keyChain_ = {ke, ke->timestamp(), watched};
    // While a line is drawn its popup's keys act, wherever the focus is.
    if (!climbing && LinePopupKey(*this, *ke))
        return true;
    if (!climbing) {
        int key = ke->key();
        FormKeyDown(key, ke->modifiers());
        UpdateModifiedPanel();
    }
    // The layer-panel boxes never let these keys change their selection.
    const bool box = watched == LayerCombo || watched == ColorCb || watched == LineCb || watched == WidthCb;
    if (box) {
        switch (ke->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Delete:
            return true;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
