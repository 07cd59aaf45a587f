// tvdtool: the developer's command line for map files (tests, benchmarks,
// bug reports). Not installed.
//
//   tvdtool roundtrip IN OUT   read a map and write it again (version 50)
//   tvdtool dump IN            version, scale, extent, layers, catalogues,
//                              object counts per type tag
//   tvdtool render IN OUT.png [--size WxH] [--window minx,miny,maxx,maxy]
//                              [--grid STEP,ARM] [--sheets] [--system N]
//                              the cross grid with labels (centimetres of
//                              paper), the sheet frames with their names,
//                              and the reference system in place of the
//                              map's own
//   tvdtool gen N OUT          a synthetic map of N lines
//   tvdtool sheet TABLE.DB OUT.png
//                              every symbol of a symbol table on one sheet,
//                              ten to a row in cells of 96 pixels, at four
//                              times the size of the map at 96 pixels per
//                              inch, each in black over its code in grey
//
// Messages of the reader and writer go to standard error.
#include "document/Globals.h"
#include "document/ParadoxTable.h"
#include "document/Storage.h"
#include "document/TBlocks.h"
#include "document/TextFile.h"
#include "document/Tlayer.h"
#include "document/Tltlist.h"
#include "document/Tnode.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "print/Printbmp.h"
#include "raster/TBmap.h"
#include "document/render/Canvas.h"
#include "document/render/Hersh.h"
#include "document/render/SymbolDef.h"
#include "document/render/View.h"
#include "platform/AtomicFile.h"
#include "support/SyntheticMap.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <cstdio>
#include <map>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: tvdtool roundtrip IN OUT\n"
                 "       tvdtool dump IN\n"
                 "       tvdtool render IN OUT.png [--size WxH] [--window minx,miny,maxx,maxy]\n"
                 "                      [--grid STEP,ARM] [--sheets] [--system N]\n"
                 "       tvdtool gen N OUT\n"
                 "       tvdtool sheet TABLE.DB OUT.png\n");
    return 2;
}

// Writes the open map without the backups and settings entry of a save.
bool WriteMap(const QString& path)
{
    AtomicFile file(path);
    if (!file.Open()) {
        std::fprintf(stderr, "tvdtool: %s\n", qPrintable(file.ErrorString()));
        return false;
    }
    MapWriteVersion = MapFileVersion;
    bool ok = false;
    {
        TTextFile F(file.Device(), 1 << 18);
        ok = WriteMapSections(F, 1, 1, 1) && F.Flush();
    }
    if (!ok || !file.Commit()) {
        file.Discard();
        if (!file.ErrorString().isEmpty())
            std::fprintf(stderr, "tvdtool: %s\n", qPrintable(file.ErrorString()));
        return false;
    }
    return true;
}

QString Real(double v)
{
    return QString::asprintf("%.4f", v);
}

int Dump(const QString& in)
{
    T_Map_Document doc;
    if (!ReadMapFile(in, doc))
        return 1;
    const T_Map_Header& h = doc.Header;
    QStringList out;
    out << QStringLiteral("version %1").arg(h.Version);
    out << QStringLiteral("scale %1").arg(h.Scale);
    out << QStringLiteral("extent %1 %2 %3 %4").arg(Real(h.minxv), Real(h.minyv), Real(h.maxxv), Real(h.maxyv));
    if (h.HasWindow) {
        out << QStringLiteral("window %1 %2 %3 %4")
                   .arg(Real(h.WindowMinX), Real(h.WindowMinY), Real(h.WindowMaxX), Real(h.WindowMaxY));
    }
    if (h.HasPointTableDir)
        out << QStringLiteral("point-table folder \"%1\"").arg(h.PointTableDir);
    if (h.HasCoordinateSystem)
        out << QStringLiteral("coordinate system %1").arg(h.CoordinateSystem);
    out << QStringLiteral("layers %1").arg(doc.Layers->Count());
    for (const T_Layer* l : *doc.Layers) {
        QStringList flags;
        flags << (l->Showed() ? QStringLiteral("visible") : QStringLiteral("hidden"));
        if (l->Freezed)
            flags << QStringLiteral("frozen");
        if (l->HideBackground)
            flags << QStringLiteral("hide-background");
        out << QStringLiteral("  layer %1 \"%2\" sublayer %3 colour %4 line %5 width %6 %7")
                   .arg(l->Number)
                   .arg(l->Name)
                   .arg(l->SubLayer)
                   .arg(qint32(l->Color))
                   .arg(l->LineCode)
                   .arg(Real(l->Width), flags.join(QLatin1Char(' ')));
    }
    long long entities = 0;
    for (const T_Block* b : *doc.Blocks)
        entities += qint64(b->Entities.size());
    out << QStringLiteral("blocks %1 entities %2").arg(doc.Blocks->Count()).arg(entities);
    out << QStringLiteral("symbol types %1").arg(doc.SymbolTypes->Count());
    out << QStringLiteral("line types %1").arg(doc.LineTypes->Count());
    std::map<int, long long> counts;
    for (const T_Node* node : *doc.Objects)
        ++counts[node->TypeTag()];
    out << QStringLiteral("objects %1").arg(doc.Objects->Count());
    for (const auto& [tag, n] : counts)
        out << QStringLiteral("  type %1: %2").arg(tag).arg(n);
    std::fputs(out.join(QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

bool ParseNumbers(const QString& text, QChar sep, std::vector<double>& values, std::size_t count)
{
    const QStringList parts = text.split(sep);
    if (std::size_t(parts.size()) != count)
        return false;
    values.clear();
    for (const QString& p : parts) {
        bool ok = false;
        values.push_back(p.toDouble(&ok));
        if (!ok)
            return false;
    }
    return true;
}

int Render(const QStringList& args)
{
    if (args.size() < 2)
        return Usage();
    int w = 1000, h = 800;
    bool haveWindow = false, sheets = false;
    std::vector<double> window, grid;
    int system = -1;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--sheets")) {
            sheets = true;
            continue;
        }
        if (i + 1 >= args.size())
            return Usage();
        const QString& value = args[++i];
        std::vector<double> v;
        if (args[i - 1] == QLatin1String("--size") && ParseNumbers(value, QLatin1Char('x'), v, 2) && v[0] >= 1
            && v[1] >= 1 && v[0] <= 20000 && v[1] <= 20000) {
            w = int(v[0]);
            h = int(v[1]);
        } else if (args[i - 1] == QLatin1String("--window") && ParseNumbers(value, QLatin1Char(','), window, 4)) {
            haveWindow = true;
        } else if (args[i - 1] == QLatin1String("--grid") && ParseNumbers(value, QLatin1Char(','), grid, 2)
                   && grid[0] > 0 && grid[1] >= 0) {
        } else if (args[i - 1] == QLatin1String("--system") && ParseNumbers(value, QLatin1Char(','), v, 1)
                   && v[0] >= 0 && v[0] <= 9 && v[0] == int(v[0])) {
            system = int(v[0]);
        } else {
            return Usage();
        }
    }
    T_Map_Document doc;
    if (!ReadMapFile(args[0], doc))
        return 1;
    const T_Map_Header header = doc.Header;
    InstallMapDocument(doc);
    if (system >= 0)
        Cfg.Strefa65 = system;
    // Texts in the vector font, grid labels and sheet names need it; without
    // it they fall back to a screen font.
    LoadVectFont();

    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        T_Viewport& v = *MapViewport;
        v.Canvas = &canvas;
        v.SetWindow(v.minx, v.miny, 1);
        if (haveWindow)
            v.SetNewWindow(window[0], window[1], window[2], window[3]);
        else if (header.HasWindow)
            v.SetNewWindow(header.WindowMinX, header.WindowMinY, header.WindowMaxX, header.WindowMaxY);
        else
            v.SetAllObjects(false);
        v.Clear();
        MapObjects->DrawObjects(v, false);
        if (!grid.empty()) {
            Cfg.GridOpis = true;
            v.DrawGrid(grid[0], grid[1]);
        }
        if (sheets)
            v.DrawGrid65(0, 0, 0);
        v.Canvas = nullptr;
    }
    if (!image.save(args[1], "PNG")) {
        std::fprintf(stderr, "tvdtool: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}

// The contact sheet of a symbol table: a person looks at every symbol of
// it at once.
int Sheet(const QString& tablePath, const QString& out)
{
    const QFileInfo fi(tablePath);
    ParadoxTable table;
    if (!table.Open(fi.absolutePath(), fi.fileName())) {
        std::fprintf(stderr, "tvdtool: %s\n", qPrintable(table.ErrorText()));
        return 1;
    }
    const int code = table.FieldIndex(QStringLiteral("Code"));
    const int desc = table.FieldIndex(QStringLiteral("Desc"));
    const int width = table.FieldIndex(QStringLiteral("Width"));
    if (code < 0 || desc < 0 || width < 0) {
        std::fprintf(stderr, "tvdtool: %s is no symbol table\n", qPrintable(tablePath));
        return 1;
    }
    constexpr int Cell = 96, Columns = 10;
    const int n = table.RecordCount();
    const int rows = std::max(1, (n + Columns - 1) / Columns);
    QImage image(Cell * Columns, Cell * rows, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        const double pixelSize = 0.0254 / 96;
        for (int r = 0; r < n; ++r) {
            const int cx = (r % Columns) * Cell, cy = (r / Columns) * Cell;
            if (QPainter* p = canvas.Painter()) {
                p->setPen(QColor(220, 220, 220));
                p->setBrush(Qt::NoBrush);
                p->drawRect(cx, cy, Cell - 1, Cell - 1);
                p->setPen(QColor(128, 128, 128));
                p->drawText(QRect(cx, cy + Cell - 18, Cell, 16), Qt::AlignCenter, table.Value(r, code).toString());
            }
            canvas.Pen = TPen{};
            canvas.Brush = TBrush{clBlack, bsSolid};
            TRect box;
            DrawSymbolDef(cx + Cell / 2, cy + (Cell - 16) / 2, table.Value(r, desc).toString(), 0, pixelSize,
                          pixelSize, 0.25, table.Value(r, width).toDouble(), canvas, clWhite, box);
        }
    }
    if (!image.save(out, "PNG")) {
        std::fprintf(stderr, "tvdtool: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.isEmpty())
        return Usage();
    const QString verb = args.takeFirst();
    InitGlobalState();
    RegisterRasterMaker();
    InstallPrintBitmap();
    int result = 2;
    if (verb == QLatin1String("roundtrip") && args.size() == 2) {
        result = LoadMapFile(args[0]) && WriteMap(args[1]) ? 0 : 1;
    } else if (verb == QLatin1String("dump") && args.size() == 1) {
        result = Dump(args[0]);
    } else if (verb == QLatin1String("render")) {
        result = Render(args);
    } else if (verb == QLatin1String("sheet") && args.size() == 2) {
        result = Sheet(args[0], args[1]);
    } else if (verb == QLatin1String("gen") && args.size() == 2) {
        bool ok = false;
        const long long n = args[0].toLongLong(&ok);
        if (!ok || n < 0)
            return Usage();
        GenerateSyntheticMap(n);
        result = WriteMap(args[1]) ? 0 : 1;
    } else {
        return Usage();
    }
    FreeGlobalObjects();
    return result;
}
