/*
 * Handles the pointer's press, move and release, which share one state record. A press finds the
 * object under the pixel and stores its index; a negative index sends the later move and release
 * to the rubber rectangle instead of the selection. Moves shift the selected nodes step by step
 * from the last terrain point, and the release either settles the new place or undoes a drag that
 * was too quick. The nudge runs through the same move and release with made-up coordinates, so
 * changes to the drag affect it too.
 */
#include "ui/tools/Pointer.h"

#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/PickPixels.h"
#include "document/render/View.h"
#include "ui/MapWindow.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/picking/ObjectIndex.h"
#include "ui/picking/PickServices.h"

#include <cmath>
#include <unordered_set>

namespace {

// A drag released sooner than this (days) after the press is taken back.
constexpr double kFlick = 0.000003;
// Moves closer together than this (days) are dropped.
constexpr double kMoveThrottle = 0.0000003;

TPointerState state;

bool Additive(const TShiftState& Shift)
{
    return Shift.Keys & (Qt::ShiftModifier | Qt::ControlModifier);
}

// Checked only while dragging: locked lines, rasters and symbols can still be selected, but stay
// in place when the rest of the selection moves.
bool Locked(const T_Node& Node)
{
    if (!MainForm || !MainForm->LockLinesBtn->Down())
        return false;
    const int t = Node.TypeTag();
    return t == otLine || t == otBitMap || t == otSymbol;
}

// Group 0 means no group. Members are only marked here; drawing them is left to the caller.
void SelectGroupOf(const T_Node& Node)
{
    if (Node.GroupIndex == 0 || !MapObjects)
        return;
    for (T_Node* other : *MapObjects) {
        if (other != &Node && other->GroupIndex == Node.GroupIndex)
            other->Selected = true;
    }
}

} // namespace

TPointerState& PointerState()
{
    return state;
}

void ResetPointer()
{
    state = {};
}

std::function<void(bool Enabled)>& LineToolsPanelHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

void EnableLineToolsPanel(bool Enabled)
{
    if (const auto& h = LineToolsPanelHook())
        h(Enabled);
}

// Walks the candidates from the back and returns at the first direct hit that is not a raster. A
// raster hit is only noted, each lower one replacing the last, while the first closed line around
// the point is kept. With rasters hit at 7 and 2 and a closed line at 5, the result is 2; without
// the rasters it is 5.
int FindClickedObject(int X, int Y)
{
    if (!MapObjects || !MapViewport)
        return -1;
    T_Viewport& v = *MapViewport;
    const double tx = v.v2tx(Y), ty = v.v2ty(X);
    int raster = -1, closed = -1;
    static std::vector<int> candidates;
    IndexCandidatesAt(tx, ty, v.v2t(PickPixels(v, 6)), candidates);
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const int i = *it;
        T_Node* node = MapObjects->GetItems(i);
        if (!node->Editable())
            continue;
        if (node->Selection(v, X, Y)) {
            if (node->TypeTag() == otBitMap) {
                raster = i;
                continue;
            }
            return i;
        }
        if (closed < 0 && node->TypeTag() == otLine && static_cast<T_Line*>(node)->Inside(tx, ty, false))
            closed = i;
    }
    if (closed >= 0 && raster < 0)
        return closed;
    return raster;
}

void ArrowMouseDown(int X, int Y, Qt::MouseButton Button, TShiftState Shift)
{
    if (Button != Qt::LeftButton || !MapObjects || !MapViewport || !MainForm)
        return;
    state.FirstMove = true;
    state.PressTime = ToolNow();
    // Kept so that a drag taken back on release also restores the modified flag.
    state.ModifiedAtPress = MapModified;
    bool additive = Additive(Shift);
    state.PreviouslySelectedIndex = -1;
    state.ClickedIndex = FindClickedObject(X, Y);
    state.LastX = MapViewport->v2tx(Y);
    state.LastY = MapViewport->v2ty(X);
    MainForm->SelectNextBtn->hide();
    state.Touched = state.ClickedIndex >= 0;
    // The scan must come before UnselectObjects(), which would leave nothing to find; an earlier
    // selection means the release has to redraw the map.
    if (!additive) {
        for (const T_Node* node : *MapObjects) {
            if (node->Selected) {
                state.Touched = true;
                break;
            }
        }
        MainForm->UnselectObjects();
    }
    if (state.ClickedIndex < 0) {
        RubberRectDown(X, Y);
        SetRectangleCallback(SelectObjectsInRect);
        return;
    }
    T_Node* node = MapObjects->GetItems(state.ClickedIndex);
    DrawOnScreen(*node, true);
    // Still selected at this point means an additive click on a selected object, and the release
    // will then unselect it.
    if (node->Selected)
        state.PreviouslySelectedIndex = state.ClickedIndex;
    node->Selected = true;
    node->ClickCount = state.ClickCounter++;
    node->DrawShape(*MapViewport);
    if (Cfg.ChangeActiveLayer && !Shift.Double) {
        ActiveLayer = node->LayerNumber;
        MainForm->ValidateLayers(true);
    }
    if (node->TypeTag() == otLine)
        EnableLineToolsPanel(true);
    MainForm->SthSelected(true);
    // A group counts as an additive click, so the other selected nodes are drawn with DrawShape
    // too and select-deeper is not offered.
    if (node->GroupIndex != 0) {
        SelectGroupOf(*node);
        additive = true;
    }
    if (!additive) {
        MainForm->SelectNextBtn->show();
        state.ClickPixel = QPoint(X, Y);
    } else {
        for (T_Node* other : *MapObjects) {
            if (other == node || !other->Selected)
                continue;
            DrawOnScreen(*other, true);
            other->DrawShape(*MapViewport);
        }
    }
    MainForm->Paper->update();
    if (Shift.Double)
        MainForm->EditBtnClick();
    // Timed again after the work above, the edit command included, so a slow press does not use up
    // the flick limit of 0.000003 days, about 0.26 s.
    state.PressTime = ToolNow();
}

void ArrowMouseMove(int X, int Y, TShiftState Shift)
{
    const double now = ToolNow();
    // The limit is about 26 ms. A negative MoveTime means no move yet, and a clock that went back
    // does not block moves. A dropped move leaves LastX and LastY alone, so the next one covers
    // its distance as well.
    if (state.MoveTime >= 0 && now >= state.MoveTime && now - state.MoveTime < kMoveThrottle)
        return;
    state.MoveTime = now;
    if (!(Shift.Buttons & Qt::LeftButton) || !MapObjects || !MapViewport || !UndoList)
        return;
    if (state.ClickedIndex < 0) {
        RubberRectMove(X, Y);
        return;
    }
    T_Viewport& v = *MapViewport;
    const double tx = v.v2tx(Y), ty = v.v2ty(X);
    UndoList->BeginUndo();
    if (PointDistance(tx, ty, state.LastX, state.LastY) > 0.0001) {
        const double dx = tx - state.LastX, dy = ty - state.LastY;
        // A surveyed point keeps its place; its number label follows the
        // mouse (millimetres on paper), unless Shift holds it.
        const bool moveLabels = !(Shift.Keys & Qt::ShiftModifier) && Cfg.FreeNumber;
        // The shift is measured from the last terrain point turned back into pixels, so it must be
        // taken before LastX and LastY are updated below. It is rounded to whole units: 0.0034
        // becomes 3.
        const long labelUp = std::lround(v.PixelToMY(Y - v.t2vx(state.LastX)) * 1000);
        const long labelRight = std::lround(v.PixelToMX(X - v.t2vy(state.LastY)) * 1000);
        bool handled = false;
        for (T_Node* node : *MapObjects) {
            if (!node->Selected || Locked(*node))
                continue;
            node->DrawShape(v);
            // Recorded before the node changes and only on the first effective move, so undo goes
            // back to the place at the press rather than to the previous mouse step.
            if (state.FirstMove)
                UndoList->Add(node, udModify);
            T_Object_List::Reshaped(*node);
            if (auto* point = dynamic_cast<T_Free_Point*>(node)) {
                if (moveLabels) {
                    point->dx -= int(labelUp);
                    point->dy += int(labelRight);
                }
            } else {
                node->X += dx;
                node->Y += dy;
            }
            node->DrawShape(v);
            handled = true;
        }
        // When every selected node is locked, FirstMove stays true and the release treats the
        // gesture as a plain click.
        if (handled) {
            state.FirstMove = false;
            MapModified = true;
        }
        if (MainForm)
            MainForm->Paper->update();
    }
    state.LastX = tx;
    state.LastY = ty;
    UndoList->EndUndo();
}

// Ends the gesture in one of three ways: closing the rubber rectangle, undoing a real move
// released within the flick limit, or drawing the selection at its final place. FirstMove still
// being true tells a click from a drag, so it is reset only after these branches.
void ArrowMouseUp(int X, int Y, Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton || !MapObjects || !MapViewport)
        return;
    T_Viewport& v = *MapViewport;
    if (state.ClickedIndex < 0) {
        RubberRectUp(X, Y);
    } else if (!state.FirstMove && ToolNow() - state.PressTime < kFlick) {
        // Must run before Undo(), while the nodes still stand where their last DrawShape put them.
        for (T_Node* node : *MapObjects) {
            if (node->Selected)
                node->DrawShape(v);
        }
        if (UndoList)
            UndoList->Undo();
        // Nothing moved in the end.
        MapModified = state.ModifiedAtPress;
    } else {
        const int count = MapObjects->Count();
        for (int i = 0; i < count; ++i) {
            T_Node* node = MapObjects->GetItems(i);
            if (!node->Selected)
                continue;
            node->DrawShape(v);
            if (i == state.PreviouslySelectedIndex)
                node->Selected = false;
            DrawOnScreen(*node, false);
        }
        // Only a drag changes the map; a click selects.
        if (!state.FirstMove)
            MapModified = true;
    }
    state.FirstMove = true;
    if (state.Touched) {
        state.Touched = false;
        RedrawFromMap();
    } else if (MainForm) {
        MainForm->Paper->update();
    }
}

void RedrawFromMap()
{
    if (MainForm)
        MainForm->ValidateObjects();
}

// Selects in two passes: first the editable nodes that meet the rectangle, then the remaining
// members of their groups anywhere in the map. The second pass does not ask Editable(), so a group
// is taken whole.
void SelectObjectsInRect(double MinX, double MinY, double MaxX, double MaxY)
{
    if (!MapObjects)
        return;
    std::unordered_set<unsigned> groups;
    bool any = false, line = false;
    static std::vector<int> candidates;
    IndexCandidatesIn(MinX, MinY, MaxX, MaxY, candidates);
    for (int i : candidates) {
        T_Node* node = MapObjects->GetItems(i);
        if (!node->Editable() || !node->VisibleCut(MinX, MinY, MaxX, MaxY))
            continue;
        node->Selected = true;
        any = true;
        line = line || node->TypeTag() == otLine;
        DrawOnScreen(*node, false);
        if (node->GroupIndex != 0)
            groups.insert(node->GroupIndex);
    }
    if (!groups.empty()) {
        for (T_Node* node : *MapObjects) {
            if (!node->Selected && node->GroupIndex != 0 && groups.count(node->GroupIndex)) {
                node->Selected = true;
                DrawOnScreen(*node, false);
            }
        }
    }
    if (line)
        EnableLineToolsPanel(true);
    if (any && MainForm)
        MainForm->SthSelected(true);
    if (any) {
        // The redraw follows at once, so the release need not repeat it. When nothing was caught
        // the flag stays, and the release still clears away the old selection.
        state.Touched = false;
        RedrawFromMap();
    } else if (MainForm) {
        MainForm->Paper->update();
    }
}

void SelectNextObject()
{
    if (!MapObjects || !MapViewport || !MainForm)
        return;
    T_Viewport& v = *MapViewport;
    const int count = MapObjects->Count();
    int found = -1;
    // Starts just below the current object, or at the top if the list has become shorter: index 7
    // with 5 objects left starts at 4. Only the node's own hit test counts here, not the inside of
    // a closed line.
    for (int i = std::min(state.ClickedIndex, count) - 1; i >= 0; --i) {
        T_Node* node = MapObjects->GetItems(i);
        if (node->Editable() && node->Selection(v, state.ClickPixel.x(), state.ClickPixel.y())) {
            found = i;
            break;
        }
    }
    // Shown again only when a deeper object was found; at the bottom the button stays hidden and
    // the selection is kept.
    MainForm->SelectNextBtn->hide();
    if (found < 0)
        return;
    if (state.ClickedIndex >= 0 && state.ClickedIndex < count) {
        T_Node* old = MapObjects->GetItems(state.ClickedIndex);
        DrawOnScreen(*old, true);
        old->Selected = false;
        DrawOnScreen(*old, false);
    }
    state.ClickedIndex = found;
    T_Node* node = MapObjects->GetItems(found);
    node->Selected = true;
    DrawOnScreen(*node, true);
    DrawOnScreen(*node, false);
    if (node->TypeTag() == otLine)
        EnableLineToolsPanel(true);
    if (Cfg.ChangeActiveLayer) {
        ActiveLayer = node->LayerNumber;
        MainForm->ValidateLayers(true);
    }
    MainForm->SelectNextBtn->show();
    RedrawFromMap();
}

// Stands in for ArrowMouseDown without picking or changing the selection. Each selected node gets
// the DrawShape that the following move and release expect.
void StartMoverNudge(int X, int Y)
{
    if (!MapObjects || !MapViewport)
        return;
    state.FirstMove = true;
    state.LastX = MapViewport->v2tx(Y);
    state.LastY = MapViewport->v2ty(X);
    for (T_Node* node : *MapObjects) {
        if (!node->Selected)
            continue;
        DrawOnScreen(*node, true);
        node->DrawShape(*MapViewport);
    }
    // Set back by 0.001 days, about 86 s, so the immediate release is not taken for a flick and
    // undone.
    state.PressTime = ToolNow() - 0.001;
    state.ModifiedAtPress = MapModified;
    state.Touched = true;
}

// Plays a whole drag from pixel (0, 0) to the offset. Shift is passed as held so that number
// labels of surveyed points stay put. An unknown Tag leaves a zero offset, which is below the move
// threshold and shifts nothing.
void MoverNudge(int Tag)
{
    // Five pixels of the screen, whatever its scaling.
    const int n = MainForm && MainForm->Paper ? MainForm->Paper->ToDevice(5) : 5;
    QPoint d;
    switch (Tag) {
    case 1: d = QPoint(0, -n); break;
    case 2: d = QPoint(n, 0); break;
    case 3: d = QPoint(0, n); break;
    case 4: d = QPoint(-n, 0); break;
    default: break;
    }
    StartMoverNudge(0, 0);
    ArrowMouseMove(d.x(), d.y(), TShiftState{Qt::ShiftModifier, Qt::LeftButton});
    ArrowMouseUp(d.x(), d.y(), Qt::LeftButton);
}

void InstallPointerTool()
{
    ToolRoutines()[tmArrow] = {ArrowMouseDown, ArrowMouseMove, ArrowMouseUp, nullptr};
}
