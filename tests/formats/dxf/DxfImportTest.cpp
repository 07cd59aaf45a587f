// The DXF import: the reader's edges, the layers, the undo step and the
// questions, on small hand-written drawings and ezdxf fixtures.
#include "formats/dxf/DxfSupport.h"

#include "document/io/ExchangeFile.h"
#include "document/objects/TBlocks.h"
#include "document/objects/Tfreept.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "formats/recode/RecodeTable.h"
#include "platform/DecimalSeparator.h"

#include <QDir>

namespace {

class DxfImport : public GlobalStateTest {
protected:
    // Each test has its own directory, removed when the fixture is destroyed.
    QTemporaryDir dir;

    // Writes to the same t.dxf each time, so a second call within a test replaces the first
    // drawing.
    QString File(const QStringList& lines, const char* eol = "\r\n")
    {
        return WriteFile(dir, QStringLiteral("t.dxf"), DxfText(lines, eol));
    }
    // For drawings that should raise no message: the scripted prompt is given none to expect.
    void Import(const QString& path)
    {
        ScriptedPrompt quiet;
        ImportUnder(quiet, path);
    }
};

// Six groups, twelve lines of text: a line from x 1, y 2 to x 3, y 4 on layer A. The length
// matters where a test expects line numbers in a message.
const QStringList Line1{"0", "LINE", "8", "A", "10", "1", "20", "2", "11", "3", "21", "4"};
const QStringList Line2{"0", "LINE", "8", "B", "10", "5", "20", "6", "11", "7", "21", "8"};

T_Real_Point P(const T_Line* l, int i)
{
    return l->GetPoint(i);
}

} // namespace

// The same two lines are read with either line end. The import swaps the axes: the second line
// ends at 11 = 7 and 21 = 8, which becomes X = 8 (north) and Y = 7 (east).
TEST_F(DxfImport, LfOnlyAndCrLfReadAlikeAndTheLastLineNeedsNoEnd)
{
    for (const char* eol : {"\r\n", "\n"}) {
        // Each round starts from a fresh global state, otherwise the lines of the round before
        // would be counted again.
        FreeGlobalObjects();
        InitGlobalState();
        Import(File(EntitiesOnly(Line1 + Line2), eol));
        const auto lines = ObjectsOf<T_Line>();
        ASSERT_EQ(lines.size(), 2u) << eol;
        EXPECT_DOUBLE_EQ(P(lines[1], 1).X, 8);
        EXPECT_DOUBLE_EQ(P(lines[1], 1).Y, 7);
    }
    // Without EOF, with the last value unended: the line is read, then
    // the missing end of the file is told.
    FreeGlobalObjects();
    InitGlobalState();
    QByteArray bytes = DxfText(QStringList{"0", "SECTION", "2", "ENTITIES"} + Line1 + QStringList{"0", "ENDSEC"});
    // Takes the CR and LF off the last value, so the file stops right after the letters of ENDSEC.
    bytes.chop(2);
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("bez znacznika końca EOF"));
    ImportUnder(prompt, WriteFile(dir, "u.dxf", bytes));
    EXPECT_EQ(ObjectsOf<T_Line>().size(), 1u);
}

// An empty line where a code is due is skipped without taking a value with it. Were it read as a
// code, the pairs after it would shift by one line. Codes may also be padded by spaces or a tab.
// Colour 62 = 1 arriving as red shows that the groups after the first blank were paired correctly.
TEST_F(DxfImport, BlankCodeLinesAndEmptyLinesAreRead)
{
    const QString path = File({"0", "SECTION", "  2", "ENTITIES", "", "  0", "LINE", "  8", "A", " 62", "1", "\t10",
                               "1", "20", "2", "", "11", "3", "21", "4", "0", "ENDSEC", "0", "EOF"});
    Import(path);
    const auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->PColor, RGBColor(255, 0, 0));
}

// A drawing that is well formed but has no ENTITIES section gives a message and an empty map,
// rather than a silent success.
TEST_F(DxfImport, NoEntitiesSectionIsTold)
{
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("Brak zawartości sekcji ENTITIES"));
    ImportUnder(prompt, File({"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "EOF"}));
    EXPECT_EQ(MapObjects->Count(), 0);
}

// The order of the sections matters: a TABLES section that comes after BLOCKS is passed over. The
// block "b1" is still stored, under its name in capitals.
TEST_F(DxfImport, TablesAfterBlocksAreNotReadButTheBlocksAre)
{
    const QStringList blocks{"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "b1", "10", "0", "20", "0",
                             "0", "LINE", "10", "0", "20", "0", "11", "1", "21", "1", "0", "ENDBLK", "0", "ENDSEC"};
    const QStringList tables{"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "0", "LAYER", "2", "L1",
                             "62", "3", "0", "ENDTAB", "0", "ENDSEC"};
    const QStringList entities{"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "L1", "10", "0", "20", "0",
                               "11", "1", "21", "1", "0", "ENDSEC", "0", "EOF"};
    Import(File(blocks + tables + entities));
    EXPECT_NE(MapBlocks->GetBlock(QStringLiteral("B1")), nullptr);
    // With false as the second argument a missing layer is not created and the result is negative,
    // so a positive number proves that the import made it.
    const int layer = FindOrAddLayer(QStringLiteral("L1"), false, clBlack);
    ASSERT_GT(layer, 0);
    // Made from the entity's layer name: no colour from the table.
    EXPECT_EQ(LayerByNumber(unsigned(layer))->Color, clBlack);
    ASSERT_EQ(ObjectsOf<T_Line>().size(), 1u);
}

// Line weights are in hundredths of a millimetre and the map's widths in tenths, so 370 = 50 gives
// 5. A negative weight is a marker and not a measure: -3 gives the layer the default 1.3, and -1
// gives a line its layer's width. Taken literally, -1 would become -0.1.
TEST_F(DxfImport, LayerTableGivesColourLineCodeAndWidthNeverNegative)
{
    const QStringList tables{"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER",
                             "0", "LAYER", "2", "Kolor", "62", "1", "6", "DASHED", "370", "50",
                             "0", "LAYER", "2", "Domyslna", "62", "7", "6", "Continuous", "370", "-3",
                             "0", "ENDTAB", "0", "ENDSEC"};
    // The first line asks for its layer's weight by -1, the second has no code 370 at all. Both
    // end with the width of their own layer.
    const QStringList entities{"0", "LINE", "8", "Domyslna", "370", "-1", "10", "0", "20", "0", "11", "1", "21", "1",
                               "0", "LINE", "8", "Kolor", "10", "0", "20", "0", "11", "1", "21", "1"};
    Import(File(tables + EntitiesOnly(entities)));
    const T_Layer* kolor = LayerByNumber(unsigned(FindOrAddLayer(QStringLiteral("Kolor"), false, 0)));
    const T_Layer* dom = LayerByNumber(unsigned(FindOrAddLayer(QStringLiteral("Domyslna"), false, 0)));
    ASSERT_TRUE(kolor && dom);
    EXPECT_EQ(kolor->Color, RGBColor(255, 0, 0));
    // The DASHED type of the table becomes line code 1 on the layer. The line drawn on that layer
    // without a type of its own keeps code 0, as checked at the end.
    EXPECT_EQ(kolor->LineCode, 1);
    EXPECT_DOUBLE_EQ(kolor->Width, 5);
    EXPECT_EQ(dom->Color, clBlack); // index 7 is white on the screen, black on the map
    EXPECT_DOUBLE_EQ(dom->Width, 1.3);
    const auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0]->Width, 1.3); // by layer: the layer's width, not -0.1
    EXPECT_DOUBLE_EQ(lines[1]->Width, 5);   // weight 0 takes the layer's 0.50 mm
    EXPECT_EQ(lines[1]->PColor, RGBColor(255, 0, 0));
    EXPECT_EQ(lines[1]->LineCode, 0); // the line's own type: none
}

// The layer table is missing here, so the layer is made when the first entity names it. That
// leaves it as the active layer after the import, not the one active before.
TEST_F(DxfImport, LineOnUnknownLayerMakesItAndLeavesItActive)
{
    Import(File(EntitiesOnly({"0", "LINE", "8", "Nowa warstwa", "10", "1", "20", "2", "11", "3", "21", "4"})));
    const int layer = FindOrAddLayer(QStringLiteral("Nowa warstwa"), false, 0);
    ASSERT_GT(layer, 0);
    EXPECT_EQ(ActiveLayer, unsigned(layer));
    const auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->LayerNumber, unsigned(layer));
    EXPECT_EQ(lines[0]->LineCode, 0);
    // No line type was named, so there is no unknown type to keep in the line's name.
    EXPECT_TRUE(lines[0]->Name.isEmpty());
}

// Code 67 = 1 puts an entity in paper space and 60 = 1 hides it. Such entities must still be read
// to their end: the visible point comes last and is found only if the groups of the polyline
// before it are passed over completely.
TEST_F(DxfImport, PaperSpaceAndInvisibleEntitiesGiveNothing)
{
    Import(File(EntitiesOnly({"0", "LINE", "67", "1", "10", "0", "20", "0", "11", "1", "21", "1",
                              "0", "POINT", "60", "1", "10", "0", "20", "0",
                              "0", "LWPOLYLINE", "67", "1", "10", "0", "20", "0", "10", "1", "20", "1",
                              "0", "POINT", "10", "5", "20", "6"})));
    EXPECT_EQ(MapObjects->Count(), 1);
    EXPECT_EQ(ObjectsOf<T_Free_Point>().size(), 1u);
}

// Both kinds of polyline are given 10001 points, to show that no fixed limit cuts them short.
// Vertex i has x = i and y = i % 7, so the last one arrives as Y = 10000 and X = 10000 % 7 = 4.
TEST_F(DxfImport, LongPolylinesAreReadWhole)
{
    QStringList e{"0", "POLYLINE", "66", "1", "70", "0", "10", "0", "20", "0", "30", "0"};
    for (int i = 0; i < 10001; ++i)
        e << "0" << "VERTEX" << "10" << QString::number(i) << "20" << QString::number(i % 7);
    e << "0" << "SEQEND";
    QStringList lw{"0", "LWPOLYLINE", "90", "10001", "70", "0"};
    for (int i = 0; i < 10001; ++i)
        lw << "10" << QString::number(i) << "20" << "1";
    Import(File(EntitiesOnly(e + lw)));
    const auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->Count(), 10001);
    EXPECT_EQ(lines[1]->Count(), 10001);
    EXPECT_DOUBLE_EQ(P(lines[0], 10000).Y, 10000);
    EXPECT_DOUBLE_EQ(P(lines[0], 10000).X, 10000 % 7);
}

// Announced counts are hints from the file and must not set the size of memory or loops; the
// groups that really follow decide. The two mesh counts of 65536 multiply to 4294967296, which
// does not fit in 32 bits.
TEST_F(DxfImport, CountsInTheFileDoNotDriveTheReading)
{
    // Counts of billions with a few groups behind them.
    Import(File(EntitiesOnly({"0", "LWPOLYLINE", "90", "2000000000", "10", "0", "20", "0", "10", "1", "20", "1",
                              "0", "MLINE", "72", "2000000000", "10", "0", "20", "0", "11", "0", "21", "0", "11", "2",
                              "21", "2", "0", "WIPEOUT", "91", "2147483647", "10", "0", "20", "0", "11", "1", "21",
                              "0", "12", "0", "22", "1", "13", "1", "23", "1", "14", "0", "24", "0", "14", "1", "24",
                              "0", "14", "1", "24", "1",
                              "0", "POLYLINE", "70", "16", "71", "65536", "72", "65536", "0", "VERTEX", "70", "64",
                              "10", "0", "20", "0", "0", "SEQEND"})));
    const auto lines = ObjectsOf<T_Line>();
    // The lines come from the LWPOLYLINE, the MLINE and the WIPEOUT. The mesh, with one vertex for
    // its huge announced grid, gives nothing.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->Count(), 2);
    EXPECT_EQ(lines[1]->Count(), 2);
    EXPECT_EQ(lines[2]->Count(), 4); // three points, closed
}

// Numbers that are not finite pass the entity over with no question (the
// import's closing message counts it); integers that do not convert are
// damage, passed over with no question and said with the entity's lines.
TEST_F(DxfImport, NanInfAndOverflowPassedOverIntegerErrorsSaidAsDamage)
{
    // The bad group is put at the end of an otherwise good POINT, so one value decides the result.
    // 1e999 is a proper number in form but beyond the range of a double, 99999999999 is beyond a
    // 32-bit integer, and 1.5 is no integer.
    struct Case {
        const char* code;
        const char* value;
        bool damage; // else passed over as a wild number
    } cases[] = {
        {"30", "nan", false},
        {"20", "inf", false},
        {"20", "1e999", false},
        {"62", "99999999999", true},
        {"62", "1.5", true},
    };
    for (const Case& c : cases) {
        FreeGlobalObjects();
        InitGlobalState();
        ScriptedPrompt prompt;
        const QString path = File(EntitiesOnly(QStringList{"0", "POINT", "10", "1", "20", "2", c.code, c.value} + Line2));
        if (c.damage)
            prompt.ExpectMessage(QStringLiteral("Plik %1 jest uszkodzony: pominięto linie 5–12 (1 obiekt).")
                                     .arg(QDir::toNativeSeparators(path)));
        else
            prompt.ExpectMessage(PassedOverText(path, 1, 5));
        ImportUnder(prompt, path);
        // The bad entity is lost, the reading goes on.
        EXPECT_EQ(ObjectsOf<T_Free_Point>().size(), 0u) << c.value;
        EXPECT_EQ(ObjectsOf<T_Line>().size(), 1u) << c.value;
    }
}

// A number that is no number is damage: the entity is passed over and
// said, with no question, and what follows is read.
TEST_F(DxfImport, NoNumberIsDamageSaidAndTheRestRead)
{
    ScriptedPrompt prompt;
    const QString path = File(EntitiesOnly(Line1 + QStringList{"0", "POINT", "10", "x"} + Line2));
    prompt.ExpectMessage(QStringLiteral("Plik %1 jest uszkodzony: pominięto linie 17–20 (1 obiekt).")
                             .arg(QDir::toNativeSeparators(path)));
    ImportUnder(prompt, path);
    EXPECT_EQ(ObjectsOf<T_Line>().size(), 2u);
    EXPECT_TRUE(ObjectsOf<T_Free_Point>().empty());
}

// Block B is not defined in the file, and the symbol is made nevertheless.
TEST_F(DxfImport, InsertWhoseAttributesEndAtTheNextEntityIsRead)
{
    // An INSERT that announces attributes and is followed by another
    // entity ends there, as a polyline without its SEQEND does.
    ScriptedPrompt prompt;
    ImportUnder(prompt, File(EntitiesOnly({"0", "INSERT", "2", "B", "66", "1", "10", "0", "20", "0", "0", "LINE",
                                           "10", "0", "20", "0", "11", "1", "21", "1"})));
    EXPECT_EQ(ObjectsOf<T_Symbol>().size(), 1u);
    EXPECT_EQ(ObjectsOf<T_Line>().size(), 1u);
    // Ending without SEQEND is accepted quietly, so not even a notice may have been shown.
    EXPECT_TRUE(prompt.Shown().isEmpty()) << prompt.Shown().join(QLatin1Char('\n')).toStdString();
}

// A VERTEX standing outside a polyline counts as an unknown entity, like the proxy. The stray
// SEQEND is passed over as well but is not listed. The line after them shows that the reading goes
// on.
TEST_F(DxfImport, UnknownEntitiesArePassedOverAndSaid)
{
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("pominięto: 1 ACAD_PROXY_ENTITY, 1 VERTEX."));
    ImportUnder(prompt, File(EntitiesOnly(Line1 + QStringList{"0", "ACAD_PROXY_ENTITY", "10", "1", "20", "1", "0",
                                                              "VERTEX", "0", "SEQEND"} + Line2)));
    EXPECT_EQ(ObjectsOf<T_Line>().size(), 2u);
}

// The scale factors cross over with the axes: 41 = 2 along x becomes ReScaleY and 42 = 3 along y
// becomes ReScaleX. The angle of 30 degrees becomes pi/6 radians, and the block's name is put in
// capitals.
TEST_F(DxfImport, InsertWithAttributesGivesASymbolAndTheVisibleTexts)
{
    Import(File(EntitiesOnly({"0", "INSERT", "2", "drzewo", "66", "1", "10", "100", "20", "200", "41", "2", "42", "3",
                              "50", "30", "0", "ATTRIB", "10", "100", "20", "202", "40", "0.5", "1", "12a", "2", "NR",
                              "70", "0", "0", "ATTRIB", "10", "100", "20", "203", "40", "0.5", "1", "x", "2", "UKRYTY",
                              "70", "1", "0", "SEQEND", "0", "POINT", "10", "1", "20", "1"})));
    const auto symbols = ObjectsOf<T_Symbol>();
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0]->Code, QStringLiteral("DRZEWO"));
    EXPECT_DOUBLE_EQ(symbols[0]->X, 200);
    EXPECT_DOUBLE_EQ(symbols[0]->Y, 100);
    EXPECT_DOUBLE_EQ(symbols[0]->ReScaleX, 3);
    EXPECT_DOUBLE_EQ(symbols[0]->ReScaleY, 2);
    EXPECT_NEAR(symbols[0]->Angle, M_PI / 6, 1e-12);
    const auto texts = ObjectsOf<T_Text>();
    // Of the two attributes, the one with flag 70 = 1 is invisible and gives no text. The point
    // after SEQEND shows that the attribute list was closed at the right place.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Text, QStringLiteral("12a"));
    EXPECT_EQ(ObjectsOf<T_Free_Point>().size(), 1u);
}

// The undo list is cleared first, so the one Undo call can take back nothing but the import. The
// layers are counted after the import and before the undo: equal counts mean that the layers it
// added stay.
TEST_F(DxfImport, OneUndoRemovesTheImportWithItsBlocksLayersStay)
{
    const QString dirPath = EzdxfFixtures();
    if (dirPath.isEmpty())
        GTEST_SKIP() << "python3-ezdxf missing";
    UndoList->Clear();
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("pominięto: 1 POLYLINE (siatka ścian), 1 DIMENSION."));
    ImportUnder(prompt, QDir(dirPath).filePath(QStringLiteral("all.dxf")));
    ASSERT_GT(MapObjects->Count(), 10);
    const T_Block* block = MapBlocks->GetBlock(QStringLiteral("DRZEWO"));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Entities.size(), 2u); // the circle and the line; the attribute definition is no object
    const int layers = MapLayers->Count();
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 0);
    EXPECT_EQ(MapLayers->Count(), layers);
}

// The import changes the decimal separator and opens an undo step for its own use. Both must be
// put back when the file cannot be opened, and also after a damaged file has been read through.
TEST_F(DxfImport, SeparatorAndUndoStepAreRestoredOnEveryPath)
{
    SeparatorGuard comma(QLatin1Char(','));
    // An unopenable file names itself.
    {
        ScriptedPrompt prompt;
        prompt.ExpectMessage(QStringLiteral("Nie można otworzyć pliku ") + QDir::toNativeSeparators(dir.filePath("brak.dxf")));
        // ImportDxf is called directly, because its return value is wanted. The prompt therefore
        // has to be installed by hand and its failures checked here.
        ScopedPrompt scope(prompt);
        EXPECT_FALSE(ImportDxf(dir.filePath("brak.dxf")));
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join("\n").toStdString();
    }
    EXPECT_EQ(GetDecimalSeparator(), QLatin1Char(','));
    // The normal state shows that no undo step was left open; otherwise later edits would be
    // gathered into the import's step.
    EXPECT_EQ(UndoList->State(), usNormal);
    // Damage is passed over and said; the next entity is read.
    {
        ScriptedPrompt prompt;
        prompt.ExpectMessage(QStringLiteral("jest uszkodzony"));
        ImportUnder(prompt, File(EntitiesOnly(Line1 + QStringList{"0", "POINT", "10", "x", "20", "1"} + Line2)));
    }
    EXPECT_EQ(GetDecimalSeparator(), QLatin1Char(','));
    EXPECT_EQ(UndoList->State(), usNormal);
    EXPECT_EQ(ObjectsOf<T_Line>().size(), 2u);
}

// The user is asked once for the whole file, not for each line. The types "ZYGZAK" and "zygzak"
// count as one, and the names come sorted. DASHED is known and gives code 1, and a type that is
// itself a number, 17, is used as the line code.
TEST_F(DxfImport, UnrecognisedLineTypesAskForATableOnce)
{
    const QString path = File(EntitiesOnly({"0", "LINE", "6", "ZYGZAK", "10", "0", "20", "0", "11", "1", "21", "1",
                                            "0", "LINE", "6", "zygzak", "10", "0", "20", "0", "11", "1", "21", "1",
                                            "0", "LINE", "6", "Abc", "10", "0", "20", "0", "11", "1", "21", "1",
                                            "0", "LINE", "6", "DASHED", "10", "0", "20", "0", "11", "1", "21", "1",
                                            "0", "LINE", "6", "17", "10", "0", "20", "0", "11", "1", "21", "1"}));
    ScriptedPrompt prompt;
    prompt.ExpectYesNo(QStringLiteral("W imporcie występują nieznane typy linii - czy chcesz utworzyć dla nich "
                                      "tabelę przekodowań?"),
                       true);
    QStringList shown;
    {
        ScopedPrompt scope(prompt);
        // The callback stands in for the window that would edit the table; it receives the names
        // after the scripted yes.
        ImportDxf(path, [&](const QStringList& names) { shown = names; });
    }
    EXPECT_TRUE(prompt.Failures().isEmpty());
    EXPECT_EQ(shown, (QStringList{"Abc", "ZYGZAK"}));
    const auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3]->LineCode, 1);
    EXPECT_EQ(lines[4]->LineCode, 17);
    // The unknown type is kept as the line's name, so the information is not lost with the code.
    EXPECT_EQ(lines[0]->Name, QStringLiteral("ZYGZAK"));
}

// Each fixture holds one kind of entity, and the counts state what map objects it turns into.
// Several kinds become plain lines: arcs, ellipses, solids, hatches and splines. The counts of the
// other classes are checked too, so an entity turned into the wrong class is noticed.
TEST_F(DxfImport, EveryEzdxfFixtureGivesItsObjects)
{
    const QString dirPath = EzdxfFixtures();
    if (dirPath.isEmpty())
        GTEST_SKIP() << "python3-ezdxf missing";
    const struct {
        const char* kind;
        int lines, texts, memos, symbols, points;
        const char* leftOut; // said after "pominięto: "; empty: nothing
    } cases[] = {
        {"point", 0, 0, 0, 0, 2, ""},
        {"line", 3, 0, 0, 0, 0, ""},
        {"lwpolyline", 3, 0, 0, 0, 0, ""},
        {"bulges", 4, 0, 0, 0, 0, ""},
        {"polyline", 3, 0, 0, 0, 0, ""},
        {"meshes", 1, 0, 0, 0, 0, "1 POLYLINE (siatka ścian)"},
        {"text", 0, 3, 0, 0, 0, ""},
        {"mtext", 0, 2, 1, 0, 0, ""},
        {"circle_arc", 5, 0, 0, 0, 0, ""},
        {"ellipse", 1, 0, 0, 0, 0, ""},
        {"solid_face", 2, 0, 0, 0, 0, ""},
        {"dimensions", 3, 3, 0, 0, 0, "1 DIMENSION"},
        {"hatch", 1, 0, 0, 0, 0, ""},
        {"spline", 1, 0, 0, 0, 0, ""},
        {"insert", 0, 1, 0, 1, 0, ""},
    };
    for (const auto& c : cases) {
        // The fixtures are imported into an empty map one by one, so the counts are those of a
        // single file.
        FreeGlobalObjects();
        InitGlobalState();
        ScriptedPrompt prompt;
        // An expectation is set just where something is left out; for the other fixtures the
        // prompt expects no message.
        if (*c.leftOut)
            prompt.ExpectMessage(QStringLiteral("pominięto: ") + QString::fromUtf8(c.leftOut) + QLatin1Char('.'));
        ImportUnder(prompt, QDir(dirPath).filePath(QString::fromLatin1(c.kind) + QStringLiteral(".dxf")));
        EXPECT_EQ(int(ObjectsOf<T_Line>().size()), c.lines) << c.kind;
        EXPECT_EQ(int(ObjectsOf<T_Text>().size()), c.texts) << c.kind;
        EXPECT_EQ(int(ObjectsOf<T_Memo>().size()), c.memos) << c.kind;
        EXPECT_EQ(int(ObjectsOf<T_Symbol>().size()), c.symbols) << c.kind;
        EXPECT_EQ(int(ObjectsOf<T_Free_Point>().size()), c.points) << c.kind;
        const QString kind = QString::fromLatin1(c.kind);
        if (kind == QLatin1String("mtext")) {
            const auto memo = ObjectsOf<T_Memo>();
            EXPECT_EQ(memo[0]->VerseList, (QStringList{"Ala", "ma kota"}));
            // A long text comes in several chunks, all kept in order.
            EXPECT_EQ(ObjectsOf<T_Text>()[1]->Text, QStringLiteral("Bardzo długi tekst ").repeated(20) + "koniec");
        } else if (kind == QLatin1String("ellipse")) {
            const T_Line* e = ObjectsOf<T_Line>()[0];
            // Semi-axes 10 along (6, 8) and 5 across, round (10, 20).
            EXPECT_NEAR(e->GetPoint(0).X, 20 + 8, 1e-9);
            // The centre is x 10, y 20 and the long axis reaches 6, 8 from it. The first point is
            // its end at x 16, y 28, stored as X = 28 and Y = 16.
            EXPECT_NEAR(e->GetPoint(0).Y, 10 + 6, 1e-9);
            EXPECT_EQ(e->PColor, clBlack);
        } else if (kind == QLatin1String("solid_face")) {
            // The solid becomes a filled outline, the face an outline without filling.
            EXPECT_EQ(ObjectsOf<T_Line>()[0]->BrushStyle, lfSolid);
            EXPECT_EQ(ObjectsOf<T_Line>()[1]->BrushStyle, lfNone);
        } else if (kind == QLatin1String("hatch")) {
            const T_Line* h = ObjectsOf<T_Line>()[0];
            // The boundary of the hatch is a circle of radius 3 round 15, 15. The distance is
            // checked for each point, whatever the number of points used to draw it.
            for (int i = 0; i < h->Count(); ++i)
                EXPECT_NEAR(std::hypot(h->GetPoint(i).X - 15, h->GetPoint(i).Y - 15), 3, 1e-9);
        } else if (kind == QLatin1String("spline")) {
            EXPECT_EQ(ObjectsOf<T_Line>()[0]->Count(), 4);
        }
    }
}

// The active colour and width are set to values the drawing does not use, so a fallback to them
// would show. The entity's own 62 = 1 gives red, and its weight of 35 hundredths of a millimetre
// gives 3.5 tenths.
TEST_F(DxfImport, EllipseTakesItsOwnColourAndWeight)
{
    ActiveColor = RGBColor(0, 0, 255);
    ActiveWidth = 7;
    Import(File(EntitiesOnly({"0", "ELLIPSE", "62", "1", "370", "35", "10", "0", "20", "0", "11", "2", "21", "0", "40",
                              "0.5", "41", "0", "42", "6.283185307179586"})));
    const auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->PColor, RGBColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(lines[0]->Width, 3.5);
    // A full turn is drawn with 36 segments, which takes 37 points with the closing one.
    EXPECT_EQ(lines[0]->Count(), 37);
}

// An insert with 300 attributes yields texts for v0 to v35 in file order. The remaining 264 must
// still be read past, up to SEQEND, or they would be taken for entities and the line that follows
// could be lost.
TEST_F(DxfImport, AnInsertKeepsItsFirst36Attributes)
{
    QStringList e{"0", "INSERT", "2", "B", "66", "1", "10", "0", "20", "0"};
    for (int i = 0; i < 300; ++i)
        e << "0" << "ATTRIB" << "10" << QString::number(i) << "20" << "0" << "40" << "1" << "1"
          << QStringLiteral("v%1").arg(i) << "2" << "T" << "70" << "0";
    e << "0" << "SEQEND";
    Import(File(EntitiesOnly(e + Line1)));
    const auto texts = ObjectsOf<T_Text>();
    ASSERT_EQ(texts.size(), 36u);
    EXPECT_EQ(texts.front()->Text, QStringLiteral("v0"));
    EXPECT_EQ(texts.back()->Text, QStringLiteral("v35"));
    EXPECT_EQ(ObjectsOf<T_Symbol>().size(), 1u);
    EXPECT_EQ(ObjectsOf<T_Line>().size(), 1u);
}

// The recode tables map names in the file to names and codes of the map: a line type to a code, a
// layer to another layer, a block to a symbol code. The file writes "zygzak" and "drzewo" in small
// letters and the tables have capitals, so these lookups disregard case.
TEST_F(DxfImport, RecodeTablesTranslateLineTypesLayersAndBlocks)
{
    LineList().Append(QStringLiteral("ZYGZAK"), QStringLiteral("5"));
    LayerList().Append(QStringLiteral("Warstwa A"), QStringLiteral("Budynki"));
    SymbolList().Append(QStringLiteral("DRZEWO"), QStringLiteral("K01"));
    const QStringList blocks{"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "drzewo", "10", "1", "20", "1",
                             "0", "LINE", "10", "1", "20", "1", "11", "2", "21", "3", "0", "ENDBLK", "0", "ENDSEC"};
    Import(File(blocks + EntitiesOnly({"0", "LINE", "8", "Warstwa A", "6", "zygzak", "10", "0", "20", "0", "11",
                                       "1", "21", "1", "0", "INSERT", "8", "Warstwa A", "2", "drzewo", "10", "5",
                                       "20", "6"})));
    // The tables are global and this fixture has no clean-up of its own for them. Clearing them
    // right after the import keeps them out of the lookups below and out of later tests, even if a
    // check here ends the test early.
    ClearTables();
    const int layer = FindOrAddLayer(QStringLiteral("Budynki"), false, 0);
    ASSERT_GT(layer, 0);
    // Negative means that the layer does not exist: the name was translated before any layer was
    // made from it.
    EXPECT_LT(FindOrAddLayer(QStringLiteral("Warstwa A"), false, 0), 0);
    const auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->LineCode, 5);
    EXPECT_EQ(lines[0]->LayerNumber, unsigned(layer));
    const auto symbols = ObjectsOf<T_Symbol>();
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0]->Code, QStringLiteral("K01"));
    // The block is named as the symbols name it, its base point at 0, 0.
    const T_Block* block = MapBlocks->GetBlock(QStringLiteral("K01"));
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->Entities.size(), 1u);
    const auto* inBlock = dynamic_cast<const T_Line*>(block->Entities[0]);
    ASSERT_NE(inBlock, nullptr);
    EXPECT_DOUBLE_EQ(inBlock->GetPoint(0).X, 0);
    // The base point 1, 1 is taken off the block's coordinates. The line's end at x 2, y 3 becomes
    // 1, 2 and, with the axes swapped, X = 2 and Y = 1.
    EXPECT_DOUBLE_EQ(inBlock->GetPoint(1).X, 2);
    EXPECT_DOUBLE_EQ(inBlock->GetPoint(1).Y, 1);
}
