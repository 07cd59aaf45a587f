#pragma once
// The base of every map object: origin, colour, layer, selection, undo
// bookkeeping, group, identity and time stamp, and the chain of attached
// objects, with the operations every object class provides.
#include "platform/Color.h"
#include "platform/HeapPages.h"

#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>
#include <unordered_set>

class T_Viewport;
class TTextFile;

// Type tags of the map-file object records; every class answers its own.
enum T_Object_Type : int {
    otFreePoint = 0,
    otLine = 2,
    otSymbol = 3,
    otText = 4,
    otArc = 5,
    otMemo = 6,
    otBitMap = 7,
    otOle = 8,
    otRtf = 10,
};

// Raised to leave the current command without a message.
struct EAbort {};

// Where the undo list keeps track of the objects it has already recorded at
// its current level. It belongs to one object: copying an object never
// copies it.
struct T_Undo_Mark {
    std::uint64_t Generation = 0;
    bool Inserted = false;
    T_Undo_Mark() = default;
    T_Undo_Mark(const T_Undo_Mark&) {}
    T_Undo_Mark& operator=(const T_Undo_Mark&) { return *this; }
};

class T_Node {
public:
    T_Node(double X0, double Y0, unsigned LayerNumber0, TColor Color0);
    virtual ~T_Node();
    T_Node(const T_Node&) = delete;
    T_Node& operator=(const T_Node&) = delete;

    // Objects of every class live in the pooled object heap (a map is
    // millions of them, freed at once when it closes).
    static void* operator new(std::size_t Size) { return ObjectHeap::Allocate(Size); }
    static void operator delete(void* Block, std::size_t Size) noexcept { ObjectHeap::Release(Block, Size); }

    // A map holds millions of objects, each in memory that is new to the
    // process: the fields go widest first, and the small ones close the
    // object, where a derived class's first field may follow them in the
    // same eight bytes.
    double X;
    double Y;
    double NodeTime;
    T_Node* Next = nullptr;
    TColor PColor;
    unsigned LayerNumber;
    unsigned UndoLevel = 0;
    unsigned PrevUndoLevel = 0;
    unsigned RedoUndoLevel = 0;
    unsigned RedoPrevUndoLevel = 0;
    unsigned RedoLevel = 0;
    // 0: in no group. Files carry numbers past 16 bits, kept as they are.
    // A number given to an object already in the open map comes from
    // NewGroupIndex, or is one another object of the map holds (the map's
    // list keeps the numbers in use by what it is given).
    std::int32_t GroupIndex = 0;
    int NodeID;
    // The object's place in the order of the open map's list, kept by the
    // list for its spatial index (0: none given yet).
    std::uint32_t ListKey = 0;
    // The fields below share the mark's last eight bytes.
    [[no_unique_address]] T_Undo_Mark UndoMark;
    bool Selected = false;
    std::uint16_t ClickCount = 0;

    TColor Color() const { return PColor; }
    void SetColor(TColor c) { PColor = c; }

    // The map-file type tag of the object's class.
    virtual int TypeTag() const = 0;

    // Operations in the order every class provides them.
    virtual void Draw(T_Viewport& Viewport, bool Erase) = 0;
    virtual void DrawNodes(T_Viewport& Viewport);
    virtual void DrawShape(T_Viewport& Viewport) = 0;
    virtual bool VisibleCut(double minxc, double minyc, double maxxc, double maxyc) = 0;
    virtual bool Selection(T_Viewport& Viewport, int X0, int Y0);
    // Writes or reads the common trailer of the object's record; a class
    // writes its own part first and then calls this.
    virtual bool Serialize(TTextFile& F, bool Write);
    virtual void GetMax(double& minx, double& miny, double& maxx, double& maxy) = 0;
    virtual void PasteScale(double Scal, double A, double B);
    virtual void MoveBy(double dx, double dy);
    // The class's DXF entity. Here: the groups every entity shares, which a
    // class writes after its entity name: the layer (8), the colour index
    // (62) and, with Cfg.DXFTrueColor, the true colour (420).
    virtual void ExportDxf(TTextFile& F);
    virtual T_Node* Duplicate() = 0;
    virtual bool Equals(T_Node* Node);
    virtual void SerializeCut(TTextFile& F, double minxc, double minyc, double maxxc, double maxyc);

    // Class-specific answers the lists need without knowing the class.
    // Called when the object enters a list (lines cache their extents).
    virtual void SetExtends() {}
    // The brush colour of a filled object, nullptr when it has no fill.
    virtual TColor* FilledBrushColor() { return nullptr; }
    // Called on an object appended to this one's chain (texts take the
    // master's NodeID).
    virtual void AttachTo(T_Node& Master) { (void)Master; }
    // The code of a symbol, nullptr for the other classes (the block list
    // asks which blocks a selection uses).
    virtual const QString* SymbolCode() const { return nullptr; }

    void DrawSelection(T_Viewport& Viewport, QPoint P1, QPoint P2, bool Erase);
    bool Showed() const;
    bool Editable() const;
    QString GetGesutType();
    void Modify();
    void AddToList(T_Node* PNd);

    static int RandomGroupIndex();
    // The group of a copy made by Duplicate: GroupOffset added to the
    // group number over the whole range numbers have (past the largest it
    // goes on from 1); an object in no group stays in none.
    int CopiedGroupIndex() const;
    // A group number that no object of MapObjects uses, random where the
    // numbers are sparse; the list keeps the numbers in use, so the map is
    // not walked for every new group.
    static int NewGroupIndex();
    // A group number not among Used, which it joins.
    static int NewGroupIndex(std::unordered_set<int>& Used);
    static void SetSelectedGroupIndex(int Value);
    static void GroupSelectedObjects();
    static void UngroupSelectedObjects();
};

// A random identity 0..2147483646.
// A DXF value line of a real with a fixed number of decimals ("%.Nf").
void WriteDxfFixed(TTextFile& F, double Value, int Decimals);

int RandomNodeID();
// The current local date and time as days since 30 December 1899.
double CurrentNodeTime();

// Creation of objects by their map-file type tag. The libraries that define
// object classes register a maker at start-up; the map reader asks here.
using T_Node_Maker = std::function<T_Node*()>;
void RegisterNodeMaker(int TypeTag, T_Node_Maker Maker);
// nullptr for a tag nobody registered.
T_Node* CreateNodeByTag(int TypeTag);
// CreateNodeByTag for a map-file record about to be read into the object:
// its time stamp and identity are left 0, since reading the record gives it
// both (a map is millions of records).
T_Node* CreateNodeForRecord(int TypeTag);
