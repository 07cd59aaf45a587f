/*
 * Keeps the global window pointer and the table of tool-mode routines, built on first use.
 */
#include "ui/MapWindow.h"

TMapWindow* MainForm = nullptr;

QString TTableLocation::Path() const
{
    return DatabaseName + QLatin1Char('/') + TableName;
}

std::array<TToolRoutines, ToolModeCount>& ToolRoutines()
{
    static std::array<TToolRoutines, ToolModeCount> routines;
    return routines;
}
