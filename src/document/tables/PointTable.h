#pragma once
// The point table POINTS.DB that the program shares with Zentrix: a Paradox
// table in a folder chosen at run time, keyed on (NRNUM, NR) so that the
// companion program lists point numbers in numeric order. Fields: NR (point
// number), X, Y, H (a height of 0 or -999999 means none), CODE, NRNUM (the
// leading number of NR, kept by every post here) and TYPE.
#include "document/tables/ParadoxTable.h"

#include <QString>

class T_Free_Point;

class T_Point_Table {
public:
    static QString TableName() { return QStringLiteral("POINTS.DB"); }

    // The folder of the table; empty when none was chosen.
    QString DatabaseName;
    // The record the table stands on (LocatePointNumber), -1 when none.
    int RecNo = -1;

    // Opens DatabaseName/POINTS.DB; false with ErrorText() when it cannot.
    bool Open();
    void Close();
    bool Active() const { return table_.IsOpen(); }
    ParadoxTable& Table() { return table_; }
    const ParadoxTable& Table() const { return table_; }
    QString ErrorText() const { return error_.isEmpty() ? table_.ErrorText() : error_; }

    // Posting a record first sets NRNUM from NR. The record's index
    // afterwards, -1 on failure.
    int Append(ParadoxTable::Values Values);
    int Update(int Record, ParadoxTable::Values Values);

private:
    ParadoxTable table_;
    QString error_;
};

// True when H stands for "no height".
bool IsNoHeight(double H);

// Writes a point into the table (opened first when it is not): spaces and
// tabs leave the number; a record of the same number at the same place
// (within 1 mm) only takes a non-empty code, and a new height when one is
// given; a record that differs is replaced in place after the user agrees
// ("Punkt 12 już istnieje, zamienić? (dX=... dY=... dH=...)"), so a failed
// write never loses the point that was there. False when the table could
// not be opened or written (ErrorText() of the table says why); a refusal by
// the user is not a failure.
bool StorePointInTable(T_Point_Table& Tb, const QString& Number, const QString& Code, double X,
                       double Y, double H);

// Moves the table to the first record whose NR equals Number; false (and
// RecNo unchanged) when there is none or the table is closed.
bool LocatePointNumber(T_Point_Table& Tb, const QString& Number);

// The free point of MapObjects within 0.01 m of (X, Y) in both
// coordinates: the first one that is shown, else the last one found;
// nullptr when there is none.
T_Free_Point* FreePointAt(double X, double Y);
// The number of the point there: the first shown point with a number wins;
// otherwise the number of the last point found (empty when none).
void FreePointNumberAt(QString& Number, double X, double Y);
