#pragma once
// Files the program writes under a name of its own (the parcel report, the
// calibration report, the list of print views). They never go to the
// working folder: that is the program's own folder of maps when the map
// names no folder of points, and its users may not write there. They go
// beside the map when its folder may be written, else to the user's data
// folder.
#include <QByteArray>
#include <QString>

// Where the file Name goes for the map MapFile: the map's folder when the
// map is a file there and the folder's mode allows writing (for root too: a
// folder made read-only stays so), else AppPaths::UserDataDir(), created
// when missing (a map not saved yet has no folder).
QString ReportFilePath(const QString& Name, const QString& MapFile);
// The same for the open map (MapFileName).
QString ReportFilePath(const QString& Name);

// Writes Bytes as Name for the open map (ReportFilePath) through the atomic
// writer, and says where in the hint panel ("Zapisano plik <path>"). Path
// gets where it went. False when it cannot be written: Error then says
// why, naming the file.
bool WriteReportFile(const QString& Name, const QByteArray& Bytes, QString& Path, QString* Error = nullptr);
// The hint of a report written to Path.
QString ReportWrittenText(const QString& Path);
