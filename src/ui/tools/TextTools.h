#pragma once
// The tools that place texts and multi-line texts (memos): copies of a
// floating object follow the cursor and are dropped on the map by clicks.
//   mode 11: a text placed by each left click;
//   mode 12: a text placed by one click and turned by a second;
//   mode 8:  a memo placed by each left click;
//   mode 9:  a memo picked up (from the map or a panel), turned and placed.
// With auto-increment each placed copy is followed by the next number
// (12, 13, 14, ...). The outline of the floating object is drawn with the
// not-XOR pen.
#include <QPoint>
#include <QString>

class T_Memo;
class T_Text;
class TMemoDlg;
class TTextDlg;

struct MTextGlobStruct {
    // The floating text; nullptr when none.
    T_Text* MyText = nullptr;
    // MyText belongs to the map and is not freed by FreeText.
    bool Nieusuwalny = false;
    bool ZOdnosnikiem = false;
    // Mode 12: 0 idle, 1 placing, 2 turning.
    int PointedT = 0;
    bool TrybInc = false;
    // After one placed copy mode 12 goes idle.
    bool TrybEdycji = false;

    T_Text* Text() const { return MyText; }
    void SetText(T_Text* Text0, bool ZRysunku);
    void FreeText();
};
extern MTextGlobStruct MTextGlob;

// The memo tools' state.
struct TMemoToolState {
    T_Memo* FloatingMemo = nullptr;
    bool IncrementFirstLine = false;
    bool IncrementSecondLine = false;
    bool FirstMove = true;
    bool Turning = false;
    QPoint AnchorPixel;
    bool StartTurningAtOnce = false;
    bool IgnoreNextPress = false;
    bool RemoveFromMapFirst = false;
};
extern TMemoToolState MemoTool;

// A new text (owned by the caller) at the terrain point with the dialog's
// text, font, background, justification and angle (grads in the dialog),
// on the active layer in the active colour.
T_Text* NewTextFromDialog(const TTextDlg& Dlg, double X, double Y);
// A new memo of the dialog's lines in its font.
T_Memo* NewMemoFromDialog(const TMemoDlg& Dlg, double X, double Y);

// Arm the tools (the tools own the objects given). Mode 11, or mode 12
// with Rotate.
void StartTextPlacing(T_Text* Text, bool Rotate, bool Increment);
void StartMemoPlacing(T_Memo* Memo, bool IncrementFirst, bool IncrementSecond);
// Arms mode 11 (mode 12 with Rotate) with no floating text yet: the next
// left click shows the text dialog as it stands and, on OK, its text goes
// to the clicked point (mode 12: turned by the next click); the tool then
// places copies as it does after any start. What a K-1 text code starts.
void StartTextTool(bool Rotate);
// Mode 9 over a memo of the map (FromMap: taken out when turning starts,
// in the same undo step as its placing) or a new one; AtOnce starts
// turning about the memo's own place at the first move.
void StartMemoTurning(T_Memo* Memo, bool FromMap, bool AtOnce);

// The mode routines.
void TextPlaceMouseDown(int X, int Y, Qt::MouseButton Button);
void TextPlaceMouseMove(int X, int Y);
void TextRotateMouseDown(int X, int Y, Qt::MouseButton Button);
void TextRotateMouseMove(int X, int Y);
void MemoPlaceMouseDown(int X, int Y, Qt::MouseButton Button);
void MemoPlaceMouseMove(int X, int Y);
void MemoMoveMouseDown(int X, int Y, Qt::MouseButton Button);
void MemoMoveMouseMove(int X, int Y);

// A text of the text dialog holding Text (a parcel's number) follows the
// cursor in mode 11; "+1" of the dialog counts on.
void PlaceTextOnMap(const QString& Text);

// Another tool was chosen: a memo being turned goes back to the map as it
// was (its undo step closed) and the floating objects are freed. Redraw
// false: the window is going and is not redrawn.
void LeaveTextTools(bool Redraw = true);

// Fills the four modes' routines, makes the kept text dialog (whose font
// the settings file holds) and answers the window's leave hook.
void InstallTextTools();
// Frees the floating objects and the dialogs (the window at its end, tests).
void ResetTextTools();
