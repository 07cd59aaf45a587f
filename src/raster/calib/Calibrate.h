#pragma once
// Finishing a raster calibration on the raster itself: the Helmert turn,
// scale and move, the affine pixel mapping and the cell-by-cell fitting
// between grid crossings; the pairs files of the developer tool and the
// residual lines the error list and the report show.
#include "raster/calib/Trafo.h"

#include <QPoint>
#include <QString>
#include <QStringList>

class T_BitMap;

enum TCalibType { ctHelmert = 0, ctAffine = 1, ctPiecewise = 2 };

// The pixel (column, row) of a terrain point on the raster, rounded half
// to even.
QPoint CalibTerrainToPixel(const T_BitMap& Raster, double x, double y);

// Moves the raster by the fit Rec of the pairs: Helmert turns its pixels
// by -fi0 about the source centroid (the fast turn unless Safe, the safe
// one when the fast one refuses the format), scales it about that centroid
// and moves it onto the target centroid; affine maps the pixels and keeps
// the geometry; piecewise stretches the cells between grid crossings. The
// raster gets a picture of its own (copies that shared the old one keep
// it). False when the picture could not be made.
bool ApplyCalibration(T_BitMap& Raster, const TTransformRec& Rec, TCalibType Type, bool Safe,
                      const TransformTab& Tab, int Count);

// The "Wpasowanie" fitting: the pairs are rows of grid crossings, equal
// target X within a row, stored row after row. A first row of one crossing
// changes nothing (false).
bool FitBitmapPiecewise(T_BitMap& Raster, const TransformTab& Tab, int Count);

// Residuals of every pair (excluded ones too) under the Helmert or the
// affine part of Rec: dx, dy and mp of each entry.
void FillResiduals(TransformTab& Tab, int Count, const TTransformRec& Rec, bool Helmert);
// One line of the error list and of the report for entry i.
QString CalibListLine(int i, const TTransformEl& El);

// A pairs file: one pair a line, "xp yp xw yw", a fifth word "x" switches
// the pair off; blank lines and lines starting with '#' are skipped.
// False with a message naming the line for anything else, or for more
// pairs than the table holds.
bool ReadCalibPairs(const QString& FileName, TransformTab& Tab, int& Count, QString& Error);
