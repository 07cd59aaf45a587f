#pragma once
// Level-based undo of the open map. Every recorded change carries the
// current level; a batch makes one command share one level. Undoing a
// level takes the map's objects of that level out and puts the stored
// copies of their earlier states back.
#include <cstdint>
#include <vector>

class T_Node;

enum T_Undo_Operation { udInsert = 0, udDelete = 1, udModify = 2 };
enum T_Undo_State { usNormal = 0, usInactive = 1, usBatch = 2 };

class T_Undo_List {
public:
    T_Undo_List();
    ~T_Undo_List();
    T_Undo_List(const T_Undo_List&) = delete;
    T_Undo_List& operator=(const T_Undo_List&) = delete;

    // Stored copies in the order recorded, and objects taken out by the
    // last undo; both owned.
    std::vector<T_Node*> List;
    std::vector<T_Node*> RedoList;
    unsigned UndoLevel = 1;
    unsigned RedoLevel = 0;
    bool Added = false;

    T_Undo_State State() const;

    void BeginUndo();
    void EndUndo();
    // Suspends recording. Pairs nest, and the state before the first
    // UndoOff (a batch included) comes back with the last UndoOn.
    void UndoOff();
    void UndoOn();

    void Add(T_Node* Item, T_Undo_Operation Operation);
    void Undo();
    void Redo();
    void Clear();
    void ClearRedo();
    void ClearNoUndo();

    bool CanUndo() const { return UndoLevel > 1; }
    bool CanRedo() const { return redoReady_; }

private:
    void NextLevel();
    void ForgetLevels();

    bool batch_ = false;
    int offDepth_ = 0;
    bool redoReady_ = false;
    // Changes whenever the level changes, so marks left on objects by an
    // earlier level never match.
    std::uint64_t generation_ = 1;
};

// One undo step of the program's undo list around a command, closed on
// every way out; nothing when the program has no undo list.
class TUndoStep {
public:
    TUndoStep();
    ~TUndoStep();
    TUndoStep(const TUndoStep&) = delete;
    TUndoStep& operator=(const TUndoStep&) = delete;
};
