#pragma once
// The common parts of closed outlines: for two layers (parcels and land-use
// contours, say) every pair of crossing outlines, one from each layer,
// gives the closed lines bounding what they share.
#include <vector>

class T_Line;

// Whether Piece lies inside the closed Outline: the midpoint of each of its
// segments inside or on it. Repeated vertices are taken out of Piece
// first. False for Outline itself or an Outline that is not closed; a
// piece of fewer than two vertices counts as inside.
bool PieceInsideOutline(const T_Line& Outline, T_Line& Piece);

// Appends to Results the closed lines bounding the common part of A and B
// (the caller owns them); false, appending nothing, when B does not cross
// A (one inside the other included).
bool IntersectTwoOutlines(const T_Line& A, const T_Line& B, std::vector<T_Line*>& Results);

// Adds the common parts of every closed line on LayerA with every closed
// line on LayerB to the map on TargetLayer, in one undo step, drawn on the
// screen. A layer met with itself takes each pair of lines once. Pairs
// whose extents (widened by the crossing tolerance) are apart are passed
// over. The number of lines added.
int IntersectLayers(unsigned LayerA, unsigned LayerB, unsigned TargetLayer);
