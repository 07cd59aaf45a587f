#pragma once
// The DXF export: the open map as an ASCII DXF drawing (CR LF lines,
// Windows-1250, '.' decimals). The frame of the file (sections, tables,
// blocks) and the translation of symbol definitions and dash patterns are
// written here; every map object writes its own entities (ExportDxf). The
// recode tables in force (formats/recode/RecodeTable.h) name the blocks,
// line types and layers.
#include <QString>

class TTextFile;

// Which objects go into the file: all layers and objects (0); the shown
// layers and the shown objects (1); the shown layers and the objects of
// the active layer (2).
enum DxfExportMode : int { dxfAll = 0, dxfShown = 1, dxfActiveLayer = 2 };

// Writes the whole file through the atomic writer: a write that fails
// leaves an earlier file as it was, tells the user and answers false
// (Error, when given, says why). The user's decimal separator is back
// afterwards either way.
bool ExportMapToDxf(const QString& FileName, int Mode, QString* Error = nullptr);
// The same into an open text file (no header of its own is added); false
// when no entity was written (the drawing's frame alone: ExportMapToDxf
// then writes no file).
bool WriteMapDxf(TTextFile& F, int Mode);

// One LTYPE entry: the dash elements of Desc (integers in tenths of a
// millimetre on paper, up to the first word that is none) at the scale.
void WriteLineTypeDxf(int Code, const QString& Name, const QString& Desc, TTextFile& F, int Scale);
// The entities of a symbol definition at the scale, up to its first
// command that cannot be read.
void WriteSymbolDefinitionDxf(const QString& Definition, int Scale, TTextFile& F);
// The entities of one command; false when the definition ends here (an
// empty command, no blank after the keyword, an unknown keyword). A
// command whose points or count cannot be read writes nothing and goes on.
bool WriteSymbolCommandDxf(const QString& Command, int Scale, TTextFile& F);
