// The vector font: reading the shape-font text (items, arcs, bulges,
// subshapes, header, codes), its metrics, drawing with justification,
// rotation and underline on real pixels, and the shipped font against an
// independent reading of the Hershey source it was made from.
#include "document/Globals.h"
#include "document/render/Canvas.h"
#include "document/render/Hersh.h"
#include "document/render/View.h"
#include "platform/Cp1250.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

// A stroke as written in the file: y upwards.
struct Up {
    double x, y;
    bool penUp;
};

QByteArray FontWith(const QByteArray& glyphs)
{
    return "*0,4,test\r\n10,0,2,0\r\n" + glyphs;
}

// The glyph of one definition "*41,1,g" with the body.
std::vector<Up> ReadBody(const QByteArray& body, bool* stored = nullptr)
{
    TVectFont f;
    f.LoadFontData(FontWith("*41,1,g\r\n" + body + "\r\n"));
    std::vector<Up> out;
    const VectFontChar* g = f.FontArray[41].get();
    if (stored)
        *stored = g != nullptr;
    if (g) {
        EXPECT_EQ(g->numStrokes, int(g->pStroke.size()));
        for (const VectFontStroke& s : g->pStroke)
            out.push_back(Up{s.X, -s.Y, s.PenUp});
    }
    return out;
}

void ExpectStrokes(const std::vector<Up>& got, const std::vector<Up>& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << what << " stroke " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << what << " stroke " << i;
        EXPECT_EQ(got[i].penUp, want[i].penUp) << what << " stroke " << i;
    }
}

TEST(VectFontItems, StrokesOfItems)
{
    struct Case {
        const char* body;
        std::vector<Up> strokes;
    };
    const Case cases[] = {
        // Vectors: length and direction in hexadecimal, upper-case only.
        {"0C4,0", {{0, 12, false}}},
        {"04C,0", {{0, -4, false}}},
        {"04c,0", {{0, 4, false}}},
        {"020,028,0", {{2, 0, false}, {0, 0, false}}},
        // The skip mark takes the next displacement with it.
        {"14,8,(-2,-6),1,024", {{0, 2, false}}},
        {"2,8,(1,1),1,8,(1,0),0", {{1, 1, true}, {2, 1, false}}},
        // Every pair of a list up to (0,0), however they are bracketed.
        {"9,(1,2),(3,4),(0,0),0", {{1, 2, false}, {4, 6, false}}},
        {"9,(1,2,3,4,0,0),0", {{1, 2, false}, {4, 6, false}}},
        // The divisor; a factor of 0 leaves it alone.
        {"3,2,8,(4,6),0", {{2, 3, false}}},
        {"3,2,4,4,8,(4,6),0", {{8, 12, false}}},
        {"3,0,8,(4,6),0", {{4, 6, false}}},
        {"4,0,8,(4,6),0", {{4, 6, false}}},
        // Push and pop: the pop goes back with the pen up.
        {"5,8,(3,0),6,8,(0,1),0", {{3, 0, false}, {0, 0, true}, {0, 1, false}}},
        // "00A" is item 10, "008" item 8.
        {"008,(5,5),0", {{5, 5, false}}},
        // Hexadecimal arguments begin with 0.
        {"8,(012,-0A),0", {{18, -10, false}}},
        // A zero bulge is a straight segment.
        {"12,(10,0,0),0", {{10, 0, false}}},
        {"12,(0,0,100),0", {{0, 0, false}}},
        // Processing ends at "0" or at an empty item.
        {"8,(1,1),,8,(1,1)", {{1, 1, false}}},
        {"8,(1,1),0,8,(1,1)", {{1, 1, false}}},
        // Unknown items are passed over.
        {"15,99,8,(1,1),0", {{1, 1, false}}},
    };
    for (const Case& c : cases)
        ExpectStrokes(ReadBody(c.body), c.strokes, c.body);
}

TEST(VectFontItems, BodyLinesAreJoinedAsTheyStand)
{
    ExpectStrokes(ReadBody("1,024,043,04D,02C,0"), ReadBody("1,024,\r\n043,04D,\r\n02C,0"), "continued lines");
    // Without the comma the last item of a line runs into the next one:
    // "04" + "3" is the vector 043.
    ExpectStrokes(ReadBody("1,024,04\r\n3,0"), ReadBody("1,024,043,0"), "merged item");
}

TEST(VectFontItems, OctantArcs)
{
    // 3 octants clockwise from octant 4 (west of the centre): the centre is
    // 3 units east of the start, and the arc runs over north to north-east.
    const std::vector<Up> arc = ReadBody("00A,(3,-043),0");
    ASSERT_EQ(arc.size(), 9u);
    EXPECT_NEAR(arc.front().x, 0, 1e-9);
    EXPECT_NEAR(arc.front().y, 0, 1e-9);
    EXPECT_NEAR(arc[4].x, 3 - 3 * std::sin(22.5 * M_PI / 180), 1e-9);
    EXPECT_NEAR(arc[4].y, 3 * std::cos(22.5 * M_PI / 180), 1e-9);
    EXPECT_NEAR(arc.back().x, 3 + 3 * std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(arc.back().y, 3 * std::sqrt(0.5), 1e-9);
    for (const Up& p : arc)
        EXPECT_NEAR(std::hypot(p.x - 3, p.y), 3, 1e-9);
    for (std::size_t i = 1; i < arc.size(); ++i)
        EXPECT_GT(arc[i].x, arc[i - 1].x) << "clockwise from the west runs east";

    // "10,(3,0)": a full circle of 8 chords from the east point of a circle
    // whose centre lies 3 units west.
    const std::vector<Up> circle = ReadBody("10,(3,0),0");
    ASSERT_EQ(circle.size(), 9u);
    EXPECT_NEAR(circle.back().x, 0, 1e-9);
    EXPECT_NEAR(circle.back().y, 0, 1e-9);
    for (const Up& p : circle)
        EXPECT_NEAR(std::hypot(p.x + 3, p.y), 3, 1e-9);
}

TEST(VectFontItems, BulgeArcs)
{
    // Chord 10 east, bulge 127: the arc bends to the right (south) with
    // the height h = 10 x 127 / 256 at the middle of the chord.
    const std::vector<Up> arc = ReadBody("12,(10,0,127),0");
    ASSERT_EQ(arc.size(), 8u);
    const double h = 10.0 * 127 / 256;
    const double r = (h * h + 25) / (2 * h);
    EXPECT_NEAR(arc[3].x, 5, 1e-9);
    EXPECT_NEAR(arc[3].y, -h, 1e-9);
    EXPECT_NEAR(arc.back().x, 10, 1e-9);
    EXPECT_NEAR(arc.back().y, 0, 1e-9);
    for (const Up& p : arc)
        EXPECT_NEAR(std::hypot(p.x - 5, p.y - (r - h)), r, 1e-9);

    // A negative bulge bends to the left, and "13" reads triples up to (0,0).
    const std::vector<Up> two = ReadBody("13,(5,0,-64),(5,0,64),(0,0),0");
    ASSERT_EQ(two.size(), 16u);
    EXPECT_GT(two[3].y, 0);
    EXPECT_LT(two[11].y, 0);
    EXPECT_NEAR(two.back().x, 10, 1e-9);
}

TEST(VectFontItems, EveryGlyphStartsFresh)
{
    // Divisor, position stack and skip mark of one glyph do not reach the
    // next one.
    TVectFont f;
    f.LoadFontData(FontWith("*41,1,a\r\n3,2,8,(5,5),5,14,0\r\n*42,1,b\r\n8,(4,6),6,0\r\n"));
    ASSERT_TRUE(f.FontArray[42]);
    const auto& s = f.FontArray[42]->pStroke;
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], (VectFontStroke{4, -6, false}));
    EXPECT_EQ(s[1], (VectFontStroke{0, 0, true}));
}

TEST(VectFontItems, BadArgumentsDropTheGlyphOnly)
{
    TVectFont f;
    f.LoadFontData(
        FontWith("*41,1,a\r\n8,(x,1),0\r\n*42,1,b\r\n3,(2),024,0\r\n*43,1,c\r\n9,(1, 2),(0,0),0\r\n*44,1,d\r\n024,0\r\n"));
    EXPECT_FALSE(f.FontArray[41]);
    EXPECT_FALSE(f.FontArray[42]);
    EXPECT_FALSE(f.FontArray[43]);
    EXPECT_TRUE(f.FontArray[44]);
    EXPECT_TRUE(f.Loaded);
}

TEST(VectFontItems, StrokesBeyondTheGlyphsPlacesAreDropped)
{
    QByteArray body;
    for (int i = 0; i < 1200; ++i)
        body += "010,";
    body += "0";
    const std::vector<Up> s = ReadBody(body);
    ASSERT_EQ(s.size(), std::size_t(VectFontChar::MaxStrokes));
    EXPECT_NEAR(s.back().x, VectFontChar::MaxStrokes, 1e-9);
}

TEST(VectFontFile, HeaderAndCodes)
{
    TVectFont f;
    EXPECT_EQ(f.VectFontMaxX, 100);
    f.LoadFontData("; comment\r\n*0,4,x\r\n21,7,2,0\r\n*300,1,a\r\n024,0\r\n*01FF,1,b\r\n024,0\r\n"
                   "*600,1,c\r\n024,0\r\n*abc,1,d\r\n024,0\r\n*,1,e\r\n024,0\r\n*512,1,f\r\n024,0\r\n");
    EXPECT_EQ(f.VectFontMaxX, 35);
    f.SetGlyphSize(35, 35);
    EXPECT_DOUBLE_EQ(f.xiScale, 1);
    EXPECT_DOUBLE_EQ(f.nuScale, 1);
    EXPECT_DOUBLE_EQ(f.GetAvgGlyphSize(), 35);
    int stored = 0;
    for (int c = 0; c <= 512; ++c)
        stored += f.FontArray[std::size_t(c)] != nullptr;
    EXPECT_EQ(stored, 2);
    EXPECT_TRUE(f.FontArray[300]);
    EXPECT_TRUE(f.FontArray[0x1FF]);

    // A later definition replaces the glyph; glyphs of an earlier load stay.
    f.LoadFontData("*0,4,x\r\n21,7,2,0\r\n*300,1,a\r\n8,(3,0),0\r\n");
    ASSERT_TRUE(f.FontArray[300]);
    EXPECT_EQ(f.FontArray[300]->pStroke.size(), 1u);
    EXPECT_TRUE(f.FontArray[0x1FF]);

    TVectFont g;
    g.LoadFontData("*0,4,x\r\nabove,7\r\n*65,1,a\r\n024,0\r\n");
    EXPECT_EQ(g.VectFontMaxX, 60);
    // A font of no height could not be given a size.
    TVectFont flat;
    flat.LoadFontData("*0,4,x\r\n0,0,2,0\r\n*65,1,a\r\n024,0\r\n");
    EXPECT_EQ(flat.VectFontMaxX, 60);
}

TEST(VectFontFile, LoadedOnlyWithGlyphs)
{
    TVectFont noFile;
    noFile.LoadFont(QStringLiteral("/nonexistent/standard.shp"));
    EXPECT_FALSE(noFile.Loaded);

    // A file that reads but holds no glyph would make every vector text
    // vanish; the texts keep their screen fonts instead.
    TVectFont empty;
    empty.LoadFontData("*0,4,x\r\n21,7,2,0\r\n");
    EXPECT_FALSE(empty.Loaded);
    TVectFont noHeader;
    noHeader.LoadFontData("just text\r\n");
    EXPECT_FALSE(noHeader.Loaded);
    EXPECT_EQ(noHeader.VectFontMaxX, 100);
}

TEST(VectFontFile, GarbageNeverThrows)
{
    // Whatever the bytes, loading ends with a table of sane glyphs.
    QByteArray data = "*0,4,x\r\n21,7,2,0\r\n";
    const char* bodies[] = {"3,0,4,0,8,(1,1),0",      "10,(0FFFFFFFFFF,0FF),0", "11,(1,2,3,4,0FFF),0",
                            "13,(0,5,0),(0,0),0",     "12,(1,1,-0FFFF),0",      "9,(1,1",
                            "8,(",                    "7,-5,7,99999,0",         "6,6,6,6,6,6,0",
                            "5,5,5,5,5,5,5,6,6,6,0", "4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,"
                                                      "4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,"
                                                      "4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,"
                                                      "4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,"
                                                      "4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,"
                                                      "4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,"
                                                      "4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,"
                                                      "4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,"
                                                      "4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,"
                                                      "4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,"
                                                      "4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,"
                                                      "4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,"
                                                      "4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,"
                                                      "4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,4,0FF,"
                                                      "0F0,0F0,0F0,0"};
    int code = 1;
    for (const char* b : bodies)
        data += "*" + QByteArray::number(code++) + ",1,g\r\n" + b + "\r\n";
    TVectFont f;
    f.LoadFontData(data);
    for (const auto& g : f.FontArray) {
        if (!g)
            continue;
        EXPECT_TRUE(std::isfinite(g->Szer) && std::isfinite(g->Wys));
        for (const VectFontStroke& s : g->pStroke)
            EXPECT_TRUE(std::isfinite(s.X) && std::isfinite(s.Y));
    }
    QImage img(50, 50, QImage::Format_RGB32);
    TCanvas canvas(&img);
    f.SetGlyphSize(10, 10);
    QByteArray all;
    for (int c = 1; c < code; ++c)
        all += char(c);
    f.TextOutXY8(canvas, 10, 10, all);
}

// Drawing ----------------------------------------------------------------

class VectFontDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        // "A" is a bar 10 units up from the origin, advance 10; "B" a bar
        // 10 units along. One unit is one pixel at glyph size 10.
        canvas.reset();
        font = TVectFont{};
        font.LoadFontData(FontWith("*041,1,A\r\n1,8,(0,10),2,8,(10,-10),0\r\n"
                                   "*042,1,B\r\n1,8,(10,0),0\r\n"));
        ASSERT_TRUE(font.Loaded);
        font.SetGlyphSize(10, 10);
        image = QImage(120, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&image);
    }
    // The picture of the given canvas lines in the canvas's thin pen.
    static QImage Lines(std::initializer_list<QLine> lines)
    {
        QImage expected(120, 120, QImage::Format_RGB32);
        expected.fill(Qt::white);
        QPainter p(&expected);
        p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        for (const QLine& l : lines)
            p.drawLine(l);
        return expected;
    }
    QImage Drawn()
    {
        canvas.reset();
        return image;
    }
    TVectFont font;
    QImage image;
    std::unique_ptr<TCanvas> canvas;
};

TEST_F(VectFontDraw, Justification)
{
    // H = 10, d = 3: top puts the baseline 13 rows below the point, middle
    // 5, bottom 3 above; right and centre move back by the width.
    struct Case {
        int h, v;
        QLine bar;
    };
    const Case cases[] = {
        {0, 0, QLine(50, 63, 50, 53)}, {1, 0, QLine(45, 63, 45, 53)}, {2, 0, QLine(40, 63, 40, 53)},
        {0, 1, QLine(50, 55, 50, 45)}, {0, 2, QLine(50, 47, 50, 37)},
    };
    for (const Case& c : cases) {
        SetUp();
        font.SetStringJustify(c.h, c.v);
        font.TextOutXY(*canvas, 50, 50, QStringLiteral("A"));
        EXPECT_EQ(Drawn(), Lines({c.bar})) << c.h << "," << c.v;
    }
    // Values outside 0..2 keep the setting.
    font.SetStringJustify(2, 1);
    font.SetStringJustify(7, -1);
    EXPECT_EQ(font.HStringJust, 1);
    EXPECT_EQ(font.VStringJust, 0);
}

TEST_F(VectFontDraw, RotationAdvanceAndUnderline)
{
    // Turned by 90 degrees the text runs up the canvas: the bar of "A"
    // points left, the next glyph starts 10 rows higher. Bottom
    // justification moves the point 3 columns to the left (across the
    // text).
    font.SetStringJustify(0, 2);
    font.SetAngle(90);
    font.TextOutXY(*canvas, 60, 60, QStringLiteral("AB"));
    EXPECT_EQ(Drawn(), Lines({QLine(57, 60, 47, 60), QLine(57, 50, 57, 40)}));

    // The underline lies 0.3 x the height of "A" below the baseline under
    // every glyph.
    SetUp();
    font.SetStringJustify(0, 2);
    font.Underline = true;
    font.TextOutXY(*canvas, 50, 50, QStringLiteral("AA"));
    EXPECT_EQ(Drawn(), Lines({QLine(50, 47, 50, 37), QLine(50, 50, 60, 50), QLine(60, 47, 60, 37),
                              QLine(60, 50, 70, 50)}));
}

TEST_F(VectFontDraw, Metrics)
{
    EXPECT_DOUBLE_EQ(font.GlyphHeight('A'), 10);
    EXPECT_DOUBLE_EQ(font.GlyphWidth('A'), 10);
    // A printable character the font lacks keeps a place in the text.
    const double box = font.GlyphWidth('Z');
    EXPECT_GT(box, 2);
    EXPECT_LT(box, 10);
    EXPECT_DOUBLE_EQ(font.TextWidth(QStringLiteral("ABZ")), 20 + box);
    EXPECT_DOUBLE_EQ(font.GlyphWidth(7), 0);
    EXPECT_DOUBLE_EQ(font.TextHeight(QStringLiteral("A")), 18);
    EXPECT_DOUBLE_EQ(font.TextHeight(QStringLiteral("long text")), 18);

    // Without "A" the height is 0 and the pen 1 wide.
    TVectFont noA;
    noA.LoadFontData(FontWith("*042,1,B\r\n1,8,(10,0),0\r\n"));
    noA.SetGlyphSize(200, 200);
    EXPECT_EQ(noA.TextHeight(QStringLiteral("B")), 0);
    canvas->Pen.Width = 7;
    noA.TextOutXY(*canvas, 5, 5, QStringLiteral("B"));
    EXPECT_EQ(canvas->Pen.Width, 1);
    font.SetGlyphSize(100, 100);
    font.TextOutXY(*canvas, 5, 5, QStringLiteral("B"));
    EXPECT_EQ(canvas->Pen.Width, 12); // Near(180 / 15)
}

TEST_F(VectFontDraw, SubshapeDrawsLikeItsGlyph)
{
    // "7,65" copies "A" into another glyph upright, advance included.
    TVectFont f;
    f.LoadFontData(FontWith("*041,1,A\r\n1,8,(3,10),8,(3,-10),2,8,(2,0),0\r\n*061,1,a\r\n7,65,0\r\n"));
    f.SetGlyphSize(40, 40);
    ASSERT_TRUE(f.FontArray[0x61]);
    EXPECT_EQ(f.FontArray[0x61]->pStroke, f.FontArray[0x41]->pStroke);
    EXPECT_DOUBLE_EQ(f.FontArray[0x61]->Szer, f.FontArray[0x41]->Szer);
    EXPECT_DOUBLE_EQ(f.FontArray[0x61]->Wys, f.FontArray[0x41]->Wys);
    f.TextOutXY(*canvas, 20, 20, QStringLiteral("A"));
    const QImage a = Drawn();
    SetUp();
    f.TextOutXY(*canvas, 20, 20, QStringLiteral("a"));
    EXPECT_EQ(Drawn(), a);
    int ink = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ink += a.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(ink, 40) << "the glyph is drawn at all";
}

TEST_F(VectFontDraw, MissingCharacterDrawsABoxAndAdvances)
{
    // "Z" is not in the font: a small box stands in its place, and the
    // "B" after it starts past the box.
    font.SetStringJustify(0, 2);
    font.TextOutXY(*canvas, 20, 60, QStringLiteral("Z"));
    const int afterBox = canvas->PenPos.x();
    font.TextOutXY(*canvas, 20, 100, QStringLiteral("ZB"));
    const QImage drawn = Drawn();
    EXPECT_GT(afterBox, 22);
    QRect ink;
    for (int y = 40; y < 70; ++y)
        for (int x = 0; x < 120; ++x)
            if (drawn.pixel(x, y) != qRgb(255, 255, 255))
                ink = ink.united(QRect(x, y, 1, 1));
    ASSERT_FALSE(ink.isNull()) << "the box leaves ink";
    EXPECT_GE(ink.left(), 20);
    EXPECT_LE(ink.right(), afterBox);
    EXPECT_GE(ink.height(), 3);
    EXPECT_GE(ink.width(), 3);
    // The bar of "B" runs along its baseline (3 rows above the point) from
    // the end of the box.
    EXPECT_NE(drawn.pixel(afterBox + 1, 97), qRgb(255, 255, 255));
    EXPECT_NE(drawn.pixel(afterBox + 9, 97), qRgb(255, 255, 255));
    EXPECT_EQ(drawn.pixel(afterBox + 11, 97), qRgb(255, 255, 255));

    // Control characters are not characters of the text: no box, no room.
    SetUp();
    font.SetStringJustify(0, 2);
    font.TextOutXY8(*canvas, 20, 60, QByteArray("\x01\x1f"));
    EXPECT_EQ(canvas->PenPos, QPoint(20, 60 - 3));
    EXPECT_EQ(Drawn(), Lines({}));
}

// The shipped font ------------------------------------------------------------

class VectFontShipped : public ::testing::Test {
protected:
    void SetUp() override
    {
        font.LoadFont(BinaryPath(QStringLiteral("bin/SYMBOLE/standard.shp")));
        ASSERT_TRUE(font.Loaded);
    }
    TVectFont font;
};

TEST_F(VectFontShipped, MatchesTheHersheySource)
{
    const QString jhf = QStringLiteral("/usr/share/hershey-fonts/rowmans.jhf");
    if (!HaveProgram(QStringLiteral("python3")) || !QFile::exists(jhf))
        GTEST_SKIP() << "python3 or hershey-fonts-data missing";
    int exitCode = -1;
    const QByteArray out =
        RunCommand(QStringLiteral("python3"), {SourcePath(QStringLiteral("tests/document/fonts/jhf_oracle.py")), jhf},
                   QByteArray(), &exitCode);
    ASSERT_EQ(exitCode, 0);

    using Seg = std::array<int, 4>;
    const auto segments = [](const VectFontChar& g) {
        std::vector<Seg> s;
        double px = 0, py = 0;
        for (const VectFontStroke& k : g.pStroke) {
            if (!k.PenUp && (k.X != px || k.Y != py))
                s.push_back(Seg{int(std::lround(px)), int(std::lround(py)), int(std::lround(k.X)), int(std::lround(k.Y))});
            px = k.X;
            py = k.Y;
        }
        std::sort(s.begin(), s.end());
        return s;
    };

    int glyphs = 0;
    const QList<QByteArray> lines = out.trimmed().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> f = line.simplified().split(' ');
        ASSERT_GE(f.size(), 2);
        const int code = f[0].toInt();
        const double advance = f[1].toDouble();
        std::vector<Seg> want;
        for (qsizetype i = 2; i + 3 < f.size(); i += 4)
            want.push_back(Seg{f[i].toInt(), f[i + 1].toInt(), f[i + 2].toInt(), f[i + 3].toInt()});
        std::sort(want.begin(), want.end());
        const VectFontChar* g = font.FontArray[std::size_t(code)].get();
        ASSERT_TRUE(g) << "no glyph for code " << code;
        ++glyphs;
        EXPECT_DOUBLE_EQ(g->Szer, advance) << code;
        const std::vector<Seg> got = segments(*g);
        if (code < 127) {
            EXPECT_EQ(got, want) << "glyph " << code;
        } else {
            // A letter with a mark: its base letter and the mark beside it.
            EXPECT_TRUE(std::includes(got.begin(), got.end(), want.begin(), want.end())) << "glyph " << code;
            EXPECT_GT(got.size(), want.size()) << "glyph " << code;
        }
    }
    EXPECT_EQ(glyphs, 94 + 80);
    ASSERT_TRUE(font.FontArray[' ']);
    EXPECT_GT(font.FontArray[' ']->Szer, 0);
    EXPECT_EQ(font.VectFontMaxX, 35);
}

TEST_F(VectFontShipped, IsWhatTheToolMakes)
{
    // The committed font is the tool's output for the installed Hershey
    // data, byte for byte, acknowledgement included.
    const QString jhf = QStringLiteral("/usr/share/hershey-fonts/rowmans.jhf");
    if (!QFile::exists(jhf))
        GTEST_SKIP() << "hershey-fonts-data missing";
    TempHome home;
    const QString out = home.File(QStringLiteral("standard.shp"));
    int exitCode = -1;
    RunCommand(BinaryPath(QStringLiteral("bin/shxgen")), {jhf, out}, QByteArray(), &exitCode);
    ASSERT_EQ(exitCode, 0);
    QFile made(out), shipped(SourcePath(QStringLiteral("data/SYMBOLE/standard.shp")));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly) && shipped.open(QIODevice::ReadOnly));
    const QByteArray bytes = shipped.readAll();
    EXPECT_EQ(made.readAll(), bytes);
    EXPECT_TRUE(bytes.startsWith(";;"));
    EXPECT_TRUE(bytes.contains("Dr. A. V. Hershey"));
    EXPECT_TRUE(bytes.contains("James Hurt"));
}

// Windows-1250 codes the font must draw: every printable character of the
// code page (the soft hyphen shows as a hyphen).
std::vector<int> PrintableCodes()
{
    std::vector<int> codes;
    for (int c = 32; c <= 255; ++c)
        if (cp1250::toUnicode(static_cast<unsigned char>(c)).isPrint() || c == 0xAD)
            codes.push_back(c);
    return codes;
}

// The pixels one character paints alone, at a glyph size of 35 (one font
// unit a pixel), starting at (40, 60) on its baseline; and the pen's
// advance.
QImage CharacterPicture(TVectFont& font, int code, int* advance)
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    font.SetGlyphSize(35, 35);
    font.SetAngle(0);
    font.SetStringJustify(0, 2);
    font.Underline = false;
    font.TextOutXY8(canvas, 40, 60, QByteArray(1, char(code)));
    *advance = canvas.PenPos.x() - 40;
    return image;
}

TEST_F(VectFontShipped, EveryPrintableCharacterLeavesInkAndAdvances)
{
    const std::vector<int> codes = PrintableCodes();
    ASSERT_EQ(codes.size(), 218u) << "95 ASCII and 123 more characters of the code page";
    std::map<QByteArray, int> seen;
    for (const int code : codes) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(font.FontArray[std::size_t(code)]) << "a glyph of its own, not the box";
        int advance = 0;
        const QImage pic = CharacterPicture(font, code, &advance);
        EXPECT_GE(advance, 4);
        QRect ink;
        for (int y = 0; y < pic.height(); ++y)
            for (int x = 0; x < pic.width(); ++x)
                if (pic.pixel(x, y) != qRgb(255, 255, 255))
                    ink = ink.united(QRect(x, y, 1, 1));
        const bool blank = QChar(cp1250::toUnicode(static_cast<unsigned char>(code))).isSpace();
        if (blank) {
            EXPECT_TRUE(ink.isNull());
            continue;
        }
        ASSERT_FALSE(ink.isNull()) << "no ink";
        // The ink stays in its own place: within the advance (a pen's width
        // of slack) and between the accents' height and the descenders (the
        // baseline lies 6 rows above the point, capitals are 21 rows high).
        EXPECT_GE(ink.left(), 40 - 2);
        EXPECT_LE(ink.right(), 40 + advance + 2);
        EXPECT_GE(ink.top(), 54 - 30);
        EXPECT_LE(ink.bottom(), 54 + 9);
        // No two characters share a drawing, except those that are the same
        // sign in two places of the code page, and capital I and small l,
        // which the Hershey font draws as the same stroke (with an acute,
        // too).
        const QByteArray key(reinterpret_cast<const char*>(pic.constBits()), pic.sizeInBytes());
        const auto [it, fresh] = seen.emplace(key, code);
        static const std::set<std::pair<int, int>> alike = {{'\'', 0x92}, {'`', 0x91}, {',', 0x82}, {'-', 0xAD}, {'I', 'l'}, {0xCD, 0xE5}};
        if (!fresh) {
            EXPECT_TRUE(alike.count({it->second, code})) << "draws like " << it->second;
        }
    }
}

TEST_F(VectFontShipped, UndefinedCodesDrawTheBox)
{
    // Bytes with no character in the code page come through the codec
    // unchanged; the text still shows that something is there.
    int advance = 0;
    const QImage pic = CharacterPicture(font, 0x81, &advance);
    EXPECT_FALSE(font.FontArray[0x81]);
    EXPECT_GE(advance, 10);
    int ink = 0;
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            ink += pic.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(ink, 30);
}

TEST_F(VectFontShipped, TextsOfTheSurveyorDraw)
{
    // Each of these texts is exactly as wide as its characters drawn one
    // by one, and none of its characters is missing from the font.
    font.SetGlyphSize(35, 35);
    for (const char* text : {"90°", "±0.05", "§ 12", "„Działka 12/3”", "2×3", "1–2 — 3…", "5 µm", "čřšžőűäöüß",
                             "«ŤĎĽ»", "©®™‰¤¦¬·÷†‡•"}) {
        const QString s = QString::fromUtf8(text);
        const QByteArray bytes = cp1250::encode(s);
        ASSERT_EQ(cp1250::decode(bytes), s) << text;
        double sum = 0;
        for (const char c : bytes) {
            EXPECT_TRUE(font.FontArray[static_cast<unsigned char>(c)]) << text << " " << int(static_cast<unsigned char>(c));
            sum += font.GlyphWidth(static_cast<unsigned char>(c));
        }
        EXPECT_DOUBLE_EQ(font.TextWidth(s), sum) << text;
        EXPECT_GT(sum, 0) << text;
    }
}

TEST_F(VectFontShipped, FontSheetForAPerson)
{
    // Every code 32..255 in a grid of 16 columns, the row's first code
    // written in the margin, the baseline and the advance marked in grey:
    // a person looks at the picture to see that the glyphs look right.
    const int cell = 64, margin = 64;
    QImage sheet(margin + 16 * cell, 14 * cell + 16, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        TCanvas canvas(&sheet);
        for (int code = 32; code <= 255; ++code) {
            const int row = (code - 32) / 16, col = (code - 32) % 16;
            const int x = margin + col * cell + 12, y = row * cell + 44;
            canvas.Pen.Color = RGBColor(200, 200, 200);
            canvas.Pen.Width = 1;
            canvas.MoveTo(x - 4, y);
            canvas.LineTo(x + cell - 16, y);
            canvas.Pen.Color = RGBColor(0, 0, 0);
            font.SetGlyphSize(35, 35);
            font.SetAngle(0);
            font.SetStringJustify(0, 2);
            font.TextOutXY8(canvas, x, y, QByteArray(1, char(code)));
            const int advance = canvas.PenPos.x();
            canvas.Pen.Color = RGBColor(200, 200, 200);
            canvas.Pen.Width = 1;
            canvas.MoveTo(advance, y - 30);
            canvas.LineTo(advance, y + 6);
            if (col == 0) {
                canvas.Pen.Color = RGBColor(0, 0, 160);
                font.SetGlyphSize(18, 18);
                font.TextOutXY8(canvas, 6, y, QByteArray::number(code, 16).toUpper());
            }
        }
    }
    const QString path = BinaryPath(QStringLiteral("font_sheet.png"));
    QFile::remove(path);
    ASSERT_TRUE(sheet.save(path)) << qPrintable(path);
    EXPECT_TRUE(QFile::exists(path));
    std::printf("font sheet: %s\n", qPrintable(path));
}

TEST_F(VectFontShipped, EveryPolishLetterHasItsOwnGlyph)
{
    // The letters reach the font through the code page.
    const QString letters = QStringLiteral("ĄąĆćĘęŁłŃńÓóŚśŹźŻż");
    const QByteArray bytes = cp1250::encode(letters);
    ASSERT_EQ(bytes.size(), 18);
    for (const char c : bytes)
        EXPECT_TRUE(font.FontArray[static_cast<unsigned char>(c)]) << int(static_cast<unsigned char>(c));
    font.SetGlyphSize(35, 35);
    EXPECT_GT(font.TextWidth(letters), 0);
    EXPECT_DOUBLE_EQ(font.TextWidth(QStringLiteral("Ż")), font.TextWidth(QStringLiteral("Z")));
}

TEST_F(VectFontShipped, CentredAndTurnedTextOnPixels)
{
    // "HH" centred on a point lies symmetrically about it; turned by 90
    // degrees the same text stands upright about the same point.
    QImage image(200, 200, QImage::Format_RGB32);
    const auto inkOf = [&](double angle) {
        image.fill(Qt::white);
        {
            TCanvas canvas(&image);
            font.SetGlyphSize(70, 70);
            font.SetAngle(angle);
            font.SetStringJustify(1, 1);
            font.TextOutXY(canvas, 100, 100, QStringLiteral("HH"));
        }
        QRect r;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    r = r.isNull() ? QRect(x, y, 1, 1) : r.united(QRect(x, y, 1, 1));
        return r;
    };
    const QRect flat = inkOf(0);
    // Width of "HH": 2 x 22 units = 88 pixels, ink 4 units in from each
    // end; the capitals are 21 units = 42 pixels high; the pen is 5 wide
    // (the text height 42 x 1.8 / 15).
    EXPECT_NEAR(flat.center().x(), 100, 2);
    EXPECT_NEAR(flat.center().y(), 100, 2);
    EXPECT_NEAR(flat.width(), 88 - 16 + 5, 2);
    EXPECT_NEAR(flat.height(), 42 + 5, 2);
    const QRect turned = inkOf(90);
    EXPECT_NEAR(turned.center().x(), 100, 2);
    EXPECT_NEAR(turned.center().y(), 100, 2);
    EXPECT_NEAR(turned.width(), flat.height(), 2);
    EXPECT_NEAR(turned.height(), flat.width(), 2);
}

TEST_F(VectFontShipped, PixelsSetDirectlyAreThoseTheLinesPaint)
{
    // On an image of 32-bit pixels glyphs are painted from their cached
    // pixels; on any other surface their lines are drawn. Both give the
    // same picture, for small glyphs and for glyphs too large to cache.
    const QString text = QString::fromUtf8("Zażółć gęślą jaźń 0123 #%&");
    for (const double size : {9.0, 14.0, 35.0, 240.0}) {
        for (const double angle : {0.0, 30.0, -90.0}) {
            for (const bool underline : {false, true}) {
                QImage direct(400, 400, QImage::Format_RGB32), lines(400, 400, QImage::Format_RGB888);
                for (QImage* img : {&direct, &lines}) {
                    img->fill(Qt::white);
                    TCanvas canvas(img);
                    canvas.Pen.Color = RGBColor(10, 100, 200);
                    font.SetGlyphSize(size, size);
                    font.SetAngle(angle);
                    font.SetStringJustify(1, 1);
                    font.Underline = underline;
                    font.TextOutXY(canvas, 200, 200, text);
                    font.TextOutXY(canvas, -20, 390, text); // partly off the surface
                }
                EXPECT_EQ(direct, lines.convertToFormat(QImage::Format_RGB32))
                    << size << " " << angle << " " << underline;
            }
        }
    }
}

} // namespace

TEST(VectFontFile, GlyphsWiderThanAnyPictureKeepThePenInRange)
{
    // Found by the font fuzzer: glyphs so wide that a string of them carries
    // the pen past the int range; drawing clamps the pen instead of letting
    // its position wrap. And a glyph whose strokes reach the end of the int
    // range, whose outline box must not wrap when it is measured for its
    // picture (the sanitizers of the test build stop at such a wrap).
    for (const char* name : {"font-pen-carried-past-the-int-range.fnt", "font-glyph-at-the-end-of-the-int-range.fnt"}) {
        SCOPED_TRACE(name);
        QFile file(SourcePath(QStringLiteral("tests/document/fixtures/fuzz/") + QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TVectFont f;
        f.LoadFontData(file.readAll());
        ASSERT_TRUE(f.Loaded);
        QByteArray all;
        for (int c = 1; c < 256; ++c)
            all.append(char(c));
        QImage image(200, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        TCanvas canvas(&image);
        for (const auto& [size, angle, underline] : {std::tuple{10.0, 0.0, false}, std::tuple{24.0, 33.0, true}}) {
            f.SetGlyphSize(size, size);
            f.SetAngle(angle);
            f.Underline = underline;
            f.TextOutXY8(canvas, 5, 60, all);
            EXPECT_LE(std::abs(f.VectFontX), T_Viewport::PixelLimit);
            EXPECT_LE(std::abs(f.VectFontY), T_Viewport::PixelLimit);
        }
    }
}
