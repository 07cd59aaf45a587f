#pragma once
// Operations on the map objects of whole layers, for the layer manager:
// counting, measuring, clearing, giving objects their layer's attributes,
// and putting the map in layer order. Each walks the open map once,
// whatever the number of layers involved.
#include "platform/Font.h"

#include <QHash>
#include <vector>

class T_Layer;

// Objects per layer number, in one pass over the map.
QHash<unsigned, int> CountObjectsPerLayer();
int CountLayerObjects(unsigned Number);
// Sum of the reduced lengths of the layer's lines, and of the absolute
// reduced areas of its closed lines.
double LayerLineLength(unsigned Number);
double LayerClosedArea(unsigned Number);

// Removes the layer's objects from the map (recorded in the current undo
// level) and frees them; with ToLayerZero they are put on layer 0 first,
// so that undoing brings them back there. The number removed.
int RemoveLayerObjects(unsigned Number, bool ToLayerZero);

// Copies Source into Font; an underlined Font stays underlined.
void AssignFontKeepUnderline(TFont& Font, const TFont& Source);

// Gives every object of each layer in Layers (by number) its layer's
// attributes, each object that changes recorded as modified and drawn anew
// (one that has them already is left alone, unrecorded): the colour
// unless the layer's is white (white means "unchanged"), a line's width
// and line code unless -1, and with Fonts a text's or memo's font and
// background flag. Sets MapModified when an object changed.
void ApplyLayersAttributes(const QHash<unsigned, const T_Layer*>& Layers, bool Fonts);
void ApplyLayerAttributes(const T_Layer& Layer, bool Fonts);

// The edit of one layer reaching its objects: each that changes recorded
// as modified and drawn anew (as above), it takes the layer's colour (white too), a line its
// width and line code, a text or memo its font (a leader's underline
// kept) and background flag, each only where the flag says the user
// changed it.
void EditLayerObjects(const T_Layer& Layer, bool Colour, bool Width, bool Line, bool Font);

// Puts the map's objects in the order of the layer numbers given: the
// objects of each number in their present order; objects whose layer is
// not given follow in their present order. Nothing is recorded; the map
// counts as changed.
void SortObjectsByLayers(const std::vector<unsigned>& Order);
