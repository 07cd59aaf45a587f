#pragma once
// The ordered list of map objects. MapObjects is the open map: its
// insertions and removals are recorded for undo and mark the map changed.
// Every other instance (the clipboard list, copies made for printing,
// lists being read) is private and touches neither.
#include "document/RealPoint.h"

#include <cstdint>
#include <functional>
#include <vector>

class T_Node;
class T_Viewport;
class TTextFile;

// The line being drawn or edited by the line tool; the list forgets it when
// the line leaves the map.
extern T_Node* EditedLine;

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
    // Frees every object, last to first, without recording.
    void RemoveList();
    // A new private list with a duplicate of every object in order.
    T_Object_List* Duplicate() const;

    // Draws in four passes: rasters, OLE and rich text; lines and arcs;
    // symbols; node markers with texts, multi-line texts and free points.
    // With Mono objects are drawn black. An object that fails to draw is
    // skipped.
    void DrawObjects(T_Viewport& Viewport, bool Mono);

    // Moves the point to the nearest node of the snap grid within 4 pixels
    // on the screen viewport.
    bool SnapToGrid(T_Real_Point& Point);

    // The map file's [OBJECTS] section (Storage.cpp). Mode 0 reads records
    // up to the end of the file and appends them; mode 1 writes every
    // object, rasters and OLE documents last; mode 2 the selected ones.
    // False as soon as a record cannot be written.
    bool Serialize(TTextFile& F, int Mode);
    // Writes the section with the objects that lie in or cross the
    // rectangle (each through its SerializeCut, which throws EAbort when a
    // record cannot be written).
    bool SerializeSave(TTextFile& F, double minx, double miny, double maxx, double maxy);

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
    // The drawing pass of each object, kept beside List (a list whose size
    // differs from List's is rebuilt before drawing), so that a redraw does
    // not have to visit every object once more only to learn its class.
    std::vector<unsigned char> passes_;
    bool PassesValid() const { return passes_.size() == List.size(); }
};

// Draws one object on the screen viewport when it has a canvas; a failing
// draw is ignored.
void DrawOnScreen(T_Node& Node, bool Erase);
