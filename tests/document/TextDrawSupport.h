#pragma once
// A screen map for the text tests: the open map's viewport draws on a white
// 400 x 300 image at 1:500 with the shipped vector font loaded, and helpers
// that read the ink back.
#include "document/Globals.h"
#include "document/render/Canvas.h"
#include "document/render/Hersh.h"
#include "document/render/View.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QRect>
#include <memory>
#include <vector>

class TextDrawTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        home->CopyShippedData();
        ASSERT_TRUE(LoadVectFont());
        image = QImage(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&image);
        MapViewport->Canvas = canvas.get();
        MapViewport->BackgroundColor = clWhite;
        MapViewport->Scale = 500;
        MapViewport->SetWindow(0, 0, 1);
    }
    void TearDown() override
    {
        if (MapViewport)
            MapViewport->Canvas = nullptr;
        canvas.reset();
        GlobalStateTest::TearDown();
    }

    // Terrain of a pixel's corner and back.
    double XOfRow(int row) const { return MapViewport->v2tx(row); }
    double YOfColumn(int col) const { return MapViewport->v2ty(col); }

    // Empties the picture.
    void Clear()
    {
        canvas->FillSolid(canvas->ClipRect(), clWhite);
    }
    // The picture as drawn so far.
    QImage Picture()
    {
        // The painter hands its work to the image when it ends.
        canvas->SetDevice(nullptr);
        const QImage copy = image.copy();
        canvas->SetDevice(&image);
        return copy;
    }
    // Everything that is not white.
    static QRect Ink(const QImage& img, QRgb paper = qRgb(255, 255, 255))
    {
        QRect r;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != paper)
                    r = r.isNull() ? QRect(x, y, 1, 1) : r.united(QRect(x, y, 1, 1));
        return r;
    }
    static int Count(const QImage& img, QRgb colour)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == colour;
        return n;
    }
    // Runs of rows holding ink: one per line of text.
    static std::vector<std::pair<int, int>> RowBands(const QImage& img)
    {
        std::vector<std::pair<int, int>> bands;
        for (int y = 0; y < img.height(); ++y) {
            bool ink = false;
            for (int x = 0; x < img.width() && !ink; ++x)
                ink = img.pixel(x, y) != qRgb(255, 255, 255);
            if (!ink)
                continue;
            if (!bands.empty() && bands.back().second == y - 1)
                bands.back().second = y;
            else
                bands.emplace_back(y, y);
        }
        return bands;
    }

    static TFont VectorFont(int size = 40)
    {
        TFont f;
        f.Name = QStringLiteral("#Wektorowy");
        f.Size = size;
        return f;
    }
    static TFont ScreenFont(int size = 40)
    {
        TFont f;
        f.Name = QStringLiteral("Arial");
        f.Size = size;
        return f;
    }

    QImage image;
    std::unique_ptr<TCanvas> canvas;
};
