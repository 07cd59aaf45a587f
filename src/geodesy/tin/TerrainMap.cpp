/*
 * Ties the terrain model and the contour lines to the map. Start-up creates the model and puts the
 * masking function into the document's hooks, and shutdown undoes both. The mesh is drawn straight
 * from the triangulation, while labelling, smoothing and masking walk MapObjects and pick out
 * lines by their type; for the first two, a line counts as a contour when it has a height. Map
 * changes are drawn at once if there is a view and are made without drawing if there is none.
 * Labelling and smoothing open their own undo step, but masking opens none and leaves that to its
 * caller.
 */
#include "geodesy/tin/TerrainMap.h"

#include "document/DocumentHooks.h"
#include "document/io/Format.h"
#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/LineGeometry.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/render/Splines.h"
#include "document/render/View.h"
#include "geodesy/tin/Trian.h"

#include <cmath>
#include <memory>

void InstallTerrainModel()
{
    InitTriangulation();
    DocumentHooks().MaskLinesInside = [](T_Line& Outline) { MaskLinesInside(Outline); };
}

void UninstallTerrainModel()
{
    DocumentHooks().MaskLinesInside = nullptr;
    FreeTriangulation();
}

void DrawTriangulation(bool Erase)
{
    if (!Triangulation || !MapViewport || !MapViewport->Canvas)
        return;
    T_Viewport& v = *MapViewport;
    TCanvas& c = *v.Canvas;
    TViewportStateGuard guard(v, TViewportStateGuard::Pen);
    c.Pen.Mode = pmCopy;
    c.Pen.Color = Erase ? v.BackgroundColor : clBlack;
    c.Pen.Width = 1;
    c.Pen.Style = psSolid;
    const auto& pts = Triangulation->Punkty;
    // The segments that reach the window, drawn in one batch.
    std::vector<QLine> strokes;
    // The map's Y goes to the horizontal screen coordinate and its X to the vertical one, so the
    // pairs are swapped on the way into QLine.
    auto segment = [&](int a, int b) {
        T_Real_Point p{pts[size_t(a)].x, pts[size_t(a)].y, 0}, q{pts[size_t(b)].x, pts[size_t(b)].y, 0};
        if (T_Line::Visible(v, p, q))
            strokes.emplace_back(v.t2vy(p.Y), v.t2vx(p.X), v.t2vy(q.Y), v.t2vx(q.X));
    };
    for (const TTriangle& t : Triangulation->Trojkaty) {
        segment(t[0], t[1]);
        segment(t[0], t[2]);
        segment(t[2], t[1]);
        // Checked once per triangle, which adds up to three segments, so a batch holds at most
        // 4098.
        if (strokes.size() >= 4096) {
            c.DrawLines(strokes.data(), int(strokes.size()));
            strokes.clear();
        }
    }
    if (!strokes.empty())
        c.DrawLines(strokes.data(), int(strokes.size()));
}

int LabelContours(double X1, double Y1, double X2, double Y2)
{
    if (const auto& h = DocumentHooks().HintPanelText)
        h(QString());
    if (const auto& h = DocumentHooks().BusyCursor)
        h(true);
    int made = 0;
    UndoList->BeginUndo();
    const int n = MapObjects->Count();
    for (int i = 0; i < n; ++i) {
        auto* l = dynamic_cast<T_Line*>(MapObjects->GetItems(i));
        if (!l || !l->Showed() || l->Height() == T_Line::NoHeight)
            continue;
        if (LabelMainContoursOnly && l->LineCode != 0)
            continue;
        // Each crossed segment gets its own label, so a contour that winds across the picked line
        // several times is labelled at each crossing.
        for (int k = 0; k + 1 < l->Count(); ++k) {
            const T_Real_Point pi = l->GetPoint(k), pj = l->GetPoint(k + 1);
            double X, Y;
            if (!SegmentIntersection(X, Y, pi.X, pi.Y, pj.X, pj.Y, X1, Y1, X2, Y2))
                continue;
            double az = AzimuthOfSegment(pi.X, pi.Y, pj.X, pj.Y);
            // The top of the text faces the second picked point.
            if (AngleAtPoint(X, Y, X2, Y2, pj.X, pj.Y) > M_PI)
                az = AzimuthOfSegment(pj.X, pj.Y, pi.X, pi.Y);
            // Turns the azimuth, in radians, into the text's angle in degrees: an azimuth of 0
            // gives 90, and one of a quarter turn gives 0.
            auto* t = new T_Text(X, Y, (M_PI / 2 - az) * 57.29577951308, 181, Cfg.SymbolHeightFont,
                                 FormatHeight(l->Height()), ActiveLayer, ActiveColor);
            t->HorizJust = 1;
            t->VertJust = 1;
            if (MapViewport)
                t->Draw(*MapViewport, false);
            MapObjects->Add(t);
            ++made;
        }
    }
    UndoList->EndUndo();
    if (const auto& h = DocumentHooks().BusyCursor)
        h(false);
    return made;
}

bool SmoothContours(int SmoothFactor, bool Interpolated, int& Skipped)
{
    Skipped = 0;
    bool any = false;
    UndoList->BeginUndo();
    for (int i = 0; i < MapObjects->Count(); ++i) {
        auto* l = dynamic_cast<T_Line*>(MapObjects->GetItems(i));
        if (!l || l->Height() == T_Line::NoHeight)
            continue;
        any = true;
        // The old shape has to be wiped before Smooth changes the vertices; afterwards it could no
        // longer be drawn over.
        if (MapViewport)
            l->Draw(*MapViewport, true);
        bool done = false;
        try {
            done = l->Smooth(SmoothFactor, Interpolated);
        } catch (const ESplineError&) {
            done = false;
        }
        if (!done)
            ++Skipped;
        if (MapViewport)
            l->Draw(*MapViewport, false);
    }
    UndoList->EndUndo();
    return any;
}

// Works in two phases. The loop cuts each line at the outline, adds the pieces to keep and notes
// the originals; these are removed only after the loop, because removing them inside it would
// shift the indices still to be visited. The count is taken beforehand, so the added pieces are
// not cut again.
void MaskLinesInside(T_Line& Outline)
{
    std::vector<T_Line*> marked;
    std::vector<T_Line*> pieces;
    const int n = MapObjects->Count();
    for (int i = 0; i < n; ++i) {
        auto* l = dynamic_cast<T_Line*>(MapObjects->GetItems(i));
        if (!l || l == &Outline || !l->Editable())
            continue;
        pieces.clear();
        if (SplitLineAtCrossings(Outline, *l, pieces)) {
            if (MapViewport)
                l->Draw(*MapViewport, true);
            marked.push_back(l);
            for (T_Line* p : pieces) {
                std::unique_ptr<T_Line> piece(p);
                if (piece->Count() < 2)
                    continue;
                // A piece has been cut at the outline's crossings, so one point tells its side.
                // The middle of its first segment is used because an end of the piece may lie on
                // the outline itself.
                const T_Real_Point a = piece->GetPoint(0), b = piece->GetPoint(1);
                if (Outline.Inside((a.X + b.X) / 2, (a.Y + b.Y) / 2, false))
                    continue; // freed
                // Cutting a filled closed line leaves open pieces, which have no area to fill.
                if (piece->BrushStyle != lfNone && !piece->Closed())
                    piece->BrushStyle = lfNone;
                piece->SetExtends();
                T_Line* kept = piece.release();
                MapObjects->Add(kept);
                if (MapViewport)
                    kept->Draw(*MapViewport, false);
            }
        } else if (LineInsideLine(Outline, *l, true)) {
            if (MapViewport)
                l->Draw(*MapViewport, true);
            marked.push_back(l);
        }
    }
    // The undo step keeps copies of its own.
    for (T_Line* l : marked) {
        MapObjects->Remove(l);
        delete l;
    }
}
