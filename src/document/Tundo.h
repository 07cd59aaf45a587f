#pragma once
// Level-based undo of the open map. Every recorded change carries the
// current level; a batch makes one command share one level. Undoing a
// level takes the map's objects of that level out and puts the stored
// copies of their earlier states back.
#include <QString>
#include <cstdint>
#include <unordered_set>
#include <vector>

class T_Block;
class T_Layer;
class T_Line_Type;
class T_Node;
class T_Symbol_Type;

// What a command added to the map beside its objects: layers, blocks and
// entries of the symbol and line catalogues. While they are in the map the
// record only names them (the lists own them and may rebuild themselves);
// taken out, it owns them until they go back or the record goes.
class TMapAdditions {
public:
    TMapAdditions() = default;
    ~TMapAdditions();
    TMapAdditions(TMapAdditions&& Other) noexcept;
    TMapAdditions& operator=(TMapAdditions&& Other) noexcept;
    TMapAdditions(const TMapAdditions&) = delete;
    TMapAdditions& operator=(const TMapAdditions&) = delete;

    bool Empty() const;
    bool Out() const { return out_; }
    // Takes what is still in the map out of its lists; the active layer
    // leaves with its layer.
    void TakeOut();
    // Puts back what was taken out, each unless the map has gained an
    // entry of the same number, name or code meanwhile.
    void PutBack();

private:
    friend class TMapListsMark;
    void Free();

    std::vector<unsigned> layerNumbers_;
    std::vector<QString> blockNames_;
    std::vector<QString> symbolCodes_;
    std::vector<int> lineCodes_;
    std::vector<T_Layer*> layers_;
    std::vector<T_Block*> blocks_;
    std::vector<T_Symbol_Type*> symbolTypes_;
    std::vector<T_Line_Type*> lineTypes_;
    bool out_ = false;
};

// The entries of the map's layer, block and catalogue lists as a command
// found them, to tell afterwards what it added.
class TMapListsMark {
public:
    TMapListsMark();
    TMapAdditions Added() const;

private:
    std::unordered_set<const void*> seen_;
};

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

    // What the command whose objects were recorded at Level added beside
    // them: undoing the level takes it out of the map, redo puts it back.
    void AddBeside(TMapAdditions Additions, unsigned Level);
    // Makes the levels recorded from Level on one level: one undo then
    // takes them all back. The states an object passed through between
    // them are dropped; its state before Level is what comes back.
    void JoinLevelsFrom(unsigned Level);
    // Changes with every Clear, and differs between lists: levels noted
    // under another history mean nothing now.
    std::uint64_t History() const { return history_; }

private:
    void NextLevel();
    void ForgetLevels();

    struct TBeside {
        TMapAdditions Added;
        unsigned Level = 0;
        unsigned RedoLevel = 0;
    };
    std::vector<TBeside> beside_;
    std::uint64_t history_ = 0;

    bool batch_ = false;
    int offDepth_ = 0;
    bool redoReady_ = false;
    // Changes whenever the level changes, so marks left on objects by an
    // earlier level never match.
    std::uint64_t generation_ = 1;
};

// Around a command that may add layers, blocks or catalogue entries beside
// the objects it records (an import, an inserted map): they join the first
// undo level the command recorded, so that one undo takes back the whole
// command. A command that recorded nothing leaves them where they are.
class TUndoWhole {
public:
    TUndoWhole();
    ~TUndoWhole();
    TUndoWhole(const TUndoWhole&) = delete;
    TUndoWhole& operator=(const TUndoWhole&) = delete;

private:
    TMapListsMark mark_;
    unsigned level_ = 0;
    std::uint64_t history_ = 0;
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

// What a dialog does to the map's objects while it is open (each of its
// operations an undo step of its own) is the dialog's to keep or to take
// back when it closes: kept, it is one undo step; taken back, the objects,
// their order and the modified flag are as the dialog found them, and no
// redo brings the cancelled work back.
class TUndoSession {
public:
    // Notes the undo level, the modified flag and the order of the map's
    // objects: one pass over the map.
    TUndoSession();
    TUndoSession(const TUndoSession&) = delete;
    TUndoSession& operator=(const TUndoSession&) = delete;

    // The dialog has recorded a change of the objects, or reordered them.
    bool Changed() const;
    // The first undo level the dialog records at.
    unsigned Level() const { return level_; }
    // The objects' order changed outside the undo list (a sort).
    void NoteReordered() { reordered_ = true; }
    // One undo step of all that was recorded.
    void Keep();
    // Everything recorded undone, the order and the modified flag back.
    void TakeBack();

private:
    struct TSlot {
        const T_Node* Node;
        int Id;
    };
    std::vector<TSlot> order_;
    unsigned level_ = 0;
    std::uint64_t history_ = 0;
    bool modified_ = false;
    bool reordered_ = false;
    bool done_ = false;
};
