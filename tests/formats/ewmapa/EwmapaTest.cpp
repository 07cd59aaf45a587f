// The EWMAPA drawing export and import: the DROGI map against the files
// written by hand, the records of each kind of object, the ".wrs" list,
// the import's groups, headers, arcs, texts and layer definitions, and one
// undo step.
#include "formats/ExchangeSupport.h"

#include "formats/ewmapa/EwmapaModel.h"
#include "formats/ewmapa/EwmapaReader.h"
#include "formats/ewmapa/EwmapaWriter.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

namespace {

// Checks the EWMAPA export and import from both ends: a test builds a small map and compares the
// written bytes, or writes a few file lines and checks the objects read from them. Both directions
// work on the shared MapObjects and MapLayers, so a test that runs several cases empties them
// between cases. Questions and messages of an import go to the scripted prompt, which needs its
// expected answers queued before the call. The last test runs the command line tool on a sample
// map instead and compares its output with a stored file.
class Ewmapa : public ExchangeTest {
protected:
    // A question queued but not asked fails the test just as a reported failure does, so a test
    // that queues an answer also proves that the import asked for it.
    void TearDown() override
    {
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(prompt.Done());
        ExchangeTest::TearDown();
    }
    // The two names are the layers used when the map's own are not written: a plain export reads
    // back with its lines on LINIE. A failed export is reported here but does not stop the test.
    QByteArray Export(bool WithLayers, const QString& Name = QStringLiteral("out.ewm"))
    {
        const QString path = home->File(Name);
        QString error;
        EXPECT_TRUE(ExportEwmapa(path, QStringLiteral("LINIE"), QStringLiteral("TEKSTY"), WithLayers, 0, &error))
            << error.toStdString();
        return Bytes(path);
    }
    // The scripted prompt is in place only while this call runs, so expectations must be queued
    // before it. The result is the import's own, false when it stopped early.
    bool Import(const QStringList& Lines)
    {
        ScopedPrompt scope(prompt);
        return ImportEwmapa(WriteLines(QStringLiteral("in.ewm"), Lines));
    }
    // The records of an export (the lines after "****").
    static QList<QByteArray> Records(const QByteArray& File)
    {
        QList<QByteArray> lines = File.split('\n');
        // Only the line feed was split off, so the carriage return is removed here. Without this
        // "****" would not match below and no records would be found.
        for (QByteArray& l : lines)
            l.chop(l.endsWith('\r') ? 1 : 0);
        const qsizetype start = lines.indexOf("****");
        // A file with no "****" gives an empty list. One that ends in a line end gives an empty
        // last element, which counts in the list's size.
        return start < 0 ? QList<QByteArray>() : lines.mid(start + 1);
    }
    // DROGI (red) with one line of three vertices.
    static T_Line* BuildDrogi()
    {
        // The arguments are number, name, colour, line code, width and sub-layer. The line below
        // repeats number 1, colour 255 and width 1.3 to lie on this layer.
        MapLayers->Add(new T_Layer(1, QStringLiteral("DROGI"), 255, 0, 1.3, 0, false));
        auto* line = new T_Line(0, 0, 1, 255, 0, 1.3);
        line->AddPoint(100, 200);
        line->AddPoint(110, 200);
        line->AddPoint(110, 215.5);
        MapObjects->Add(line);
        return line;
    }
    struct Segment {
        double x1, y1, x2, y2;
        // The doubles are compared exactly, so a coordinate changed in its last digit by the trip
        // through text fails the test.
        bool operator==(const Segment&) const = default;
    };
    // An imported segment record becomes a line of two points. A line with another count fails the
    // test and is left out, so that GetPoint(1) is not asked of a shorter one.
    static std::vector<Segment> Segments()
    {
        std::vector<Segment> out;
        for (T_Line* l : Objects<T_Line>()) {
            EXPECT_EQ(l->Count(), 2);
            if (l->Count() == 2)
                out.push_back({l->GetPoint(0).X, l->GetPoint(0).Y, l->GetPoint(1).X, l->GetPoint(1).Y});
        }
        return out;
    }
    ScriptedPrompt prompt;
};

TEST_F(Ewmapa, DrogiWithLayersIsTheFileWrittenByHandTwiceInARun)
{
    BuildDrogi();
    const QByteArray golden = Bytes(SourcePath(QStringLiteral("tests/formats/ewmapa/drogi_layers.ewm")));
    // The comparison is byte for byte, line ends and encoding included. As a.ewm and b.ewm must
    // both equal the same golden bytes, the output cannot depend on the file's name.
    EXPECT_EQ(Export(true, QStringLiteral("a.ewm")), golden);
    // The second file of the run begins its drawing with a header too.
    EXPECT_EQ(Export(true, QStringLiteral("b.ewm")), golden);
}

TEST_F(Ewmapa, DrogiWithoutLayersIsTheFileWrittenByHand)
{
    BuildDrogi();
    EXPECT_EQ(Export(false), Bytes(SourcePath(QStringLiteral("tests/formats/ewmapa/drogi_plain.ewm"))));
}

TEST_F(Ewmapa, BothFormsReadBackToTheSameSegments)
{
    BuildDrogi();
    // Three vertices give two segments that share (110, 200); the import does not join them again.
    const std::vector<Segment> expected{{100, 200, 110, 200}, {110, 200, 110, 215.5}};
    for (bool layers : {true, false}) {
        const QString path = home->File(QStringLiteral("rt.ewm"));
        ASSERT_TRUE(ExportEwmapa(path, QStringLiteral("LINIE"), QStringLiteral("TEKSTY"), layers, 0));
        // The original line has to go first, or Segments would find its three points beside the
        // imported lines.
        MapObjects->RemoveList();
        // Only the layered form holds definitions, so only that import asks. Queuing an answer for
        // the plain form would leave it unused and fail in TearDown.
        if (layers)
            prompt.ExpectYesNo(QStringLiteral("definicje warstw"), true);
        ScopedPrompt scope(prompt);
        ASSERT_TRUE(ImportEwmapa(path));
        EXPECT_EQ(Segments(), expected) << layers;
        // Under export type 2 the records written are the changed ones.
        for (T_Line* l : Objects<T_Line>()) {
            EXPECT_EQ(l->Color(), 255u);
            EXPECT_EQ(LayerNameByNumber(l->LayerNumber), layers ? QStringLiteral("DROGI") : QStringLiteral("LINIE"));
        }
        // Back to the original map.
        MapObjects->RemoveList();
        // The layers are cleared too: the plain form adds LINIE, and BuildDrogi adds DROGI as
        // number 1 again.
        ClearLayerList();
        BuildDrogi();
    }
}

// Layer names holding blanks ("Warstwa 1", "Drogi gminne") are written as
// one field, so their headers read back as the layers' groups and every
// record comes back on its layer; with definitions read, each layer takes
// its own colour.
TEST_F(Ewmapa, LayerNamesWithBlanksKeepTheirRecords)
{
    // The third name holds a tab, which must be replaced like a blank. Layer i gets number i + 1
    // and colour 16, 32 or 48, so a record landing on the wrong layer shows.
    const char* const names[] = {"Warstwa 1", "Drogi gminne", "Rowy\t2"};
    for (unsigned i = 0; i < 3; ++i) {
        MapLayers->Add(new T_Layer(i + 1, QString::fromUtf8(names[i]), 0x10 * (i + 1), 0, 1.3, 0, false));
        auto* line = new T_Line(0, 0, i + 1, 0x10 * (i + 1), 0, 1.3);
        line->AddPoint(100 + i, 200);
        line->AddPoint(110 + i, 200);
        MapObjects->Add(line);
        MapObjects->Add(new T_Text(105 + i, 205, 0, HideBackgroundOff, TFont{}, QStringLiteral("t%1").arg(i), i + 1, clBlack));
    }
    const QByteArray out = Export(true);
    // Code 151 heads a layer's lines and 249 its texts. The blank becomes "_" in headers and in
    // the short name, because it would otherwise add a field to the header; the full name keeps
    // it.
    for (const char* header : {"Warstwa_1 151", "Drogi_gminne 249", "Rowy_2 151", "Nazwa warstwy=Warstwa_1",
                               "Pełna nazwa warstwy=Warstwa 1"})
        EXPECT_TRUE(out.contains(cp1250::encode(QString::fromUtf8(header)))) << header;
    for (bool definitions : {false, true}) {
        MapObjects->RemoveList();
        // With the list empty, the names checked below can come only from the file.
        ClearLayerList();
        prompt.ExpectYesNo(QStringLiteral("definicje warstw"), definitions);
        {
            ScopedPrompt scope(prompt);
            ASSERT_TRUE(ImportEwmapa(home->File(QStringLiteral("out.ewm"))));
        }
        const auto lines = Objects<T_Line>();
        const auto texts = Objects<T_Text>();
        ASSERT_EQ(lines.size(), 3u) << definitions;
        ASSERT_EQ(texts.size(), 3u) << definitions;
        // The import puts names in capitals and does not turn "_" back into a blank, so a layer
        // does not regain its original name.
        const char* const back[] = {"WARSTWA_1", "DROGI_GMINNE", "ROWY_2"};
        for (unsigned i = 0; i < 3; ++i) {
            EXPECT_EQ(LayerNameByNumber(lines[i]->LayerNumber), QLatin1String(back[i])) << definitions;
            EXPECT_EQ(LayerNameByNumber(texts[i]->LayerNumber), QLatin1String(back[i])) << definitions;
            EXPECT_DOUBLE_EQ(lines[i]->GetPoint(0).X, 100 + i);
            EXPECT_EQ(texts[i]->Text, QStringLiteral("t%1").arg(i));
            if (definitions) {
                // Checked only when definitions are read, since the headers carry a name and a
                // code but no colour.
                EXPECT_EQ(LayerByNumber(lines[i]->LayerNumber)->Color, 0x10u * (i + 1));
            }
        }
    }
}

TEST_F(Ewmapa, SelectedObjectsAreLeftOut)
{
    T_Line* line = BuildDrogi();
    line->Selected = true;
    auto* text = new T_Text(1, 2, 0, HideBackgroundOff, TFont{}, QStringLiteral("x"), 1, clBlack);
    text->Selected = true;
    MapObjects->Add(text);
    // Every object selected: no record, so no file, and the message says
    // that the map has no unselected object.
    const QString path = home->File(QStringLiteral("out.ewm"));
    for (bool layers : {true, false}) {
        QString error;
        EXPECT_FALSE(ExportEwmapa(path, QStringLiteral("LINIE"), QStringLiteral("TEKSTY"), layers, 0, &error));
        EXPECT_EQ(error, QStringLiteral("Nie zapisano pliku ") + path
                             + QStringLiteral(": mapa nie zawiera niezaznaczonych linii, łuków, symboli ani tekstów"));
        EXPECT_FALSE(QFile::exists(path));
    }
    // An unselected symbol is written; the selected objects still are not.
    MapObjects->Add(new T_Symbol(QString(), 5, 6, 0, 0, QStringLiteral("101"), 1, clBlack));
    for (bool layers : {true, false}) {
        const QList<QByteArray> records = Records(Export(layers));
        // Object records start with the change flag, 0 or 1, while headers start with a layer
        // name. One match therefore means that the symbol was written and the selected line and
        // text were not.
        EXPECT_EQ(std::count_if(records.begin(), records.end(),
                                [](const QByteArray& r) { return r.startsWith("0 ") || r.startsWith("1 "); }),
                  1);
    }
}

TEST_F(Ewmapa, LineTypeNumbersAndCodes)
{
    LineList().Append(QStringLiteral("1001"), QStringLiteral("KRAW"));
    // In these cases the third field is 16 times the type, plus 8 for the thick widths: type 1
    // gives 16, or 24 at width 5.0; type 2 at width 7.0 gives 2 * 16 + 8 = 40; type 15 gives 240.
    // The eighth field is 0, or the name listed for the code, as KRAW for 1001.
    const struct {
        int code;
        double width;
        const char* record;
        int typ;
    } cases[] = {
        {0, 1.3, "0 0 16 0.00000000 0.00000000 1.00000000 0.00000000 0 0.50", 1},
        {0, 5.0, "0 0 24 0.00000000 0.00000000 1.00000000 0.00000000 0 0.50", 1},
        {1001, 1.3, "0 0 240 0.00000000 0.00000000 1.00000000 0.00000000 KRAW 0.50", 15},
        {4, 7.0, "0 0 40 0.00000000 0.00000000 1.00000000 0.00000000 0 0.50", 2},
    };
    for (const auto& c : cases) {
        MapObjects->RemoveList();
        auto* line = new T_Line(0, 0, 0, clBlack, c.code, c.width);
        line->AddPoint(0, 0);
        line->AddPoint(1, 0);
        MapObjects->Add(line);
        // Element 0 is the group's header, so the line's only segment is element 1.
        const QList<QByteArray> r = Records(Export(false));
        ASSERT_GE(r.size(), 2);
        EXPECT_EQ(r[1], c.record);
        EXPECT_EQ(line->Typ, c.typ);
    }
}

TEST_F(Ewmapa, SymbolsAndTexts)
{
    // This one symbol gives two records at the same point, the SLU one before its own code. Both
    // texts begin with the byte FE, which marks a symbol and not a text.
    MapObjects->Add(new T_Symbol(QString(), 10, 20, 0, 0, QStringLiteral("LAT1"), 0, clBlack));
    TFont nine;
    nine.Size = 9;
    nine.Underline = true;
    auto* text = new T_Text(1, 2, 30, HideBackgroundOff, nine, QStringLiteral("Łąka"), 0, clBlack);
    text->HorizJust = 2;
    text->VertJust = 2;
    MapObjects->Add(text);
    auto* leader = new T_Text(1, 2, 0, HideBackgroundOff, nine, QStringLiteral("z"), 0, clBlack);
    leader->HorizJust = 2;
    leader->VertJust = 2;
    // A text with an offset is written with a leader: 32 is added to its justification, and the
    // offset follows as two more fields before the quoted text.
    leader->xo = 5;
    leader->yo = 6;
    MapObjects->Add(leader);
    const QList<QByteArray> r = Records(Export(false));
    ASSERT_EQ(r.size(), 8) << r.join('|').toStdString();
    EXPECT_EQ(r[3], "0 0 10.00000000 20.00000000 0.50000000 0.00000000 5 \"\xFESLU\"");
    EXPECT_EQ(r[4], "0 0 10.00000000 20.00000000 0.50000000 0.00000000 5 \"\xFELAT1\"");
    // Size 9 is written as height 1.8, and the angle is turned the other way, 360 - 30 = 330. The
    // 19 is 3 for the justification (2, 2) plus 16 for the underline. The text is in cp1250, where
    // A3 B9 are the first two letters.
    EXPECT_EQ(r[5], "0 0 1.00000000 2.00000000 1.80000000 330.00000000 19 \"\xA3\xB9ka\"");
    // The angle 0 comes out as 360 and not 0, by the same subtraction. The 51 is 3 + 16 + 32,
    // underline and leader together.
    EXPECT_EQ(r[6], "0 0 1.00000000 2.00000000 1.80000000 360.00000000 51 5.00000000 6.00000000 \"z\"");
}

TEST_F(Ewmapa, LayerListAndSubLayerNumbers)
{
    // With no layers the list is refused and no empty file is left behind.
    EXPECT_FALSE(WriteEwmapaLayerList(home->File(QStringLiteral("none.wrs"))));
    EXPECT_FALSE(QFile::exists(home->File(QStringLiteral("none.wrs"))));
    MapLayers->Add(new T_Layer(1, QStringLiteral("DROGI"), 255, 0, 1.3, 0, false));
    // The number in the name wins over the layer's own: the suffix says 3 and the sub-layer field
    // 2, and 3 is expected.
    MapLayers->Add(new T_Layer(2, QStringLiteral("Budynki podw. 3"), 0, 0, 1.3, 2, false));
    // A suffix that is no number falls back to the layer's own sub-layer.
    MapLayers->Add(new T_Layer(3, QStringLiteral("Rowy podw. x"), 0, 0, 1.3, 4, false));
    EXPECT_EQ(LayerSubNumber(*MapLayers->Items(1)), 3);
    EXPECT_EQ(LayerSubNumber(*MapLayers->Items(2)), 4);
    const QString path = home->File(QStringLiteral("l.wrs"));
    ASSERT_TRUE(WriteEwmapaLayerList(path));
    // The list opens with a line and a text entry that have no name, then gives such a pair for
    // each layer. The suffix is cut from the name even when it holds no number, as in "Rowy podw.
    // x".
    EXPECT_EQ(Bytes(path), "l 0\r\nt 0\r\nl DROGI 0\r\nt DROGI 0\r\nl Budynki 3\r\nt Budynki 3\r\nl Rowy 4\r\nt Rowy 4\r\n");
    // The export carries on past such a layer.
    auto* line = new T_Line(0, 0, 3, clBlack, 0, 1.3);
    line->AddPoint(0, 0);
    line->AddPoint(1, 1);
    MapObjects->Add(line);
    const QList<QByteArray> r = Records(Export(true));
    ASSERT_GE(r.size(), 2);
    EXPECT_EQ(r[0], "Rowy 151");
    // The fields are change flag 0, sub-layer 4 and kind 16, so the fallback number reaches the
    // records as well as the list.
    EXPECT_TRUE(r[1].startsWith("0 4 16 ")) << r[1].toStdString();
}

TEST_F(Ewmapa, JustificationHeightsAndLineCodes)
{
    // The base value is 1 + horizontal + 3 * (2 - vertical): (0, 0) gives 7, (1, 1) gives 5 and
    // (0, 2) gives 1. A horizontal value of 3 counts as 0 and gives 7 again. The flags add 16 and
    // 32, so (2, 2) with both gives 3 + 48 = 51.
    EXPECT_EQ(EwmapaJustification(0, 0, false, false), 7);
    EXPECT_EQ(EwmapaJustification(1, 1, false, false), 5);
    EXPECT_EQ(EwmapaJustification(0, 2, false, false), 1);
    EXPECT_EQ(EwmapaJustification(3, 0, false, false), 7);
    EXPECT_EQ(EwmapaJustification(2, 2, true, true), 51);
    // The sizes here give a quarter of themselves, as 12 gives 3.0, except 9, which gives 1.8 and
    // not 2.25.
    for (auto [size, h] : {std::pair{4, 1.0}, {9, 1.8}, {10, 2.5}, {14, 3.5}, {20, 5.0}, {28, 7.0}, {12, 3.0}})
        EXPECT_DOUBLE_EQ(EwmapaTextHeight(size), h) << size;
    // Types 2 and 14 share code 1, so a code does not tell its type. A type without an entry, a
    // negative one included, gives 0, the plain line.
    for (auto [t, code] : {std::pair{2, 1}, {14, 1}, {3, 2}, {6, 8}, {420, 1053}, {2005, 10201}, {2008, 10204},
                           {2132, 10301}, {0, 0}, {1, 0}, {-4, 0}, {15, 0}})
        EXPECT_EQ(EwmapaLineCode(t), code) << t;
    // This is not the inverse of EwmapaLineCode: code 1 gives type 3, and type 3 gives code 2.
    // Codes without an entry give 15, the type written with a line's name.
    for (auto [code, t] : {std::pair{0, 1}, {1, 3}, {2, 3}, {4, 2}, {10, 4}, {3, 15}, {-1, 15}})
        EXPECT_EQ(EwmapaLineType(code), t) << code;
}

// Import ------------------------------------------------------------------

TEST_F(Ewmapa, SegmentRecordUnderGroup23)
{
    // Records of a group 23 have no change flag; they start with the sub-layer, here 0, and then
    // the kind 16. The name is written small to show that the import puts it in capitals.
    ASSERT_TRUE(Import({"****", "drogi 23", "0 16 100.0 200.0 110.0 200.0 0 0.50"}));
    const auto lines = Objects<T_Line>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Segments(), (std::vector<Segment>{{100, 200, 110, 200}}));
    EXPECT_EQ(lines[0]->LineCode, 0);
    EXPECT_DOUBLE_EQ(lines[0]->Width, 1.3);
    EXPECT_EQ(lines[0]->Color(), clBlack);
    const T_Layer* layer = LayerByNumber(lines[0]->LayerNumber);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Name, QStringLiteral("DROGI"));
    EXPECT_EQ(layer->SubLayer, 0u);
    // Thick lines and the code of the last field.
    MapObjects->RemoveList();
    // Kind 24 is 16 + 8, the plain type drawn thick, hence width 5.0. The field after the 0.50
    // sets the line code, even though the type alone would give 0.
    ASSERT_TRUE(Import({"****", "drogi 23", "0 24 1 2 3 4 0 0.50 1053"}));
    ASSERT_EQ(Objects<T_Line>().size(), 1u);
    EXPECT_DOUBLE_EQ(Objects<T_Line>()[0]->Width, 5.0);
    EXPECT_EQ(Objects<T_Line>()[0]->LineCode, 1053);
}

TEST_F(Ewmapa, ChangeFlagsAreRedOnlyUnderExportType2)
{
    // The layer is green so that a line coloured by its layer differs from one marked red (255).
    MapLayers->Add(new T_Layer(1, QStringLiteral("DROGI"), 0x00FF00, 0, 1.3, 0, false));
    for (bool type2 : {true, false}) {
        MapObjects->RemoveList();
        QStringList file{"****", "DROGI 151", "0 0 16 0 0 1 1 0 0.50", "1 0 16 0 0 2 2 0 0.50"};
        // The setting has to stand before "****", where the drawing's records begin. Without it
        // the same two flags change nothing and both lines keep the layer's colour.
        if (type2)
            file.prepend(QStringLiteral("mtTypExportu=2"));
        ASSERT_TRUE(Import(file));
        const auto lines = Objects<T_Line>();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]->Color(), type2 ? 255u : 0x00FF00u);
        EXPECT_EQ(lines[1]->Color(), 0x00FF00u);
    }
}

// An arc record runs through both its ends: its centre lies |r| from each,
// a negative radius on the other side of the chord than a positive one, and
// a radius shorter than half the chord gives the half circle over it.
TEST_F(Ewmapa, EwmapaArcRunsThroughBothEndsOnTheSideOfItsSign)
{
    // Imports one arc with the ends (0, 0) and (0, 10) and works out its centre from the vertices.
    // It returns false instead of asserting, because a fatal assertion can be used only in a
    // function returning void; the callers assert the result.
    const auto centreOf = [&](double r, double& cx, double& cy, double& radius) {
        MapObjects->RemoveList();
        EXPECT_TRUE(Import({"****", "A 23", QStringLiteral("0 1 0 0 0 10 %1").arg(r)}));
        const auto lines = Objects<T_Line>();
        EXPECT_EQ(lines.size(), 1u);
        if (lines.size() != 1 || lines[0]->Count() < 3)
            return false;
        const T_Line* l = lines[0];
        // Its two ends are the record's, in either order.
        const T_Real_Point a = l->GetPoint(0), b = l->GetPoint(l->Count() - 1);
        EXPECT_NEAR(a.X, 0, 1e-6);
        EXPECT_NEAR(b.X, 0, 1e-6);
        EXPECT_NEAR(std::min(a.Y, b.Y), 0, 1e-6);
        EXPECT_NEAR(std::max(a.Y, b.Y), 10, 1e-6);
        // The centre from the ends and the middle vertex (on the chord's
        // perpendicular bisector X axis through Y = 5).
        const T_Real_Point m = l->GetPoint(l->Count() / 2);
        // The centre (cx, 5) is equally far from (0, 0) and from m, so cx * cx + 25 = (m.X - cx)^2
        // + (m.Y - 5)^2, solved here for cx. The middle vertex must lie off the chord, or m.X
        // would be 0. For the half circle m is near (5, 5) or (-5, 5), and cx is 0.
        cx = (m.X * m.X + (m.Y - 5) * (m.Y - 5) - 25) / (2 * m.X);
        cy = 5;
        radius = std::hypot(cx, 5);
        // The centre came from a single vertex, so the others are measured against it to show that
        // they all lie on one circle.
        for (int i = 0; i < l->Count(); ++i)
            EXPECT_NEAR(std::hypot(l->GetPoint(i).X - cx, l->GetPoint(i).Y - cy), radius, 1e-6) << r << " vertex " << i;
        return true;
    };
    double cx = 0, cy = 0, radius = 0;
    // Half the chord is 5. Radius 5 gives the half circle exactly, while 4 and -4 are too short to
    // reach both ends and are raised to 5.
    for (double r : {5.0, 4.0, -4.0}) {
        SCOPED_TRACE(r);
        ASSERT_TRUE(centreOf(r, cx, cy, radius));
        EXPECT_NEAR(cx, 0, 1e-6);
        EXPECT_NEAR(radius, 5, 1e-6);
    }
    double px = 0, nx = 0;
    ASSERT_TRUE(centreOf(13, px, cy, radius));
    EXPECT_NEAR(radius, 13, 1e-6);
    // With radius 13 and half chord 5 the centre lies sqrt(169 - 25) = 12 from the chord. Which
    // side a positive radius takes is left open; the negative one must take the other.
    EXPECT_NEAR(std::fabs(px), 12, 1e-6);
    ASSERT_TRUE(centreOf(-13, nx, cy, radius));
    EXPECT_NEAR(radius, 13, 1e-6);
    EXPECT_NEAR(nx, -px, 1e-6);

    // A full circle of radius 2 about (10, 20).
    MapObjects->RemoveList();
    // Here the fields are kind 2, the centre and the radius, with no sub-layer in front.
    ASSERT_TRUE(Import({"****", "A 13", "2 10 20 2"}));
    ASSERT_EQ(Objects<T_Line>().size(), 1u);
    const T_Line* circle = Objects<T_Line>()[0];
    EXPECT_GT(circle->Count(), 100);
    for (int i = 0; i < circle->Count(); ++i)
        EXPECT_NEAR(std::hypot(circle->GetPoint(i).X - 10, circle->GetPoint(i).Y - 20), 2, 1e-6);
}

TEST_F(Ewmapa, TextValuesHeightsAnglesAndSymbols)
{
    // The last literal is split because a hex escape takes in all hex digits after it and would
    // swallow 1101. Its first letter is the byte FE in cp1250, the mark that the export puts
    // before symbol codes.
    ASSERT_TRUE(Import({"****", "T 111", "1 2 2.5 350 7 \"ab\"", "1 2 2.5 0 7 \"ab|cd\"", "1 2 2.5 0 7 \"ab||cd\"",
                        "1 2 2.5 0 7 \"\xC5\xB1ukryty\"", "5 6 0 -90 5 \"\xC5\xA3" "1101\""}));
    const auto texts = Objects<T_Text>();
    // Five records give four objects: the one whose text starts with the other special letter
    // gives none of the three kinds.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Font.Size, 10);
    // The angle is turned back as 360 - 350 = 10, the reverse of the export, and height 2.5
    // becomes size 10.
    EXPECT_DOUBLE_EQ(texts[0]->Angle, 10);
    EXPECT_EQ(texts[0]->Text, QStringLiteral("ab"));
    const auto memos = Objects<T_Memo>();
    ASSERT_EQ(memos.size(), 2u);
    EXPECT_EQ(memos[0]->VerseList, (QStringList{"ab", "cd"}));
    // An empty verse ends the text, so "cd" after the double bar is dropped.
    EXPECT_EQ(memos[1]->VerseList, (QStringList{"ab"}));
    const auto symbols = Objects<T_Symbol>();
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0]->Code, QStringLiteral("1101"));
    // Symbols keep their angle in radians and texts in degrees: -90 in the file becomes 90 /
    // 57.29577951308, about 1.5708.
    EXPECT_NEAR(symbols[0]->Angle, 90 / 57.29577951308, 1e-12);
}

TEST_F(Ewmapa, ShiftedHeaderDropsEachRecordsFirstField)
{
    // A header with an extra field in front means that its records have one too. Once X is
    // dropped, the rest reads as an ordinary group 23 record, from (1, 2) to (3, 4). Left in, it
    // would shift the fields by one.
    ASSERT_TRUE(Import({"****", "7 DROGI 23", "X 0 16 1 2 3 4 0 0.50", "**", "8 OPISY 121", "Y 0 1 2 2.5 0 7 \"a\""}));
    ASSERT_EQ(Segments(), (std::vector<Segment>{{1, 2, 3, 4}}));
    EXPECT_EQ(LayerNameByNumber(Objects<T_Line>()[0]->LayerNumber), QStringLiteral("DROGI"));
    ASSERT_EQ(Objects<T_Text>().size(), 1u);
    EXPECT_EQ(LayerNameByNumber(Objects<T_Text>()[0]->LayerNumber), QStringLiteral("OPISY"));
}

TEST_F(Ewmapa, LayerDefinitionsYesAndNo)
{
    for (bool yes : {true, false}) {
        MapObjects->RemoveList();
        ClearLayerList();
        QStringList file{"***", "Typ warstwy=L", "Nazwa warstwy=DROGI", "Pełna nazwa warstwy=DROGI", "**",
                         "Numer podwarstwy=2", "Kolor=00FF00", "Kolor dla wyrysu=FF0000", "Grubość= 0.25",
                         "Typ linii=3", "****", "DROGI 23", "2 16 1 2 3 4 0 0.50"};
        // The question comes in both passes. With "no" the layer is made from the header and the
        // record instead, which is why its sub-layer is still 2.
        prompt.ExpectYesNo(QStringLiteral("Czy odczytywać także definicje warstw?"), yes);
        ASSERT_TRUE(Import(file));
        // One layer in both passes: after "yes" the record finds the defined layer and does not
        // add a second.
        ASSERT_EQ(MapLayers->Count(), 1);
        const T_Layer* layer = MapLayers->Items(0);
        EXPECT_EQ(layer->Name, QStringLiteral("DROGI"));
        EXPECT_EQ(layer->SubLayer, 2u);
        EXPECT_EQ(layer->Color, yes ? 0x00FF00u : 0u);
        // A width of 0.25 in the file is 2.5 in the map. Line type 3 becomes code 2, as in
        // EwmapaLineCode.
        EXPECT_DOUBLE_EQ(layer->Width, yes ? 2.5 : 1.3);
        EXPECT_EQ(layer->LineCode, yes ? 2 : 0);
        // The first header after the definitions is read normally.
        ASSERT_EQ(Objects<T_Line>().size(), 1u);
        EXPECT_EQ(Objects<T_Line>()[0]->LayerNumber, layer->Number);
        EXPECT_TRUE(prompt.Done());
    }
    EXPECT_TRUE(prompt.Failures().isEmpty());
}

TEST_F(Ewmapa, DefinitionWidthsSnapToStandardWidths)
{
    // The value is taken ten times: 0.25 gives 2.5 as it is, while 0.30 gives 3.0, which becomes
    // 3.5. Both 9 and a value that is no number end at the default 1.3.
    for (auto [text, width] : {std::pair{"0.25", 2.5}, {"0.30", 3.5}, {"9", 1.3}, {"x", 1.3}}) {
        ClearLayerList();
        prompt.ExpectYesNo(QStringLiteral("definicje"), true);
        ASSERT_TRUE(Import({"***", "Nazwa warstwy=W", "Numer podwarstwy=0",
                            QStringLiteral("Grubość= ") + QLatin1String(text), "****"}));
        ASSERT_EQ(MapLayers->Count(), 1);
        EXPECT_DOUBLE_EQ(MapLayers->Items(0)->Width, width) << text;
    }
}

TEST_F(Ewmapa, NumberThatDoesNotConvertEndsTheImportThere)
{
    prompt.ExpectMessage(QStringLiteral("[1x]"));
    // The bad number is in the second record: the first stays in the map, the third is not read,
    // and the import returns false.
    EXPECT_FALSE(Import({"****", "A 23", "0 16 1 2 3 4 0 0.5", "0 16 1x 2 3 4 0 0.5", "0 16 5 6 7 8 0 0.5"}));
    EXPECT_EQ(Segments(), (std::vector<Segment>{{1, 2, 3, 4}}));
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
}

TEST_F(Ewmapa, OneUndoRemovesTheImport)
{
    MapObjects->Add(new T_Free_Point(QStringLiteral("1"), 0, 0, 0, QString(), 0, clBlack));
    ASSERT_TRUE(Import({"****", "A 23", "0 16 1 2 3 4 0 0.5", "0 16 5 6 7 8 0 0.5", "**", "B 121",
                        "0 1 2 2.5 0 7 \"a|b\""}));
    // The point that was there before, two lines, and one memo, as "a|b" has two verses. One undo
    // must remove the last three together and leave the point.
    EXPECT_EQ(MapObjects->Count(), 4);
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 1);
}

// The tool on the sample map: the layered export is the golden file (made
// by the independent writer ewmapa_oracle.py from the map's dump, which
// still gives it), the ".wrs" list is beside it, and the file reads back
// as one line per segment record.
TEST(EwmapaTool, SampleMapMatchesItsGoldenFileAndReadsBack)
{
    const QString tool = BinaryPath(QStringLiteral("bin/tvdtool"));
    const QString sample = BinaryPath(QStringLiteral("bin/MAPY/sample.tvd"));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("sample.ewm"));
    // The result starts at -1 so that a run that sets nothing is not taken for success.
    int rc = -1;
    RunCommand(tool, {QStringLiteral("export-ewmapa"), sample, out, QStringLiteral("--layers")}, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    QFile f(out), g(SourcePath(QStringLiteral("tests/formats/ewmapa/sample_layers.ewm")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll(), golden = g.readAll();
    EXPECT_EQ(written, golden);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("sample.wrs"))));
    // The oracle works from the map's dump, not from the export, so it checks the golden file
    // apart from the writer. Where python3 is missing, this part is passed over without failing.
    if (HaveProgram(QStringLiteral("python3"))) {
        const QString dump = dir.filePath(QStringLiteral("dump.txt")), oracle = dir.filePath(QStringLiteral("o.ewm"));
        QFile d(dump);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        d.write(RunCommand(tool, {QStringLiteral("dump"), sample, QStringLiteral("--objects")}));
        // Closed here so that the whole dump is on disk before the other program reads it.
        d.close();
        RunCommand(QStringLiteral("python3"),
                   {SourcePath(QStringLiteral("tests/formats/ewmapa/ewmapa_oracle.py")), dump, oracle}, QByteArray(),
                   &rc);
        ASSERT_EQ(rc, 0);
        QFile o(oracle);
        ASSERT_TRUE(o.open(QIODevice::ReadOnly));
        EXPECT_EQ(o.readAll(), golden);
    }
    // Segment records: the records of the line groups.
    int segments = 0;
    bool lineGroup = false;
    // The split leaves the carriage return on each line, so the header endings include it. The
    // group has to be followed because text and symbol records start with "0 " too.
    for (const QByteArray& l : golden.split('\n')) {
        if (l.endsWith(" 151\r"))
            lineGroup = true;
        else if (l.endsWith(" 249\r"))
            lineGroup = false;
        else if (lineGroup && l.startsWith("0 "))
            ++segments;
    }
    // Guards the count itself: if the headers were not recognised it would be 0, and the
    // comparison below would prove little.
    EXPECT_GT(segments, 50);
    const QString map = dir.filePath(QStringLiteral("back.tvd"));
    // The layered file holds definitions, so the import asks about them; the answer is given on
    // the command line because no one is there to reply.
    RunCommand(tool, {QStringLiteral("import-ewmapa"), out, map, QStringLiteral("--answers"), QStringLiteral("yes")},
               QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    const QString dump = QString::fromUtf8(RunCommand(tool, {QStringLiteral("dump"), map}));
    EXPECT_TRUE(dump.contains(QStringLiteral("type 2: %1\n").arg(segments))) << dump.toStdString();
}

} // namespace
