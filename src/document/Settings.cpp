/*
 * Moves the program's configuration between the global record Cfg and an ini file. LoadSettings
 * fills Cfg through Reader, which replaces unusable values by defaults, and SaveSettings puts the
 * values back through Writer under the same key names. Windows outside this library take part
 * through one shared hooks record, which has to be filled before a load or save for their values
 * to be included. Reals are converted with whatever decimal separator is current at the call, so
 * both functions set up a separator scope first. A separate selection decides which of three files
 * supplies the custom tool bar.
 */
#include "document/Settings.h"

#include "document/render/View.h"

#include "document/Globals.h"
#include "document/tables/Zentrix.h"
#include "platform/AppPaths.h"
#include "platform/DecimalSeparator.h"

#include <climits>
#include <cmath>

namespace {

// Section of every key that goes through Reader and Writer. Under another name the values in
// existing files would no longer be found, and the defaults would load in their place.
const QString kMain = QStringLiteral("Tervanda");

// A damaged or hand-edited file must not hand the drawing and formatting code
// values it cannot work with (pixel arithmetic overflowing, a grid of
// billions of lines, a 2-billion-digit number). The bounds lie far beyond
// anything the options dialog produces.
constexpr int kMaxPaperMM = 10000;     // label offsets and sizes on paper
constexpr double kMaxTerrainM = 1e7;   // snap grid step
// Upper end for the two printer factors. Their lower end, 0, is excluded where they are read, so 0
// or a negative factor loads as 1.
constexpr double kMaxCalibration = 100;
constexpr int kMaxFontSize = 10000;    // points (four per millimetre of height)
constexpr int kMaxColor = 0xFFFFFF;    // system colours (negative) are not ours
constexpr int kMaxDecimals = 10;       // as the options dialog allows

// Reads the keys of [Tervanda] with their defaults and bounds.
class Reader {
public:
    // Keeps a reference, so the IniFile must outlive the reader. In LoadSettings ini is declared
    // first and therefore destroyed last.
    explicit Reader(const IniFile& ini) : ini_(ini) {}

    bool Bool(const char* key, bool def) const
    {
        return ini_.ReadBool(kMain, QLatin1String(key), def);
    }
    // A value outside lo..hi gives the default, not the nearest bound: ndigXY=12 loads as 2, not
    // as 10. A call without bounds accepts any int.
    int Int(const char* key, int def, int lo = INT_MIN, int hi = INT_MAX) const
    {
        const int v = ini_.ReadInteger(kMain, QLatin1String(key), def);
        return v < lo || v > hi ? def : v;
    }
    // lo is excluded when loOpen is set.
    double Real(const char* key, double def, double lo, double hi, bool loOpen = false) const
    {
        // ReadIniReal has already replaced NaN by the default. NaN would fail both comparisons
        // below and so pass as a value within the bounds.
        const double v = ReadIniReal(ini_, kMain, QLatin1String(key), def);
        // With loOpen the low bound itself is refused: GridStep=0 loads as 10, while GridDim=0,
        // read with a closed bound, stays 0.
        const bool below = loOpen ? v <= lo : v < lo;
        return below || v > hi ? def : v;
    }
    QString String(const char* key, const QString& def) const
    {
        return ini_.ReadString(kMain, QLatin1String(key), def);
    }

private:
    const IniFile& ini_;
};

// Counterpart of Reader without defaults or bounds: a value goes into the file as Cfg holds it and
// is checked at the next load.
class Writer {
public:
    explicit Writer(IniFile& ini) : ini_(ini) {}

    void Bool(const char* key, bool v) { ini_.WriteBool(kMain, QLatin1String(key), v); }
    void Int(const char* key, int v) { ini_.WriteInteger(kMain, QLatin1String(key), v); }
    void Real(const char* key, double v) { WriteIniReal(ini_, kMain, QLatin1String(key), v); }
    void String(const char* key, const QString& v) { ini_.WriteString(kMain, QLatin1String(key), v); }

private:
    IniFile& ini_;
};

} // namespace

SettingsHooks& GetSettingsHooks()
{
    // Created at the first call and shared by all callers through the reference, so a window can
    // register itself without depending on the order in which global objects are initialised.
    static SettingsHooks hooks;
    return hooks;
}

// Turns the text into C notation before converting it. With ',' as separator "2,5" becomes "2.5"
// and gives 2.5, while "2.5" gives def; with '.' as separator "2,5" does not convert and gives def
// as well.
double ReadIniReal(const IniFile& file, const QString& section, const QString& key, double def)
{
    QString text = file.ReadString(section, key, QString()).trimmed();
    if (text.isEmpty())
        return def;
    // The text is in the current separator, as WriteIniReal left it; a '.'
    // is not a separator then.
    const QChar sep = GetDecimalSeparator();
    if (sep != QLatin1Char('.')) {
        if (text.contains(QLatin1Char('.')))
            return def;
        text.replace(sep, QLatin1Char('.'));
    }
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : def;
}

void WriteIniReal(IniFile& file, const QString& section, const QString& key, double value)
{
    // asprintf writes '.' whatever the system locale is, which is what the replacement below
    // relies on. Eight decimals are kept: 1.5 becomes "1.50000000", and smaller differences are
    // lost.
    QString text = QString::asprintf("%0.8f", value);
    const QChar sep = GetDecimalSeparator();
    if (sep != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), sep);
    file.WriteString(section, key, text);
}

// Assigns every style field, so nothing of the font passed in survives for a key that is missing;
// a missing section gives plain black Arial of size 10.
void ReadIniFont(const IniFile& file, const QString& section, TFont& font)
{
    QString name = file.ReadString(section, QStringLiteral("Name"), QStringLiteral("Arial"));
    // "Arial CE" was the Central European variant of older systems; the
    // character set now selects the code page.
    if (name.isEmpty() || name == QLatin1String("Arial CE"))
        name = QStringLiteral("Arial");
    font.Name = name;
    const int size = file.ReadInteger(section, QStringLiteral("Size"), 10);
    // As in Reader, a size out of range is not clamped: 0 and 20000 both give 10.
    font.Size = size >= 1 && size <= kMaxFontSize ? size : 10;
    const int color = file.ReadInteger(section, QStringLiteral("Color"), 0);
    font.Color = color >= 0 && color <= kMaxColor ? TColor(color) : clBlack;
    font.Bold = file.ReadBool(section, QStringLiteral("Bold"), false);
    font.Italic = file.ReadBool(section, QStringLiteral("Italic"), false);
    font.Underline = file.ReadBool(section, QStringLiteral("Underline"), false);
    font.StrikeOut = file.ReadBool(section, QStringLiteral("Strikeout"), false);
    font.Charset = DefaultCharsetValue;
}

// The character set is not written, since ReadIniFont assigns a fixed one whatever the file says.
void WriteIniFont(IniFile& file, const QString& section, const TFont& font)
{
    file.WriteString(section, QStringLiteral("Name"), font.Name);
    file.WriteInteger(section, QStringLiteral("Size"), font.Size);
    file.WriteInteger(section, QStringLiteral("Color"), int(font.Color));
    file.WriteBool(section, QStringLiteral("Bold"), font.Bold);
    file.WriteBool(section, QStringLiteral("Italic"), font.Italic);
    file.WriteBool(section, QStringLiteral("Underline"), font.Underline);
    file.WriteBool(section, QStringLiteral("Strikeout"), font.StrikeOut);
}

bool LoadSettings()
{
    // Has to stand before the first real is read, because ReadIniReal asks for the separator at
    // each call. SaveSettings holds the same scope, so the file's reals do not depend on the
    // separator the user works with.
    DotSeparatorScope dot;
    const IniFile ini(AppPaths::SettingsFile());
    const Reader r(ini);
    const SettingsHooks& hooks = GetSettingsHooks();
    // Each font has a section of its own, named by the first argument, and is not part of the main
    // section.
    auto font = [&ini](const char* section, TFont& f) { ReadIniFont(ini, QLatin1String(section), f); };

    Cfg.FreeNumber = r.Bool("FreeNumber", true);
    Cfg.FreeNumberDX = r.Int("FreeNrDX", 4, -kMaxPaperMM, kMaxPaperMM);
    Cfg.FreeNumberDY = r.Int("FreeNrDY", 2, -kMaxPaperMM, kMaxPaperMM);
    font("FreeNumberFont", Cfg.FreeNumberFont);
    Cfg.FreeCode = r.Bool("FreeCode", false);
    Cfg.FreeCodeDX = r.Int("FreeCodeDX", 0, -kMaxPaperMM, kMaxPaperMM);
    Cfg.FreeCodeDY = r.Int("FreeCodeDY", 2, -kMaxPaperMM, kMaxPaperMM);
    font("FreeCodeFont", Cfg.FreeCodeFont);
    Cfg.FreeH = r.Bool("FreeH", false);
    Cfg.FreeHDX = r.Int("FreeHDX", -1, -kMaxPaperMM, kMaxPaperMM);
    Cfg.FreeHDY = r.Int("FreeHDY", -1, -kMaxPaperMM, kMaxPaperMM);
    font("FreeHFont", Cfg.FreeHFont);
    Cfg.FreePoint = r.Bool("FreePoint", true);
    Cfg.FreeCircle = r.Bool("FreeCircle", false);
    Cfg.FreeRadius = r.Real("FreeRadiusMM", 1.5, 0, kMaxPaperMM);
    Cfg.SymbolNumberDX = r.Real("SymbolNumberDX", 5, -kMaxPaperMM, kMaxPaperMM);
    Cfg.SymbolNumberDY = r.Real("SymbolNumberDY", 2, -kMaxPaperMM, kMaxPaperMM);
    font("SymbolNumberFont", Cfg.SymbolNumberFont);
    // Only the two codes of the text objects' background flag mean anything.
    Cfg.SymbolNumberFontHide = r.Real("SymbolNumberFontHide", 182, 181, 182);
    // The range check above still lets through values between the two codes: 181.5 becomes 182
    // here.
    if (Cfg.SymbolNumberFontHide != 181)
        Cfg.SymbolNumberFontHide = 182;
    Cfg.SymbolHeightDX = r.Real("SymbolHeightDX", 1, -kMaxPaperMM, kMaxPaperMM);
    Cfg.SymbolHeightDY = r.Real("SymbolHeightDY", 2, -kMaxPaperMM, kMaxPaperMM);
    font("SymbolHeightFont", Cfg.SymbolHeightFont);
    Cfg.GridStep = r.Real("GridStep", 10, 0, kMaxPaperMM, true);
    Cfg.GridDim = r.Real("GridDim", 0.5, 0, kMaxPaperMM);
    Cfg.GridOpis = r.Bool("GridOpis", true);
    Cfg.SnapGridStep = r.Real("SnapGridStep", 1, 0, kMaxTerrainM);
    // Simplified line display is for the session in which it was chosen.
    Cfg.SymbolicLine = false;
    Cfg.TextOnlyVector = r.Bool("TextOnlyVector", false);
    Cfg.TransparentBMP = r.Bool("TransparentBMP", false);
    Cfg.BitmapPyramid = r.Bool("BitmapPyramid", false);
    Cfg.UndoBitmaps = r.Bool("UndoBitmaps", false);
    Cfg.UsePrinterCalib = r.Bool("UsePrinterCalib", true);
    Cfg.PrinterCalibX = r.Real("PrinterCalibX", 1, 0, kMaxCalibration, true);
    Cfg.PrinterCalibY = r.Real("PrinterCalibY", 1, 0, kMaxCalibration, true);
    Cfg.ChangeZentrixDir = r.Bool("ChangeZentrixDir", false);
    Cfg.LockFile = r.Bool("Lock", false);
    Cfg.ChangeActiveLayer = r.Bool("ChangeActiveLayer", false);
    Cfg.AutosaveInterval = r.Int("AutoSaveInterval", 10);
    Cfg.autosavename = r.String("AutosaveName", QStringLiteral("autosave.tvd"));
    Cfg.FullScreenCursor = r.Bool("FullScreenCursor", false);
    Cfg.ShowSnap = r.Bool("ShowSnap", false);
    // The setting is one character kept as text. A longer text gives its first character, and an
    // empty one leaves Cfg.DecimalSeparator as it was, which is the form SaveSettings writes for a
    // null character.
    const QString sep = r.String("DecimalSeparator", QStringLiteral("-"));
    if (!sep.isEmpty())
        Cfg.DecimalSeparator = sep.at(0);
    // The test for the key keeps a stored empty path empty; the Zentrix directory stands in only
    // when the key is missing. Either result is cut to 80 characters.
    Cfg.Path = (ini.ValueExists(kMain, QStringLiteral("Path")) ? r.String("Path", QString())
                                                               : ZentrixDirectory())
                   .left(80);
    Cfg.ndigXY = r.Int("ndigXY", 2, 0, kMaxDecimals);
    Cfg.ndigH = r.Int("ndigH", 1, 0, kMaxDecimals);
    Cfg.jedn_pol = r.Int("jedn_pol", 0, 0, 2);
    Cfg.PrzesuwMapy = r.Bool("PrzesuwMapy", false);
    Cfg.ZoomDirection = r.Bool("ZoomDirection", false);
    Cfg.ChangeLayerFont = r.Bool("ChangeLayerFont", false);
    Cfg.MinTextHeight = r.Int("MinTextHeight", 0);
    Cfg.RefreshSymbols = r.Bool("RefreshSymbols", false);
    // The coordinate systems, angle units and symbol-table families are
    // numbered; other numbers would index past their tables.
    Cfg.Strefa65 = r.Int("Strefa65", 0, 0, 9);
    Cfg.jk = r.Int("JK", 1, 0, 1);
    Cfg.TabelaSymboli = r.Int("TabelaSymboli", 0, 0, 1);
    Cfg.KatalogMap = r.String("KatalogMap", QString());
    // The local Kraków system counts both screen axes the other way.
    Cfg.DirectionX = Cfg.DirectionY = Cfg.Strefa65 == 9 ? 1 : 0;

    if (hooks.TextDialogFont)
        font("TextDialogFont", *hooks.TextDialogFont);
    if (hooks.PrzekrojFont)
        font("PrzekrojFont", *hooks.PrzekrojFont);
    const bool lockLines = r.Bool("LockLines", false);
    // Calling an empty std::function throws, so the value is dropped when no main window has
    // registered.
    if (hooks.SetLockLinesDown)
        hooks.SetLockLinesDown(lockLines);
    Cfg.BackgroundColor = TColor(r.Int("BackgroundColor", int(clWhite), 0, kMaxColor));
    // The viewport holds a background colour of its own, so an existing one has to be told as well
    // as Cfg.
    if (MapViewport)
        MapViewport->BackgroundColor = Cfg.BackgroundColor;
    Cfg.AutoSave = r.Bool("AutoSave", true);
    font("TabelFont", Cfg.TabelFont);
    return true;
}

// Key names must match those in LoadSettings, and some differ from the field names: LockFile is
// kept as "Lock", FreeRadius as "FreeRadiusMM". A key changed on one side alone loads its default
// from then on.
bool SaveSettings()
{
    DotSeparatorScope dot;
    // Updating the file in place keeps what others keep in it: the custom
    // tool bar, the last saved map, comments.
    IniFile ini(AppPaths::SettingsFile());
    Writer w(ini);
    const SettingsHooks& hooks = GetSettingsHooks();
    auto font = [&ini](const char* section, const TFont& f) { WriteIniFont(ini, QLatin1String(section), f); };

    w.Bool("FreeNumber", Cfg.FreeNumber);
    w.Int("FreeNrDX", Cfg.FreeNumberDX);
    w.Int("FreeNrDY", Cfg.FreeNumberDY);
    font("FreeNumberFont", Cfg.FreeNumberFont);
    w.Bool("FreeCode", Cfg.FreeCode);
    w.Int("FreeCodeDX", Cfg.FreeCodeDX);
    w.Int("FreeCodeDY", Cfg.FreeCodeDY);
    font("FreeCodeFont", Cfg.FreeCodeFont);
    w.Bool("FreeH", Cfg.FreeH);
    w.Int("FreeHDX", Cfg.FreeHDX);
    w.Int("FreeHDY", Cfg.FreeHDY);
    font("FreeHFont", Cfg.FreeHFont);
    w.Bool("FreePoint", Cfg.FreePoint);
    w.Bool("FreeCircle", Cfg.FreeCircle);
    w.Real("FreeRadiusMM", Cfg.FreeRadius);
    w.Real("SymbolNumberDX", Cfg.SymbolNumberDX);
    w.Real("SymbolNumberDY", Cfg.SymbolNumberDY);
    font("SymbolNumberFont", Cfg.SymbolNumberFont);
    w.Real("SymbolNumberFontHide", Cfg.SymbolNumberFontHide);
    w.Real("SymbolHeightDX", Cfg.SymbolHeightDX);
    w.Real("SymbolHeightDY", Cfg.SymbolHeightDY);
    font("SymbolHeightFont", Cfg.SymbolHeightFont);
    w.Real("GridStep", Cfg.GridStep);
    w.Real("GridDim", Cfg.GridDim);
    w.Real("SnapGridStep", Cfg.SnapGridStep);
    w.Bool("SymbolicLine", Cfg.SymbolicLine);
    w.Bool("TextOnlyVector", Cfg.TextOnlyVector);
    w.Bool("TransparentBMP", Cfg.TransparentBMP);
    w.Bool("BitmapPyramid", Cfg.BitmapPyramid);
    w.Bool("UndoBitmaps", Cfg.UndoBitmaps);
    w.Bool("UsePrinterCalib", Cfg.UsePrinterCalib);
    w.Bool("ChangeZentrixDir", Cfg.ChangeZentrixDir);
    w.Bool("Lock", Cfg.LockFile);
    w.Bool("ChangeActiveLayer", Cfg.ChangeActiveLayer);
    w.Real("PrinterCalibX", Cfg.PrinterCalibX);
    w.Real("PrinterCalibY", Cfg.PrinterCalibY);
    w.String("Path", Cfg.Path);
    w.Int("ndigXY", Cfg.ndigXY);
    w.Int("ndigH", Cfg.ndigH);
    w.Int("jedn_pol", Cfg.jedn_pol);
    w.Bool("PrzesuwMapy", Cfg.PrzesuwMapy);
    w.Bool("ZoomDirection", Cfg.ZoomDirection);
    w.Bool("ChangeLayerFont", Cfg.ChangeLayerFont);
    w.Int("MinTextHeight", Cfg.MinTextHeight);
    w.Bool("RefreshSymbols", Cfg.RefreshSymbols);
    if (hooks.TextDialogFont)
        font("TextDialogFont", *hooks.TextDialogFont);
    if (hooks.PrzekrojFont)
        font("PrzekrojFont", *hooks.PrzekrojFont);
    // Reading and setting the button are separate hooks, so each is tested where it is used.
    if (hooks.LockLinesDown)
        w.Bool("LockLines", hooks.LockLinesDown());
    w.Bool("AutoSave", Cfg.AutoSave);
    w.String("AutosaveName", Cfg.autosavename);
    w.Int("AutoSaveInterval", Cfg.AutosaveInterval);
    w.Bool("GridOpis", Cfg.GridOpis);
    w.Bool("FullScreenCursor", Cfg.FullScreenCursor);
    w.Bool("ShowSnap", Cfg.ShowSnap);
    w.Int("Strefa65", Cfg.Strefa65);
    w.Int("BackgroundColor", int(Cfg.BackgroundColor));
    // The map writer records every saved map here; a closed program has none
    // in hand.
    ini.WriteString(QStringLiteral("Autosave"), QStringLiteral("LastSave"), QString());
    w.String("KatalogMap", Cfg.KatalogMap);
    // A QString made from a null QChar would hold one zero character and not be empty, so the null
    // case is written as an empty text explicitly.
    w.String("DecimalSeparator", Cfg.DecimalSeparator.isNull() ? QString() : QString(Cfg.DecimalSeparator));
    w.Int("JK", Cfg.jk);
    w.Int("TabelaSymboli", Cfg.TabelaSymboli);
    // Written from the wizard's font and not from Cfg.TabelFont; without a wizard the section
    // keeps what the last save with one left there.
    if (hooks.TabelWizardFont)
        font("TabelFont", *hooks.TabelWizardFont);
    return ini.UpdateFile();
}

QString ShippedCustomToolbarFile()
{
    return AppPaths::DataFile(QStringLiteral("tervanda.default.ini"));
}

IniFile CustomToolbarIni()
{
    const QString section = QStringLiteral("CustomMenu");
    IniFile own(AppPaths::SettingsFile());
    // The user's own file wins on NewFormat alone. If it has the section with another value there,
    // the choice falls through to the shared file below, even when that file has no such section.
    if (own.ReadString(section, QStringLiteral("NewFormat"), QString()) == QLatin1String("1"))
        return own;
    IniFile talvo(TalvoIniFile());
    // Any word of the user's about the panel, even an empty section, is
    // theirs to keep; only a fresh install gets the shipped buttons, without
    // which it would have no way to the K-1 tools at all.
    if (talvo.SectionExists(section) || own.SectionExists(section))
        return talvo;
    return IniFile(ShippedCustomToolbarFile());
}
