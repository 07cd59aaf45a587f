#pragma once
// Process-wide document, view and configuration state. It is created by
// InitGlobalState() in the start-up order and destroyed by
// FreeGlobalObjects(); tests create and reset it the same way.
#include "platform/Color.h"
#include "platform/Font.h"

#include <QImage>
#include <QList>
#include <QString>
#include <array>

class T_Object_List;
class T_Block_List;
class T_Symbol_Type_List;
class T_Line_Type_List;
class T_Layer_List;
class T_Layer;
class T_Viewport;
class T_Undo_List;
class TVectFont;

struct T_CFG {
    bool FreeNumber = false;
    int FreeNumberDX = 0, FreeNumberDY = 0;
    TFont FreeNumberFont;
    bool FreeCode = false;
    int FreeCodeDX = 0, FreeCodeDY = 0;
    TFont FreeCodeFont;
    bool FreeH = false;
    int FreeHDX = 0, FreeHDY = 0;
    TFont FreeHFont;
    bool FreePoint = false;
    bool FreeCircle = false;
    double FreeRadius = 0;
    double SymbolNumberDX = 0, SymbolNumberDY = 0;
    TFont SymbolNumberFont;
    double SymbolNumberFontHide = 0;
    double SymbolHeightDX = 0, SymbolHeightDY = 0;
    TFont SymbolHeightFont;
    double GridStep = 0;
    double GridDim = 0;
    double SnapGridStep = 0;
    bool SymbolicLine = false;
    bool UsePrinterCalib = false;
    double PrinterCalibX = 0, PrinterCalibY = 0;
    QString Path; // at most 80 characters
    int ndigXY = 0;
    int ndigH = 0;
    int jedn_pol = 0;
    bool PrzesuwMapy = false;
    bool ZoomDirection = false;
    int MinTextHeight = 0;
    bool RefreshSymbols = false;
    bool AutoSave = false;
    TFont TabelFont;
    bool GridOpis = false;
    bool mono = false;
    int Strefa65 = 0;
    TColor BackgroundColor = 0;
    bool TextOnlyVector = false;
    bool TransparentBMP = false;
    int DirectionX = 0;
    int DirectionY = 0;
    int jk = 0;
    int TabelaSymboli = 0;
    bool ChangeZentrixDir = false;
    bool ChangeActiveLayer = false;
    bool ChangeLayerFont = false;
    QString KatalogMap;
    int AutosaveInterval = 0;
    bool LockFile = false;
    bool DXF3D = false;
    bool DXFTrueColor = false;
    bool DXFNormalLine = false;
    bool BitmapPyramid = false;
    bool UndoBitmaps = false;
    QString autosavename;
    QChar DecimalSeparator;
    bool FullScreenCursor = false;
    bool ShowSnap = false;
};

extern T_CFG Cfg;

// Sets the built-in defaults of every field and clears MapModified.
void ConfigDefaults();

// Document singletons (owned here, created by InitGlobalState).
extern T_Object_List* MapObjects;
extern T_Block_List* MapBlocks;
extern T_Symbol_Type_List* SymbolTypes;
extern T_Line_Type_List* LineTypes;
extern T_Layer_List* MapLayers;
extern T_Viewport* MapViewport;
extern T_Undo_List* UndoList;
extern T_Layer* DefaultLayer;
extern T_Object_List* ClipboardObjects;
extern TVectFont* VectFont;
// Previews of the line types, one per entry of LineTypes in its order
// (T_Line_Type_List::FillBitmaps).
extern QList<QImage> LineTypeBitmaps;

// Document flags and the active drawing attributes.
extern unsigned char ToolMode;
extern unsigned ActiveLayer;
extern TColor ActiveColor;
extern int ActiveLineCode;
extern double ActiveWidth;
extern bool MapModified;
extern QString MapFileName;
extern int GroupOffset;
extern int MapReadVersion;
extern int MapWriteVersion;
extern double DxfTextWidthFactor;

// Palettes of the colour and width boxes.
constexpr int PaletteCount = 20;
extern const std::array<TColor, PaletteCount> PaletteColors;
extern const std::array<const char*, PaletteCount> PaletteNames; // UTF-8
constexpr int LineWidthCount = 11;
extern const std::array<double, LineWidthCount> LineWidths;

// The pictures the colour and width boxes show beside each entry, one per
// palette entry (21 x 14) and per line width (28 x 14); built by
// InitGlobalState, emptied by FreeGlobalObjects.
extern QList<QImage> ColorSwatches;
extern QList<QImage> WidthSwatches;

// Creates the whole global state in the start-up order (module
// initialisations, then the global-state initialisation). Calling it while
// the state exists frees the old state first.
void InitGlobalState();
// Frees the global objects in reverse order; safe to call twice.
void FreeGlobalObjects();

// "Tervanda 5.72".
QString ProgramTitle();
