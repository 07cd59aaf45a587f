#include "document/Tobjlist.h"

#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/SpatialIndex.h"
#include "document/TBlocks.h"
#include "document/Tline.h"
#include "document/Tnode.h"
#include "document/Tstlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

T_Node* EditedLine = nullptr;

namespace {

bool IsPass1(int tag) { return tag == otBitMap || tag == otOle || tag == otRtf; }
bool IsPass2(int tag) { return tag == otLine || tag == otArc; }
bool IsPass3(int tag) { return tag == otSymbol; }
bool IsPass4(int tag) { return tag == otText || tag == otMemo || tag == otFreePoint; }

constexpr std::size_t PrefetchDistance = 8;

// How far, in pixels, drawing may stray beyond what the index knows of an
// object: node markers, selection marks, rounding.
constexpr int DrawMarginPixels = 16;

// The first cache lines of an object: its class, position and, for the
// larger classes, the extents that decide whether it is drawn.
inline void Prefetch(const T_Node* node)
{
#if defined(__GNUC__)
    const char* p = reinterpret_cast<const char*>(node);
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    __builtin_prefetch(p + 128);
    __builtin_prefetch(p + 192);
#else
    (void)node;
#endif
}

// The first vertices of a line.
inline void PrefetchVertices(const T_Node* node)
{
#if defined(__GNUC__)
    if (node->TypeTag() == otLine)
        __builtin_prefetch(static_cast<const T_Line*>(node)->Vertices().data());
#else
    (void)node;
#endif
}

// 1 to 4, 0 for a class drawn in no pass.
unsigned char DrawPassOf(const T_Node* node)
{
    const int tag = node->TypeTag();
    return IsPass1(tag) ? 1 : IsPass2(tag) ? 2 : IsPass3(tag) ? 3 : IsPass4(tag) ? 4 : 0;
}

// A draw that fails skips the object; the picture goes on.
void SafeDraw(T_Node& node, T_Viewport& viewport)
{
    try {
        node.Draw(viewport, false);
    } catch (...) {
    }
}

// Black drawing for monochrome output: the object's colour, and the brush
// of a filled object unless it is white, are black for the draw only.
void DrawMono(T_Node& node, T_Viewport& viewport, bool mono)
{
    if (!mono) {
        SafeDraw(node, viewport);
        return;
    }
    const TColor oldColor = node.PColor;
    TColor* brush = node.FilledBrushColor();
    const TColor oldBrush = brush ? *brush : 0;
    node.PColor = clBlack;
    if (brush && *brush != clWhite)
        *brush = clBlack;
    SafeDraw(node, viewport);
    node.PColor = oldColor;
    if (brush)
        *brush = oldBrush;
}

} // namespace

void DrawOnScreen(T_Node& Node, bool Erase)
{
    if (!MapViewport || !MapViewport->Canvas)
        return;
    try {
        Node.Draw(*MapViewport, Erase);
    } catch (...) {
    }
}

namespace {
// Bumped by every change of any list's membership or order.
std::uint64_t listChanges = 1;
} // namespace

std::uint64_t T_Object_List::Changes()
{
    return listChanges;
}

T_Object_List::T_Object_List()
{
    ++listChanges;
}

T_Object_List::~T_Object_List()
{
    RemoveList();
}

bool T_Object_List::Recorded() const
{
    return this == MapObjects;
}

T_Node* T_Object_List::GetItems(int Index) const
{
    if (Index < 0)
        return nullptr;
    if (Index >= Count())
        throw std::out_of_range("T_Object_List::GetItems: index out of range");
    return List[std::size_t(Index)];
}

int T_Object_List::Add(T_Node* Item)
{
    if (!Item)
        return 0;
    const bool valid = PassesValid();
    const bool live = IndexLive();
    List.push_back(Item);
    ++listChanges;
    if (valid)
        passes_.push_back(DrawPassOf(Item));
    if (live) {
        Item->ListKey = nextKey_++;
        keys_.push_back(Item->ListKey);
        reshaped_.push_back(Item->ListKey);
    }
    Item->SetExtends();
    if (groupsKnown_)
        groups_.insert(Item->GroupIndex);
    if (Recorded()) {
        if (UndoList)
            UndoList->Add(Item, udInsert);
        MapModified = true;
    }
    return Count() - 1;
}

int T_Object_List::Remove(T_Node* Item)
{
    if (!Item)
        return 0;
    const auto it = std::find(List.begin(), List.end(), Item);
    if (it == List.end())
        return -1;
    const int index = int(it - List.begin());
    if (PassesValid())
        passes_.erase(passes_.begin() + index);
    else
        passes_.clear();
    if (IndexLive()) {
        keys_.erase(keys_.begin() + index);
        ++removed_;
    } else {
        DropIndex();
    }
    List.erase(it);
    ++listChanges;
    if (Recorded()) {
        if (UndoList)
            UndoList->Add(Item, udDelete);
        MapModified = true;
    }
    if (EditedLine == Item)
        EditedLine = nullptr;
    return index;
}

void T_Object_List::RemoveSelectedNode()
{
    const bool recorded = Recorded();
    if (recorded && UndoList)
        UndoList->BeginUndo();
    RemoveWhere([](T_Node& Node) { return Node.Selected; });
    if (recorded && UndoList)
        UndoList->EndUndo();
}

int T_Object_List::RemoveWhere(const std::function<bool(T_Node&)>& Pick)
{
    const bool recorded = Recorded();
    const bool valid = PassesValid();
    const bool live = IndexLive();
    std::size_t kept = 0;
    int removed = 0;
    for (std::size_t i = 0; i < List.size(); ++i) {
        T_Node* node = List[i];
        if (!Pick(*node)) {
            if (valid)
                passes_[kept] = passes_[i];
            if (live)
                keys_[kept] = keys_[i];
            List[kept++] = node;
            continue;
        }
        ++removed_;
        ++removed;
        if (recorded) {
            DrawOnScreen(*node, true);
            if (UndoList)
                UndoList->Add(node, udDelete);
            MapModified = true;
        }
        if (EditedLine == node)
            EditedLine = nullptr;
        delete node;
    }
    if (removed == 0)
        return 0;
    List.resize(kept);
    ++listChanges;
    passes_.resize(valid ? kept : 0);
    if (live)
        keys_.resize(kept);
    else
        DropIndex();
    return removed;
}

void T_Object_List::Reorder(std::vector<T_Node*> Order)
{
    if (Order.size() != List.size())
        return;
    List.swap(Order);
    passes_.clear();
    DropIndex();
    ++listChanges;
}

void T_Object_List::UnselectAll()
{
    for (T_Node* node : List) {
        if (!node->Selected)
            continue;
        DrawOnScreen(*node, true);
        node->Selected = false;
        DrawOnScreen(*node, false);
    }
}

std::unordered_set<int>& T_Object_List::GroupsInUse()
{
    if (!groupsKnown_) {
        groups_.clear();
        for (const T_Node* node : List)
            groups_.insert(node->GroupIndex);
        groupsKnown_ = true;
    }
    return groups_;
}

void T_Object_List::NoteGroup(int Group)
{
    if (groupsKnown_)
        groups_.insert(Group);
}

void T_Object_List::RemoveList()
{
    ++listChanges;
    groups_.clear();
    groupsKnown_ = false;
    passes_.clear();
    DropIndex();
    // Freed in the order they were made, the objects of a map read from a
    // file go back to the allocator as it lays them out (from the last,
    // every free merged with the heap's top and gave memory back to the
    // system piece by piece); the next objects are fetched ahead, since a
    // large map is far out of the cache.
    std::vector<T_Node*> nodes;
    nodes.swap(List);
    if (EditedLine && std::find(nodes.begin(), nodes.end(), EditedLine) != nodes.end())
        EditedLine = nullptr;
    const std::size_t n = nodes.size();
    constexpr std::size_t Ahead = 8;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + Ahead < n)
            __builtin_prefetch(nodes[i + Ahead]);
        delete nodes[i];
    }
}

T_Object_List* T_Object_List::Duplicate() const
{
    auto* copy = new T_Object_List;
    for (T_Node* node : List) {
        if (T_Node* d = node->Duplicate())
            copy->List.push_back(d);
    }
    for (T_Node* node : copy->List)
        node->SetExtends();
    return copy;
}

void T_Object_List::TakeOut(const std::function<bool(const T_Node*)>& Pick, std::vector<T_Node*>& Out,
                            unsigned RedoLevel)
{
    const bool valid = PassesValid();
    const bool live = IndexLive();
    std::size_t kept = 0;
    bool changed = false;
    for (std::size_t i = 0; i < List.size(); ++i) {
        T_Node* node = List[i];
        if (!Pick(node)) {
            if (valid)
                passes_[kept] = passes_[i];
            if (live)
                keys_[kept] = keys_[i];
            List[kept++] = node;
            continue;
        }
        ++removed_;
        DrawOnScreen(*node, true);
        if (RedoLevel != 0)
            node->RedoLevel = RedoLevel;
        if (EditedLine == node)
            EditedLine = nullptr;
        Out.push_back(node);
        changed = true;
    }
    List.resize(kept);
    passes_.resize(valid ? kept : 0);
    if (live)
        keys_.resize(kept);
    else
        DropIndex();
    if (changed)
        ++listChanges;
    if (changed && Recorded())
        MapModified = true;
}

void T_Object_List::PutBack(T_Node* Item)
{
    if (!Item)
        return;
    const bool valid = PassesValid();
    const bool live = IndexLive();
    List.push_back(Item);
    ++listChanges;
    if (valid)
        passes_.push_back(DrawPassOf(Item));
    if (live) {
        Item->ListKey = nextKey_++;
        keys_.push_back(Item->ListKey);
        reshaped_.push_back(Item->ListKey);
    }
    if (groupsKnown_)
        groups_.insert(Item->GroupIndex);
    Item->SetExtends();
    if (Recorded())
        MapModified = true;
    DrawOnScreen(*Item, false);
}

void T_Object_List::DrawEvery(T_Viewport& Viewport, bool Mono)
{
    const std::size_t n = List.size();
    // Each pass touches only its own objects (a map of a million lines is
    // otherwise walked four times).
    const std::vector<unsigned char>& pass = passes_;
    bool any[5] = {false, false, false, false, false};
    for (unsigned char p : pass)
        any[p] = true;
    const bool hideRasters = HookHideRasterBtnDown();
    if (any[1]) {
        for (std::size_t i = 0; i < n; ++i) {
            if (pass[i] == 1 && !(hideRasters && List[i]->TypeTag() == otBitMap))
                SafeDraw(*List[i], Viewport);
        }
    }
    for (unsigned char p : {2, 3}) {
        if (!any[p])
            continue;
        for (std::size_t i = 0; i < n; ++i) {
            // Most objects of a large map lie outside the window and cost
            // only the reading of their extents: fetching the objects ahead
            // lets those reads overlap.
            if (i + PrefetchDistance < n)
                Prefetch(List[i + PrefetchDistance]);
            if (pass[i] == p)
                DrawMono(*List[i], Viewport, Mono);
        }
    }
    const bool nodes = HookShowNodesBtnDown() && !HookPrinterPrinting();
    if (!nodes && !any[4])
        return;
    for (std::size_t i = 0; i < n; ++i) {
        T_Node* node = List[i];
        if (nodes) {
            try {
                node->DrawNodes(Viewport);
            } catch (...) {
            }
        }
        if (pass[i] == 4)
            DrawMono(*node, Viewport, Mono);
    }
}

void T_Object_List::DrawObjects(T_Viewport& Viewport, bool Mono)
{
    const std::size_t n = List.size();
    if (!PassesValid()) {
        passes_.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            passes_[i] = DrawPassOf(List[i]);
    }
    if (!Recorded()) {
        DrawEvery(Viewport, Mono);
        return;
    }
    // Node markers, selection marks and the rounding of text boxes reach a
    // few pixels beyond the objects' extents.
    Candidates(IndexQueryFor(Viewport, DrawMarginPixels), visit_);
    const std::vector<int> visit = std::move(visit_);
    visit_.clear();
    const std::vector<unsigned char>& pass = passes_;
    const bool hideRasters = HookHideRasterBtnDown();
    for (int i : visit) {
        if (pass[std::size_t(i)] == 1 && !(hideRasters && List[std::size_t(i)]->TypeTag() == otBitMap))
            SafeDraw(*List[std::size_t(i)], Viewport);
    }
    const std::size_t m = visit.size();
    // The candidates of a small window lie far apart in the list: their
    // entries in the list and in the pass table are fetched before the
    // objects themselves.
    const auto prefetchEntries = [&](std::size_t k) {
#if defined(__GNUC__)
        if (k + 2 * PrefetchDistance < m) {
            const std::size_t j = std::size_t(visit[k + 2 * PrefetchDistance]);
            __builtin_prefetch(&List[j]);
            __builtin_prefetch(&pass[j]);
        }
#else
        (void)k;
#endif
    };
    for (unsigned char p : {2, 3}) {
        for (std::size_t k = 0; k < m; ++k) {
            prefetchEntries(k);
            // As in DrawEvery: the objects ahead are fetched while this one
            // is drawn.
            if (k + PrefetchDistance < m && pass[std::size_t(visit[k + PrefetchDistance])] == p)
                Prefetch(List[std::size_t(visit[k + PrefetchDistance])]);
            // Halfway there the object is at hand, and a line's vertices,
            // read next by its drawing, are fetched too.
            if (p == 2 && k + PrefetchDistance / 2 < m && pass[std::size_t(visit[k + PrefetchDistance / 2])] == 2)
                PrefetchVertices(List[std::size_t(visit[k + PrefetchDistance / 2])]);
            const int i = visit[k];
            if (pass[std::size_t(i)] == p)
                DrawMono(*List[std::size_t(i)], Viewport, Mono);
        }
    }
    const bool nodes = HookShowNodesBtnDown() && !HookPrinterPrinting();
    for (std::size_t k = 0; k < m; ++k) {
        prefetchEntries(k);
        if (k + PrefetchDistance < m && (nodes || pass[std::size_t(visit[k + PrefetchDistance])] == 4))
            Prefetch(List[std::size_t(visit[k + PrefetchDistance])]);
        const int i = visit[k];
        T_Node* node = List[std::size_t(i)];
        if (nodes) {
            try {
                node->DrawNodes(Viewport);
            } catch (...) {
            }
        }
        if (pass[std::size_t(i)] == 4)
            DrawMono(*node, Viewport, Mono);
    }
    // The buffer is kept for the next redraw.
    visit_ = std::move(visit);
}

// --- the spatial index ----------------------------------------------------------

void T_Object_List::DropIndex()
{
    index_.reset();
    keys_.clear();
    reshaped_.clear();
    unsettled_.clear();
    removed_ = 0;
}

int T_Object_List::PositionOfKey(std::uint32_t Key, std::size_t From) const
{
    // Keys asked for rise, so the search gallops on from the last answer.
    std::size_t lo = From, step = 1, hi = From;
    const std::size_t n = keys_.size();
    while (hi < n && keys_[hi] < Key) {
        lo = hi + 1;
        hi += step;
        step *= 2;
    }
    hi = std::min(hi, n);
    const auto it = std::lower_bound(keys_.begin() + std::ptrdiff_t(lo), keys_.begin() + std::ptrdiff_t(hi), Key);
    return int(it - keys_.begin());
}

void T_Object_List::RefreshIndex(double FontUnit)
{
    const std::size_t n = List.size();
    const int scale = MapViewport ? MapViewport->Scale : 0;
    // Symbols take their boxes from the blocks and catalogue of the moment.
    const bool symbolsSame = blocks_ == MapBlocks && blocksGeneration_ == T_Block_List::Generation()
                          && types_ == SymbolTypes && typesGeneration_ == T_Symbol_Type_List::Generation()
                          && scale_ == scale;
    const bool worn = index_
                   && (index_->Loose() > 4096 + n / 8 || removed_ > 4096 + n / 2
                       || nextKey_ > std::uint32_t(2 * n + 65536) || nextKey_ > 0xF0000000u
                       || unsettled_.size() > 65536 + n / 8);
    if (!IndexLive() || !symbolsSame || worn) {
        index_ = std::make_unique<TSpatialIndex>();
        keys_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            keys_[i] = std::uint32_t(i + 1);
            List[i]->ListKey = keys_[i];
        }
        nextKey_ = std::uint32_t(n + 1);
        removed_ = 0;
        reshaped_.clear();
        unsettled_.clear();
        blocks_ = MapBlocks;
        blocksGeneration_ = T_Block_List::Generation();
        types_ = SymbolTypes;
        typesGeneration_ = T_Symbol_Type_List::Generation();
        scale_ = scale;
        index_->Build(List, keys_, FontUnit);
        return;
    }
    const unsigned level = UndoList ? UndoList->UndoLevel : 0;
    std::vector<std::uint32_t> read(reshaped_);
    read.insert(read.end(), unsettled_.begin(), unsettled_.end());
    std::sort(read.begin(), read.end());
    read.erase(std::unique(read.begin(), read.end()), read.end());
    std::size_t from = 0;
    for (std::uint32_t key : read) {
        const int pos = PositionOfKey(key, from);
        from = std::size_t(pos);
        if (from < keys_.size() && keys_[from] == key)
            index_->Update(key, *List[from]);
    }
    // What the running command recorded may still change; what an earlier
    // one did was read once more above and is settled now.
    if (level != unsettledLevel_) {
        unsettled_.clear();
        unsettledLevel_ = level;
    }
    unsettled_.insert(unsettled_.end(), reshaped_.begin(), reshaped_.end());
    std::sort(unsettled_.begin(), unsettled_.end());
    unsettled_.erase(std::unique(unsettled_.begin(), unsettled_.end()), unsettled_.end());
    reshaped_.clear();
}

void T_Object_List::Candidates(const TIndexQuery& Query, std::vector<int>& Out)
{
    Out.clear();
    const std::size_t n = List.size();
    if (!Recorded()) {
        DropIndex();
        Out.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            Out[i] = int(i);
        return;
    }
    RefreshIndex(MapViewport ? FontUnitOn(*MapViewport) : Query.FontUnit);
    if (index_->MeetsAll(Query)) {
        // Zoomed out over the whole map: every object is a candidate.
        Out.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            Out[i] = int(i);
        return;
    }
    marks_.assign(std::size_t(nextKey_) / 64 + 1, 0);
    index_->Collect(Query, marks_);
    std::size_t from = 0;
    for (std::size_t w = 0; w < marks_.size(); ++w) {
        std::uint64_t bits = marks_[w];
        while (bits) {
            const auto key = std::uint32_t(w * 64 + std::size_t(__builtin_ctzll(bits)));
            bits &= bits - 1;
            const int pos = PositionOfKey(key, from);
            from = std::size_t(pos);
            if (from < n && keys_[from] == key)
                Out.push_back(pos);
        }
    }
}

void T_Object_List::Reshaped(const T_Node& Node)
{
    if (!MapObjects || !MapObjects->index_ || Node.ListKey == 0)
        return;
    T_Object_List& list = *MapObjects;
    list.reshaped_.push_back(Node.ListKey);
    // A command that reshapes most of the map is cheaper to index anew.
    if (list.reshaped_.size() > 65536 + list.List.size() / 4)
        list.DropIndex();
}

bool T_Object_List::SnapToGrid(T_Real_Point& Point)
{
    double step = std::fabs(Cfg.SnapGridStep);
    if (!(step > 0) || !std::isfinite(step))
        step = 1;
    Cfg.SnapGridStep = step;
    if (!MapViewport)
        return false;
    T_Viewport& v = *MapViewport;
    const int px = v.t2vx(Point.X);
    const int py = v.t2vy(Point.Y);
    const double x0 = step * std::trunc(v.minx / step);
    const double y0 = step * std::trunc(v.miny / step);
    // Nodes are counted by index, so a step too fine to move a large
    // coordinate still ends the scan.
    constexpr long long limit = 1000000;
    long long visited = 0;
    for (long long i = 0;; ++i) {
        const double x = x0 + double(i) * step;
        if (x > v.maxx)
            break;
        const bool nearRow = std::llabs((long long)v.t2vx(x) - px) < 4;
        for (long long j = 0;; ++j) {
            const double y = y0 + double(j) * step;
            if (y > v.maxy || visited > 2 * limit)
                break;
            ++visited;
            if (nearRow && std::llabs((long long)v.t2vy(y) - py) < 4) {
                Point.X = x;
                Point.Y = y;
                return true;
            }
        }
        if (visited > limit)
            return false;
    }
    return false;
}
