#pragma once
// The EWMAPA drawing export: lines and arcs in a first pass, symbols, texts
// and multi-line texts in a second, each pass in list order; free points,
// rasters, OLE objects and rich-text notes are not written. Symbol codes,
// line codes and layer names go through their recode tables.
#include <QString>

class T_Layer;
class TTextFile;

// With WithLayers, layer definitions and a group header per layer;
// otherwise every line under LineLayer and every text under TextLayer.
// SplitIndex 0 or more: export type 2 ("mtTypExportu=2", a change flag
// before every record, selected objects left out), its groups being 151 and
// 249 with or without layers; below 0 the plain form with 23 and 121.
// Every line written keeps its EWMAPA line style in Typ.
// Written through the atomic writer: a failed write leaves an earlier file
// as it was, tells the user and answers false.
bool ExportEwmapa(const QString& FileName, const QString& LineLayer, const QString& TextLayer, bool WithLayers,
                  int SplitIndex, QString* Error = nullptr);
// False when no object record was written (a map of nothing the export
// writes; ExportEwmapa then writes no file).
bool WriteEwmapa(TTextFile& F, const QString& LineLayer, const QString& TextLayer, bool WithLayers,
                 int SplitIndex);

// The ".wrs" list of the layers; false (no file made) when the map has no
// layers or the file cannot be written (the user is told, and Error, when
// given, says why; it stays empty for a map without layers).
bool WriteEwmapaLayerList(const QString& FileName, QString* Error = nullptr);

// The sub-layer number written for a layer: the integer after " podw." in
// its name, else (also when that is no integer) its SubLayer.
int LayerSubNumber(const T_Layer& Layer);

// A layer name as a group header and a layer definition write it: one
// field of at most 40 characters, its blanks and tabs turned into "_" (a
// blank would end the name there and make the rest read as the group code
// or a shifted header), "0" for an empty name.
QString EwmapaHeaderName(const QString& Name);
