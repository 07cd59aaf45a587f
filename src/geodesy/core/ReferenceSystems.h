#pragma once
// The reference coordinate systems a map can declare, by the number the map
// file and the settings keep (Cfg.Strefa65): 0 none, 1 to 5 the zones of
// the 1965 system, 6 the 1992 system, 7 the 2000 system, 8 and 9 the local
// systems of Warsaw and Krakow. One list of names for every place that shows
// them (the options dialog's choice, the message on opening a map).
#include <QStringList>

// The names in number order.
const QStringList& ReferenceSystemNames();
// The name of system Number; "Nieznany" for a number outside the list.
QString ReferenceSystemName(int Number);
