/*
 * Creates and recognises the point table of a folder, starts the Zentrix program on it, and puts
 * its records on the map as free points. Creating the point table goes on to create the
 * measurement tables in the same folder. Inserting turns every record into a free point and drops
 * those that the map already has at the same place. The functions that can fail for the user
 * return false and put the message in Error. The list of point codes is expanded once from a
 * compact text of ranges.
 */
#include "geodesy/points/ZentrixTable.h"

#include "document/Globals.h"
#include "document/tables/PointTable.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/tables/Zentrix.h"
#include "geodesy/calc/MeasTables.h"
#include "platform/AppPaths.h"
#include "platform/Launcher.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <unordered_map>

namespace {

QStringList ExpandCodes()
{
    // The list as Zentrix's code table gives it: ranges and single codes.
    const char* const ranges =
        "111-113,121-123,131,140,201-219,231-235,238,240-243,250-253,256-259,264-266,270,310-314,320,324,325,"
        "332,334,335,342,346,348,350,352,354,356,358,360,362,364-366,368,401-403,406-413,420,422-428,430,432,"
        "433,440,449-453,456-458,460,471-474,501-514,515a,516-518,521-523,526,531-542,544,546,561-564,567-570,"
        "574,575,581-596,601-616,621-634,641-656,661-676,681-688,701-716,721-736,801,811-814,818-824,826-828,"
        "830,831,849-852,854,856,858,860,901-903,905,907-909,911,913,915,917,918,921,922,925,926,929,930,"
        "935-937,940,941,943,945-947,949-961,964,965,967,968,970-972,991-997";
    // Codes that stand twice in the list. The second copy comes right after the first, so 449-453
    // expands to 449, 450, 450, 451, 452, 453.
    static const QStringList twice = {"450", "507", "510", "512", "972"};
    QStringList codes;
    const auto add = [&codes](const QString& c) {
        codes << c;
        if (twice.contains(c))
            codes << c;
    };
    for (const QString& item : QString::fromLatin1(ranges).split(QLatin1Char(','))) {
        const qsizetype dash = item.indexOf(QLatin1Char('-'));
        // An item without a dash is taken as text, which lets a code such as 515a through; the
        // ends of a range must be whole numbers.
        if (dash < 0) {
            add(item);
            continue;
        }
        // Both ends belong to the range: 111-113 gives 111, 112 and 113.
        for (int c = item.left(dash).toInt(); c <= item.mid(dash + 1).toInt(); ++c)
            add(QString::number(c));
    }
    return codes;
}

// Takes over P: it is either deleted or handed to the map, so the caller must not use it
// afterwards. MapObjects must not be null, and the undo step is the caller's. First is only
// compared with, so a repeated number is measured against its first point, not against one added
// later.
void AddUnlessThere(T_Free_Point* P, std::unordered_map<QString, const T_Free_Point*>& First, int& Added)
{
    const auto it = First.find(P->Number);
    if (it != First.end() && std::fabs(it->second->X - P->X) < 0.001 && std::fabs(it->second->Y - P->Y) < 0.001) {
        delete P;
        return;
    }
    DrawOnScreen(*P, false);
    MapObjects->Add(P);
    First.emplace(P->Number, P); // only when the number was new
    ++Added;
}

} // namespace

// Expanded on the first call and then kept, so the reference stays good for later calls.
const QStringList& PointCodeList()
{
    static const QStringList codes = ExpandCodes();
    return codes;
}

// Only the Alpha fields carry a length, 20 characters for NR and 12 for CODE; the other types pass
// 0.
QList<ParadoxTable::FieldDef> PointTableFields()
{
    return {
        {QStringLiteral("NRNUM"), ParadoxTable::Long, 0},  {QStringLiteral("NR"), ParadoxTable::Alpha, 20},
        {QStringLiteral("X"), ParadoxTable::Number, 0},    {QStringLiteral("Y"), ParadoxTable::Number, 0},
        {QStringLiteral("H"), ParadoxTable::Number, 0},    {QStringLiteral("CODE"), ParadoxTable::Alpha, 12},
        {QStringLiteral("TYPE"), ParadoxTable::Short, 0},
    };
}

bool HoldsPointTable(const QString& Folder)
{
    const QString found = AppPaths::FindCaseInsensitive(Folder, T_Point_Table::TableName());
    // A folder of that name does not count as a table.
    return !found.isEmpty() && QFileInfo(found).isFile();
}

bool CreatePointTable(const QString& Folder, QString& Error)
{
    if (!QFileInfo(Folder).isDir()) {
        Error = QStringLiteral("Nie ma katalogu ") + Folder;
        return false;
    }
    // Stricter than HoldsPointTable: anything of that name, whatever its case and even if it is a
    // folder, stops the creation, so nothing is overwritten.
    if (!AppPaths::FindCaseInsensitive(Folder, T_Point_Table::TableName()).isEmpty()) {
        Error = QStringLiteral("W katalogu ") + Folder + QStringLiteral(" jest już tabela punktów");
        return false;
    }
    ParadoxTable t;
    if (!t.Create(Folder, T_Point_Table::TableName(), PointTableFields(), 2)) {
        Error = t.ErrorText();
        return false;
    }
    // The table is closed before the measurement tables are made. From here the result is theirs
    // alone, and the point table stays in the folder even if they fail.
    t.Close();
    return CreateMeasurementTables(Folder, Error);
}

QString ZentrixExecutable(const QString& ZentrixDir)
{
    // The name without an extension is tried first and wins when both are there. A folder called
    // zentrix is passed over.
    for (const char* name : {"zentrix", "zentrix.exe"}) {
        const QString found = AppPaths::FindCaseInsensitive(ZentrixDir, QString::fromLatin1(name));
        if (!found.isEmpty() && QFileInfo(found).isFile())
            return found;
    }
    return QString();
}

bool StartZentrix(const QString& TableDir, QString& Error)
{
    const QString dir = AppPaths::NormalizeSeparators(ZentrixDirectory());
    const QString program = ZentrixExecutable(dir);
    if (program.isEmpty()) {
        Error = QStringLiteral("Nie znaleziono programu Zentrix w katalogu ") + dir;
        return false;
    }
    // Without a connected table Zentrix starts on its own choice.
    QStringList arguments;
    // The folder is passed with a separator at its end, added only when neither kind is there:
    // /dane/punkty becomes /dane/punkty/.
    if (!TableDir.isEmpty()) {
        QString table = TableDir;
        if (!table.endsWith(QLatin1Char('/')) && !table.endsWith(QLatin1Char('\\')))
            table += QLatin1Char('/');
        arguments << table;
    }
    QString why;
    if (!ProgramLauncher().Start(program, arguments, why)) {
        // The launcher's reason is added after a colon only when it gave one.
        Error = QStringLiteral("Nie udało się uruchomić programu ") + program
                + (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
        return false;
    }
    return true;
}

// The caller owns the new point, which is neither drawn nor on the map yet. Null coordinates and
// heights read as 0. Record must be a valid index of the table.
T_Free_Point* PointFromRecord(const T_Point_Table& Tb, int Record)
{
    const ParadoxTable& t = Tb.Table();
    const auto real = [&](const char* f) {
        const QVariant v = t.Value(Record, QString::fromLatin1(f));
        return v.isNull() ? 0.0 : v.toDouble();
    };
    return new T_Free_Point(t.Value(Record, QStringLiteral("NR")).toString(), real("X"), real("Y"), real("H"),
                            t.Value(Record, QStringLiteral("CODE")).toString(), ActiveLayer, ActiveColor);
}

int InsertAllTablePoints(T_Point_Table& Tb)
{
    if (!MapObjects || !Tb.Active())
        return 0;
    // The first free point of every number, as FindPoint would find it.
    std::unordered_map<QString, const T_Free_Point*> first;
    const int n = MapObjects->Count();
    for (int i = 0; i < n; ++i) {
        const T_Node* node = MapObjects->GetItems(i);
        if (node->TypeTag() == otFreePoint) {
            const auto* p = static_cast<const T_Free_Point*>(node);
            // Emplace keeps the earliest point when the map holds several of one number.
            first.emplace(p->Number, p);
        }
    }
    // Paired with EndUndo after the loop, so a return added in between would leave the step open.
    if (UndoList)
        UndoList->BeginUndo();
    int added = 0;
    const int records = Tb.Table().RecordCount();
    // Goes by record, not by number, so later records of a repeated number are inserted too when
    // they lie elsewhere than its first point.
    for (int r = 0; r < records; ++r)
        AddUnlessThere(PointFromRecord(Tb, r), first, added);
    if (UndoList)
        UndoList->EndUndo();
    // Leaves the table standing on its first record, or on -1 when it has none.
    Tb.RecNo = records > 0 ? 0 : -1;
    return added;
}
