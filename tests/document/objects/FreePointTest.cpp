#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/io/TextFile.h"
#include "document/render/View.h"
#include "document/TextDrawSupport.h"

#include <QBuffer>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TERVANDA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TERVANDA_TEST_ASAN 1
#endif
#endif
#ifdef TERVANDA_TEST_ASAN
// The address sanitizer's count (its header is not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

// Bytes the program holds on the heap.
std::size_t HeapInUse()
{
#ifdef TERVANDA_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

class FreePointTest : public TextDrawTest {
protected:
    void SetUp() override
    {
        TextDrawTest::SetUp();
        Cfg.FreePoint = true;
        Cfg.FreeCircle = true;
        Cfg.FreeRadius = 1.0;
        Cfg.FreeNumber = true;
        Cfg.FreeNumberFont = TFont{};
        Cfg.FreeNumberFont.Name = QStringLiteral("Liberation Sans");
        Cfg.FreeNumberFont.Size = 10;
        Cfg.FreeH = false;
        Cfg.FreeCode = false;
    }

    // The picture of one point drawn alone.
    QImage DrawAlone(T_Free_Point& p)
    {
        Clear();
        p.Draw(*MapViewport, false);
        return Picture();
    }
};

} // namespace

TEST_F(FreePointTest, CreationCutsTextsAndDropsNoHeightValues)
{
    Cfg.FreeNumberDX = 4;
    Cfg.FreeNumberDY = -2;
    struct Case {
        double in, stored;
    };
    for (const Case c : {Case{1e15, 0}, Case{-1e20, 0}, Case{999999999999999.0, 999999999999999.0},
                         Case{123.45, 123.45}}) {
        T_Free_Point p(QStringLiteral("123456789012345678901234"), 1, 2, c.in, QStringLiteral("ąęśćżźńółĄĘŚĆŻŹŃÓŁx"),
                       0, 0);
        EXPECT_EQ(p.Height, c.stored) << c.in;
        EXPECT_EQ(p.Number, QStringLiteral("12345678901234567890"));
        EXPECT_EQ(p.Code, QStringLiteral("ąęśćżźńółĄĘŚĆŻŹŃÓŁx"));
        EXPECT_EQ(p.dx, 4);
        EXPECT_EQ(p.dy, -2);
    }
}

// The number label starts dx mm above and dy mm right of the point and
// keeps its size in pixels at every zoom.
TEST_F(FreePointTest, LabelOffsetsAndSizeAreConstantAcrossZoom)
{
    Cfg.FreeNumberDX = 4;
    Cfg.FreeNumberDY = 2;
    Cfg.FreeCircle = false;
    Cfg.FreePoint = false;
    const int offRow = MapViewport->MToPixelX(0.004);
    const int offCol = MapViewport->MToPixelY(0.002);
    ASSERT_GT(offRow, 10);
    QSize inkSize;
    QPoint inkOffset;
    for (const double zoom : {1.0, 0.25, 4.0, 20.0}) {
        SCOPED_TRACE(zoom);
        // The point in the middle of the picture at every zoom.
        const double wx = 300 * MapViewport->PixelSizeX * 500 * zoom;
        const double wy = 400 * MapViewport->PixelSizeY * 500 * zoom;
        ASSERT_TRUE(MapViewport->SetWindow(1000 - wx / 2, 2000 - wy / 2, zoom));
        T_Free_Point p(QStringLiteral("1024"), 1000, 2000, 0, QString(), 0, clBlack);
        const int row = MapViewport->t2vx(1000), col = MapViewport->t2vy(2000);
        int l, t, r, b;
        p.NumberBox(*MapViewport, l, t, r, b);
        EXPECT_EQ(row - t, offRow);
        EXPECT_EQ(l - col, offCol);
        const QRect ink = Ink(DrawAlone(p));
        ASSERT_FALSE(ink.isNull());
        // The glyphs lie in the label's box below and right of its corner.
        EXPECT_GE(ink.top(), t);
        EXPECT_GE(ink.left(), l);
        EXPECT_LT(ink.top(), row);
        if (inkSize.isEmpty()) {
            inkSize = ink.size();
            inkOffset = ink.topLeft() - QPoint(col, row);
        }
        EXPECT_EQ(ink.size(), inkSize);
        EXPECT_EQ(ink.topLeft() - QPoint(col, row), inkOffset);
    }
}

// A click within 4 pixels of the point hits it, 5 pixels away misses it
// unless it falls in the number's box.
TEST_F(FreePointTest, HitsAtFourPixelsMissesAtFive)
{
    Cfg.FreeNumber = false;
    T_Free_Point p(QStringLiteral("7"), 20, 20, 0, QString(), 0, clBlack);
    const int row = MapViewport->t2vx(20), col = MapViewport->t2vy(20);
    struct Case {
        int dc, dr;
        bool hit;
    };
    for (const Case c : {Case{0, 0, true}, Case{4, 0, true}, Case{-4, 4, true}, Case{4, -4, true},
                         Case{5, 0, false}, Case{0, -5, false}, Case{-5, 3, false}}) {
        EXPECT_EQ(p.Selection(*MapViewport, col + c.dc, row + c.dr), c.hit) << c.dc << "," << c.dr;
    }
    Cfg.FreeNumber = true;
    p.dx = 0;
    p.dy = 3;
    int l, t, r, b;
    p.NumberBox(*MapViewport, l, t, r, b);
    ASSERT_GT(r - l, 2);
    EXPECT_TRUE(p.Selection(*MapViewport, (l + r) / 2, (t + b) / 2));
    EXPECT_FALSE(p.Selection(*MapViewport, r + 1, (t + b) / 2));
}

TEST_F(FreePointTest, DrawsDotCircleAndHeightLabelOnlyInsideTheWindow)
{
    Cfg.FreeNumber = false;
    Cfg.FreeH = true;
    Cfg.FreeHFont.Name = QStringLiteral("Liberation Sans");
    Cfg.FreeHFont.Size = 10;
    T_Free_Point p(QString(), 20, 20, 0, QString(), 0, clBlack);
    const QRect circle = Ink(DrawAlone(p));
    const int r = p.PixelRadius(*MapViewport);
    EXPECT_EQ(circle, QRect(MapViewport->t2vy(20) - r, MapViewport->t2vx(20) - r, 2 * r + 1, 2 * r + 1));
    // A height adds its label; no height, no label.
    p.Height = 123.45;
    EXPECT_GT(Ink(DrawAlone(p)).width(), circle.width());
    // On the window's edge the point is not visible.
    T_Free_Point edge(QString(), MapViewport->minx, 20, 5, QString(), 0, clBlack);
    EXPECT_FALSE(edge.Visible(*MapViewport));
    EXPECT_TRUE(Ink(DrawAlone(edge)).isNull());
}

TEST_F(FreePointTest, DxfPointHeightOnlyIn3D)
{
    T_Free_Point p(QStringLiteral("5"), 5600000.125, 7400000.5, 101.25, QString(), 0, 0);
    for (const bool d3 : {false, true}) {
        Cfg.DXF3D = d3;
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        TTextFile f(&buf);
        p.ExportDxf(f);
        // The groups every entity shares stand between the name and the
        // coordinates.
        const QByteArray out = buf.data();
        EXPECT_TRUE(out.startsWith("  0\r\nPOINT\r\n"));
        EXPECT_TRUE(out.endsWith(QByteArray(" 10\r\n7400000.5000\r\n 20\r\n5600000.1250\r\n 30\r\n")
                                 + (d3 ? "101.2500\r\n" : "0\r\n")));
    }
}

TEST_F(FreePointTest, CopiesAndEquality)
{
    GroupOffset = 1000;
    T_Free_Point p(QStringLiteral("12"), 1, 2, 3, QStringLiteral("K"), 4, 5);
    p.dx = 7;
    p.dy = -1;
    for (const int group : {0, 5}) {
        p.GroupIndex = std::uint16_t(group);
        const std::unique_ptr<T_Node> copy(p.Duplicate());
        EXPECT_TRUE(p.Equals(copy.get()));
        EXPECT_EQ(copy->GroupIndex, group ? group + 1000 : 0);
    }
    const std::unique_ptr<T_Node> copy(p.Duplicate());
    static_cast<T_Free_Point*>(copy.get())->Code = QStringLiteral("L");
    EXPECT_FALSE(p.Equals(copy.get()));
}

// Points, their circles and labels set straight on the image are what the
// painter draws: the same map drawn with the painter clipped to the whole
// surface and on a surface of 24-bit pixels (so that nothing is set
// directly), nothing of the texts kept, at circle sizes that make the
// circle a pixel, two or a ring, with points on and across the image's
// edges, in several colours, both labels shown.
TEST_F(FreePointTest, PointsSetOnTheImageAreThePaintersPixels)
{
    Cfg.FreeH = true;
    Cfg.FreeHFont = Cfg.FreeNumberFont;
    Cfg.FreeHFont.Italic = true;
    const TColor colours[] = {clBlack, RGBColor(255, 0, 0), RGBColor(0, 128, 0), RGBColor(128, 51, 0)};
    std::vector<std::unique_ptr<T_Free_Point>> points;
    for (int i = 0; i < 160; ++i) {
        const double x = MapViewport->v2tx(((i * 37) % 320) - 10), y = MapViewport->v2ty(((i * 53) % 420) - 10);
        points.push_back(std::make_unique<T_Free_Point>(QString::number(1000 + i * 7), x, y, i % 3 ? 150 + i / 7.0 : 0,
                                                        QString(), 0, colours[i % 4]));
    }
    int rings = 0;
    for (const double radius : {0.1, 1.0, 3.0, 8.0}) {
        Cfg.FreeRadius = radius;
        QImage pictures[3];
        for (int way = 0; way < 2; ++way) {
            Clear();
            canvas->KeepShapedText(way == 0);
            if (way == 1)
                canvas->Painter()->setClipRect(canvas->Painter()->viewport());
            for (const auto& p : points)
                p->Draw(*MapViewport, false);
            pictures[way] = Picture();
            ASSERT_FALSE(canvas->Painter()->hasClipping());
        }
        {
            QImage packed(image.size(), QImage::Format_RGB888);
            packed.fill(Qt::white);
            TCanvas other(&packed);
            other.KeepShapedText(false);
            MapViewport->Canvas = &other;
            for (const auto& p : points)
                p->Draw(*MapViewport, false);
            MapViewport->Canvas = canvas.get();
            other.SetDevice(nullptr);
            pictures[2] = packed.convertToFormat(QImage::Format_RGB32);
        }
        EXPECT_EQ(pictures[0], pictures[1]) << "radius " << radius;
        EXPECT_EQ(pictures[0], pictures[2]) << "radius " << radius;
        EXPECT_GT(Count(pictures[1], qRgb(255, 0, 0)), 300);
        rings += points.front()->PixelRadius(*MapViewport) > 1;
    }
    EXPECT_GE(rings, 1);
}

// Drawn again after its point, a label font or the settings changed, a
// point shows the change as the painter draws it afresh, though the canvas
// keeps its labels from the drawings before.
TEST_F(FreePointTest, LabelsDrawnAgainFollowThePointTheirFontsAndTheSettings)
{
    Cfg.FreeH = true;
    Cfg.FreeHFont = Cfg.FreeNumberFont;
    Cfg.FreeHDX = -2;
    Cfg.FreeHDY = 2;
    Cfg.ndigH = 2;
    const SeparatorGuard separator(QLatin1Char('.'));
    struct Case {
        const char* what;
        std::function<void(T_Free_Point&)> change;
    };
    const Case cases[] = {
        {"number replaced", [](T_Free_Point& p) { p.Number = QStringLiteral("1025"); }},
        {"number edited in place", [](T_Free_Point& p) { p.Number[3] = QLatin1Char('8'); }},
        {"height", [](T_Free_Point& p) { p.Height = 123.46; }},
        {"height digits", [](T_Free_Point&) { Cfg.ndigH = 3; }},
        {"decimal separator", [](T_Free_Point&) { SetDecimalSeparator(QLatin1Char(',')); }},
        {"number font size", [](T_Free_Point&) { Cfg.FreeNumberFont.Size = 12; }},
        {"number font bold", [](T_Free_Point&) { Cfg.FreeNumberFont.Bold = true; }},
        {"number font face", [](T_Free_Point&) { Cfg.FreeNumberFont.Name = QStringLiteral("DejaVu Serif"); }},
        {"height font italic", [](T_Free_Point&) { Cfg.FreeHFont.Italic = true; }},
        {"height font size", [](T_Free_Point&) { Cfg.FreeHFont.Size = 7; }},
        {"heights hidden", [](T_Free_Point&) { Cfg.FreeH = false; }},
    };
    const TFont numberFont = Cfg.FreeNumberFont, heightFont = Cfg.FreeHFont;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cfg.FreeNumberFont = numberFont;
        Cfg.FreeHFont = heightFont;
        Cfg.FreeH = true;
        Cfg.ndigH = 2;
        SetDecimalSeparator(QLatin1Char('.'));
        T_Free_Point p(QStringLiteral("1024"), XOfRow(150), YOfColumn(150), 123.45, QString(), 0, clBlack);
        // As the painter draws the point with nothing kept.
        const auto afresh = [&] {
            canvas->KeepShapedText(false);
            Clear();
            p.Draw(*MapViewport, false);
            const QImage picture = Picture();
            canvas->KeepShapedText(true);
            return picture;
        };
        const QImage before = afresh();
        // Twice: the second drawing finds what the first one kept.
        for (int i = 0; i < 2; ++i) {
            Clear();
            p.Draw(*MapViewport, false);
        }
        c.change(p);
        Clear();
        p.Draw(*MapViewport, false);
        const QImage after = Picture();
        const QImage expected = afresh();
        EXPECT_NE(expected, before);
        EXPECT_EQ(after, expected);
    }
}

// A canvas draws labels from what it keeps itself, never from what a
// canvas before it kept (under the sanitizers a use of that freed memory
// fails).
TEST_F(FreePointTest, LabelsKeptByOneCanvasAreNotTakenByTheNext)
{
    Cfg.FreeH = true;
    Cfg.FreeHFont = Cfg.FreeNumberFont;
    T_Free_Point p(QStringLiteral("1024"), XOfRow(150), YOfColumn(150), 123.45, QString(), 0, clBlack);
    for (int i = 0; i < 2; ++i) {
        Clear();
        p.Draw(*MapViewport, false);
    }
    const QImage first = Picture();
    for (int i = 0; i < 2; ++i) {
        Clear();
        p.Draw(*MapViewport, false);
    }
    canvas.reset();
    image.fill(Qt::white);
    canvas = std::make_unique<TCanvas>(&image);
    MapViewport->Canvas = canvas.get();
    p.Draw(*MapViewport, false);
    EXPECT_EQ(Picture(), first);
    EXPECT_FALSE(Ink(first).isNull());
}

// What drawing kept for a point goes with the point: a map opened, drawn
// and closed again and again holds no more than before.
TEST_F(FreePointTest, DeletedPointsLeaveNoHeightTextsBehind)
{
    Cfg.FreeNumber = false;
    Cfg.FreeH = true;
    Cfg.FreeHFont = Cfg.FreeNumberFont;
    Cfg.ndigH = 2;
    const SeparatorGuard separator(QLatin1Char('.'));
    // The canvas's own store of drawn texts is left out of the count.
    canvas->KeepShapedText(false);
    constexpr int Points = 2000;
    const auto drawAndDelete = [&](double FirstHeight) {
        std::vector<std::unique_ptr<T_Free_Point>> points;
        for (int i = 0; i < Points; ++i)
            points.push_back(std::make_unique<T_Free_Point>(QString(), XOfRow(150), YOfColumn(150),
                                                            FirstHeight + i * 0.01, QString(), 0, clBlack));
        for (const auto& p : points)
            p->Draw(*MapViewport, false);
        EXPECT_FALSE(Ink(Picture()).isNull());
    };
    // The fonts and the digits' glyphs are made once.
    drawAndDelete(100);
    const std::size_t before = HeapInUse();
    drawAndDelete(300);
    // Kept, the heights' texts would take some 30 bytes each.
    EXPECT_LT(HeapInUse(), before + Points * 8);
}
