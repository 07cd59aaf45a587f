#pragma once
// The parcel commands of the Topology menu. A parcel is a closed line whose
// Name is its number; the commands look at shown lines only. Dialogs are
// reached through TopologyView().
#include <QByteArray>
#include <QString>
#include <qnamespace.h>
#include <vector>

class T_Line;

// "&Info o działce": the first selected shown line, without waiting.
void ShowParcelInfo();
// "&Raport działek": DzRaport.txt beside the map, or in the user's data
// folder when the map's folder may not be written (ReportFilePath), opened
// in the text editor through the launcher. Nothing selected: no file.
void WriteParcelReport();
// The report's bytes (Windows-1250, CR LF, the user's decimal separator).
QByteArray ParcelReportBytes(const std::vector<const T_Line*>& Parcels);
QString ParcelReportName();
// "&Numery działek na mapę".
void WriteParcelNumbers();
// "Kontrola numerów działek" and "Kontrola numerów punktów".
void CheckParcelNumbers();
void CheckVertexPoints();
// "&Zanumerowanie wierzchołków linii"; the start number is remembered for
// the run.
void NumberLineVertices();
QString& VertexNumberingStart();
// The click of "Twórz działkę" (pixels of the drawing surface). A click
// that comes while a build runs is ignored.
void ParcelClickPicked(int X, int Y, Qt::MouseButton Button);
// The hint of "Twórz działkę".
QString ParcelClickHint();
