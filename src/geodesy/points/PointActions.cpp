/*
 * Applies one operation to a whole list of points: deletion, selection or labelling. Deletion and
 * labelling change the map's contents, so each opens one undo step for the batch.
 */
#include "geodesy/points/PointActions.h"

#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"

#include <unordered_set>

int DelPoints(const std::vector<T_Free_Point*>& Points)
{
    if (!MapObjects || Points.empty())
        return 0;
    // Addresses are only compared with the map's nodes, so a point listed twice is removed and
    // counted once.
    const std::unordered_set<const T_Node*> gone(Points.begin(), Points.end());
    const TUndoStep step;
    return MapObjects->RemoveWhere([&gone](T_Node& n) { return gone.count(&n) != 0; });
}

void SelectPoints(const std::vector<T_Free_Point*>& Points)
{
    for (T_Free_Point* p : Points)
        p->Selected = true;
}

int AddTextAtPoints(const std::vector<T_Free_Point*>& Points, const QString& Text)
{
    if (!MapObjects || Points.empty())
        return 0;
    const TUndoStep step;
    // Here a point listed twice gets two texts, and the returned number counts both.
    for (const T_Free_Point* p : Points) {
        auto* t = new T_Text(p->X, p->Y, 0, HideBackgroundOff, Cfg.SymbolNumberFont, Text, ActiveLayer, ActiveColor);
        DrawOnScreen(*t, false);
        MapObjects->Add(t);
    }
    return int(Points.size());
}
