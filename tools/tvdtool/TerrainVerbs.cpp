// The terrain model and sections: triangulate, contours, view3d, section.
#include "Common.h"
#include "Verbs.h"

#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/io/Storage.h"
#include "document/objects/Tfreept.h"
#include "document/render/View.h"
#include "geodesy/sections/CrossSection.h"
#include "geodesy/sections/SectionRows.h"
#include "geodesy/tin/Contours.h"
#include "geodesy/tin/TerrainModel.h"
#include "geodesy/tin/Trian.h"
#include "geodesy/tin/View3D.h"

#include <QImage>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

// The terrain model of a point file, written as its triangle file.
int TriangulateVerb(const QString&, QStringList args)
{
    if (args.size() != 2)
        return Usage();
    // Messages thrown as std::runtime_error by the calls below, and the one thrown here, share one
    // exit: the text on stderr and return code 1.
    try {
        TTriangulation model = TTriangulation::CreateFromFile(args[0]);
        const auto made = model.Make();
        // Throwing skips MakeOutFile, so no triangle file is made for points out of range.
        if (made == TTriangulation::MakeResult::OutOfRange)
            throw std::runtime_error(model.OutOfRangeSourceText().toStdString());
        // This is a notice and not a failure: MakeOutFile still runs and the verb returns 0.
        if (made == TTriangulation::MakeResult::NoExtent)
            std::fprintf(stderr, "tvdtool: the points span no area; no triangles\n");
        model.MakeOutFile(args[1]);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "tvdtool: %s\n", e.what());
        return 1;
    }
    return 0;
}

// The terrain model of the open map's free points (those of height 0

namespace {

// skipped); the caller frees it with FreeTriangulation.
bool BuildModelOfFreePoints()
{
    // Has to come before the build. Callers must call FreeTriangulation when this function returns
    // false too, since the set-up has been done by then.
    InitTriangulation();
    std::vector<const T_Free_Point*> points;
    // Gathers the points in map order without a height test of its own; that is left to
    // BuildTerrainModelFrom.
    for (int i = 0; i < MapObjects->Count(); ++i)
        if (auto* p = dynamic_cast<const T_Free_Point*>(MapObjects->GetItems(i)))
            points.push_back(p);
    return BuildTerrainModelFrom(points, true) == TBuildResult::Built;
}

// Contour lines over the model of the map's free points (those of height 0

} // namespace

// skipped), added to the map, which is written to OUT.
int ContoursVerb(const QString&, QStringList args)
{
    if (args.size() < 2)
        return Usage();
    const QString in = args.takeFirst(), out = args.takeFirst();
    double interval = 0, single = 0;
    bool haveInterval = false, haveSingle = false, half = false, quarter = false, thick = false;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        bool ok = true;
        // An option that needs a value but stands last fails its test and ends in the final else,
        // which leads to Usage().
        if (a == QLatin1String("--interval") && !args.isEmpty()) {
            interval = args.takeFirst().toDouble(&ok);
            haveInterval = true;
        } else if (a == QLatin1String("--single") && !args.isEmpty()) {
            single = args.takeFirst().toDouble(&ok);
            haveSingle = true;
        } else if (a == QLatin1String("--half")) {
            half = true;
        } else if (a == QLatin1String("--quarter")) {
            quarter = true;
        } else if (a == QLatin1String("--thick")) {
            thick = true;
        } else {
            ok = false;
        }
        if (!ok)
            return Usage();
    }
    // One of the two is enough, and both may be given together.
    if (!haveInterval && !haveSingle)
        return Usage();
    if (!LoadMapFile(in))
        return 1;
    AnswerPrompt prompt({});
    // Declared after prompt and therefore destroyed before it, so the prompt outlives the scope
    // that refers to it. Keep this order.
    ScopedPrompt scoped(prompt);
    int rc = 0;
    if (!BuildModelOfFreePoints()) {
        rc = 1;
    } else {
        // Starting from Done lets --single work without --interval. When both are given, the
        // single contour is drawn only if the interval contours succeeded.
        TContourResult r = TContourResult::Done;
        if (haveInterval)
            r = MakeContours(thick, half, quarter, interval);
        if (r == TContourResult::Done && haveSingle)
            r = MakeSingleContour(single);
        if (r != TContourResult::Done) {
            std::fprintf(stderr, "tvdtool: %s\n", qPrintable(ContourResultText(r)));
            rc = 1;
        }
    }
    // The map is written only when the model and the contours were made. Failures after the load
    // set rc instead of returning, so that FreeTriangulation below is reached.
    if (rc == 0 && !WriteMap(out))
        rc = 1;
    FreeTriangulation();
    return rc;
}

// The three-dimensional picture of the model of the map's free points
// (those of height 0 skipped), 1000 x 800, turned N steps to the right
// (negative: to the left), heights exaggerated X times (10).
int View3DVerb(const QString&, QStringList args)
{
    if (args.size() < 2)
        return Usage();
    const QString in = args.takeFirst(), out = args.takeFirst();
    int turn = 0;
    double h = 10;
    // Options are taken in pairs of name and value. A leftover single argument ends the loop and
    // is refused after it; an unknown name leaves ok false and is refused at once.
    while (args.size() >= 2) {
        const QString a = args.takeFirst(), v = args.takeFirst();
        bool ok = false;
        if (a == QLatin1String("--turn"))
            turn = v.toInt(&ok);
        else if (a == QLatin1String("--h"))
            h = v.toDouble(&ok);
        if (!ok)
            return Usage();
    }
    if (!args.isEmpty())
        return Usage();
    if (!LoadMapFile(in))
        return 1;
    AnswerPrompt prompt({});
    ScopedPrompt scoped(prompt);
    // Failure is assumed, and only a saved picture sets 0. OUT is the picture here; the map itself
    // is not written.
    int rc = 1;
    if (BuildModelOfFreePoints()) {
        TView3DAngles angles;
        // One call for each step: --turn -3 calls Left three times, and 0 keeps the starting
        // angles.
        for (int i = 0; i < std::abs(turn); ++i)
            turn > 0 ? angles.Right() : angles.Left();
        QImage picture(1000, 800, QImage::Format_RGB32);
        // Draws from the shared Triangulation that BuildModelOfFreePoints has filled, so it must
        // come before FreeTriangulation.
        Render3D(picture, *Triangulation, angles.alfa_horiz, angles.alfa_vert, h, MapViewport->Scale);
        QString error;
        if (SaveBmp3D(picture, out, error))
            rc = 0;
        else
            std::fprintf(stderr, "tvdtool: %s\n", qPrintable(error));
    }
    FreeTriangulation();
    return rc;
}

// A cross-section of the chosen points drawn into the map with the rows of
// the section table; --at is the section's upper-left corner (by default
// the first point found). The area goes to standard output.
int SectionVerb(const QString&, QStringList args)
{
    if (args.size() < 2)
        return Usage();
    const QString in = args.takeFirst(), out = args.takeFirst();
    // A reference to a section object kept elsewhere, not a copy: the options below are written
    // straight into it, even if a later argument is refused.
    TCrossSection& section = CrossSection();
    QStringList numbers;
    QString axis;
    bool haveAt = false;
    std::vector<double> at;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        // The one option without a value, so it is handled before the check that a value follows.
        if (option == QLatin1String("--project")) {
            section.Rzutowanie = true;
            continue;
        }
        if (args.isEmpty())
            return Usage();
        const QString value = args.takeFirst();
        bool ok = true;
        // Empty parts are dropped: "1,,2" gives two points, while "," gives none and is refused
        // after the loop.
        if (option == QLatin1String("--points"))
            numbers = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (option == QLatin1String("--axis"))
            axis = value;
        else if (option == QLatin1String("--hscale"))
            section.HorizontalScale = value.toInt(&ok);
        else if (option == QLatin1String("--vscale"))
            section.VerticalScale = value.toInt(&ok);
        else if (option == QLatin1String("--datum"))
            section.DatumLevel = value.toDouble(&ok);
        else if (option == QLatin1String("--at"))
            ok = haveAt = ParseNumbers(value, QLatin1Char(','), at, 2);
        else
            return Usage();
        if (!ok)
            return Usage();
    }
    if (numbers.isEmpty())
        return Usage();
    if (!LoadMapFile(in))
        return 1;
    // The flag is saved and put back around Start, so that --project holds whatever Start does to
    // it. The axis is likewise set after Start.
    const bool project = section.Rzutowanie;
    section.Start(numbers, false, 0, 0);
    section.Rzutowanie = project;
    if (!axis.isEmpty())
        section.NrOsi = axis;
    QString error;
    // The rows go into the section between Start and Prepare, so keep these three steps in this
    // order.
    if (!ReadSectionRows(section.Rows, error)) {
        std::fprintf(stderr, "tvdtool: %s\n", qPrintable(error));
        return 1;
    }
    if (!section.Prepare(false))
        return 1;
    if (!haveAt) {
        // The corner falls back to 0,0 when none of the points is found. Otherwise the first
        // found, in the order given to --points, is used.
        at.assign(2, 0.0);
        for (const QString& number : numbers) {
            int index = 0;
            if (MapObjects->FindPoint(number, index)) {
                at = {MapObjects->GetItems(index)->X, MapObjects->GetItems(index)->Y};
                break;
            }
        }
    }
    // The opposite corner lies at a smaller X and a larger Y. From 1000,500 with a DrawHeight of
    // 20 and a DrawWidth of 30 it is 980,530.
    section.DrawSection(at[0], at[1], at[0] - section.DrawHeight, at[1] + section.DrawWidth);
    // Printed before the map is written, so the area appears even when WriteMap fails and the verb
    // returns 1.
    std::printf("%.2f\n", section.SectionArea());
    return WriteMap(out) ? 0 : 1;
}
