#pragma once
// The point table as the companion program keeps it, made afresh for a
// test: POINTS.DB with NRNUM, NR, X, Y, H, CODE and TYPE, keyed on NRNUM
// and NR. The field list is written out here rather than taken from the
// program, so a change there shows in the tests.
#include "document/tables/ParadoxTable.h"

#include <QString>
#include <gtest/gtest.h>

// Creates Folder/POINTS.DB, empty, and leaves it open in Table; the
// failure carries the table's error text.
::testing::AssertionResult CreatePointsTable(ParadoxTable& Table, const QString& Folder);
