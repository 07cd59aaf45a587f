#pragma once
// Point numbers taken from the texts written beside the points: an
// unnumbered free point takes the text nearest to it within a radius.
// Texts are found through the open map's spatial index, never by a walk
// over the whole map per point.
#include <QString>

// The text of the shown single-line text of MapObjects nearest to (X, Y),
// when it lies at most Radius away (anchor to point, in the plane); of two
// at the same distance the earlier in the list wins.
bool NearestTextWithin(QString& Text, double Radius, double X, double Y);

// Clears every selection and gives each shown free point of MapObjects
// without a number the nearest text within Radius (cut to 20 characters),
// as one undo step that marks the map modified when a point changed. The
// number of points numbered.
int NumbersFromTexts(double Radius);
