#include "formats/ewmapa/FreePointIndex.h"

#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double CellSize = 0.01; // the tolerance: neighbours lie in the 3 x 3 cells around
constexpr double Tolerance = 0.01;

std::int64_t CellNumber(double V)
{
    const double c = std::floor(V / CellSize);
    // Far-away or broken coordinates share the outermost cells; the exact
    // test below still decides.
    if (!(c > -4e18))
        return std::int64_t(-4e18);
    if (!(c < 4e18))
        return std::int64_t(4e18);
    return std::int64_t(c);
}

} // namespace

TFreePointIndex::Cell TFreePointIndex::CellOf(double X, double Y)
{
    return {CellNumber(X), CellNumber(Y)};
}

TFreePointIndex::TFreePointIndex()
{
    if (!MapObjects)
        return;
    for (T_Node* node : *MapObjects) {
        if (!node || node->TypeTag() != otFreePoint)
            continue;
        const auto* p = static_cast<const T_Free_Point*>(node);
        cells_[CellOf(p->X, p->Y)].push_back(std::uint32_t(points_.size()));
        points_.push_back(p);
    }
}

QString TFreePointIndex::NumberAt(double X, double Y) const
{
    if (points_.empty())
        return {};
    found_.clear();
    const Cell c = CellOf(X, Y);
    for (std::int64_t dx = -1; dx <= 1; ++dx)
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
            auto it = cells_.find(Cell{c.x + dx, c.y + dy});
            if (it == cells_.end())
                continue;
            for (std::uint32_t i : it->second) {
                const T_Free_Point* p = points_[i];
                if (std::fabs(p->X - X) <= Tolerance && std::fabs(p->Y - Y) <= Tolerance)
                    found_.push_back(i);
            }
        }
    std::sort(found_.begin(), found_.end());
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
    QString number;
    for (std::uint32_t i : found_) {
        const T_Free_Point* p = points_[i];
        number = p->Number;
        if (p->Showed() && !number.isEmpty())
            break;
    }
    return number;
}
