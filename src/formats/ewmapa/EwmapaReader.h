#pragma once
// The EWMAPA drawing import: segment records become two-vertex lines, arcs
// and circles become lines along them, texts with one line and no leader
// become texts, the others multi-line texts, and "ţ" values symbols, each
// on the layer of its group header and sub-layer (created when missing).
// Under export type 2 a record whose change flag is "0" is drawn red.
// Layer definitions are read when the user agrees.
#include <QString>

class TTextFile;

// Reads the file into the open map as one undo step. A file that cannot be
// opened, a number that does not convert (the import ends at that record;
// what came before stays), a line too long and a file that gave no object
// nor layer are told to the user and answer false. A record with
// coordinates beyond every coordinate system or a text with control
// characters is passed over and counted (TImportScope). A last line without
// its line end is where the file was cut, and one that ends before the
// drawing that follows its layer definitions has lost the drawing: both are
// said (ImportEndedEarly), the cut record not read. The caller refreshes
// the layer list and redraws.
bool ImportEwmapa(const QString& FileName);
bool ReadEwmapa(TTextFile& F);

// The layer of the import for a name and sub-layer: 0 for "0"; else the
// first layer of that upper-cased name and sub-layer, appended (black,
// width 1.3) when there is none.
unsigned EwmapaLayerNumber(const QString& Name, int SubLayer);
// Layer definitions up to "****": names, sub-layers, colours, widths
// (snapped to a standard width) and line types; lines that do not convert
// change nothing. True when "****" ended them.
bool ReadEwmapaLayerDefinitions(TTextFile& F);
