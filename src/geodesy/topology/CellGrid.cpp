/*
 * Files item numbers under the square cells their boxes touch, so that a query returns only the
 * items near a box. Add collects (cell key, item) pairs, Build packs them once into a hash table
 * of ranges, and Query walks the cells of its box and gathers their ranges. Build has to come
 * before the queries, because pairs still waiting are not searched; a second Build would start
 * from an empty list and drop the packed items. Boxes added after Build go to a separate map that
 * Query also reads.
 */
#include "geodesy/topology/CellGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Cell indices stay near 2^30 at most, so the top bits of a real key are clear and it can never
// equal this all-ones mark.
constexpr std::uint64_t EmptyKey = ~std::uint64_t(0);

} // namespace

TCellGrid::TCellGrid(double MinX, double MinY, double MaxX, double MaxY, double Cell)
{
    // The comparisons are negated so that NaN fails them too, along with inverted bounds; the grid
    // then covers the unit square.
    if (!(MaxX >= MinX) || !(MaxY >= MinY) || !std::isfinite(MinX) || !std::isfinite(MinY) || !std::isfinite(MaxX)
        || !std::isfinite(MaxY)) {
        MinX = MinY = 0;
        MaxX = MaxY = 1;
    }
    const double extent = std::max(MaxX - MinX, MaxY - MinY);
    // The second term keeps each index within its 32-bit half of the key; the last keeps the
    // divisions below from dividing by zero.
    cell_ = std::max({Cell, extent / double(1 << 30), 1e-9});
    ox_ = MinX;
    oy_ = MinY;
    // The added cell holds the upper edge: a width of 10 with cells of 4 gives 2 + 1 = 3 columns,
    // 0 to 2.
    nx_ = std::int64_t((MaxX - MinX) / cell_) + 1;
    ny_ = std::int64_t((MaxY - MinY) / cell_) + 1;
}

std::int64_t TCellGrid::CellX(double X) const
{
    const double c = std::floor((X - ox_) / cell_);
    // Coordinates outside the grid fall into the border cells, which keeps their order, so boxes
    // that overlap out there still share a cell.
    return c < 0 ? 0 : c >= double(nx_) ? nx_ - 1 : std::int64_t(c);
}

std::int64_t TCellGrid::CellY(double Y) const
{
    const double c = std::floor((Y - oy_) / cell_);
    return c < 0 ? 0 : c >= double(ny_) ? ny_ - 1 : std::int64_t(c);
}

void TCellGrid::Add(int Item, double MinX, double MinY, double MaxX, double MaxY)
{
    maxItem_ = std::max(maxItem_, Item);
    const std::int64_t x0 = CellX(MinX), x1 = CellX(MaxX), y0 = CellY(MinY), y1 = CellY(MaxY);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > LargeBoxCells) {
        large_.push_back(Item);
        return;
    }
    for (std::int64_t cx = x0; cx <= x1; ++cx)
        for (std::int64_t cy = y0; cy <= y1; ++cy) {
            if (built_)
                late_[Key(cx, cy)].push_back(Item);
            else
                entries_.emplace_back(Key(cx, cy), Item);
        }
}

std::size_t TCellGrid::Slot(std::uint64_t key) const
{
    std::uint64_t h = key * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    return std::size_t(h) & mask_;
}

void TCellGrid::Build()
{
    // Counting placement: the keys go into an open-addressed table with
    // their counts, the counts become ranges, and the items are placed in
    // the order they were added (no sort).
    std::size_t size = 16;
    // The table keeps at least one free slot, which is what ends the probing loops. 100 entries
    // ask for 125 slots and get 128.
    while (size < entries_.size() + entries_.size() / 4)
        size *= 2;
    mask_ = size - 1;
    keys_.assign(size, EmptyKey);
    begin_.assign(size, 0);
    end_.assign(size, 0);
    std::vector<std::uint32_t> slotOf(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::uint64_t key = entries_[i].first;
        std::size_t s = Slot(key);
        while (keys_[s] != EmptyKey && keys_[s] != key)
            s = (s + 1) & mask_;
        keys_[s] = key;
        ++end_[s];
        slotOf[i] = std::uint32_t(s);
    }
    // end_ holds counts up to here. Counts 2, 0, 3 give begins 0, 2, 2, and the placement below
    // moves the ends to 2, 2, 5.
    std::uint32_t at = 0;
    for (std::size_t s = 0; s < size; ++s) {
        begin_[s] = at;
        at += end_[s];
        end_[s] = begin_[s];
    }
    items_.resize(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i)
        items_[end_[slotOf[i]]++] = entries_[i].second;
    entries_.clear();
    entries_.shrink_to_fit();
    built_ = true;
}

void TCellGrid::Query(double MinX, double MinY, double MaxX, double MaxY, std::vector<int>& Out, bool Unique) const
{
    const std::size_t start = Out.size();
    const std::int64_t x0 = CellX(MinX), x1 = CellX(MaxX), y0 = CellY(MinY), y1 = CellY(MaxY);
    // The list is already ascending and free of repeats, so it needs no sorting, but it also names
    // numbers below maxItem_ that were never added.
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > LargeQueryCells) {
        for (int i = 0; i <= maxItem_; ++i)
            Out.push_back(i);
        return;
    }
    Out.insert(Out.end(), large_.begin(), large_.end());
    for (std::int64_t cx = x0; cx <= x1; ++cx)
        for (std::int64_t cy = y0; cy <= y1; ++cy) {
            const std::uint64_t key = Key(cx, cy);
            if (built_ && !keys_.empty()) {
                for (std::size_t s = Slot(key); keys_[s] != EmptyKey; s = (s + 1) & mask_)
                    if (keys_[s] == key) {
                        Out.insert(Out.end(), items_.begin() + begin_[s], items_.begin() + end_[s]);
                        break;
                    }
            }
            if (!late_.empty()) {
                const auto it = late_.find(key);
                if (it != late_.end())
                    Out.insert(Out.end(), it->second.begin(), it->second.end());
            }
        }
    // Only the part appended by this call is sorted; what the caller already had in Out keeps its
    // place.
    if (Unique) {
        std::sort(Out.begin() + std::ptrdiff_t(start), Out.end());
        Out.erase(std::unique(Out.begin() + std::ptrdiff_t(start), Out.end()), Out.end());
    }
}
