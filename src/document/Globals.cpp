#include "document/Globals.h"
#include "document/io/MapInsert.h"

#include "document/io/Storage.h"
#include "document/objects/TBlocks.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/objects/Tarc.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tole.h"
#include "document/objects/Trtf.h"
#include "document/Tltlist.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/render/Hersh.h"
#include "document/render/Signatures.h"
#include "document/render/Canvas.h"
#include "document/render/View.h"
#include "formats/core/AciColors.h"
#include "geodesy/core/System65Correction.h"

#include <QGuiApplication>
#include <QScreen>

T_CFG Cfg;

T_Object_List* MapObjects = nullptr;
T_Block_List* MapBlocks = nullptr;
T_Symbol_Type_List* SymbolTypes = nullptr;
T_Line_Type_List* LineTypes = nullptr;
T_Layer_List* MapLayers = nullptr;
T_Viewport* MapViewport = nullptr;
T_Undo_List* UndoList = nullptr;
T_Layer* DefaultLayer = nullptr;
T_Object_List* ClipboardObjects = nullptr;
TVectFont* VectFont = nullptr;
QList<QImage> LineTypeBitmaps;

unsigned char ToolMode = 0;
unsigned ActiveLayer = 0;
TColor ActiveColor = 0;
int ActiveLineCode = 0;
double ActiveWidth = 0;
bool MapModified = false;
QString MapFileName;
int GroupOffset = 1000;
int MapReadVersion = 50;
int MapWriteVersion = 50;
double DxfTextWidthFactor = 0.75;

const std::array<TColor, PaletteCount> PaletteColors = {
    RGBColor(0, 0, 0),       RGBColor(255, 0, 0),     RGBColor(0, 0, 255),
    RGBColor(0, 128, 0),     RGBColor(255, 255, 0),   RGBColor(247, 211, 13),
    RGBColor(128, 0, 0),     RGBColor(191, 191, 0),   RGBColor(0, 0, 128),
    RGBColor(128, 128, 128), RGBColor(210, 0, 210),   RGBColor(89, 217, 255),
    RGBColor(255, 255, 255), RGBColor(255, 145, 0),   RGBColor(191, 28, 232),
    RGBColor(128, 51, 0),    RGBColor(191, 136, 74),  RGBColor(128, 51, 0),
    RGBColor(65, 65, 65),    RGBColor(0, 0, 0),
};

const std::array<const char*, PaletteCount> PaletteNames = {
    "Czarny", "Czerwony", "Niebieski (w", "Zielony", "Żółty",
    "Ciemnożółty", "Kasztanowy", "Oliwkowy (g)", "Granatowy", "Szary",
    "Różowy (c)", "Błękitny", "Biały", "Pomarańcz (t", "Fiolet",
    "Sepia (k)", "Jasny brąz", "Ciemny brąz ", "Ciemno szary", "wybierz...",
};

const std::array<double, LineWidthCount> LineWidths = {1.3, 1.8, 2.5, 3.5, 5, 7, 10, 20, 30, 40, 0};

QList<QImage> ColorSwatches;
QList<QImage> WidthSwatches;

QString ProgramTitle()
{
    return QStringLiteral("Tervanda 5.72");
}

void ConfigDefaults()
{
    Cfg = T_CFG{};
    TFont arial8;
    arial8.Name = QStringLiteral("Arial");
    arial8.Size = 8;
    TFont arial8i = arial8;
    arial8i.Italic = true;

    Cfg.FreeNumber = true;
    Cfg.FreeNumberDX = 4;
    Cfg.FreeNumberDY = 2;
    Cfg.FreeNumberFont = arial8;
    Cfg.FreeCode = false;
    Cfg.FreeCodeDX = 0;
    Cfg.FreeCodeDY = 2;
    Cfg.FreeCodeFont = arial8;
    Cfg.FreeH = true;
    Cfg.FreeHDX = -1;
    Cfg.FreeHDY = -1;
    Cfg.FreeHFont = arial8i;
    Cfg.FreePoint = true;
    Cfg.FreeCircle = false;
    Cfg.FreeRadius = 1.5;
    Cfg.SymbolNumberDX = 5;
    Cfg.SymbolNumberDY = 2;
    Cfg.SymbolNumberFont = arial8;
    Cfg.SymbolNumberFontHide = 182;
    Cfg.SymbolHeightDX = 1;
    Cfg.SymbolHeightDY = 2;
    Cfg.SymbolHeightFont = arial8i;
    Cfg.GridStep = 10;
    Cfg.GridDim = 0.5;
    Cfg.SnapGridStep = 1;
    Cfg.SymbolicLine = false;
    Cfg.UsePrinterCalib = true;
    Cfg.PrinterCalibX = 1;
    Cfg.PrinterCalibY = 1;
    Cfg.Path = QStringLiteral("C:\\ZENTRIX");
    Cfg.ndigXY = 2;
    Cfg.ndigH = 1;
    Cfg.jedn_pol = 0;
    Cfg.MinTextHeight = 1;
    // A font with the toolkit's defaults.
    Cfg.TabelFont = TFont{};
    Cfg.TabelFont.Name = QStringLiteral("Arial");
    Cfg.TabelFont.Size = 10;
    Cfg.Strefa65 = 0;
    Cfg.BackgroundColor = clWhite;
    Cfg.jk = 1;
    Cfg.TabelaSymboli = 0;
    Cfg.DXF3D = true;
    Cfg.DXFTrueColor = false;
    Cfg.DXFNormalLine = false;
    Cfg.autosavename = QStringLiteral("autosave.tvd");
    Cfg.DecimalSeparator = QLatin1Char('-');
    MapModified = false;
}

namespace {

// The screen's pixels per inch; 96 when there is no screen (tools,
// benchmarks).
void ScreenPixelsPerInch(double& x, double& y)
{
    x = y = 96;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            x = screen->logicalDotsPerInchX();
            y = screen->logicalDotsPerInchY();
        }
    }
}

// The pictures depend on the palette, the widths and the screen, none of
// which a new map changes: made once, and again only for another screen
// (a new map would otherwise pay for some forty small paintings).
void BuildSwatches(double PpiX, double PpiY)
{
    static double builtX = 0, builtY = 0;
    if (!ColorSwatches.isEmpty() && !WidthSwatches.isEmpty() && builtX == PpiX && builtY == PpiY)
        return;
    builtX = PpiX;
    builtY = PpiY;
    ColorSwatches.clear();
    for (TColor c : PaletteColors) {
        QImage img(21, 14, QImage::Format_RGB32);
        {
            TCanvas canvas(&img);
            canvas.FillSolid(canvas.ClipRect(), c);
            canvas.Pen = TPen{};
            canvas.Brush.Style = bsClear;
            const TRect r = canvas.ClipRect();
            canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
        }
        ColorSwatches.push_back(img);
    }
    WidthSwatches.clear();
    for (double w : LineWidths) {
        QImage img(28, 14, QImage::Format_RGB32);
        {
            TCanvas canvas(&img);
            canvas.FillSolid(canvas.ClipRect(), clWhite);
            canvas.Pen = TPen{};
            canvas.Pen.Width = MapViewport->MToPixelX(w / 10000);
            canvas.MoveTo(0, 7);
            canvas.LineTo(28, 7);
        }
        WidthSwatches.push_back(img);
    }
}

} // namespace

// Each block below is one module's own initialisation, in the start-up
// order; the global-state part runs last.
void InitGlobalState()
{
    FreeGlobalObjects();

    // Line tool.
    EditedLine = nullptr;
    // Colour index palette of the exchange formats.
    InitAciColors();
    // Coefficients of the 1965 correction polynomials.
    InitSystem65Correction();
    // Line object.
    RegisterLineMaker();
    // Texts and multi-line texts.
    RegisterTextMakers();
    // Free points, arcs, OLE documents and rich-text notes.
    RegisterFreePointMaker();
    RegisterArcMaker();
    RegisterOleMaker();
    RegisterRtfMaker();
    // The K-1 line signatures of the line drawer.
    RegisterLineSignatures();
    // Symbols.
    RegisterSymbolMaker();
    // Layers.
    DefaultLayer = new T_Layer(0, QStringLiteral("0"), clBlack, 0, 1.3, 0, false, nullptr);
    // Undo.
    UndoList = new T_Undo_List;
    // Object list.
    ClipboardObjects = new T_Object_List;
    // Map file.
    MapPointTableDir.clear();
    MapReadVersion = 50;
    MapWriteVersion = 50;
    DxfTextWidthFactor = 0.75;

    // Global state.
    ToolMode = 0;
    ActiveLayer = 0;
    ActiveColor = 0;
    ActiveLineCode = 0;
    ActiveWidth = 0;
    ConfigDefaults();
    MapObjects = new T_Object_List;
    MapBlocks = new T_Block_List;
    SymbolTypes = new T_Symbol_Type_List;
    LineTypes = new T_Line_Type_List;
    MapLayers = new T_Layer_List;
    double ppiX = 96, ppiY = 96;
    ScreenPixelsPerInch(ppiX, ppiY);
    MapViewport = new T_Viewport(ppiX, ppiY, Cfg.BackgroundColor);
    MapViewport->Scale = 500;
    MapViewport->SetTerrain(0, 0, 1000, 1000);
    BuildSwatches(ppiX, ppiY);
    MapFileName = QStringLiteral("beznazwy.tvd");
    GroupOffset = 1000;
}

void FreeGlobalObjects()
{
    // The copies' temporary map files go with the program.
    RemoveClipboardFiles();
    FreeVectFont();
    delete MapObjects;
    MapObjects = nullptr;
    delete MapBlocks;
    MapBlocks = nullptr;
    delete SymbolTypes;
    SymbolTypes = nullptr;
    delete LineTypes;
    LineTypes = nullptr;
    LineTypeBitmaps.clear();
    ClearLayerList();
    delete MapLayers;
    MapLayers = nullptr;
    delete MapViewport;
    MapViewport = nullptr;
    delete UndoList;
    UndoList = nullptr;
    delete DefaultLayer;
    DefaultLayer = nullptr;
    // The swatches stay: the next state's would be the same pictures.
    // The program keeps the clipboard list to the end; a reset of the
    // state must not leak it.
    delete ClipboardObjects;
    ClipboardObjects = nullptr;
    EditedLine = nullptr;
}
