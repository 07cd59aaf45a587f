#pragma once
// The measurement tables that Zentrix keeps beside its point table:
// Master.DB, one record per calculation task (its kind in TYPE), and
// Detail.DB, the points or stations of a task, tied to it by MASTER = ID.
// They lie in the folder of the main window's point table.
#include "document/tables/ParadoxTable.h"

#include <QList>
#include <QString>

// The two tables' fields in table order, as the tables are created.
QList<ParadoxTable::FieldDef> MasterTableFields();
QList<ParadoxTable::FieldDef> DetailTableFields();
QString MasterTableName();
QString DetailTableName();

// Creates both tables, empty, in Folder (an existing one is kept); false
// with the reason in Error when one cannot be made.
bool CreateMeasurementTables(const QString& Folder, QString& Error);

class TMeasurementTables {
public:
    ParadoxTable Ms;
    ParadoxTable Dt;

    // Opens both tables in Folder; false with ErrorText() when either is
    // missing, damaged or carries an index this program cannot keep up to
    // date (both are closed then).
    bool Open(const QString& Folder);
    void Close();
    bool Active() const { return Ms.IsOpen() && Dt.IsOpen(); }
    QString ErrorText() const { return error_; }

    // A new task: ID is the highest ID so far plus one. Texts longer than
    // their field are cut to it. The new ID, -1 on failure.
    int AppendMaster(ParadoxTable::Values Values);
    // A point or station of the last task appended: MASTER takes its ID.
    // False on failure, or when no task was appended since Open.
    bool AppendDetail(ParadoxTable::Values Values);
    // The ID of the last task appended, -1 when none.
    int MasterID() const { return masterId_; }

private:
    bool fail(const QString& Why);
    static void CutTexts(const ParadoxTable& Table, ParadoxTable::Values& Values);

    QString error_;
    int masterId_ = -1;
};

// The program's tables.
TMeasurementTables& MeasTables();

// Opens the program's tables in the point table's folder. Without a folder:
// "Najpierw podłącz tabelę Zentrix - menu Punkty->Tabela" and false; when
// they cannot be opened: "Błąd podczas otwarcia tabeli !" with the reason
// and false.
bool OpenMeasurementTables();
// Closes them; false (with the same error box) when closing failed.
bool CloseMeasurementTables();
