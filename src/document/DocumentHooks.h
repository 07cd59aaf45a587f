#pragma once
// Services that the document calls but that belong to libraries above it
// (main window, exchange formats, geodesy, rasters and printing). The
// document never links upward: those libraries fill these slots when they
// start. An empty slot behaves as a program without that library: nothing
// is shown, buttons count as up, the printer is idle.
#include <QString>
#include <functional>

class QImage;
class TCanvas;
class T_Line;
class T_Node;
class T_Point_Table;
struct TRect;

// The main window's snap buttons as the snapping of the object list reads
// them; LineCaptionX: the line button's caption is "X".
struct TSnapButtons {
    bool Snap = false;
    bool Intersection = false;
    bool Line = false;
    bool LineCaptionX = false;
    bool Grid = false;
};

struct TDocumentHooks {
    // Main window: the extra per-layer visibility test asked by
    // T_Node::Showed and T_Node::Editable (empty: every layer passes).
    std::function<bool(unsigned LayerNumber)> OtherVisible;
    // Main window: state of the hide-rasters and show-nodes buttons.
    std::function<bool()> HideRasterBtnDown;
    std::function<bool()> ShowNodesBtnDown;
    // Printing: the printer is printing a job now.
    std::function<bool()> PrinterPrinting;
    // Main window: the Undo menu item with its button, and the redo button.
    std::function<void(bool)> EnableUndo;
    std::function<void(bool)> EnableRedo;
    // Main window: something is (or nothing is) selected.
    std::function<void(bool)> SthSelected;
    // Main window: a selected line came back; the line tools apply to it.
    std::function<void(T_Node&)> EnableLineTools;
    // Main window: the hourglass cursor on (true) and off (false).
    std::function<void(bool)> BusyCursor;
    // Main window: the non-modal hint panel (empty text hides it).
    std::function<void(const QString&)> HintPanelText;
    // Exchange formats: the bracketed value of an attribute text attached
    // to a node, or Default.
    std::function<QString(T_Node& Node, const QString& AttrName, const QString& Default)> AttrBracketValue;
    // Main window: the progress bar (from 100 on it hides).
    std::function<void(int Percent)> ProgressBar;
    // Main window: the text of the panel that names the coordinate system
    // brought by a map file.
    std::function<void(const QString&)> ModifiedPanelText;
    // Geodesy: the folder of the main window's point table (empty when no
    // table is connected), and the reconnection to the folder a map file
    // names (the table is closed first).
    std::function<QString()> PointTableDir;
    std::function<void(const QString& Dir)> SetPointTableDir;
    // Main window: its point table shared with Zentrix, into which new
    // points are written (nullptr or empty: there is none).
    std::function<T_Point_Table*()> PointTable;
    // Printing: set while the print dialog exists; writes its print views
    // to the file (SaveView).
    std::function<void(const QString& FileName)> SavePrintViews;
    // Small dialogs: the choice dialog (TDlgWybor) with its title and the
    // options separated by ';'; the index chosen, -1 when cancelled.
    std::function<int(const QString& Title, const QString& Options)> ChooseOption;
    // Geodesy: cuts away the parts of the other lines of the map that lie
    // inside the closed outline (MaskLinesInside).
    std::function<void(T_Line& Outline)> MaskLinesInside;
    // Printing: puts the picture on the printer's page stretched into the
    // rectangle (PrintBitmap); the canvas passed is not where it goes.
    std::function<void(TCanvas* Canvas, const TRect& Rect, const QImage& Bitmap)> PrintBitmap;
    // Main window: the snap buttons, the zoom panel's text and the
    // system's default sound.
    std::function<TSnapButtons()> SnapButtons;
    std::function<void(const QString&)> ZoomPanelText;
    std::function<void()> Beep;
};

// The single table of the process.
TDocumentHooks& DocumentHooks();

// Convenience callers with the empty-slot behaviour.
bool HookOtherVisible(unsigned LayerNumber);
bool HookHideRasterBtnDown();
bool HookShowNodesBtnDown();
bool HookPrinterPrinting();
void HookHintPanelText(const QString& Text);
void HookProgressBar(int Percent);
TSnapButtons HookSnapButtons();
void HookZoomPanelText(const QString& Text);
void HookBeep();
// The main window's point table; nullptr without a main window.
T_Point_Table* HookPointTable();
