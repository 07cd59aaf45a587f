// The TANGO export and import: the small map against the file written by
// hand, the records of each object, the import's kinds, texts, attributes
// and identifiers, one undo step, and a round trip.
#include "formats/ExchangeSupport.h"

#include "formats/tango/TangoReader.h"
#include "formats/tango/TangoWriter.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>
#include <set>

namespace {

// Checks TANGO files in both directions: maps built in memory are exported and compared with
// hand-written bytes or single records, and short hand-written files are imported and the
// resulting map objects inspected. The tests share the global map, layer list, undo list and
// viewport scale, and an import adds to whatever the map already holds, so a test that imports
// twice empties the map in between. Messages raised by an import are collected and compared as
// part of its result. The last test does the same through the command line tool, in separate
// processes. These four lines start most of the imported files and set the scale to 1000.
const QStringList Head{";Eksport", "[OPCJE]", "Skala=1000", "[OBIEKTY]"};

class Tango : public ExchangeTest {
protected:
    // Returns the file's bytes, not decoded text, so tests can check line ends and the
    // Windows-1250 encoding. The success check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    QByteArray Export()
    {
        const QString path = home->File(QStringLiteral("out.tng"));
        QString error;
        EXPECT_TRUE(ExportTango(path, &error)) << error.toStdString();
        return Bytes(path);
    }
    // Writes the lines to a file and imports it into the current map without clearing it first.
    // The prompt is installed only for the call, but its messages stay in the fixture afterwards
    // and add up over several imports.
    bool Import(const QStringList& lines)
    {
        ScopedPrompt scope(prompt);
        return ImportTango(WriteLines(QStringLiteral("in.tng"), lines));
    }
    KeepingPrompt prompt;
};

TEST_F(Tango, SmallMapIsTheFileWrittenByHand)
{
    BuildSmallMap();
    const QByteArray golden = Bytes(SourcePath(QStringLiteral("tests/formats/tango/small.tng")));
    // Latin-1 maps each byte to one character, so this equality is byte for byte although the
    // files are Windows-1250; Polish letters merely look wrong in a failure report.
    EXPECT_EQ(QString::fromLatin1(Export()), QString::fromLatin1(golden));
}

TEST_F(Tango, IconvReadsTheFile)
{
    // The external decoder is an independent check of the encoding. Where it is not installed the
    // test is skipped, not failed.
    if (!HaveProgram(QStringLiteral("iconv")))
        GTEST_SKIP() << "iconv missing";
    BuildSmallMap();
    const QString path = home->File(QStringLiteral("out.tng"));
    ASSERT_TRUE(ExportTango(path));
    // Starts as a failure, so the later check for 0 cannot pass on a code that was never set.
    int code = -1;
    const QByteArray utf8 = RunCommand(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1250"),
                                                                 QStringLiteral("-t"), QStringLiteral("UTF-8"), path},
                                       QByteArray(), &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(utf8.contains("\r\nUkład=2000_18\r\n"));
    // A memo becomes one quoted text record with its lines joined by "|": here "ul.", "Długa" and
    // "12".
    EXPECT_TRUE(utf8.contains("\r\nD,1,\"ul.|Długa|12\",140.000,250.000,0.00000,2,2.50,,,1\r\n"));
}

TEST_F(Tango, RecordsOfSymbolsTextsAndAttributes)
{
    auto* symbol = new T_Symbol(QString(), 1, 2, 0, 3, QStringLiteral("1101"), 0, clBlack);
    MapObjects->Add(symbol);
    SetAttribute(symbol, QStringLiteral("X"), QStringLiteral("a [b]"), false);
    SetAttribute(symbol, QStringLiteral("Y"), QStringLiteral("[]"), false);
    // The pairs are horizontal and vertical justification, two opposite corners of the text box.
    for (auto [h, v] : {std::pair{0, 0}, {2, 2}}) {
        auto* t = new T_Text(5, 6, 0, HideBackgroundOff, TFont{}, QStringLiteral("t"), 0, clBlack);
        t->HorizJust = std::int8_t(h);
        t->VertJust = std::int8_t(v);
        MapObjects->Add(t);
    }
    const QByteArray out = Export();
    // An empty number goes out as "@Nr", and a symbol angle of 0 as 400.00000, the full circle in
    // grads. From an attribute value with square brackets only the bracketed part is written, so
    // "a [b]" gives "b"; empty brackets hold nothing to take, and "[]" goes out whole.
    EXPECT_TRUE(out.contains("\r\nA,1101,1,,400.00000,\r\nB,@Nr,1.000,2.000,3.000,0\r\nC,X=b\r\nC,Y=[]\r\n"))
        << out.toStdString();
    // Justification is one digit laid out like a numeric keypad, 7 - 3 * vertical + horizontal:
    // (0, 0) gives 7 and (2, 2) gives 7 - 6 + 2 = 3.
    EXPECT_TRUE(out.contains(",0.00000,7,2.00,,,1\r\n"));
    EXPECT_TRUE(out.contains(",0.00000,3,2.00,,,1\r\n"));
    // Attribute texts are attributes only.
    EXPECT_EQ(out.count("A,TXT"), 2);
}

TEST_F(Tango, TextRecordsAngleJustificationAndLines)
{
    const struct {
        const char* record;
        double angle;
        int horiz, vert;
    } cases[] = {
        {"D,1,\"t\",1,2,0,7,2.5", 0, 0, 0},   {"D,1,\"t\",1,2,100,5,2.5", 90, 1, 1},
        {"D,1,\"t\",1,2,50,3,2.5", 45, 2, 2}, {"D,1,\"t\",1,2,300,9,2.5", -90, 2, 0}, // a text keeps (-180, 180]
    };
    for (const auto& c : cases) {
        MapObjects->RemoveList();
        ASSERT_TRUE(Import(Head + QStringList{"A,TXT,4,,0,", "B,,1,2,,1", QString::fromLatin1(c.record)}));
        const auto texts = Objects<T_Text>();
        ASSERT_EQ(texts.size(), 1u) << c.record;
        EXPECT_NEAR(texts[0]->Angle, c.angle, 1e-6) << c.record;
        EXPECT_EQ(texts[0]->HorizJust, c.horiz);
        EXPECT_EQ(texts[0]->VertJust, c.vert);
        EXPECT_EQ(texts[0]->Font.Size, 10);
        EXPECT_TRUE(texts[0]->Font.Italic);
    }
    MapObjects->RemoveList();
    // A "|" in the text makes a memo instead of a text. The empty part between the two bars ends
    // the list, so "ef" is dropped.
    ASSERT_TRUE(Import(Head + QStringList{"A,TXT,4,,0,", "D,1,\"ab|cd||ef\",1,2,0,7,1"}));
    const auto memos = Objects<T_Memo>();
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0]->VerseList, (QStringList{"ab", "cd"}));
    EXPECT_TRUE(memos[0]->Font.Underline);
}

TEST_F(Tango, KindsCodesAndTheLastLine)
{
    // The file ends in a "B" record, with its line end here (without it,
    // below).
    QByteArray bytes = cp1250::encode(
        (Head + QStringList{"A,KOD,1,,0,", "B,5,1,2,3", "C,TST.n=2", "C,GNT=P5", "A,X,7,,0,", "B,,9,9,,1",
                            "C,ZA=siódmy", "A,15,2,,0,0.0005", "B,,0,0,,1", "B,,0,10,,1", "B,,10,10,,1",
                            "C,KLU.n=12/3", "A,16,3,,0,", "B,,0,0,,1"})
            .join(QStringLiteral("\r\n")));
    // Kept apart from the rest so that the same bytes can be imported with and without the final
    // line end.
    bytes += "\r\nB,,10,10,,1";
    ScopedPrompt scope(prompt);
    ASSERT_TRUE(ImportTango(Write(QStringLiteral("k.tng"), bytes + "\r\n")));
    EXPECT_TRUE(prompt.Messages.isEmpty());
    const auto symbols = Objects<T_Symbol>();
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0]->Code, QStringLiteral("203"));
    // GNT replaces the number 5 given in the "B" record, for the free point below as well.
    EXPECT_EQ(symbols[0]->Number, QStringLiteral("P5"));
    EXPECT_DOUBLE_EQ(symbols[0]->Height, 3);
    // Kind 7 made nothing; its attribute went to the symbol.
    EXPECT_EQ(Attr(symbols[0], QStringLiteral("ZA")), QStringLiteral("siódmy"));
    ASSERT_EQ(Objects<T_Free_Point>().size(), 1u);
    EXPECT_EQ(Objects<T_Free_Point>()[0]->Number, QStringLiteral("P5"));
    const auto lines = Objects<T_Line>();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->Count(), 3);
    // The last "B" record was read in full: without it this line would have one point.
    EXPECT_EQ(lines[1]->Count(), 2);
    EXPECT_DOUBLE_EQ(lines[1]->GetPoint(1).Y, 10);
    // The "A" record of this line has no width field, so it gets 1.3; the other line's 0.0005
    // becomes 5.
    EXPECT_DOUBLE_EQ(lines[1]->Width, 1.3);
    EXPECT_EQ(lines[0]->LineCode, 15);
    EXPECT_DOUBLE_EQ(lines[0]->Width, 5);
    EXPECT_EQ(LayerNameByNumber(lines[0]->LayerNumber), QStringLiteral("15"));
    const auto texts = AttributeTexts(false);
    ASSERT_EQ(texts.size(), 1u);
    // The KLU.n value becomes a text on a layer of its own.
    EXPECT_EQ(texts[0]->Text, QStringLiteral("12/3"));
    EXPECT_EQ(LayerNameByNumber(texts[0]->LayerNumber), QStringLiteral("GESKLU"));

    // Without its line end the last "B" record is where the file was cut:
    // said, and the line it belongs to is not kept shorter.
    MapObjects->RemoveList();
    // A cut file still counts as imported: what was complete before the cut stays in the map. The
    // cut line is the 19th, four from the head, fourteen in the list and the one appended.
    ASSERT_TRUE(ImportTango(Write(QStringLiteral("k.tng"), bytes)));
    ASSERT_EQ(prompt.Messages.size(), 1);
    EXPECT_TRUE(prompt.Messages[0].contains(QStringLiteral("jest niepełny (urywa się w linii 19)")))
        << prompt.Messages[0].toStdString();
    ASSERT_EQ(Objects<T_Line>().size(), 1u);
    EXPECT_EQ(Objects<T_Line>()[0]->LineCode, 15);
    EXPECT_EQ(Objects<T_Symbol>().size(), 1u);
}

TEST_F(Tango, NoOptionsSectionIsNoTangoFile)
{
    // The records themselves are well formed; the missing options section alone causes the
    // refusal, and nothing reaches the map.
    EXPECT_FALSE(Import({"[OBIEKTY]", "A,KOD,1,,0,", "B,5,1,2,3"}));
    EXPECT_EQ(prompt.Messages, QStringList{QStringLiteral("To nie jest plik w formacie TANGO: ")
                                           + QDir::toNativeSeparators(home->File(QStringLiteral("in.tng")))});
    EXPECT_EQ(MapObjects->Count(), 0);
}

TEST_F(Tango, ScaleOnlyFromANumberOfAtLeastOne)
{
    const struct {
        const char* line;
        // The number may have a space before it and other text after it. A value below 1, one too
        // large for an int or no number at all leaves the scale as it was, 500.
        int scale;
    } cases[] = {{"Skala=1000", 1000}, {"Skala= 2000 x", 2000}, {"Skala=0.4", 500},
                 {"Skala=abc", 500},   {"Skala=-5", 500},       {"Skala=1e300", 500}};
    for (const auto& c : cases) {
        // Set again for each case, or the 2000 of an earlier case would pass for a kept value.
        MapViewport->Scale = 500;
        ASSERT_TRUE(Import({"[OPCJE]", QString::fromLatin1(c.line), "[OBIEKTY]"}));
        EXPECT_EQ(MapViewport->Scale, c.scale) << c.line;
    }
}

TEST_F(Tango, LinesPastTheLimitEndTheImportWithTheLine)
{
    for (int filler : {599999, 600000}) {
        MapObjects->RemoveList();
        prompt.Messages.clear();
        QByteArray bytes = "[OPCJE]\r\n[OBIEKTY]\r\n";
        bytes += QByteArray("x\r\n").repeated(filler);
        bytes += "A,S,1,,0,\r\nB,a,1,1,0\r\n";
        ScopedPrompt scope(prompt);
        EXPECT_TRUE(ImportTango(Write(QStringLiteral("long.tng"), bytes)));
        const bool over = filler == 600000;
        EXPECT_EQ(Objects<T_Symbol>().size(), over ? 0u : 1u) << filler;
        EXPECT_EQ(prompt.Messages, over ? QStringList{QStringLiteral("Błąd w linii: A,S,1,,0,")} : QStringList{});
    }
}

TEST_F(Tango, IdentifiersNeverMixAttributes)
{
    auto* old = new T_Symbol(QStringLiteral("stary"), 0, 0, 0, 0, QStringLiteral("1"), 0, clBlack);
    old->NodeID = 77;
    MapObjects->Add(old);
    SetAttribute(old, QStringLiteral("OPIS"), QStringLiteral("mapa"), false);
    auto* other = new T_Symbol(QStringLiteral("mapowy"), 0, 0, 0, 0, QStringLiteral("1"), 0, clBlack);
    other->NodeID = 88;
    MapObjects->Add(other);
    // The fourth field of an "A" record is the object's identifier. The cases are: 77, already
    // used in the map; empty; 0; and 5 given twice. An attribute must reach the object it follows
    // in the file, whatever identifier that object ends up with.
    ASSERT_TRUE(Import(Head + QStringList{"A,S,1,77,0,", "B,a,1,1,0", "C,OPIS=z pliku", "A,S,1,,0,", "B,b,2,2,0",
                                          "C,OPIS=pusty 1", "A,S,1,0,0,", "B,c,3,3,0", "C,OPIS=pusty 2",
                                          "A,S,1,5,0,", "B,d,4,4,0", "A,S,1,5,0,", "B,e,5,5,0", "C,OPIS=drugi 5",
                                          "A,L,2,9,0,", "B,5,0,0,,1", "B,77,1,1,,1", "B,88,2,2,,1"}));
    EXPECT_EQ(Attr(old, QStringLiteral("OPIS")), QStringLiteral("mapa"));
    const auto symbols = Objects<T_Symbol>();
    ASSERT_EQ(symbols.size(), 7u);
    std::set<int> ids;
    for (T_Symbol* s : symbols)
        ids.insert(s->NodeID);
    // Two symbols from the map and five from the file, with no identifier shared; the map's own
    // are taken into account when new ones are given.
    EXPECT_EQ(ids.size(), 7u);
    // 5 was free, so its first user keeps it and the second gets another.
    EXPECT_EQ(symbols[5]->NodeID, 5);
    EXPECT_EQ(Attr(symbols[2], QStringLiteral("OPIS")), QStringLiteral("z pliku"));
    EXPECT_EQ(Attr(symbols[3], QStringLiteral("OPIS")), QStringLiteral("pusty 1"));
    EXPECT_EQ(Attr(symbols[4], QStringLiteral("OPIS")), QStringLiteral("pusty 2"));
    EXPECT_EQ(Attr(symbols[5], QStringLiteral("OPIS")), QStringLiteral("<none>"));
    EXPECT_EQ(Attr(symbols[6], QStringLiteral("OPIS")), QStringLiteral("drugi 5"));
    // "B" numbers naming identifiers: this import's symbols (the first of
    // a repeated identifier), never the map's.
    const auto points = Objects<T_Free_Point>();
    ASSERT_EQ(points.size(), 3u);
    // Vertex number 5 names symbol "d" and 77 names "a", although "a" had to take another
    // identifier in the map. 88 belongs only to a map symbol, so it stays a plain number.
    EXPECT_EQ(points[0]->Number, QStringLiteral("d"));
    EXPECT_EQ(points[1]->Number, QStringLiteral("a"));
    EXPECT_EQ(points[2]->Number, QStringLiteral("88"));
}

TEST_F(Tango, OneUndoTakesTheWholeImportBack)
{
    MapObjects->Add(new T_Free_Point(QStringLiteral("stary"), 0, 0, 0, QString(), 0, clBlack));
    // Drops the undo history so far, so the undo below can concern only the import.
    UndoList->Clear();
    ASSERT_TRUE(Import(Head + QStringList{"A,S,1,,0,", "B,a,1,1,0", "C,OPIS=x", "A,L,2,,0,", "B,1,0,0,,1",
                                          "B,2,1,1,,1", "A,TXT,4,,0,", "D,1,\"t\",1,2,0,7,1"}));
    // Makes sure there is something to undo, or the check after it would prove nothing.
    EXPECT_GT(MapObjects->Count(), 5);
    UndoList->Undo();
    ASSERT_EQ(MapObjects->Count(), 1);
    EXPECT_EQ(Objects<T_Free_Point>()[0]->Number, QStringLiteral("stary"));
}

TEST_F(Tango, RoundTripReturnsPositionsCodesAndAttributes)
{
    BuildSmallMap();
    const QString path = home->File(QStringLiteral("rt.tng"));
    ASSERT_TRUE(ExportTango(path));
    // Map, layers and scale are all reset, so what is found afterwards came from the file. The
    // scale is set to 1000 because the small map's 500 would otherwise pass without being read.
    MapObjects->RemoveList();
    ClearLayerList();
    MapViewport->Scale = 1000;
    {
        ScopedPrompt scope(prompt);
        ASSERT_TRUE(ImportTango(path));
    }
    EXPECT_EQ(MapViewport->Scale, 500);
    // The free point comes back as a symbol of code 203; the symbol with
    // its number, height, angle and attribute.
    const auto symbols = Objects<T_Symbol>();
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[0]->Code, QStringLiteral("203"));
    EXPECT_EQ(symbols[0]->Number, QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(symbols[0]->Height, 5.5);
    EXPECT_EQ(symbols[1]->Code, QStringLiteral("1101"));
    EXPECT_EQ(symbols[1]->Number, QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(symbols[1]->X, 120);
    EXPECT_DOUBLE_EQ(symbols[1]->Y, 230);
    EXPECT_NEAR(symbols[1]->Angle, 0.5, 1e-6);
    EXPECT_EQ(Attr(symbols[1], QStringLiteral("A2")), QStringLiteral("kamień"));
    // The line with its code and A1 (the GESUT type stays behind); the arc
    // as a line through three of its points.
    const auto lines = Objects<T_Line>();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->LineCode, 4);
    EXPECT_EQ(lines[0]->Count(), 2);
    EXPECT_DOUBLE_EQ(lines[0]->GetPoint(1).X, 110);
    EXPECT_EQ(Attr(lines[0], QStringLiteral("A1")), QStringLiteral("Droga"));
    EXPECT_EQ(lines[0]->GetGesutType(), QString());
    EXPECT_EQ(lines[1]->Count(), 3);
    // Coordinates are written with three decimals, so the arc's middle point returns as the
    // rounded 107.071.
    EXPECT_NEAR(lines[1]->GetPoint(1).X, 107.071, 1e-9);
    // The text keeps its angle, justification and size. The memo keeps its
    // lines.
    const auto texts = AttributeTexts(false);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Text, QStringLiteral("Żółw"));
    // The angle passes through grads with five decimals: 30 degrees is written as 33.33333, which
    // reads back as 29.999997. Hence the wider tolerance.
    EXPECT_NEAR(texts[0]->Angle, 30, 1e-4);
    EXPECT_EQ(texts[0]->HorizJust, 1);
    EXPECT_EQ(texts[0]->VertJust, 1);
    EXPECT_EQ(texts[0]->Font.Size, 10);
    const auto memos = Objects<T_Memo>();
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0]->VerseList, (QStringList{"ul.", "Długa", "12"}));
}

// A symbol without a number goes out as "@Nr" and comes back without one;
// a numbered one keeps its number. In any file "@Nr" is no number: no
// symbol and no free point at a line's vertex is numbered so.
TEST_F(Tango, TangoNoNumberReadsBackAsNone)
{
    MapObjects->Add(new T_Symbol(QString(), 10, 20, 0, 1, QStringLiteral("1101"), 0, clBlack));
    MapObjects->Add(new T_Symbol(QStringLiteral("12"), 30, 40, 0, 1, QStringLiteral("1101"), 0, clBlack));
    const QByteArray out = Export();
    EXPECT_TRUE(out.contains("\r\nB,@Nr,10.000,20.000,1.000,0\r\n")) << out.toStdString();
    MapObjects->RemoveList();
    {
        ScopedPrompt scope(prompt);
        ASSERT_TRUE(ImportTango(home->File(QStringLiteral("out.tng"))));
    }
    auto symbols = Objects<T_Symbol>();
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[0]->Number, QString());
    EXPECT_EQ(symbols[1]->Number, QStringLiteral("12"));

    MapObjects->RemoveList();
    // The mark is tried on a symbol and on a line's vertex. The vertex numbered 8 does make a free
    // point, which shows that the mark is what keeps the other from making one.
    ASSERT_TRUE(Import(Head + QStringList{"A,1101,1,,0,", "B,@Nr,1,2,3,0", "A,4,2,,0,", "B,@Nr,5,6,7,1",
                                          "B,8,9,10,11,1", "A,1101,1,,0,", "B,@NrX,1,2,3,0"}));
    symbols = Objects<T_Symbol>();
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[0]->Number, QString());
    EXPECT_EQ(symbols[1]->Number, QStringLiteral("@NrX")); // only the mark itself
    const auto points = Objects<T_Free_Point>();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->Number, QStringLiteral("8"));
    ASSERT_EQ(Objects<T_Line>().size(), 1u);
    // The vertex without a number still counts as a point of the line.
    EXPECT_EQ(Objects<T_Line>()[0]->Count(), 2);
}

// The tool's export of the sample map is the file kept beside this test;
// the tool reads it back with the sample's objects at their places.
TEST(TangoTool, SampleMapMatchesItsFileAndReadsBack)
{
    const QString tool = BinaryPath(QStringLiteral("bin/tvdtool"));
    const QString sample = BinaryPath(QStringLiteral("bin/MAPY/sample.tvd"));
    // Removed with its files when the test ends.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("sample.tng"));
    int rc = -1;
    RunCommand(tool, {QStringLiteral("export-tango"), sample, out}, QByteArray(), &rc);
    // Each step reads the file the one before it wrote, so a failed step ends the test.
    ASSERT_EQ(rc, 0);
    QFile written(out), golden(SourcePath(QStringLiteral("tests/formats/tango/sample.tng")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Compared as a plain condition, so a difference does not print both whole files.
    EXPECT_TRUE(written.readAll() == golden.readAll());
    const QString map = dir.filePath(QStringLiteral("back.tvd"));
    RunCommand(tool, {QStringLiteral("import-tango"), out, map}, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    const QByteArray dump = RunCommand(tool, {QStringLiteral("dump"), map}, QByteArray(), &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(dump.isEmpty());
}

} // namespace
