// The K-1 line signatures: the scale classes of the code table, codes with
// no drawing of their own, the spacing carried across vertices (and not
// from one line to the next), mitred double lines and the pairing of their
// rails, the colours on a dark background, the end-symbol hook, and a
// contact sheet of every code at every scale class for a person to look at.
#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tltlist.h"
#include "document/Tstlist.h"
#include "document/render/Canvas.h"
#include "document/render/LineStyle.h"
#include "document/render/Signatures.h"
#include "document/render/View.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>
#include <numbers>

namespace {


// Every code the signature drawing knows.
const std::vector<int> kCodes = {
    354,  3540, 3354, 414,  425,  428,  450,  3045, 820,  3819, 850,  901,   3901,  9010,  903,   952,   956,
    957,  3092, 1001, 1002, 1003, 1008, 1303, 1311, 1324, 1392, 2000, 2001,  2002,  2003,  2004,  2007,  2005,
    2006, 2008, 2009, 2205, 3014, 3954, 3035, 3037, 3038, 3039, 3040, 3064,  3066,  3067,  3074,  3100,  3128,
    3151, 3449, 3967, 5155, 6248, 6249, 6250, 6251, 6252, 6253, 6254, 6255,  6256,  6257,  6258,  6259,  6260,
    7257, 7601, 7602, 7603, 7955, 7956, 9001, 9011, 9012, 9013, 10201, 10202, 10203, 10204, 10205, 10301};
// One scale of each class: 500, 1000, 2000, 5000 and the others.
const int kScales[] = {500, 1000, 2000, 5000, 10000};

// A canvas with a viewport at 0.1 mm of paper per pixel and zoom 1, so a
// millimetre of a signature is 10 pixels.
class SignatureTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        NewCanvas(400, 200, 1000);
    }
    void TearDown() override
    {
        SignatureEndSymbol = nullptr;
        view.reset();
        canvas.reset();
        GlobalStateTest::TearDown();
    }
    void NewCanvas(int w, int h, int scale, TColor background = clWhite, double ps = 0.0001, double zoom = 1)
    {
        view.reset();
        canvas.reset();
        image = QImage(w, h, QImage::Format_RGB32);
        image.fill(ToQColor(background));
        canvas = std::make_unique<TCanvas>(&image);
        view = std::make_unique<T_Viewport>(254, 254, background);
        view->PixelSizeX = view->PixelSizeY = ps;
        view->Scale = scale;
        view->Canvas = canvas.get();
        view->SetWindow(0, 0, zoom);
        // The signatures choose their sizes by the screen viewport's scale.
        MapViewport->Scale = scale;
        MapViewport->BackgroundColor = background;
        ResetSignatureCarry();
        PatternRemainder = 0;
    }
    T_Real_Point At(QPoint p) const { return {view->v2tx(p.y()), view->v2ty(p.x()), 0}; }
    std::unique_ptr<T_Line> PixelLine(const std::vector<QPoint>& points, int code, TColor color = clBlack)
    {
        auto line = std::make_unique<T_Line>(0, 0, 0, color, code, 0);
        for (const QPoint& p : points) {
            const T_Real_Point t = At(p);
            line->AddPoint(t.X, t.Y);
        }
        line->SetExtends();
        return line;
    }
    // One segment straight through the signature drawing, with the
    // neighbours given (none by default).
    void Segment(int code, QPoint a, QPoint b, QPoint prev = QPoint(-1, -1), QPoint next = QPoint(-1, -1))
    {
        canvas->Pen = TPen{};
        DrawLineSignature(prev == QPoint(-1, -1) ? a : prev, a, b, next == QPoint(-1, -1) ? b : next, code,
                          view->PixelSizeX, view->PixelSizeY, 1, *canvas);
    }
    QImage Picture()
    {
        canvas.reset();
        view->Canvas = nullptr;
        return image;
    }
    static int InkCount(const QImage& img, const QRect& r, QColor background = Qt::white)
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += img.pixelColor(x, y) != background;
        return n;
    }
    QImage Drawn(int code, int scale, const std::vector<QPoint>& points)
    {
        NewCanvas(400, 200, scale);
        PixelLine(points, code)->Draw(*view, false);
        return Picture();
    }

    QImage image;
    std::unique_ptr<TCanvas> canvas;
    std::unique_ptr<T_Viewport> view;
};

TEST_F(SignatureTest, CodesWithoutADrawingOfTheirOwn)
{
    const std::vector<QPoint> path = {{30, 60}, {250, 60}, {330, 150}};
    // 3967 draws nothing at any scale.
    for (int scale : kScales)
        EXPECT_EQ(InkCount(Drawn(3967, scale, path), image.rect()), 0) << scale;
    // An unknown code and the plain-line code 1142 are the plain polyline,
    // as the line drawer draws it without any signatures.
    SetLineSignatureDrawer(nullptr);
    const QImage plain = Drawn(0, 1000, path);
    RegisterLineSignatures();
    EXPECT_GT(InkCount(plain, image.rect()), 300);
    for (int code : {12345, 1142, 0, -7})
        EXPECT_EQ(Drawn(code, 1000, path), plain) << code;
}

// Where the marks of a few drawings fall on one segment from (20, 100) to
// (320, 100), 30 mm at 10 pixels a millimetre, worked out by hand from the
// sizes and spacings of the code table: probes of drawn (#) and untouched
// (.) pixels.
TEST_F(SignatureTest, MarksWhereTheCodeTableSaysTheyGo)
{
    struct Probe {
        int x, y;
        char ink;
    };
    const struct {
        int code, scale;
        std::vector<Probe> probes;
    } table[] = {
        // Filled 1 mm circles every 4 mm, the first at A.
        {6251, 1000, {{20, 96, '#'}, {60, 96, '#'}, {300, 96, '#'}, {40, 96, '.'}, {80, 100, '#'}}},
        // Hollow at 1:2000: the inside blanks the base line.
        {6251, 2000, {{60, 95, '#'}, {60, 98, '.'}, {60, 100, '.'}, {80, 100, '#'}}},
        // 1.5 mm ticks to the left (up) every 7 mm from A.
        {2000, 1000, {{20, 90, '#'}, {90, 90, '#'}, {300, 90, '#'}, {55, 90, '.'}, {265, 90, '.'}}},
        // 1 mm ticks to the right (down) every 1 mm through L - 1 mm.
        {820, 1000, {{20, 105, '#'}, {30, 109, '#'}, {310, 105, '#'}, {25, 105, '.'}, {320, 105, '.'}}},
        // Crossing ticks of 1 mm every 10 mm, none at A.
        {428, 2000, {{120, 96, '#'}, {220, 104, '#'}, {20, 96, '.'}, {170, 96, '.'}}},
        // 1.5 mm crossing ticks every 20 mm at the other scales.
        {428, 500, {{220, 93, '#'}, {120, 96, '.'}}},
        // Crosses of 0.5 mm arms every 30 mm from A (a stroke leaves its
        // last pixel out).
        {7257, 1000, {{23, 103, '#'}, {16, 104, '#'}, {17, 97, '#'}, {120, 103, '.'}}},
        // Hollow circles every 15 mm from A, no base line.
        {6258, 1000, {{20, 95, '#'}, {170, 95, '#'}, {95, 100, '.'}, {170, 100, '.'}}},
        // 0.5 mm ticks to the right every 10 mm from A.
        {9012, 1000, {{20, 104, '#'}, {120, 104, '#'}, {220, 104, '#'}, {70, 104, '.'}}},
        // Ticks of 1.5, 3 and 1.5 mm to the left from 10 mm on, 1.5 mm apart.
        {2008, 1000, {{135, 72, '#'}, {120, 88, '#'}, {120, 75, '.'}, {250, 88, '#'}, {265, 72, '#'}}},
        // Strokes at 45 degrees every 3 mm, mirrored at every other mark.
        {6259, 1000, {{23, 103, '#'}, {17, 103, '#'}, {53, 97, '#'}, {47, 97, '#'}, {53, 103, '.'}, {23, 97, '.'}}},
        // The double line of 850 at 1:1000: rails 0.7 mm apart, no centre.
        {850, 1000, {{150, 96, '#'}, {150, 104, '#'}, {150, 100, '.'}}},
        // At 1:5000 they are 0.6 mm apart.
        {850, 5000, {{150, 97, '#'}, {150, 103, '#'}, {150, 96, '.'}, {150, 100, '.'}}},
        // Teeth of 2 mm to the right every seven steps of 1.5 mm.
        {7955, 1000, {{27, 110, '#'}, {132, 110, '#'}, {50, 110, '.'}, {237, 110, '#'}}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << row.code << " at 1:" << row.scale);
        NewCanvas(400, 200, row.scale);
        Segment(row.code, {20, 100}, {320, 100});
        const QImage pic = Picture();
        for (const Probe& p : row.probes) {
            const char ink = pic.pixelColor(p.x, p.y) == QColor(Qt::white) ? '.' : '#';
            EXPECT_EQ(ink, p.ink) << "at " << p.x << "," << p.y;
        }
    }
}

TEST_F(SignatureTest, ScaleClassesPickTheDrawing)
{
    const std::vector<QPoint> path = {{30, 60}, {250, 60}, {330, 150}};
    // Scales that are not 500, 1000, 2000 or 5000 take the "other" branch,
    // and "below 2000" and "2000 and above" compare the number.
    EXPECT_EQ(Drawn(425, 2500, path), Drawn(425, 10000, path));
    EXPECT_EQ(Drawn(425, 250, path), Drawn(425, 10000, path));
    EXPECT_NE(Drawn(425, 5000, path), Drawn(425, 10000, path));
    EXPECT_EQ(Drawn(5155, 250, path), Drawn(5155, 1000, path));
    EXPECT_EQ(Drawn(5155, 2500, path), Drawn(5155, 10000, path));
    EXPECT_NE(Drawn(5155, 1000, path), Drawn(5155, 2000, path));

    // 6259 and 6260 draw their base line below 1:2000 only; at 1:2000
    // only the ticks touch the line's row.
    const QRect row(40, 60, 200, 1);
    for (int code : {6259, 6260}) {
        EXPECT_GT(InkCount(Drawn(code, 1000, path), row), 195) << code;
        const QImage ticks = Drawn(code, 2000, path);
        EXPECT_LT(InkCount(ticks, row), 20) << code;
        EXPECT_GT(InkCount(ticks, QRect(30, 61, 220, 10)), 20) << code; // the ticks hang to the right
    }
}

TEST_F(SignatureTest, PaperSizesFollowTheSegmentsDirection)
{
    // With a printer's unequal resolutions, sizes across a horizontal
    // segment use the row pixel size and spacings along it the column
    // pixel size; a vertical segment the other way round; a slanted one
    // mixes them by its pixel differences.
    const double psx = 0.0001, psy = 0.0002;
    EXPECT_DOUBLE_EQ(PaperToPixelsAcross({0, 0}, {30, 0}, 0.001, psx, psy, 1), 10);
    EXPECT_DOUBLE_EQ(PaperToPixelsAlong({0, 0}, {30, 0}, 0.001, psx, psy, 1), 5);
    EXPECT_DOUBLE_EQ(PaperToPixelsAcross({0, 0}, {0, -30}, 0.001, psx, psy, 2), 2.5);
    EXPECT_DOUBLE_EQ(PaperToPixelsAlong({0, 0}, {0, -30}, 0.001, psx, psy, 2), 5);
    EXPECT_DOUBLE_EQ(PaperToPixelsAcross({0, 0}, {10, 30}, 0.001, psx, psy, 1), 0.001 / 0.000175);
    // Coincident ends count as horizontal; a size of nothing is a pixel.
    EXPECT_DOUBLE_EQ(PaperToPixelsAcross({5, 5}, {5, 5}, 0.001, psx, psy, 1), 10);
    EXPECT_EQ(PaperToPixelsAlong({0, 0}, {30, 0}, 0, psx, psy, 1), 1);
}

TEST_F(SignatureTest, CircleSpacingRunsOnAcrossVertices)
{
    // 6251 at 1:1000: filled circles every 4 mm (40 pixels). A line split
    // at a vertex anywhere draws the circles where the straight line does.
    for (int split : {61, 137, 141, 260}) {
        NewCanvas(400, 200, 1000);
        Segment(6251, {20, 100}, {300, 100});
        const QImage whole = Picture();
        NewCanvas(400, 200, 1000);
        Segment(6251, {20, 100}, {split, 100});
        Segment(6251, {split, 100}, {300, 100});
        const QImage parts = Picture();
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                if (parts.pixel(x, y) != whole.pixel(x, y))
                    ADD_FAILURE() << split << ": " << x << "," << y;
        EXPECT_EQ(parts, whole) << split;
    }
    // The same across a bend: the first circle after the vertex lies at the
    // spacing left over, measured along the new segment.
    NewCanvas(400, 200, 1000);
    Segment(6251, {20, 100}, {130, 100}); // circles at 20, 60, 100; 30 left over
    Segment(6251, {130, 100}, {130, 10});
    const QImage bent = Picture();
    EXPECT_EQ(bent.pixelColor(130, 90), QColor(Qt::black));  // 10 pixels on
    EXPECT_EQ(bent.pixelColor(130, 50), QColor(Qt::black));  // and 40 further
    EXPECT_EQ(bent.pixelColor(126, 70), QColor(Qt::white));  // nothing between
    EXPECT_EQ(bent.pixelColor(126, 90), QColor(Qt::black));  // a circle, not just the line
}

TEST_F(SignatureTest, EveryLineStartsItsOwnSpacing)
{
    // A second line that starts where the first one ended draws as it does
    // alone: the picture does not depend on what was drawn before.
    for (int code : {6251, 901, 428, 6257, 6253, 2205}) {
        SCOPED_TRACE(code);
        const std::vector<QPoint> first = {{20, 100}, {133, 100}};
        const std::vector<QPoint> second = {{133, 100}, {380, 100}};
        NewCanvas(400, 200, 1000);
        PixelLine(second, code)->Draw(*view, false);
        const QImage alone = Picture();
        NewCanvas(400, 200, 1000);
        PixelLine(first, code)->Draw(*view, false);
        const QImage firstOnly = Picture();
        NewCanvas(400, 200, 1000);
        PixelLine(first, code)->Draw(*view, false);
        PixelLine(second, code)->Draw(*view, false);
        const QImage both = Picture();
        // Both lines are black on white: the picture of both is the union.
        QImage expected = alone;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                if (firstOnly.pixelColor(x, y) != QColor(Qt::white))
                    expected.setPixelColor(x, y, firstOnly.pixelColor(x, y));
        EXPECT_EQ(both, expected);
        // A line on its own starts with a circle at its first vertex.
        if (code == 6251) {
            EXPECT_EQ(alone.pixelColor(135, 100), QColor(Qt::black));
        }
    }
}

TEST_F(SignatureTest, ClosedDoubleLineIsMitredAtTheClosingVertex)
{
    // 425 at 1:1000: dashed rails 1 mm apart (5 pixels either side).
    NewCanvas(400, 200, 1000);
    PixelLine({{40, 40}, {140, 40}, {140, 120}, {40, 120}, {40, 40}}, 425)->Draw(*view, false);
    const QImage closed = Picture();
    // Outside every corner, the closing one too, the rails meet on the
    // bisector: something is drawn in the corner's outer square.
    const QRect corners[] = {{34, 34, 6, 6}, {141, 34, 6, 6}, {141, 121, 6, 6}, {34, 121, 6, 6}};
    for (const QRect& r : corners)
        EXPECT_GT(InkCount(closed, r), 0) << r.x() << "," << r.y();
    // The same sides as an open line leave the ends square.
    NewCanvas(400, 200, 1000);
    const QPoint v[] = {{40, 40}, {140, 40}, {140, 120}, {40, 120}, {40, 40}};
    for (int i = 0; i < 4; ++i)
        Segment(425, v[i], v[i + 1], i == 0 ? v[0] : v[i - 1], i == 3 ? v[4] : v[i + 2]);
    const QImage open = Picture();
    EXPECT_EQ(InkCount(open, corners[0]), 0);
    EXPECT_GT(InkCount(open, corners[1]), 0);
}

TEST_F(SignatureTest, DoubleLineRailsKeepTheirSides)
{
    // Short segments heading close to the zero direction, on either side
    // of it, with neighbours at many angles (mitres reaching past the
    // segment's length among them): each rail starts and ends on the same
    // side of the segment.
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> tilt(-2, 2), length(12, 80), far(-200, 200);
    int cases = 0;
    for (int i = 0; i < 20000; ++i) {
        const QPoint a(300, 300), b(300 + length(gen), 300 + tilt(gen));
        const QPoint prev = i % 3 == 0 ? a : QPoint(a.x() + far(gen), a.y() + far(gen));
        const QPoint next = i % 5 == 0 ? b : QPoint(b.x() + far(gen), b.y() + far(gen));
        if (prev == b || next == a)
            continue;
        // Very sharp turns clamp the mitre; leave them out of the check.
        if ((prev != a && std::sin(PointsAngleAtPoint(a, b, prev) / 2) < 0.3)
            || (next != b && std::sin(PointsAngleAtPoint(b, a, next) / 2) < 0.3))
            continue;
        QPoint s1, e1, s2, e2;
        DoubleLineRails(prev, a, b, next, 6, s1, e1, s2, e2);
        const auto side = [&](QPoint p) {
            return double(b.x() - a.x()) * (p.y() - a.y()) - double(b.y() - a.y()) * (p.x() - a.x());
        };
        ++cases;
        ASSERT_GT(side(s1) * side(e1), 0) << i;
        ASSERT_GT(side(s2) * side(e2), 0) << i;
        ASSERT_LT(side(s1) * side(s2), 0) << i;
    }
    EXPECT_GT(cases, 5000);
}

TEST_F(SignatureTest, ColoursFollowTheBackground)
{
    // On a black background a red line's signatures show no white, and
    // drawing them again in the background colour leaves nothing behind:
    // no mark keeps a colour of its own.
    const std::vector<QPoint> path = {{30, 60}, {180, 60}, {250, 140}, {370, 120}};
    for (int scale : kScales) {
        for (int code : kCodes) {
            SCOPED_TRACE(testing::Message() << code << " at 1:" << scale);
            NewCanvas(400, 200, scale, clBlack);
            auto line = PixelLine(path, code, RGBColor(220, 30, 30));
            line->Draw(*view, false);
            canvas.reset();
            int white = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    white += image.pixelColor(x, y) == QColor(Qt::white);
            // 7602 and 7603 are yellow and black by the standard: not
            // white either.
            EXPECT_EQ(white, 0);
            canvas = std::make_unique<TCanvas>(&image);
            view->Canvas = canvas.get();
            line->Draw(*view, true);
            EXPECT_EQ(InkCount(Picture(), image.rect(), Qt::black), 0);
        }
    }
}

TEST_F(SignatureTest, EndSymbolsGoThroughTheHook)
{
    struct Call {
        QString code;
        T_Real_Point point;
        QPoint pixel;
        double angle;
        const T_Viewport* viewport;
    };
    std::vector<Call> calls;
    SignatureEndSymbol = [&](T_Viewport& v, TCanvas&, const QString& code, const T_Real_Point& p, QPoint pixel,
                             double angle, double psx, double, double enl) {
        EXPECT_EQ(psx, 0.0001);
        EXPECT_EQ(enl, 1);
        calls.push_back({code, p, pixel, angle, &v});
    };
    const struct {
        int code;
        const char* symbol;
    } table[] = {{10201, "SUPE01"}, {10202, "SUPE02"}, {10203, "SUPE03"},
                 {10204, "SUPE04"}, {10205, "SUPT01"}, {10301, "SUSM05_01"}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.code);
        NewCanvas(400, 200, 1000);
        calls.clear();
        // Right, then up the screen (north), then down and left.
        auto line = PixelLine({{50, 150}, {250, 150}, {250, 30}, {100, 180}}, row.code);
        line->Draw(*view, false);
        ASSERT_EQ(calls.size(), 6u);
        const QPoint ends[6] = {{50, 150}, {250, 150}, {250, 150}, {250, 30}, {250, 30}, {100, 180}};
        const double az3 = std::atan2(150.0, -150.0); // down and left, clockwise from the column axis
        const double angles[6] = {0, std::numbers::pi, std::numbers::pi / 2, 3 * std::numbers::pi / 2, 2 * std::numbers::pi - az3, std::numbers::pi - az3};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(calls[i].code, QString::fromLatin1(row.symbol));
            EXPECT_EQ(calls[i].pixel, ends[i]) << i;
            EXPECT_NEAR(calls[i].angle, angles[i], 1e-9) << i;
            EXPECT_EQ(calls[i].viewport, view.get());
            // The terrain point is the vertex of the line.
            const T_Real_Point v = line->GetPoint((i + 1) / 2);
            EXPECT_NEAR(calls[i].point.X, v.X, 0.06) << i;
            EXPECT_NEAR(calls[i].point.Y, v.Y, 0.06) << i;
        }
        // Only 10301 has a base line (1142, a plain line).
        const QImage pic = Picture();
        if (row.code == 10301)
            EXPECT_GT(InkCount(pic, QRect(60, 150, 180, 1)), 175);
        else
            EXPECT_EQ(InkCount(pic, image.rect()), 0);
    }
    // Without a hook the end symbols are left out.
    SignatureEndSymbol = nullptr;
    NewCanvas(400, 200, 1000);
    PixelLine({{50, 150}, {250, 150}}, 10201)->Draw(*view, false);
    EXPECT_EQ(InkCount(Picture(), image.rect()), 0);
}

// The program draws end symbols from the symbol catalogue: a code the
// catalogue has is drawn at both ends, one it lacks leaves them out.
TEST_F(SignatureTest, EndSymbolsComeFromTheCatalogue)
{
    ASSERT_TRUE(SignatureEndSymbol);
    auto ends = [&] {
        NewCanvas(400, 200, 1000);
        PixelLine({{50, 100}, {250, 100}}, 10205)->Draw(*view, false);
        const QImage pic = Picture();
        return std::pair{InkCount(pic, QRect(30, 80, 40, 40)), InkCount(pic, QRect(230, 80, 40, 40))};
    };
    EXPECT_EQ(ends(), std::pair(0, 0));
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("SUPT01"), QStringLiteral("T"),
                                       QStringLiteral("wpoly 4 7,0 -4,-6 -4,6 7,0"), true, 1.3));
    const auto [start, end] = ends();
    EXPECT_GT(start, 20);
    EXPECT_GT(end, 20);
}

TEST_F(SignatureTest, DegenerateInputDrawsBoundedWork)
{
    // Coincident ends draw nothing; neighbours that turn straight back and
    // unusable pixel sizes draw without trouble.
    for (int code : kCodes) {
        SCOPED_TRACE(code);
        NewCanvas(100, 100, 1000);
        Segment(code, {50, 50}, {50, 50});
        EXPECT_EQ(InkCount(Picture(), image.rect()), 0);
        NewCanvas(100, 100, 1000);
        Segment(code, {10, 50}, {90, 50}, {90, 50}, {10, 50}); // neighbours turning back
        DrawLineSignature({0, 0}, {0, 0}, {90, 90}, {90, 90}, code, 0, std::nan(""), 1, *canvas);
    }
}

// Every code at every scale class on a sheet, written beside the tests
// for a person to look at (signatures_<scale>.png in the build folder).
TEST_F(SignatureTest, ContactSheet)
{
    const int columns = 4, cellW = 330, cellH = 120;
    const int rows = int(kCodes.size() + columns - 1) / columns;
    QDir().mkpath(BinaryPath(QStringLiteral("signature_sheets")));
    // A marker where an end symbol goes: a stroke along its rightward axis.
    SignatureEndSymbol = [](T_Viewport&, TCanvas& c, const QString&, const T_Real_Point&, QPoint p, double angle,
                            double, double, double) {
        const TPen saved = c.Pen;
        c.Pen.Color = RGBColor(0, 120, 255);
        c.Pen.Width = 2;
        c.MoveTo(p.x(), p.y());
        c.LineTo(p.x() + int(std::lround(12 * std::cos(angle))), p.y() - int(std::lround(12 * std::sin(angle))));
        c.Pen = saved;
    };
    for (int scale : kScales) {
        // A screen of 96 pixels per inch at zoom 0.5, so that a
        // millimetre is about 7.6 pixels.
        NewCanvas(columns * cellW, rows * cellH, scale, clWhite, 0.0254 / 96, 0.5);
        std::vector<int> inks;
        for (std::size_t i = 0; i < kCodes.size(); ++i) {
            const int x0 = int(i % columns) * cellW, y0 = int(i / columns) * cellH;
            // A straight run, a right angle and an obtuse turn.
            PixelLine({{x0 + 15, y0 + 45}, {x0 + 160, y0 + 45}, {x0 + 160, y0 + 100}, {x0 + 310, y0 + 70}},
                      kCodes[i])
                ->Draw(*view, false);
        }
        QImage sheet = Picture();
        for (std::size_t i = 0; i < kCodes.size(); ++i) {
            const int x0 = int(i % columns) * cellW, y0 = int(i / columns) * cellH;
            inks.push_back(InkCount(sheet, QRect(x0, y0 + 20, cellW, cellH - 20)));
        }
        {
            QPainter p(&sheet);
            p.setPen(Qt::darkGray);
            for (std::size_t i = 0; i < kCodes.size(); ++i) {
                const int x0 = int(i % columns) * cellW, y0 = int(i / columns) * cellH;
                p.drawRect(x0, y0, cellW - 1, cellH - 1);
                p.drawText(x0 + 6, y0 + 16, QStringLiteral("%1  1:%2").arg(kCodes[i]).arg(scale));
            }
        }
        EXPECT_TRUE(sheet.save(BinaryPath(QStringLiteral("signature_sheets/signatures_%1.png").arg(scale))));
        for (std::size_t i = 0; i < kCodes.size(); ++i) {
            if (kCodes[i] == 3967)
                EXPECT_EQ(inks[i], 0);
            else
                EXPECT_GT(inks[i], 30) << kCodes[i] << " at 1:" << scale;
        }
    }
}

} // namespace

// Codes the signature drawing has no drawing of its own for are drawn as
// plain lines without asking it, and look exactly as when it is asked:
// random polylines of every such kind of code, at zooms from a pixel a
// vertex to long segments, thin and wide, solid and filled, open and closed,
// reaching past the image.
TEST_F(SignatureTest, PlainCodesDrawAsTheSignatureDrawingDrawsThem)
{
    for (int code = -5; code < 11000; ++code)
        ASSERT_EQ(SignatureIsPlainLine(code), std::find(kCodes.begin(), kCodes.end(), code) == kCodes.end())
            << code;
    std::mt19937 rnd(1213);
    std::uniform_int_distribution<int> coord(-40, 440), count(2, 40), step(-6, 6);
    int drawn = 0;
    for (int c = 0; c < 120; ++c) {
        const int code = std::vector<int>{0, 10, 20, 30, 1142, 12345}[std::size_t(c % 6)];
        std::vector<QPoint> points{{coord(rnd), coord(rnd) / 2}};
        const int n = count(rnd), scale = kScales[c % 5];
        const int reach = c % 3 == 0 ? 1 : c % 3 == 1 ? 8 : 60;
        for (int i = 1; i < n; ++i)
            points.push_back(points.back() + QPoint(step(rnd) * reach / 6, step(rnd) * reach / 6));
        if (c % 4 == 0)
            points.push_back(points.front());
        const double width = c % 7 == 0 ? 6 : 1.3;
        QImage pictures[2];
        for (int asked = 0; asked < 2; ++asked) {
            if (asked)
                SetPlainSignatureCodes(nullptr);
            NewCanvas(400, 200, scale);
            auto line = PixelLine(points, code, RGBColor(20, 60, 200));
            line->Width = width;
            if (c % 8 == 0 && points.size() > 3) {
                line->BrushStyle = lfSolid;
                line->BrushColor = RGBColor(250, 200, 0);
            }
            line->Draw(*view, false);
            pictures[asked] = Picture();
            RegisterLineSignatures();
        }
        ASSERT_EQ(pictures[0], pictures[1]) << "case " << c << " code " << code;
        drawn += InkCount(pictures[0], pictures[0].rect()) > 0;
    }
    EXPECT_GT(drawn, 80);
}
