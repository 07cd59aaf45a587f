/*
 * Splits a symbol definition at its semicolons and scales its points from paper to ground; "a;"
 * gives "a" and then an empty command.
 */
#include "formats/core/DefinitionCommands.h"

void ForEachDefinitionCommand(const QString& Definition, const std::function<bool(const QString&)>& Command)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype semi = Definition.indexOf(QLatin1Char(';'), from);
        if (semi < 0) {
            Command(Definition.mid(from));
            return;
        }
        if (!Command(Definition.mid(from, semi - from)))
            return;
        from = semi + 1;
    }
}

void ScaleDefPoint(QPointF& P, int Scale)
{
    // At scale 500, 25 becomes 1.25.
    P.setX(P.x() / 10000 * Scale);
    P.setY(P.y() / 10000 * Scale);
}
