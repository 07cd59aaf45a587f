#pragma once
// The common parts of closed outlines: for two layers (parcels and land-use
// contours, say) every pair of outlines whose boundaries meet, one from
// each layer, gives the closed lines bounding what they share. The common
// parts are the exact overlay of the two outlines (GEOS), so shared sides,
// identical outlines and vertices a hair's breadth from the other outline
// give what they should.
#include <vector>

class T_Line;

// Whether Piece lies inside the closed Outline: the midpoint of each of its
// segments inside or on it. Repeated vertices are taken out of Piece
// first. False for Outline itself or an Outline that is not closed; a
// piece of fewer than two vertices counts as inside.
bool PieceInsideOutline(const T_Line& Outline, T_Line& Piece);

// Appends to Results the closed lines bounding the common part of A and B
// (the caller owns them; copies of B with the common part's vertices);
// false, appending nothing, when the boundaries of A and B do not meet
// (apart, or one wholly inside the other without touching it). Outlines
// that touch only along a side or at a corner share no area and give no
// line. Failed is set when the overlay could not be computed.
bool IntersectTwoOutlines(const T_Line& A, const T_Line& B, std::vector<T_Line*>& Results, bool* Failed = nullptr);

// Adds the common parts of every closed line on LayerA with every closed
// line on LayerB to the map on TargetLayer, in one undo step, drawn on the
// screen. A layer met with itself takes each pair of lines once. Only
// pairs whose extents meet are compared. The number of lines added;
// Failed (when given) counts the pairs whose overlay failed.
int IntersectLayers(unsigned LayerA, unsigned LayerB, unsigned TargetLayer, int* Failed = nullptr);
