#pragma once
// The table of a cross-section's description rows, "TempPrz.db". The
// program ships it read-only; the first change copies it into the user's
// writable folder, and from then on that copy is the one read.
#include "geodesy/sections/CrossSection.h"

#include <QString>
#include <vector>

// The table read: the writable copy when there is one, else the shipped
// table; empty when neither exists.
QString SectionRowsPath();
// All rows in table order; false with Error when the table cannot be read.
bool ReadSectionRows(std::vector<TSectionRow>& Rows, QString& Error);
// Stores the rows as the whole table, in the writable copy (made first when
// missing); false with Error when it cannot be written.
bool WriteSectionRows(const std::vector<TSectionRow>& Rows, QString& Error);
