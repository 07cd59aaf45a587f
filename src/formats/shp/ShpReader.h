#pragma once
// The SHP import: polyline and polygon shapes (plain, Z and M) of an ESRI
// shapefile become map lines, one line a shape with all its parts joined,
// on a layer named after the file (its name up to the first '.'). Other
// shapes are passed over.
#include <QString>

// Adds the lines to the open map as one undo step. A shapefile that cannot
// be opened or gives no line adds nothing (not even its layer) and answers
// false; shapes that cannot be read are counted and the user is told, as
// are vertices beyond every coordinate system, which are passed over.
// Either way the user hears of it.
bool ImportShp(const QString& FileName);
