#include "formats/geomap/GeoMapLines.h"

#include "document/Tlayer.h"
#include "document/objects/Tline.h"

#include <algorithm>

TGeoMapLineTable& GeoMapLineTable()
{
    static TGeoMapLineTable table;
    return table;
}

int GeoMapLineTableLookup(const TGeoMapLineTable& Table, const T_Line& Line)
{
    const int n = std::min(Table.Count, TGeoMapLineTable::Capacity);
    QString layer;
    bool haveLayer = false;
    for (int i = 0; i < n; ++i) {
        const GeoMapLineEntry& e = Table.Entries[size_t(i)];
        if (Table.MatchCode && e.LineCode != Line.LineCode)
            continue;
        if (Table.MatchWidth && e.Width != Line.Width)
            continue;
        if (Table.MatchLayer) {
            if (!haveLayer) {
                layer = LayerNameByNumber(Line.LayerNumber);
                haveLayer = true;
            }
            if (e.LayerName != layer)
                continue;
        }
        return e.GeoMapCode;
    }
    return -1;
}

int GeoMapFixedLineCode(int LineCode)
{
    switch (LineCode) {
    case 1: case 2: case 1001: case 1002: return 4230;
    case 3: case 5: case 6: case 10: case 15: return 4214;
    case 4: return 4511;
    case 7: return 4124;
    case 8: return 4220;
    case 9: return 4212;
    case 11: return 4213;
    case 12: return 5318;
    case 13: return 4211;
    case 14: return 5340;
    case 354: return 5332;
    case 428: return 4522;
    case 450: return 4346;
    case 820: return 4636;
    case 901: case 9011: case 9012: case 9013: return 4281;
    case 903: return 4282;
    case 952: return 4613;
    case 956: return 3632;
    case 957: return 3631;
    default: return 4216;
    }
}

int GeoMapLineCode(const TGeoMapLineTable& Table, const T_Line& Line)
{
    int c = GeoMapLineTableLookup(Table, Line);
    if (c < 1 && !Table.SkipEmpty)
        c = GeoMapFixedLineCode(Line.LineCode);
    if (Table.ChangeCode && c != -1) {
        QString text = QString::number(c);
        const QChar from = Line.Closed() ? QLatin1Char('4') : QLatin1Char('5');
        const QChar to = Line.Closed() ? QLatin1Char('5') : QLatin1Char('4');
        if (!text.isEmpty() && text[0] == from) {
            text[0] = to;
            c = text.toInt();
        }
    }
    return c;
}
