#include "geodesy/tin/View3D.h"
#include "support/TestSupport.h"

#include <random>
#include <set>

namespace {

// The plain selection sort by mean depth: the order, ties included, the
// 3-D view draws its triangles in.
void SelectionSort(std::vector<TTriangle>& t, const std::vector<TProjected>& P)
{
    auto depth = [&](const TTriangle& x) { return (P[size_t(x[0])].p2 + P[size_t(x[1])].p2 + P[size_t(x[2])].p2) / 3; };
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        size_t m = i;
        for (size_t j = i + 1; j < t.size(); ++j)
            if (depth(t[j]) < depth(t[m]))
                m = j;
        std::swap(t[i], t[m]);
    }
}

} // namespace

TEST(View3DTest, DepthOrderIsTheSelectionSorts)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 gen(seed);
        // Few distinct depths, so ties are everywhere.
        std::uniform_int_distribution<int> d(0, seed == 3 ? 2 : 40);
        std::vector<TProjected> P;
        for (int i = 0; i < 60; ++i)
            P.push_back({0, 0, double(d(gen))});
        std::uniform_int_distribution<int> v(0, 59);
        std::vector<TTriangle> tris;
        for (int i = 0; i < 700; ++i)
            tris.push_back({v(gen), v(gen), v(gen)});
        std::vector<TTriangle> expected = tris;
        SelectionSort(expected, P);
        SortTrianglesByDepth(tris, P);
        EXPECT_EQ(tris, expected) << "seed " << seed;
    }
}

TEST(View3DTest, TurnsComeBackExactly)
{
    TView3DAngles a;
    const double start = a.alfa_horiz;
    for (int i = 0; i < 4; ++i)
        a.Left();
    EXPECT_DOUBLE_EQ(start - a.alfa_horiz, 0.698131700835289);
    for (int i = 0; i < 4; ++i)
        a.Right();
    EXPECT_EQ(a.alfa_horiz, start);
    const double v = a.alfa_vert;
    a.Up();
    a.Down();
    EXPECT_EQ(a.alfa_vert, v);
}

TEST(View3DTest, PrintRectangle)
{
    EXPECT_EQ(PrintRect3D(480, 420, 4760), QRect(QPoint(10, 10), QPoint(4740, 4130)));
}

TEST(View3DTest, ProjectionAndPicture)
{
    TTriangulation m;
    m.Punkty = {{0, 0, 5}, {0, 10, 5}, {10, 0, 5}, {10, 10, 5}};
    m.Make();
    ASSERT_EQ(m.Trojkaty.size(), 2u);
    // Turned by pi about the vertical: the easting runs the other way.
    auto P = ProjectModel(m, M_PI, 0, 1);
    EXPECT_NEAR(P[1].p0, -5, 1e-9);
    EXPECT_NEAR(P[2].p0, 5, 1e-9);
    // skalaH 0 flattens the model: every p1 the same.
    P = ProjectModel(m, 0.3, 0, 0);
    for (const auto& p : P)
        EXPECT_NEAR(p.p1, P[0].p1, 1e-12);
    // A flat model still fills the picture (the window fits the projection).
    QImage img(200, 150, QImage::Format_RGB32);
    Render3D(img, m, 3.1415926537588, -0.7853981634397, 10, 500);
    int dark = 0, minx = 200, maxx = -1, miny = 150, maxy = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                ++dark;
                minx = std::min(minx, x);
                maxx = std::max(maxx, x);
                miny = std::min(miny, y);
                maxy = std::max(maxy, y);
            }
    EXPECT_GT(dark, 100);
    EXPECT_GT(maxx - minx, 100);
    EXPECT_GT(maxy - miny, 100);
    // Drawing reorders the model's triangles, never changes them.
    std::set<TTriangle> before(m.Trojkaty.begin(), m.Trojkaty.end());
    Render3D(img, m, 1, -0.5, 3, 500);
    EXPECT_EQ(std::set<TTriangle>(m.Trojkaty.begin(), m.Trojkaty.end()), before);
}

namespace {

struct InkBox {
    int dark = 0, minx = 1 << 30, maxx = -1, miny = 1 << 30, maxy = -1;
    int topRowMinx = -1; // the leftmost dark column of the topmost dark row
};

InkBox Ink(const QImage& img)
{
    InkBox b;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                if (b.maxy < 0)
                    b.topRowMinx = x;
                ++b.dark;
                b.minx = std::min(b.minx, x);
                b.maxx = std::max(b.maxx, x);
                b.miny = std::min(b.miny, y);
                b.maxy = std::max(b.maxy, y);
            }
    return b;
}

} // namespace

// The picture is filled in its width or its height, whichever the drawing's
// shape meets first, and centred in the other (the drawing once took only
// as many columns as the picture has rows). Looking north from the south,
// the model's north-west corner is at the top left.
TEST(View3DTest, View3DFillsThePicture)
{
    struct Case {
        const char* name;
        int width, height;
        double north, east; // the model's extent, metres
        bool fillsWidth;
    };
    const Case cases[] = {
        {"square model, 1000 x 800", 1000, 800, 100, 100, true},
        {"long east-west model, 1000 x 800", 1000, 800, 30, 400, true},
        {"square model, 400 x 900", 400, 900, 100, 100, true},
        {"deep north-south model, 1000 x 800", 1000, 800, 1000, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTriangulation m;
        // A right triangle: south-west, south-east and north-west corners,
        // flat, with one point inside.
        m.Punkty = {{0, 0, 5}, {0, c.east, 5}, {c.north, 0, 5}, {c.north / 4, c.east / 4, 5}};
        ASSERT_EQ(m.Make(), TTriangulation::MakeResult::Done);
        QImage img(c.width, c.height, QImage::Format_RGB32);
        TView3DAngles a;
        Render3D(img, m, a.alfa_horiz, a.alfa_vert, 10, 500);
        const InkBox b = Ink(img);
        ASSERT_GT(b.dark, 0);
        const int w = b.maxx - b.minx + 1, h = b.maxy - b.miny + 1;
        if (c.fillsWidth) {
            EXPECT_GE(w, c.width - 2);
            EXPECT_LE(h, c.height);
            // Centred in the height.
            EXPECT_NEAR(b.miny, c.height - 1 - b.maxy, 2);
        } else {
            EXPECT_GE(h, c.height - 2);
            EXPECT_LE(w, c.width);
            EXPECT_NEAR(b.minx, c.width - 1 - b.maxx, 2);
        }
        // The north-west corner, farthest and highest in the picture, is
        // on the left.
        EXPECT_LT(b.topRowMinx, b.minx + w / 10);
    }
}
