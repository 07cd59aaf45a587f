// The terrain model's point file on arbitrary bytes, and the triangulation
// of what it yields. Besides the sanitizers' findings it checks that only
// finite coordinates are read and that every triangle names three distinct
// points of the model, no more of them than the plane allows, none over
// another.
#include "FuzzSupport.h"
#include "geodesy/tin/Trian.h"

#include <QFile>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <utility>

namespace {

// Enough points for every case of the cavity search, few enough that a run
// stays short.
constexpr std::size_t MaxPointsToTriangulate = 400;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString name = FuzzFilePath("punkty.txt");
    {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Fail("the temporary file cannot be written");
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    TTriangulation t;
    try {
        t = TTriangulation::CreateFromFile(name);
    } catch (const std::runtime_error&) {
        return 0;
    }
    for (const TTrianPoint& p : t.Punkty)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            Fail("a point read with a coordinate that is no number");
    if (t.Punkty.size() > MaxPointsToTriangulate)
        return 0;
    t.RemoveDuplicates();
    t.MergeSameXY();
    if (t.Make() != TTriangulation::MakeResult::Done)
        return 0;
    const int n = int(t.Punkty.size());
    // Triangles stored turning one way never share an edge in the same
    // direction unless they overlap.
    std::set<std::pair<int, int>> directed;
    for (const TTriangle& tr : t.Trojkaty) {
        for (int v : tr)
            if (v < 0 || v >= n)
                Fail("a triangle names a point that is not in the model");
        if (tr[0] == tr[1] || tr[1] == tr[2] || tr[0] == tr[2])
            Fail("a triangle names one point twice");
        for (int k = 0; k < 3; ++k)
            if (!directed.insert({tr[size_t(k)], tr[size_t(k + 1) % 3]}).second)
                Fail("two triangles on the same side of an edge");
    }
    if (n >= 3 && t.Trojkaty.size() > std::size_t(2 * n))
        Fail("more triangles than a plane triangulation of the points can have");
    return 0;
}
