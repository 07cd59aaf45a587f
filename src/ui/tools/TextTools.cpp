/*
 * Drops texts and memos on the map from a floating object that follows the cursor. A start routine
 * first calls LeaveTextTools to end whatever was floating, then stores the new object in MTextGlob
 * or MemoTool and sets the mode whose press and move routines InstallTextTools has registered.
 * Those routines hide the outline before they change the object and show it afterwards, since the
 * erasing draw has to match the first one. Modes 8, 11 and 12 add copies and keep the floating
 * object, while mode 9 hands over the memo itself. A memo picked up from the map is removed inside
 * an undo batch that stays open across mouse events until the placing press or LeaveTextTools
 * closes it.
 */
#include "ui/tools/TextTools.h"

#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "document/render/View.h"
#include "ui/picking/Cursors.h"
#include "ui/MapWindow.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/picking/PickServices.h"
#include "ui/dialogs/MemoDlg.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/dialogs/Vart_dlg.h"
#include "ui/WindowHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>
#include <algorithm>
#include <QLineEdit>
#include <numbers>

MTextGlobStruct MTextGlob;
TMemoToolState MemoTool;

namespace {

// Whether the floating object's outline is on the picture now.
bool textOutline = false;
bool memoOutline = false;

// Mode 11 or 12 armed without a text: the next click asks the dialog.
bool askAtClick = false;

// Mode 9: the memo's state when it was armed (a memo of the map is put back
// as it was when the tool is left), whether it has been taken out of the
// map, and whether the undo batch of its pick-up is open.
struct TPickedMemo {
    bool FromMap = false;
    bool Removed = false;
    bool BatchOpen = false;
    // MapModified just before the memo was removed, put back when the turn is given up.
    bool WasModified = false;
    double X = 0, Y = 0, Angle = 0;
} picked;

// The not-XOR outline of a floating object, drawn or erased; a redraw of the
// map since it was drawn has wiped it already.
void Outline(T_Node* Node, bool& Shown, bool Show)
{
    T_Viewport* v = ToolView();
    if (!v || !Node)
        return;
    if (v->ViewportChanged) {
        Shown = false;
        v->ViewportChanged = false;
    }
    // Drawing is a toggle, so asking for the state already shown must draw nothing: a second draw
    // for Show would wipe the outline. After a redraw Shown is false, so a request to hide ends
    // here too.
    if (Shown == Show)
        return;
    Node->DrawShape(*v);
    Shown = Show;
    RepaintPaper();
}

void PlaceText(T_Text& Text, const T_Real_Point& P)
{
    Text.X = P.X;
    Text.Y = P.Y;
}

// A copy of the floating object goes to the map and is drawn.
void AddCopy(T_Node& Floating)
{
    T_Node* copy = Floating.Duplicate();
    copy->Selected = false;
    MapObjects->Add(copy);
    DrawOnScreen(*copy, false);
    RepaintPaper();
}

// For mode 8, where the tool owns the memo; one that belongs to the map must not be freed this
// way.
void FreeFloatingMemo()
{
    delete MemoTool.FloatingMemo;
    MemoTool.FloatingMemo = nullptr;
}

// The memo of the map back to the state it was armed in; before it is
// taken out (so that its deletion records that state) and when it returns.
void RestorePickedMemo(T_Memo& Memo)
{
    // While the memo is still in the map, the list is told of the change twice, once with the old
    // place and once with the new. After its removal there is nothing to tell.
    if (MapObjects && !picked.Removed)
        T_Object_List::Reshaped(Memo);
    Memo.X = picked.X;
    Memo.Y = picked.Y;
    Memo.Angle = picked.Angle;
    if (MapObjects && !picked.Removed)
        T_Object_List::Reshaped(Memo);
}

// BatchOpen pairs each BeginUndo with one EndUndo, so a repeated call does nothing.
void CloseMemoBatch()
{
    if (picked.BatchOpen && UndoList)
        UndoList->EndUndo();
    picked.BatchOpen = false;
}

} // namespace

// A text already held is not freed, so MyText has to be null or freed before the call. ZRysunku
// true leaves the text's ownership with the map.
void MTextGlobStruct::SetText(T_Text* Text0, bool ZRysunku)
{
    Nieusuwalny = ZRysunku;
    MyText = Text0;
}

void MTextGlobStruct::FreeText()
{
    if (!Nieusuwalny)
        delete MyText;
    MyText = nullptr;
}

T_Text* NewTextFromDialog(const TTextDlg& Dlg, double X, double Y)
{
    // The dialog's angle is in grads and T_Text takes degrees: 100 grads become pi/2 radians and
    // then 90.
    const double grads = ParseReal(Dlg.Angle->text());
    const double degrees = AngleToRadians(1, grads) * 180 / std::numbers::pi;
    auto* t = new T_Text(X, Y, degrees, Dlg.HideTextCB->isChecked() ? HideBackgroundOn : HideBackgroundOff,
                         Dlg.TekstFont, Dlg.TextEd->text(), ActiveLayer, ActiveColor);
    t->HorizJust = std::int8_t(Dlg.GetJustHoriz());
    t->VertJust = std::int8_t(Dlg.GetJustVert());
    t->AttrName = Dlg.AttrName;
    return t;
}

T_Memo* NewMemoFromDialog(const TMemoDlg& Dlg, double X, double Y)
{
    const double grads = ParseReal(Dlg.Angle->text());
    const double degrees = AngleToRadians(1, grads) * 180 / std::numbers::pi;
    auto* m = new T_Memo(Dlg.Lines(), X, Y, degrees, Dlg.HideMemoCB->isChecked() ? HideBackgroundOn : HideBackgroundOff,
                         Dlg.MemoFont, ActiveLayer, ActiveColor);
    // The grid's column gives the justification. With no current cell Qt returns -1, which the
    // clamp turns into 0.
    m->TxtJust = std::clamp(Dlg.JustificationGrid->currentColumn(), 0, 2);
    return m;
}

void StartTextPlacing(T_Text* Text, bool Rotate, bool Increment)
{
    // Frees the text that was floating and resets PointedT, so it has to come before the new
    // values are set, and Text must not be that same floating text.
    LeaveTextTools();
    MTextGlob.SetText(Text, false);
    MTextGlob.PointedT = Rotate ? 1 : 0;
    MTextGlob.TrybInc = Increment;
    textOutline = false;
    if (MapViewport)
        MapViewport->ViewportChanged = false;
    SetToolMode(Rotate ? tmTextRotate : tmText);
}

void StartMemoPlacing(T_Memo* Memo, bool IncrementFirst, bool IncrementSecond)
{
    LeaveTextTools();
    MemoTool.FloatingMemo = Memo;
    MemoTool.IncrementFirstLine = IncrementFirst;
    MemoTool.IncrementSecondLine = IncrementSecond;
    MemoTool.FirstMove = true;
    memoOutline = false;
    SetToolMode(tmMemo);
}

// Takes over Memo until it is placed or the tool is left. Nothing is removed from the map yet;
// that waits for the first turning move, so leaving earlier only has to restore the position and
// angle.
void StartMemoTurning(T_Memo* Memo, bool FromMap, bool AtOnce)
{
    LeaveTextTools();
    MemoTool.FloatingMemo = Memo;
    MemoTool.FirstMove = true;
    MemoTool.Turning = false;
    MemoTool.StartTurningAtOnce = AtOnce;
    // A press that comes before any move is swallowed, as there is no turn yet to finish; the
    // first move clears the flag.
    MemoTool.IgnoreNextPress = AtOnce;
    MemoTool.RemoveFromMapFirst = FromMap;
    // Saved after LeaveTextTools, which may put an earlier memo back and clears this record.
    picked = {};
    picked.FromMap = FromMap;
    picked.X = Memo->X;
    picked.Y = Memo->Y;
    picked.Angle = Memo->Angle;
    memoOutline = false;
    SetToolMode(tmMemoMove);
}

void StartTextTool(bool Rotate)
{
    LeaveTextTools();
    // Set after LeaveTextTools, which clears it.
    askAtClick = true;
    // Idle until the dialog has given a text, so moves do nothing in mode 12.
    MTextGlob.PointedT = 0;
    MTextGlob.TrybInc = false;
    if (MapViewport)
        MapViewport->ViewportChanged = false;
    SetToolMode(Rotate ? tmTextRotate : tmText);
    if (MainForm)
        MainForm->SetPaperCursor(crText);
    SetHintPanelText(QStringLiteral("Kliknij w miejsce wstawienia tekstu"));
}

namespace {

// The click of a tool armed without a text: the dialog is shown and, on
// OK, the text it holds becomes the floating text at the clicked point.
// Cancel, or an empty text, leaves the tool waiting for the next click.
T_Text* AskTextAt(const T_Real_Point& P)
{
    TTextDlg& dlg = TextDlg();
    if (ShowModal(dlg) != mrOk)
        return nullptr;
    if (dlg.TextEd->text().trimmed().isEmpty()) {
        SetHintPanelText(QStringLiteral("Nie wpisano tekstu - kliknij w miejsce wstawienia tekstu"));
        return nullptr;
    }
    SetHintPanelText(QString());
    // Once a text floats, later clicks place copies without asking again.
    askAtClick = false;
    MTextGlob.SetText(NewTextFromDialog(dlg, P.X, P.Y), false);
    MTextGlob.TrybInc = dlg.IncCB->isChecked();
    textOutline = false;
    return MTextGlob.MyText;
}

} // namespace

// --- mode 11 --------------------------------------------------------------

void TextPlaceMouseMove(int X, int Y)
{
    T_Text* t = MTextGlob.MyText;
    if (!t)
        return;
    Outline(t, textOutline, false);
    PlaceText(*t, PaperToTerrain(X, Y));
    Outline(t, textOutline, true);
}

// A left press drops a copy and keeps the text floating. When the tool is still waiting for a
// text, the same press shows the dialog and then drops the first copy.
void TextPlaceMouseDown(int X, int Y, Qt::MouseButton Button)
{
    T_Text* t = MTextGlob.MyText;
    // Without a text only a left press can ask for one; another button gives up the waiting tool.
    if (!t && !(askAtClick && Button == Qt::LeftButton)) {
        if (askAtClick)
            SelectArrowTool();
        return;
    }
    T_Real_Point p = PaperToTerrain(X, Y);
    // The grid is tried before the dialog, so a click that catches no grid point does not open it.
    if (MainForm && MainForm->SnapGridBtn->Down() && (!MapObjects || !MapObjects->SnapToGrid(p)))
        return;
    if (!t && !(t = AskTextAt(p)))
        return;
    Outline(t, textOutline, false);
    PlaceText(*t, p);
    if (Button == Qt::LeftButton) {
        if (!MapObjects)
            return;
        AddCopy(*t);
        // The number moves on after the copy is made: 12 goes to the map and 13 floats. The
        // outline is off at this moment, so its next drawing already shows the new text.
        if (MTextGlob.TrybInc)
            t->Text = NextPointNumber(t->Text, true);
    } else {
        MTextGlob.FreeText();
        SelectArrowTool();
    }
}

// --- mode 12 --------------------------------------------------------------

void TextRotateMouseMove(int X, int Y)
{
    T_Text* t = MTextGlob.MyText;
    if (!t || MTextGlob.PointedT == 0 || !MapViewport)
        return;
    Outline(t, textOutline, false);
    if (MTextGlob.PointedT == 1) {
        PlaceText(*t, PaperToTerrain(X, Y));
    } else {
        // The pivot is worked out from the text's terrain position at each move, so it stays on
        // the text when the view shifts between moves.
        const QPoint at(MapViewport->t2vy(t->Y), MapViewport->t2vx(t->X));
        // Kept in degrees, without the conversion to radians that the symbol tool makes.
        t->Angle = ScreenAngleDegrees(at, QPoint(X, Y));
    }
    Outline(t, textOutline, true);
}

// Steps through PointedT: 1 fixes the place and goes to 2, and 2 drops the turned copy. A text
// entered at the click goes straight to 2, since that click has already given its place.
void TextRotateMouseDown(int X, int Y, Qt::MouseButton Button)
{
    T_Text* t = MTextGlob.MyText;
    // The right button only pans here.
    if (Button == Qt::RightButton)
        return;
    if (!t && askAtClick) {
        // The place is the click; the next moves turn the text.
        if (AskTextAt(PaperToTerrain(X, Y)))
            MTextGlob.PointedT = 2;
        return;
    }
    if (!t || MTextGlob.PointedT == 0)
        return;
    SetHintPanelText(QString());
    if (MTextGlob.PointedT == 1) {
        Outline(t, textOutline, false);
        PlaceText(*t, PaperToTerrain(X, Y));
        Outline(t, textOutline, true);
        MTextGlob.PointedT = 2;
        return;
    }
    Outline(t, textOutline, false);
    t->Selected = false;
    if (!MapObjects)
        return;
    AddCopy(*t);
    if (MTextGlob.TrybInc)
        t->Text = NextPointNumber(t->Text, true);
    // Back to placing for the next copy, which starts with the angle just set. With TrybEdycji the
    // tool goes idle instead and still holds the text until it is freed.
    MTextGlob.PointedT = MTextGlob.TrybEdycji ? 0 : 1;
}

// --- mode 8 ---------------------------------------------------------------

void MemoPlaceMouseMove(int X, int Y)
{
    T_Memo* m = MemoTool.FloatingMemo;
    if (!m)
        return;
    Outline(m, memoOutline, false);
    const T_Real_Point p = PaperToTerrain(X, Y);
    m->X = p.X;
    m->Y = p.Y;
    Outline(m, memoOutline, true);
    MemoTool.FirstMove = false;
}

void MemoPlaceMouseDown(int X, int Y, Qt::MouseButton Button)
{
    T_Memo* m = MemoTool.FloatingMemo;
    if (!m)
        return;
    MemoTool.FirstMove = true;
    Outline(m, memoOutline, false);
    // Any other button ends the tool and frees the memo; the copies already dropped stay.
    if (Button != Qt::LeftButton) {
        FreeFloatingMemo();
        SelectArrowTool();
        return;
    }
    if (!MapObjects)
        return;
    const T_Real_Point p = PaperToTerrain(X, Y);
    m->X = p.X;
    m->Y = p.Y;
    AddCopy(*m);
    // The line counts are checked because a memo may have fewer lines than the options expect; a
    // missing line is passed over.
    if (MemoTool.IncrementFirstLine && !m->VerseList.isEmpty())
        m->VerseList[0] = NextPointNumber(m->VerseList[0], true);
    if (MemoTool.IncrementSecondLine && m->VerseList.size() >= 2)
        m->VerseList[1] = NextPointNumber(m->VerseList[1], true);
    SetToolMode(tmMemo);
}

// --- mode 9 ---------------------------------------------------------------

void MemoMoveMouseMove(int X, int Y)
{
    T_Memo* m = MemoTool.FloatingMemo;
    if (!m || !MapViewport)
        return;
    if (!MemoTool.Turning) {
        // Turning about the memo's own place: the anchor is its position in pixels, and the same
        // move carries on below to set the first angle.
        if (MemoTool.StartTurningAtOnce) {
            MemoTool.Turning = true;
            MemoTool.AnchorPixel = QPoint(MapViewport->t2vy(m->Y), MapViewport->t2vx(m->X));
            Outline(m, memoOutline, true);
            MemoTool.StartTurningAtOnce = false;
            MemoTool.IgnoreNextPress = false;
        } else {
            Outline(m, memoOutline, false);
            const T_Real_Point p = PaperToTerrain(X, Y);
            // A memo of the map moves with the cursor before it is taken out.
            if (picked.FromMap && !picked.Removed)
                T_Object_List::Reshaped(*m);
            m->X = p.X;
            m->Y = p.Y;
            if (picked.FromMap && !picked.Removed)
                T_Object_List::Reshaped(*m);
            Outline(m, memoOutline, true);
            return;
        }
    }
    if (MemoTool.RemoveFromMapFirst) {
        // Opened here and left open, so the removal and the later placing form one undo step.
        if (UndoList && !picked.BatchOpen) {
            UndoList->BeginUndo();
            picked.BatchOpen = true;
        }
        // Has to come off before RestorePickedMemo moves the memo, or the erasing draw would miss
        // the outline.
        Outline(m, memoOutline, false);
        if (MapObjects) {
            picked.WasModified = MapModified;
            // The deletion records the memo as it was armed, so that undo
            // brings that back.
            const double x = m->X, y = m->Y;
            RestorePickedMemo(*m);
            DrawOnScreen(*m, true);
            MapObjects->Remove(m);
            // Set only after the restore above, which still has to report to the list; from here
            // on RestorePickedMemo leaves the list alone.
            picked.Removed = true;
            m->X = x;
            m->Y = y;
        }
        MemoTool.RemoveFromMapFirst = false;
    }
    Outline(m, memoOutline, false);
    m->Angle = ScreenAngleDegrees(MemoTool.AnchorPixel, QPoint(X, Y));
    Outline(m, memoOutline, true);
    MemoTool.IgnoreNextPress = false;
}

// The first press fixes the anchor and starts the turn, the second ends it: a left one places the
// memo, another gives it up through LeaveTextTools.
void MemoMoveMouseDown(int X, int Y, Qt::MouseButton Button)
{
    T_Memo* m = MemoTool.FloatingMemo;
    if (!m)
        return;
    if (MemoTool.IgnoreNextPress) {
        MemoTool.IgnoreNextPress = false;
        if (Button == Qt::RightButton)
            MemoTool.Turning = false;
        return;
    }
    if (!MemoTool.Turning) {
        MemoTool.Turning = true;
        // The pixel of the press is the pivot; the memo keeps the place the last move gave it.
        MemoTool.AnchorPixel = QPoint(X, Y);
        Outline(m, memoOutline, false);
        // A right press does not start a turn, so the memo goes on following the cursor.
        if (Button == Qt::RightButton)
            MemoTool.Turning = false;
        return;
    }
    Outline(m, memoOutline, false);
    if (Button == Qt::LeftButton && MapObjects) {
        if (picked.FromMap && !picked.Removed) {
            // Turned without being taken out (no move came): changed in place.
            T_Object_List::Reshaped(*m);
            if (UndoList) {
                // The undo record has to show the memo as it was armed, so its new state is set
                // aside, the old one restored for Add, and the new one put back.
                const double a = m->Angle, x = m->X, y = m->Y;
                RestorePickedMemo(*m);
                UndoList->Add(m, udModify);
                m->Angle = a;
                m->X = x;
                m->Y = y;
            }
            T_Object_List::Reshaped(*m);
            MapModified = true;
            if (MainForm)
                MainForm->ValidateObjects();
        } else {
            // The memo itself goes to the map, not a copy. FloatingMemo is cleared below so that
            // LeaveTextTools does not delete an object the map now holds.
            MapObjects->Add(m);
            DrawOnScreen(*m, false);
            RepaintPaper();
        }
        MemoTool.FloatingMemo = nullptr;
        // Closed after the Add, so the step opened at the removal includes the placing.
        CloseMemoBatch();
    } else {
        // A right press drops the turn: a memo of the map goes back as it was.
        LeaveTextTools();
        return;
    }
    MemoTool.Turning = false;
    // Cleared last, because CloseMemoBatch reads BatchOpen from it.
    picked = {};
}

void PlaceTextOnMap(const QString& Text)
{
    TTextDlg& dlg = TextDlg();
    dlg.TextEd->setText(Text);
    dlg.ReadHeightAndStyle();
    // A provisional place at the smallest coordinates of the view; the first move brings the text
    // to the cursor.
    const T_Real_Point at = MapViewport ? T_Real_Point{MapViewport->minx, MapViewport->miny, 0} : T_Real_Point{};
    StartTextPlacing(NewTextFromDialog(dlg, at.X, at.Y), false, dlg.IncCB->isChecked());
    if (MainForm)
        MainForm->SetPaperCursor(crText);
}

// Ends the floating objects in one of several ways: a text is freed unless it belongs to the map,
// a memo taken out is restored and added again, one still in the map is restored in place, and a
// new one is deleted. With nothing floating it only resets the flags, so it can be called at any
// time.
void LeaveTextTools(bool Redraw)
{
    if (MTextGlob.MyText) {
        // Erasing draws the object once more, so it has to come before the object is freed.
        Outline(MTextGlob.MyText, textOutline, false);
        MTextGlob.FreeText();
    }
    MTextGlob.PointedT = 0;
    textOutline = false;
    askAtClick = false;
    if (T_Memo* m = MemoTool.FloatingMemo) {
        Outline(m, memoOutline, false);
        if (picked.FromMap) {
            if (picked.Removed) {
                RestorePickedMemo(*m);
                if (MapObjects) {
                    MapObjects->Add(m);
                    DrawOnScreen(*m, false);
                }
                // The memo is back as it was, so the removal and return should not count as a
                // change of the map.
                MapModified = picked.WasModified;
            } else {
                RestorePickedMemo(*m);
            }
        } else {
            delete m;
        }
        MemoTool.FloatingMemo = nullptr;
        if (picked.FromMap && Redraw && MainForm)
            MainForm->ValidateObjects();
    }
    // After the Add above, so the removal and the return close as one step.
    CloseMemoBatch();
    MemoTool.Turning = false;
    MemoTool.StartTurningAtOnce = false;
    MemoTool.IgnoreNextPress = false;
    MemoTool.RemoveFromMapFirst = false;
    memoOutline = false;
    picked = {};
}

// Binds the press and move routines only; placing happens on the press, so release and leave get
// none.
void InstallTextTools()
{
    auto& r = ToolRoutines();
    r[tmText] = {[](int X, int Y, Qt::MouseButton B, TShiftState) { TextPlaceMouseDown(X, Y, B); },
                 [](int X, int Y, TShiftState) { TextPlaceMouseMove(X, Y); }, nullptr, nullptr};
    r[tmTextRotate] = {[](int X, int Y, Qt::MouseButton B, TShiftState) { TextRotateMouseDown(X, Y, B); },
                       [](int X, int Y, TShiftState) { TextRotateMouseMove(X, Y); }, nullptr, nullptr};
    r[tmMemo] = {[](int X, int Y, Qt::MouseButton B, TShiftState) { MemoPlaceMouseDown(X, Y, B); },
                 [](int X, int Y, TShiftState) { MemoPlaceMouseMove(X, Y); }, nullptr, nullptr};
    r[tmMemoMove] = {[](int X, int Y, Qt::MouseButton B, TShiftState) { MemoMoveMouseDown(X, Y, B); },
                     [](int X, int Y, TShiftState) { MemoMoveMouseMove(X, Y); }, nullptr, nullptr};
    TextDlg();
}

void ResetTextTools()
{
    // Has to run before the state is cleared, since the pointers to the floating objects and the
    // open undo batch are found through it.
    LeaveTextTools(false);
    MTextGlob = {};
    MemoTool = {};
    FreeTextDlg();
    FreeMemoDlg();
    FreeVarTextDlg();
}
