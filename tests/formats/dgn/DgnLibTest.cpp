// Our design-file library: the number encodings of the format, Radix-50
// names, and a reader that never trusts the counts a file gives.
#include "formats/dgn/DgnLib.h"
#include "formats/dgn/DgnWriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

QByteArray Bytes(std::initializer_list<int> b)
{
    QByteArray a;
    for (int v : b)
        a.append(char(v));
    return a;
}

QByteArray VaxD(double x)
{
    QByteArray a(8, '\0');
    DoubleToVaxD(x, reinterpret_cast<unsigned char*>(a.data()));
    return a;
}

struct Elements {
    DGNHandle h = nullptr;
    std::vector<std::unique_ptr<TDgnElement>> all;
    explicit Elements(const QByteArray& bytes)
    {
        h = DGNOpenBuffer(bytes);
        if (!h)
            return;
        while (TDgnElement* e = DGNReadElement(h))
            all.emplace_back(e);
    }
    ~Elements() { DGNClose(h); }
};

} // namespace

TEST(DgnLib, VaxDFloatsOfTheFormat)
{
    EXPECT_EQ(VaxD(0.0), QByteArray(8, '\0'));
    EXPECT_EQ(VaxD(1.0), Bytes({0x80, 0x40, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(VaxD(-1.0), Bytes({0x80, 0xc0, 0, 0, 0, 0, 0, 0}));
    // 100000 is 0.762939453125 x 2^17: exponent 145, fraction 0x43 in the
    // first word (as GDAL's writer stores a global origin of 1000 m at 100
    // units to the metre).
    EXPECT_EQ(VaxD(100000.0), Bytes({0xc3, 0x48, 0x00, 0x50, 0, 0, 0, 0}));
    for (double v : {0.5, 3.0, -123456.789, 5.5e-20, 1.0e35, 300000.25, 1.0 / 3})
        EXPECT_EQ(VaxDToDouble(reinterpret_cast<const unsigned char*>(VaxD(v).constData())), v) << v;
}

TEST(DgnLib, RealsBeyondTheVaxRangeAreClamped)
{
    const QByteArray big = VaxD(1e300);
    const double back = VaxDToDouble(reinterpret_cast<const unsigned char*>(big.constData()));
    EXPECT_GT(back, 1e38);
    EXPECT_TRUE(std::isfinite(back));
    EXPECT_EQ(VaxD(1e-300), QByteArray(8, '\0'));
    EXPECT_LT(VaxDToDouble(reinterpret_cast<const unsigned char*>(VaxD(-1e300).constData())), -1e38);
}

TEST(DgnLib, MiddleEndianIntegersAndTheUorClamp)
{
    unsigned char p[4];
    StoreMiddleEndian32(p, 0x11223344);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(p), 4), Bytes({0x22, 0x11, 0x44, 0x33}));
    EXPECT_EQ(ReadMiddleEndian32(p), 0x11223344);
    StoreMiddleEndian32(p, -2);
    EXPECT_EQ(ReadMiddleEndian32(p), -2);
    // Centimetres at a global origin of 0; halves go to the even neighbour.
    EXPECT_EQ(PointToUor(3000.0, 0, 0.01), 300000);
    EXPECT_EQ(PointToUor(0.025, 0, 0.01), 2);
    EXPECT_EQ(PointToUor(0.035, 0, 0.01), 4);
    EXPECT_EQ(PointToUor(3e7, 0, 0.01), 2147483647);
    EXPECT_EQ(PointToUor(-3e7, 0, 0.01), -2147483647);
    EXPECT_EQ(PointToUor(10, 5, 0.01), 1500);
}

TEST(DgnLib, Radix50Names)
{
    unsigned char w[4];
    Ascii2Rad50("PNN", w);
    // P=16, N=14: 16*1600 + 14*40 + 14.
    EXPECT_EQ(ReadInt16(w), 16 * 1600 + 14 * 40 + 14);
    EXPECT_EQ(ReadInt16(w + 2), 0);
    EXPECT_EQ(Rad50ToAscii(w), QByteArray("PNN"));
    Ascii2Rad50("a1.$9z", w);
    EXPECT_EQ(Rad50ToAscii(w), QByteArray("A1.$9Z"));
    // Outside the set: blanks.
    Ascii2Rad50("B-K#Q", w);
    EXPECT_EQ(Rad50ToAscii(w), QByteArray("B K Q"));
    Ascii2Rad50("ABCDEFGH", w);
    EXPECT_EQ(Rad50ToAscii(w), QByteArray("ABCDEF"));
}

TEST(DgnLib, TheSeedReadsBackWithItsPrototypes)
{
    Elements e(MakeSeedDgn());
    ASSERT_NE(e.h, nullptr);
    EXPECT_EQ(e.h->sub_per_master, 100);
    EXPECT_EQ(e.h->uor_per_sub, 1);
    EXPECT_TRUE(e.h->got_color_table);
    std::vector<int> types;
    for (const auto& el : e.all)
        types.push_back(el->type);
    EXPECT_EQ(types, (std::vector<int>{9, 8, 10, 5, 2, 4, 6, 16, 15, 17}));
    int fill = -1;
    EXPECT_TRUE(DGNGetShapeFillInfo(e.h, e.all[8].get(), fill));
    EXPECT_EQ(fill, 0);
    EXPECT_FALSE(DGNGetShapeFillInfo(e.h, e.all[5].get(), fill));
    EXPECT_EQ(e.all[9]->text, QByteArray("TEXT"));
}

TEST(DgnLib, TheReaderNeverReadsPastAnElement)
{
    const QByteArray seed = MakeSeedDgn();
    Elements whole(seed);
    ASSERT_EQ(whole.all.size(), 10u);
    const qint64 lineAt = whole.all[5]->offset;
    const qint64 lineSize = whole.all[5]->raw.size();

    // A vertex count far beyond the element: only what it holds is read.
    QByteArray big = seed;
    big[int(lineAt) + 36] = char(0xff);
    big[int(lineAt) + 37] = char(0x7f);
    Elements many(big);
    ASSERT_EQ(many.all.size(), 10u);
    EXPECT_EQ(many.all[5]->vertices.size(), 2u);

    // A text whose character count passes its end.
    QByteArray text = seed;
    text[int(whole.all[9]->offset) + 58] = char(200);
    Elements t(text);
    ASSERT_EQ(t.all.size(), 10u);
    EXPECT_EQ(t.all[9]->text.size(), 4);

    // A line string shorter than its fixed part is passed over; the rest
    // is read.
    QByteArray shortLine = seed;
    shortLine[int(lineAt) + 2] = char(16); // 36 bytes
    shortLine[int(lineAt) + 3] = 0;
    shortLine.remove(int(lineAt) + 36, int(lineSize) - 36);
    Elements s(shortLine);
    ASSERT_EQ(s.all.size(), 9u);
    EXPECT_EQ(s.all[5]->type, DGNT_SHAPE);

    // A word count running past the end of the file ends the reading.
    QByteArray cut = seed.left(int(lineAt) + 20);
    Elements c(cut);
    EXPECT_EQ(c.all.size(), 5u);

    // Not a design file, or nothing at all.
    EXPECT_EQ(DGNOpenBuffer(QByteArray(3000, 'x')), nullptr);
    EXPECT_EQ(DGNOpenBuffer(QByteArray()), nullptr);
    EXPECT_EQ(DGNOpen(QStringLiteral("/nonexistent/none.dgn"), 0), nullptr);
}

TEST(DgnLib, ArcsStrokeOntoTheirEllipse)
{
    TDgnElement arc;
    arc.stype = DGNST_ARC;
    arc.type = DGNT_ARC;
    arc.origin_x = 100;
    arc.origin_y = 200;
    arc.primary_axis = 10;
    arc.secondary_axis = 5;
    arc.rotation = 90;
    arc.startang = 0;
    arc.sweepang = 180;
    TDgnPoint p[90];
    ASSERT_TRUE(DGNStrokeArc(nullptr, &arc, 90, p));
    // Turned a quarter: the primary axis runs north.
    EXPECT_NEAR(p[0].x, 100, 1e-9);
    EXPECT_NEAR(p[0].y, 210, 1e-9);
    EXPECT_NEAR(p[89].x, 100, 1e-9);
    EXPECT_NEAR(p[89].y, 190, 1e-9);
    for (const TDgnPoint& q : p) {
        // Back in the ellipse's frame, every point is on it.
        const double u = (q.y - 200), v = -(q.x - 100);
        EXPECT_NEAR(u * u / 100 + v * v / 25, 1, 1e-9);
    }
    TDgnElement line;
    line.stype = DGNST_MULTIPOINT;
    EXPECT_FALSE(DGNStrokeArc(nullptr, &line, 90, p));
    // A curve needs its two end tangents on either side.
    line.type = DGNT_CURVE;
    line.vertices.resize(5);
    EXPECT_FALSE(DGNStrokeCurve(nullptr, &line, 90, p));
    line.vertices = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 0}, {5, 0}, {6, 0}};
    ASSERT_TRUE(DGNStrokeCurve(nullptr, &line, 90, p));
    EXPECT_NEAR(p[0].x, 2, 1e-9);
    EXPECT_NEAR(p[89].x, 4, 1e-9);
}
