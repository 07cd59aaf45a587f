#include "document/DxfContext.h"

#include "document/Globals.h"
#include "document/PointTable.h"
#include "document/Tfreept.h"
#include "document/Tobjlist.h"
#include "document/Utils.h"
#include "formats/recode/RecodeTable.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

DxfExportContext* g_current = nullptr;

// Cells twice the search distance wide: a point within 0.01 m of the place
// looked up lies in the place's cell or a neighbour whatever the rounding.
constexpr double CellSize = 0.02;

std::int64_t CellOf(double v)
{
    const double c = std::floor(v / CellSize);
    if (!(c > -4e15 && c < 4e15))
        return 0; // outside any real map; such points fall back to the scan
    return std::int64_t(c);
}

std::uint64_t Key(std::int64_t cx, std::int64_t cy)
{
    return (std::uint64_t(cx) * 0x9E3779B97F4A7C15ull) ^ std::uint64_t(cy);
}

} // namespace

struct DxfExportContext::Index {
    struct Entry {
        std::size_t Order;
        T_Free_Point* Point;
        std::int64_t Cx, Cy;
    };
    std::unordered_map<std::uint64_t, std::vector<Entry>> Cells;
    std::unordered_map<int, QString> LineTypes;
    bool Built = false;
};

DxfExportContext::DxfExportContext()
    : index_(std::make_unique<Index>())
{
}

DxfExportContext::~DxfExportContext() = default;

T_Free_Point* DxfExportContext::FreePointAt(double X, double Y)
{
    if (!index_->Built) {
        index_->Built = true;
        if (MapObjects) {
            std::size_t order = 0;
            for (T_Node* node : *MapObjects) {
                ++order;
                auto* p = dynamic_cast<T_Free_Point*>(node);
                if (!p)
                    continue;
                const std::int64_t cx = CellOf(p->X), cy = CellOf(p->Y);
                index_->Cells[Key(cx, cy)].push_back({order, p, cx, cy});
            }
        }
    }
    if (!std::isfinite(X) || !std::isfinite(Y))
        return nullptr;
    // The first shown point in map order wins, else the last one found, as
    // the scan of the map decides.
    const std::int64_t cx = CellOf(X), cy = CellOf(Y);
    const Index::Entry* firstShown = nullptr;
    const Index::Entry* last = nullptr;
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
            auto it = index_->Cells.find(Key(cx + dx, cy + dy));
            if (it == index_->Cells.end())
                continue;
            for (const Index::Entry& e : it->second) {
                if (e.Cx != cx + dx || e.Cy != cy + dy)
                    continue;
                if (std::fabs(e.Point->X - X) > 0.01 || std::fabs(e.Point->Y - Y) > 0.01)
                    continue;
                if (e.Point->Showed() && (!firstShown || e.Order < firstShown->Order))
                    firstShown = &e;
                if (!last || e.Order > last->Order)
                    last = &e;
            }
        }
    }
    if (firstShown)
        return firstShown->Point;
    return last ? last->Point : nullptr;
}

const QString& DxfExportContext::LineTypeName(int LineCode)
{
    auto it = index_->LineTypes.find(LineCode);
    if (it == index_->LineTypes.end())
        it = index_->LineTypes.emplace(LineCode, DxfSafeName(RecodeLineCode(QString::number(LineCode)))).first;
    return it->second;
}

DxfExportContext* CurrentDxfExport()
{
    return g_current;
}

DxfExportScope::DxfExportScope()
    : previous_(g_current)
{
    g_current = &context_;
}

DxfExportScope::~DxfExportScope()
{
    g_current = previous_;
}
