#pragma once
// Blocks: named groups of map objects with an insertion point, drawn where
// a symbol names them. MapBlocks holds the map's blocks; they travel in the
// map file's [BLOCKS] section.
#include "platform/Color.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class T_Node;
class T_Viewport;
class TTextFile;

// While set, every symbol looks its block up again instead of using the
// link it keeps; set whenever blocks are freed wholesale.
extern bool RelinkBlocks;

// The drawing work one placed symbol may bring, in objects drawn with the
// blocks it nests: a file of a few kilobytes can nest blocks to billions
// of objects. A symbol whose block passes it is drawn as the block's frame
// (the hint panel says so once per block).
constexpr long long MaxBlockExpansion = 1000000;
// Objects drawn inside placed blocks since the program started.
long long BlockEntityDraws();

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

    // Every entity gets the colour; every line entity the width.
    void SetColor(TColor Color);
    void SetWidth(double wd);
    // To be called after Entities changed other than through this class.
    void EntitiesChanged();

    // The placed copy: the entities moved so that the insertion point lies
    // at the origin, scaled by the rescales (when one is neither 0 nor 1),
    // turned by Angle and moved to (x0, y0). It is kept between placements
    // and brought up to date from the entities by each one, so a placement
    // copies coordinates rather than whole objects.
    const std::vector<T_Node*>& RefreshList(double x0, double y0, double Angle, double ReScaleX, double ReScaleY);
    void FreeList();

    // The placed operations. A block that is already being placed further
    // up (it holds a symbol of its own name, directly or through other
    // blocks) is skipped there, so it draws once and the nesting stops.
    void DrawAt(double x0, double y0, double Angle, double ReScaleX, double ReScaleY, T_Viewport& Viewport,
                bool Erase);
    void DrawShapeAt(double x0, double y0, double Angle, double ReScaleX, double ReScaleY, T_Viewport& Viewport);
    bool SelectionAt(double x0, double y0, double Angle, double ReScaleX, double ReScaleY, int xs, int ys,
                     T_Viewport& Viewport);
    bool VisibleCutAt(double x0, double y0, double Angle, double ReScaleX, double ReScaleY, double minxc,
                      double minyc, double maxxc, double maxyc);
    void GetMaxAt(double x0, double y0, double Angle, double ReScaleX, double ReScaleY, double& minx, double& miny,
                  double& maxx, double& maxy);
    // Duplicates of the placed copies on layer LayerNo go into MapObjects
    // (recorded for undo).
    void ExplodeAt(double x0, double y0, double Angle, double ReScaleX, double ReScaleY, int LayerNo);
    // The placed copies handed to the DGN export's writer (which lives
    // above the document, hence the callback).
    void ExportDGNAt(double x0, double y0, double Angle, double ReScaleX, double ReScaleY,
                     const std::function<void(const std::vector<T_Node*>& Copies)>& Write);
    // A rectangle that holds the placed entities (their extents' box
    // turned and scaled as a whole), without placing them; false when the
    // block has nothing to measure.
    bool PlacedBounds(double x0, double y0, double Angle, double ReScaleX, double ReScaleY, double& minx,
                      double& miny, double& maxx, double& maxy);
    // The four corners of that box before it is made upright again, in
    // order around it: the frame drawn in place of a block past the budget.
    bool PlacedFrame(double x0, double y0, double Angle, double ReScaleX, double ReScaleY, double (&x)[4],
                     double (&y)[4]);
    // How many objects one placement of the block draws, the blocks it
    // nests included (a block met again inside itself counts one); at most
    // MaxBlockExpansion + 1. Kept, like the extents, until any block
    // changes.
    long long Expansion();

private:
    bool BeginPlacing();
    // The entities' extents in the block's own coordinates (nested blocks
    // by their placed boxes and insertion points).
    bool OwnExtents(double& minx, double& miny, double& maxx, double& maxy);
    // Works out the extents and the expansion of this block and of the
    // blocks it nests, each block once, without recursion: a file may
    // chain thousands of blocks.
    void Measure();
    bool Measured() const;
    // Outermost placed operations of a block past the budget act on its
    // frame.
    bool PastBudget();
    void DrawFrame(double x0, double y0, double Angle, double ReScaleX, double ReScaleY, T_Viewport& Viewport);
    void TellDrawnAsFrame();

    std::vector<T_Node*> List;
    bool placedValid_ = false;
    int placing_ = 0;
    bool measured_ = false;
    bool measuring_ = false;
    unsigned measuredGeneration_ = 0;
    long long expansion_ = 0;
    bool extentEmpty_ = true;
    double eminx_ = 0, eminy_ = 0, emaxx_ = 0, emaxy_ = 0;
    bool toldFrame_ = false;

    friend class T_Placing;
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
    // Takes out in one pass, without freeing them, the blocks whose
    // upper-cased names UpperNames holds; the map is changed when any went.
    std::vector<T_Block*> TakeOutNamed(const QSet<QString>& UpperNames);
    // Frees every block, last to first, and sets RelinkBlocks.
    void RemoveList();
    // The first block whose name equals Name without regard to letter
    // case, marked used; nullptr when none.
    T_Block* GetBlock(const QString& Name);
    // Frees the blocks no symbol of MapObjects uses (directly or inside
    // another used block, at any depth); how many.
    int RemoveUnused();
    // The block list dialog's edits: a new name; removing and freeing
    // blocks. Both mark the map changed and make every symbol look its
    // block up again.
    void Rename(T_Block* Block, const QString& Name);
    void Delete(T_Block* Block);

    // The [BLOCKS] section. Mode 0 reads, starting after the section's tag
    // line and ending after the "[SYMBOLS]" line (or after a first line
    // that is no "[Block]"). Other modes write the tag and the blocks; mode
    // 2 only those a selected symbol uses.
    bool Serialize(TTextFile& F, int Mode);
    // The [BLOCKS] section of a map being inserted: new names are added; a
    // name present already is replaced by the inserted block only under
    // OverrideCut (the old block is freed and no symbol keeps a link to
    // it). Ends after the first line that is no "[Block]"; always true.
    // Writing does nothing.
    bool SerializeCut(TTextFile& F, int Mode);

    // Bumped whenever a block is added, taken out, renamed or freed,
    // anywhere: a link made under the same generation is still good.
    static unsigned Generation() { return generation_; }
    static void Changed();

    std::vector<T_Block*>::const_iterator begin() const { return List.begin(); }
    std::vector<T_Block*>::const_iterator end() const { return List.end(); }

private:
    std::vector<T_Block*> List;
    // Upper-cased name to the first block of that name.
    QHash<QString, T_Block*> index_;
    bool indexValid_ = false;
    static unsigned generation_;
};

// The name pattern of the block list dialog's select and deselect buttons,
// "*" at start.
extern QString BlockNamePattern;

// The block definition command: a block of duplicates of the selected
// objects with its insertion point at the centre of their extents, under a
// name asked for. A block of the same name is replaced (and freed) when the
// user agrees. No symbol is placed.
void DefineBlockFromSelection();

// The block list dialog's select and deselect buttons: indexes of the
// names matching the pattern (WildcardMatch, letter case counts).
QList<int> BlocksMatching(const QStringList& Names, const QString& Pattern);

// A selected symbol of MapObjects bears the block's name as its code,
// letter case included.
bool BlockUsedBySelection(const T_Block& Block);
