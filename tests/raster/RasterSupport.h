#pragma once
// Helpers of the raster tests: pictures made in memory or by an outside
// encoder, a drawing surface, and a fixture with the raster maker and the
// bitmap printing installed.
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/render/Canvas.h"
#include "document/render/View.h"
#include "print/Printbmp.h"
#include "raster/Bitmap.h"
#include "raster/TBmap.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

class RasterFixture : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        RegisterRasterMaker();
        InstallPrintBitmap();
    }
    void TearDown() override
    {
        DocumentHooks() = TDocumentHooks{};
        SetPrinterCanvas(nullptr);
        GlobalStateTest::TearDown();
    }

    // A BMP of random pixels written by the test's own encoder (python).
    QString MakeBmp(int bits, int width, int height, int seed, const QString& mode = QString())
    {
        const QString path = dir.filePath(QStringLiteral("p%1_%2x%3_%4%5.bmp").arg(bits).arg(width).arg(height).arg(seed).arg(mode));
        QStringList args{SourcePath(QStringLiteral("tests/raster/make_bmp.py")), QString::number(bits), QString::number(width),
                         QString::number(height), QString::number(seed), path};
        if (!mode.isEmpty())
            args << mode;
        int rc = -1;
        RunCommand(QStringLiteral("python3"), args, QByteArray(), &rc);
        EXPECT_EQ(rc, 0);
        return path;
    }

    static QByteArray ReadBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A viewport over a fresh white image of the given size showing the
    // terrain window.
    struct Surface {
        QImage image;
        std::unique_ptr<TCanvas> canvas;
        std::unique_ptr<T_Viewport> view;
    };
    static std::unique_ptr<Surface> MakeSurface(int w, int h, double minx, double miny, double maxx, double maxy)
    {
        auto s = std::make_unique<Surface>();
        s->image = QImage(w, h, QImage::Format_RGB32);
        s->image.fill(Qt::white);
        s->canvas = std::make_unique<TCanvas>(&s->image);
        s->view = std::make_unique<T_Viewport>(96, 96, clWhite);
        s->view->Canvas = s->canvas.get();
        s->view->Scale = 500;
        s->view->SetWindow(s->view->minx, s->view->miny, 1);
        EXPECT_TRUE(s->view->SetNewWindow(minx, miny, maxx, maxy));
        return s;
    }

    QTemporaryDir dir;
};
