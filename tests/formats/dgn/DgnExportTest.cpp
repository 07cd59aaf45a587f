// The DGN export: the design file's own numbers checked through our reader,
// and the whole file read by GDAL (ogrinfo) as an independent reader.
#include "formats/dgn/DgnSupport.h"

#include "document/objects/TBlocks.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "platform/UserPrompt.h"

#include <QFileInfo>
#include <cmath>
#include <numbers>

namespace {

// Puts objects into the global map, exports it to a design file and checks what the reader
// returns, down to single bytes where the layout matters. A test fills MapObjects, and where
// needed MapLayers, SymbolTypes or MapBlocks, then calls Export, and Read opens the file it wrote.
// Elements stay in r.all in file order, so the tests index them by the order in which the objects
// were added. Map points are X north, Y east, while DGN coordinates are east first, so expected
// values appear swapped throughout. The last tests pass the same files to ogrinfo.
class DgnExport : public DgnTestBase {
protected:
    // The points are map pairs, north first. The default width of 1.3 exports as weight 0, and
    // layer 0 as level 1, so a test that sets neither gets those values.
    T_Line* AddLine(std::initializer_list<std::pair<double, double>> pts, TColor c = clBlack, double width = 1.3,
                    unsigned layer = 0, int code = 0)
    {
        auto* line = new T_Line(0, 0, layer, c, code, width);
        for (auto [x, y] : pts)
            line->AddPoint(x, y);
        MapObjects->Add(line);
        return line;
    }
    // Makes a chain of n vertices for the splitting test. X grows by 1 and Y alternates between
    // 2000 and 2001, so neighbouring vertices differ and a wrong join between pieces shows up in
    // the coordinates.
    T_Line* AddLineOf(int n)
    {
        auto* line = new T_Line(0, 0, 0, clBlack, 0, 1.3);
        for (int i = 0; i < n; ++i)
            line->AddPoint(1000 + i, 2000 + (i % 2));
        MapObjects->Add(line);
        return line;
    }
    // Size 8 gives a letter height of 1 m at 1:500. VertJust 2 anchors the text at its lower edge,
    // so the element's origin is the map point itself.
    T_Text* AddText(const QString& s, double x = 100, double y = 200)
    {
        TFont f;
        f.Size = 8;
        auto* t = new T_Text(x, y, 0, HideBackgroundOff, f, s, 0, clBlack);
        t->VertJust = 2;
        MapObjects->Add(t);
        return t;
    }
    static std::int32_t RangeWord(const TDgnElement& e, int off)
    {
        // Range words are stored with the sign bit inverted, so that they sort as unsigned
        // numbers. Flipping that bit again gives the plain signed value: stored 0x800493E0 becomes
        // 300000.
        return std::int32_t(std::uint32_t(Int32At(e, off)) ^ 0x80000000u);
    }
};

} // namespace

TEST_F(DgnExport, MapPointsBecomeCentimetresEastFirst)
{
    AddLine({{5000.00, 3000.00}, {5001.00, 3002.50}});
    Read r(Export());
    ASSERT_EQ(r.all.size(), 1u);
    const TDgnElement& e = *r.all[0];
    EXPECT_EQ(e.type, DGNT_LINE_STRING);
    // Vertices start at byte 38 as pairs of 32-bit integers in centimetres. The first map point
    // has Y 3000.00, which becomes 300000 and comes first, then X 5000.00, which becomes 500000.
    EXPECT_EQ(Int32At(e, 38), 300000);
    EXPECT_EQ(Int32At(e, 42), 500000);
    EXPECT_EQ(Int32At(e, 46), 300250);
    EXPECT_EQ(Int32At(e, 50), 500100);
    // Range words: offset binary.
    EXPECT_EQ(RangeWord(e, 4), 300000);
    // The low corner sits at bytes 4 and 8 and the high corner at 16 and 20. The words between
    // them, at 12 and 24, belong to the third axis and are not checked here.
    EXPECT_EQ(RangeWord(e, 8), 500000);
    EXPECT_EQ(RangeWord(e, 16), 300250);
    EXPECT_EQ(RangeWord(e, 20), 500100);
    // A line string grows from the two-vertex prototype by 8 bytes a
    // vertex: here it is the prototype's size.
    EXPECT_EQ(e.raw.size(), 54);
    // The word at byte 2 counts the 16-bit words after the first two: 54 / 2 - 2 = 25.
    EXPECT_EQ(ReadInt16(reinterpret_cast<const unsigned char*>(e.raw.constData()) + 2), 25);
}

// A piece takes at most 100 vertices, and the next one repeats the last vertex so that the drawn
// line has no gap. 250 vertices give 100, then 99 new ones, then 51 new ones, which makes pieces
// of 100, 100 and 52. With 101 the last piece has just the shared vertex and one more.
TEST_F(DgnExport, LongLinesGoInPiecesOfAHundredSharingTheirEnds)
{
    const struct {
        int n;
        std::vector<int> pieces;
    } cases[] = {{250, {100, 100, 52}}, {100, {100}}, {101, {100, 2}}, {199, {100, 100}}, {2, {2}}, {1, {1}}};
    for (const auto& c : cases) {
        // Empties the map between cases, otherwise the pieces of the earlier lines would be
        // counted again.
        MapObjects->RemoveList();
        AddLineOf(c.n);
        Read r(Export());
        std::vector<int> got;
        for (const auto& e : r.all)
            got.push_back(int(e->vertices.size()));
        EXPECT_EQ(got, c.pieces) << c.n;
        // Starts at the second piece because each check compares a piece with the one before it.
        // Cases with a single piece skip this loop.
        for (std::size_t i = 1; i < r.all.size(); ++i) {
            EXPECT_EQ(r.all[i]->vertices.front().x, r.all[i - 1]->vertices.back().x) << c.n;
            EXPECT_EQ(r.all[i]->vertices.front().y, r.all[i - 1]->vertices.back().y) << c.n;
            // Words to follow and attribute index follow the vertex count.
            const auto* p = reinterpret_cast<const unsigned char*>(r.all[i]->raw.constData());
            // A vertex takes 8 bytes, or 4 words, and the two-vertex prototype has 25 words to
            // follow. The last piece of the 250 case has 52 vertices, so 25 + 4 x 50 = 225.
            EXPECT_EQ(ReadInt16(p + 2), 25 + 4 * (int(r.all[i]->vertices.size()) - 2));
            // The attribute index counts words from byte 32 to the end of the vertices: (54 - 32)
            // / 2 = 11 for two vertices, then 4 more for each extra one.
            EXPECT_EQ(ReadInt16(p + 30), 11 + 4 * (int(r.all[i]->vertices.size()) - 2));
        }
    }
}

// Each case sends a width, a layer and a line code through the export's tables. A width becomes a
// weight from 0 to 5 here, and the level and style come from the layer and the code, with the
// recode tables able to replace them.
TEST_F(DgnExport, WeightsStylesAndLevels)
{
    // The four layers take four different routes to a level. The name "12" is itself a level,
    // "drogi" falls back on its number 5, and 70 is above the highest DGN level, 63, so "rowy"
    // lands on level 1. "budynki" has number 8 but is recoded to 33.
    MapLayers->Add(new T_Layer(1, QStringLiteral("12"), clBlack, 0, 1.3, 0, false));
    MapLayers->Add(new T_Layer(5, QStringLiteral("drogi"), clBlack, 0, 1.3, 0, false));
    MapLayers->Add(new T_Layer(70, QStringLiteral("rowy"), clBlack, 0, 1.3, 0, false));
    MapLayers->Add(new T_Layer(8, QStringLiteral("budynki"), clBlack, 0, 1.3, 0, false));
    LoadRecodeTableBytes(LayerList(), "budynki=33\r\n");
    // Line code 9 has no DGN style of its own, so the table sends it to 4. Code 8 is left out of
    // the table and comes out as style 0.
    LoadRecodeTableBytes(LineList(), "9=4\r\n");
    const struct {
        double width;
        unsigned layer;
        int code;
        int weight, level, style;
    } cases[] = {
        {1.8, 0, 0, 0, 1, 0},  {2.5, 1, 3, 1, 12, 3}, {3.5, 5, 0, 2, 5, 0}, {5, 70, 0, 3, 1, 0},
        {7, 8, 9, 4, 33, 4},   {10, 0, 8, 5, 1, 0},   {1.3, 0, 0, 0, 1, 0},
    };
    for (const auto& c : cases)
        AddLine({{10, 20}, {11, 21}}, clBlack, c.width, c.layer, c.code);
    Read r(Export());
    // The comparisons below pair element i with case i, which holds because one two-point line
    // makes one element. The assertion stops the test before an index could run past r.all.
    ASSERT_EQ(r.all.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(r.all[i]->weight, cases[i].weight) << i;
        EXPECT_EQ(r.all[i]->level, cases[i].level) << i;
        EXPECT_EQ(r.all[i]->style, cases[i].style) << i;
        EXPECT_FALSE(r.all[i]->complex);
    }
}

// A colour gets the next free index the first time it appears and keeps it afterwards. Red, green,
// red, blue, green therefore give 0, 1, 0, 2, 1.
TEST_F(DgnExport, ColoursAreIndexedAsTheyAreMet)
{
    const TColor red = RGBColor(255, 0, 0), green = RGBColor(0, 128, 0), blue = RGBColor(10, 20, 250);
    for (TColor c : {red, green, red, blue, green})
        AddLine({{0, 0}, {1, 1}}, c);
    Read r(Export());
    ASSERT_EQ(r.all.size(), 5u);
    std::vector<int> idx;
    for (const auto& e : r.all)
        idx.push_back(e->color);
    EXPECT_EQ(idx, (std::vector<int>{0, 1, 0, 2, 1}));
    int cr = 0, cg = 0, cb = 0;
    // The colour table is read back from the file, so this also proves that it was written after
    // the last new colour was met.
    ASSERT_TRUE(DGNLookupColor(r.h, 2, cr, cg, cb));
    EXPECT_EQ((std::vector<int>{cr, cg, cb}), (std::vector<int>{10, 20, 250}));
    ASSERT_TRUE(DGNLookupColor(r.h, 1, cr, cg, cb));
    EXPECT_EQ((std::vector<int>{cr, cg, cb}), (std::vector<int>{0, 128, 0}));
    // Entry 255 is the background and stays white, whatever colours the map uses.
    ASSERT_TRUE(DGNLookupColor(r.h, 255, cr, cg, cb));
    EXPECT_EQ((std::vector<int>{cr, cg, cb}), (std::vector<int>{255, 255, 255}));
}

// Covers the limit of 255 characters, the padding to an even length, the character set and the
// size and place of a text element.
TEST_F(DgnExport, TextsAreCutAndSizedAsTheFormatWants)
{
    AddText(QString(300, QLatin1Char('a')));
    AddText(QStringLiteral("abcde"));
    AddText(QStringLiteral("abcdef"));
    AddText(QStringLiteral("Łódź"));
    Read r(Export());
    ASSERT_EQ(r.all.size(), 4u);
    EXPECT_EQ(r.all[0]->text.size(), 255);
    // Characters start at byte 60 and an element must have an even length. Five characters need 65
    // bytes and are padded to 66, and six fill 66 exactly. The text read back below has no pad
    // character.
    EXPECT_EQ(r.all[1]->raw.size(), 66);
    EXPECT_EQ(r.all[2]->raw.size(), 66);
    EXPECT_EQ(ReadInt16(reinterpret_cast<const unsigned char*>(r.all[1]->raw.constData()) + 2), 31);
    EXPECT_EQ(r.all[1]->text, QByteArray("abcde"));
    // Windows-1250 bytes.
    EXPECT_EQ(r.all[3]->text, QByteArray("\xa3\xf3\x64\x9f"));
    // Font size 8 at 1:500: 8 / 4 / 1000 x 500 = 1 m both ways; anchored
    // at its lower left, east first.
    // as multipliers N(1 / 0.01 x 1000 / 6).
    EXPECT_EQ(Int32At(*r.all[1], 38), 16667);
    EXPECT_EQ(Int32At(*r.all[1], 42), 16667);
    // The text stands at X 100, Y 200 on the map, so its east coordinate 200 becomes origin_x.
    EXPECT_NEAR(r.all[1]->origin_x, 200, 1e-9);
    EXPECT_NEAR(r.all[1]->origin_y, 100, 1e-9);
}

// A drawing pointing north is exported as it would look unturned, while the cell header says 90
// degrees. The rotation thus describes the cell and must not be applied to its components a second
// time.
TEST_F(DgnExport, OrientedSymbolsTurnTheirCellNotTheirDefinition)
{
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("PNN"), QStringLiteral("punkt"),
                                       QStringLiteral("linia 0,0 100,0"), false, 2.5));
    MapObjects->Add(new T_Symbol(QString(), 500, 300, 0, 0, QStringLiteral("PNN"), 0, clBlack));
    Read r(Export());
    ASSERT_EQ(r.all.size(), 2u);
    const TDgnElement& cell = *r.all[0];
    EXPECT_EQ(cell.type, DGNT_CELL_HEADER);
    EXPECT_EQ(cell.name, QByteArray("PNN"));
    EXPECT_NEAR(cell.rotation, 90, 1e-6);
    // These are two terms of the cell's transformation, the cosine and the sine of 90 degrees,
    // stored as integers in which 214748 stands for 1.
    EXPECT_EQ(Int32At(cell, 68), 0);
    EXPECT_EQ(Int32At(cell, 76), 214748);
    const TDgnElement& line = *r.all[1];
    EXPECT_TRUE(line.complex);
    // The symbol type's width of 2.5 gives weight 1, by the same rule as for lines.
    EXPECT_EQ(line.weight, 1);
    // 100 tenths of a millimetre at 1:500 is 5 m north, not turned.
    ASSERT_EQ(line.vertices.size(), 2u);
    EXPECT_NEAR(line.vertices[0].x, 300, 1e-9);
    EXPECT_NEAR(line.vertices[0].y, 500, 1e-9);
    EXPECT_NEAR(line.vertices[1].x, 300, 1e-9);
    EXPECT_NEAR(line.vertices[1].y, 505, 1e-9);
    // The cell's length counts its components.
    EXPECT_EQ(cell.totlength, (92 - 38) / 2 + line.raw.size() / 2);
}

TEST_F(DgnExport, AnArcFirstCellHoldsTheWholeCircle)
{
    // A half circle of radius 10 m at 1:500 (200 tenths of a millimetre).
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("ARC"), QStringLiteral("łuk"),
                                       QStringLiteral("łuk -200,-200 200,200 0,200 0,-200"), false, 1.3));
    MapObjects->Add(new T_Symbol(QString(), 1000, 2000, 0, 0, QStringLiteral("ARC"), 0, clBlack));
    Read r(Export());
    ASSERT_EQ(r.all.size(), 2u);
    const TDgnElement& cell = *r.all[0];
    const TDgnElement& arc = *r.all[1];
    EXPECT_EQ(arc.type, DGNT_ARC);
    // 200 tenths of a millimetre are 20 mm on paper, and 20 mm x 500 is 10 m on the ground.
    EXPECT_NEAR(arc.primary_axis, 10, 1e-9);
    EXPECT_NEAR(arc.origin_x, 2000, 1e-9);
    EXPECT_NEAR(arc.origin_y, 1000, 1e-9);
    EXPECT_NEAR(arc.sweepang, 180, 1e-6);
    // The drawn half lies north of the centre, so its own box would end at y 1000. Asking for 990
    // or less proves that the range is taken from the full circle. Dividing by 100 turns
    // centimetres into metres.
    const double lx = RangeWord(cell, 4) / 100.0, ly = RangeWord(cell, 8) / 100.0;
    const double hx = RangeWord(cell, 16) / 100.0, hy = RangeWord(cell, 20) / 100.0;
    EXPECT_LE(lx, 1990);
    EXPECT_LE(ly, 990);
    EXPECT_GE(hx, 2010);
    EXPECT_GE(hy, 1010);
}

// The file holds six elements in this order: the NIKT cell and its arc, the BLK cell and its line,
// then the IN cell and its line. The first pair is checked before the nested group, which starts
// at index 2.
TEST_F(DgnExport, SymbolWithoutDrawingIsACellOfItsPointAndNestedCellsCountTheirInside)
{
    // A symbol nobody knows: a cell holding the map's point.
    MapObjects->Add(new T_Symbol(QString(), 10, 10, 0, 0, QStringLiteral("NIKT"), 0, clBlack));
    // A block holding a line and a catalogue symbol: a cell in a cell.
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("IN"), QStringLiteral("wewn"),
                                       QStringLiteral("linia 0,0 0,100"), false, 1.3));
    std::vector<T_Node*> ents;
    auto* l = new T_Line(0, 0, 0, clBlack, 0, 1.3);
    l->AddPoint(0, 0);
    l->AddPoint(1, 1);
    ents.push_back(l);
    ents.push_back(new T_Symbol(QString(), 20, 20, 0, 0, QStringLiteral("IN"), 0, clBlack));
    MapBlocks->Add(new T_Block(QStringLiteral("BLK"), 0, 0, ents));
    MapObjects->Add(new T_Symbol(QString(), 100, 100, 0, 0, QStringLiteral("BLK"), 0, clBlack));
    Read all(Export());
    ASSERT_EQ(all.all.size(), 6u);
    EXPECT_EQ(all.all[0]->type, DGNT_CELL_HEADER);
    EXPECT_EQ(all.all[0]->name, QByteArray("NIKT"));
    EXPECT_EQ(all.all[1]->type, DGNT_ARC);
    EXPECT_TRUE(all.all[1]->complex);
    EXPECT_NEAR(all.all[1]->origin_x, 10, 1e-9);
    EXPECT_NEAR(all.all[1]->origin_y, 10, 1e-9);
    EXPECT_EQ(all.all[0]->totlength, (92 - 38) / 2 + int(all.all[1]->raw.size()) / 2);
    // These pointers borrow from the Read object, so it has to stay alive while they are used.
    std::vector<const TDgnElement*> e;
    for (std::size_t i = 2; i < all.all.size(); ++i)
        e.push_back(all.all[i].get());
    EXPECT_EQ(e[0]->type, DGNT_CELL_HEADER);
    EXPECT_EQ(e[0]->name, QByteArray("BLK"));
    EXPECT_EQ(e[1]->type, DGNT_LINE_STRING);
    EXPECT_TRUE(e[1]->complex);
    EXPECT_EQ(e[2]->type, DGNT_CELL_HEADER);
    EXPECT_TRUE(e[2]->complex);
    EXPECT_EQ(e[3]->type, DGNT_LINE_STRING);
    const int inner = int(e[2]->raw.size() + e[3]->raw.size()) / 2;
    EXPECT_EQ(e[0]->totlength, (92 - 38) / 2 + int(e[1]->raw.size()) / 2 + inner);
    // The outer box holds the inner cell (the line 5 m east of 120,120).
    const double hx = RangeWord(*e[0], 16) / 100.0, hy = RangeWord(*e[0], 20) / 100.0;
    // The block is placed at 100,100 and the symbol inside it at 20,20, so its line starts at
    // 120,120 and ends at east 125. The block's own line reaches just 101, so these limits can
    // come from the inner cell alone.
    EXPECT_NEAR(hx, 125, 1e-9);
    EXPECT_NEAR(hy, 120, 1e-9);
}

TEST_F(DgnExport, MemosWriteALineEachDownwards)
{
    TFont f;
    f.Size = 8;
    MapObjects->Add(new T_Memo({QStringLiteral("jeden"), QStringLiteral("dwa")}, 100, 200, 0, HideBackgroundOff, f, 0,
                               clBlack));
    Read r(Export());
    ASSERT_EQ(r.all.size(), 2u);
    EXPECT_EQ(r.all[0]->text, QByteArray("jeden"));
    // The first line sits one letter height below the memo's point: X 100 less 1 m is 99. The
    // second is another metre down at 98, and both keep the same east coordinate.
    EXPECT_NEAR(r.all[0]->origin_y, 99, 1e-9);
    EXPECT_NEAR(r.all[1]->origin_y, 98, 1e-9);
    EXPECT_NEAR(r.all[1]->origin_x, 200, 1e-9);
}

// A template the exporter can't use and one that is absent must give the same message, return
// false and leave no output behind.
TEST_F(DgnExport, AnUnfitSeedIsReportedAndLeavesNoFile)
{
    AddLine({{0, 0}, {1, 1}});
    QByteArray seed = MakeSeedDgn(false);
    ASSERT_TRUE(WriteFileAtomically(home->File(QStringLiteral("Template.dgn")), seed));
    // The order matters: the first pass needs the unfit template on disk, and the second removes
    // it.
    for (bool present : {true, false}) {
        if (!present)
            QFile::remove(home->File(QStringLiteral("Template.dgn")));
        // Each pass needs its own prompt because Done asks whether that pass's message was shown.
        // The prompt is declared before the scope, so it outlives the scope that refers to it.
        ScriptedPrompt prompt;
        prompt.ExpectMessage(QStringLiteral("Brak pliku wzorcowego ") + DgnSeedPath());
        ScopedPrompt scope(prompt);
        const QString out = home->File(QStringLiteral("nic.dgn"));
        EXPECT_FALSE(ExportDgn(out, 0, 0));
        EXPECT_FALSE(QFileInfo::exists(out));
        EXPECT_TRUE(prompt.Done());
        EXPECT_TRUE(prompt.Failures().isEmpty());
    }
}

// The attributes checked by hand in the tests above have to reach another reader with the same
// meaning. The line combines a layer named as a level, width 5 for weight 3 and code 2 for style
// 2.
TEST_F(DgnExport, GdalReadsTheExport)
{
    if (!HaveProgram(QStringLiteral("ogrinfo")))
        GTEST_SKIP() << "GDAL's ogrinfo missing";
    MapLayers->Add(new T_Layer(3, QStringLiteral("7"), clBlack, 0, 1.3, 0, false));
    AddLine({{5000, 3000}, {5010, 3020}, {5000, 3040}}, RGBColor(255, 0, 0), 5, 3, 2);
    AddText(QStringLiteral("ABC 12"), 5005, 3010);
    // The second pass moves the file's origin, yet the expected coordinates stay the same. This
    // shows that the stored integers and the origin in the file are shifted together.
    for (auto [ox, oy] : {std::pair{0.0, 0.0}, std::pair{1000.0, -2500.0}}) {
        const QString path = Export(ox, oy, QStringLiteral("gdal.dgn"));
        const std::vector<OgrFeature> f = OgrFeatures(path);
        ASSERT_EQ(f.size(), 2u);
        EXPECT_EQ(f[0].Type, 4);
        EXPECT_EQ(f[0].Level, 7);
        EXPECT_EQ(f[0].ColorIndex, 0);
        EXPECT_EQ(f[0].Weight, 3);
        EXPECT_EQ(f[0].Style, 2);
        // The index alone would not prove the colour, so the pen checks that GDAL finds red at
        // entry 0 of the file's table.
        EXPECT_TRUE(f[0].Pen.contains(QLatin1String("#ff0000"))) << f[0].Pen.toStdString();
        ASSERT_EQ(f[0].Points.size(), 3u);
        EXPECT_NEAR(f[0].Points[1].first, 3020, 1e-6);
        EXPECT_NEAR(f[0].Points[1].second, 5010, 1e-6);
        EXPECT_EQ(f[1].Type, 17);
        EXPECT_EQ(f[1].Text, QStringLiteral("ABC 12"));
        ASSERT_EQ(f[1].Points.size(), 1u);
        EXPECT_NEAR(f[1].Points[0].first, 3010, 1e-6);
        EXPECT_NEAR(f[1].Points[0].second, 5005, 1e-6);
    }
}

// An arc is stored as axes and angles, so two readers could agree on its circle and still draw
// different halves. The test compares distance from the centre, both ends, and the angles.
TEST_F(DgnExport, GdalStrokesOurArcsAsWeDo)
{
    if (!HaveProgram(QStringLiteral("ogrinfo")))
        GTEST_SKIP() << "GDAL's ogrinfo missing";
    // A half circle of radius 10 m at 1:500 and a quarter turned symbol.
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("ARC"), QStringLiteral("łuk"),
                                       QStringLiteral("łuk -200,-200 200,200 0,200 0,-200"), false, 1.3));
    MapObjects->Add(new T_Symbol(QString(), 1000, 2000, 0, 0, QStringLiteral("ARC"), 0, clBlack));
    // A symbol's angle is in radians, unlike that of a text, which is in degrees.
    MapObjects->Add(new T_Symbol(QString(), 1100, 2100, std::numbers::pi / 2, 0, QStringLiteral("ARC"), 0, clBlack));
    const QString path = Export();
    const std::vector<OgrFeature> gdal = OgrFeatures(path);
    // The arcs below borrow from r, and DGNStrokeArc needs its open handle, so r has to live to
    // the end of the test.
    Read r(path);
    std::vector<const TDgnElement*> arcs;
    for (const auto& e : r.all) {
        if (e->type == DGNT_ARC)
            arcs.push_back(e.get());
    }
    std::vector<const OgrFeature*> theirs;
    for (const OgrFeature& f : gdal) {
        if (f.Type == 16)
            theirs.push_back(&f);
    }
    ASSERT_EQ(arcs.size(), 2u);
    ASSERT_EQ(theirs.size(), 2u);
    const double cx[2] = {2000, 2100}, cy[2] = {1000, 1100};
    for (int k = 0; k < 2; ++k) {
        // Stroking into 90 points puts the end of the sweep in the last one, index 89.
        TDgnPoint ours[90];
        ASSERT_TRUE(DGNStrokeArc(r.h, arcs[std::size_t(k)], 90, ours));
        ASSERT_GE(theirs[std::size_t(k)]->Points.size(), 3u);
        for (const auto& p : theirs[std::size_t(k)]->Points)
            EXPECT_NEAR(std::hypot(p.first - cx[k], p.second - cy[k]), 10, 1e-6);
        for (const TDgnPoint& p : ours)
            EXPECT_NEAR(std::hypot(p.x - cx[k], p.y - cy[k]), 10, 1e-6);
        // The same ends: the sweep runs the same way for both readers.
        const auto& first = theirs[std::size_t(k)]->Points.front();
        const auto& last = theirs[std::size_t(k)]->Points.back();
        // Points on the right circle say nothing about direction. If one reader ran the sweep
        // backwards, the first arc would start at x 1990 instead of 2010.
        EXPECT_NEAR(first.first, ours[0].x, 1e-6);
        EXPECT_NEAR(first.second, ours[0].y, 1e-6);
        EXPECT_NEAR(last.first, ours[89].x, 1e-6);
        EXPECT_NEAR(last.second, ours[89].y, 1e-6);
    }
    // The definition's half circle runs from east of its centre through
    // north to west; the symbol turned a quarter starts it in the north.
    EXPECT_NEAR(arcs[0]->startang, 0, 1e-6);
    EXPECT_NEAR(arcs[0]->sweepang, 180, 1e-6);
    EXPECT_NEAR(arcs[1]->startang, 90, 1e-6);
    EXPECT_NEAR(theirs[0]->Points.front().first, 2010, 1e-6);
    EXPECT_NEAR(theirs[0]->Points.front().second, 1000, 1e-6);
    EXPECT_NEAR(theirs[1]->Points.front().first, 2100, 1e-6);
    EXPECT_NEAR(theirs[1]->Points.front().second, 1110, 1e-6);
    // From north the turned arc passes through west and ends in the south, at 1100 - 10 = 1090.
    EXPECT_NEAR(theirs[1]->Points.back().second, 1090, 1e-6);
}
