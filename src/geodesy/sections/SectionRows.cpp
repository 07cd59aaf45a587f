/*
 * Keeps a cross-section's description rows in a Paradox table that is read and rewritten whole.
 * Both functions look the file up by name, in any letter case, on each call, so a read that
 * follows a successful write finds the user's copy. Results go back through the bool and Error,
 * and nothing is held in memory between calls.
 */
#include "geodesy/sections/SectionRows.h"

#include "document/tables/ParadoxTable.h"
#include "document/io/Format.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kTable = QStringLiteral("TempPrz.db");

QString WritableCopy()
{
    return AppPaths::FindCaseInsensitive(AppPaths::WritableDir(), kTable);
}

} // namespace

QString SectionRowsPath()
{
    const QString copy = WritableCopy();
    if (!copy.isEmpty())
        return copy;
    return AppPaths::FindCaseInsensitive(AppPaths::DataDir(), kTable);
}

bool ReadSectionRows(std::vector<TSectionRow>& Rows, QString& Error)
{
    // Cleared before anything can fail, so a false return leaves no rows of an earlier read
    // behind.
    Rows.clear();
    const QString path = SectionRowsPath();
    if (path.isEmpty()) {
        Error = QStringLiteral("Brak tabeli ") + kTable;
        return false;
    }
    const QFileInfo fi(path);
    ParadoxTable table;
    if (!table.Open(fi.absolutePath(), fi.fileName())) {
        Error = table.ErrorText();
        return false;
    }
    const int odstep = table.FieldIndex(QStringLiteral("Odstep"));
    const int wysokosc = table.FieldIndex(QStringLiteral("Wysokosc"));
    const int rodzaj = table.FieldIndex(QStringLiteral("Rodzaj"));
    // Columns are found by name, so their order in the file does not matter; a negative index
    // means that one is missing.
    if (odstep < 0 || wysokosc < 0 || rodzaj < 0) {
        Error = QStringLiteral("Tabela ") + path + QStringLiteral(" nie ma pól Odstep, Wysokosc i Rodzaj");
        return false;
    }
    for (int r = 0; r < table.RecordCount(); ++r) {
        TSectionRow row;
        row.Odstep = table.Value(r, odstep).toInt();
        row.Wysokosc = table.Value(r, wysokosc).toInt();
        row.Rodzaj = table.Value(r, rodzaj).toString();
        Rows.push_back(row);
    }
    return true;
}

bool WriteSectionRows(const std::vector<TSectionRow>& Rows, QString& Error)
{
    const QString dir = AppPaths::WritableDir();
    QDir().mkpath(dir);
    QString copy = WritableCopy();
    if (copy.isEmpty()) {
        const QString shipped = AppPaths::FindCaseInsensitive(AppPaths::DataDir(), kTable);
        copy = QDir(dir).filePath(kTable);
        // With no shipped table the copying is skipped, and Create below makes the file instead.
        if (!shipped.isEmpty() && QFileInfo(shipped).canonicalFilePath() != QFileInfo(copy).canonicalFilePath()
            && !CopyFileOverwrite(shipped, copy)) {
            Error = QStringLiteral("Nie można zapisać ") + copy;
            return false;
        }
    }
    ParadoxTable table;
    const QFileInfo fi(copy);
    // A copy that is missing or does not open is created afresh with the three fields that
    // ReadSectionRows asks for.
    bool open = fi.exists() && table.Open(fi.absolutePath(), fi.fileName());
    if (!open) {
        const QList<ParadoxTable::FieldDef> fields{{QStringLiteral("Odstep"), ParadoxTable::Long, 0},
                                                  {QStringLiteral("Wysokosc"), ParadoxTable::Long, 0},
                                                  {QStringLiteral("Rodzaj"), ParadoxTable::Alpha, 25}};
        if (!table.Create(fi.absolutePath(), fi.fileName(), fields, 0, true)) {
            Error = table.ErrorText();
            return false;
        }
    }
    table.BeginBatch();
    // Deleting from the end keeps the index valid: with 3 records it removes 2, 1 and 0.
    while (table.RecordCount() > 0)
        table.Delete(table.RecordCount() - 1);
    // Rodzaj is cut to 25 characters, the width Create gives that field.
    for (const TSectionRow& row : Rows)
        table.Append({{QStringLiteral("Odstep"), row.Odstep},
                      {QStringLiteral("Wysokosc"), row.Wysokosc},
                      {QStringLiteral("Rodzaj"), row.Rodzaj.left(25)}});
    if (!table.EndBatch()) {
        Error = table.ErrorText();
        return false;
    }
    return true;
}
