#pragma once
// A uniform grid of square cells over a set of boxes (segments widened by a
// tolerance, end points), so that the checks that compare every side with
// every other visit only the pairs whose boxes can meet. Cells are never
// smaller than the tolerance the caller works with, so two items closer
// than it always share or neighbour a cell.
#include <cstdint>
#include <unordered_map>
#include <vector>

class TCellGrid {
public:
    // The grid covers the extent; Cell is the cell's side (it grows when the
    // extent would need more than 2^30 cells along an axis).
    TCellGrid(double MinX, double MinY, double MaxX, double MaxY, double Cell);

    // Items added before Build go into the packed cells; items added after
    // it (a side split while the check runs) into a second, growing table.
    // A box of more than LargeBoxCells cells is kept apart and met by every
    // query.
    void Add(int Item, double MinX, double MinY, double MaxX, double MaxY);
    // Room for that many cell entries before Build.
    void Reserve(std::size_t Entries) { entries_.reserve(Entries); }
    void Build();

    // Appends to Out every item whose box shares a cell with the box (an
    // item may come more than once); Out is sorted and without repeats
    // when Unique is set.
    void Query(double MinX, double MinY, double MaxX, double MaxY, std::vector<int>& Out, bool Unique = true) const;

    static constexpr std::int64_t LargeBoxCells = 256;
    // A query over more cells than this answers every item instead.
    static constexpr std::int64_t LargeQueryCells = 4096;

private:
    std::int64_t CellX(double X) const;
    std::int64_t CellY(double Y) const;
    static std::uint64_t Key(std::int64_t cx, std::int64_t cy)
    {
        return std::uint64_t(cx) | (std::uint64_t(cy) << 32);
    }
    std::size_t Slot(std::uint64_t key) const;

    double ox_, oy_, cell_;
    std::int64_t nx_, ny_;
    bool built_ = false;
    // Before Build: (key, item); after: the items sorted by key, and an
    // open-addressed table of the keys with their ranges.
    std::vector<std::pair<std::uint64_t, int>> entries_;
    std::vector<int> items_;
    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> begin_, end_;
    std::size_t mask_ = 0;
    std::vector<int> large_;
    int maxItem_ = -1;
    std::unordered_map<std::uint64_t, std::vector<int>> late_;
};
