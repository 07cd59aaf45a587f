// Rasters: fitting and calibration, adding a raster, the image operations
// and vectorisation.
#include "Common.h"
#include "Verbs.h"

#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/io/Storage.h"
#include "document/objects/Tline.h"
#include "raster/Bitmap.h"
#include "raster/RasterOps.h"
#include "raster/TBmap.h"
#include "raster/calib/Calibrate.h"
#include "raster/edit/ImageConvert.h"
#include "raster/edit/RasterEdit.h"
#include "raster/vectorize/RouterLibrary.h"
#include "raster/vectorize/Vectorize.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

// Carries out the raster commands of the tool, from fitting calibration pairs to tracing lines.
// FitVerb works on a pairs file alone and prints the fit; the other verbs check their arguments,
// load the map into the shared MapObjects, change it and write it to the output path. Arguments
// are judged before the map is loaded, so a mistyped command ends in Usage() without touching a
// file. A failed step returns 1 before WriteMap is reached. RasterOpVerb looks in a table of image
// operations first and hands other names to RasterEditOpVerb.
int FitVerb(const QString&, QStringList args)
{
    if (args.size() != 1 && !(args.size() == 3 && args[1] == QLatin1String("--ref")))
        return Usage();
    double ref[2] = {0, 0};
    if (args.size() == 3) {
        const QStringList v = args[2].split(QLatin1Char(','));
        bool ok1 = false, ok2 = false;
        // With any other count than two both flags stay false, so the test below turns away a
        // wrong count and a bad number alike. "100,200" gives ref = {100, 200}.
        if (v.size() == 2) {
            ref[0] = v[0].toDouble(&ok1);
            ref[1] = v[1].toDouble(&ok2);
        }
        if (!ok1 || !ok2)
            return Usage();
    }
    TransformTab tab;
    int count = 0;
    QString error;
    if (!ReadCalibPairs(args[0], tab, count, error)) {
        std::fprintf(stderr, "tvdtool: %s\n", qPrintable(error));
        return 1;
    }
    TTransformRec r;
    // CalibrateVerb passes the raster's X and Y in the place of ref, so --ref with those values
    // repeats the fit made for that raster.
    if (!FitTransformation(tab, count, r, ref[0], ref[1])) {
        std::fprintf(stderr, "tvdtool: Transformacja niewykonalna\n");
        return 1;
    }
    DumpOut out;
    // The first arg() call fills the markers %1 to %9 in one pass and the second fills %10 and
    // %11, so the values must stay in marker order.
    out << QStringLiteral("helmert fi0=%1 q0=%2 u=%3 v=%4 xp=%5 yp=%6 xt=%7 yt=%8 dx0=%9 dy0=%10 mhelm=%11")
               .arg(Full(r.fi0), Full(r.q0), Full(r.u), Full(r.v), Full(r.xp), Full(r.yp), Full(r.xt),
                    Full(r.yt), Full(r.dx0))
               .arg(Full(r.dy0), Full(r.mhelm));
    out << QStringLiteral("affine a0=%1 a1=%2 a2=%3 b0=%4 b1=%5 b2=%6 dxa=%7 dya=%8 maffin=%9")
               .arg(Full(r.a0), Full(r.a1), Full(r.a2), Full(r.b0), Full(r.b1), Full(r.b2), Full(r.dxa),
                    Full(r.dya), Full(r.maffin));
    for (const bool helmert : {true, false}) {
        out << QString::fromLatin1(helmert ? "residuals helmert" : "residuals affine");
        // Both passes share one tab, so the residuals are filled for the model at hand before its
        // rows are listed.
        FillResiduals(tab, count, r, helmert);
        for (int i = 0; i < count; ++i)
            out << CalibListLine(i, tab[std::size_t(i)]);
    }
    return 0;
}

namespace {

// Goes by the order of the map and does not ask whether the raster is shown, unlike the edit
// operations, which may. Returns nullptr when there is none; the object stays in MapObjects, so
// the caller must not delete it.
T_BitMap* FirstRaster()
{
    for (T_Node* node : *MapObjects)
        if (auto* b = dynamic_cast<T_BitMap*>(node))
            return b;
    return nullptr;
}

} // namespace


// Fits the pairs first and applies the result to the first raster of the map. The fit has to wait
// for the map, because the raster's own X and Y are its reference point.
int CalibrateVerb(const QString&, QStringList args)
{
    if (args.size() < 2)
        return Usage();
    const QString in = args.takeFirst(), outName = args.takeFirst();
    QString pairs, type;
    bool safe = false;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        // An option written last without its value fails this test and falls through to Usage().
        if (a == QLatin1String("--pairs") && !args.isEmpty())
            pairs = args.takeFirst();
        else if (a == QLatin1String("--type") && !args.isEmpty())
            type = args.takeFirst();
        else if (a == QLatin1String("--safe"))
            safe = true;
        else
            return Usage();
    }
    // A missing or unknown type becomes -1, which the check below refuses together with a missing
    // pairs file.
    const TCalibType kind = type == QLatin1String("helmert") ? ctHelmert
                            : type == QLatin1String("affine") ? ctAffine
                            : type == QLatin1String("piecewise") ? ctPiecewise
                                                                 : TCalibType(-1);
    if (pairs.isEmpty() || int(kind) < 0)
        return Usage();
    TransformTab tab;
    int count = 0;
    QString error;
    if (!ReadCalibPairs(pairs, tab, count, error)) {
        std::fprintf(stderr, "tvdtool: %s\n", qPrintable(error));
        return 1;
    }
    if (!LoadMapFile(in))
        return 1;
    T_BitMap* raster = FirstRaster();
    if (!raster) {
        std::fprintf(stderr, "tvdtool: the map has no raster\n");
        return 1;
    }
    TTransformRec r;
    if (!FitTransformation(tab, count, r, raster->X, raster->Y)) {
        std::fprintf(stderr, "tvdtool: Transformacja niewykonalna\n");
        return 1;
    }
    if (!ApplyCalibration(*raster, r, kind, safe, tab, count)) {
        std::fprintf(stderr, "tvdtool: the raster's picture could not be made\n");
        return 1;
    }
    return WriteMap(outName) ? 0 : 1;
}

// Takes exactly seven arguments: the map, the picture, four numbers and the output map, at
// args[0], args[1], args[2] to args[5] and args[6].
int AddRasterVerb(const QString&, QStringList args)
{
    if (args.size() != 7)
        return Usage();
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = args[2 + i].toDouble(&ok);
        if (!ok)
            return Usage();
    }
    if (!LoadMapFile(args[0]))
        return 1;
    auto* picture = new TBitmap;
    // TBitmap's own loader is tried first and QImage second. The picture has not been given to a
    // raster object yet, so it must be deleted here when both fail.
    if (!picture->LoadFromFile(args[1]) && !picture->FromQImage(QImage(args[1]))) {
        delete picture;
        std::fprintf(stderr, "tvdtool: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    // This comes after LoadMapFile so that the object is added to the loaded map and takes the
    // ActiveLayer in force then.
    MapObjects->Add(new T_BitMap(v[0], v[1], v[2], v[3], picture, ActiveLayer, 0xffffff));
    return WriteMap(args[6]) ? 0 : 1;
}

namespace {

// The operations of raster-op: one row each; a name ending in '=' takes
// the value written after it.
struct TRasterOpVerb {
    const char* Name;
    // Returns false when the operation fails. The value is ignored by the rows made with op and
    // used by those made with typed.
    std::function<bool(double Value)> Run;
};

// The table is built once, on the first call, and lives until the program ends, so RasterOpVerb
// may keep a pointer to one of its rows.
const std::vector<TRasterOpVerb>& RasterOpVerbs()
{
    static const std::vector<TRasterOpVerb> verbs = [] {
        // Binds the value into the row: "rotate90" runs Rotate with 90 whatever number is passed
        // to Run.
        const auto op = [](TImageOp Op, double Fixed = 0) {
            return [Op, Fixed](double) { return ApplyImageOp(Op, Fixed) != nullptr; };
        };
        // Passes on the number from the command line: "rotate=12.5" runs Rotate with 12.5.
        const auto typed = [](TImageOp Op) { return [Op](double Value) { return ApplyImageOp(Op, Value) != nullptr; }; };
        return std::vector<TRasterOpVerb>{
            {"rotate90", op(TImageOp::Rotate, 90)},
            {"rotate180", op(TImageOp::Rotate, 180)},
            {"rotate270", op(TImageOp::Rotate, 270)},
            {"rotate=", typed(TImageOp::Rotate)},
            {"flip-h", op(TImageOp::FlipHorizontal)},
            {"flip-v", op(TImageOp::FlipVertical)},
            {"negative", op(TImageOp::Negative)},
            {"sharpen", op(TImageOp::Sharpen)},
            {"smooth", op(TImageOp::Smooth)},
            {"brightness=", typed(TImageOp::Brightness)},
            {"contrast+", op(TImageOp::Contrast, 1)},
            {"contrast-", op(TImageOp::Contrast, -1)},
            {"edges", op(TImageOp::EdgeDetection)},
            {"emboss", op(TImageOp::Emboss)},
            {"gamma=", typed(TImageOp::Gamma)},
            {"gray", op(TImageOp::Grey)},
        };
    }();
    return verbs;
}

// The raster editing operations of raster-op: crops, erasing, merging,
// format and resolution. Rectangles are MINX,MINY,MAXX,MAXY in metres.
int RasterEditOpVerb(const QStringList& args)
{
    const QString& op = args[2];
    // The '=' is kept in the name: "crop=1,2,3,4" gives eq = 4, the name "crop=" and four numbers.
    // An operation without '=' is its own name and leaves v empty.
    const qsizetype eq = op.indexOf(QLatin1Char('='));
    const QString name = eq < 0 ? op : op.left(eq + 1);
    std::vector<double> v;
    if (eq >= 0) {
        for (const QString& part : op.mid(eq + 1).split(QLatin1Char(','))) {
            bool ok = false;
            v.push_back(part.toDouble(&ok));
            if (!ok || !std::isfinite(v.back()))
                return Usage();
        }
    }
    const bool rect = name == QLatin1String("crop=") || name == QLatin1String("circle=") || name == QLatin1String("erase=");
    // These limits must hold before v is indexed or cast below: four numbers for a rectangle, one
    // from 0 to 5 for format, two or three for resize. The sizes lie between 1 and INT_MAX, so
    // casting them to int cannot overflow.
    if ((rect && v.size() != 4) || (name == QLatin1String("format=") && (v.size() != 1 || v[0] < 0 || v[0] > 5))
        || (name == QLatin1String("resize=") && (v.size() < 2 || v.size() > 3 || v[0] < 1 || v[1] < 1 || v[0] > INT_MAX
                                                || v[1] > INT_MAX || (v.size() == 3 && (v[2] < 0 || v[2] > 5)))))
        return Usage();
    // The operation is chosen here but run after the map is loaded, so an unknown name is refused
    // first. The lambdas hold v by reference, which is valid because run is called within this
    // function.
    std::function<bool()> run;
    if (name == QLatin1String("crop="))
        run = [&] { return CropRaster(v[0], v[1], v[2], v[3]) == TRasterEditResult::Changed; };
    else if (name == QLatin1String("circle="))
        run = [&] { return CropRasterCircle(v[0], v[1], v[2], v[3]) == TRasterEditResult::Changed; };
    else if (name == QLatin1String("erase="))
        run = [&] { return EraseRasterRect(v[0], v[1], v[2], v[3]) == TRasterEditResult::Changed; };
    else if (name == QLatin1String("merge"))
        run = [] { return MergeRasters() == TRasterEditResult::Changed; };
    else if (name == QLatin1String("crop-line"))
        run = [] {
            // A map file keeps no selection: the first shown closed line.
            for (T_Node* node : *MapObjects)
                if (node->Showed() && node->TypeTag() == otLine && static_cast<T_Line*>(node)->Closed()) {
                    // The tag was tested before the static_cast. Stopping at the first match keeps
                    // this loop from selecting a second line; with no match CropRasterToLine is
                    // still called.
                    node->Selected = true;
                    break;
                }
            return CropRasterToLine() == TRasterEditResult::Changed;
        };
    else if (name == QLatin1String("format="))
        run = [&] { return ApplyRasterTransform(std::make_unique<TFormatTransform>(int(v[0]), false, false)) != nullptr; };
    else if (name == QLatin1String("resize="))
        run = [&] {
            // The optional third number turns interpolation on: "resize=800,600" passes false and
            // 0, "resize=800,600,2" passes true and 2.
            const bool interpolated = v.size() == 3;
            return ApplyRasterTransform(std::make_unique<TResizeTransform>(int(v[0]), int(v[1]), interpolated,
                                                                           interpolated ? int(v[2]) : 0, -1))
                   != nullptr;
        };
    else
        return Usage();
    if (!LoadMapFile(args[0]))
        return 1;
    // For the crops, erasing and merging any result other than Changed counts as failure, so no
    // output map is written then.
    if (!run())
        return 1;
    return WriteMap(args[1]) ? 0 : 1;
}

} // namespace

int RasterOpVerb(const QString&, QStringList args)
{
    if (args.size() != 3)
        return Usage();
    const QString& opText = args[2];
    const TRasterOpVerb* verb = nullptr;
    double value = 0;
    for (const TRasterOpVerb& v : RasterOpVerbs()) {
        const QString name = QString::fromLatin1(v.Name);
        // Names ending in '=' match as a prefix, the others must match in full. "rotate=45"
        // therefore passes over "rotate90", stops at "rotate=" and leaves "45" as the number.
        if (name.endsWith(QLatin1Char('=')) ? opText.startsWith(name) : opText == name) {
            verb = &v;
            if (name.endsWith(QLatin1Char('='))) {
                bool ok = false;
                value = opText.mid(name.size()).toDouble(&ok);
                if (!ok || !std::isfinite(value))
                    return Usage();
            }
            break;
        }
    }
    // RasterEditOpVerb does its own loading and writing, so it must be called before the map is
    // loaded here.
    if (!verb)
        return RasterEditOpVerb(args);
    if (!LoadMapFile(args[0]))
        return 1;
    if (!RasterToProcess()) {
        std::fprintf(stderr, "tvdtool: the map shows no raster\n");
        return 1;
    }
    if (!verb->Run(value))
        return 1;
    return WriteMap(args[1]) ? 0 : 1;
}

// Traces the chosen raster, or a piece of it, into lines and writes the map. The options come in
// pairs after the two file names, and the Router library is held from the load until after
// WriteMap.
int VectorizeVerb(const QString&, QStringList args)
{
    if (args.size() < 2)
        return Usage();
    TVectOptions options;
    bool fragment = false;
    std::vector<double> rect;
    for (int i = 2; i < args.size(); ++i) {
        if (i + 1 >= args.size())
            return Usage();
        // The extra step makes i point at the value, so args[i - 1] is the option's name in the
        // tests below.
        const QString& value = args[++i];
        if (args[i - 1] == QLatin1String("--fragment") && ParseNumbers(value, QLatin1Char(','), rect, 4)) {
            fragment = true;
        } else if (args[i - 1] == QLatin1String("--set") && value.contains(QLatin1Char('='))) {
            // The split is at the first '=', so the value may hold more of them: "a=b=c" gives "a"
            // and "b=c". A refused option returns 2, not 1.
            if (!options.Set(value.section(QLatin1Char('='), 0, 0), value.section(QLatin1Char('='), 1))) {
                std::fprintf(stderr, "tvdtool: no option %s\n", qPrintable(value.section(QLatin1Char('='), 0, 0)));
                return 2;
            }
        } else {
            return Usage();
        }
    }
    if (!LoadMapFile(args[0]))
        return 1;
    QString reason;
    if (!LoadRouterLibrary(&reason)) {
        Prompt().Message(QStringLiteral("Nie mogę podłączyć biblioteki Router.dll (") + reason + QStringLiteral(")"));
        return 1;
    }
    int added = 0;
    if (fragment) {
        // The piece is a separate object owned here and freed at the end of the block. If there is
        // none, added stays 0 and the map is still written.
        std::unique_ptr<T_BitMap> piece(CopyShownRasterPiece(rect[0], rect[1], rect[2], rect[3]));
        if (piece)
            added = TraceRaster(*piece, options);
    } else if (T_BitMap* raster = RasterToVectorize()) {
        added = TraceRaster(*raster, options);
    }
    std::printf("lines %d\n", added);
    const bool ok = WriteMap(args[1]);
    // WriteMap's result is kept in ok so that the library is freed whether or not the map was
    // written.
    FreeRouterLibrary();
    return ok ? 0 : 1;
}
