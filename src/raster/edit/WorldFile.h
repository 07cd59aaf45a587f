#pragma once
// A raster's picture saved as a BMP file with the world file that places
// it in the map's coordinates: "<name>.bpw" and an identical "<name>.tfw".
#include <QString>
#include <QStringList>

class T_BitMap;

// The six lines of the raster's world file: the pixel size along the
// easting, two zero terms, the pixel size along the northing (negative:
// rows run southwards), then the easting and the northing of the centre of
// the upper-left pixel, which is where readers of world files take them.
QStringList WorldFileLines(const T_BitMap& Raster);

// The name the save dialog gives: ".bmp" added to a name without one.
QString BmpFileName(const QString& FileName);
// FileName with its last extension replaced (".bpw", ".tfw").
QString ChangeFileExt(const QString& FileName, const QString& Ext);

// Writes the picture (its own pixel format and palette) to FileName, then
// the world file beside it, then the .tfw copied from the complete .bpw;
// each file through the atomic writer. False, with the name of the file
// that could not be written in FailedFile and the writer's reason in
// Reason, at the first failure.
bool SaveRasterBmp(const T_BitMap& Raster, const QString& FileName, QString* FailedFile = nullptr,
                   QString* Reason = nullptr);
