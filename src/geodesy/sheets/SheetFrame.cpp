/*
 * Cuts one sheet out of the open map into a file, lets the caller open the frame template in its
 * place and merges the cut into that. The order matters: the cut is saved while the old map is
 * open, and the frame is scaled and moved before the merge, so that the sheet's own objects keep
 * their coordinates. The labels are filled in last, from the rectangle and scale taken at the
 * start.
 */
#include "geodesy/sheets/SheetFrame.h"

#include "document/Globals.h"
#include "document/io/MapInsert.h"
#include "document/io/Storage.h"
#include "document/objects/TBlocks.h"
#include "document/Tltlist.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "document/Transform.h"
#include "document/Tstlist.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "document/render/View.h"
#include "geodesy/core/SheetNames.h"
#include "platform/AppPaths.h"
#include "platform/UserPrompt.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <vector>

namespace {

// Catalogues of the cut replace same-named ones of the template while the
// cut is merged, and only then.
class TOverrideCut {
public:
    // The flags last as long as the object, so they are cleared on leaving its scope by whatever
    // way. Copying is forbidden because the destructor of a copy would clear them too early.
    TOverrideCut() { Set(true); }
    ~TOverrideCut() { Set(false); }
    TOverrideCut(const TOverrideCut&) = delete;
    TOverrideCut& operator=(const TOverrideCut&) = delete;

private:
    static void Set(bool On)
    {
        if (SymbolTypes)
            SymbolTypes->OverrideCut = On;
        if (LineTypes)
            LineTypes->OverrideCut = On;
        if (MapBlocks)
            MapBlocks->OverrideCut = On;
    }
};

// A separate list of the map's object pointers, taken anew for each step; the objects still belong
// to the map. Empty without a map.
std::vector<T_Node*> AllObjects()
{
    std::vector<T_Node*> all;
    if (MapObjects)
        all.assign(MapObjects->begin(), MapObjects->end());
    return all;
}

} // namespace

QString SheetFrameTemplatePath()
{
    return MapsFilePath(QStringLiteral("mapa_zas.tvd"));
}

QString SheetCutPath()
{
    // Always the writable folder: the data folder may be read-only.
    const QString found = AppPaths::FindCaseInsensitive(AppPaths::WritableDir(), QStringLiteral("MAPY"));
    const QString dir = found.isEmpty() ? QDir(AppPaths::WritableDir()).filePath(QStringLiteral("MAPY")) : found;
    return QDir(dir).filePath(QStringLiteral("~wycinek.tvd"));
}

std::vector<TFrameLabel> SheetFrameLabels(const QString& Name, int System, int Scale, double MinX, double MinY,
                                          double MaxX, double MaxY)
{
    // X runs upwards and Y to the right. A neighbour is named from its centre, one full sheet
    // away: for X 1000..1500 and Y 2000..2800 the centre is 1250, 2400, the upper neighbour's
    // 1750, 2400 and the left one's 1250, 1600.
    const double cx = (MinX + MaxX) / 2, cy = (MinY + MaxY) / 2;
    const double height = std::fabs(MaxX - MinX), width = std::fabs(MaxY - MinY);
    auto f0 = [](double v) { return QString::asprintf("%0.0f", v); };
    return {
        {QStringLiteral("#godlo"), Name},
        {QStringLiteral("#minx"), f0(MinX)},
        {QStringLiteral("#miny"), f0(MinY)},
        {QStringLiteral("#maxx"), f0(MaxX)},
        {QStringLiteral("#maxy"), f0(MaxY)},
        {QStringLiteral("#g_up"), PointSheetName(System, Scale, cx + height, cy)},
        {QStringLiteral("#g_down"), PointSheetName(System, Scale, cx - height, cy)},
        {QStringLiteral("#g_left"), PointSheetName(System, Scale, cx, cy - width)},
        {QStringLiteral("#g_righ"), PointSheetName(System, Scale, cx, cy + width)},
        {QStringLiteral("#g_skal"), QStringLiteral("1:") + QString::number(Scale)},
    };
}

bool InsertSheetFrame(const QString& Name, const std::function<bool(const QString& Template)>& OpenTemplate)
{
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!SheetNameToRect(Cfg.Strefa65, Name, minX, minY, maxX, maxY)) {
        ShowError(QStringLiteral("Niepoprawne godło (czy w Opcjach jest ustawiona prawidłowa strefa?)"));
        return false;
    }
    if (!MapViewport || !MapObjects)
        return false;
    // Remembered because opening the template replaces the map; the scale is put back right after.
    const int s = MapViewport->Scale;
    const int system = Cfg.Strefa65;
    const QString cut = SheetCutPath();
    QDir().mkpath(QFileInfo(cut).absolutePath());
    // Without the cut on disk the template would replace the map and the
    // sheet would be lost: stop while the open map is still there.
    if (!SaveMapWindow(cut, MapFileVersion, minX, minY, maxX, maxY))
        return false;
    if (!OpenTemplate || !OpenTemplate(SheetFrameTemplatePath()))
        return false;

    MapViewport->Scale = s;
    // The frame is drawn for 1:1000; 1:2500 and other scales keep it so.
    const double factor = s == 500 ? 0.5 : s == 2000 ? 2 : s == 5000 ? 5 : 1;
    if (factor != 1)
        ScaleObjects(AllObjects(), false, false, factor, factor);
    // A point at 0, 0 lands below and to the left of the sheet's lower left corner, which leaves
    // the frame its margin.
    TranslateObjects(AllObjects(), false, minX - MapViewport->mm2t(65), minY - MapViewport->mm2t(80));

    // A new map has nothing to take back: the merge is not recorded.
    if (UndoList)
        UndoList->UndoOff();
    {
        // The inner block ends the override before recording is switched on again.
        TOverrideCut overrideCut;
        InsertMapFile(cut, false, QString());
    }
    if (UndoList)
        UndoList->UndoOn();
    MapObjects->UnselectAll();

    for (const TFrameLabel& label : SheetFrameLabels(Name, system, s, minX, minY, maxX, maxY))
        MapObjects->SetAttr(label.Key, label.Value);
    MapViewport->SetAllObjects(false);
    return true;
}
