#include "document/Tobjlist.h"

#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/SpatialIndex.h"
#include "document/objects/TBlocks.h"
#include "document/objects/Tline.h"
#include "document/objects/Tnode.h"
#include "document/Progress.h"
#include "document/Tstlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

T_Node* EditedLine = nullptr;

namespace {

bool IsPass1(int tag) { return tag == otBitMap || tag == otOle || tag == otRtf; }
bool IsPass2(int tag) { return tag == otLine || tag == otArc; }
bool IsPass3(int tag) { return tag == otSymbol; }
bool IsPass4(int tag) { return tag == otText || tag == otMemo || tag == otFreePoint; }

constexpr std::size_t PrefetchDistance = 8;

// Drawing passes 0 (classes drawn in no pass) to 4: the groups of the
// index's bitmaps.
constexpr unsigned PassGroups = 5;
constexpr unsigned AllPasses = (1u << PassGroups) - 1;

// The list positions, ascending, of the keys marked in the bitmaps of the
// passes in Passes (Marks as the index fills them: PassGroups bitmaps one
// after the other); with Tagged, whether each is marked for pass Tag. Until
// an object leaves the list, the keys are the positions plus one (Dense);
// else Position finds a key's place, searching on from a place before it,
// and keys no longer in the list are left out.
template <class PositionOf>
void MarkedPositions(const std::vector<std::uint64_t>& Marks, unsigned Passes, std::size_t Count,
                     const std::vector<std::uint32_t>& Keys, bool Dense, const PositionOf& Position,
                     std::vector<int>& Out, unsigned Tag, std::vector<unsigned char>* Tagged)
{
    Out.clear();
    if (Tagged)
        Tagged->clear();
    const std::size_t words = Marks.size() / PassGroups;
    std::size_t from = 0;
    for (std::size_t w = 0; w < words; ++w) {
        std::uint64_t bits = 0;
        for (unsigned g = 0; g < PassGroups; ++g) {
            if (Passes >> g & 1)
                bits |= Marks[g * words + w];
        }
        if (!bits)
            continue;
        const std::uint64_t tags = Tagged ? Marks[Tag * words + w] : 0;
        while (bits) {
            const unsigned bit = unsigned(__builtin_ctzll(bits));
            bits &= bits - 1;
            const auto key = std::uint32_t(w * 64 + bit);
            std::size_t pos;
            if (Dense) {
                pos = std::size_t(key) - 1;
                if (key == 0 || pos >= Count)
                    continue;
            } else {
                pos = std::size_t(Position(key, from));
                from = pos;
                if (pos >= Count || Keys[pos] != key)
                    continue;
            }
            Out.push_back(int(pos));
            if (Tagged)
                Tagged->push_back(tags >> bit & 1);
        }
    }
}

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

void T_Object_List::Append(T_Node* Item)
{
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
}

int T_Object_List::Add(T_Node* Item)
{
    if (!Item)
        return 0;
    Append(Item);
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

template <class PickFn, class TakenFn>
std::size_t T_Object_List::Compact(bool Valid, bool Live, PickFn&& Pick, TakenFn&& Taken)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < List.size(); ++i) {
        T_Node* node = List[i];
        if (!Pick(node)) {
            if (Valid)
                passes_[kept] = passes_[i];
            if (Live)
                keys_[kept] = keys_[i];
            List[kept++] = node;
            continue;
        }
        ++removed_;
        Taken(node);
    }
    return kept;
}

void T_Object_List::CutTo(std::size_t Kept, bool Valid, bool Live)
{
    List.resize(Kept);
    passes_.resize(Valid ? Kept : 0);
    if (Live)
        keys_.resize(Kept);
    else
        DropIndex();
}

int T_Object_List::RemoveWhere(const std::function<bool(T_Node&)>& Pick)
{
    const bool recorded = Recorded();
    const bool valid = PassesValid();
    const bool live = IndexLive();
    int removed = 0;
    const std::size_t kept = Compact(valid, live, [&](T_Node* node) { return Pick(*node); }, [&](T_Node* node) {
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
    });
    if (removed == 0)
        return 0;
    ++listChanges;
    CutTo(kept, valid, live);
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
    bool changed = false;
    const std::size_t kept = Compact(valid, live, Pick, [&](T_Node* node) {
        DrawOnScreen(*node, true);
        if (RedoLevel != 0)
            node->RedoLevel = RedoLevel;
        if (EditedLine == node)
            EditedLine = nullptr;
        Out.push_back(node);
        changed = true;
    });
    CutTo(kept, valid, live);
    if (changed)
        ++listChanges;
    if (changed && Recorded())
        MapModified = true;
}

void T_Object_List::PutBack(T_Node* Item)
{
    if (!Item)
        return;
    Append(Item);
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
    const bool nodes = HookShowNodesBtnDown() && !HookPrinterPrinting();
    // Inside a longer piece of work (the open of a map) the bar follows
    // the passes over the list, the last (texts and points, most of the
    // work of a labelled map) included; an ordinary redraw shows none.
    std::optional<TProgressCounter> progress;
    if (ProgressStepActive())
        progress.emplace(double(n) * (any[1] + any[2] + any[3] + (nodes || any[4])));
    double visited = 0;
    const auto passDone = [&] {
        visited += double(n);
        if (progress)
            progress->Done(visited);
    };
    if (any[1]) {
        for (std::size_t i = 0; i < n; ++i) {
            if (pass[i] == 1 && !(hideRasters && List[i]->TypeTag() == otBitMap))
                SafeDraw(*List[i], Viewport);
        }
        passDone();
    }
    for (unsigned char p : {2, 3}) {
        if (!any[p])
            continue;
        for (std::size_t i = 0; i < n; ++i) {
            if (progress && (i & 0xFFFF) == 0)
                progress->Done(visited + double(i));
            // Most objects of a large map lie outside the window and cost
            // only the reading of their extents: fetching the objects of
            // this pass ahead lets those reads overlap; halfway there a
            // line is at hand and its vertices are fetched too.
            if (i + PrefetchDistance < n && pass[i + PrefetchDistance] == p)
                Prefetch(List[i + PrefetchDistance]);
            if (p == 2 && i + PrefetchDistance / 2 < n && pass[i + PrefetchDistance / 2] == 2)
                PrefetchVertices(List[i + PrefetchDistance / 2]);
            if (pass[i] == p)
                DrawMono(*List[i], Viewport, Mono);
        }
        passDone();
    }
    if (!nodes && !any[4])
        return;
    for (std::size_t i = 0; i < n; ++i) {
        if (progress && (i & 0xFFFF) == 0)
            progress->Done(visited + double(i));
        if (i + PrefetchDistance < n && (nodes || pass[i + PrefetchDistance] == 4))
            Prefetch(List[i + PrefetchDistance]);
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
    const TIndexQuery query = IndexQueryFor(Viewport, DrawMarginPixels);
    if (!IndexLive() && IndexBoxesWithin(List, query, List.size() / 32)) {
        // Zoomed out over the whole map, as after a map is opened: the
        // index is built when a window first needs it, not for a drawing
        // that visits every object, or all but a few, anyway (a map's
        // stored window leaves out the texts and symbols that reach over
        // its edge). Those few are drawn too, clipped to the surface.
        DrawEvery(Viewport, Mono);
        return;
    }
    RefreshIndex(MapViewport ? FontUnitOn(*MapViewport) : query.FontUnit);
    if (index_->MeetsAll(query)) {
        // Zoomed out over the whole map.
        DrawEvery(Viewport, Mono);
        return;
    }
    const std::size_t words = std::size_t(nextKey_) / 64 + 1;
    marks_.assign(PassGroups * words, 0);
    index_->Collect(query, marks_, words);
    // Each pass visits its own candidates, in list order: the index sorts
    // them by pass, so neither the list nor the pass table is read for a
    // candidate of another pass. The candidates of a small window lie far
    // apart in the list; their entries are read in one run of independent
    // loads before the objects are met. The buffers are kept for the next
    // redraw (taken, so that a drawing within a drawing has its own).
    static std::vector<T_Node*> keptNodes;
    static std::vector<unsigned char> keptTags;
    std::vector<T_Node*> drawn = std::move(keptNodes);
    std::vector<unsigned char> tagged = std::move(keptTags);
    std::vector<int> positions = std::move(visit_);
    const auto position = [this](std::uint32_t Key, std::size_t From) { return PositionOfKey(Key, From); };
    const auto gather = [&](unsigned Passes, unsigned Tag, std::vector<unsigned char>* Tags) {
        MarkedPositions(marks_, Passes, List.size(), keys_, removed_ == 0, position, positions, Tag, Tags);
        drawn.resize(positions.size());
        for (std::size_t k = 0; k < positions.size(); ++k)
            drawn[k] = List[std::size_t(positions[k])];
    };
    const bool hideRasters = HookHideRasterBtnDown();
    gather(1u << 1, 0, nullptr);
    for (T_Node* node : drawn) {
        if (!(hideRasters && node->TypeTag() == otBitMap))
            SafeDraw(*node, Viewport);
    }
    for (unsigned p : {2u, 3u}) {
        gather(1u << p, 0, nullptr);
        const std::size_t m = drawn.size();
        for (std::size_t k = 0; k < m; ++k) {
            // The objects ahead are fetched while this one is drawn; halfway
            // there a line is at hand, and its vertices, read next by its
            // drawing, are fetched too.
            if (k + PrefetchDistance < m)
                Prefetch(drawn[k + PrefetchDistance]);
            if (p == 2 && k + PrefetchDistance / 2 < m)
                PrefetchVertices(drawn[k + PrefetchDistance / 2]);
            DrawMono(*drawn[k], Viewport, Mono);
        }
    }
    // Node markers are drawn for every candidate, in list order among the
    // objects of the last pass.
    const bool nodes = HookShowNodesBtnDown() && !HookPrinterPrinting();
    if (nodes)
        gather(AllPasses, 4, &tagged);
    else
        gather(1u << 4, 0, nullptr);
    const std::size_t m = drawn.size();
    for (std::size_t k = 0; k < m; ++k) {
        if (k + PrefetchDistance < m)
            Prefetch(drawn[k + PrefetchDistance]);
        T_Node* node = drawn[k];
        if (nodes) {
            try {
                node->DrawNodes(Viewport);
            } catch (...) {
            }
        }
        if (!nodes || tagged[k])
            DrawMono(*node, Viewport, Mono);
    }
    visit_ = std::move(positions);
    keptNodes = std::move(drawn);
    keptTags = std::move(tagged);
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
    // Texts take their reaches from the glyphs of the moment.
    const std::uint64_t measures = TextMeasuresVersion();
    const bool worn = index_
                   && (index_->Loose() > 4096 + n / 8 || removed_ > 4096 + n / 2
                       || nextKey_ > std::uint32_t(2 * n + 65536) || nextKey_ > 0xF0000000u
                       || unsettled_.size() > 65536 + n / 8);
    if (!IndexLive() || !symbolsSame || measures_ != measures || worn) {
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
        measures_ = measures;
        index_->Build(List, keys_, passes_, FontUnit);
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
            index_->Update(key, *List[from], passes_[from]);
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
    const auto all = [&] {
        Out.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            Out[i] = int(i);
    };
    if (!Recorded()) {
        DropIndex();
        all();
        return;
    }
    if (!PassesValid()) {
        passes_.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            passes_[i] = DrawPassOf(List[i]);
    }
    RefreshIndex(MapViewport ? FontUnitOn(*MapViewport) : Query.FontUnit);
    if (index_->MeetsAll(Query)) {
        // Zoomed out over the whole map: every object is a candidate.
        all();
        return;
    }
    // A bitmap of keys for each drawing pass, one after the other.
    const std::size_t words = std::size_t(nextKey_) / 64 + 1;
    marks_.assign(PassGroups * words, 0);
    index_->Collect(Query, marks_, words);
    const auto position = [this](std::uint32_t Key, std::size_t From) { return PositionOfKey(Key, From); };
    MarkedPositions(marks_, AllPasses, n, keys_, removed_ == 0, position, Out, 0, nullptr);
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
