#pragma once
// The SHP export: the map's lines as an ESRI shapefile of polylines
// (shapefile X the map's Y, the easting) with an attribute table of 43 fixed
// columns, of which only the record number "IDG" is filled. shapelib writes
// the .shp, .shx and .dbf into the atomic writer's temporaries beside them;
// they take their places together, once all three are complete and every
// write and close of shapelib's went through.
#include <QString>
#include <vector>

class T_Node;

// The three files of FileName: the name without a .shp, .shx or .dbf
// extension, that extension added.
QString ShapefileBaseName(const QString& FileName);

// Writes every line of Objects; without a line no file is written
// (NothingToWrite). A shapefile that cannot be written leaves
// the earlier files as they were, tells the user and answers false (Error,
// when given, says why).
bool ExportShp(const QString& FileName, const std::vector<T_Node*>& Objects, QString* Error = nullptr);
