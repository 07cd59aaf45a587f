#pragma once
// What the point chooser's commands do to the chosen points on the map.
#include <QString>
#include <vector>

class T_Free_Point;

// Takes the points off the map as one undo step (one Undo brings them all
// back); one pass over the map whatever their number. The number removed.
int DelPoints(const std::vector<T_Free_Point*>& Points);
// Marks every point selected.
void SelectPoints(const std::vector<T_Free_Point*>& Points);
// A text at every point (angle 0, background code 182, the symbol-number
// font, the active layer and colour), drawn and added to the map as one
// undo step. The number of texts added.
int AddTextAtPoints(const std::vector<T_Free_Point*>& Points, const QString& Text);
