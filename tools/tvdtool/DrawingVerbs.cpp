// Drawing and printing: render, print, export-bmp and draw-table.
#include "Common.h"
#include "Verbs.h"

#include "document/Globals.h"
#include "document/Tabelka.h"
#include "document/Tobjlist.h"
#include "document/io/ExchangeFile.h"
#include "document/io/Storage.h"
#include "document/render/Canvas.h"
#include "document/render/Hersh.h"
#include "document/render/View.h"
#include "platform/IniFile.h"
#include "print/MapBitmap.h"
#include "print/PrintPage.h"
#include "print/PrintPreview.h"
#include "print/Printbmp.h"
#include "print/Printer.h"
#include "print/RasterPrint.h"
#include "raster/Bitmap.h"
#include "raster/TBmap.h"
#include "raster/edit/ImageConvert.h"
#include "raster/edit/WorldFile.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The print dialog of the tool: OK with the range the command line chose;
// questions are answered Yes, messages go to standard error.
class PrintToolPrompt : public HeadlessPrompt {
public:
    // Set by PrintVerb when --pages names single cells; PrintDialog turns it into the print range.
    bool Selection = false;
    QString PdfFile; // "Druk do PDF" writes here
    QString SaveFileName(const QString&, const QString&, const QString&) override { return PdfFile; }
    bool AskYesNo(const QString& text) override
    {
        // The answer is echoed with the question, so the log shows what was agreed to without a
        // user.
        std::fprintf(stderr, "%s [Tak]\n", qPrintable(text));
        return true;
    }
    bool PrintDialog(TPrintRequest& Request) override
    {
        Request.PrintRange = Selection ? TPrintRequest::Range::Selection : TPrintRequest::Range::All;
        return true;
    }
};

} // namespace

// Draws the map off screen and saves it as PNG. The options are checked first, then the map is
// read and installed, the viewport is pointed at an image for the time of the drawing, and the
// picture is written at the end.
int RenderVerb(const QString&, QStringList args)
{
    if (args.size() < 2)
        return Usage();
    int w = 1000, h = 800;
    bool haveWindow = false, sheets = false;
    std::vector<double> window, grid;
    // -1 means that no --system was given; 0 cannot serve as the mark because it is an accepted
    // value.
    int system = -1;
    bool mono = false;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--sheets")) {
            sheets = true;
            continue;
        }
        if (args[i] == QLatin1String("--mono")) {
            mono = true;
            continue;
        }
        // The options left at this point take a value, so a name at the very end of the line is an
        // error.
        if (i + 1 >= args.size())
            return Usage();
        // After the step the option's name is at i - 1 and its value at i, which is why the tests
        // below look back by one.
        const QString& value = args[++i];
        std::vector<double> v;
        // Both sides must lie in 1 to 20000, which bounds the memory of the image; a fraction is
        // cut off, so 800.9 gives 800.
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
            // The comparison with int(v[0]) turns away fractions: 3 passes, 3.5 ends in the usage
            // text.
            system = int(v[0]);
        } else {
            return Usage();
        }
    }
    T_Map_Document doc;
    if (!ReadMapFile(args[0], doc))
        return 1;
    // The saved window is needed after doc has been handed to InstallMapDocument, so the header is
    // copied first.
    const T_Map_Header header = doc.Header;
    InstallMapDocument(doc);
    // Set after the install, so that the command line has the last word over a system set while
    // the map is installed.
    if (system >= 0)
        Cfg.Strefa65 = system;
    // Texts in the vector font, grid labels and sheet names need it; without
    // it they fall back to a screen font.
    LoadVectFont();

    // A new QImage holds undefined pixels, hence the white fill before anything is drawn.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block ends the canvas before the image is converted and saved, so nothing is still
        // painting on it by then.
        TCanvas canvas(&image);
        T_Viewport& v = *MapViewport;
        // The viewport is global and merely borrows this local canvas. The pointer has to be
        // cleared before the block ends, or it would point to a dead object.
        v.Canvas = &canvas;
        v.SetWindow(v.minx, v.miny, 1);
        // The view is chosen in this order: the window of the command line, the window saved in
        // the map, and last a view fitted to the objects.
        if (haveWindow)
            v.SetNewWindow(window[0], window[1], window[2], window[3]);
        else if (header.HasWindow)
            v.SetNewWindow(header.WindowMinX, header.WindowMinY, header.WindowMaxX, header.WindowMaxY);
        else
            v.SetAllObjects(false);
        v.Clear();
        MapObjects->DrawObjects(v, false);
        // An empty vector means that --grid was not given. The grids come after the objects and so
        // lie on top of them.
        if (!grid.empty()) {
            Cfg.GridOpis = true;
            v.DrawGrid(grid[0], grid[1]);
        }
        if (sheets)
            v.DrawGrid65(0, 0, 0);
        v.Canvas = nullptr;
    }
    // The threshold turns each pixel black or white by itself, without the dot pattern that a
    // diffusing dither would give to coloured lines.
    if (mono)
        image = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::MonoOnly);
    if (!WritePicture(image, args[1], "PNG"))
        return 1;
    return 0;
}

// Prints the map to a PDF, as one page or, with --page-grid, as cells of a grid of pages. Some
// switches go into options, others straight into globals such as BitmapMirror and Cfg.mono. The
// prompt object stands in for the dialogs while printing runs.
int PrintVerb(const QString&, QStringList args)
{
    if (args.size() < 2)
        return Usage();
    int dpi = 600;
    bool landscape = false, haveOrigin = false, pageGrid = false;
    std::vector<double> origin;
    QString pages;
    TPrintOptions options;
    int type = ptVector;
    for (int i = 2; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--landscape"))
            landscape = true;
        else if (a == QLatin1String("--mirror"))
            BitmapMirror = true;
        else if (a == QLatin1String("--grid"))
            options.Grid = true;
        else if (a == QLatin1String("--grid65"))
            options.Grid65 = true;
        else if (a == QLatin1String("--corners"))
            options.Corners = true;
        else if (a == QLatin1String("--name"))
            options.Path = true;
        else if (a == QLatin1String("--mono"))
            Cfg.mono = true;
        else if (a == QLatin1String("--page-grid"))
            pageGrid = true;
        else if (i + 1 >= args.size())
            return Usage();
        else if (a == QLatin1String("--dpi")) {
            bool ok = false;
            // The step past the value happens inside the call, so the loop goes on with the next
            // option. This holds for each option here that takes a value.
            dpi = args[++i].toInt(&ok);
            if (!ok || dpi < 72 || dpi > 2400)
                return Usage();
        } else if (a == QLatin1String("--scale")) {
            // The scale stays text here; for the page grid PrintScale turns it into a number
            // further down and can refuse it.
            options.CustomScale = true;
            options.CustomScaleText = args[++i];
        } else if (a == QLatin1String("--origin")) {
            if (!ParseNumbers(args[++i], QLatin1Char(','), origin, 2))
                return Usage();
            haveOrigin = true;
        } else if (a == QLatin1String("--rotation")) {
            options.RotationText = args[++i];
        } else if (a == QLatin1String("--pages")) {
            pages = args[++i];
        } else if (a == QLatin1String("--type")) {
            const QStringList types{QStringLiteral("vector"), QStringLiteral("raster"), QStringLiteral("raster-dib"),
                                    QStringLiteral("pdf")};
            // The position in the list is itself the print type handed on, so the order of the
            // names must agree with the pt constants. An unknown name gives -1.
            type = int(types.indexOf(args[++i]));
            if (type < 0)
                return Usage();
        } else if (a == QLatin1String("--depth")) {
            const QStringList depths{QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("16")};
            const TPixelFormat formats[] = {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit,
                                            TPixelFormat::pf16bit};
            // The index is shared by the two lists: "8" is at 2 and picks pf8bit. A depth added to
            // one list needs its partner at the same place in the other.
            const qsizetype d = depths.indexOf(args[++i]);
            if (d < 0)
                return Usage();
            BitmapPixelFormat = formats[d];
        } else {
            return Usage();
        }
    }
    // The two options go together: --page-grid needs --pages, with cell numbers or "all", and
    // --pages without --page-grid is refused too.
    if (pageGrid != !pages.isEmpty())
        return Usage();
    if (!LoadMapFile(args[0]))
        return 1;
    MapFileName = args[0];
    LoadVectFont();

    // Printer() hands out a reference to a shared printer, so what is set here holds for the
    // PrintPage and PrintPageGrid calls below.
    QPrinter& printer = Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(args[1]);
    printer.setResolution(dpi);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);

    if (haveOrigin) {
        PrintOriginX = origin[0];
        PrintOriginY = origin[1];
    } else {
        // Without --origin the lower corner of the map's extent is used. A value of 5e36 or more
        // is taken as no extent, and the origin globals then keep what they held.
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        MapViewport->GetMaxViewport(x1, y1, x2, y2, false);
        if (x1 < 5e36) {
            PrintOriginX = x1;
            PrintOriginY = y1;
        }
    }
    // The options carry the origin as text with two decimals, so 1234.567 is passed on as 1234.57.
    options.XText = QString::asprintf("%.2f", PrintOriginX);
    options.YText = QString::asprintf("%.2f", PrintOriginY);
    PrintToolPrompt prompt;
    // PdfFile is filled before the prompt is put in place. The prompt is declared ahead of scoped
    // and therefore outlives it.
    prompt.PdfFile = args[1];
    ScopedPrompt scoped(prompt);
    // The picture's options as the command line gave them.
    SetBitmapOptionsAsker([](bool, double&, double&) { return true; });
    TPrintResult result = TPrintResult::Printed;
    if (!pageGrid) {
        result = PrintPage(options, type);
    } else {
        options.PageMode = false;
        // The preview works out how the map falls into pages. Scale, view and redraw must come in
        // this order before its grid is read for the cell count and the printing.
        TPrintPreview preview(options);
        preview.SetSize(1000, 700);
        int scale = 0;
        if (!PrintScale(options, scale))
            return 1;
        preview.PreviewViewport().Scale = scale;
        preview.PreviewViewport().SetAllObjects(false);
        if (!preview.RedrawPreview())
            return 1;
        // For "all" the list stays empty and prompt.Selection stays false, so the print range is
        // All.
        QStringList selected;
        if (pages != QLatin1String("all")) {
            const int cells = preview.Grid().PageRows * preview.Grid().PageColumns;
            for (const QString& p : pages.split(QLatin1Char(','))) {
                bool ok = false;
                // Cells are counted from 1 on the command line and from 0 inside. With 2 rows of 3
                // columns 1 to 6 are accepted, and "3,1,3" selects the indices 2 and 0, each once.
                const int shown = p.toInt(&ok);
                if (!ok || shown < 1 || shown > cells) {
                    std::fprintf(stderr, "tvdtool: no cell %s of %d\n", qPrintable(p), cells);
                    return 1;
                }
                if (!selected.contains(QString::number(shown - 1)))
                    selected << QString::number(shown - 1);
            }
            selected.sort();
            prompt.Selection = true;
        }
        std::printf("%d rows x %d columns\n", preview.Grid().PageRows, preview.Grid().PageColumns);
        result = PrintPageGrid(options, preview.Grid(), preview.PreviewViewport(), selected, type);
    }
    // The outcome is already held in result, so the printer can be let go before the exit code is
    // formed.
    FreePrinter();
    return result == TPrintResult::Printed ? 0 : 1;
}

// The picture of the map's N-th raster (1 = the first in list order) as a
// BMP with its world files, as the bitmap dialog's save button writes them.
int ExportBmpVerb(const QString&, QStringList args)
{
    // Counts down in the loop below; without --raster the first raster is taken.
    int number = 1;
    if (args.size() == 4 && args[2] == QLatin1String("--raster")) {
        bool ok = false;
        number = args[3].toInt(&ok);
        if (!ok || number < 1)
            return Usage();
    } else if (args.size() != 2) {
        return Usage();
    }
    if (!LoadMapFile(args[0]))
        return 1;
    T_BitMap* raster = nullptr;
    int rasters = 0;
    // One pass both finds the raster and tells the two errors apart. With --raster 2 the first
    // raster takes number from 2 to 1 and the second takes it to 0 and ends the loop. If the list
    // runs out, rasters is 0 for a map without any and above 0 when the number was too high.
    for (T_Node* node : *MapObjects) {
        if (node->TypeTag() != otBitMap)
            continue;
        ++rasters;
        if (--number == 0) {
            // The type tag was checked just above, which is what makes the unchecked cast valid.
            raster = static_cast<T_BitMap*>(node);
            break;
        }
    }
    if (rasters == 0) {
        std::fprintf(stderr, "tvdtool: %s\n",
                     qPrintable(NothingToWriteText(BmpFileName(args[1]), QStringLiteral("mapa nie zawiera rastra"))));
        return 1;
    }
    if (!raster) {
        std::fprintf(stderr, "tvdtool: no such raster in %s\n", qPrintable(args[0]));
        return 1;
    }
    QString failed, why;
    // The save covers more than one file, so failed names the one that could not be written.
    if (!SaveRasterBmp(*raster, BmpFileName(args[1]), &failed, &why)) {
        std::fprintf(stderr, "tvdtool: cannot write %s: %s\n", qPrintable(failed), qPrintable(why));
        return 1;
    }
    return 0;
}

// The table of a .tvb file drawn with its top left corner at X Y, as the
// table wizard draws it (the active layer, colour, line code and width of
// a fresh start; the settings' table font; rows 20 pixels high).
int DrawTableVerb(const QString&, QStringList args)
{
    // The order is table file, map, X, Y and output map.
    if (args.size() != 5)
        return Usage();
    bool okX = false, okY = false;
    const double x = args[2].toDouble(&okX), y = args[3].toDouble(&okY);
    if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y))
        return Usage();
    // A missing file is refused here, because Read further down reports through a warning text
    // that does not stop the verb.
    if (!QFileInfo::exists(args[0])) {
        std::fprintf(stderr, "tvdtool: cannot read %s\n", qPrintable(args[0]));
        return 1;
    }
    if (!LoadMapFile(args[1]))
        return 1;
    T_Tabel table;
    table.Font = Cfg.TabelFont;
    QString warning;
    // The map has to be loaded by now, since the pixel size is taken from its viewport.
    table.Read(IniFile(args[0]), MapViewport->PixelSizeY, warning);
    if (!warning.isEmpty())
        std::fprintf(stderr, "tvdtool: %s\n", qPrintable(warning));
    // The table is drawn into the loaded map, which is then written out as a whole.
    table.Draw(x, y, *MapViewport, ScreenTextWidth(table.Font));
    return WriteMap(args[4]) ? 0 : 1;
}
