/*
 * Drags the map by moving the Paper widget itself and changes the viewport only once, at the end
 * of the drag. The single Pan record carries the start pixel, the summed offset and the saved
 * cursor from press to release.
 */
#include "ui/tools/MPan.h"

#include "document/Globals.h"
#include "document/render/View.h"
#include "ui/picking/Cursors.h"
#include "ui/MapWindow.h"

namespace {

struct TPanState {
    bool Dragging = false;
    int StartX = 0, StartY = 0;
    int LastX = 0, LastY = 0;
    int OffsetX = 0, OffsetY = 0;
    int SavedCursor = crArrow;
    bool Busy = false;
};

TPanState Pan;

} // namespace

bool PanDragging()
{
    return Pan.Dragging;
}

void ResetPan()
{
    Pan = TPanState{};
}

void PanMouseDown(TMapWindow& Form, int X, int Y)
{
    Form.Paper->Aligned = false;
    Pan.SavedCursor = Form.PaperCursor();
    Form.SetPaperCursor(crHand);
    Pan.Dragging = true;
    Pan.StartX = Pan.LastX = X;
    Pan.StartY = Pan.LastY = Y;
    Pan.OffsetX = Pan.OffsetY = 0;
}

void PanMouseMove(TMapWindow& Form, int X, int Y)
{
    // A move arriving while another is being handled is dropped, so its offset is not added on
    // top.
    if (Pan.Busy)
        return;
    Pan.Busy = true;
    if (Pan.Dragging) {
        // The pixel is relative to the Paper, which has already moved, so each difference is a new
        // step: start 100, then 110 and 105 give offsets 10 and 15.
        Pan.OffsetX += X - Pan.StartX;
        Pan.OffsetY += Y - Pan.StartY;
        Form.Paper->move(Pan.OffsetX, Pan.OffsetY);
        Pan.LastX = X;
        Pan.LastY = Y;
    }
    Pan.Busy = false;
}

bool PanMouseUp(TMapWindow& Form)
{
    if (!Pan.Dragging)
        return false;
    Pan.Dragging = false;
    Form.Paper->Align();
    const bool moved = Pan.OffsetX != 0 || Pan.OffsetY != 0;
    if (moved && MapViewport) {
        T_Viewport& v = *MapViewport;
        const double tx1 = v.v2tx(Pan.StartY);
        const double ty1 = v.v2ty(Pan.StartX);
        // The drag is measured on the screen, the window in device pixels.
        const double tx2 = v.v2tx(Pan.StartY + Form.Paper->ToDevice(Pan.OffsetY));
        const double ty2 = v.v2ty(Pan.StartX + Form.Paper->ToDevice(Pan.OffsetX));
        // The window goes against the drag, keeping the grabbed terrain under the cursor.
        v.SetWindow(v.minx - (tx2 - tx1), v.miny - (ty2 - ty1), v.EnlargeFactor);
        Form.ValidateObjects();
    }
    // A cursor set by something else during the drag is left alone.
    if (Form.PaperCursor() == crHand)
        Form.SetPaperCursor(Pan.SavedCursor);
    if (moved)
        Form.PopupMenu = nullptr;
    return moved;
}

void PanMouseLeave(TMapWindow& Form)
{
    PanMouseUp(Form);
}
