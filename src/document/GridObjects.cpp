/*
 * Converts a grid step and arm length on paper into terrain metres through the viewport's scale,
 * then visits the nodes of the visible window, building a cross and a free point at each. Crosses
 * and labels are drawn and then appended to MapObjects; the points are only appended. The global
 * objects must exist first, otherwise nothing is inserted.
 */
#include "document/GridObjects.h"

#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/render/View.h"

#include <cmath>

// The count is written out in the text, so it has to change together with GridObjectsNodeCap.
const char* const GridObjectsCapText = "Wstawianie siatki przerwano po 100000 węzłach.";

namespace {

void AddAndDraw(T_Node* Node)
{
    DrawOnScreen(*Node, false);
    MapObjects->Add(Node);
}

QString Whole(double v)
{
    return QString::asprintf("%0.0f", v);
}

} // namespace

void GridLabelObjects(double X, double Y, double Arm)
{
    if (!MapObjects)
        return;
    TFont font;
    font.Name = QStringLiteral("Arial");
    font.Size = 5;
    T_Text* tx;
    T_Text* ty;
    // For a node at (100, 200) with Arm 2.5, family 0 puts the labels on the arm ends (100, 202.5)
    // and (97.5, 200); other families anchor both at the node.
    if (Cfg.TabelaSymboli == 0) {
        tx = new T_Text(X, Y + Arm, 0, HideBackgroundOff, font, Whole(X), ActiveLayer, ActiveColor);
        ty = new T_Text(X - Arm, Y, 270, HideBackgroundOff, font, Whole(Y), ActiveLayer, ActiveColor);
    } else {
        tx = new T_Text(X, Y, 0, HideBackgroundOff, font, Whole(X), ActiveLayer, ActiveColor);
        ty = new T_Text(X, Y, 90, HideBackgroundOff, font, Whole(Y), ActiveLayer, ActiveColor);
        tx->VertJust = 2;
        ty->VertJust = 2;
    }
    AddAndDraw(tx);
    AddAndDraw(ty);
}

void InsertGridObjects(double GridStep, double GridDim)
{
    if (!MapObjects || !MapViewport || !UndoList)
        return;
    const T_Viewport& v = *MapViewport;
    // At scale 500 a step of 10 gives 500 * 10 / 100 = 50 m, and an arm of 0.5 gives 2.5 m.
    const double a = v.Scale * GridStep / 100;
    const double m = v.Scale * GridDim / 100;
    // A step that is no length would never leave the window.
    if (!(a > 0) || !std::isfinite(a) || !std::isfinite(m))
        return;
    // Nodes lie on whole multiples of the step. Truncation goes towards zero: with a step of 50, a
    // lower edge of 120 starts at 100, one of -120 at -100.
    const double x0 = std::trunc(v.minxw() / a) * a;
    const double y0 = std::trunc(v.minyw() / a) * a;
    if (!std::isfinite(x0) || !std::isfinite(y0))
        return;

    // Every early return stands above this line, so an opened undo step is also closed when the
    // cap ends the loops.
    UndoList->BeginUndo();
    GridLabelObjects(x0, y0, m);
    long long nodes = 0;
    bool capped = false;
    for (long long i = 0; !capped; ++i) {
        const double x = x0 + double(i) * a;
        if (!(x <= v.maxxw()))
            break;
        for (long long j = 0;; ++j) {
            const double y = y0 + double(j) * a;
            if (!(y <= v.maxyw()))
                break;
            auto* alongY = new T_Line(x, y, ActiveLayer, ActiveColor, 0, 1.3);
            alongY->AddPoint(x, y - m);
            alongY->AddPoint(x, y + m);
            AddAndDraw(alongY);
            auto* alongX = new T_Line(x, y, ActiveLayer, ActiveColor, 0, 1.3);
            alongX->AddPoint(x - m, y);
            alongX->AddPoint(x + m, y);
            AddAndDraw(alongX);
            MapObjects->Add(new T_Free_Point(QString(), x, y, 0, QString(), ActiveLayer, ActiveColor));
            // A row longer than the cap stops inside it: the window may
            // hold far more nodes than memory.
            if (++nodes > GridObjectsNodeCap) {
                capped = true;
                break;
            }
        }
        if (nodes > GridObjectsNodeCap)
            capped = true;
    }
    UndoList->EndUndo();
    if (capped)
        HookHintPanelText(QString::fromUtf8(GridObjectsCapText));
}
