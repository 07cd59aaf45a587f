#pragma once
// The topology commands over the shown lines of the map: closure, crossing
// sides, small angles and adjacency, with the line under question shown
// highlighted and zoomed to.
#include "platform/Color.h"

#include <QString>
#include <functional>
#include <vector>

class T_Line;

// What the checks need of the main window; an empty entry does nothing
// (UnselectObjects then only unselects the map's objects).
struct TTopologyView {
    std::function<void()> ValidateObjects;
    std::function<void()> UnselectObjects;
    std::function<void()> ValidateLayers;
    // The drawing surface shows what was drawn on its bitmap.
    std::function<void()> Repaint;
    // The parcel commands' dialogs: the line information dialog
    // (TDzialkaDlg.SetLine; its answer), and the free-point dialog proposing
    // a point at (X, Y) with the height text, which adds the point on OK
    // (false: cancelled). Empty: cancelled.
    std::function<bool(T_Line& Line, bool Modal, bool Warstwica)> LineInfo;
    std::function<bool(double X, double Y, const QString& Height)> FreePoint;
    // Back to the pointer tool.
    std::function<void()> SelectArrowTool;
};
TTopologyView& TopologyView();

// Shows the line: its extent (at least 0.1 m wide when it is smaller than
// 0.01 m) on MapViewport, with a zoom of no less than 0.1, then redraws.
void ZoomToLine(T_Line& Line);

// The shown lines of the map, from the last drawn to the first (the
// closed ones only when asked).
std::vector<T_Line*> ShownLinesFromLast(bool ClosedOnly = false);

// The message that ends a check.
inline const QString CheckEndText = QStringLiteral("Koniec kontroli");

// The blue of the highlighted line and of the unpaired sides.
constexpr TColor HighlightColor = RGBColor(0, 0, 255);

// The line under question: selected and blue, its own colour kept here and
// given back when the next line is shown, when the check ends by any path,
// and for the moment its state is recorded for undo, so that neither the
// undo step nor a saved map ever carries the highlight.
class TLineHighlight {
public:
    TLineHighlight() = default;
    ~TLineHighlight();
    TLineHighlight(const TLineHighlight&) = delete;
    TLineHighlight& operator=(const TLineHighlight&) = delete;

    void Show(T_Line& Line);
    // The highlighted line gets its colour and selection back (nothing is
    // drawn).
    void Release();
    // Release, then the line drawn again (erased first) as it is.
    void End();
    // Runs Change with the line's own colour and selection in place (for an
    // undo record or a removal); the highlight comes back unless Change
    // took the line out of the map (Gone).
    void Plain(const std::function<void()>& Change, bool Gone = false);
    T_Line* Line() const { return line_; }

private:
    T_Line* line_ = nullptr;
    TColor color_ = 0;
    bool selected_ = false;
};

// The commands. Questions go through Prompt(); each ends with "Koniec
// kontroli" except the adjacency check, which ends with its hint.
void CheckLineClosure();
void FindSelfCrossingLines();
void FindSmallAngles();
void CheckAdjacency();

// The repairs offered for an open line of more than 2 vertices; false when
// the user aborts the check. Each repair is recorded (udModify) in the undo
// step of the check.
bool CloseLineDialog(T_Line& Line, TLineHighlight& Highlight);

// The hint the adjacency check leaves.
QString AdjacencyHint(bool Saved);
