// Traced lines with our own engine land on the centres of the ink's pixels:
// a synthetic raster with bars of ink one, three and five pixels wide at
// known rows and columns, traced, every vertex on the bar's centre line.
#include "support/TestSupport.h"

#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "raster/Bitmap.h"
#include "raster/TBmap.h"
#include "raster/vectorize/RouterLibrary.h"
#include "raster/vectorize/Vectorize.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

class VectorisePixelCentres : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        SetRouterLibraryFolder(BinaryPath(QStringLiteral("bin")));
        QString reason;
        ASSERT_TRUE(LoadRouterLibrary(&reason)) << reason.toStdString();
    }
    void TearDown() override
    {
        SetRouterLibraryFolder(QString());
        GlobalStateTest::TearDown();
    }
};

// Ink from row r0 to r1 and column c0 to c1, both ends included.
struct Bar {
    int r0, r1, c0, c1;
    bool Horizontal() const { return c1 - c0 > r1 - r0; }
};

} // namespace

TEST_F(VectorisePixelCentres, TracedVerticesLieOnTheInksCentre)
{
    // 300 x 200 pixels, 0.1 m a pixel, upper-left corner X 1000, Y 500.
    const int width = 300, height = 200;
    const double pixel = 0.1, cornerX = 1000, cornerY = 500;
    const std::vector<Bar> bars = {
        {60, 62, 30, 270},   // three rows: centre row 61
        {140, 140, 30, 270}, // one row
        {80, 120, 100, 104}, // five columns: centre column 102
        {80, 120, 200, 200}, // one column
    };
    auto* picture = new TBitmap;
    ASSERT_TRUE(picture->Create(width, height, 8));
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            picture->SetRawPixel(c, r, 255);
    for (const Bar& b : bars)
        for (int r = b.r0; r <= b.r1; ++r)
            for (int c = b.c0; c <= b.c1; ++c)
                picture->SetRawPixel(c, r, 0);
    auto* raster = new T_BitMap(cornerX, cornerY, height * pixel, width * pixel, picture, 0, clWhite);
    MapObjects->Add(raster);

    ASSERT_EQ(TraceRaster(*raster, TVectOptions{}), int(bars.size()));
    std::vector<int> found(bars.size(), 0);
    for (int i = 0; i < MapObjects->Count(); ++i) {
        if (MapObjects->GetItems(i)->TypeTag() != otLine)
            continue;
        const auto* line = static_cast<const T_Line*>(MapObjects->GetItems(i));
        for (int k = 0; k < line->Count(); ++k) {
            const T_Real_Point p = line->GetPoint(k);
            // Back to pixels, continuous: the centre of pixel (c, r) is at
            // (c + 0.5, r + 0.5).
            const double col = (p.Y - cornerY) / pixel, row = (cornerX - p.X) / pixel;
            bool on = false;
            for (size_t b = 0; b < bars.size(); ++b) {
                const Bar& bar = bars[b];
                const double centreRow = (bar.r0 + bar.r1 + 1) / 2.0, centreCol = (bar.c0 + bar.c1 + 1) / 2.0;
                // Across the bar within 0.1 px of its centre; along it the
                // traced ends may stop or run on by a pixel.
                const bool inside = bar.Horizontal()
                    ? std::fabs(row - centreRow) <= 0.1 && col >= bar.c0 - 1.5 && col <= bar.c1 + 2.5
                    : std::fabs(col - centreCol) <= 0.1 && row >= bar.r0 - 1.5 && row <= bar.r1 + 2.5;
                if (inside) {
                    on = true;
                    ++found[b];
                }
            }
            EXPECT_TRUE(on) << "vertex " << k << " at column " << col << ", row " << row << " is on no bar's centre";
        }
    }
    for (size_t b = 0; b < bars.size(); ++b)
        EXPECT_GE(found[b], 2) << "bar " << b;
}
