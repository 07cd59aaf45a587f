#pragma once
// The click tools that insert point-like objects:
//   mode 3:  a catalogue symbol through the symbol dialog, turned by a
//            second click when its type may rotate;
//   mode 16: pairs of facing symbols along clicked segments.
// (Mode 2, free points through the free-point dialog, is the free-point
// tool of geodesy/calc/window.)
// The symbol preview is drawn with the not-XOR pen, so that erasing it
// leaves the picture as it was.
#include "document/RealPoint.h"

#include <QString>
#include <functional>

class T_Free_Point;
class T_Symbol;

struct MSymbolGlobStruct {
    // The place is fixed and a turning click is awaited.
    bool Pointed = false;
    // No preview is on the picture yet.
    bool FirstSymbol = true;
    // The catalogue lets the symbol turn.
    bool Rotate = false;
    // Insert without showing the dialog.
    bool NoDialog = false;
    T_Real_Point Pnt;
    QString Code;
    QString Desc;
    double Angle = 0; // radians
    double Width = 0;
    // Scale factors and layer for the next symbol placed by a turning click
    // (LayerNumber -1: none); reset after each use.
    double rx = 1, ry = 1;
    int LayerNumber = -1;
};
extern MSymbolGlobStruct MSymbolGlob;

// The code of the symbol pairs.
extern QString PairCode;

void SymbolMouseDown(int X, int Y, Qt::MouseButton Button);
void SymbolMouseMove(int X, int Y);
void SymbolPairMouseDown(int X, int Y, Qt::MouseButton Button);
void SymbolPairMouseMove(int X, int Y);

// Arms mode 3 (what the K-1 browser does: the code into the dialog, the
// symbol cursor, and NoDialog) and mode 16.
void StartSymbolTool(const QString& Code, bool NoDialog);
void StartSymbolPairTool();

void InstallSymbolTools();
void ResetSymbolTools();
