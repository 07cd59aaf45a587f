// The dash-pattern drawer: element positions along the raster line, the
// carry of a cut dash or gap into the next segment, bad and degenerate
// patterns, the pen width rule and the signature hand-over.
#include "document/render/Canvas.h"
#include "document/render/LineStyle.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// One pattern unit is one pixel: pixel sizes of 0.1 mm and zoom 1.
constexpr double PS = 0.0001;
constexpr int kRow = 10;

class DashPatternTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        canvas.reset();
        image = QImage(400, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&image);
        PatternRemainder = 0;
    }
    void TearDown() override
    {
        canvas.reset();
        PatternRemainder = 0;
        SetLineSignatureDrawer(nullptr);
    }
    bool Segment(int x1, int x2, const QString& pattern, double width = 0)
    {
        const QPoint a(x1, kRow), b(x2, kRow);
        return DrawPatternSegment(a, a, b, b, 0, pattern, width, PS, PS, 1, *canvas);
    }
    // The row as '#' (drawn) and '.' (background) from column 0 to To-1.
    std::string RowText(int To)
    {
        canvas.reset(); // ends painting
        std::string s;
        for (int x = 0; x < To; ++x)
            s += image.pixelColor(x, kRow) == QColor(Qt::white) ? '.' : '#';
        return s;
    }
    // Expected row text from drawn spans [from, to).
    static std::string Spans(int To, std::initializer_list<std::pair<int, int>> spans)
    {
        std::string s(std::size_t(To), '.');
        for (const auto& [a, b] : spans)
            for (int x = a; x < b; ++x)
                s[std::size_t(x)] = '#';
        return s;
    }

    QImage image;
    std::unique_ptr<TCanvas> canvas;
};

// Literal Bresenham stepping from A, the definition WalkLine's closed form
// must agree with.
QPoint SteppedWalk(QPoint A, QPoint B, double Dist)
{
    const int sx = A.x() < B.x() ? 1 : -1, sy = A.y() < B.y() ? 1 : -1;
    const int ax = std::abs(B.x() - A.x()), ay = std::abs(B.y() - A.y());
    const double L = std::sqrt(double(ax) * ax + double(ay) * ay);
    QPoint p = A;
    long long n, e, straight, diagonal;
    const bool xMajor = ay < ax;
    if (xMajor) {
        n = (long long)std::trunc(Dist * ax / L);
        e = 2LL * ay - ax;
        straight = 2LL * ay;
        diagonal = 2LL * (ay - ax);
    } else {
        n = (long long)std::trunc(Dist * ay / L);
        e = 2LL * ax - ay;
        straight = 2LL * ax;
        diagonal = 2LL * (ax - ay);
    }
    for (long long i = 0; i < n + 1; ++i) {
        if (xMajor)
            p.rx() += sx;
        else
            p.ry() += sy;
        if (e >= 0) {
            e += diagonal;
            if (xMajor)
                p.ry() += sy;
            else
                p.rx() += sx;
        } else {
            e += straight;
        }
    }
    return p;
}

TEST_F(DashPatternTest, WalkLineAgreesWithBresenhamStepping)
{
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> coord(-60, 60);
    std::uniform_real_distribution<double> frac(0, 1.1);
    for (int i = 0; i < 3000; ++i) {
        const QPoint a(coord(gen), coord(gen)), b(coord(gen), coord(gen));
        if (a == b)
            continue;
        const double L = std::hypot(b.x() - a.x(), b.y() - a.y());
        const double d = frac(gen) * L;
        ASSERT_EQ(WalkLine(a, b, d), SteppedWalk(a, b, d)) << a.x() << "," << a.y() << " " << b.x() << ","
                                                          << b.y() << " " << d;
    }
    // Diagonals step along Y first (equal axes are not X-major).
    EXPECT_EQ(WalkLine(QPoint(0, 0), QPoint(5, 5), 0), QPoint(1, 1));
    EXPECT_EQ(WalkLine(QPoint(0, 0), QPoint(10, 0), 10), QPoint(11, 0));
}

TEST_F(DashPatternTest, ElementsAndCarryAcrossVertices)
{
    struct Case {
        const char* what;
        QString pattern;
        std::vector<std::pair<int, int>> segments;
        std::string expected;
        double carried; // PatternRemainder after the last segment
    };
    const std::vector<Case> cases = {
        {"25: ends exactly at the end", QStringLiteral("10 -5"), {{0, 25}},
         Spans(30, {{0, 11}, {16, 26}}), 0},
        {"25 then 10: the next segment starts afresh", QStringLiteral("10 -5"), {{0, 25}, {25, 35}},
         Spans(40, {{0, 11}, {16, 26}, {25, 36}}), 0},
        {"22 then 30: the cut dash goes on", QStringLiteral("10 -5"), {{0, 22}, {22, 52}},
         Spans(60, {{0, 11}, {16, 22}, {22, 26}, {31, 41}, {46, 52}}), 3},
        {"13 then 30: the cut gap goes on", QStringLiteral("10 -5"), {{0, 13}, {13, 43}},
         Spans(50, {{0, 11}, {16, 26}, {31, 41}}), -2},
        {"leading blank", QStringLiteral(" 7 -7"), {{0, 30}}, Spans(32, {{0, 8}, {15, 22}, {29, 30}}), 5},
        {"trailing blank", QStringLiteral("7 -7 "), {{0, 30}}, Spans(32, {{0, 8}, {15, 22}, {29, 30}}), 5},
        {"blanks between words", QStringLiteral("7    -7"), {{0, 30}}, Spans(32, {{0, 8}, {15, 22}, {29, 30}}), 5},
        {"odd number of words", QStringLiteral("30 -20 30"), {{0, 100}},
         Spans(102, {{0, 31}, {51, 81}, {81, 100}}), 10},
        {"empty pattern: a plain line", QString(), {{0, 25}}, Spans(30, {{0, 25}}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (const auto& [a, b] : c.segments)
            EXPECT_TRUE(Segment(a, b, c.pattern));
        EXPECT_NEAR(PatternRemainder, c.carried, 1e-9);
        EXPECT_EQ(RowText(int(c.expected.size())), c.expected);
    }
}

TEST_F(DashPatternTest, BadAndDegeneratePatterns)
{
    struct Case {
        const char* what;
        QString pattern;
        bool result;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"decimal comma in the first word", QStringLiteral("7,5 -7"), false, Spans(40, {})},
        {"letter after two words", QStringLiteral("7 -7 x"), false, Spans(40, {{0, 8}})},
        {"blanks only", QStringLiteral("   "), false, Spans(40, {})},
        {"all zero: empty gaps only", QStringLiteral("0"), true, Spans(40, {})},
        {"all zero, several words", QStringLiteral("0 -0 0"), true, Spans(40, {})},
        {"number too large", QStringLiteral("99999999999"), false, Spans(40, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        EXPECT_EQ(Segment(0, 30, c.pattern), c.result);
        EXPECT_EQ(RowText(40), c.expected);
    }
    // Coincident ends draw nothing on the pattern path.
    SetUp();
    EXPECT_TRUE(Segment(5, 5, QStringLiteral("10 -5")));
    EXPECT_EQ(RowText(20), Spans(20, {}));
}

TEST_F(DashPatternTest, PenWidthFromTheLineWidth)
{
    struct Case {
        double width, enlargement;
        int expected;
    };
    // k = Trunc(Width / Enlargement) - 1: k >= 1 gives k, 0 gives 1 and a
    // negative k keeps the width the pen had (7 here).
    const Case cases[] = {{3.9, 1, 2}, {1.5, 1, 1}, {0.5, 1, 7}, {12, 2, 5}, {12, 4, 2}, {0, 1, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        canvas->Pen.Width = 7;
        canvas->Pen.Mode = pmNotXor;
        const QPoint a(0, kRow), b(30, kRow);
        DrawPatternSegment(a, a, b, b, 0, QStringLiteral("10 -5"), c.width, PS, PS, c.enlargement, *canvas);
        EXPECT_EQ(canvas->Pen.Width, c.expected);
        EXPECT_EQ(canvas->Pen.Mode, pmCopy);
    }
}

TEST_F(DashPatternTest, LongZoomedSegmentKeepsItsPhase)
{
    // A segment two billion pixels long, mostly off the canvas: the visible
    // dashes lie where the pattern counted from A puts them, and the carry
    // left at B is that of the whole length.
    const int ax = -1000000005;
    const QPoint a(ax, kRow), b(1000000000, kRow);
    EXPECT_TRUE(DrawPatternSegment(a, a, b, b, 0, QStringLiteral("10 -5"), 0, PS, PS, 1, *canvas));
    // Dash k covers [A + 15k + 1, A + 15k + 11) for k >= 1.
    std::string expected;
    for (int x = 0; x < 400; ++x) {
        const long long r = (long long)x - ax - 1;
        expected += r % 15 < 10 ? '#' : '.';
    }
    const long long L = (long long)b.x() - ax;
    // The element that B falls in: the last repetition starts at 15m.
    const long long m = L / 15, inRep = L - 15 * m;
    // A dash [0, 10) and a gap [10, 15) per repetition; an element ending
    // exactly at B carries nothing.
    const double carried = inRep == 0 ? 0 : inRep < 10 ? 10 - inRep : inRep == 10 ? 0 : -(15 - inRep);
    (void)m;
    EXPECT_NEAR(PatternRemainder, carried, 1e-6);
    EXPECT_EQ(RowText(400), expected);
}

TEST_F(DashPatternTest, SubPixelRepetitionDrawsSolid)
{
    // "10 -5" at a zoom where a repetition is a tenth of a pixel.
    const QPoint a(0, kRow), b(50, kRow);
    EXPECT_TRUE(DrawPatternSegment(a, a, b, b, 0, QStringLiteral("10 -5"), 0, PS, PS, 150, *canvas));
    EXPECT_EQ(RowText(60), Spans(60, {{0, 50}}));
    SetUp();
    const QPoint c(0, kRow), d(50, kRow);
    EXPECT_TRUE(DrawPatternSegment(c, c, d, d, 0, QStringLiteral("0 -10"), 0, PS, PS, 150, *canvas));
    EXPECT_EQ(RowText(60), Spans(60, {}));
}

TEST_F(DashPatternTest, SubPixelCarryFollowsTheWalkedLength)
{
    // Below a pixel per repetition the carry is worked out in one step; it
    // must be where the pattern counted over the whole walked length ends.
    struct Case {
        QString pattern;
        std::vector<int> words;
    };
    const Case cases[] = {{QStringLiteral("10 -5"), {10, -5}}, {QStringLiteral("25 -5 3 -5"), {25, -5, 3, -5}},
                          {QStringLiteral("7 0 -3 4"), {7, 0, -3, 4}}};
    const double enlargement = 64; // a unit is 1/64 of a pixel: exact sums
    const double s = 1 / enlargement;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        SetUp();
        long long period = 0;
        for (int w : c.words)
            period += std::abs(w);
        // Units into the repetition; a segment ending on an element
        // boundary carries nothing and the next one starts the pattern
        // afresh.
        long long phase = 0;
        int x = 0;
        for (int length : {7, 13, 1, 30, 2, 5, 11}) {
            const QPoint a(x, kRow), b(x + length, kRow);
            EXPECT_TRUE(DrawPatternSegment(a, a, b, b, 0, c.pattern, 0, PS, PS, enlargement, *canvas));
            x += length;
            const long long q = (phase + (long long)(length / s)) % period;
            long long end = 0;
            double expected = 0;
            for (int w : c.words) {
                const long long begin = end;
                end += std::abs(w);
                if (q >= begin && q < end) {
                    if (q > begin)
                        expected = (w > 0 ? 1 : -1) * double(end - q) * s;
                    break;
                }
            }
            phase = expected == 0 ? 0 : q;
            EXPECT_NEAR(PatternRemainder, expected, 1e-9) << "after " << x;
        }
        EXPECT_EQ(RowText(x + 2), Spans(x + 2, {{0, x}}));
    }
}

TEST_F(DashPatternTest, HowPatternsShowAtAZoom)
{
    struct Case {
        QString pattern;
        double enlargement;
        TPatternLook look;
    };
    const Case cases[] = {
        {QStringLiteral("10 -5"), 1, TPatternLook::Dashes},    {QStringLiteral("10 -5"), 15, TPatternLook::Dashes},
        {QStringLiteral("10 -5"), 15.5, TPatternLook::Solid},  {QStringLiteral("0 -10"), 20, TPatternLook::Blank},
        {QStringLiteral("0 0"), 1, TPatternLook::Blank},       {QString(), 100, TPatternLook::Dashes},
        {QStringLiteral("10 x"), 100, TPatternLook::Dashes},   {QStringLiteral(" "), 100, TPatternLook::Dashes},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PatternLook(c.pattern, PS, PS, c.enlargement), c.look)
            << c.pattern.toStdString() << " " << c.enlargement;
    // The finer pixel size decides.
    EXPECT_EQ(PatternLook(QStringLiteral("10 -5"), PS, PS / 2, 20), TPatternLook::Dashes);
}

TEST_F(DashPatternTest, BatchedDashesMatchDirectOnes)
{
    const std::vector<QPoint> poly = {{3, 5}, {150, 30}, {160, 2}, {20, 38}, {390, 20}};
    const auto draw = [&](bool batched) {
        SetUp();
        PatternRemainder = 0;
        std::unique_ptr<TDashBatch> batch;
        if (batched)
            batch = std::make_unique<TDashBatch>(*canvas);
        for (std::size_t i = 0; i + 1 < poly.size(); ++i)
            DrawPatternSegment(poly[i], poly[i], poly[i + 1], poly[i + 1], 0, QStringLiteral("25 -5 3 -5"), 0, PS,
                               PS, 1, *canvas);
        batch.reset();
        canvas.reset();
        return image.copy();
    };
    const QImage direct = draw(false);
    const QImage batched = draw(true);
    EXPECT_TRUE(direct == batched);
}

TEST_F(DashPatternTest, EmptyPatternGoesToTheSignatureDrawer)
{
    struct Call {
        QPoint prev, a, b, next;
        int code;
    };
    static std::vector<Call> calls;
    calls.clear();
    SetLineSignatureDrawer([](QPoint Prev, QPoint A, QPoint B, QPoint Next, int Code, double, double, double,
                              TCanvas&) { calls.push_back({Prev, A, B, Next, Code}); });
    const QPoint p(1, 1), a(2, 2), b(3, 3), n(4, 4);
    EXPECT_TRUE(DrawPatternSegment(p, a, b, n, 414, QString(), 0, PS, PS, 1, *canvas));
    EXPECT_FALSE(DrawPatternSegment(p, a, b, n, 414, QStringLiteral("x"), 0, PS, PS, 1, *canvas));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].prev, p);
    EXPECT_EQ(calls[0].next, n);
    EXPECT_EQ(calls[0].code, 414);
}

} // namespace
