/*
 * Turns a table family and a map scale into table file names, after TableScale has reduced the
 * scale to one that has tables: family 0 at 250 gives SK1_500.DB.
 */
#include "ui/tables/TableChoice.h"

namespace {

// 500, 1000, 2000 or 5000; 500 for any other scale.
int TableScale(int Scale)
{
    switch (Scale) {
    case 1000:
    case 2000:
    case 5000:
        return Scale;
    default:
        return 500;
    }
}

} // namespace

QString SymbolTableName(int Family, int Scale)
{
    const int s = TableScale(Scale);
    if (Family == 0)
        return QStringLiteral("SK1_%1.DB").arg(s);
    if (Family == 1)
        return QStringLiteral("Srm_%1.DB").arg(s);
    return QString();
}

QString LineTableName(int Family, int Scale)
{
    // This family uses one line table for all scales; family 1 at 2000 gives lrm2000.DB.
    if (Family == 0)
        return QStringLiteral("LK1.DB");
    if (Family == 1)
        return QStringLiteral("lrm%1.DB").arg(TableScale(Scale));
    return QString();
}
