#pragma once
// The verbs of tvdtool, one family to a file; main.cpp's table names them.
// Each takes the arguments after the verb and returns the exit code.
#include <QString>
#include <QStringList>

// MapFileVerbs.cpp: the map file.
int RoundtripVerb(const QString& verb, QStringList args);
int DumpVerb(const QString& verb, QStringList args);
int GenVerb(const QString& verb, QStringList args);
int SheetVerb(const QString& verb, QStringList args);

// DrawingVerbs.cpp: drawing and printing.
int RenderVerb(const QString& verb, QStringList args);
int PrintVerb(const QString& verb, QStringList args);
int ExportBmpVerb(const QString& verb, QStringList args);
int DrawTableVerb(const QString& verb, QStringList args);

// DxfVerbs.cpp, DgnVerbs.cpp, ShpVerbs.cpp, SwingVerbs.cpp, SwdeVerbs.cpp,
// GeoMapVerbs.cpp, TangoVerbs.cpp, EwmapaVerbs.cpp: the exchange formats.
int ImportDxfVerb(const QString& verb, QStringList args);
int ExportDxfVerb(const QString& verb, QStringList args);
int MakeSeedDgnVerb(const QString& verb, QStringList args);
int ExportDgnVerb(const QString& verb, QStringList args);
int ImportDgnVerb(const QString& verb, QStringList args);
int ExportShpVerb(const QString& verb, QStringList args);
int ImportShpVerb(const QString& verb, QStringList args);
int ExportSwingVerb(const QString& verb, QStringList args);
int ExportSwdeVerb(const QString& verb, QStringList args);
int ImportSwdeVerb(const QString& verb, QStringList args);
int ImportGeoMapVerb(const QString& verb, QStringList args);
int ExportGeoMapVerb(const QString& verb, QStringList args);
int ImportTangoVerb(const QString& verb, QStringList args);
int ExportTangoVerb(const QString& verb, QStringList args);
int EwmapaVerb(const QString& verb, QStringList args); // every EWMAPA and point-file verb

// GeodesyVerbs.cpp: geodesy and points.
int PointsVerb(const QString& verb, QStringList args); // export-points, export-zentrix
int PointsToSymbolsVerb(const QString& verb, QStringList args);
int SheetFrameVerb(const QString& verb, QStringList args);

// TerrainVerbs.cpp: the terrain model and sections.
int TriangulateVerb(const QString& verb, QStringList args);
int ContoursVerb(const QString& verb, QStringList args);
int View3DVerb(const QString& verb, QStringList args);
int SectionVerb(const QString& verb, QStringList args);

// RasterVerbs.cpp: rasters.
int FitVerb(const QString& verb, QStringList args);
int CalibrateVerb(const QString& verb, QStringList args);
int AddRasterVerb(const QString& verb, QStringList args);
int RasterOpVerb(const QString& verb, QStringList args);
int VectorizeVerb(const QString& verb, QStringList args);

// MacroVerbs.cpp: macros for the running program.
int SendMacroVerb(const QString& verb, QStringList args);
