// The GEO-MAP import: object kinds, codes, colours, attributes and their
// placement, the DOS Polish letters, one undo step, and a round trip.
#include "formats/ExchangeSupport.h"

#include "formats/geomap/GeoMapModel.h"
#include "formats/geomap/GeoMapReader.h"
#include "formats/geomap/GeoMapWriter.h"

#include <cmath>

namespace {

// Feeds small GEO-MAP files, written out line by line, to the importer and checks the map objects
// that result. A test hands its lines to Import, which writes them to in.gmp and runs ImportGeoMap
// while the fixture's prompt collects the messages; the results are then read back from the shared
// MapObjects. Since that list is global, tests that import repeatedly empty it between cases. The
// DOS letter test and the round trip call ImportGeoMap themselves, the first because it needs
// exact bytes, the second because its file comes from the exporter.
class GeoMapImport : public ExchangeTest {
protected:
    bool Import(const QStringList& lines)
    {
        ScopedPrompt scope(prompt);
        return ImportGeoMap(WriteLines(QStringLiteral("in.gmp"), lines));
    }
    // Lives as long as the fixture, which GoogleTest builds anew for each test, so messages from
    // several imports in one test add up here.
    KeepingPrompt prompt;
};

TEST_F(GeoMapImport, TextHeightFromItsCodeAndAngleFromItsDirectionPoint)
{
    const struct {
        const char* second; // nullptr: no direction point
        // The angle is in degrees, measured from the Y axis towards X. From (10, 20), a second
        // point at (10, 25) lies straight along Y and gives 0; one at (20, 20) has dx 10 and dy 0
        // and gives 90.
        double angle;
    } cases[] = {{nullptr, 0}, {"              10.000  25.000", 0}, {"              20.000  20.000", 90}};
    for (const auto& c : cases) {
        MapObjects->RemoveList();
        QStringList lines{"*7025 0 0 0 1 0 0", ":TX[Opis]", "              10.000  20.000"};
        // The header's point count stays 1 although a second coordinate line follows: for a text
        // the extra line is a direction, not another vertex.
        if (c.second)
            lines << QString::fromLatin1(c.second);
        ASSERT_TRUE(Import(lines));
        const auto texts = Objects<T_Text>();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->Text, QStringLiteral("Opis"));
        EXPECT_EQ(texts[0]->Font.Size, 10);
        EXPECT_DOUBLE_EQ(texts[0]->X, 10);
        EXPECT_DOUBLE_EQ(texts[0]->Y, 20);
        EXPECT_NEAR(texts[0]->Angle, c.angle, 1e-9) << (c.second ? c.second : "one point");
    }
}

TEST_F(GeoMapImport, HeightPointsShowTheirHeightRounded)
{
    for (const char* code : {"1811", "1812"}) {
        MapObjects->RemoveList();
        // One numbered coordinate line has to yield three things: the symbol, a free point with
        // the same number, and a text showing the height.
        ASSERT_TRUE(Import({QStringLiteral("*%1 0 0 0.25 1 0 0").arg(QLatin1String(code)),
                            " 101         5.000 6.000 123.456"}));
        ASSERT_EQ(Objects<T_Symbol>().size(), 1u);
        ASSERT_EQ(Objects<T_Free_Point>().size(), 1u);
        const T_Symbol* s = Objects<T_Symbol>()[0];
        EXPECT_EQ(s->Number, QStringLiteral("101"));
        EXPECT_EQ(s->Code, QLatin1String(code));
        EXPECT_DOUBLE_EQ(s->Angle, -0.25); // the file's angles run the other way
        EXPECT_DOUBLE_EQ(s->Height, 123.456);
        EXPECT_EQ(Objects<T_Free_Point>()[0]->Number, QStringLiteral("101"));
        const auto shown = AttributeTexts(false);
        ASSERT_EQ(shown.size(), 1u);
        // 1811 shows two decimals and 1812 one, so 123.456 becomes 123.46 or 123.5, while the
        // symbol itself keeps the unrounded height.
        EXPECT_EQ(shown[0]->Text, QLatin1String(code) == QLatin1String("1811") ? QStringLiteral("123.46")
                                                                                : QStringLiteral("123.5"));
        EXPECT_DOUBLE_EQ(shown[0]->X, 5);
        EXPECT_DOUBLE_EQ(shown[0]->Y, 6);
        // The layer is named after the object's code; the round trip below sees the same with
        // 4511.
        EXPECT_EQ(FindOrAddLayer(QLatin1String(code), false, clBlack), int(s->LayerNumber));
    }
}

TEST_F(GeoMapImport, ColourNumbers)
{
    const struct {
        int number;
        TColor colour;
    } cases[] = {{9, 0x0000FF}, {15, 0x003380}, {300, 300}, {3, 0}, {8, 0x008000}, {0, 0}};
    for (const auto& c : cases) {
        MapObjects->RemoveList();
        ASSERT_TRUE(Import({QStringLiteral("*4216 %1 0 0 2 0 0").arg(c.number), "             1 1",
                            "             2 2"}));
        ASSERT_EQ(Objects<T_Line>().size(), 1u);
        EXPECT_EQ(Objects<T_Line>()[0]->PColor, c.colour) << c.number;
    }
}

TEST_F(GeoMapImport, BoundaryLineGetsItsMarkBetweenTheFirstTwoVertices)
{
    // Only the first vertex carries a number before its coordinates, so only that one becomes a
    // free point, with its height of 1.5.
    ASSERT_TRUE(Import({"*2283 0 0 0.5 2 0 0", ":A2[Granica działki]", " 7           0.000 0.000 1.5",
                        "             0.000 10.000", "             4.000 10.000"}));
    const auto lines = Objects<T_Line>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->Count(), 3);
    EXPECT_DOUBLE_EQ(lines[0]->Width, 5);
    EXPECT_EQ(lines[0]->LineCode, 2283);
    EXPECT_EQ(lines[0]->Name, QStringLiteral("Granica działki"));
    EXPECT_EQ(Attr(lines[0], QStringLiteral("A2")), QStringLiteral("Granica działki"));
    const auto symbols = Objects<T_Symbol>();
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0]->Code, QStringLiteral("KTOK02"));
    // Halfway between (0, 0) and (0, 10) is (0, 5), and a segment running along Y has angle 0. The
    // second segment, to (4, 10), gets no mark.
    EXPECT_DOUBLE_EQ(symbols[0]->X, 0);
    EXPECT_DOUBLE_EQ(symbols[0]->Y, 5);
    EXPECT_NEAR(symbols[0]->Angle, 0, 1e-12);
    const auto points = Objects<T_Free_Point>();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->Number, QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(points[0]->Height, 1.5);
}

TEST_F(GeoMapImport, PlacedAttributesBecomeTextsOrLeaderedMemos)
{
    // Reference point: the centre of the line's box, (5, 10).
    ASSERT_TRUE(Import({"*4216 0 0 0 2 0 0", ":A1[Polna]", ":A3[ul.|Leśna]", ":A4[Lipowa]", "L1 1 -2 0.5 0 0 0 0",
                        "L3 0 0 0 0 0 0 0", "L4 2 2 0 9 9 1.5 -1", "             0 0", "             10 20"}));
    const auto lines = Objects<T_Line>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Attr(lines[0], QStringLiteral("A1")), QStringLiteral("Polna"));
    // The stored attribute is decoded by the code page and keeps its "|"; the memo shown from the
    // same bytes is split there and read in DOS letters.
    EXPECT_EQ(Attr(lines[0], QStringLiteral("A3")), QStringLiteral("ul.|Leśna"));
    const auto texts = AttributeTexts(false);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Text, QStringLiteral("Polna"));
    // (5, 10) moved by (1, -2) is (6, 8). The file's angle is in radians and runs the other way,
    // hence the minus sign and the factor to degrees.
    EXPECT_DOUBLE_EQ(texts[0]->X, 6);
    EXPECT_DOUBLE_EQ(texts[0]->Y, 8);
    EXPECT_NEAR(texts[0]->Angle, -0.5 * 57.29577951308, 1e-9);
    const auto memos = Objects<T_Memo>();
    ASSERT_EQ(memos.size(), 2u);
    // Shown texts read the DOS letters: the code page's ś (156) is their Ł.
    EXPECT_EQ(memos[0]->VerseList, (QStringList{"ul.", "LeŁna"}));
    EXPECT_FALSE(memos[0]->MaOdnosnik());
    EXPECT_TRUE(memos[0]->Font.Underline);
    EXPECT_EQ(memos[1]->VerseList, (QStringList{"Lipowa", ""}));
    EXPECT_DOUBLE_EQ(memos[1]->X, 7);
    EXPECT_DOUBLE_EQ(memos[1]->Y, 12);
    // The leader offset counts from the memo, not from the reference point: (7 + 1.5, 12 - 1) is
    // (8.5, 11).
    EXPECT_DOUBLE_EQ(memos[1]->xo, 8.5);
    EXPECT_DOUBLE_EQ(memos[1]->yo, 11);
}

TEST_F(GeoMapImport, EveryAttributeLineOfAnObjectIsKept)
{
    QStringList lines{"*1101 0 0 0 1 0 0"};
    // Names run A0 to A9, then B0 and so on; i = 30 gives "D0" with the value "w31". Checking the
    // last entry shows that neither the number of attributes nor the letter is cut off and that
    // file order holds.
    for (int i = 0; i < 31; ++i)
        lines << QStringLiteral(":%1%2[w%3]").arg(QChar(u'A' + i / 10)).arg(i % 10).arg(i + 1);
    lines << "             1 2 3";
    ASSERT_TRUE(Import(lines));
    const auto symbols = Objects<T_Symbol>();
    ASSERT_EQ(symbols.size(), 1u);
    const auto& attrs = AttributeTextsOf(symbols[0]->NodeID);
    ASSERT_EQ(attrs.size(), 31u);
    EXPECT_EQ(attrs[30]->AttrName, QStringLiteral("D0"));
    EXPECT_EQ(attrs[30]->Text, QStringLiteral("w31"));
}

TEST_F(GeoMapImport, DosPolishLettersOfShownTexts)
{
    QByteArray bytes = "*7025 0 0 0 1 0 0\r\n:TX[";
    // The bytes are added one at a time because a hex escape followed by "123" would take those
    // digits into itself.
    bytes += char(134);
    bytes += "123";
    bytes += char(155);
    bytes += char(152);
    bytes += char(163);
    bytes += "]\r\n              1  2\r\n";
    ScopedPrompt scope(prompt);
    ASSERT_TRUE(ImportGeoMap(Write(QStringLiteral("dos.gmp"), bytes)));
    const auto texts = Objects<T_Text>();
    ASSERT_EQ(texts.size(), 1u);
    // 163 is the code page's Ł and comes back as Ó.
    EXPECT_EQ(texts[0]->Text, QStringLiteral("ą123złŚÓ"));
    EXPECT_EQ(MazoviaToPolish("a\x90z"), QStringLiteral("aĘz"));
}

TEST_F(GeoMapImport, OneUndoTakesTheWholeImportBack)
{
    MapObjects->Add(new T_Free_Point(QStringLiteral("stary"), 0, 0, 0, QString(), 0, clBlack));
    // Leaves the import as the only thing on the undo list, so the single Undo below must remove
    // all of it and still spare the older point.
    UndoList->Clear();
    ASSERT_TRUE(Import({"*1101 0 0 0 1 0 0", ":A1[x]", "             1 2 3", "*4216 0 0 0 2 0 0", " 5           1 1",
                        " 6           2 2", "*7025 0 0 0 1 0 0", ":TX[t]", "             1 1"}));
    EXPECT_GT(MapObjects->Count(), 6);
    UndoList->Undo();
    ASSERT_EQ(MapObjects->Count(), 1);
    EXPECT_EQ(Objects<T_Free_Point>()[0]->Number, QStringLiteral("stary"));
}

TEST_F(GeoMapImport, TextWithoutItsTextLineMakesNothing)
{
    // Alone it gives nothing at all, and the import says so.
    EXPECT_FALSE(Import({"*7025 0 0 0 1 0 0", ":A1[x]", "              1  2"}));
    EXPECT_EQ(MapObjects->Count(), 0);
    EXPECT_TRUE(prompt.Messages.join(QLatin1Char('\n')).contains(QStringLiteral("nie ma niczego, co można wczytać")))
        << prompt.Messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(Import({"*7025 0 0 0 1 0 0", "              1  2", "*1101 0 0 0 1 0 0", "              3  4"}));
    EXPECT_EQ(Objects<T_Text>().size(), 0u);
    EXPECT_EQ(Objects<T_Symbol>().size(), 1u);
}

TEST_F(GeoMapImport, ColourThatIsNoNumberEndsTheImportKeepingWhatCameBefore)
{
    // False does not mean an untouched map here: the symbol read before the bad header stays, so a
    // caller must not take failure for "nothing added".
    EXPECT_FALSE(Import({"*1101 0 0 0 1 0 0", "             1 2 3", "*1101 x 0 0 1 0 0", "             4 5 6"}));
    EXPECT_EQ(Objects<T_Symbol>().size(), 1u);
    ASSERT_EQ(prompt.Messages.size(), 1);
    EXPECT_TRUE(prompt.Messages[0].contains(QStringLiteral("„x”")));
}

TEST_F(GeoMapImport, RoundTripReturnsPositionsCodesAndAttributes)
{
    BuildSmallMap();
    const QString path = home->File(QStringLiteral("rt.gmp"));
    ASSERT_TRUE(ExportGeoMap(path));
    MapObjects->RemoveList();
    // Layers go as well as objects, so the layer name checked below can only come from the import.
    ClearLayerList();
    {
        ScopedPrompt scope(prompt);
        ASSERT_TRUE(ImportGeoMap(path));
    }
    EXPECT_TRUE(prompt.Messages.isEmpty());
    // The line: its vertices, the GEO-MAP code (4 went out as 4511), its
    // A1 and the layer line, and the numbered vertex as a free point.
    const auto lines = Objects<T_Line>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->LineCode, 4511);
    ASSERT_EQ(lines[0]->Count(), 2);
    EXPECT_DOUBLE_EQ(lines[0]->GetPoint(1).X, 110);
    EXPECT_DOUBLE_EQ(lines[0]->GetPoint(1).Y, 210);
    EXPECT_EQ(Attr(lines[0], QStringLiteral("A1")), QStringLiteral("Droga"));
    EXPECT_EQ(Attr(lines[0], QStringLiteral("A6")), QStringLiteral("DROGI;255;4"));
    // The line now lies on a layer named by its file code; the old layer name DROGI comes back in
    // the A6 attribute, not as its layer.
    EXPECT_EQ(LayerNameByNumber(lines[0]->LayerNumber), QStringLiteral("4511"));
    ASSERT_EQ(Objects<T_Free_Point>().size(), 2u); // the vertex's and the symbol's
    EXPECT_EQ(Objects<T_Free_Point>()[0]->Number, QStringLiteral("12"));
    EXPECT_EQ(Objects<T_Free_Point>()[1]->Number, QString()); // no number goes out with a symbol
    // The symbol: position, code, height, angle and attributes.
    const auto symbols = Objects<T_Symbol>();
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0]->Code, QStringLiteral("1101"));
    EXPECT_DOUBLE_EQ(symbols[0]->X, 120);
    EXPECT_DOUBLE_EQ(symbols[0]->Y, 230);
    EXPECT_DOUBLE_EQ(symbols[0]->Height, 101.25);
    // The import turns the sign, so the file must hold -0.5 for 0.5 to return. The tolerance
    // allows for an angle written as decimal text.
    EXPECT_NEAR(symbols[0]->Angle, 0.5, 1e-6);
    EXPECT_EQ(Attr(symbols[0], QStringLiteral("A2")), QStringLiteral("kamień"));
    EXPECT_EQ(Attr(symbols[0], QStringLiteral("A6")), QStringLiteral("0;0"));
    // Texts: every text and memo line comes back as a text of height 0
    // (the code 7000 carries none) and of its angle (30 degrees for the
    // text, 0 for the rest); the letters ż, ó, ł, ń of the code page come
    // back, Ł (163) would come back as Ó; a value holding "]" ends at its
    // first "]".
    QStringList texts;
    for (T_Text* t : AttributeTexts(false)) {
        texts << t->Text;
        EXPECT_EQ(t->Font.Size, 0);
        EXPECT_NEAR(t->Angle, t->Text == QStringLiteral("Żółw") ? 30 : 0, 1e-4) << t->Text.toStdString();
    }
    EXPECT_EQ(texts, (QStringList{"Żółw", "ul.", "Długa", "12", "Droga", "typ [12", "kamień"}));
    // This is why shown texts cannot go out as code page bytes; "Długa" above survives because the
    // exporter writes its ł as the DOS 146.
    EXPECT_EQ(MazoviaToPolish(cp1250::encode(QStringLiteral("Ł")).toStdString()), QStringLiteral("Ó"));
}

} // namespace
