/*
 * Builds the empty point table for a test in one call, turning the table's own success flag into a
 * GoogleTest result.
 */
#include "support/PointsTable.h"

::testing::AssertionResult CreatePointsTable(ParadoxTable& Table, const QString& Folder)
{
    // The closing 2 counts the leading fields that make up the key, NRNUM and NR, so their order
    // matters.
    if (Table.Create(Folder, QStringLiteral("POINTS.DB"),
                     {{QStringLiteral("NRNUM"), ParadoxTable::Long, 0},
                      {QStringLiteral("NR"), ParadoxTable::Alpha, 20},
                      {QStringLiteral("X"), ParadoxTable::Number, 0},
                      {QStringLiteral("Y"), ParadoxTable::Number, 0},
                      {QStringLiteral("H"), ParadoxTable::Number, 0},
                      {QStringLiteral("CODE"), ParadoxTable::Alpha, 12},
                      {QStringLiteral("TYPE"), ParadoxTable::Short, 0}},
                     2))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Table.ErrorText().toStdString();
}
