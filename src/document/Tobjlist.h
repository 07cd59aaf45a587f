#pragma once
// The ordered list of map objects. MapObjects is the open map: its
// insertions and removals are recorded for undo and mark the map changed.
// Every other instance (the clipboard list, copies made for printing,
// lists being read) is private and touches neither.
#include "document/RealPoint.h"
#include "platform/Color.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class T_Free_Point;
class T_Node;
class T_Symbol;
class T_Viewport;
class TSpatialIndex;
class TTextFile;
struct TFont;
struct TIndexQuery;

// What the free-point dialog (TFreeDlg) gives a new point: its number,
// coordinates and height (already converted from the user's number format),
// code, the colour of its colour box and its "Zapis do Zentrix" box.
struct TFreeDlgFields {
    QString NumberEd;
    double XEd = 0, YEd = 0, HeightEd = 0;
    QString CodeEd;
    TColor ColorCb = clBlack;
    bool ToZentrixCB = false;
};

// What the symbol dialog (TSymbolDlg) gives a new symbol. HeightText is the
// height field as typed: "Rysuj wysokość" writes it as it stands.
struct TSymbolDlgFields {
    QString NumberEd;
    double XEd = 0, YEd = 0, HeightEd = 0;
    QString HeightText;
    QString CodeEd;
    TColor ColorCb = clBlack;
    bool NumberCB = false; // "Rysuj numer"
    bool HeightCB = false; // "Rysuj wysokość"
    bool OpisCB = false;   // "Rysuj opis:"
    QString Opis;
    bool ToZentrixCB = false; // "Zapis do Zentrix"
};

// The line being drawn or edited by the line tool; the list forgets it when
// the line leaves the map.
extern T_Node* EditedLine;

// A vertex of a line kept out of the snapping, with the segments that meet
// it (the vertex being dragged must not catch itself). Twin is a second
// vertex at the same place (the end of a closed line), -1 for none.
struct TSnapExclusion {
    const T_Node* Line = nullptr;
    int Vertex = -1;
    int Twin = -1;
    bool Excludes(const T_Node* L, int I) const { return L == Line && (I == Vertex || I == Twin); }
};
TSnapExclusion& SnapExclusion();

class T_Object_List {
public:
    T_Object_List();
    ~T_Object_List();
    T_Object_List(const T_Object_List&) = delete;
    T_Object_List& operator=(const T_Object_List&) = delete;

    int Count() const { return int(List.size()); }
    // nullptr for a negative index; an index at or beyond Count throws
    // std::out_of_range.
    T_Node* GetItems(int Index) const;

    // Appends; 0 for nullptr. Returns the new index.
    int Add(T_Node* Item);
    // Takes the object out without freeing it; its former index, -1 when it
    // was not in the list (then nothing is recorded), 0 for nullptr.
    int Remove(T_Node* Item);
    // Erases, records, takes out and frees every selected object, as one
    // undo step.
    void RemoveSelectedNode();
    // Erases, records (as deletions of the current undo level) and frees
    // every object Pick answers true for, in one pass; Pick may change the
    // object first (what it sets is what undo brings back). The number
    // removed.
    int RemoveWhere(const std::function<bool(T_Node&)>& Pick);
    // The same objects in a new order (Order must hold exactly the list's
    // objects); nothing is recorded.
    void Reorder(std::vector<T_Node*> Order);
    // Clears every selection, each selected object drawn again on the
    // screen without its mark.
    void UnselectAll();
    // Frees every object, last to first, without recording.
    void RemoveList();
    // A new private list with a duplicate of every object in order.
    T_Object_List* Duplicate() const;

    // Draws in four passes: rasters, OLE and rich text; lines and arcs;
    // symbols; node markers with texts, multi-line texts and free points.
    // With Mono objects are drawn black. An object that fails to draw is
    // skipped. The open map's list visits only the objects its spatial
    // index finds near the window, in list order, so the picture is the
    // one the visit of every object gives.
    void DrawObjects(T_Viewport& Viewport, bool Mono);

    // Positions, ascending, of the objects that may paint on or be hit in
    // the query's window: every object whose extent, widened by its reach,
    // meets it (and every object the index cannot bound). A list that is
    // not the open map's keeps no index and answers every position.
    void Candidates(const TIndexQuery& Query, std::vector<int>& Out);
    // Code that changes an object's extent in place (moves, transforms,
    // vertex edits, new text or font) says so here, before or after the
    // change; the open map's index reads the extent again before it next
    // answers. Recording an object for undo says it too.
    static void Reshaped(const T_Node& Node);

    // Moves the point to the nearest node of the snap grid within 4 pixels
    // on the screen viewport.
    bool SnapToGrid(T_Real_Point& Point);

    // --- Snapping of clicked points (ObjectSnap.cpp). Every test compares
    // pixels of the screen viewport: 4 for points, vertices and the grid,
    // 5 for segments and their crossings. Without a screen viewport nothing
    // snaps.
    //
    // The first shown free point within 4 pixels (aux becomes it), else the
    // last shown symbol near the point, moving from one to the next; the
    // point takes the object's position and height.
    bool SnapToPoint(T_Real_Point& Point, T_Free_Point*& aux);
    // A vertex of a shown line (not with SnapToLine 2), else, with
    // SnapToLine above 0, the crossing of two lines' segments near the
    // point, else the foot on the last segment within 5 pixels. Point.Z
    // becomes 0. Przedluzenie does not change the scan.
    bool Snap_Line_Point(T_Real_Point& Point, int SnapToLine, bool Przedluzenie);
    // Only crossings count: a lone segment still moves the point onto it
    // but the answer is false, so that the next snap mode is tried.
    bool Snap_Intersection(T_Real_Point& Point, bool Przedluzenie);
    // The snapping of the tools, by the main window's snap buttons (read
    // through the document hooks): points, crossings, lines, grid. True
    // when no snap button is down; a snap to a point beeps and a snap to a
    // numbered free point shows its number in the zoom panel.
    bool CheckSnap(T_Real_Point& Point, T_Free_Point*& aux);
    // The quiet variant for previews: lines before crossings, false when
    // no snap button is down.
    bool CalcSnapPoint(T_Real_Point& Point);

    // --- Points, attribute texts and codes (ObjectEdits.cpp).
    //
    // The first free point whose number equals Number exactly; its index
    // goes to Point_Index (0 when there is none).
    bool FindPoint(const QString& Number, int& Point_Index) const;
    // A new free point of MapObjects (height 0, no code, the active layer
    // and colour), drawn, unless the first free point of MapObjects with
    // that number (spaces and tabs removed) lies within 0.001 in X and Y.
    static void AddFreePointSafe(const QString& nr, double x, double y);
    // The same test for a made point: false leaves fp with the caller;
    // true means MapObjects owns it now.
    static bool AddFreePointSafe1(T_Free_Point* fp);
    // A free point from the free-point dialog's fields on the active layer,
    // drawn and added; with "Zapis do Zentrix" also written to the main
    // window's point table when it has a folder. A table that does not open
    // or write is reported and the point stays.
    T_Free_Point* AddFreePoint(const TFreeDlgFields& Dlg);
    // A symbol from the symbol dialog's fields (Angle in radians) on the
    // active layer, drawn and added, with a numbered free point at its place
    // unless one is there already, the number, height and description texts
    // the dialog asks for, and the point written to the point table as
    // AddFreePoint does. One undo step, closed however it ends.
    T_Symbol* AddSymbol(double Angle, const TSymbolDlgFields& Dlg);
    // A multi-line text on the active layer, drawn and added.
    void AddMemo(double X, double Y, double Angle, double HideBackground, const QStringList& Lines,
                 const TFont& Font, TColor Color);
    // Every text whose attribute name is Attr gets the text Val; true when
    // at least one did.
    bool SetAttr(const QString& Attr, const QString& Val);
    // Every line's code through the line-code recode table (keyed by the
    // line's name, else its code; a target that is no whole number leaves
    // the line). One undo step takes it back; the lines changed are counted.
    int RecodeLines();
    // Every symbol's code through the symbol-code recode table, cut to the
    // longest code a symbol keeps; one undo step, the symbols changed are
    // counted.
    int RecodeSymbols();

    // The map file's [OBJECTS] section (Storage.cpp). Mode 0 reads records
    // up to the end of the file and appends them; mode 1 writes every
    // object, rasters and OLE documents last; mode 2 the selected ones.
    // False as soon as a record cannot be written.
    bool Serialize(TTextFile& F, int Mode);
    // Writes the section with the objects that lie in or cross the
    // rectangle (each through its SerializeCut, which throws EAbort when a
    // record cannot be written).
    bool SerializeSave(TTextFile& F, double minx, double miny, double maxx, double maxy);

    // Group numbers the list's objects may hold: built by one pass when
    // first asked, then kept by Add and PutBack (numbers of objects taken
    // out stay, so it never misses one in use). A number given to an
    // object already in the list joins it (T_Node::NewGroupIndex takes it
    // from here; NoteGroup for others).
    std::unordered_set<int>& GroupsInUse();
    void NoteGroup(int Group);

    // True for the open map's list.
    bool Recorded() const;

    // A count that changes whenever any list gains, loses or reorders
    // objects (caches keyed on a list's contents compare it).
    static std::uint64_t Changes();

    std::vector<T_Node*>::const_iterator begin() const { return List.begin(); }
    std::vector<T_Node*>::const_iterator end() const { return List.end(); }

    // Used by undo: takes out, in one pass and without recording, every
    // object the predicate picks, stamping RedoLevel when it is not 0, and
    // appends them to Out in list order.
    void TakeOut(const std::function<bool(const T_Node*)>& Pick, std::vector<T_Node*>& Out,
                 unsigned RedoLevel);
    // Used by undo: appends without recording and draws on the screen.
    void PutBack(T_Node* Item);

private:
    std::vector<T_Node*> List;
    std::unordered_set<int> groups_;
    bool groupsKnown_ = false;
    // The drawing pass of each object, kept beside List (a list whose size
    // differs from List's is rebuilt before drawing), so that a redraw does
    // not have to visit every object once more only to learn its class.
    std::vector<unsigned char> passes_;
    bool PassesValid() const { return passes_.size() == List.size(); }

    // The spatial index and the keys of the objects in list order (rising,
    // so a key finds its position by bisection). Both live only while the
    // list is the open map's and has been asked; any list change they
    // cannot follow drops them and the next question builds them anew.
    std::unique_ptr<TSpatialIndex> index_;
    std::vector<std::uint32_t> keys_;
    std::uint32_t nextKey_ = 1;
    std::size_t removed_ = 0;
    // Keys of objects reshaped since the last question, and of objects
    // reshaped by the command still running (read at every question, since
    // a drag goes on changing what it recorded once).
    std::vector<std::uint32_t> reshaped_;
    std::vector<std::uint32_t> unsettled_;
    unsigned unsettledLevel_ = 0;
    // What the symbols' boxes were taken with.
    const void* blocks_ = nullptr;
    unsigned blocksGeneration_ = 0;
    const void* types_ = nullptr;
    unsigned typesGeneration_ = 0;
    int scale_ = 0;
    std::uint64_t measures_ = 0;
    std::vector<std::uint64_t> marks_;
    std::vector<int> visit_;
    bool IndexLive() const { return index_ && keys_.size() == List.size(); }
    // Appends Item with what is kept beside the list (drawing pass, index
    // key, group) and takes its extents; records nothing.
    void Append(T_Node* Item);
    // Moves the objects Pick leaves down over those it takes, in order,
    // with their drawing passes and index keys (where Valid and Live say
    // those are kept), and hands each taken object to Taken; the number
    // left. CutTo then cuts the list and what is kept beside it to them.
    template <class PickFn, class TakenFn>
    std::size_t Compact(bool Valid, bool Live, PickFn&& Pick, TakenFn&& Taken);
    void CutTo(std::size_t Kept, bool Valid, bool Live);
    void DropIndex();
    void RefreshIndex(double FontUnit);
    int PositionOfKey(std::uint32_t Key, std::size_t From) const;
    void DrawEvery(T_Viewport& Viewport, bool Mono);
};

// Draws one object on the screen viewport when it has a canvas; a failing
// draw is ignored.
void DrawOnScreen(T_Node& Node, bool Erase);
