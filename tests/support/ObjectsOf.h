#pragma once
// The open map's objects of one class, in list order.

#include "document/Tobjlist.h"
#include "document/objects/Tnode.h"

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
