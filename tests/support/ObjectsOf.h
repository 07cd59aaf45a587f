#pragma once
// The open map's objects of one class, in list order, and an object put on
// the open map as the map a test starts from.

#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/objects/Tnode.h"
#include "support/ObjectsOf.h"

#include <vector>

template <class T>
std::vector<T*> ObjectsOf()
{
    std::vector<T*> out;
    for (T_Node* n : *MapObjects)
        if (auto* t = dynamic_cast<T*>(n))
            out.push_back(t);
    return out;
}

// Puts Node on the open map without an undo step, so that the test's own
// undo steps are all there is to undo; returns it.
template <class T>
T* AddWithoutUndo(T* Node)
{
    UndoList->UndoOff();
    MapObjects->Add(Node);
    UndoList->UndoOn();
    return Node;
}
