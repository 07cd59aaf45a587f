#pragma once
// The free points of the map by place, built once for a run of look-ups
// (an export asks at every vertex): answers as FreePointNumberAt does, the
// points within 0.01 m in both coordinates taken in list order, without a
// scan of the map per question. Valid while the map's points stay as they
// were when it was built.
#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

class T_Free_Point;

class TFreePointIndex {
public:
    // The free points of MapObjects.
    TFreePointIndex();
    // The number FreePointNumberAt gives for (X, Y).
    QString NumberAt(double X, double Y) const;

private:
    struct Cell {
        std::int64_t x, y;
        bool operator==(const Cell&) const = default;
    };
    struct CellHash {
        std::size_t operator()(const Cell& c) const
        {
            return std::hash<std::int64_t>()(c.x * 0x9E3779B97F4A7C15LL ^ c.y);
        }
    };
    static Cell CellOf(double X, double Y);
    std::vector<const T_Free_Point*> points_; // list order
    std::unordered_map<Cell, std::vector<std::uint32_t>, CellHash> cells_;
    mutable std::vector<std::uint32_t> found_;
};
