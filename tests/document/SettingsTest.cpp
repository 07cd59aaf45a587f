/*
 * Checks how the program's settings file is read into the global Cfg and written back, and how the
 * files for the Zentrix folder and the custom tool bar are chosen. A table of numeric entries
 * pairs each key with its read default and with accessors to its Cfg field. The loops built on it
 * put wrong values into Cfg, write a settings file, call LoadSettings and compare the fields. Cfg,
 * the settings hooks and the decimal separator are global, so the fixture resets the hooks and the
 * separator around each test, and a test prepares Cfg before it loads or saves. Saved files are
 * also read by python and by IniFile, so that a mistake shared by writer and reader does not hide.
 */
#include "document/Globals.h"
#include "document/Settings.h"
#include "document/render/View.h"
#include "document/tables/ParadoxTable.h"
#include "document/tables/Zentrix.h"
#include "platform/AppPaths.h"
#include "platform/Cp1250.h"
#include "platform/DecimalSeparator.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <functional>
#include <vector>

namespace {

class SettingsTest : public GlobalStateTest {
protected:
    // The base class prepares the global state first. The hooks are then emptied, so a test starts
    // as if none of the windows that own fonts or the line lock existed, and it sets just the
    // hooks it needs.
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        GetSettingsHooks() = SettingsHooks{};
    }
    // Tests point the hooks at their own local fonts and at lambdas that capture locals by
    // reference. Those locals are gone once the test body returns, so the hooks must be emptied
    // here. The separator goes back to '.' because some tests leave it at ','.
    void TearDown() override
    {
        GetSettingsHooks() = SettingsHooks{};
        SetDecimalSeparator(QLatin1Char('.'));
        GlobalStateTest::TearDown();
    }

    // The settings file as a user's editor would leave it: Windows-1250,
    // CR LF.
    static void WriteSettings(const QString& text)
    {
        // The text must come with bare LF line ends: a CR LF passed in would turn into CR CR LF.
        QString crlf = text;
        crlf.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        QFile f(AppPaths::SettingsFile());
        // ASSERT macros need a function returning void, and a failure returns from this helper
        // only; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed when f goes out of scope, so the bytes are on disk before the caller
        // loads them.
        f.write(cp1250::encode(crlf));
    }
    // A file that cannot be opened gives an empty array, which then fails the content checks of
    // the caller.
    static QByteArray SettingsBytes()
    {
        QFile f(AppPaths::SettingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Every numeric entry of the settings file with the value LoadSettings must
// give when the key is missing or unusable.
struct Entry {
    const char* section;
    const char* key;
    // Only scramble looks at the kind, to tell a flag, which is flipped, from a number, which is
    // shifted. 'i' and 'r' are treated alike.
    char kind; // 'b' bool, 'i' int, 'r' real
    double def;
    // Both accessors go through double, so one loop can handle flags, integers, colours and reals.
    // A double holds every 32-bit integer exactly, so comparing with EXPECT_EQ loses nothing.
    std::function<double(const T_CFG&)> get;
    std::function<void(T_CFG&, double)> set;
};

// The field is pasted in as a member expression, so a nested one such as FreeHFont.Size works too.
// decltype turns the double back into the type of the member: 1 becomes true for a flag and 13
// stays 13 for an int.
#define ENTRY(section, key, kind, def, field)                                                      \
    Entry                                                                                          \
    {                                                                                              \
        section, key, kind, def, [](const T_CFG& c) { return double(c.field); },                   \
            [](T_CFG& c, double v) { c.field = decltype(c.field)(v); }                             \
    }
#define MAIN(key, kind, def, field) ENTRY("Tervanda", key, kind, def, field)
// Expands to two list elements, Size with default 10 and Color with default 0, so it can stand
// only inside the braces of the entry list. Name and the style flags are not numbers and are
// checked separately.
#define FONT(section, field) ENTRY(section, "Size", 'i', 10, field.Size), ENTRY(section, "Color", 'i', 0, field.Color)

// The key is the spelling in the file and may differ from the field: FreeNrDX fills FreeNumberDX,
// Lock fills LockFile. A numeric key added to the settings belongs here too, since the default,
// damaged value and round-trip loops cover only what this list names. The macros are undefined
// after it.
std::vector<Entry> numericEntries()
{
    return {
        MAIN("FreeNumber", 'b', 1, FreeNumber),
        MAIN("FreeNrDX", 'i', 4, FreeNumberDX),
        MAIN("FreeNrDY", 'i', 2, FreeNumberDY),
        FONT("FreeNumberFont", FreeNumberFont),
        MAIN("FreeCode", 'b', 0, FreeCode),
        MAIN("FreeCodeDX", 'i', 0, FreeCodeDX),
        MAIN("FreeCodeDY", 'i', 2, FreeCodeDY),
        FONT("FreeCodeFont", FreeCodeFont),
        MAIN("FreeH", 'b', 0, FreeH),
        MAIN("FreeHDX", 'i', -1, FreeHDX),
        MAIN("FreeHDY", 'i', -1, FreeHDY),
        FONT("FreeHFont", FreeHFont),
        MAIN("FreePoint", 'b', 1, FreePoint),
        MAIN("FreeCircle", 'b', 0, FreeCircle),
        MAIN("FreeRadiusMM", 'r', 1.5, FreeRadius),
        MAIN("SymbolNumberDX", 'r', 5, SymbolNumberDX),
        MAIN("SymbolNumberDY", 'r', 2, SymbolNumberDY),
        FONT("SymbolNumberFont", SymbolNumberFont),
        MAIN("SymbolNumberFontHide", 'r', 182, SymbolNumberFontHide),
        MAIN("SymbolHeightDX", 'r', 1, SymbolHeightDX),
        MAIN("SymbolHeightDY", 'r', 2, SymbolHeightDY),
        FONT("SymbolHeightFont", SymbolHeightFont),
        MAIN("GridStep", 'r', 10, GridStep),
        MAIN("GridDim", 'r', 0.5, GridDim),
        MAIN("SnapGridStep", 'r', 1, SnapGridStep),
        MAIN("TextOnlyVector", 'b', 0, TextOnlyVector),
        MAIN("TransparentBMP", 'b', 0, TransparentBMP),
        MAIN("BitmapPyramid", 'b', 0, BitmapPyramid),
        MAIN("UndoBitmaps", 'b', 0, UndoBitmaps),
        MAIN("UsePrinterCalib", 'b', 1, UsePrinterCalib),
        MAIN("ChangeZentrixDir", 'b', 0, ChangeZentrixDir),
        MAIN("Lock", 'b', 0, LockFile),
        MAIN("ChangeActiveLayer", 'b', 0, ChangeActiveLayer),
        MAIN("PrinterCalibX", 'r', 1, PrinterCalibX),
        MAIN("PrinterCalibY", 'r', 1, PrinterCalibY),
        MAIN("ndigXY", 'i', 2, ndigXY),
        MAIN("ndigH", 'i', 1, ndigH),
        MAIN("jedn_pol", 'i', 0, jedn_pol),
        MAIN("PrzesuwMapy", 'b', 0, PrzesuwMapy),
        MAIN("ZoomDirection", 'b', 0, ZoomDirection),
        MAIN("ChangeLayerFont", 'b', 0, ChangeLayerFont),
        MAIN("MinTextHeight", 'i', 0, MinTextHeight),
        MAIN("RefreshSymbols", 'b', 0, RefreshSymbols),
        MAIN("AutoSave", 'b', 1, AutoSave),
        MAIN("AutoSaveInterval", 'i', 10, AutosaveInterval),
        MAIN("GridOpis", 'b', 1, GridOpis),
        MAIN("FullScreenCursor", 'b', 0, FullScreenCursor),
        MAIN("ShowSnap", 'b', 0, ShowSnap),
        MAIN("Strefa65", 'i', 0, Strefa65),
        MAIN("BackgroundColor", 'i', 16777215, BackgroundColor),
        MAIN("JK", 'i', 1, jk),
        MAIN("TabelaSymboli", 'i', 0, TabelaSymboli),
        FONT("TabelFont", TabelFont),
    };
}
#undef FONT
#undef MAIN
#undef ENTRY

// Puts a value other than the read default into every entry, so that a
// default can only come from LoadSettings.
void scramble(const std::vector<Entry>& entries)
{
    // A flag is flipped and a number moved by 3: AutoSave goes from 1 to 0, AutoSaveInterval from
    // 10 to 13. The result need not be a value LoadSettings accepts: jedn_pol becomes 3, which is
    // refused on reading, so a test that saves scrambled values must first replace such ones.
    for (const Entry& e : entries)
        e.set(Cfg, e.kind == 'b' ? (e.def == 0 ? 1 : 0) : e.def + 3);
}

} // namespace

// Without a settings file every entry takes its read default, whatever
// ConfigDefaults set (FreeH, MinTextHeight, AutoSave, GridOpis and the
// autosave interval differ from the built-in ones).
TEST_F(SettingsTest, NoFileGivesTheReadDefaults)
{
    ASSERT_FALSE(QFile::exists(AppPaths::SettingsFile()));
    // Both stand opposite to the read defaults expected after loading, which proves that the load
    // has something to change.
    ASSERT_TRUE(Cfg.FreeH);
    ASSERT_FALSE(Cfg.AutoSave);
    const std::vector<Entry> entries = numericEntries();
    scramble(entries);
    // Styles and SymbolicLine are not in the entry table, so scramble does not touch them. They
    // are set by hand to show that loading clears them.
    Cfg.FreeNumberFont.Bold = true;
    Cfg.FreeHFont.Italic = true;
    Cfg.SymbolicLine = true;
    // A missing settings file counts as success, not as a failed load.
    EXPECT_TRUE(LoadSettings());
    for (const Entry& e : entries)
        EXPECT_EQ(e.get(Cfg), e.def) << e.section << "/" << e.key;
    EXPECT_FALSE(Cfg.FreeH);
    EXPECT_TRUE(Cfg.AutoSave);
    EXPECT_FALSE(Cfg.SymbolicLine);
    // The fonts are compared as a whole, so apart from name and size each must match a newly built
    // TFont; the Bold and Italic set above would show up here.
    TFont arial10;
    arial10.Name = QStringLiteral("Arial");
    arial10.Size = 10;
    for (const TFont* f : {&Cfg.FreeNumberFont, &Cfg.FreeCodeFont, &Cfg.FreeHFont, &Cfg.SymbolNumberFont,
                           &Cfg.SymbolHeightFont, &Cfg.TabelFont})
        EXPECT_EQ(*f, arial10);
    EXPECT_EQ(Cfg.DecimalSeparator, QLatin1Char('-'));
    EXPECT_EQ(Cfg.autosavename, QStringLiteral("autosave.tvd"));
    EXPECT_EQ(Cfg.KatalogMap, QString());
    EXPECT_EQ(Cfg.Path, AppPaths::UserDataDir());
    EXPECT_TRUE(QFileInfo(Cfg.Path).isDir());
    // The directions are derived from Strefa65, whose read default 0 does not turn them.
    EXPECT_EQ(Cfg.DirectionX, 0);
    EXPECT_EQ(Cfg.DirectionY, 0);
}

// Damaged values never stop the start-up: each gives its entry's read
// default and leaves the other entries alone.
TEST_F(SettingsTest, UnusableValuesGiveTheDefaults)
{
    const std::vector<Entry> entries = numericEntries();
    // Each value fails in its own way: empty, no number, too large for an integer, beyond the
    // range of a double, special names, a prefix without digits. The row of nines is a valid real
    // of about 1e20, so for the real entries only a range check can refuse it.
    const char* bad[] = {"", "abc", "99999999999999999999", "1e400", "-1e400", "nan", "inf", "0x", "1,5"};
    for (const Entry& e : entries) {
        for (const char* value : bad) {
            // Reals in this file carry '.', so "1,5" is not a number either.
            // A neighbour that must keep its value (the first of two equal
            // keys wins, so for ndigXY itself the bad value is read).
            const QString neighbour = QLatin1String(e.section) == QLatin1String("Tervanda")
                                          ? QStringLiteral("ndigXY=7\n")
                                          : QStringLiteral("[Tervanda]\nndigXY=7\n");
            // For a font entry this gives, for example, [FreeHFont], Size=abc, [Tervanda],
            // ndigXY=7. For a key of the main section the neighbour follows directly, without a
            // second header.
            WriteSettings(QStringLiteral("[%1]\n%2=%3\n")
                              .arg(QLatin1String(e.section), QLatin1String(e.key), QLatin1String(value))
                          + neighbour);
            // Needed in every round: the load before left the defaults in Cfg, and without new
            // wrong values an entry that was not read at all would pass.
            scramble(entries);
            LoadSettings();
            EXPECT_EQ(e.get(Cfg), e.def) << e.section << "/" << e.key << "=" << value;
            // When ndigXY is the damaged key, its default 2 is expected, as the check above tells,
            // and not the neighbour's 7.
            if (QLatin1String(e.key) != QLatin1String("ndigXY")) {
                EXPECT_EQ(Cfg.ndigXY, 7) << e.key << "=" << value;
            }
        }
    }
}

// Values that convert but that no part of the program can work with.
TEST_F(SettingsTest, OutOfRangeValuesGiveTheDefaults)
{
    // Several values lie just past an edge: Strefa65 accepts 9 but not 10, and a colour ends at
    // 255 + 255 * 256 + 255 * 65536 = 16777215, so 16777216 is refused. The others are negative,
    // zero where a step or scale must be positive, or far too large.
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Tervanda", "Strefa65", "10"},          {"Tervanda", "Strefa65", "-1"},
        {"Tervanda", "JK", "2"},                 {"Tervanda", "TabelaSymboli", "5"},
        {"Tervanda", "jedn_pol", "3"},           {"Tervanda", "ndigXY", "2000000000"},
        {"Tervanda", "ndigH", "-1"},             {"Tervanda", "BackgroundColor", "-16777211"},
        {"Tervanda", "BackgroundColor", "16777216"}, {"Tervanda", "GridStep", "0"},
        {"Tervanda", "GridStep", "-5"},          {"Tervanda", "GridDim", "1e300"},
        {"Tervanda", "PrinterCalibX", "0"},      {"Tervanda", "PrinterCalibY", "-1"},
        {"Tervanda", "FreeRadiusMM", "-2"},      {"Tervanda", "FreeNrDX", "2000000000"},
        {"Tervanda", "SymbolNumberDX", "1e20"},  {"Tervanda", "SymbolNumberFontHide", "0"},
        {"Tervanda", "SnapGridStep", "1e12"},    {"FreeHFont", "Size", "0"},
        {"FreeHFont", "Size", "-8"},             {"SymbolHeightFont", "Size", "100000"},
        {"TabelFont", "Color", "-16777208"},     {"FreeCodeFont", "Color", "16777216"},
    };
    const std::vector<Entry> entries = numericEntries();
    for (const auto& c : cases) {
        const Entry* entry = nullptr;
        // Section and key must both match, because Size and Color occur in every font section.
        for (const Entry& e : entries)
            if (QLatin1String(e.section) == QLatin1String(c.section) && QLatin1String(e.key) == QLatin1String(c.key))
                entry = &e;
        // A case whose section or key is misspelt finds no entry and stops the test, instead of
        // being skipped unnoticed.
        ASSERT_TRUE(entry) << c.key;
        WriteSettings(QStringLiteral("[%1]\n%2=%3\n").arg(QLatin1String(c.section), QLatin1String(c.key), QLatin1String(c.value)));
        scramble(entries);
        LoadSettings();
        EXPECT_EQ(entry->get(Cfg), entry->def) << c.section << "/" << c.key << "=" << c.value;
    }
    // The edges of the ranges are values.
    WriteSettings(QStringLiteral("[Tervanda]\nStrefa65=9\nndigXY=10\nBackgroundColor=0\nGridStep=0.01\nSymbolNumberFontHide=181\n"));
    // No scramble is needed here: every value written differs from its read default (9 against 0,
    // 10 against 2, 0 against 16777215, 0.01 against 10, 181 against 182), so a refused edge would
    // show.
    LoadSettings();
    EXPECT_EQ(Cfg.Strefa65, 9);
    EXPECT_EQ(Cfg.ndigXY, 10);
    EXPECT_EQ(Cfg.BackgroundColor, 0u);
    EXPECT_DOUBLE_EQ(Cfg.GridStep, 0.01);
    EXPECT_EQ(Cfg.SymbolNumberFontHide, 181);
}

// Everything written comes back. The file is checked by an independent
// reader (python's configparser, told the file is Windows-1250; it folds
// key case as Windows does) for its sections, key order and value forms.
TEST_F(SettingsTest, RoundTripReadByConfigparser)
{
    if (!HaveProgram(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 not installed";
    // These three fonts and the flag stand in for the windows that own them. SaveSettings reads
    // them through the hooks and LoadSettings writes back through them.
    TFont textDlg, przekroj, wizard;
    textDlg.Name = QStringLiteral("Times New Roman");
    textDlg.Size = 14;
    textDlg.Bold = true;
    przekroj.Name = QStringLiteral("Courier New");
    przekroj.Underline = true;
    przekroj.Color = RGBColor(0, 0, 255);
    wizard.Name = QStringLiteral("Tahoma");
    wizard.Size = 9;
    wizard.Italic = true;
    bool lockLines = true;
    SettingsHooks& hooks = GetSettingsHooks();
    hooks.TextDialogFont = &textDlg;
    hooks.PrzekrojFont = &przekroj;
    hooks.TabelWizardFont = &wizard;
    hooks.LockLinesDown = [&lockLines] { return lockLines; };
    hooks.SetLockLinesDown = [&lockLines](bool down) { lockLines = down; };

    const std::vector<Entry> entries = numericEntries();
    scramble(entries);
    // Scrambled values that could be refused on reading are replaced by accepted ones: jedn_pol 0
    // + 3 = 3 becomes 2, and the background 16777218, past the largest colour, becomes a mixed
    // one. The reals here have at most eight decimals, as the file does, so they come back as
    // exactly the same doubles.
    Cfg.FreeRadius = 2.25;
    Cfg.PrinterCalibX = 0.9987;
    Cfg.SymbolNumberFontHide = 181;
    Cfg.Strefa65 = 7;
    Cfg.jedn_pol = 2;
    Cfg.BackgroundColor = RGBColor(10, 20, 30);
    Cfg.jk = 0;
    Cfg.TabelaSymboli = 1;
    Cfg.FreeHFont.Name = QStringLiteral("Verdana");
    Cfg.FreeHFont.StrikeOut = true;
    Cfg.FreeHFont.Italic = true;
    Cfg.FreeHFont.Color = RGBColor(255, 0, 0);
    Cfg.Path = QStringLiteral("D:\\Zentrix 5");
    // The ';' must not start a comment, the '=' must not split the line a second time, and the
    // Polish letters need Windows-1250.
    Cfg.KatalogMap = QStringLiteral("D:\\Mapy\\Łódź; stare=nowe");
    Cfg.autosavename = QStringLiteral("kopia.tvd");
    Cfg.DecimalSeparator = QLatin1Char(',');
    // A copy taken before saving, since ConfigDefaults and LoadSettings overwrite Cfg later in the
    // test.
    const T_CFG want = Cfg;

    // The user's separator is ',', the file's '.'.
    SetDecimalSeparator(QLatin1Char(','));
    ASSERT_TRUE(SaveSettings());
    // Saving writes reals with '.', yet the separator the user works with must be in force again
    // afterwards.
    EXPECT_EQ(GetDecimalSeparator(), QLatin1Char(','));

    const QByteArray bytes = SettingsBytes();
    // Equal counts mean that no LF stands without its CR.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_TRUE(bytes.contains(cp1250::encode(QStringLiteral("Łódź"))));

    int rc = -1;
    // The script gives nested lists and not objects, because QJsonObject does not keep the order
    // of its keys and the order is checked below. Interpolation is off so that a '%' in a value
    // would be taken as it stands. By default configparser refuses a repeated section or key, so a
    // duplicate in the file makes the exit code non-zero.
    const QByteArray json = RunCommand(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import configparser, json, sys\n"
                        "c = configparser.ConfigParser(interpolation=None)\n"
                        "c.read(sys.argv[1], encoding='cp1250')\n"
                        "json.dump([[s, [list(kv) for kv in c.items(s)]] for s in c.sections()], sys.stdout)\n"),
         AppPaths::SettingsFile()},
        QByteArray(), &rc);
    ASSERT_EQ(rc, 0) << json.constData();
    const QJsonArray sections = QJsonDocument::fromJson(json).array();
    QStringList names;
    // The hash is only for finding a section; within one, the pairs stay in file order.
    QHash<QString, QList<QPair<QString, QString>>> content;
    for (const QJsonValue& s : sections) {
        const QString name = s.toArray().at(0).toString();
        names << name;
        for (const QJsonValue& kv : s.toArray().at(1).toArray())
            content[name].append({kv.toArray().at(0).toString(), kv.toArray().at(1).toString()});
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Tervanda"), QStringLiteral("FreeNumberFont"),
                                  QStringLiteral("FreeCodeFont"), QStringLiteral("FreeHFont"),
                                  QStringLiteral("SymbolNumberFont"), QStringLiteral("SymbolHeightFont"),
                                  QStringLiteral("TextDialogFont"), QStringLiteral("PrzekrojFont"),
                                  QStringLiteral("Autosave"), QStringLiteral("TabelFont")}));
    QStringList keys;
    for (const auto& kv : content[QStringLiteral("Tervanda")])
        keys << kv.first;
    EXPECT_EQ(keys.join(QLatin1Char(' ')),
              QStringLiteral("freenumber freenrdx freenrdy freecode freecodedx freecodedy freeh freehdx freehdy "
                             "freepoint freecircle freeradiusmm symbolnumberdx symbolnumberdy symbolnumberfonthide "
                             "symbolheightdx symbolheightdy gridstep griddim snapgridstep symbolicline textonlyvector "
                             "transparentbmp bitmappyramid undobitmaps useprintercalib changezentrixdir lock "
                             "changeactivelayer printercalibx printercaliby path ndigxy ndigh jedn_pol przesuwmapy "
                             "zoomdirection changelayerfont mintextheight refreshsymbols locklines autosave "
                             "autosavename autosaveinterval gridopis fullscreencursor showsnap strefa65 "
                             "backgroundcolor katalogmap decimalseparator jk tabelasymboli"));
    // Keys must be given in lower case, as configparser returns them. The marker tells a key that
    // is absent from one that is present but empty, as LastSave is.
    auto value = [&content](const char* section, const char* key) {
        for (const auto& kv : content[QLatin1String(section)])
            if (kv.first == QLatin1String(key))
                return kv.second;
        return QStringLiteral("<missing>");
    };
    // Reals carry eight decimals and a point, although the separator in force during the save was
    // ','.
    EXPECT_EQ(value("Tervanda", "freeradiusmm"), QStringLiteral("2.25000000"));
    EXPECT_EQ(value("Tervanda", "printercalibx"), QStringLiteral("0.99870000"));
    EXPECT_EQ(value("Tervanda", "symbolnumberfonthide"), QStringLiteral("181.00000000"));
    // The default 1 was flipped to 0 by scramble, and the flag is written as a digit.
    EXPECT_EQ(value("Tervanda", "freenumber"), QStringLiteral("0"));
    EXPECT_EQ(value("Tervanda", "autosave"), QStringLiteral("0"));
    EXPECT_EQ(value("Tervanda", "locklines"), QStringLiteral("1"));
    // Red is the lowest byte: 10 + 5120 + 1966080 = 1971210.
    EXPECT_EQ(value("Tervanda", "backgroundcolor"), QString::number(10 + 20 * 256 + 30 * 65536));
    EXPECT_EQ(value("Tervanda", "katalogmap"), QStringLiteral("D:\\Mapy\\Łódź; stare=nowe"));
    EXPECT_EQ(value("Tervanda", "decimalseparator"), QStringLiteral(","));
    EXPECT_EQ(value("Tervanda", "path"), QStringLiteral("D:\\Zentrix 5"));
    EXPECT_EQ(value("Autosave", "lastsave"), QString());
    QStringList fontKeys;
    for (const auto& kv : content[QStringLiteral("FreeHFont")])
        fontKeys << kv.first + QLatin1Char('=') + kv.second;
    // Size 13 is the default 10 plus 3 from scramble, and colour 255 is pure red. Every style flag
    // is written, the ones that are off included.
    EXPECT_EQ(fontKeys.join(QLatin1Char(' ')),
              QStringLiteral("name=Verdana size=13 color=255 bold=0 italic=1 underline=0 strikeout=1"));
    // With the TabelWizardFont hook set, this section is saved from that font and not from
    // Cfg.TabelFont.
    EXPECT_EQ(value("TabelFont", "name"), QStringLiteral("Tahoma"));

    // Back in: every field as it was, except what loading derives.
    ConfigDefaults();
    // The hooked fonts and the flag are blanked along with Cfg, so what is found in them after the
    // load can only come from the file.
    TFont blank;
    textDlg = przekroj = blank;
    lockLines = false;
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(GetDecimalSeparator(), QLatin1Char(','));
    // TabelFont is left out because the hook's font was saved in its place, so the scrambled size
    // and colour in want never reached the file.
    for (const Entry& e : entries)
        if (QLatin1String(e.section) != QLatin1String("TabelFont")) {
            EXPECT_EQ(e.get(Cfg), e.get(want)) << e.section << "/" << e.key;
        }
// For fields that are not in the numeric table; #field puts the name of the member into the
// failure message.
#define SAME(field) EXPECT_EQ(Cfg.field, want.field) << #field
    SAME(FreeNumberFont);
    SAME(FreeCodeFont);
    SAME(FreeHFont);
    SAME(SymbolNumberFont);
    SAME(SymbolHeightFont);
    SAME(Path);
    SAME(KatalogMap);
    SAME(autosavename);
    SAME(DecimalSeparator);
#undef SAME
    EXPECT_EQ(Cfg.TabelFont, wizard);
    EXPECT_EQ(textDlg.Name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(textDlg.Size, 14);
    EXPECT_TRUE(textDlg.Bold);
    EXPECT_EQ(przekroj.Color, RGBColor(0, 0, 255));
    EXPECT_TRUE(przekroj.Underline);
    EXPECT_TRUE(lockLines);
}

// The ending CE is taken off a font name and the character set becomes 238, while another ending
// such as Narrow stays. An empty Name falls back to Arial, and keys are found in any letter case.
TEST_F(SettingsTest, FontNamesStyleAndCharset)
{
    WriteSettings(QStringLiteral("[FreeNumberFont]\nName=Arial CE\nSize=12\nColor=255\nStrikeout=1\n"
                                 "[FreeCodeFont]\nName=\n"
                                 "[SymbolNumberFont]\nname=Arial Narrow\nITALIC=1\n"));
    Cfg.FreeNumberFont.Bold = true;
    // Set to another value first, so that the 238 expected below must come from the load.
    Cfg.FreeNumberFont.Charset = 0;
    LoadSettings();
    const TFont& n = Cfg.FreeNumberFont;
    EXPECT_EQ(n.Name, QStringLiteral("Arial"));
    EXPECT_EQ(n.Charset, 238);
    EXPECT_EQ(n.Size, 12);
    EXPECT_EQ(n.Color, RGBColor(255, 0, 0));
    EXPECT_TRUE(n.StrikeOut);
    EXPECT_FALSE(n.Bold); // the style is rebuilt from the keys
    EXPECT_EQ(Cfg.FreeCodeFont.Name, QStringLiteral("Arial"));
    EXPECT_EQ(Cfg.SymbolNumberFont.Name, QStringLiteral("Arial Narrow"));
    EXPECT_TRUE(Cfg.SymbolNumberFont.Italic);
}

// Covers entries whose loaded value is not simply the one in the file. The loads follow one
// another on the same Cfg, so the step from Strefa65=9 to 8 shows that the directions are cleared
// and not just left at zero.
TEST_F(SettingsTest, DerivedAndOneWayEntries)
{
    // Simplified line display is written but not read back.
    Cfg.SymbolicLine = true;
    ASSERT_TRUE(SaveSettings());
    EXPECT_TRUE(SettingsBytes().contains("SymbolicLine=1\r\n"));
    LoadSettings();
    EXPECT_FALSE(Cfg.SymbolicLine);

    // The Kraków local system turns both screen directions; others clear them.
    WriteSettings(QStringLiteral("[Tervanda]\nStrefa65=9\n"));
    LoadSettings();
    EXPECT_EQ(Cfg.DirectionX, 1);
    EXPECT_EQ(Cfg.DirectionY, 1);
    WriteSettings(QStringLiteral("[Tervanda]\nStrefa65=8\n"));
    LoadSettings();
    EXPECT_EQ(Cfg.DirectionX, 0);
    EXPECT_EQ(Cfg.DirectionY, 0);

    // Decimal separator: first character; empty leaves the field; missing '-'.
    const struct {
        const char* line;
        // The field before and after the load. The empty value is tried with both '-' and ','
        // beforehand: only if the field is really left alone do both come back unchanged.
        QChar before, after;
    } seps[] = {
        {"DecimalSeparator=;\n", QLatin1Char('-'), QLatin1Char(';')},
        {"DecimalSeparator=,.\n", QLatin1Char('-'), QLatin1Char(',')},
        {"DecimalSeparator=\n", QLatin1Char('-'), QLatin1Char('-')},
        {"DecimalSeparator=\n", QLatin1Char(','), QLatin1Char(',')},
        {"", QLatin1Char(','), QLatin1Char('-')},
    };
    for (const auto& s : seps) {
        WriteSettings(QStringLiteral("[Tervanda]\n") + QLatin1String(s.line));
        Cfg.DecimalSeparator = s.before;
        LoadSettings();
        EXPECT_EQ(Cfg.DecimalSeparator, s.after) << s.line;
    }
}

// Saving updates the file in place: the last-saved map is emptied, while
// the custom tool bar, comments and the parts of windows that do not exist
// now stay as they were.
TEST_F(SettingsTest, SaveKeepsTheRestOfTheFile)
{
    // No hooks are set here, so SaveSettings has no source for LockLines or TextDialogFont and
    // must keep what the file says.
    WriteSettings(QStringLiteral("; moje ustawienia\n"
                                 "[Tervanda]\nLockLines=1\nFreeH=1\n"
                                 "[Autosave]\nLastSave=/home/geodeta/mapy/działka.tvd\n"
                                 "[TextDialogFont]\nName=Times New Roman\n"
                                 "[CustomMenu]\nNewFormat=1\n(0)=s125\n"));
    // Differs from the FreeH=1 in the file, so the 0 read back shows that the key was rewritten.
    Cfg.FreeH = false;
    ASSERT_TRUE(SaveSettings());
    const IniFile ini(AppPaths::SettingsFile());
    // The fallback is not empty, so an empty result means that the key is still there with no
    // value.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Autosave"), QStringLiteral("LastSave"), QStringLiteral("<none>")), QString());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Tervanda"), QStringLiteral("FreeH"), QString()), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Tervanda"), QStringLiteral("LockLines"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("TextDialogFont"), QStringLiteral("Name"), QString()),
              QStringLiteral("Times New Roman"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("CustomMenu"), QStringLiteral("(0)"), QString()), QStringLiteral("s125"));
    EXPECT_TRUE(SettingsBytes().startsWith("; moje ustawienia\r\n"));
    // A font whose hook is null gets no section of its own.
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("PrzekrojFont")));
}

// Loading hands values on to the owners outside Cfg: the line lock through its setter, the font
// through its pointer and the background colour to MapViewport. The getter LockLinesDown stays
// unset, since only saving needs it.
TEST_F(SettingsTest, HooksReceiveWhatIsLoaded)
{
    // 65280 is 255 * 256, pure green.
    WriteSettings(QStringLiteral("[Tervanda]\nLockLines=1\nBackgroundColor=65280\n"
                                 "[PrzekrojFont]\nName=Arial CE\nSize=7\n"));
    TFont przekroj;
    // The section has no Bold key, so the load must clear this.
    przekroj.Bold = true;
    bool lock = false;
    SettingsHooks& hooks = GetSettingsHooks();
    hooks.PrzekrojFont = &przekroj;
    hooks.SetLockLinesDown = [&lock](bool down) { lock = down; };
    LoadSettings();
    EXPECT_TRUE(lock);
    EXPECT_EQ(MapViewport->BackgroundColor, RGBColor(0, 255, 0));
    EXPECT_EQ(Cfg.BackgroundColor, RGBColor(0, 255, 0));
    EXPECT_EQ(przekroj.Name, QStringLiteral("Arial"));
    EXPECT_EQ(przekroj.Size, 7);
    EXPECT_FALSE(przekroj.Bold);
}

// A failed save is reported by the return value. A load from the same unusable path still succeeds
// and gives the read defaults: AutoSave starts as false and becomes true.
TEST_F(SettingsTest, SaveReportsAFileThatCannotBeWritten)
{
    // A folder where the file should be: nothing can replace it.
    ASSERT_TRUE(QDir().mkpath(AppPaths::SettingsFile()));
    EXPECT_FALSE(SaveSettings());
    EXPECT_TRUE(LoadSettings());
    EXPECT_TRUE(Cfg.AutoSave);
}

// %0.8f against python's formatting of the same doubles, in both
// separators; reading takes only the current separator.
TEST_F(SettingsTest, RealsAsWrittenAndRead)
{
    if (!HaveProgram(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 not installed";
    // Covers zero, signs, large numbers, and values with more than eight decimals that must be
    // rounded: 1e-9 becomes 0.00000000.
    const double values[] = {0, 1.5, -0.125, 2.675, 1e-9, -5e-9, 123456789.123456789, 0.000000015, 1e15, -273.15};
    QStringList reprs;
    // Seventeen significant digits identify a double exactly, so python formats the very same
    // number.
    for (double v : values)
        reprs << QString::number(v, 'g', 17);
    int rc = -1;
    const QStringList args = QStringList{QStringLiteral("-c"),
                                         QStringLiteral("import sys\nfor a in sys.argv[1:]: print('%0.8f' % float(a))")}
                             + reprs;
    const QByteArray out = RunCommand(QStringLiteral("python3"), args, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    // The last line ends with a line feed, which would otherwise give an extra empty part and
    // upset the count below.
    const QStringList expected = QString::fromLatin1(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(expected.size(), qsizetype(std::size(values)));
    const QString s = QStringLiteral("S");
    for (std::size_t i = 0; i < std::size(values); ++i) {
        IniFile ini;
        SetDecimalSeparator(QLatin1Char('.'));
        WriteIniReal(ini, s, QStringLiteral("K"), values[i]);
        EXPECT_EQ(ini.ReadString(s, QStringLiteral("K"), QString()), expected[i]) << reprs[i].toStdString();
        // Compared with the rounded text and not with values[i], because digits after the eighth
        // decimal are lost in writing. The fallback -1 is not among the values, so a failed read
        // cannot pass for a good one.
        EXPECT_DOUBLE_EQ(ReadIniReal(ini, s, QStringLiteral("K"), -1), expected[i].toDouble());
        // The same key is overwritten and read under the other separator; only the point changes
        // to a comma.
        SetDecimalSeparator(QLatin1Char(','));
        WriteIniReal(ini, s, QStringLiteral("K"), values[i]);
        EXPECT_EQ(ini.ReadString(s, QStringLiteral("K"), QString()), QString(expected[i]).replace(QLatin1Char('.'), QLatin1Char(',')));
        EXPECT_DOUBLE_EQ(ReadIniReal(ini, s, QStringLiteral("K"), -1), expected[i].toDouble());
    }
    IniFile ini;
    ini.WriteString(s, QStringLiteral("Dot"), QStringLiteral("1.5"));
    ini.WriteString(s, QStringLiteral("Exp"), QStringLiteral(" 2e3 "));
    SetDecimalSeparator(QLatin1Char(','));
    // Text with the wrong separator is refused as a whole and gives the fallback; it is not read
    // as 1 up to the point. The same text gives 1.5 once '.' is in force.
    EXPECT_EQ(ReadIniReal(ini, s, QStringLiteral("Dot"), -1), -1);
    // Surrounding spaces and an exponent are accepted, and 2e3 needs no separator.
    EXPECT_EQ(ReadIniReal(ini, s, QStringLiteral("Exp"), -1), 2000);
    SetDecimalSeparator(QLatin1Char('.'));
    EXPECT_EQ(ReadIniReal(ini, s, QStringLiteral("Dot"), -1), 1.5);
    EXPECT_EQ(ReadIniReal(ini, s, QStringLiteral("Missing"), -1), -1);
}

// The Zentrix folder: the registry stand-in first, then Talvo.ini, then the
// user's data folder, which is there once offered; the settings take it
// when they have no Path of their own.
TEST_F(SettingsTest, ZentrixDirectoryAndPathDefault)
{
    EXPECT_EQ(ZentrixDirectory(), AppPaths::UserDataDir());
    EXPECT_TRUE(QFileInfo(ZentrixDirectory()).isDir());

    // File name, section and key are spelt here in a different letter case from Talvo.ini,
    // [Zentrix] and Path, and must be found all the same.
    QFile talvo(home->File(QStringLiteral("TALVO.INI")));
    ASSERT_TRUE(talvo.open(QIODevice::WriteOnly));
    talvo.write(cp1250::encode(QStringLiteral("[ZENTRIX]\r\npath=/srv/zentrix/Łódź\r\n")));
    // Closed at once so that the text is on disk before ZentrixDirectory reads it.
    talvo.close();
    EXPECT_EQ(ZentrixDirectory(), QStringLiteral("/srv/zentrix/Łódź"));

    {
        // The inner block matters: QSettings writes its changes out when it is destroyed, so the
        // value is in the file before the next lookup.
        QSettings reg(ZentrixRegistryFile(), QSettings::IniFormat);
        reg.setValue(QStringLiteral("Path"), QString());
    }
    EXPECT_EQ(ZentrixDirectory(), QStringLiteral("/srv/zentrix/Łódź")); // empty: not taken
    {
        QSettings reg(ZentrixRegistryFile(), QSettings::IniFormat);
        reg.setValue(QStringLiteral("Path"), QStringLiteral("D:\\Programy\\Zentrix"));
    }
    EXPECT_EQ(ZentrixDirectory(), QStringLiteral("D:\\Programy\\Zentrix"));

    LoadSettings();
    EXPECT_EQ(Cfg.Path, QStringLiteral("D:\\Programy\\Zentrix"));
    const QString longPath = QStringLiteral("/") + QString(100, QLatin1Char('a'));
    WriteSettings(QStringLiteral("[Tervanda]\nPath=") + longPath + QStringLiteral("\n"));
    LoadSettings();
    // The path has 101 characters and is cut to the first 80: the slash and 79 letters.
    EXPECT_EQ(Cfg.Path, longPath.left(80));
    WriteSettings(QStringLiteral("[Tervanda]\nPath=\n"));
    LoadSettings();
    // A Path key that is present but empty counts as a value; only a missing key leads to the
    // folder search.
    EXPECT_EQ(Cfg.Path, QString());
}

// Both files define the key (0) with different values, so the value read tells which file was
// chosen. The section in the settings file counts only when it holds NewFormat.
TEST_F(SettingsTest, CustomToolbarKeysComeFromTalvoUnlessNewFormat)
{
    QFile talvo(TalvoIniFile());
    ASSERT_TRUE(talvo.open(QIODevice::WriteOnly));
    talvo.write("[CustomMenu]\r\n(0)=t77\r\n");
    talvo.close();
    WriteSettings(QStringLiteral("[CustomMenu]\n(0)=s125\n"));
    EXPECT_EQ(CustomToolbarIni().ReadString(QStringLiteral("CustomMenu"), QStringLiteral("(0)"), QString()),
              QStringLiteral("t77"));
    WriteSettings(QStringLiteral("[CustomMenu]\nNewFormat=1\n(0)=s125\n"));
    EXPECT_EQ(CustomToolbarIni().ReadString(QStringLiteral("CustomMenu"), QStringLiteral("(0)"), QString()),
              QStringLiteral("s125"));
}

// The custom panel a fresh install ships with: its file is the one read
// only while neither the settings file nor Talvo.ini has a [CustomMenu]
// section; its buttons are a boundary line, a building outline, a boundary
// mark, a tree and a text, by IDs that mean the same in both families'
// hint tables, and the two symbols are in every symbol table.
TEST_F(SettingsTest, ShippedCustomPanelFileWhenNoSettingsSayAnything)
{
    home->CopyShippedData();
    ASSERT_TRUE(QFileInfo::exists(ShippedCustomToolbarFile()));
    struct Case {
        const char* name;
        QString own, talvo;
        QString expected;
    };
    const QString shipped = ShippedCustomToolbarFile();
    // An empty text means that the file does not exist. A bare [CustomMenu] header in Talvo.ini is
    // enough to rule out the shipped panel. A section of the user's own without NewFormat also
    // rules it out, but leads to Talvo.ini even though that file is absent.
    const Case cases[] = {
        {"nothing", QString(), QString(), shipped},
        {"other sections", QStringLiteral("[Config]\nAutoSave=1\n"), QStringLiteral("[Zentrix]\nDir=x\n"), shipped},
        {"own NewFormat", QStringLiteral("[CustomMenu]\nNewFormat=1\n"), QString(), AppPaths::SettingsFile()},
        {"talvo section", QString(), QStringLiteral("[CustomMenu]\n"), TalvoIniFile()},
        {"own section without NewFormat", QStringLiteral("[CustomMenu]\n(0)=s1\n"), QString(), TalvoIniFile()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files left by the case before would change the choice, so each case starts without
        // either.
        QFile::remove(AppPaths::SettingsFile());
        QFile::remove(TalvoIniFile());
        if (!c.own.isEmpty())
            WriteSettings(c.own);
        if (!c.talvo.isEmpty()) {
            QFile f(TalvoIniFile());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The case texts are plain ASCII, so Latin-1 gives the right bytes.
            f.write(c.talvo.toLatin1().replace("\n", "\r\n"));
        }
        EXPECT_EQ(CustomToolbarIni().FileName(), c.expected);
    }

    // The last case left a settings file behind; with both gone, CustomToolbarIni gives the
    // shipped panel again.
    QFile::remove(AppPaths::SettingsFile());
    QFile::remove(TalvoIniFile());
    const IniFile ini = CustomToolbarIni();
    // A value is a letter followed by an ID of the hint tables. symbolCode is null for buttons
    // that place no symbol, and opis is UTF-8, unlike the other texts, which are ASCII.
    struct Button {
        const char* key;
        const char* value;
        const char* opis;
        const char* symbolCode;
    };
    const Button buttons[] = {
        {"(0)", "l19", "Granica działki ewidencyjnej", nullptr},
        {"(1)", "l30", "Budynek mieszkalny", nullptr},
        {"(2)", "s11", "Punkt graniczny stabilizowany", "202"},
        {"(3)", "s210", "Drzewo liściaste", "941"},
        {"(4)", "t251", "Tekst dodatkowy mały", nullptr},
    };
    // The shipped tables, found without regard to letter case.
    auto open = [](ParadoxTable& t, const char* name) {
        const QFileInfo path(AppPaths::DataFile(QStringLiteral("SYMBOLE/") + QLatin1String(name)));
        return t.Open(path.absolutePath(), path.fileName());
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.key);
        const QString value = ini.ReadString(QStringLiteral("CustomMenu"), QLatin1String(b.key), QString());
        EXPECT_EQ(value, QLatin1String(b.value));
        // Drops the letter: s210 gives 210.
        const int id = value.mid(1).toInt();
        for (const char* hints : {"k1.db", "prm.db"}) {
            ParadoxTable t;
            ASSERT_TRUE(open(t, hints)) << hints;
            const int r = t.Locate(QStringLiteral("ID"), id);
            // Locate gives a negative row when nothing matches, and the row is used on the next
            // line, so the test must stop here.
            ASSERT_GE(r, 0) << hints;
            EXPECT_EQ(t.Value(r, QStringLiteral("Opis")).toString(), QString::fromUtf8(b.opis)) << hints;
        }
        if (!b.symbolCode)
            continue;
        for (const char* table : {"SK1_500.DB", "SK1_1000.DB", "SK1_2000.DB", "SK1_5000.DB", "Srm_500.DB",
                                  "Srm_1000.DB", "Srm_2000.DB", "Srm_5000.DB"}) {
            ParadoxTable t;
            ASSERT_TRUE(open(t, table)) << table;
            // Symbol tables are searched by the text of the code, not by the number on the button.
            EXPECT_GE(t.Locate(QStringLiteral("Code"), QLatin1String(b.symbolCode)), 0) << table;
        }
    }
    // Without this key a copied section would be passed over in favour of Talvo.ini, as the last
    // of the cases above shows.
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("CustomMenu"), QStringLiteral("NewFormat")))
        << "the section works when copied into tervanda.ini";
}
