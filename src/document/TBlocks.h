#pragma once
// Blocks: named groups of map objects with an insertion point, drawn where
// a symbol names them. MapBlocks holds the map's blocks; they travel in the
// map file's [BLOCKS] section.
#include <QString>
#include <vector>

class T_Node;
class TTextFile;

// While set, every symbol looks its block up again instead of using the
// link it keeps; set whenever blocks are freed wholesale.
extern bool RelinkBlocks;

class T_Block {
public:
    // The block takes the entities (and their ownership).
    T_Block(const QString& Name0 = QString(), double xs0 = 0, double ys0 = 0,
            std::vector<T_Node*> List0 = {});
    ~T_Block();
    T_Block(const T_Block&) = delete;
    T_Block& operator=(const T_Block&) = delete;

    QString Name;
    QString Description;
    double xs = 0;
    double ys = 0;
    int BlockType = 0;
    // The block's objects in the block's own coordinates; owned.
    std::vector<T_Node*> Entities;
    // Set whenever the block is found by name.
    bool flag = false;

    // One [Block] record with its entities' records. Writing puts out the
    // tag line too, and as the count the number of entity records actually
    // written (an object may write none). Reading starts after the tag
    // line; false when a value does not convert or an entity cannot be
    // read.
    bool Serialize(TTextFile& F, int Mode);
};

class T_Block_List {
public:
    T_Block_List() = default;
    ~T_Block_List();
    T_Block_List(const T_Block_List&) = delete;
    T_Block_List& operator=(const T_Block_List&) = delete;

    // When a map is inserted, its blocks replace blocks of the same name.
    bool OverrideCut = false;

    int Count() const { return int(List.size()); }
    // nullptr outside 0..Count-1.
    T_Block* GetItems(int Index) const;
    // -1 (the block stays the caller's) for nullptr or a name the list
    // already holds, letter case ignored; otherwise appends, marks the map
    // changed and returns the index.
    int Add(T_Block* Item);
    // Takes the block out without freeing it and marks the map changed;
    // its former index, -1 when it was not in the list.
    int Remove(T_Block* Item);
    // Frees every block, last to first, and sets RelinkBlocks.
    void RemoveList();
    // The first block whose name equals Name without regard to letter
    // case, marked used; nullptr when none.
    T_Block* GetBlock(const QString& Name);

    // The [BLOCKS] section. Mode 0 reads, starting after the section's tag
    // line and ending after the "[SYMBOLS]" line (or after a first line
    // that is no "[Block]"). Other modes write the tag and the blocks; mode
    // 2 only those a selected symbol uses.
    bool Serialize(TTextFile& F, int Mode);
    // The [BLOCKS] section of a map being inserted (mode 0, the tag already
    // read): the file's blocks are merged, replacing those of the same name
    // when OverrideCut is set, up to the first line that is not "[Block]",
    // which it consumes. A block that cannot be read is dropped. Other
    // modes write nothing.
    bool SerializeCut(TTextFile& F, int Mode);

    std::vector<T_Block*>::const_iterator begin() const { return List.begin(); }
    std::vector<T_Block*>::const_iterator end() const { return List.end(); }

private:
    std::vector<T_Block*> List;
};

// A selected symbol of MapObjects bears the block's name as its code,
// letter case included.
bool BlockUsedBySelection(const T_Block& Block);
