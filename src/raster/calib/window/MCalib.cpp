/*
 * Collects pairs of source and target points with the mouse and uses them to calibrate a raster.
 * CalibrationMouseDown sends each left click to the handler of the current CalibSubMode, which
 * fills the entry CalibTab[CalibCount] and raises the count once both halves are there.
 * FinishCalibration then shows the errors and applies the accepted transformation. The chosen
 * raster is looked up again through CalibRasterOnMap, since it may vanish between clicks.
 * ApproximateCalibration goes another way and places a raster from two typed corners, without any
 * pairs.
 */
#include "raster/calib/window/MCalib.h"

#include "document/io/Format.h"
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"
#include "platform/NumberMessage.h"
#include "raster/TBmap.h"
#include "raster/calib/Calibrate.h"
#include "raster/calib/window/Calibdlg.h"
#include "raster/calib/window/Kalib_dlg.h"
#include "ui/picking/Cursors.h"
#include "ui/MapWindow.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QLabel>
#include <cmath>

// Chooses the click handler: 0 a raster point and then its map point or typed coordinates, 1 and 3
// raster points matched to grid crossings, 2 map points with typed targets, 4 pairs of map points.
unsigned char CalibSubMode = 0;
// While false, the next click in sub-mode 0 must hit a raster and starts a new set of pairs.
bool CalibRasterPicked = false;
// In sub-mode 0, asks for the target coordinates in a dialog instead of a second click.
bool CalibTypedXY = false;
// True when the next click gives the source half of a pair, false when it gives the target half.
// Sub-modes 0 and 4 use it.
bool CalibAwaitRaster = false;
// Number of complete pairs. The entry at this index may hold a source point still without its
// target, so loops must stop before it.
int CalibCount = 0;
T_BitMap* CalibRaster = nullptr;
TransformTab CalibTab;

namespace {

// The two-value dialog through the modal runner (tests play it).
bool AskTwo(const QString& Title, const QString& Hdr, QString& A, QString& B)
{
    TGetTwoStringsDlg& d = GetTwoStringsDlg();
    d.Prepare(Title, Hdr, QStringLiteral("X"), QStringLiteral("Y"), A, B);
    return d.Finish(ShowModal(d), A, B);
}

const QString ClickRaster = QStringLiteral("Kliknij w raster !");

// The raster's identity besides its address: a freed raster's address may
// come back with another object.
int calibRasterId = 0;
double calibRasterTime = 0;

// The upper-left and lower-right texts of the approximate calibration.
QString approxX1, approxY1, approxX2, approxY2;

// Sets the pointer together with the id and time that CalibRasterOnMap compares. Assigning
// CalibRaster alone would leave the old identity behind, and the raster would be dropped at the
// next lookup.
void SetCalibRaster(T_BitMap* Raster)
{
    CalibRaster = Raster;
    calibRasterId = Raster ? Raster->NodeID : 0;
    calibRasterTime = Raster ? Raster->NodeTime : 0;
}

void ArmTool(int Cursor)
{
    if (MainForm) {
        MainForm->ArrowBtn->SetDown(true);
        MainForm->SetPaperCursor(Cursor);
    }
    SetToolMode(tmCalibrate);
    ShowWindow(KalibPanel());
}

void SetCursor(int Cursor)
{
    if (MainForm)
        MainForm->SetPaperCursor(Cursor);
}

void SetStatus(const QString& Text)
{
    if (MainForm && MainForm->StatusPanel)
        MainForm->StatusPanel->setText(Text);
}

// Draws the marks at once and also asks for a repaint of the paper.
void RedrawMarks()
{
    if (MapViewport)
        DrawCalibrationMarks(*MapViewport);
    if (MainForm && MainForm->Paper)
        MainForm->Paper->update();
}

// Raises the count unless the table is full. The 1025th pair is refused
// before anything is written (StorePoint), so the count never passes the
// table.
void CountPair()
{
    if (CalibCount < TransformTabSize)
        ++CalibCount;
}

// The entry the next pair goes to; nullptr, with a message, when the table
// is full.
TTransformEl* NextEntry()
{
    if (CalibCount >= TransformTabSize) {
        ShowError(QStringLiteral("Tabela punktów kalibracji jest pełna (%1 par)").arg(TransformTabSize));
        return nullptr;
    }
    return &CalibTab[std::size_t(CalibCount)];
}

bool IsEditableRaster(T_Node* Node, int X, int Y)
{
    return Node->TypeTag() == otBitMap && Node->Editable() && MapViewport && Node->Selection(*MapViewport, X, Y);
}

// Typed true coordinates for entry CalibCount; false when cancelled or not
// numbers (the pair is not stored).
bool TypeTruePoint(const QString& Title, QString X, QString Y)
{
    // X and Y are by-value copies, so the dialog edits them without touching the caller's texts.
    if (!AskTwo(Title, QStringLiteral("Podaj rzeczywiste współrzędne klikniętego punktu"), X, Y))
        return false;
    double x, y;
    if (!ReadTypedReal(X, x) || !ReadTypedReal(Y, y)) {
        ShowError(BadRealNumberMessage());
        return false;
    }
    // The caller must have made sure that CalibCount is inside the table, through NextEntry or by
    // setting it to 0. The count is left to the caller as well.
    TTransformEl& e = CalibTab[std::size_t(CalibCount)];
    e.xw = x;
    e.yw = y;
    return true;
}

// Looks for a crossing of the display grid within 4 view units of the click on both axes. GX and
// GY are left alone on a miss.
bool SnapToGridCross(int X, int Y, double& GX, double& GY)
{
    const T_Viewport& v = *MapViewport;
    // With Scale 500 and GridStep 10 the lines are 500 * 10 / 100 = 50 apart.
    const double d = v.Scale * Cfg.GridStep / 100;
    // Written as !(d > 0) so that a NaN step is refused along with zero and negative ones; a zero
    // step would never end the loops. The cap of 10000 steps per axis bounds the search when the
    // grid is tiny against the window.
    if (!(d > 0) || (v.maxx - v.minx) / d > 10000 || (v.maxy - v.miny) / d > 10000)
        return false;
    for (double gx = std::trunc(v.minx / d) * d; gx <= v.maxx; gx += d) {
        for (double gy = std::trunc(v.miny / d) * d + d, before = gy - d; before <= v.maxy; before = gy, gy += d) {
            // Terrain X runs along the screen's vertical axis, so t2vx is compared with the mouse
            // Y and t2vy with the mouse X.
            if (std::abs(Y - v.t2vx(gx)) <= 4 && std::abs(X - v.t2vy(gy)) <= 4) {
                GX = gx;
                GY = gy;
                return true;
            }
        }
    }
    return false;
}

// Returns the first match in object order: the position of a free point or symbol, or a vertex of
// a line. A line that is hit between its vertices gives nothing, and the search goes on with the
// next object.
bool SnapToObjectPoint(int X, int Y, double& PX, double& PY)
{
    for (T_Node* node : *MapObjects) {
        if (!node->Editable() || !node->Selection(*MapViewport, X, Y))
            continue;
        if (node->TypeTag() == otFreePoint || node->TypeTag() == otSymbol) {
            PX = node->X;
            PY = node->Y;
            return true;
        }
        if (auto* line = dynamic_cast<T_Line*>(node)) {
            for (const T_Line_Point& p : line->Vertices()) {
                if (p.Selection(*MapViewport, X, Y, line->X, line->Y)) {
                    // Vertices are stored relative to the line's own X and Y, so both are added to
                    // get terrain coordinates.
                    PX = line->X + p.x;
                    PY = line->Y + p.y;
                    return true;
                }
            }
        }
    }
    return false;
}

// Runs in three states. Without a raster, the click picks one and is also the first source point.
// With CalibAwaitRaster set, it gives the next source point; otherwise it gives the target, which
// completes the pair. When coordinates are typed, the dialog takes the place of the target click.
void CalibrationPointClick(int X, int Y)
{
    const double px = MapViewport->v2tx(Y), py = MapViewport->v2ty(X);
    // This lookup may reset CalibRasterPicked and CalibCount, so it has to come before the test of
    // the flag.
    T_BitMap* raster = CalibRasterOnMap();
    if (!CalibRasterPicked || !raster) {
        T_BitMap* hit = nullptr;
        for (T_Node* node : *MapObjects)
            if (IsEditableRaster(node, X, Y)) {
                hit = static_cast<T_BitMap*>(node);
                break;
            }
        if (!hit) {
            ShowError(ClickRaster);
            return;
        }
        hit->Selected = true;
        if (MainForm)
            MainForm->SthSelected(true);
        SetCalibRaster(hit);
        // Starting over at 0 makes entry 0 the current one. Pairs taken earlier are given up here,
        // not when the tool is armed.
        CalibCount = 0;
        CalibTab[0].xp = px;
        CalibTab[0].yp = py;
        // Entries are reused, so a flag left from an earlier use has to be cleared, or the fit
        // would skip the new pair.
        CalibTab[0].excluded = false;
        CalibAwaitRaster = false;
        SetCursor(crCross);
        CalibRasterPicked = true;
        if (!CalibTypedXY)
            return;
    } else if (CalibAwaitRaster) {
        if (!raster->Selection(*MapViewport, X, Y)) {
            ShowError(ClickRaster);
            return;
        }
        TTransformEl* e = NextEntry();
        if (!e)
            return;
        e->xp = px;
        e->yp = py;
        e->excluded = false;
        if (!CalibTypedXY) {
            SetStatus(QStringLiteral("%1 punkt dostosowania - kliknij w mapę").arg(CalibCount + 1));
            SetCursor(crCross);
            CalibAwaitRaster = false;
            RedrawMarks();
            return;
        }
    } else {
        // A grid crossing wins over an object's point. When both searches miss, tx and ty still
        // hold the plain click position.
        double tx = px, ty = py;
        if (!SnapToGridCross(X, Y, tx, ty))
            SnapToObjectPoint(X, Y, tx, ty);
        TTransformEl* e = NextEntry();
        if (!e)
            return;
        e->xw = tx;
        e->yw = ty;
        CountPair();
        SetStatus(QStringLiteral("%1 punkt dostosowania - kliknij w mapę").arg(CalibCount + 1));
        SetCursor(crCircle);
        CalibAwaitRaster = true;
        RedrawMarks();
        return;
    }
    // Typed true coordinates follow the raster point at once.
    if (!TypeTruePoint(QStringLiteral("Kalibracja"), QString(), QString()))
        return;
    CountPair();
    CalibAwaitRaster = true;
    SetCursor(crCircle);
    RedrawMarks();
}

// Looks for a crossing of a grid with a step of a tenth of the scale, whatever Cfg.GridStep says.
// At Scale 500 the step is 50 and the tolerance 10: a click at X = 1008 matches the line at 1000,
// one at 1012 matches none.
bool FindGridCross(double PX, double PY, double& GX, double& GY)
{
    const T_Viewport& v = *MapViewport;
    const double s = v.Scale * 0.1, t = v.Scale * 0.02;
    if (!(s > 0) || (v.maxx - v.minx) / s > 10000 || (v.maxy - v.miny) / s > 10000)
        return false;
    for (double gx = std::trunc(v.minx / s) * s; gx <= v.maxx; gx += s)
        for (double gy = std::trunc(v.miny / s) * s; gy <= v.maxy; gy += s)
            if (std::fabs(gx - PX) <= t && std::fabs(gy - PY) <= t) {
                GX = gx;
                GY = gy;
                return true;
            }
    return false;
}

void ZoomToPoint(double x, double y, double mm)
{
    const double m = MapViewport->mm2t(mm);
    MapViewport->SetNewWindow(x - m, y - m, x + m, y + m);
    if (MainForm)
        MainForm->ValidateObjects();
}

// Zooms to crossing n, counted from 0 row by row inside the given extent, and prepares it as the
// target of the next pair. With three crossings to a row, n = 3 is row 2, crossing 1. When n is
// past the last crossing, or the grid step is unusable, it presses the panel's end button, which
// finishes the calibration.
void ShowGridCross(int n, double minx, double miny, double maxx, double maxy)
{
    const double d = MapViewport->Scale * Cfg.GridStep / 100;
    if (d > 0 && (maxx - minx) / d < 100000 && (maxy - miny) / d < 100000) {
        double x0 = std::trunc(minx / d) * d, y0 = std::trunc(miny / d) * d;
        // trunc rounds towards zero. With a step of 50, a minimum of 1020 gives 1000, outside the
        // extent, and is raised to 1050; a minimum of -120 gives -100, which is already inside.
        if (x0 < minx)
            x0 += d;
        if (y0 < miny)
            y0 += d;
        int k = 0, r = 0;
        for (double gx = x0; gx <= maxx; gx += d) {
            ++r;
            int c = 0;
            for (double gy = y0; gy <= maxy; gy += d) {
                ++c;
                if (k++ != n)
                    continue;
                ZoomToPoint(gx, gy, 20);
                SetHintPanelText(QStringLiteral("Wiersz %1, Krzyż %2").arg(r).arg(c));
                if (CalibCount < TransformTabSize) {
                    CalibTab[std::size_t(CalibCount)].xw = gx;
                    CalibTab[std::size_t(CalibCount)].yw = gy;
                }
                RedrawMarks();
                return;
            }
        }
    }
    KalibPanel().EndBtn->click();
}

// Sub-modes 1 and 3; true when a pair was stored.
bool GridCrossClick(int X, int Y)
{
    // The raster is chosen with the first pair; later clicks must hit that same raster.
    if (CalibCount == 0) {
        for (T_Node* node : *MapObjects)
            if (IsEditableRaster(node, X, Y)) {
                node->Selected = true;
                if (MainForm)
                    MainForm->SthSelected(true);
                SetCalibRaster(static_cast<T_BitMap*>(node));
            }
    }
    T_BitMap* raster = CalibRasterOnMap();
    if (!raster || !raster->Selection(*MapViewport, X, Y)) {
        ShowError(ClickRaster);
        return false;
    }
    const double px = MapViewport->v2tx(Y), py = MapViewport->v2ty(X);
    double gx, gy;
    if (!FindGridCross(px, py, gx, gy)) {
        ShowError(QStringLiteral("W pobliżu tego punktu nie ma żadnego krzyża siatki!"));
        return false;
    }
    TTransformEl* e = NextEntry();
    if (!e)
        return false;
    e->xp = px;
    e->yp = py;
    e->xw = gx;
    e->yw = gy;
    e->excluded = false;
    CalibRasterPicked = true;
    CountPair();
    RedrawMarks();
    return true;
}

// The dialog opens with the picked point's own coordinates, so the user can correct them instead
// of typing both in full. Cancelling leaves the count alone, and the next click overwrites the
// entry.
void CollectPointClick(int X, int Y)
{
    T_Real_Point p{MapViewport->v2tx(Y), MapViewport->v2ty(X), 0};
    T_Free_Point* aux = nullptr;
    if (!MapObjects->CheckSnap(p, aux))
        return;
    TTransformEl* e = NextEntry();
    if (!e)
        return;
    e->xp = p.X;
    e->yp = p.Y;
    e->excluded = false;
    if (!TypeTruePoint(QStringLiteral("Transformacja"), FormatCoord(p.X), FormatCoord(p.Y)))
        return;
    CountPair();
    RedrawMarks();
}

// Clicks alternate between source and target, and the count rises on the target. The state flips
// only after a half has been stored, so a click that finds no point can simply be repeated.
void PointPairClick(int X, int Y)
{
    T_Real_Point p{MapViewport->v2tx(Y), MapViewport->v2ty(X), 0};
    T_Free_Point* aux = nullptr;
    if (!MapObjects->CheckSnap(p, aux))
        return;
    TTransformEl* e = NextEntry();
    if (!e)
        return;
    if (CalibAwaitRaster) {
        e->xp = p.X;
        e->yp = p.Y;
        e->excluded = false;
    } else {
        e->xw = p.X;
        e->yw = p.Y;
        CountPair();
    }
    CalibAwaitRaster = !CalibAwaitRaster;
    RedrawMarks();
}

} // namespace

// Returns the raster being calibrated if it is still among the map's objects, otherwise nullptr.
// The stored pointer is compared but not followed until a listed node matches it, so a freed
// raster is not read. On a miss the pairs are dropped too, so call this before relying on
// CalibCount.
T_BitMap* CalibRasterOnMap()
{
    if (!CalibRaster)
        return nullptr;
    if (MapObjects) {
        for (T_Node* node : *MapObjects)
            if (node == CalibRaster && node->NodeID == calibRasterId && node->NodeTime == calibRasterTime)
                return CalibRaster;
    }
    // Cropped, merged, undone, deleted or closed with its map: the pairs
    // were taken on a raster that is gone.
    SetCalibRaster(nullptr);
    CalibRasterPicked = false;
    CalibCount = 0;
    return nullptr;
}

// Earlier pairs stay in the table until a raster is clicked, since CalibrationPointClick resets
// the count.
void StartCalibration()
{
    CalibRasterPicked = false;
    ArmTool(crCircle);
    CalibSubMode = 0;
}

// Takes up the pairs left when the error dialog was cancelled. FinishCalibration has cleared
// CalibRasterPicked, and it is restored here from the count: with three pairs the next click
// carries on, with none it must pick a raster. The lookup comes first because it may set the count
// to 0.
void ContinueCalibration()
{
    CalibRasterOnMap();
    ArmTool(crCircle);
    CalibRasterPicked = CalibCount > 0;
}

// With no raster set, FinishCalibration returns at once, so these pairs are not applied by the end
// button.
void StartCollectCalibPoints()
{
    CalibCount = 0;
    CalibRasterPicked = false;
    // The pairs are map points now: an earlier calibration's raster must
    // not be moved by them.
    SetCalibRaster(nullptr);
    CalibAwaitRaster = false;
    ArmTool(crCross);
    CalibSubMode = 2;
}

void CalibrationMouseDown(int X, int Y, Qt::MouseButton Button)
{
    // The handlers below use MapViewport and MapObjects without testing them, so both are checked
    // here.
    if (Button != Qt::LeftButton || !MapViewport || !MapObjects)
        return;
    switch (CalibSubMode) {
    case 0:
        CalibrationPointClick(X, Y);
        break;
    case 1:
        GridCrossClick(X, Y);
        break;
    case 2:
        CollectPointClick(X, Y);
        break;
    case 3:
        // The count has just been raised by GridCrossClick, so it is also the number of the next
        // crossing: after the first pair it is 1, the second crossing.
        if (GridCrossClick(X, Y) && CalibRaster)
            ShowGridCross(CalibCount, CalibRaster->bminx(), CalibRaster->bminy(), CalibRaster->bmaxx(),
                          CalibRaster->bmaxy());
        break;
    case 4:
        PointPairClick(X, Y);
        break;
    default:
        break;
    }
}

// Draws a diagonal cross at the source and an upright one at the target of each complete pair.
void DrawCalibrationMarks(T_Viewport& Viewport)
{
    if (CalibCount <= 0 || !Viewport.Canvas)
        return;
    TViewportStateGuard guard(Viewport, TViewportStateGuard::Pen);
    TCanvas& c = *Viewport.Canvas;
    c.Pen.Mode = pmCopy;
    c.Pen.Width = 0;
    c.Pen.Color = 0x0000FF;
    c.Pen.Style = psSolid;
    for (int i = 0; i < CalibCount && i < TransformTabSize; ++i) {
        const TTransformEl& e = CalibTab[std::size_t(i)];
        // An exception while one pair is drawn skips the rest of that pair, and the loop goes on
        // with the next.
        try {
            const int sx = Viewport.t2vy(e.yp), sy = Viewport.t2vx(e.xp);
            c.MoveTo(sx - 5, sy - 5);
            c.LineTo(sx + 5, sy + 5);
            c.MoveTo(sx - 5, sy + 5);
            c.LineTo(sx + 5, sy - 5);
            const int tx = Viewport.t2vy(e.yw), ty = Viewport.t2vx(e.xw);
            c.MoveTo(tx - 5, ty);
            c.LineTo(tx + 5, ty);
            c.MoveTo(tx, ty - 5);
            c.LineTo(tx, ty + 5);
        } catch (...) {
        }
    }
}

// Cancelling the dialog or failing to transform the raster keeps the pairs, so ContinueCalibration
// can take them up again. The count goes to 0 only after success, when the raster has moved and
// its source points no longer hold.
void FinishCalibration()
{
    CalibRasterPicked = false;
    T_BitMap* raster = CalibRasterOnMap();
    if (!raster)
        return;
    TTransformRec rec;
    int type = 0;
    bool safe = false;
    // The raster's X and Y are the reference point whose shift the fit works out.
    if (!ShowCalibrationErrors(CalibTab, CalibCount, rec, raster->X, raster->Y, type, safe))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = ApplyCalibration(*raster, rec, TCalibType(type), safe, CalibTab, CalibCount);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ShowError(QStringLiteral("Za mało pamięci na przekształcenie rastra"));
        return;
    }
    CalibCount = 0;
    CalibRasterPicked = false;
    MapModified = true;
    if (MainForm) {
        MainForm->ValidateObjects();
        MainForm->UpdateModifiedPanel();
    }
}

// The first editable raster serves as the default when none is selected; a selected one takes its
// place.
T_BitMap* FindRasterToCalibrate()
{
    if (!MapObjects)
        return nullptr;
    T_BitMap* found = nullptr;
    int selected = 0;
    for (T_Node* node : *MapObjects) {
        if (node->TypeTag() != otBitMap || !node->Editable())
            continue;
        if (!found)
            found = static_cast<T_BitMap*>(node);
        if (node->Selected) {
            found = static_cast<T_BitMap*>(node);
            ++selected;
        }
    }
    return selected > 2 ? nullptr : found;
}

// Asks for the upper-left and then the lower-right corner, and touches the raster only once both
// have been read and checked.
void ApproximateCalibration()
{
    T_BitMap* raster = FindRasterToCalibrate();
    if (!raster) {
        ShowMessage(QStringLiteral("Najpierw kliknij w raster który chcesz kalibrować"));
        return;
    }
    QString x1 = approxX1, y1 = approxY1;
    if (!AskTwo(QStringLiteral("Kalibracja przybliżona"), QStringLiteral("Podaj wsp. lewego górnego narożnika rastra"),
                x1, y1))
        return;
    // Stored before the numbers are read, so a mistyped text comes back for correction at the next
    // call.
    approxX1 = x1;
    approxY1 = y1;
    double ux, uy;
    if (!ReadTypedReal(x1, ux) || !ReadTypedReal(y1, uy)) {
        ShowError(BadRealNumberMessage());
        return;
    }
    QString x2 = approxX2, y2 = approxY2;
    if (!AskTwo(QStringLiteral("Kalibracja przybliżona"), QStringLiteral("Podaj wsp. prawego dolnego narożnika rastra"),
                x2, y2))
        return;
    approxX2 = x2;
    approxY2 = y2;
    double lx, ly;
    if (!ReadTypedReal(x2, lx) || !ReadTypedReal(y2, ly)) {
        ShowError(BadRealNumberMessage());
        return;
    }
    // X grows to the north and Y to the east, so the upper-left corner must have the larger X and
    // the smaller Y. Corners (1200, 500) and (1000, 800) pass and give Szer = 300 and Wys = 200.
    // Equal values are refused, as they would leave a side of zero length.
    if (!(ux > lx && ly > uy)) {
        ShowError(QStringLiteral("Niewłaściwie podane współrzędne"));
        return;
    }
    raster->X = ux;
    raster->Y = uy;
    raster->Szer = ly - uy;
    raster->Wys = ux - lx;
    raster->BitmapChanged = true;
    // A moved raster is a change of the map, to be saved.
    MapModified = true;
    if (MainForm) {
        MainForm->ValidateObjects();
        MainForm->UpdateModifiedPanel();
    }
}

// Only the first of the tool's four callbacks is set; it passes the click on through
// RunToolCallback.
void InstallCalibrationTool()
{
    ToolRoutines()[tmCalibrate] = {[](int X, int Y, Qt::MouseButton Button, TShiftState) {
                                       RunToolCallback([&] { CalibrationMouseDown(X, Y, Button); });
                                   },
                                   nullptr, nullptr, nullptr};
}

// Puts the calibration state back to its starting values, including the remembered corner texts.
// The raster goes through SetCalibRaster so that its id and time are cleared with the pointer.
void ResetCalibration()
{
    CalibSubMode = 0;
    CalibRasterPicked = false;
    CalibTypedXY = false;
    CalibAwaitRaster = false;
    CalibCount = 0;
    SetCalibRaster(nullptr);
    ClearTransformTab(CalibTab);
    approxX1.clear();
    approxY1.clear();
    approxX2.clear();
    approxY2.clear();
}
