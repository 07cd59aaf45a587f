/*
 * Answers clicks on the map with the data of the point hit and its relation to the two picks
 * before it. StartPointInfo registers PointInfoClick, which finds the place with PointInfoPickAt,
 * has PointInfoReportFor compute the texts, and shows them in the hint panel and the point dialog.
 * The last two picks are kept at file level and move on with each report, so a report has to be
 * made exactly once per pick.
 */
#include "geodesy/points/window/PointInfo.h"

#include "document/io/Format.h"
#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/render/PickPixels.h"
#include "document/render/View.h"
#include "geodesy/core/ConvertCoordinates.h"
#include "geodesy/core/Reductions.h"
#include "geodesy/points/window/PktDlg.h"
#include "ui/MapWindow.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/ModalDialog.h"
#include "ui/picking/ObjectIndex.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <vector>

namespace {

// Terrain points of the last two picks; (0, 0) at program start.
struct TPicked {
    double X = 0, Y = 0;
};
TPicked previousPick;
TPicked pickBeforePrevious;

const QString ClickHint = QStringLiteral("Kliknij w punkt, symbol lub wierzchołek linii");

// Step 1: the first shown free point, symbol or line vertex under the
// pixel, in list order.
bool ObjectUnder(int X, int Y, TPointInfoPick& Pick)
{
    if (!MapObjects || !MapViewport)
        return false;
    T_Viewport& v = *MapViewport;
    std::vector<int> candidates;
    // Terrain X comes from the pixel's Y and terrain Y from its X, hence the crossed arguments.
    // The index only narrows the choice; Selection() below decides.
    IndexCandidatesAt(v.v2tx(Y), v.v2ty(X), v.v2t(PickPixels(v, 6)), candidates);
    for (int i : candidates) {
        T_Node* node = MapObjects->GetItems(i);
        if (!node || !node->Showed() || !node->Selection(v, X, Y))
            continue;
        if (auto* point = dynamic_cast<T_Free_Point*>(node)) {
            Pick = {point->X, point->Y, point->Height, point->Number, point->Code};
            return true;
        }
        if (auto* symbol = dynamic_cast<T_Symbol*>(node)) {
            Pick = {symbol->X, symbol->Y, symbol->Height, symbol->Number, symbol->Code};
            return true;
        }
        if (auto* line = dynamic_cast<T_Line*>(node)) {
            // Vertices are stored relative to the line's origin: origin (100, 200) and vertex (5,
            // 7) give (105, 207). A line hit between its vertices yields nothing, and the search
            // goes on with the next candidate.
            for (const T_Line_Point& p : line->Vertices()) {
                if (p.Selection(v, X, Y, line->X, line->Y)) {
                    Pick = {line->X + p.x, line->Y + p.y, 0, QString(), QString()};
                    return true;
                }
            }
        }
    }
    return false;
}

} // namespace

// With Snap an object's own place wins, then a point found by CheckSnap; failing both, the result
// is false. Without Snap the pick succeeds wherever the click falls, as long as there is a
// viewport.
bool PointInfoPickAt(int X, int Y, bool Snap, TPointInfoPick& Pick)
{
    if (!MapViewport)
        return false;
    Pick = TPointInfoPick();
    const bool found = ObjectUnder(X, Y, Pick);
    const double tx = MapViewport->v2tx(Y), ty = MapViewport->v2ty(X);
    if (!Snap) {
        // Without the snap the clicked place counts; what an object
        // supplied besides its place stays.
        Pick.X = tx;
        Pick.Y = ty;
        return true;
    }
    if (found)
        return true;
    T_Real_Point p{tx, ty, 0};
    if (!CheckSnap(p))
        return false;
    Pick.X = p.X;
    Pick.Y = p.Y;
    return true;
}

// Returns an empty label both when the setting has no conversion code and when the conversion does
// not succeed, so the caller needs no error handling.
QString PointInfoBLLabel(int Setting, double X, double Y, double H)
{
    int zone = 0;
    const int source = ConversionCodeOfSetting(Setting, zone);
    if (source < 0)
        return QString();
    double b = 0, l = 0, h = 0;
    if (ConvertCoordinates(source, 0, zone, X, Y, H, 0, 0, 0, 0, b, l, h, true, false) != ConvertStatus::Ok)
        return QString();
    return QStringLiteral("B = %1 L = %2").arg(FormatDecimals(6, b), FormatDecimals(6, l));
}

// Has a side effect: it shifts the pick history. After picks A and B, a report for C measures
// distance and azimuth from B, takes the angle from B, A and C, and leaves C and B as the stored
// pair.
TPointInfoReport PointInfoReportFor(const TPointInfoPick& Pick)
{
    const TPicked& p = previousPick;
    const TPicked& q = pickBeforePrevious;
    const QString distance = FormatCoord(TerrainDistance(Cfg.Strefa65, p.X, p.Y, Pick.X, Pick.Y));
    const double az = RadiansToAngle(Cfg.jk, AzimuthOfSegment(p.X, p.Y, Pick.X, Pick.Y));
    const double angle = RadiansToAngle(Cfg.jk, AngleAtPoint(p.X, p.Y, q.X, q.Y, Pick.X, Pick.Y));
    TPointInfoReport r;
    r.Hint = QStringLiteral("Odległość = %1  Az = %2  Kąt = %3")
                 .arg(distance, FormatDecimals(4, az), FormatDecimals(4, angle));
    // The older pick has to be saved before previousPick is overwritten, and both only after the
    // measurements above have used them.
    pickBeforePrevious = previousPick;
    previousPick = {Pick.X, Pick.Y};
    r.BLLabel = PointInfoBLLabel(Cfg.Strefa65, Pick.X, Pick.Y, Pick.H);
    return r;
}

// The next pick is measured from (0, 0) again, as at program start.
void ResetPointInfo()
{
    previousPick = {};
    pickBeforePrevious = {};
}

void StartPointInfo()
{
    // Snapping is only the starting state; PointInfoClick reads the button at every click, so the
    // user may switch it off in between.
    if (MainForm)
        MainForm->SnapBtn->SetDown(true);
    StartPickClick(PointInfoClick);
}

void PointInfoClick(int X, int Y, Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton || !MainForm)
        return;
    TPointInfoPick pick;
    // A click that finds nothing opens no dialog and leaves the pick history as it was.
    if (!PointInfoPickAt(X, Y, MainForm->SnapBtn->Down(), pick))
        return;
    const TPointInfoReport report = PointInfoReportFor(pick);
    SetHintPanelText(report.Hint);
    TPktDlg& dlg = PktDlg();
    // The same dialog serves every pick, so all fields are written, empty ones too, and nothing
    // from the previous point remains.
    dlg.NumberEd->setText(pick.Number);
    dlg.XEd->setText(FormatCoord(pick.X));
    dlg.YEd->setText(FormatCoord(pick.Y));
    dlg.HeightEd->setText(FormatHeight(pick.H));
    dlg.CodeEd->setEditText(pick.Code);
    dlg.BLLabel->setText(report.BLLabel);
    ShowModal(dlg);
    SetHintPanelText(ClickHint);
}
