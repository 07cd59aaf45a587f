#pragma once
// The Zentrix point table as the point dialog uses it: the point codes its
// grid offers, a new empty table, starting Zentrix on a table, and copying
// table points onto the map.
#include "document/tables/ParadoxTable.h"

#include <QString>
#include <QStringList>

class T_Free_Point;
class T_Point_Table;

// The codes the grid's "Kod" column offers, in their order (358 entries;
// 450, 507, 510, 512 and 972 stand twice, one after the other).
const QStringList& PointCodeList();

// POINTS.DB's fields in table order; the first two (NRNUM, NR) are the key.
QList<ParadoxTable::FieldDef> PointTableFields();
// A new empty POINTS.DB in Folder, with empty Master.DB and Detail.DB when
// they are missing. An existing point table (in any letter case) is never
// replaced. False with Error set when nothing could be made.
bool CreatePointTable(const QString& Folder, QString& Error);
// True when Folder holds a point table (points.db in any letter case).
bool HoldsPointTable(const QString& Folder);

// The Zentrix program in ZentrixDir: "zentrix" or "zentrix.exe" in any
// letter case; empty when there is none.
QString ZentrixExecutable(const QString& ZentrixDir);
// Starts Zentrix (of ZentrixDirectory()) on the table folder, given with
// its trailing separator as one argument (no argument without a table).
// False with Error set when there is no program to start or it did not
// start.
bool StartZentrix(const QString& TableDir, QString& Error);

// The free point a record of the table makes: number, X, Y, height (none:
// 0) and code, on the active layer in the active colour.
T_Free_Point* PointFromRecord(const T_Point_Table& Tb, int Record);

// "Wszystkie !": every record of the open table, first to last, as a free
// point of the map unless the map's first point of that number lies within
// 0.001 in X and Y (AddFreePointSafe1's rule, answered from an index of the
// map's numbers built once). One undo step. The number of points added.
int InsertAllTablePoints(T_Point_Table& Tb);
