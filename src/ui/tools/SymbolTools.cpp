/*
 * Places symbols by clicks and previews the turn of one whose type may rotate. In tmSymbol a left
 * press fixes the point in MSymbolGlob, fills the dialog and, unless NoDialog is set, shows it,
 * then looks the code up. A type that does not rotate is inserted at once; otherwise moves set the
 * angle and redraw the preview until the next left press inserts the symbol, while another button
 * gives it up. In tmSymbolPair there is no dialog: the last caught point is kept, and a further
 * distinct one adds two symbols. All of this state lives between mouse events, so a placement that
 * is given up has to drop its pending point.
 */
#include "ui/tools/SymbolTools.h"

#include "ui/tools/CodeStart.h"

#include "document/io/Format.h"
#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/objects/Tsymbol.h"
#include "document/Tundo.h"
#include "document/render/SymbolDef.h"
#include "document/render/View.h"
#include "ui/picking/Cursors.h"
#include "ui/MapWindow.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/picking/PickServices.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/dialogs/SymbolDlg.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/WindowHelpers.h"
#include "ui/dialogs/Wypelnienie.h"
#include "ui/ModalDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <numbers>

MSymbolGlobStruct MSymbolGlob;
QString PairCode = QStringLiteral("516");

namespace {

// The free point the placing click snapped to when its empty code is to be
// filled (at the insertion, in the symbol's undo step), and that code.
T_Free_Point* pendingPoint = nullptr;
QString pendingCode;

// The symbol pairs' previous point.
T_Real_Point previousPoint;
// False until a click has caught a point; previousPoint means nothing before that.
bool previousTaken = false;

// The preview on the picture now: its pixel and angle.
bool previewShown = false;
QPoint previewAt;
double previewAngle = 0;

// The symbol's definition at the pixel and angle in black with the not-XOR
// pen: drawn twice it leaves the picture as it was.
void XorPreview(QPoint At, double Angle)
{
    T_Viewport* v = MapViewport;
    if (!v || !v->Canvas)
        return;
    {
        TViewportStateGuard guard(*v, TViewportStateGuard::Pen | TViewportStateGuard::Brush);
        TCanvas& c = *v->Canvas;
        c.Pen.Mode = pmNotXor;
        c.Pen.Color = clBlack;
        c.Pen.Style = psSolid;
        c.Brush.Color = clBlack;
        c.Brush.Style = bsSolid;
        TRect r;
        DrawSymbolDef(At.x(), At.y(), MSymbolGlob.Desc, Angle, v->PixelSizeX, v->PixelSizeY, v->EnlargeFactor,
                      MSymbolGlob.Width, c, v->BackgroundColor, r);
    }
    RepaintPaper();
}

// Uses the stored pixel and angle, because the second drawing has to match the first to cancel it.
// After a redraw of the map the preview is gone already, and drawing then would put it back, so
// only the flag is cleared.
void ErasePreview()
{
    if (previewShown && MapViewport && !MapViewport->ViewportChanged)
        XorPreview(previewAt, previewAngle);
    previewShown = false;
}

bool InMap(const T_Node* Node)
{
    return MapObjects && std::find(MapObjects->begin(), MapObjects->end(), Node) != MapObjects->end();
}

// The symbol into the map; a snapped free point without a code gets the
// browser's code in the same undo step.
void InsertSymbol(double Angle)
{
    if (!MapObjects)
        return;
    // The fields are read at insertion, so a turned symbol takes what the dialog holds at the
    // second click.
    const TSymbolDlgFields fields = SymbolDlg().Fields();
    T_Free_Point* fp = pendingPoint;
    const QString code = pendingCode;
    // Cleared before the insertion, so the code is offered to one symbol only.
    pendingPoint = nullptr;
    pendingCode.clear();
    const bool fill = fp && !code.isEmpty() && fp->Code.isEmpty() && InMap(fp);
    if (fill && UndoList) {
        // The batch stays open over AddSymbol's own step, whose records take
        // this level: the code and the symbol go back together.
        UndoList->BeginUndo();
        // Recorded before Code changes, so the undo step holds the point with its empty code.
        UndoList->Add(fp, udModify);
    }
    if (fill) {
        fp->Code = code;
        MapModified = true;
    }
    MapObjects->AddSymbol(Angle, fields);
    if (fill && UndoList)
        UndoList->EndUndo();
}

void DropPending()
{
    pendingPoint = nullptr;
    pendingCode.clear();
}

} // namespace

// Serves both clicks: Pointed tells whether this press turns and inserts the symbol or fixes a new
// place. Each early return on the first click leaves Pointed false, so the next press starts
// afresh.
void SymbolMouseDown(int X, int Y, Qt::MouseButton Button)
{
    MSymbolGlobStruct& g = MSymbolGlob;
    if (Button != Qt::LeftButton) {
        // A pending turn is dropped, with its preview.
        if (g.Pointed)
            ErasePreview();
        g.Pointed = false;
        DropPending();
        return;
    }
    if (g.Pointed) {
        ErasePreview();
        g.Pointed = false;
        InsertSymbol(g.Angle);
        // The symbol just inserted is looked for as the last object of the map; the cast passes
        // over an object of another type.
        if (g.LayerNumber != -1 && MapObjects && MapObjects->Count() > 0) {
            if (auto* s = dynamic_cast<T_Symbol*>(MapObjects->GetItems(MapObjects->Count() - 1))) {
                s->LayerNumber = unsigned(g.LayerNumber);
                s->ReScaleX = g.rx;
                s->ReScaleY = g.ry;
                T_Object_List::Reshaped(*s);
            }
        }
        // Ends the override after one symbol. The factors rx and ry keep their values, but are
        // read here only while LayerNumber is not -1.
        g.LayerNumber = -1;
        return;
    }

    TSymbolDlg& dlg = SymbolDlg();
    g.FirstSymbol = true;
    previewShown = false;
    g.Pnt = PaperToTerrain(X, Y);
    DropPending();
    dlg.NumberEd->clear();
    dlg.FreeCode.clear();
    // With one of these snaps on the click has to catch something: a miss ends it before the
    // dialog. Without them the raw point is taken and the height field keeps its earlier content.
    const bool snapping = MainForm && (MainForm->SnapBtn->Down() || MainForm->SnapLineBtn->Down()
                                       || MainForm->SnapIntersectionBtn->Down());
    if (!snapping) {
        dlg.XEd->setText(FormatCoord(g.Pnt.X));
        dlg.YEd->setText(FormatCoord(g.Pnt.Y));
    } else {
        T_Free_Point* aux = nullptr;
        if (!MapObjects || !MapObjects->CheckSnap(g.Pnt, aux))
            return;
        // A catch may come without a free point; the number and code then stay empty, as cleared
        // above.
        if (aux) {
            dlg.NumberEd->setText(aux->Number);
            dlg.FreeCode = aux->Code;
            if (aux->Code.isEmpty()) {
                // The code of the symbol the K-1 browser started last.
                const QString browser = K1BrowserSymbolCode();
                if (!browser.isEmpty()) {
                    pendingPoint = aux;
                    pendingCode = browser.left(20);
                }
            }
        }
        dlg.XEd->setText(FormatDecimals(4, g.Pnt.X));
        dlg.YEd->setText(FormatDecimals(4, g.Pnt.Y));
        dlg.HeightEd->setText(FormatHeight(g.Pnt.Z));
    }
    dlg.RotatePanel->hide();
    SelectColorInCombo(dlg.ColorCb, ActiveColor);
    if (!g.NoDialog) {
        const int answer = ShowModal(dlg);
        // Both answers keep the choice to skip the dialog next time, but only mrOk goes on to
        // place a symbol.
        if (answer == mrOk || answer == mrTextToLine)
            g.NoDialog = dlg.NoDialogChosen;
        if (answer != mrOk) {
            DropPending();
            return;
        }
    }
    g.Pointed = true;
    g.Code = dlg.CodeEd->currentText();
    // Cleared before the lookup so that nothing of the previous symbol survives. Without
    // SymbolTypes, Rotate stays false and the symbol goes in at angle 0.
    g.Desc.clear();
    g.Rotate = false;
    g.Width = 0;
    if (SymbolTypes)
        SymbolTypes->GetDescription(g.Code, g.Desc, g.Rotate, g.Width);
    if (!g.Rotate) {
        g.Pointed = false;
        InsertSymbol(0);
    }
}

void SymbolMouseMove(int X, int Y)
{
    MSymbolGlobStruct& g = MSymbolGlob;
    if (!g.Pointed || !MapViewport)
        return;
    // FirstSymbol is true on the first move after the click, when there is no preview to take off.
    if (!g.FirstSymbol)
        ErasePreview();
    g.FirstSymbol = false;
    // Cleared after ErasePreview, which reads it; from here on it tells whether a redraw has wiped
    // the preview drawn below.
    MapViewport->ViewportChanged = false;
    // Terrain Y runs across the screen and terrain X along its height, hence the crossed order.
    const QPoint at(MapViewport->t2vy(g.Pnt.Y), MapViewport->t2vx(g.Pnt.X));
    // The screen angle comes in degrees and is kept in radians: 90 is stored as about 1.571 and
    // turned back to 90 for the panel.
    g.Angle = ScreenAngleDegrees(at, QPoint(X, Y)) * std::numbers::pi / 180;
    SetZoomPanelText(QStringLiteral("Kąt: ") + FormatDecimals(2, g.Angle * 180 / std::numbers::pi)
                     + QStringLiteral(" st."));
    XorPreview(at, g.Angle);
    previewShown = true;
    previewAt = at;
    previewAngle = g.Angle;
}

void SymbolPairMouseDown(int X, int Y, Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton || !MapObjects)
        return;
    T_Real_Point p = PaperToTerrain(X, Y);
    T_Free_Point* aux = nullptr;
    // A miss leaves previousPoint alone, so the next catch still pairs with the last caught point.
    if (!MapObjects->CheckSnap(p, aux))
        return;
    // Any two distinct points make a pair; a repeated click makes none.
    if (previousTaken && (p.X != previousPoint.X || p.Y != previousPoint.Y)) {
        // The second symbol is always half a turn from the first. For an azimuth of 0 the angles
        // are pi/2 and -pi/2 when the orientation is 1, otherwise -pi and -2 pi.
        double az = AzimuthOfSegment(previousPoint.Y, previousPoint.X, p.Y, p.X);
        if (SymbolDefOrientation(PairCode) == 1)
            az += std::numbers::pi / 2;
        else
            az -= std::numbers::pi;
        auto* first = new T_Symbol(aux ? aux->Number : QString(), p.X, p.Y, az, 0, PairCode, ActiveLayer, ActiveColor);
        auto* second = new T_Symbol(QString(), previousPoint.X, previousPoint.Y, az - std::numbers::pi, 0, PairCode,
                                    ActiveLayer, ActiveColor);
        // One batch for both, so a single undo removes the pair.
        if (UndoList)
            UndoList->BeginUndo();
        MapObjects->Add(first);
        MapObjects->Add(second);
        if (UndoList)
            UndoList->EndUndo();
        DrawOnScreen(*first, false);
        DrawOnScreen(*second, false);
        RepaintPaper();
    }
    // The end of one pair starts the next: clicks on A, B and C give pairs for AB and BC.
    previousTaken = true;
    previousPoint = p;
}

void SymbolPairMouseMove(int X, int Y)
{
    (void)X;
    (void)Y;
}

// The code travels through the dialog's combo box, where SymbolMouseDown reads it back even when
// NoDialog keeps the dialog hidden.
void StartSymbolTool(const QString& Code, bool NoDialog)
{
    SymbolDlg().CodeEd->setCurrentText(Code);
    MSymbolGlob.Pointed = false;
    MSymbolGlob.NoDialog = NoDialog;
    DropPending();
    SetToolMode(tmSymbol);
    if (MainForm)
        MainForm->SetPaperCursor(crSymbol);
}

void StartSymbolPairTool()
{
    // The first click after arming only sets the start of a segment.
    previousTaken = false;
    SetToolMode(tmSymbolPair);
}

void InstallSymbolTools()
{
    auto& r = ToolRoutines();
    r[tmSymbol] = {[](int X, int Y, Qt::MouseButton B, TShiftState) { SymbolMouseDown(X, Y, B); },
                   [](int X, int Y, TShiftState) { SymbolMouseMove(X, Y); }, nullptr, nullptr};
    r[tmSymbolPair] = {[](int X, int Y, Qt::MouseButton B, TShiftState) { SymbolPairMouseDown(X, Y, B); },
                       [](int X, int Y, TShiftState) { SymbolPairMouseMove(X, Y); }, nullptr, nullptr};
    // The fill dialog is made at the start so its choice is there for the
    // first fill, though it is not shown here.
    DlgWypelnienie();
}

// The preview is only forgotten here, not erased from the picture.
void ResetSymbolTools()
{
    MSymbolGlob = {};
    PairCode = QStringLiteral("516");
    previousTaken = false;
    previewShown = false;
    DropPending();
    FreeSymbolDlg();
    FreeDlgWypelnienie();
}
