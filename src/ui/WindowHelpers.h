#pragma once
// Small routines through which the whole program talks to the main window:
// the non-modal hint panel, the zoom panel, the return to the pointer tool,
// the Yes/No confirmation, the quarter of a four-way button, the colour
// boxes with their palette, the line-width index and the point table.
#include "platform/Color.h"

#include <QString>
#include <functional>

class QComboBox;
class QWidget;
class TSpeedButton;

// Shows Text in the main window's hint panel at once (the panel alone is
// repainted; no other event is handled meanwhile); an empty Text hides it.
void SetHintPanelText(const QString& Text);
void SetZoomPanelText(const QString& Text);
// Makes Mode the drawing surface's tool (ToolMode); what the tool it
// replaces left over the map goes with it.
void SetToolMode(unsigned char Mode);
// SetToolMode calls every hook added with the new mode after the change, in
// the order they were added: what waits for its tool to be left (a code
// start's additions to the map, the measured area's outline) adds one and
// removes it once settled. Adding a hook twice keeps one.
using TToolModeChangeHook = void (*)(unsigned char Mode);
void AddToolModeChangeHook(TToolModeChangeHook Hook);
void RemoveToolModeChangeHook(TToolModeChangeHook Hook);
// The pointer tool becomes current: ArrowBtn down, tool mode 0, arrow
// cursor, hint panel hidden.
void SelectArrowTool();
bool ConfirmYesNo(const QString& Text);
// "Polecenie „<caption>” nie jest jeszcze dostępne." for a command not
// built yet; the caption's accelerator ampersands are dropped.
QString NotAvailableText(const QString& Caption);

// Tag := the quarter of the button, split along its diagonals, that holds
// (X, Y): 1 top, 2 right, 3 bottom, 4 left.
void SetArrowButtonTag(TSpeedButton* Button, int X, int Y);

// The 20 palette entries with their swatches, item 0 selected.
void FillColorCombo(QComboBox* Box);
// Selects the first palette entry of that colour, or the last item
// ("wybierz...") for any other colour, which the box keeps as its own.
void SelectColorInCombo(QComboBox* Box, TColor Color);
// The selected colour: the box's own colour for the last item, 0 when
// nothing is selected.
TColor ComboSelectedColor(const QComboBox* Box);
// The hidden "Kolor:" row of the text, memo and symbol dialogs: a widget
// named ColorBox holding the list ColorCb (returned in Combo), which runs
// OnDropDown whenever it is opened.
QWidget* NewColorRow(QWidget* Parent, QComboBox*& Combo, std::function<void()> OnDropDown);
// The 11 line widths with their swatches, item 0 selected.
void FillWidthCombo(QComboBox* Box);

// The index in LineWidths of the first entry within 0.01 of Width, else of
// the first interval (LineWidths[i-1], LineWidths[i]] holding it, else 0.
int LineWidthIndex(double Width);

// The point routines on the main window's point table.
bool StorePointInTable(const QString& Number, const QString& Code, double X, double Y, double H);
bool LocatePointNumber(const QString& Number);
