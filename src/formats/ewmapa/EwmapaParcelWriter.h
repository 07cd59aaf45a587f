#pragma once
// The EWMAPA parcel file of chosen parcels: per parcel its name (with the
// parcel prefix unless it begins with it), "0 0", the vertex count, a
// vertex line per vertex (the point prefix and the number of the free point
// there, X, Y, "80", "T") and an empty line.
#include <QString>
#include <vector>

class T_Line;
class TTextFile;

// The vertex line: the prefix right-aligned in ten characters, the number
// left-aligned in ten, X and Y with two decimals right-aligned in ten,
// "80" in eight and "T" in two, blank-separated. The prefix is text: a "%"
// in it is kept as it is.
QString EwmapaVertexLine(const QString& PointPrefix, const QString& Number, double X, double Y);

// Written through the atomic writer: a failed write leaves an earlier file
// as it was, tells the user and answers false. The numbers of the vertices
// come from one index of the free points built for the run.
bool ExportEwmapaParcels(const QString& FileName, const QString& ParcelPrefix, const QString& PointPrefix,
                         const std::vector<const T_Line*>& Parcels, QString* Error = nullptr);
// False when no parcel was written (ExportEwmapaParcels then writes no file:
// an empty parcel file is refused by the import).
bool WriteEwmapaParcels(TTextFile& F, const QString& ParcelPrefix, const QString& PointPrefix,
                        const std::vector<const T_Line*>& Parcels);
