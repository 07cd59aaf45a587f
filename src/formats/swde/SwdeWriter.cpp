/*
 * Walks the open map's object list once and appends a record for each free point and line, between
 * a fixed header and the closing "SWDEX;". ExportSwde hands WriteMapSwde to WriteExchangeFile,
 * which calls it for the text file. An object's place in the list is its identifier in the file,
 * so the list must not change during the walk.
 */
#include "formats/swde/SwdeWriter.h"

#include "document/io/ExchangeFile.h"
#include "document/Globals.h"
#include "document/io/TextFile.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "formats/core/AppendFixed.h"


namespace {

QString Fixed(double Value)
{
    return FixedText(Value, 3);
}

void WriteFreePoint(TTextFile& F, const T_Free_Point& P, int Index)
{
    // The index fills both the fourth and the fifth field, the id and idr of the reader: index 7
    // gives "RP,,G5PZG,7,7,11;".
    F.WriteLine(QStringLiteral("RP,,G5PZG,%1,%1,11;").arg(Index));
    F.WriteLine(QStringLiteral("P,G,%1,%2,%3;").arg(Fixed(P.X), Fixed(P.Y), Fixed(P.Height)));
    F.WriteTextLine(QStringLiteral("D,G5NRP,D,%1;").arg(P.Number));
    F.WriteLine(QStringLiteral("X;"));
}

void WriteLineObject(TTextFile& F, const T_Line& L, int Index)
{
    const bool closed = L.Closed();
    F.WriteLine(QStringLiteral("%1,,G5DZE,%2,%2,11;").arg(closed ? QStringLiteral("RO") : QStringLiteral("RL")).arg(Index));
    F.WriteLine(QStringLiteral("GL;"));
    F.WriteLine(QStringLiteral("K,+;"));
    for (int i = 0; i < L.Count(); ++i) {
        const T_Real_Point p = L.GetPoint(i);
        F.WriteLine(QStringLiteral("P,G,%1,%2,;").arg(Fixed(p.X), Fixed(p.Y)));
    }
    // "PZ;" refers back to the ring's first point, so it must follow the vertices and precede
    // "GX;".
    if (closed)
        F.WriteLine(QStringLiteral("PZ;"));
    F.WriteLine(QStringLiteral("GX;"));
    // The name record alone is spaced and unclosed: its value runs to the
    // line's end, so a name may hold commas and semicolons.
    if (!L.Name.isEmpty())
        F.WriteTextLine(QStringLiteral("D, G5IDD, D, ") + L.Name);
    F.WriteLine(QStringLiteral("X;"));
}

} // namespace

bool WriteMapSwde(TTextFile& F)
{
    F.WriteLine(QStringLiteral("SWDE.w.2.00.(C) GUGiK 2000;"));
    for (const char* line : {"SP;", "SX;", "ST;", "SX;", "SO;"})
        F.WriteLine(QLatin1String(line));
    // Counted after the header and compared before the trailer, so that only object records can
    // make the result true.
    const qint64 header = F.BytesWritten();
    if (MapObjects) {
        // Skipped objects use up an index too: with a text at 0 and a point at 1, the point is
        // written as 1.
        for (int i = 0; i < MapObjects->Count(); ++i) {
            T_Node* node = MapObjects->GetItems(i);
            if (node->TypeTag() == otFreePoint)
                WriteFreePoint(F, *static_cast<T_Free_Point*>(node), i);
            else if (node->TypeTag() == otLine)
                WriteLineObject(F, *static_cast<T_Line*>(node), i);
        }
    }
    const bool wrote = F.BytesWritten() > header;
    F.WriteLine(QStringLiteral("SX;"));
    F.WriteLine(QStringLiteral("SWDEX;"));
    return wrote;
}

bool ExportSwde(const QString& FileName, QString* Error)
{
    return WriteExchangeFile(FileName, QStringLiteral("SWDE"), &WriteMapSwde,
                             QStringLiteral("mapa nie zawiera punktów ani linii"), Error);
}
