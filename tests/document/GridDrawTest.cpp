// The three grids of the viewport checked on the pixels they leave: the
// cross grid with its labels, the turned grid, and the sheet frames with
// their names in every reference system that has them.
#include "document/Globals.h"
#include "document/objects/Ttext.h"
#include "document/render/Canvas.h"
#include "document/render/Hersh.h"
#include "document/render/View.h"
#include "support/TestSupport.h"

#include <QImage>
#include <cmath>
#include <memory>

namespace {

constexpr QRgb Black = qRgb(0, 0, 0);
constexpr QRgb White = qRgb(255, 255, 255);
constexpr QRgb Grey = qRgb(128, 128, 128);

// 254 pixels per inch: a pixel is 0.1 mm of paper, times the zoom.
class ViewportGrid : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        home->CopyShippedData();
        ASSERT_TRUE(LoadVectFont());
        NewCanvas(false);
    }
    void TearDown() override
    {
        view.reset();
        canvas.reset();
        GlobalStateTest::TearDown();
    }
    void NewCanvas(bool printer)
    {
        view.reset();
        canvas.reset();
        image = QImage(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&image, printer);
        view = std::make_unique<T_Viewport>(254, 254, clWhite);
        view->Canvas = canvas.get();
    }
    // Terrain metres per pixel = 0.0001 x zoom x scale.
    void Show(int scale, double zoom, double minx, double miny)
    {
        view->Scale = scale;
        ASSERT_TRUE(view->SetWindow(minx, miny, zoom));
        view->Clear();
    }
    double MetresPerPixel() const { return 0.0001 * view->EnlargeFactor * view->Scale; }
    // Where a terrain coordinate lands, worked out from the window alone:
    // columns count east from miny, rows north from the bottom row.
    int Bottom() const { return canvas->ClipRect().Bottom; }
    int RowOf(double X) const { return Bottom() - int(std::lround((X - view->minx) / MetresPerPixel())); }
    int ColumnOf(double Y) const { return int(std::lround((Y - view->miny) / MetresPerPixel())); }

    QImage Picture()
    {
        canvas->SetDevice(nullptr);
        const QImage copy = image.copy();
        canvas->SetDevice(&image, canvas->IsPrinter());
        return copy;
    }
    static int Count(const QImage& img, QRgb colour)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == colour;
        return n;
    }
    // Whether the pixel or one of its eight neighbours has the colour (a
    // slanted line may pass a pixel beside the exact one).
    static bool Near(const QImage& img, int col, int row, QRgb colour)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (img.valid(col + dx, row + dy) && img.pixel(col + dx, row + dy) == colour)
                    return true;
        return false;
    }
    // Black along the whole row but for the columns of the named sheets.
    static int BlackInRow(const QImage& img, int row)
    {
        int n = 0;
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, row) == Black;
        return n;
    }
    static int BlackInColumn(const QImage& img, int col)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            n += img.pixel(col, y) == Black;
        return n;
    }

    QImage image;
    std::unique_ptr<TCanvas> canvas;
    std::unique_ptr<T_Viewport> view;
};

TEST_F(ViewportGrid, CrossesStandAtTheirNodesWithArmsOfTheirLength)
{
    // 1:500 at zoom 2: 0.1 m a pixel, the canvas shows 30 m north by 40 m
    // east. A step of 2 cm of paper is 10 m, an arm of 0.4 cm is 2 m (20
    // pixels).
    Show(500, 2, 1003, 2007);
    Cfg.GridOpis = false;
    view->DrawGrid(2, 0.4);
    const QImage img = Picture();
    int nodes = 0;
    for (double X = 1010; X <= 1030; X += 10) {
        for (double Y = 2010; Y <= 2040; Y += 10) {
            const int r = RowOf(X), c = ColumnOf(Y);
            SCOPED_TRACE(testing::Message() << "node " << X << " " << Y);
            // The pen inverts, so the centre where the arms cross is
            // inverted twice.
            EXPECT_EQ(img.pixel(c, r), White);
            for (int d = -19; d <= 19; ++d) {
                if (d == 0)
                    continue;
                if (img.valid(c + d, r)) {
                    ASSERT_EQ(img.pixel(c + d, r), Black) << d;
                }
                if (img.valid(c, r + d)) {
                    ASSERT_EQ(img.pixel(c, r + d), Black) << d;
                }
            }
            // The arms end at 2 m; between crosses the paper stays white.
            if (img.valid(c + 22, r)) {
                EXPECT_EQ(img.pixel(c + 22, r), White);
            }
            if (img.valid(c, r - 22)) {
                EXPECT_EQ(img.pixel(c, r - 22), White);
            }
            EXPECT_EQ(img.pixel(c + 50 < 400 ? c + 50 : c - 50, r + 50 < 300 ? r + 50 : r - 50), White);
            ++nodes;
        }
    }
    EXPECT_EQ(nodes, 12);
    // Only the crosses: 12 whole ones inside and the parts of those on the
    // edges of the window, no labels without Cfg.GridOpis.
    EXPECT_LT(Count(img, Black), 20 * 4 * 41);
}

TEST_F(ViewportGrid, LabelsGiveTheCoordinatesBesideTheArms)
{
    // The first node (1000, 2000) lies in the window, so its labels are
    // drawn: its X ends at the tip of the western arm, its Y starts at the
    // tip of the southern arm and runs down.
    Show(500, 1, 995, 1995);
    Cfg.GridOpis = false;
    view->DrawGrid(2, 0.4);
    const QImage bare = Picture();
    view->Clear();
    Cfg.GridOpis = true;
    view->DrawGrid(2, 0.4);
    const QImage labelled = Picture();
    // 0.05 m a pixel: the arm is 40 pixels.
    const int r = RowOf(1000), c = ColumnOf(2000);
    int westOfArm = 0, southOfArm = 0, elsewhere = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            if (labelled.pixel(x, y) == bare.pixel(x, y))
                continue;
            if (x <= c - 38 && std::abs(y - r) < 25)
                ++westOfArm;
            else if (y >= r + 38 && std::abs(x - c) < 25)
                ++southOfArm;
            else
                ++elsewhere;
        }
    }
    EXPECT_GT(westOfArm, 20);
    EXPECT_GT(southOfArm, 20);
    EXPECT_EQ(elsewhere, 0);
    if (HasFailure()) {
        labelled.save(QStringLiteral("/tmp/g/labelled.png"));
        bare.save(QStringLiteral("/tmp/g/bare.png"));
    }
}

TEST_F(ViewportGrid, TurnedGridTurnsItsArmsAboutTheCentre)
{
    Show(500, 2, 1003, 2007);
    const double angle = M_PI / 6;
    // Turned about one of its own nodes, that node stays and its arms turn
    // counter-clockwise on the map.
    view->DrawRotatedGrid(2, 0.4, angle, 1020, 2020);
    const QImage img = Picture();
    const double s = std::sin(angle), co = std::cos(angle);
    for (double t : {-1.5, -0.8, 0.8, 1.5}) {
        // The eastern arm: (0, t) turned.
        EXPECT_TRUE(Near(img, ColumnOf(2020 + t * co), RowOf(1020 + t * s), Black)) << t;
        // The northern arm: (t, 0) turned.
        EXPECT_TRUE(Near(img, ColumnOf(2020 - t * s), RowOf(1020 + t * co), Black)) << t;
    }
    // Where the upright arms would be, the paper is white.
    EXPECT_EQ(img.pixel(ColumnOf(2021.5), RowOf(1020)), White);
    EXPECT_EQ(img.pixel(ColumnOf(2020), RowOf(1021.5)), White);
}

// One map window per reference system: the frame lines that cross it, and
// the sheet that shows its name whole.
struct SheetCase {
    int setting, scale;
    double minx, miny;   // the window at zoom 20 (0.002 x scale metres a pixel)
    double lineX, lineY; // a sheet edge along Y (at X) and one along X (at Y)
    double nameX, nameY; // the middle of a sheet inside the window
    const char* name;    // its name, worked out by hand from the schemes
};

const SheetCase SheetCases[] = {
    // 2000, zone 7, 1:500: 250 x 400 m sheets counted from X 4920000 and
    // from Y 7332000.
    {7, 500, 5790100, 7500100, 5790250, 7500400, 5790125, 7500200, "7.174.21.21.3.3"},
    // 2000 at 1:2000: the 1000 x 1600 m sheets lie half a sheet off the
    // zone's hundred kilometres.
    {7, 2000, 5790100, 7499900, 5791000, 7500000, 5790500, 7500800, "7.174.21.21"},
    // 1965 zone 3 at 1:5000.
    {3, 5000, 5960500, 3500500, 5962500, 3504000, 5961250, 3502000, "343.434.4"},
    // Warsaw local at 1:500: 300 x 400 m sheets, 25 in a block.
    {8, 500, 100, 100, 300, 400, 150, 200, "21 N1O1"},
    // Krakow local at 1:2000: 1000 x 1600 m sheets through 0, 0.
    {9, 2000, -49900, 331100, -49000, 331200, -49500, 332000, "151"},
    // No reference system: sheets of the map scale without names.
    {0, 500, 5790100, 7500100, 5790250, 7500400, 5790125, 7500200, ""},
};

TEST_F(ViewportGrid, SheetFramesAndNamesOfEveryReferenceSystem)
{
    for (const SheetCase& k : SheetCases) {
        SCOPED_TRACE(testing::Message() << "setting " << k.setting << " scale " << k.scale);
        Cfg.Strefa65 = k.setting;
        Show(k.scale, 20, k.minx, k.miny);
        view->DrawGrid65(0, 0, 0);
        const QImage img = Picture();
        EXPECT_EQ(view->PenStackIndex, 0);

        // The frame lines run across the whole window.
        const int row = RowOf(k.lineX), col = ColumnOf(k.lineY);
        ASSERT_GT(row, 0);
        ASSERT_LT(col, 400);
        EXPECT_GE(BlackInRow(img, row), 390);
        EXPECT_GE(BlackInColumn(img, col), 290);
        // Nothing one sheet edge to either side of them but other edges.
        EXPECT_LE(BlackInRow(img, row + 3), 3);
        EXPECT_LE(BlackInColumn(img, col + 3), 3);

        // The name: the same text drawn alone, centred on the sheet in
        // grey, covers exactly the grey of the frames' picture there.
        QImage alone(400, 300, QImage::Format_RGB32);
        alone.fill(Qt::white);
        {
            TCanvas other(&alone);
            view->Canvas = &other;
            TFont font;
            font.Name = QStringLiteral("#Wektorowy");
            font.Size = 100;
            T_Text label(k.nameX, k.nameY, 0, 182, font, QString::fromUtf8(k.name), 0, 0x808080);
            label.HorizJust = 1;
            label.VertJust = 1;
            label.Draw(*view, false);
            view->Canvas = canvas.get();
        }
        if (*k.name) {
            ASSERT_GT(Count(alone, Grey), 30);
            const int cx = ColumnOf(k.nameY), cy = RowOf(k.nameX);
            int seen = 0, missed = 0, strayGreyInSheet = 0;
            for (int y = 0; y < 300; ++y) {
                for (int x = 0; x < 400; ++x) {
                    const bool want = alone.pixel(x, y) == Grey;
                    const bool got = img.pixel(x, y) == Grey;
                    if (want)
                        (got || img.pixel(x, y) == Black ? seen : missed) += 1;
                    else if (got && std::abs(x - cx) < 60 && std::abs(y - cy) < 20)
                        ++strayGreyInSheet;
                }
            }
            EXPECT_GT(seen, 30);
            EXPECT_EQ(missed, 0);
            EXPECT_EQ(strayGreyInSheet, 0);
        } else {
            EXPECT_EQ(Count(img, Grey), 0);
        }
    }
}

TEST_F(ViewportGrid, SheetFramesWithoutNamesTurnedOrPrinted)
{
    // The 1992 system draws no frames at all.
    Cfg.Strefa65 = 6;
    Show(500, 20, 5790100, 7500100);
    view->DrawGrid65(0, 0, 0);
    EXPECT_EQ(Count(Picture(), White), 400 * 300);

    // Turned: frames, but no names.
    Cfg.Strefa65 = 7;
    view->Clear();
    const double angle = 0.3;
    view->DrawGrid65(angle, 5790250, 7500400);
    QImage img = Picture();
    EXPECT_EQ(Count(img, Grey), 0);
    // The corner (5790250, 7500400) is the centre of the turn and stays;
    // the edge through it along Y now runs turned.
    for (double t : {-150.0, -60.0, 60.0, 90.0}) {
        EXPECT_TRUE(Near(img, ColumnOf(7500400 + t * std::cos(angle)), RowOf(5790250 + t * std::sin(angle)),
                         Black))
            << t;
    }
    EXPECT_LT(BlackInRow(img, RowOf(5790250)), 20);

    // On the printer's canvas: upright frames without names.
    NewCanvas(true);
    Show(500, 20, 5790100, 7500100);
    view->DrawGrid65(0, 0, 0);
    img = Picture();
    EXPECT_EQ(Count(img, Grey), 0);
    EXPECT_GE(BlackInRow(img, RowOf(5790250)), 390);
}

TEST_F(ViewportGrid, SmallSheetsFillAWindowWhateverLiesAroundIt)
{
    // 1:500 at 120 m a pixel: the window holds some 17,000 sheet corners,
    // far below the node limit, while the rows run over ten times as many
    // corners above, beside and below it. Those are passed, not drawn, so
    // the frames still reach the window's bottom rows.
    Cfg.Strefa65 = 0;
    Show(500, 2400, 0, 0);
    view->DrawGrid65(0, 0, 0);
    const QImage img = Picture();
    EXPECT_EQ(view->PenStackIndex, 0);
    EXPECT_GT(Count(img, Black), 400 * 300 / 3);
    for (int row : {5, 150, 295})
        EXPECT_GT(BlackInRow(img, row) + BlackInRow(img, row + 1), 100) << row;
}

TEST_F(ViewportGrid, FarWindowsAndTinySheetsEndQuickly)
{
    // A window far beyond the division's corner draws nothing; one that
    // holds millions of sheets stops after the row that passes the node
    // limit instead of drawing them all.
    Cfg.Strefa65 = 7;
    Show(500, 20, 7000000, 7500000);
    view->DrawGrid65(0, 0, 0);
    EXPECT_EQ(Count(Picture(), White), 400 * 300);
    Cfg.Strefa65 = 0;
    Show(500, 1e6, 0, 0);
    view->DrawGrid65(0, 0, 0);
    Show(1, 1e5, 0, 0);
    view->DrawGrid65(0.5, 0, 0);
    EXPECT_EQ(view->PenStackIndex, 0);
}

} // namespace
