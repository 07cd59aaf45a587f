#include "ui/picking/ObjectIndex.h"

#include "document/Globals.h"
#include "document/SpatialIndex.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "document/render/View.h"

namespace {

// Marks and boxes a hit test measures in pixels beyond an object's
// extents (symbol handles, rounding of text boxes).
constexpr int PickMarginPixels = 8;

void Collect(double MinX, double MinY, double MaxX, double MaxY, std::vector<int>& Out)
{
    Out.clear();
    if (!MapObjects || !MapViewport)
        return;
    const int pixels = PickMarginPixels + FreeNumberReachPixels();
    MapObjects->Candidates(IndexQueryAround(*MapViewport, MinX, MinY, MaxX, MaxY, pixels), Out);
}

} // namespace

void IndexCandidatesAt(double X, double Y, double Tolerance, std::vector<int>& Out)
{
    Collect(X - Tolerance, Y - Tolerance, X + Tolerance, Y + Tolerance, Out);
}

void IndexCandidatesIn(double MinX, double MinY, double MaxX, double MaxY, std::vector<int>& Out)
{
    Collect(MinX, MinY, MaxX, MaxY, Out);
}
