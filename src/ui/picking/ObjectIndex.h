#pragma once
// What the mouse tools ask the open map's spatial index: list indexes,
// ascending, of the objects that may be hit at a point or cut by a
// rectangle on the screen viewport. Everything a click can hit is among
// them (lines within the tolerance, texts by their letters, free points by
// their number labels, symbols by their marks); the tools then test each
// as they would in a full scan. The index follows the map as it changes,
// so nothing is rebuilt for a hover after a redraw.
#include <vector>

// Indexes of MapObjects that may lie at the terrain point within Tolerance.
void IndexCandidatesAt(double X, double Y, double Tolerance, std::vector<int>& Out);
// Indexes of MapObjects that may reach the terrain rectangle.
void IndexCandidatesIn(double MinX, double MinY, double MaxX, double MaxY, std::vector<int>& Out);
