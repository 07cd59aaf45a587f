#include "document/Tundo.h"

#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/Tlayer.h"
#include "document/Tltlist.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/objects/TBlocks.h"
#include "document/objects/Tnode.h"
#include "platform/UserPrompt.h"

#include <QSet>
#include <unordered_map>
#include <new>
#include <utility>

namespace {

void EnableUndoControls(bool on)
{
    if (const auto& h = DocumentHooks().EnableUndo)
        h(on);
}

void EnableRedoControls(bool on)
{
    if (const auto& h = DocumentHooks().EnableRedo)
        h(on);
}

struct BusyCursor {
    BusyCursor()
    {
        if (const auto& h = DocumentHooks().BusyCursor)
            h(true);
    }
    ~BusyCursor()
    {
        if (const auto& h = DocumentHooks().BusyCursor)
            h(false);
    }
};

// An object that came back into the map tells the main window when it is
// selected.
void ReportRestored(T_Node& node)
{
    if (!node.Selected)
        return;
    if (const auto& h = DocumentHooks().SthSelected)
        h(true);
    if (node.TypeTag() == otLine) {
        if (const auto& h = DocumentHooks().EnableLineTools)
            h(node);
    }
}

void FreeAll(std::vector<T_Node*>& list)
{
    while (!list.empty()) {
        delete list.back();
        list.pop_back();
    }
}

// Every list and every Clear gets a history of its own.
std::uint64_t lastHistory = 0;

} // namespace

// --- What a command added beside its objects ---------------------------------

TMapAdditions::~TMapAdditions()
{
    Free();
}

TMapAdditions::TMapAdditions(TMapAdditions&& Other) noexcept
{
    *this = std::move(Other);
}

TMapAdditions& TMapAdditions::operator=(TMapAdditions&& Other) noexcept
{
    if (this == &Other)
        return *this;
    Free();
    layerNumbers_ = std::exchange(Other.layerNumbers_, {});
    blockNames_ = std::exchange(Other.blockNames_, {});
    symbolCodes_ = std::exchange(Other.symbolCodes_, {});
    lineCodes_ = std::exchange(Other.lineCodes_, {});
    layers_ = std::exchange(Other.layers_, {});
    blocks_ = std::exchange(Other.blocks_, {});
    symbolTypes_ = std::exchange(Other.symbolTypes_, {});
    lineTypes_ = std::exchange(Other.lineTypes_, {});
    out_ = std::exchange(Other.out_, false);
    return *this;
}

bool TMapAdditions::Empty() const
{
    return layerNumbers_.empty() && blockNames_.empty() && symbolCodes_.empty() && lineCodes_.empty();
}

void TMapAdditions::Free()
{
    for (T_Layer* l : layers_)
        delete l;
    for (T_Block* b : blocks_)
        delete b;
    for (T_Symbol_Type* t : symbolTypes_)
        delete t;
    for (T_Line_Type* t : lineTypes_)
        delete t;
    layers_.clear();
    blocks_.clear();
    symbolTypes_.clear();
    lineTypes_.clear();
}

void TMapAdditions::TakeOut()
{
    if (out_)
        return;
    out_ = true;
    // Found again by number, name and code: the lists may have been built
    // anew since (the layer manager rebuilds its list on OK).
    if (MapLayers) {
        for (const unsigned number : layerNumbers_) {
            for (int i = MapLayers->Count() - 1; i >= 0; --i) {
                if (MapLayers->Items(i)->Number != number)
                    continue;
                layers_.push_back(MapLayers->Extract(i));
                if (ActiveLayer == number)
                    ActiveLayer = 0;
                break;
            }
        }
    }
    if (MapBlocks && !blockNames_.empty()) {
        QSet<QString> names;
        for (const QString& name : blockNames_)
            names.insert(name.toUpper());
        blocks_ = MapBlocks->TakeOutNamed(names);
    }
    if (SymbolTypes) {
        for (const QString& code : symbolCodes_) {
            if (T_Symbol_Type* t = SymbolTypes->FindType(code)) {
                SymbolTypes->Remove(t);
                symbolTypes_.push_back(t);
            }
        }
    }
    if (LineTypes) {
        // The catalogue does not refuse a repeated code: the entry the
        // command appended is the last of its code.
        for (const int code : lineCodes_) {
            for (int i = LineTypes->Count() - 1; i >= 0; --i) {
                T_Line_Type* t = LineTypes->GetItems(i);
                if (t->Code != code)
                    continue;
                LineTypes->Remove(t);
                lineTypes_.push_back(t);
                break;
            }
        }
    }
}

void TMapAdditions::PutBack()
{
    if (!out_)
        return;
    out_ = false;
    for (T_Layer*& l : layers_) {
        if (MapLayers && !MapLayers->FindNumber(l->Number))
            MapLayers->Add(std::exchange(l, nullptr));
    }
    for (T_Block*& b : blocks_) {
        if (MapBlocks && MapBlocks->Add(b) >= 0)
            b = nullptr;
    }
    for (T_Symbol_Type*& t : symbolTypes_) {
        if (SymbolTypes && SymbolTypes->Add(t) >= 0)
            t = nullptr;
    }
    for (T_Line_Type*& t : lineTypes_) {
        if (LineTypes && !LineTypes->FindLineType(t->Code)) {
            LineTypes->Add(std::exchange(t, nullptr));
        }
    }
    // What the map gained meanwhile in their place stays; they go.
    Free();
}

TMapListsMark::TMapListsMark()
{
    if (MapLayers)
        for (const T_Layer* l : *MapLayers)
            seen_.insert(l);
    if (MapBlocks)
        for (const T_Block* b : *MapBlocks)
            seen_.insert(b);
    if (SymbolTypes)
        for (int i = 0; i < SymbolTypes->Count(); ++i)
            seen_.insert(SymbolTypes->GetItems(i));
    if (LineTypes)
        for (const T_Line_Type* t : *LineTypes)
            seen_.insert(t);
}

TMapAdditions TMapListsMark::Added() const
{
    TMapAdditions a;
    if (MapLayers)
        for (const T_Layer* l : *MapLayers)
            if (!seen_.contains(l))
                a.layerNumbers_.push_back(l->Number);
    if (MapBlocks)
        for (const T_Block* b : *MapBlocks)
            if (!seen_.contains(b))
                a.blockNames_.push_back(b->Name);
    if (SymbolTypes)
        for (int i = 0; i < SymbolTypes->Count(); ++i)
            if (const T_Symbol_Type* t = SymbolTypes->GetItems(i); !seen_.contains(t))
                a.symbolCodes_.push_back(t->Code);
    if (LineTypes)
        for (const T_Line_Type* t : *LineTypes)
            if (!seen_.contains(t))
                a.lineCodes_.push_back(t->Code);
    return a;
}

// --- The undo list -----------------------------------------------------------

T_Undo_List::T_Undo_List()
    : history_(++lastHistory)
{
}

T_Undo_List::~T_Undo_List()
{
    FreeAll(List);
    FreeAll(RedoList);
}

T_Undo_State T_Undo_List::State() const
{
    if (offDepth_ > 0)
        return usInactive;
    return batch_ ? usBatch : usNormal;
}

void T_Undo_List::NextLevel()
{
    ++UndoLevel;
    ++generation_;
}

void T_Undo_List::BeginUndo()
{
    batch_ = true;
    Added = false;
}

void T_Undo_List::EndUndo()
{
    if (batch_) {
        batch_ = false;
    } else if (offDepth_ > 0) {
        // An EndUndo that closes a suspension instead of a batch.
        offDepth_ = 0;
    } else {
        return;
    }
    if (Added)
        NextLevel();
    Added = false;
}

void T_Undo_List::UndoOff()
{
    ++offDepth_;
}

void T_Undo_List::UndoOn()
{
    if (offDepth_ > 0)
        --offDepth_;
}

void T_Undo_List::ForgetLevels()
{
    if (!MapObjects)
        return;
    for (T_Node* node : *MapObjects) {
        node->UndoLevel = 0;
        node->PrevUndoLevel = 0;
    }
}

void T_Undo_List::Add(T_Node* Item, T_Undo_Operation Operation)
{
    if (!Item)
        return;
    // Whatever is recorded as changed is about to change its extent too,
    // recorded or not.
    if (Operation != udInsert)
        T_Object_List::Reshaped(*Item);
    if (offDepth_ > 0)
        return;
    // A new change makes the undone step impossible to redo.
    if (redoReady_)
        ClearRedo();

    // One copy per object and level holds its state before the command;
    // an object inserted by the command needs none, since undoing the
    // level just takes it out again.
    const bool seenAtLevel = Item->UndoMark.Generation == generation_;
    if (Operation != udInsert && !seenAtLevel) {
        T_Node* copy = nullptr;
        try {
            copy = Item->Duplicate();
            if (!copy)
                return;
            copy->PrevUndoLevel = Item->UndoLevel;
            copy->UndoLevel = UndoLevel;
            copy->GroupIndex = Item->GroupIndex;
            copy->Selected = Item->Selected;
            copy->NodeTime = Item->NodeTime;
            copy->NodeID = Item->NodeID;
            copy->ClickCount = Item->ClickCount;
            copy->Next = nullptr;
            List.push_back(copy);
        } catch (const std::bad_alloc&) {
            delete copy;
            Prompt().Message(QStringLiteral("Brak pamięci, nie będziesz mógł cofnąć tej operacji"),
                             UserPrompt::Kind::Warning);
            const bool wasBatch = batch_;
            Clear();
            batch_ = wasBatch;
        }
    }
    if (Item->UndoMark.Generation != generation_) {
        Item->UndoMark.Generation = generation_;
        Item->UndoMark.Inserted = Operation == udInsert;
    }

    Item->UndoLevel = UndoLevel;
    if (!batch_)
        NextLevel();
    Added = true;
    EnableUndoControls(true);
}

void T_Undo_List::Undo()
{
    ClearRedo();
    if (UndoLevel <= 1 || !MapObjects)
        return;
    --UndoLevel;
    ++generation_;
    ++RedoLevel;
    if (UndoLevel == 1)
        EnableUndoControls(false);

    BusyCursor busy;
    const unsigned level = UndoLevel;
    // Objects inserted or changed at this level leave the map in one pass.
    MapObjects->TakeOut([level](const T_Node* n) { return n->UndoLevel == level; }, RedoList,
                        RedoLevel);

    // Their stored copies come back. Copies are recorded with rising
    // levels, so the ones of this level are the tail of the list.
    std::size_t first = List.size();
    while (first > 0 && List[first - 1]->UndoLevel >= level)
        --first;
    std::vector<T_Node*> back;
    std::vector<T_Node*> keep;
    for (std::size_t i = first; i < List.size(); ++i) {
        T_Node* copy = List[i];
        if (copy->UndoLevel == level)
            back.push_back(copy);
        else
            keep.push_back(copy);
    }
    List.resize(first);
    List.insert(List.end(), keep.begin(), keep.end());
    for (T_Node* copy : back) {
        copy->RedoUndoLevel = copy->UndoLevel;
        copy->RedoPrevUndoLevel = copy->PrevUndoLevel;
        copy->RedoLevel = RedoLevel;
        copy->UndoLevel = copy->PrevUndoLevel;
        copy->PrevUndoLevel = 0;
        MapObjects->PutBack(copy);
        ReportRestored(*copy);
    }
    for (TBeside& b : beside_) {
        if (b.Level == level && !b.Added.Out()) {
            b.Added.TakeOut();
            b.RedoLevel = RedoLevel;
        }
    }
    redoReady_ = true;
    EnableRedoControls(true);
}

void T_Undo_List::Redo()
{
    EnableRedoControls(false);
    if (!redoReady_ || !MapObjects)
        return;
    redoReady_ = false;
    NextLevel();
    EnableUndoControls(true);

    BusyCursor busy;
    const unsigned redo = RedoLevel;
    std::vector<T_Node*> again;
    MapObjects->TakeOut([redo](const T_Node* n) { return n->RedoLevel == redo; }, again, 0);
    for (T_Node* copy : again) {
        copy->UndoLevel = copy->RedoUndoLevel;
        copy->PrevUndoLevel = copy->RedoPrevUndoLevel;
        List.push_back(copy);
    }
    std::vector<T_Node*> rest;
    for (T_Node* node : RedoList) {
        if (node->RedoLevel == redo) {
            MapObjects->PutBack(node);
            ReportRestored(*node);
        } else {
            rest.push_back(node);
        }
    }
    RedoList.swap(rest);
    for (TBeside& b : beside_)
        if (b.Added.Out() && b.RedoLevel == redo)
            b.Added.PutBack();
    ClearRedo();
}

void T_Undo_List::Clear()
{
    {
        BusyCursor busy;
        FreeAll(List);
        ClearRedo();
    }
    // Levels stamped on the map's objects belong to the history just
    // dropped; left there they would match the new levels and an undo would
    // take out objects it never recorded.
    ForgetLevels();
    beside_.clear();
    history_ = ++lastHistory;
    UndoLevel = 1;
    ++generation_;
    batch_ = false;
    offDepth_ = 0;
    Added = false;
    EnableUndoControls(false);
}

void T_Undo_List::ClearRedo()
{
    FreeAll(RedoList);
    // What an undone command added goes with its objects.
    std::erase_if(beside_, [](const TBeside& b) { return b.Added.Out(); });
    redoReady_ = false;
    EnableRedoControls(false);
}

void T_Undo_List::ClearNoUndo()
{
    Clear();
}

void T_Undo_List::AddBeside(TMapAdditions Additions, unsigned Level)
{
    if (Additions.Empty())
        return;
    beside_.push_back({std::move(Additions), Level, 0});
}

void T_Undo_List::JoinLevelsFrom(unsigned Level)
{
    if (batch_ || UndoLevel <= Level + 1)
        return;
    ClearRedo();
    // Copies are recorded with rising levels: those of the joined levels
    // are the tail. A copy whose object had been recorded at a joined level
    // holds a state between them and goes.
    std::size_t first = List.size();
    while (first > 0 && List[first - 1]->UndoLevel >= Level)
        --first;
    std::size_t kept = first;
    for (std::size_t i = first; i < List.size(); ++i) {
        T_Node* copy = List[i];
        if (copy->UndoLevel < UndoLevel && copy->PrevUndoLevel >= Level) {
            delete copy;
            continue;
        }
        if (copy->UndoLevel < UndoLevel)
            copy->UndoLevel = Level;
        List[kept++] = copy;
    }
    List.resize(kept);
    if (MapObjects)
        for (T_Node* node : *MapObjects)
            if (node->UndoLevel >= Level && node->UndoLevel < UndoLevel)
                node->UndoLevel = Level;
    for (TBeside& b : beside_)
        if (b.Level >= Level && b.Level < UndoLevel)
            b.Level = Level;
    UndoLevel = Level + 1;
    ++generation_;
}

TUndoWhole::TUndoWhole()
{
    if (UndoList) {
        level_ = UndoList->UndoLevel;
        history_ = UndoList->History();
    }
}

TUndoWhole::~TUndoWhole()
{
    if (!UndoList || UndoList->History() != history_ || UndoList->UndoLevel <= level_)
        return;
    UndoList->AddBeside(mark_.Added(), level_);
}

TUndoStep::TUndoStep()
{
    if (UndoList)
        UndoList->BeginUndo();
}

TUndoStep::~TUndoStep()
{
    if (UndoList)
        UndoList->EndUndo();
}

TUndoSession::TUndoSession()
{
    modified_ = MapModified;
    if (UndoList) {
        level_ = UndoList->UndoLevel;
        history_ = UndoList->History();
    }
    if (MapObjects) {
        order_.reserve(std::size_t(MapObjects->Count()));
        for (const T_Node* node : *MapObjects)
            order_.push_back({node, node->NodeID});
    }
}

bool TUndoSession::Changed() const
{
    return reordered_ || (UndoList && UndoList->History() == history_ && UndoList->UndoLevel > level_);
}

void TUndoSession::Keep()
{
    if (done_)
        return;
    done_ = true;
    if (UndoList && UndoList->History() == history_)
        UndoList->JoinLevelsFrom(level_);
}

void TUndoSession::TakeBack()
{
    if (done_)
        return;
    done_ = true;
    const bool recorded = UndoList && UndoList->History() == history_ && UndoList->UndoLevel > level_;
    if (recorded) {
        UndoList->JoinLevelsFrom(level_);
        UndoList->Undo();
        UndoList->ClearRedo();
    }
    if ((recorded || reordered_) && MapObjects && std::size_t(MapObjects->Count()) == order_.size()) {
        // An object the undo brought back is a copy of the one noted: it
        // takes the noted place of the same number that no object kept.
        std::unordered_map<const T_Node*, std::size_t> byNode;
        byNode.reserve(order_.size());
        for (std::size_t i = 0; i < order_.size(); ++i)
            byNode.emplace(order_[i].Node, i);
        std::vector<T_Node*> placed(order_.size(), nullptr);
        std::vector<T_Node*> copies;
        for (T_Node* node : *MapObjects) {
            const auto it = byNode.find(node);
            if (it != byNode.end() && order_[it->second].Id == node->NodeID && !placed[it->second])
                placed[it->second] = node;
            else
                copies.push_back(node);
        }
        // The places left, by number, each number's in map order.
        std::unordered_map<int, std::vector<std::size_t>> free;
        for (std::size_t i = 0; i < order_.size(); ++i)
            if (!placed[i])
                free[order_[i].Id].push_back(i);
        std::unordered_map<int, std::size_t> next;
        std::vector<T_Node*> rest;
        for (T_Node* node : copies) {
            const auto it = free.find(node->NodeID);
            std::size_t& n = next[node->NodeID];
            if (it != free.end() && n < it->second.size())
                placed[it->second[n++]] = node;
            else
                rest.push_back(node);
        }
        // Every place is taken when the counts agree and nothing is left.
        if (rest.empty())
            MapObjects->Reorder(std::move(placed));
    }
    MapModified = modified_;
}
