/*
 * Runs the interactive checks of the map's shown lines. The closure, crossing and angle checks
 * take a list of lines, highlight and zoom to each suspect one and ask the user how to go on; the
 * closure check can also repair or delete lines within one undo scope. The adjacency check draws
 * the sides left without a pair and can save them as lines on a layer. TLineHighlight changes the
 * line object itself, so it has to be released before that line is deleted or its state recorded.
 */
#include "geodesy/topology/TopologyChecks.h"

#include "document/DocumentHooks.h"
#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/tables/PointTable.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "geodesy/topology/LineChecks.h"
#include "geodesy/topology/Sides.h"
#include "platform/UserPrompt.h"

#include <QString>
#include <vector>

namespace {

void Redraw()
{
    if (const auto& h = TopologyView().ValidateObjects)
        h();
}

void Unselect()
{
    // A hook replaces the default completely: the map's own unselecting runs only when none is
    // set.
    if (const auto& h = TopologyView().UnselectObjects)
        h();
    else if (MapObjects)
        MapObjects->UnselectAll();
}

QString NumberAt(const T_Real_Point& P)
{
    QString nr;
    FreePointNumberAt(nr, P.X, P.Y);
    return nr;
}

// The shown lines of the map from the last to the first, taken before the
// walk so that removals during it do not disturb it.
} // namespace

TTopologyView& TopologyView()
{
    // One shared instance, created at the first call; the hooks are looked up at each use, so they
    // may be set or replaced at any time.
    static TTopologyView view;
    return view;
}

void ZoomToLine(T_Line& Line)
{
    if (!MapViewport || Line.Count() == 0)
        return;
    const T_Real_Point p0 = Line.GetPoint(0);
    // The box starts at the first vertex, so GetMax receives valid bounds.
    double minx = p0.X, miny = p0.Y, maxx = p0.X, maxy = p0.Y;
    Line.GetMax(minx, miny, maxx, maxy);
    if (maxx - minx < 0.01 && maxy - miny < 0.01)
        MapViewport->SetWindow(minx, miny, 0.1);
    else
        MapViewport->SetNewWindow(minx, miny, maxx, maxy);
    // A very long line would otherwise shrink the view too far; the window keeps its corner and
    // gets the minimum zoom.
    if (MapViewport->Enlargement() < 0.1)
        MapViewport->SetWindow(MapViewport->minxw(), MapViewport->minyw(), 0.1);
    Redraw();
}

// --- Highlight -------------------------------------------------------------

TLineHighlight::~TLineHighlight()
{
    Release();
}

void TLineHighlight::Show(T_Line& Line)
{
    // The previous line must get its colour back before color_ is overwritten with that of the new
    // one.
    Release();
    line_ = &Line;
    color_ = Line.PColor;
    selected_ = Line.Selected;
    Line.Selected = true;
    Line.PColor = HighlightColor;
}

void TLineHighlight::Release()
{
    // An empty pointer means that nothing is highlighted, so repeated calls and the destructor do
    // no harm.
    if (!line_)
        return;
    line_->PColor = color_;
    line_->Selected = false;
    line_ = nullptr;
}

void TLineHighlight::End()
{
    T_Line* l = line_;
    if (!l)
        return;
    // The line is erased while it still has the highlight colour it was drawn in, then drawn again
    // in its own. The local pointer is needed because Release clears line_.
    DrawOnScreen(*l, true);
    Release();
    DrawOnScreen(*l, false);
}

// Without a highlighted line, Change simply runs. Otherwise the line wears its own colour,
// unselected, while Change runs, so a copy of its state taken there is free of the highlight.
void TLineHighlight::Plain(const std::function<void()>& Change, bool Gone)
{
    T_Line* l = line_;
    if (!l) {
        Change();
        return;
    }
    l->PColor = color_;
    l->Selected = false;
    try {
        Change();
    } catch (...) {
        // The line already has its own colour here, and Change may have got rid of it, so the
        // destructor must not touch it again.
        line_ = nullptr;
        throw;
    }
    if (Gone) {
        // Forgetting the pointer lets the caller delete the line without a later Release writing
        // into freed memory.
        line_ = nullptr;
        return;
    }
    l->Selected = true;
    l->PColor = HighlightColor;
}

// --- Closure ---------------------------------------------------------------

bool CloseLineDialog(T_Line& Line, TLineHighlight& Highlight)
{
    const int n = Line.Count();
    const T_Real_Point v0 = Line.GetPoint(0), vn = Line.GetPoint(n - 1);
    // The order matters: the undo record has to hold the old shape, and the line has to be erased
    // before its vertices move. Reshaped then tells the object list about the new geometry before
    // the line is redrawn.
    const auto modify = [&](const std::function<void()>& Change) {
        Highlight.Plain([&] {
            if (UndoList)
                UndoList->Add(&Line, udModify);
        });
        DrawOnScreen(Line, true);
        Change();
        T_Object_List::Reshaped(Line);
        DrawOnScreen(Line, false);
    };
    UserPrompt::Answer a;
    double cx, cy;
    // The end segments of a line of 3 vertices meet at its middle vertex:
    // that is no crossing of the ends.
    if (n >= 4 && EndSegmentsCross(Line, cx, cy)) {
        a = Prompt().AskYesNoAbort(QStringLiteral("Krańce tej linii przecinają się, obciąć zbędne końcówki?"));
        if (a == UserPrompt::Answer::Yes)
            modify([&] {
                // The crossing is in map coordinates, while vertices are relative to the line's X
                // and Y. Both ends get the same value, which closes the line exactly.
                const T_Line_Point c(cx - Line.X, cy - Line.Y);
                Line.SetVertex(0, c);
                Line.SetVertex(n - 1, c);
            });
    } else if (PointDistance(vn.X, vn.Y, v0.X, v0.Y) < 0.1) {
        a = Prompt().AskYesNoAbort(QStringLiteral("Ta linia jest lekko niedomknięta, dociągnąć (%1 do %2)?")
                                       .arg(NumberAt(vn), NumberAt(v0)));
        if (a == UserPrompt::Answer::Yes)
            modify([&] { Line.SetVertex(n - 1, Line.Vertex(0)); });
    } else {
        a = Prompt().AskYesNoAbort(QStringLiteral("Ta linia jest niedomknięta, dodać zamykający bok (%1-%2)?")
                                       .arg(NumberAt(vn), NumberAt(v0)));
        if (a == UserPrompt::Answer::Yes)
            modify([&] { Line.InsertVertex(n, Line.Vertex(0)); });
    }
    // Answering no leaves the line as it is and lets the check go on to the next one.
    return a != UserPrompt::Answer::Abort;
}

void CheckLineClosure()
{
    Unselect();
    TLineHighlight highlight;
    {
        // The step spans the whole walk, so the repairs belong together; the block closes it
        // before the final message appears.
        TUndoStep step;
        bool askedSegments = false, segments = true;
        for (T_Line* line : ShownLinesFromLast()) {
            // Done at the top of the loop so that every continue below leaves the previous line
            // restored before the next is looked at.
            highlight.Release();
            if (line->Closed())
                continue;
            // A line of one vertex or none has no ends to join.
            if (line->Count() < 2)
                continue;
            highlight.Show(*line);
            ZoomToLine(*line);
            if (line->Count() > 2) {
                if (!CloseLineDialog(*line, highlight))
                    break;
                continue;
            }
            // The question comes up only when the first two-vertex line is met, and its answer
            // holds for the rest of the run.
            if (!askedSegments) {
                askedSegments = true;
                segments = Prompt().AskYesNo(QStringLiteral("Czy chcesz kontrolować także odcinki?"));
            }
            if (!segments)
                continue;
            const auto a = Prompt().AskYesNoAbort(QStringLiteral("Ta linia jest odcinkiem (%1-%2), usunąć ją?")
                                                      .arg(NumberAt(line->GetPoint(0)), NumberAt(line->GetPoint(1))));
            if (a == UserPrompt::Answer::Abort)
                break;
            if (a == UserPrompt::Answer::Yes) {
                // The line is erased and taken out of the list in its own colours. Because Gone is
                // set, the highlight has dropped its pointer by the time the line is deleted
                // below.
                highlight.Plain(
                    [&] {
                        DrawOnScreen(*line, true);
                        MapObjects->Remove(line);
                    },
                    true);
                delete line;
            }
        }
        // Reached after an abort too, so the last line shown is redrawn without its highlight.
        highlight.End();
    }
    MapModified = true;
    Prompt().Message(CheckEndText);
}

// --- Crossings and small angles ---------------------------------------------

namespace {

// The walk only looks at lines, so it needs no undo step. It stops at the first no, leaving the
// view on the line that was being shown.
void WalkLines(bool ClosedOnly, bool (*Test)(const T_Line&), const QString& Question)
{
    Unselect();
    TLineHighlight highlight;
    for (T_Line* line : ShownLinesFromLast()) {
        highlight.Release();
        if (ClosedOnly && !line->Closed())
            continue;
        if (!Test(*line))
            continue;
        highlight.Show(*line);
        ZoomToLine(*line);
        if (!Prompt().AskYesNo(Question))
            break;
    }
    highlight.End();
    Prompt().Message(CheckEndText);
}

} // namespace

void FindSelfCrossingLines()
{
    WalkLines(false, HasCrossingSides, QStringLiteral("Boki tej linii przecinają się. Szukać następnej?"));
}

void FindSmallAngles()
{
    // Closed lines only, because HasSmallAngle takes vertex 1 as the one that follows the last
    // vertex.
    WalkLines(true, HasSmallAngle, QStringLiteral("W tej linii występują b.małe kąty. Szukać następnej?"));
}

// --- Adjacency --------------------------------------------------------------

QString AdjacencyHint(bool Saved)
{
    QString hint = QStringLiteral("Boki bez pary są na niebiesko");
    if (!Saved)
        hint += QStringLiteral(" (po przerysowaniu znikną)");
    return hint;
}

void CheckAdjacency()
{
    const std::vector<TSide> sides = SidesOfShownLines();
    const std::vector<TSide> left = UnpairedSides(sides, 0.001);
    if (MapViewport && MapViewport->Canvas) {
        TCanvas& c = *MapViewport->Canvas;
        // The canvas is shared with other drawing, so its pen is put back after the sides are
        // drawn.
        const TPen old = c.Pen;
        c.Pen.Color = HighlightColor;
        c.Pen.Width = 3;
        c.Pen.Style = psSolid;
        c.Pen.Mode = pmCopy;
        for (const TSide& s : left) {
            // The axes swap on screen: map Y gives the horizontal position and map X the vertical
            // one.
            c.MoveTo(MapViewport->t2vy(s.Y1), MapViewport->t2vx(s.X1));
            c.LineTo(MapViewport->t2vy(s.Y2), MapViewport->t2vx(s.X2));
        }
        c.Pen = old;
        if (const auto& h = TopologyView().Repaint)
            h();
    }
    bool saved = false;
    if (!sides.empty() && Prompt().AskYesNo(QStringLiteral("Czy zapisać wyniki kontroli na warstwie TopoCheck?"))) {
        const int layer = FindOrAddLayer(QStringLiteral("TopoCheck"), true, HighlightColor);
        // Without a usable layer nothing is stored, and the hint keeps its warning that the blue
        // sides disappear at the next redraw.
        if (layer >= 0 && MapObjects) {
            for (const TSide& s : left) {
                auto* l = new T_Line(s.X1, s.Y1, unsigned(layer), HighlightColor, 0, 10);
                l->AddPoint(s.X1, s.Y1);
                l->AddPoint(s.X2, s.Y2);
                // Each new line is added inside its own BeginUndo and EndUndo pair.
                if (UndoList)
                    UndoList->BeginUndo();
                MapObjects->Add(l);
                if (UndoList)
                    UndoList->EndUndo();
            }
            saved = true;
        }
    }
    HookHintPanelText(AdjacencyHint(saved));
    // The layer may have just been created, even if there were no sides to put on it, so the layer
    // display is refreshed.
    if (saved) {
        if (const auto& h = TopologyView().ValidateLayers)
            h();
    }
}

std::vector<T_Line*> ShownLinesFromLast(bool ClosedOnly)
{
    std::vector<T_Line*> lines;
    if (!MapObjects)
        return lines;
    for (int i = MapObjects->Count() - 1; i >= 0; --i) {
        T_Node* n = MapObjects->GetItems(i);
        // The type test has to come first, as the casts are valid only for lines. The list holds
        // plain pointers, so a caller that deletes a line must not use its entry again.
        if (n->TypeTag() == otLine && n->Showed() && (!ClosedOnly || static_cast<T_Line*>(n)->Closed()))
            lines.push_back(static_cast<T_Line*>(n));
    }
    return lines;
}
