// The image operations on rasters, against ImageMagick's convert, and the
// pipeline that picks the raster and exchanges its picture.
#include "document/Globals.h"
#include "document/Tlayer.h"
#include "document/Tobjlist.h"
#include "platform/UserPrompt.h"
#include "raster/ImageOps.h"
#include "raster/RasterOps.h"
#include "raster/RasterSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <cstdlib>

namespace {

// Compares the program's raster operations with the result ImageMagick gives for the same picture
// file. A test loads the file twice, through Load and Apply for the program's picture and through
// Oracle for the reference, and Difference reduces the pair to one number. AddRaster serves the
// tests that work on the map itself.
class RasterOps : public RasterFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because googletest still calls TearDown after a skip. The
        // skip stops the test body, also in tests that never call Oracle.
        RasterFixture::SetUp();
        if (!HaveProgram(QStringLiteral("convert")))
            GTEST_SKIP() << "ImageMagick's convert is not installed";
    }

    // ImageMagick's result for the picture file, as an image.
    QImage Oracle(const QString& In, const QStringList& Ops)
    {
        // The counter gives each call its own file, so a test that asks for many references never
        // reads a stale one.
        const QString out = dir.filePath(QStringLiteral("oracle%1.png").arg(++oracles_));
        QStringList args{In};
        // The operations must stand between input and output, since convert applies them to the
        // picture already read. The PNG24 prefix forces plain RGB, where a grey or two-colour
        // result could otherwise be stored in a smaller format.
        args << Ops << (QStringLiteral("PNG24:") + out);
        int rc = -1;
        RunCommand(QStringLiteral("convert"), args, QByteArray(), &rc);
        EXPECT_EQ(rc, 0) << args.join(QLatin1Char(' ')).toStdString();
        return QImage(out).convertToFormat(QImage::Format_RGB32);
    }

    static TBitmap Load(const QString& Path)
    {
        TBitmap b;
        EXPECT_TRUE(b.LoadFromFile(Path)) << Path.toStdString();
        return b;
    }

    // The largest difference of a colour channel over the picture; 1000
    // when the sizes differ.
    static int Difference(const TBitmap& Ours, const QImage& Theirs)
    {
        // A real channel difference is at most 255, so 1000 fails every tolerance used here. It
        // also covers a reference that could not be read, which is a null image of width 0.
        if (Ours.Width() != Theirs.width() || Ours.Height() != Theirs.height())
            return 1000;
        int worst = 0;
        for (int y = 0; y < Ours.Height(); ++y)
            for (int x = 0; x < Ours.Width(); ++x) {
                const QRgb a = Ours.Pixel(x, y), b = Theirs.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        return worst;
    }

    static std::unique_ptr<TBitmap> Apply(TImageOp Op, const TBitmap& Source, double Value = 0)
    {
        TImageOpTransform t(Op, Value);
        auto out = t.Apply(Source);
        // A failed operation is recorded with its message and the null result still goes back, so
        // callers assert on the pointer before using it.
        EXPECT_TRUE(out) << t.Error.toStdString();
        return out;
    }

    // A raster of the picture file added to the map.
    T_BitMap* AddRaster(const QString& Path, double X, double Y, double Wys, double Szer, unsigned Layer = 0)
    {
        auto* picture = new TBitmap;
        EXPECT_TRUE(picture->LoadFromFile(Path));
        auto* r = new T_BitMap(X, Y, Wys, Szer, picture, Layer, clWhite);
        MapObjects->Add(r);
        return r;
    }

    int oracles_ = 0;
};

struct TExactCase {
    TImageOp Op;
    double Value;
    const char* Convert; // ImageMagick's operation (space separated)
};

// Turns, flips and the negative are exact at every depth, top-down rows
// and odd sizes (bit padding, partial 8 x 8 squares) included.
TEST_F(RasterOps, TurnsFlipsAndNegativeEqualConvertAtEveryDepth)
{
    // Positive angles turn counter-clockwise here and clockwise in convert, hence the opposite
    // signs. 270 and -90 must both match a clockwise quarter turn.
    const TExactCase cases[] = {
        {TImageOp::Rotate, 90, "-rotate -90"},   {TImageOp::Rotate, 270, "-rotate 90"},
        {TImageOp::Rotate, -90, "-rotate 90"},   {TImageOp::Rotate, 180, "-rotate 180"},
        {TImageOp::FlipHorizontal, 0, "-flop"}, {TImageOp::FlipVertical, 0, "-flip"},
        {TImageOp::Negative, 0, "-negate"},
    };
    // Arguments start with depth, width and height. BMP rows are padded to four bytes: 37 one-bit
    // pixels take 5 bytes and are stored in 8, while 64 take exactly 8 and need no padding.
    const QString pictures[] = {
        MakeBmp(1, 37, 21, 1), MakeBmp(1, 64, 16, 2), MakeBmp(4, 13, 9, 3),  MakeBmp(8, 70, 45, 4),
        MakeBmp(24, 67, 33, 5), MakeBmp(24, 9, 14, 6, QStringLiteral("topdown")),
    };
    for (const QString& p : pictures) {
        const TBitmap source = Load(p);
        for (const TExactCase& c : cases) {
            SCOPED_TRACE(p.toStdString() + " " + c.Convert);
            auto ours = Apply(c.Op, source, c.Value);
            ASSERT_TRUE(ours);
            EXPECT_EQ(Difference(*ours, Oracle(p, QString::fromLatin1(c.Convert).split(QLatin1Char(' ')))), 0);
            EXPECT_EQ(ours->BitsPerPixel(), source.BitsPerPixel());
        }
    }
}

// A 1-bit scan turned by a quarter with its black pixels in every bit of
// the 8 x 8 squares: each pixel lands where the turn puts it.
TEST_F(RasterOps, QuarterTurnOfAScanMovesEveryBit)
{
    TBitmap scan;
    // Neither side is a multiple of 8 (203 = 25 * 8 + 3, 77 = 9 * 8 + 5), so partial squares occur
    // at both edges. Index 1 is black.
    ASSERT_TRUE(scan.Create(203, 77, 1, {qRgb(255, 255, 255), qRgb(0, 0, 0)}));
    // In each row every fifth pixel is black. As 5 and 8 share no factor, 40 columns reach all
    // eight bit positions: in row 0, columns 0, 5, 10, 15, 20, 25, 30 and 35 hit bits 0, 5, 2, 7,
    // 4, 1, 6 and 3.
    for (int y = 0; y < 77; ++y)
        for (int x = 0; x < 203; ++x)
            if ((x * 7 + y * 13) % 5 == 0 || x == y)
                scan.SetRawPixel(x, y, 1);
    for (const double angle : {90.0, 270.0}) {
        auto t = Apply(TImageOp::Rotate, scan, angle);
        ASSERT_TRUE(t);
        ASSERT_EQ(t->Width(), 77);
        ASSERT_EQ(t->Height(), 203);
        int wrong = 0;
        for (int y = 0; y < 77; ++y)
            for (int x = 0; x < 203; ++x) {
                // At 90 the top right pixel (202, 0) lands at (0, 0); at 270 the top left pixel
                // (0, 0) lands at (76, 0), the new top right corner.
                const int col = angle == 90 ? y : 76 - y, row = angle == 90 ? 202 - x : x;
                wrong += t->RawPixel(col, row) != scan.RawPixel(x, y);
            }
        EXPECT_EQ(wrong, 0) << angle;
    }
}

TEST_F(RasterOps, GreyEqualsConvertsLumaWithinTwoLevels)
{
    for (const QString& p : {MakeBmp(24, 31, 17, 7), MakeBmp(8, 20, 11, 8), MakeBmp(4, 15, 6, 9)}) {
        auto ours = Apply(TImageOp::Grey, Load(p));
        ASSERT_TRUE(ours);
        // The result has 8 bits whatever the source depth, so the 4-bit picture grows and the
        // 24-bit one shrinks.
        EXPECT_EQ(ours->BitsPerPixel(), 8);
        EXPECT_LE(Difference(*ours, Oracle(p, {QStringLiteral("-grayscale"), QStringLiteral("Rec709Luma")})), 2) << p.toStdString();
    }
}

struct TLevelCase {
    TImageOp Op;
    double Value;
    const char* Convert;
};

// Brightness, contrast and gamma follow the level formulas ImageMagick
// computes independently (within one level of rounding); gamma 1 and
// brightness 0 change nothing at all.
TEST_F(RasterOps, LevelsEqualConvertAndNeutralValuesChangeNothing)
{
    // Brightness is a percentage: 20 turns level 100 into 120. One contrast step multiplies the
    // distance from level 128 by 1.25, or by 0.8 downwards. The polynomial works on 0..1, so its
    // constant is -32/255, and level 200 becomes 200 * 1.25 - 32 = 218. Gamma 2 raises the 0..1
    // level to the power 1/2, taking 64 to about 128.
    const TLevelCase cases[] = {
        {TImageOp::Brightness, 20, "-evaluate multiply 1.2"},
        {TImageOp::Brightness, -30, "-evaluate multiply 0.7"},
        {TImageOp::Contrast, 1, "-function Polynomial 1.25,-0.1254902"},
        {TImageOp::Contrast, -1, "-function Polynomial 0.8,0.1003922"},
        {TImageOp::Gamma, 2.0, "-gamma 2"},
        {TImageOp::Gamma, 0.5, "-gamma 0.5"},
        {TImageOp::Gamma, 1.0, ""},
        {TImageOp::Brightness, 0, ""},
    };
    for (const QString& p : {MakeBmp(24, 23, 19, 10), MakeBmp(8, 16, 16, 11), MakeBmp(1, 12, 5, 12)}) {
        const TBitmap source = Load(p);
        for (const TLevelCase& c : cases) {
            SCOPED_TRACE(p.toStdString() + " " + c.Convert);
            auto ours = Apply(c.Op, source, c.Value);
            ASSERT_TRUE(ours);
            const QString ops = QString::fromLatin1(c.Convert);
            // Splitting an empty string would give a list with one empty argument, which convert
            // would take as a file name, so neutral cases pass an empty list. Their reference is
            // the unchanged picture and the tolerance is 0.
            EXPECT_LE(Difference(*ours, Oracle(p, ops.isEmpty() ? QStringList() : ops.split(QLatin1Char(' ')))),
                      ops.isEmpty() ? 0 : 1);
        }
    }
}

struct TFilterCase {
    TImageOp Op;
    const char* Kernel;
};

// The 3 x 3 filters against ImageMagick's correlation with the same
// weights, edge pixels repeated outwards.
TEST_F(RasterOps, FiltersEqualConvertsCorrelation)
{
    // Weights are listed row by row. Correlation applies them as written, whereas a convolution
    // would turn the kernel by 180 degrees; that matters for the emboss kernel, which is not
    // symmetric under such a turn.
    const TFilterCase cases[] = {
        {TImageOp::Smooth, "3x3:1,1,1,1,1,1,1,1,1"},
        {TImageOp::Sharpen, "3x3:0,-1,0,-1,5,-1,0,-1,0"},
        {TImageOp::EdgeDetection, "3x3:-1,-1,-1,-1,8,-1,-1,-1,-1"},
        {TImageOp::Emboss, "3x3:-2,-1,0,-1,1,1,0,1,2"},
    };
    const QString p = MakeBmp(24, 19, 13, 13);
    const TBitmap source = Load(p);
    for (const TFilterCase& c : cases) {
        SCOPED_TRACE(c.Kernel);
        auto ours = Apply(c.Op, source);
        ASSERT_TRUE(ours);
        QStringList ops{QStringLiteral("-virtual-pixel"), QStringLiteral("edge")};
        // The smoothing weights sum to 9 and must be normalised to keep the brightness. The other
        // kernels sum to 1 or 0 and are used as they are.
        if (c.Op == TImageOp::Smooth)
            ops << QStringLiteral("-define") << QStringLiteral("convolve:scale=!");
        ops << QStringLiteral("-morphology") << QStringLiteral("Correlate") << QString::fromLatin1(c.Kernel);
        EXPECT_LE(Difference(*ours, Oracle(p, ops)), 1);
    }
}

TEST_F(RasterOps, SmoothAndSharpenKeepAUniformPictureUniform)
{
    TBitmap flat;
    ASSERT_TRUE(flat.Create(9, 7, 24));
    // The three channels differ (120, 80, 40), so an exchange of channels shows. Border pixels
    // matter most: if neighbours outside counted as 0, smoothing a corner would give 4 * 120 / 9,
    // about 53, instead of 120.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            flat.SetRawPixel(x, y, 0x785028);
    for (const TImageOp op : {TImageOp::Smooth, TImageOp::Sharpen}) {
        auto out = Apply(op, flat);
        ASSERT_TRUE(out);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(out->RawPixel(x, y), 0x785028u) << x << "," << y;
    }
}

TEST_F(RasterOps, GammaOfZeroOrLessIsRefused)
{
    const TBitmap source = Load(MakeBmp(24, 5, 5, 14));
    // The transform is called directly because the Apply helper records a missing result as a
    // failure, and here the null result is the expected one.
    TImageOpTransform t(TImageOp::Gamma, 0);
    EXPECT_FALSE(t.Apply(source));
    EXPECT_FALSE(t.Error.isEmpty());
}

// A capital 'S' in Rasters is a raster both selected and on the hidden layer. Such a selection
// does not count: ".S." gives 2, the last shown raster, since later in the list means higher up.
struct TPickCase {
    const char* Name;
    // Per raster, in list order: 's' selected, 'h' on a hidden layer, '.'
    // neither.
    const char* Rasters;
    int Expected; // index, -1 for none
};

TEST_F(RasterOps, RasterToProcessTakesTheFirstSelectedElseTheTopmostShown)
{
    const TPickCase cases[] = {
        {"none", "", -1},
        {"one", ".", 0},
        {"topmost", "...", 2},
        {"selected", ".s.", 1},
        {"first selected", ".ss", 1},
        {"hidden topmost", "..h", 1},
        {"hidden selected", "s.h", 0},
        {"all hidden", "hh", -1},
        {"hidden and selected", ".S.", 2},
    };
    const QString p = MakeBmp(8, 4, 4, 15);
    const int hidden = FindOrAddLayer(QStringLiteral("ukryta"), true, clBlack);
    ASSERT_GT(hidden, 0);
    MapLayers->FindNumber(unsigned(hidden))->Hide();
    for (const TPickCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Rasters of the previous case must go, or one of them could be picked, and "none" could
        // not return null. The hidden layer stays for all cases.
        MapObjects->RemoveList();
        std::vector<T_BitMap*> made;
        for (const char* k = c.Rasters; *k; ++k) {
            T_BitMap* r = AddRaster(p, 100, 200, 4, 4, *k == 'h' || *k == 'S' ? unsigned(hidden) : 0);
            r->Selected = *k == 's' || *k == 'S';
            made.push_back(r);
        }
        T_BitMap* got = RasterToProcess();
        EXPECT_EQ(got, c.Expected < 0 ? nullptr : made[std::size_t(c.Expected)]);
    }
}

// Wys and Szer after a turn: exchanged by 90 (corner kept), kept by 180,
// and by 45 degrees grown with the picture, a pixel keeping its ground size
// and the raster its centre.
TEST_F(RasterOps, TurnsSetTheTerrainSize)
{
    const QString p = MakeBmp(24, 40, 20, 16);
    T_BitMap* r = AddRaster(p, 1000, 2000, 10, 40); // 1 m a column, 0.5 m a row
    // Nothing is selected, so the map's only raster is picked as the topmost shown one.
    ASSERT_EQ(ApplyImageOp(TImageOp::Rotate, 90), r);
    EXPECT_EQ(r->Wys, 40);
    EXPECT_EQ(r->Szer, 10);
    EXPECT_EQ(r->X, 1000);
    EXPECT_EQ(r->Y, 2000);
    EXPECT_EQ(r->Bitmap()->Width(), 20);
    EXPECT_TRUE(MapModified);
    ASSERT_EQ(ApplyImageOp(TImageOp::Rotate, 180), r);
    EXPECT_EQ(r->Wys, 40);
    EXPECT_EQ(r->Szer, 10);
    ASSERT_EQ(ApplyImageOp(TImageOp::Rotate, 270), r);
    EXPECT_EQ(r->Wys, 10);
    EXPECT_EQ(r->Szer, 40);

    // Centre and pixel sizes are taken before the turn, because the operation changes the same
    // raster object. The earlier turns have brought it back to 40 x 20 pixels on 40 by 10 m, so a
    // column is 1 m and a row 0.5 m.
    const double cx = (r->bminx() + r->bmaxx()) / 2, cy = (r->bminy() + r->bmaxy()) / 2;
    const double colSize = r->Szer / r->Bitmap()->Width(), rowSize = r->Wys / r->Bitmap()->Height();
    ASSERT_EQ(ApplyImageOp(TImageOp::Rotate, 45), r);
    // FreeImage's turned picture holds the whole turned rectangle.
    EXPECT_GE(r->Bitmap()->Width(), 42);
    // Turned by 45 degrees, the rectangle spans (40 + 20) * 0.7071, about 42.4 pixels each way. At
    // 42 pixels Szer would be 42 and Wys 21.
    EXPECT_GE(r->Bitmap()->Height(), 42);
    EXPECT_DOUBLE_EQ(r->Szer, colSize * r->Bitmap()->Width());
    EXPECT_DOUBLE_EQ(r->Wys, rowSize * r->Bitmap()->Height());
    EXPECT_NEAR((r->bminx() + r->bmaxx()) / 2, cx, 1e-9);
    EXPECT_NEAR((r->bminy() + r->bmaxy()) / 2, cy, 1e-9);
}

TEST_F(RasterOps, BrightnessWithNoRasterDoesNothing)
{
    EXPECT_EQ(ApplyImageOp(TImageOp::Brightness, 10), nullptr);
    EXPECT_FALSE(MapModified);
    EXPECT_EQ(MapObjects->Count(), 0);
}

// Follows the failure contract of a transform: set Error and return null. The caller shows Error
// to the user, which the scripted prompt below waits for.
class FailingTransform : public TRasterTransform {
public:
    std::unique_ptr<TBitmap> Apply(const TBitmap&) override
    {
        Error = QStringLiteral("próba");
        return nullptr;
    }
};

// A transform that fails leaves the picture and the flag as they were and
// draws the raster again (the erase left it blank on screen).
TEST_F(RasterOps, FailedTransformKeepsThePictureAndDrawsItAgain)
{
    TBitmap one;
    ASSERT_TRUE(one.Create(4, 4, 24));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            one.SetRawPixel(x, y, 0x0000ff);
    auto* r = new T_BitMap(100, 200, 4, 4, new TBitmap(one), 0, clWhite);
    MapObjects->Add(r);
    // The raster covers X 96..100 and Y 200..204, so the window holds all of it with a margin of
    // 1.
    auto surface = MakeSurface(40, 40, 95, 199, 101, 205);
    T_Viewport* const mapViewport = MapViewport;
    // The global points at a surface local to this test and must be put back before that surface
    // goes. Keep fatal assertions out of the stretch up to the restore, as they would return early
    // and leave it dangling.
    MapViewport = surface->view.get();
    const TBitmap* before = r->Bitmap();
    // Cleared after the raster is added, so the later check sees only what the transform did.
    MapModified = false;
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("próba"));
    ScopedPrompt scope(prompt);
    EXPECT_EQ(ApplyRasterTransform(std::make_unique<FailingTransform>()), nullptr);
    MapViewport = mapViewport;
    EXPECT_EQ(r->Bitmap(), before);
    EXPECT_FALSE(MapModified);
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompt.Done());
    // The raster's blue is on the surface again.
    const QPoint centre(surface->view->t2vy(202), surface->view->t2vx(98));
    // The test itself never draws, so blue here can only come from the redraw after the failure.
    EXPECT_EQ(surface->image.pixel(centre) & 0xffffff, 0x0000ffu);
}

// The headless verb: the operation's new pixel and terrain sizes in the
// written map.
TEST_F(RasterOps, ToolVerbWritesTheTurnedRaster)
{
    const QString tool = BinaryPath(QStringLiteral("bin/tvdtool"));
    const QString empty = dir.filePath(QStringLiteral("empty.tvd")), in = dir.filePath(QStringLiteral("in.tvd"));
    int rc = -1;
    RunCommand(tool, {QStringLiteral("gen"), QStringLiteral("0"), empty}, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    // The picture has 30 x 10 pixels on Wys 5 and Szer 15, so a pixel is 0.5 m both ways.
    RunCommand(tool, {QStringLiteral("add-raster"), empty, MakeBmp(24, 30, 10, 17), QStringLiteral("500"),
                      QStringLiteral("600"), QStringLiteral("5"), QStringLiteral("15"), in},
               QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    const struct {
        const char* Op;
        const char* Sizes;
    } cases[] = {
        {"rotate90", "wys=15 szer=5"}, {"rotate180", "wys=5 szer=15"}, {"gray", "wys=5 szer=15"},
        {"gamma=1.5", "wys=5 szer=15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Op);
        const QString out = dir.filePath(QStringLiteral("out.tvd"));
        // Each case starts from the same input map and overwrites the output, so operations do not
        // add up.
        RunCommand(tool, {QStringLiteral("raster-op"), in, out, QString::fromLatin1(c.Op)}, QByteArray(), &rc);
        ASSERT_EQ(rc, 0);
        const QString dump = QString::fromUtf8(RunCommand(tool, {QStringLiteral("dump"), out, QStringLiteral("--objects")}));
        EXPECT_TRUE(dump.contains(QString::fromLatin1(c.Sizes))) << dump.toStdString();
        // Compared as a QByteArray, because comparing two char pointers would compare addresses.
        const bool turned = QByteArray(c.Op) == "rotate90";
        EXPECT_TRUE(dump.contains(turned ? QStringLiteral("width=10 height=30") : QStringLiteral("width=30 height=10")));
    }
    // A value that is no number, an unknown operation and a missing value each end with exit code
    // 2.
    for (const char* bad : {"gamma=x", "spin", "rotate="}) {
        RunCommand(tool, {QStringLiteral("raster-op"), in, dir.filePath(QStringLiteral("bad.tvd")), QString::fromLatin1(bad)},
                   QByteArray(), &rc);
        EXPECT_EQ(rc, 2) << bad;
    }
}

} // namespace
