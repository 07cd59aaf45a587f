#pragma once
// The symbol and line tables that fit a map scale and a table family:
// 0 the K-1 standard, 1 the ministerial regulation. Scales without tables
// of their own (100, 250, any other) take the 1:500 ones. Another family
// has no tables (empty names).
#include <QString>
#include <functional>

QString SymbolTableName(int Family, int Scale);
QString LineTableName(int Family, int Scale);

// The K-1 code browser turned to the hint table of a family; with Create
// the browser is made when it does not exist yet, otherwise only an
// existing one is turned. Empty until the browser is part of the program.
std::function<void(int Family, bool Create)>& K1BrowserOpenTables();
