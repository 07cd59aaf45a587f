#pragma once
// The symbol and line tables that fit a map scale and a table family:
// 0 the K-1 standard, 1 the ministerial regulation. Scales without tables
// of their own (100, 250, any other) take the 1:500 ones. Another family
// has no tables (empty names).
#include <QString>
#include <functional>

QString SymbolTableName(int Family, int Scale);
QString LineTableName(int Family, int Scale);
