#include "document/Tundo.h"

#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "platform/UserPrompt.h"

#include <new>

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

} // namespace

T_Undo_List::T_Undo_List() = default;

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
    redoReady_ = false;
    EnableRedoControls(false);
}

void T_Undo_List::ClearNoUndo()
{
    Clear();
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
