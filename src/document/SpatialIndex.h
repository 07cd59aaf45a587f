#pragma once
// A uniform grid over the extents of a list's objects. Drawing and picking
// ask it which objects can paint on, or be hit in, a terrain window; the
// object list turns its answer into list positions, so callers still visit
// objects in list order and see exactly what a full scan would show them.
//
// An object's own box is not always where it paints: texts reach from their
// anchor as far as their letters (a size in font units, scaled by the map
// scale), the number labels of free points by their offsets on paper, and
// small marks by a few pixels. Each entry keeps those reaches beside its
// box and a query states what they are worth in terrain metres; an object
// reaches as far as they add up to.
#include "platform/LargeBlocks.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class T_Node;
class T_Viewport;

// What an object needs from the index.
struct TIndexBox {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    float Font = 0;   // font units (points of paper at the map scale)
    float Paper = 0;  // millimetres of paper
    float Pixels = 0; // pixels of the device
};

// A question: the window and what one unit of each reach is worth.
struct TIndexQuery {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    double FontUnit = 0;  // terrain metres per font unit
    double PaperUnit = 0; // terrain metres per millimetre of paper
    double PixelUnit = 0; // terrain metres per pixel
    double Margin = 0;    // terrain metres added to every reach
};

// The box and reaches of an object; false when the index cannot bound it
// (rasters, embedded documents, classes it does not know, texts in
// scripts it cannot measure cheaply): such objects meet every window.
bool IndexBoxOf(T_Node& Node, TIndexBox& Box);
// Whether the box of every object the index can bound lies inside the
// query's window, but for at most Outside of them: with none outside, an
// index of them would mark every object for it (MeetsAll), which this
// tells without building one.
bool IndexBoxesWithin(const std::vector<T_Node*>& Nodes, const TIndexQuery& Query, std::size_t Outside = 0);
// Changes whenever the glyphs texts are measured by may have changed (the
// stroke font loaded or reloaded): the reaches of texts then no longer hold.
std::uint64_t TextMeasuresVersion();

// A query over the viewport's window (and its canvas, which may be larger)
// widened by Pixels on every side.
TIndexQuery IndexQueryFor(const T_Viewport& Viewport, int Pixels);
// A query over a terrain rectangle judged with the viewport's units.
TIndexQuery IndexQueryAround(const T_Viewport& Viewport, double MinX, double MinY, double MaxX, double MaxY,
                             int Pixels);

// Terrain metres one font unit may take on the viewport: the largest of
// the sizes the text code measures with (points, device pixels).
double FontUnitOn(const T_Viewport& Viewport);

// Whether an object with this box can meet the query's window.
bool IndexBoxMeets(const TIndexBox& Box, const TIndexQuery& Query);

// A grid of grids: level L has square cells of side 2^L times that of
// level 0, and an entry lies in one cell only, on the finest level whose
// cells are as wide as the entry (with its font reach), in the cell of its
// lower-left corner. A query looks, on each level, at the cells whose
// corners could belong to an entry that meets it. Entries are kept whole in
// their cells' order, so a query reads memory in long runs and never visits
// an entry twice.
class TSpatialIndex {
public:
    // Indexes Nodes[i] under Keys[i] in group Groups[i] (a small number the
    // caller gives and Collect sorts by: below MaxGroups). FontUnit is the
    // font unit of the usual view: entries are placed by their reach at it.
    static constexpr unsigned MaxGroups = 8;
    void Build(const std::vector<T_Node*>& Nodes, const std::vector<std::uint32_t>& Keys,
               const std::vector<unsigned char>& Groups, double FontUnit);
    // The object under Key has a new extent; the old entry stays (it only
    // adds a candidate) until the next build.
    void Update(std::uint32_t Key, T_Node& Node, unsigned char Group);
    // Sets bit Key of the group's bitmap for every entry whose object may
    // meet the window (stale entries included). Group g's bitmap is
    // Marks[g * Words] .. Marks[(g + 1) * Words - 1]; keys beyond a bitmap
    // and groups beyond Marks are left out.
    void Collect(const TIndexQuery& Query, std::vector<std::uint64_t>& Marks, std::size_t Words) const;
    // Every entry meets the window (each box lies inside it): Collect
    // would mark every key, and need not be asked.
    bool MeetsAll(const TIndexQuery& Query) const;
    // Entries added since the build that are scanned at every query.
    std::size_t Loose() const { return loose_.size(); }
    std::size_t Entries() const { return count_; }

private:
    struct Entry {
        // Offsets from the grid origin, rounded outwards.
        float MinX, MinY, MaxX, MaxY;
        float Font, Paper, Pixels;
        std::uint32_t Key;
        std::uint8_t Group;
    };
    struct Level {
        double Cell = 1;
        int Nx = 1, Ny = 1;
        // The first of its cells in offsets_; they follow row by row of X.
        std::size_t Base = 0;
    };
    struct KeyGroup {
        std::uint32_t Key;
        std::uint8_t Group;
    };
    static Entry MakeEntry(const TIndexBox& Box, std::uint32_t Key, unsigned char Group, double OriginX,
                           double OriginY);
    static bool Meets(const Entry& E, double MinX, double MinY, double MaxX, double MaxY, const TIndexQuery& Q);
    static int CellOf(double Offset, double Cell, int N);

    double originX_ = 0, originY_ = 0;
    double fontRef_ = 0;
    std::vector<Level> levels_;
    // The entries in cells, the cells of every level one after the other:
    // those of cell c are items_[offsets_[c]] .. items_[offsets_[c + 1] - 1].
    std::vector<std::uint32_t, LargeBlockAllocator<std::uint32_t>> offsets_;
    std::vector<Entry, LargeBlockAllocator<Entry>> items_;
    // Entries too wide for the top level or reaching too many pixels, and
    // entries added since the build, both scanned at every query; keys of
    // objects that meet every window.
    std::vector<Entry> wide_;
    std::vector<Entry> loose_;
    std::vector<KeyGroup> always_;
    // The newest loose entry of each key: an update that changes nothing
    // (a drag re-reads what it moves at every question) adds none.
    std::unordered_map<std::uint32_t, std::uint32_t> lastLoose_;
    // The largest reaches of the entries in cells, beyond what their cells
    // already cover.
    float maxFont_ = 0, maxPaper_ = 0, maxPixels_ = 0;
    // The box of every entry's box.
    std::size_t count_ = 0;
    float allMinX_ = 0, allMinY_ = 0, allMaxX_ = 0, allMaxY_ = 0;
    void Extend(const Entry& E);
};
