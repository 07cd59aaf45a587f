#include "document/objects/DxfContext.h"

#include "document/Globals.h"
#include "document/tables/PointTable.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "document/Utils.h"
#include "formats/recode/RecodeTable.h"
#include "platform/Cp1250.h"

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
    std::uint64_t k = (std::uint64_t(cx) * 0x9E3779B97F4A7C15ull) ^ std::uint64_t(cy);
    k ^= k >> 29;
    k *= 0xBF58476D1CE4E5B9ull;
    return k ^ (k >> 32);
}

// Most vertices have no point near them: a bit per hashed cell answers
// that from a table small enough to stay in the cache.
constexpr std::uint64_t OccupiedBits = std::uint64_t(1) << 21;

} // namespace

struct DxfExportContext::Index {
    struct Entry {
        std::size_t Order;
        T_Free_Point* Point;
        std::int64_t Cx, Cy;
    };
    std::unordered_map<std::uint64_t, std::vector<Entry>> Cells;
    std::vector<std::uint64_t> Occupied;
    std::unordered_map<int, QString> LineTypes;
    std::unordered_map<unsigned, std::string> Layers;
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
        index_->Occupied.assign(OccupiedBits / 64, 0);
        if (MapObjects) {
            std::size_t order = 0;
            for (T_Node* node : *MapObjects) {
                ++order;
                auto* p = dynamic_cast<T_Free_Point*>(node);
                if (!p)
                    continue;
                const std::int64_t cx = CellOf(p->X), cy = CellOf(p->Y);
                const std::uint64_t key = Key(cx, cy);
                index_->Cells[key].push_back({order, p, cx, cy});
                index_->Occupied[(key % OccupiedBits) / 64] |= std::uint64_t(1) << (key % 64);
            }
        }
    }
    if (!std::isfinite(X) || !std::isfinite(Y))
        return nullptr;
    // The first shown point in map order wins, else the last one found, as
    // the scan of the map decides.
    // The cells the square of +-0.01 m around the place overlaps (one cell
    // either side for safety at the rounding of the division).
    const std::int64_t cx0 = CellOf(X - 0.011), cx1 = CellOf(X + 0.011);
    const std::int64_t cy0 = CellOf(Y - 0.011), cy1 = CellOf(Y + 0.011);
    if (cx1 < cx0 || cx1 - cx0 > 2 || cy1 < cy0 || cy1 - cy0 > 2)
        return ::FreePointAt(X, Y); // beyond any real map: the plain scan
    const Index::Entry* firstShown = nullptr;
    const Index::Entry* last = nullptr;
    for (std::int64_t cx = cx0; cx <= cx1; ++cx) {
        for (std::int64_t cy = cy0; cy <= cy1; ++cy) {
            const std::uint64_t key = Key(cx, cy);
            if (!(index_->Occupied[(key % OccupiedBits) / 64] & (std::uint64_t(1) << (key % 64))))
                continue;
            auto it = index_->Cells.find(key);
            if (it == index_->Cells.end())
                continue;
            for (const Index::Entry& e : it->second) {
                if (e.Cx != cx || e.Cy != cy)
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

const std::string& DxfExportContext::LayerName(unsigned LayerNumber, QString (*Make)(unsigned))
{
    auto it = index_->Layers.find(LayerNumber);
    if (it == index_->Layers.end())
        it = index_->Layers.emplace(LayerNumber, cp1250::encode(Make(LayerNumber)).toStdString()).first;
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
