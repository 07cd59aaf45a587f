// The bitmap parameters dialog, the format and resize dialogs, and the
// image operations behind them checked against ImageMagick.
#include "document/Globals.h"
#include "platform/DecimalSeparator.h"
#include "platform/UserPrompt.h"
#include "raster/Bitmap.h"
#include "raster/TBmap.h"
#include "raster/edit/ImageConvert.h"
#include "raster/edit/window/Bmp_dlg.h"
#include "raster/edit/window/FrmtForm.h"
#include "raster/edit/window/ReszForm.h"
#include "support/TestSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

// Drives the dialogs through their own widgets and handlers without showing them, and runs the
// conversion and resize functions on small pictures built in memory. For the comparisons,
// TestPicture makes the source, our function and Magick each process it, and CompareRgb measures
// how far the two results lie apart. File pickers and questions are answered by a ScriptedPrompt,
// whose expectations are queued before the click that uses them. The files of a test go to its own
// temporary directory, so no test sees another's output.
class ImageDialogs : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        RegisterRasterMaker();
    }

    // Lets the expected texts be written with a dot whatever separator is in force. The string is
    // taken by value, so the caller's text stays as it was.
    static QString Dotted(QString s) { return s.replace(GetDecimalSeparator(), QLatin1Char('.')); }

    // A 24-bit picture with edges and gradients: 8-pixel blocks of
    // colours over a diagonal ramp.
    static TBitmap TestPicture(int w, int h)
    {
        TBitmap b;
        EXPECT_TRUE(b.Create(w, h, 24));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Each block fixes one channel and leaves the other two varying: at x = 17, y = 9
                // the sum 2 + 1 gives block 0, so red is 230.
                const int block = (x / 8 + y / 8) % 3;
                // Both terms stay below 255, so ramp and 255 - ramp fit a byte. In the middle of a
                // 64 by 48 picture, 127 and 127 give 127.
                const int ramp = (x * 255 / w + y * 255 / h) / 2;
                const int r = block == 0 ? 230 : ramp, g = block == 1 ? 40 : 255 - ramp, bl = block == 2 ? 200 : (x * 37) % 256;
                b.SetRawPixel(x, y, std::uint32_t(r << 16 | g << 8 | bl));
            }
        return b;
    }

    // Pixels of the picture as ImageMagick writes them with the options.
    QByteArray Magick(const TBitmap& b, const QStringList& options, const QString& format)
    {
        const QString in = dir.filePath(QStringLiteral("in.bmp"));
        EXPECT_TRUE(b.SaveToFile(in));
        // Starts as a failure, so a command that never reports an exit code does not pass for a
        // good one.
        int rc = -1;
        QStringList args{in};
        // The options stand between input and output, so they act on the picture just read. With
        // the format rgb, eight bits deep, standard output carries three bare bytes a pixel with
        // no header, which is the layout CompareRgb reads.
        args << options << QStringLiteral("-depth") << QStringLiteral("8") << format + QStringLiteral(":-");
        const QByteArray out = RunCommand(QStringLiteral("convert"), args, QByteArray(), &rc);
        EXPECT_EQ(rc, 0);
        return out;
    }

    struct Difference {
        // Averaged over the single channel values, not over pixels; max is the largest error of
        // one channel.
        double mean = 0;
        int max = 0;
    };
    // Channel differences of a picture against RGB bytes.
    static Difference CompareRgb(const TBitmap& b, const QByteArray& rgb)
    {
        Difference d;
        EXPECT_EQ(rgb.size(), qsizetype(b.Width()) * b.Height() * 3);
        // EXPECT_EQ does not stop the function, so this return keeps the loop from reading past
        // the end of short output. The values returned exceed every limit the tests set.
        if (rgb.size() != qsizetype(b.Width()) * b.Height() * 3)
            return {1e9, 255};
        long long sum = 0;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) {
                const QRgb c = b.Pixel(x, y);
                // Rows follow each other without padding: in a picture 64 wide, x = 2, y = 1
                // starts at byte (64 + 2) * 3 = 198. The bytes are read as unsigned because a
                // plain char may turn values above 127 negative.
                const auto* p = reinterpret_cast<const std::uint8_t*>(rgb.constData()) + (qsizetype(y) * b.Width() + x) * 3;
                for (const int e : {std::abs(qRed(c) - p[0]), std::abs(qGreen(c) - p[1]), std::abs(qBlue(c) - p[2])}) {
                    sum += e;
                    d.max = std::max(d.max, e);
                }
            }
        d.mean = double(sum) / (3.0 * b.Width() * b.Height());
        return d;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ImageDialogs, PresentFormatCannotBeChosenAndNoChoiceGivesTrueColour)
{
    TFormatConversionForm form;
    EXPECT_EQ(form.DestFormat(), 5);
    // A raster in 256 grey levels.
    TBitmap grey;
    ASSERT_TRUE(grey.Create(4, 4, 8));
    ASSERT_EQ(ImageFormatOf(grey), ifGray256);
    // The code carries the extra bit 0x80, and the format below it must still be recognised: only
    // the button of the present format is disabled.
    form.SetSourceFormat(ImageFormatOf(grey) | 0x80);
    EXPECT_FALSE(form.Gray256RB->isEnabled());
    for (QRadioButton* b : {form.BlackWhiteRB, form.Gray16RB, form.Color16RB, form.Color256RB, form.TrueColorRB})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    form.SetSourceFormat(6);
    EXPECT_FALSE(form.Gray256RB->isEnabled());
    EXPECT_FALSE(form.DitherCB->isChecked());
    EXPECT_FALSE(form.QuantizeCB->isChecked());

    struct Case {
        QRadioButton* button;
        int code;
    };
    // Code 2 has no row, and the button that is disabled at this point, Gray256RB, is not tried.
    for (const Case c : {Case{form.BlackWhiteRB, 0}, Case{form.Gray16RB, 1}, Case{form.Color16RB, 3},
                         Case{form.Color256RB, 4}, Case{form.TrueColorRB, 5}}) {
        c.button->setChecked(true);
        EXPECT_EQ(form.DestFormat(), c.code);
    }
}

TEST_F(ImageDialogs, FormatCodesOfPictures)
{
    struct Case {
        int bits;
        std::vector<QRgb> palette;
        int code;
    };
    const std::vector<QRgb> colours16 = {qRgb(255, 0, 0), qRgb(0, 255, 0)};
    // At 4 and 8 bits the palette decides: without one the picture counts as grey, with red and
    // green entries as colour. At 16 bits a picture is already reported as true colour.
    for (const Case& c : {Case{1, {}, ifMono}, Case{4, {}, ifGray16}, Case{4, colours16, ifColor16}, Case{8, {}, ifGray256},
                          Case{8, colours16, ifColor256}, Case{24, {}, ifTrueColor}, Case{16, {}, ifTrueColor}}) {
        TBitmap b;
        ASSERT_TRUE(b.Create(3, 3, c.bits, c.palette));
        EXPECT_EQ(ImageFormatOf(b), c.code) << c.bits;
    }
}

TEST_F(ImageDialogs, FilterAndFormatOnlyWithInterpolation)
{
    TResizeForm form;
    EXPECT_EQ(form.WidthFld->text(), QStringLiteral("100"));
    EXPECT_EQ(form.HeightFld->text(), QStringLiteral("100"));
    EXPECT_EQ(form.FilterCB->currentIndex(), 0);
    EXPECT_EQ(form.FilterCB->count(), 6);
    EXPECT_EQ(form.DestFormatCB->currentIndex(), -1);
    EXPECT_FALSE(form.InterpolatedCB->isChecked());
    // The box starts unchecked, so the first round changes nothing and checks the form as built;
    // the next two check switching on and then off again.
    for (const bool on : {false, true, false}) {
        form.InterpolatedCB->setChecked(on);
        for (QWidget* w : {static_cast<QWidget*>(form.FilterCB), static_cast<QWidget*>(form.FilterLbl),
                           static_cast<QWidget*>(form.DestFormatCB), static_cast<QWidget*>(form.DestFormatLbl)})
            EXPECT_EQ(w->isEnabled(), on) << w->objectName().toStdString();
    }
}

TEST_F(ImageDialogs, BitmapParametersScaleAndPaperSizes)
{
    TBmpDlg dlg;
    dlg.Szer->setText(QStringLiteral("297"));
    dlg.Wys->setText(QStringLiteral("210"));
    ScriptedPrompt prompt;
    // The answers are used in this order: "2" turns 297 and 210 into 594.00 and 420.00, while
    // "dwa" is a word, not a number, and must bring up the message.
    prompt.ExpectInput(QStringLiteral("Podaj współczynnik przeskalowania"), QStringLiteral("2"));
    prompt.ExpectInput(QStringLiteral("Podaj współczynnik przeskalowania"), QStringLiteral("dwa"));
    prompt.ExpectMessage(QStringLiteral("Nieprawidłowa liczba rzeczywista"));
    {
        ScopedPrompt scoped(prompt);
        dlg.Button1Click();
        EXPECT_EQ(Dotted(dlg.Szer->text()), QStringLiteral("594.00"));
        EXPECT_EQ(Dotted(dlg.Wys->text()), QStringLiteral("420.00"));
        // No number: both edits keep their texts.
        dlg.Button1Click();
        EXPECT_EQ(Dotted(dlg.Szer->text()), QStringLiteral("594.00"));
    }
    EXPECT_TRUE(prompt.Done());
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char(';')).toStdString();

    EXPECT_TRUE(dlg.Poziomo->isChecked());
    dlg.PaperButtons[4]->click(); // A4
    EXPECT_EQ(dlg.Szer->text(), QStringLiteral("210"));
    EXPECT_EQ(dlg.Wys->text(), QStringLiteral("297"));
    // The orientation decides which side goes where: with Poziomo the shorter side went to Szer,
    // 210 by 297, and with Pionowo the longer one does, 1189 by 841.
    dlg.Pionowo->setChecked(true);
    dlg.PaperButtons[0]->click(); // A0
    EXPECT_EQ(dlg.Szer->text(), QStringLiteral("1189"));
    EXPECT_EQ(dlg.Wys->text(), QStringLiteral("841"));
}

TEST_F(ImageDialogs, BitmapParametersColourAndPosition)
{
    TBmpDlg dlg;
    EXPECT_EQ(dlg.kolor, 0xFFFFFFu);
    EXPECT_TRUE(dlg.Myszka->isChecked());
    EXPECT_FALSE(dlg.Xed->isEnabled());
    // click() acts as the user would and also emits clicked, which setChecked() does not.
    dlg.Myszka->click();
    EXPECT_TRUE(dlg.Xed->isEnabled());
    EXPECT_TRUE(dlg.Yed->isEnabled());
    // Unlike the five fixed colours, so the last choice can match only if the dialog takes it from
    // ActiveColor.
    ActiveColor = RGBColor(1, 2, 3);
    const TColor codes[6] = {0xFFFFFF, 0x000000, 0x0000FF, 0xFF0000, 0x008000, RGBColor(1, 2, 3)};
    for (int i = 0; i < 6; ++i) {
        // button(i) looks up by id and returns null for an unknown one, so the group must keep the
        // ids 0 to 5 in the order of codes.
        dlg.KolorRB->button(i)->setChecked(true);
        dlg.OKBtnClick();
        EXPECT_EQ(dlg.kolor, codes[i]) << i;
    }
    dlg.FormActivate();
    // The dialog is never shown, so isVisible() would be false in any case; isVisibleTo() tells
    // whether the button would appear along with the dialog. No bitmap was set here, so it must
    // not.
    EXPECT_FALSE(dlg.SaveBtn->isVisibleTo(&dlg));
}

TEST_F(ImageDialogs, SaveButtonWritesTheBitmapAndItsWorldFiles)
{
    auto* picture = new TBitmap;
    ASSERT_TRUE(picture->Create(30, 20, 1));
    T_BitMap raster(5800210, 7500000, 2, 3, picture, 0, clWhite);
    TBmpDlg dlg;
    // Set before FormActivate, which decides on the button. The dialog gets a pointer to a local,
    // so the raster is declared first and outlives it.
    dlg.TmpBmp = &raster;
    dlg.FormActivate();
    EXPECT_TRUE(dlg.SaveBtn->isVisibleTo(&dlg));
    ScriptedPrompt prompt;
    // The first name has no extension and must still end up as plan.bmp. The second names that
    // same file, which brings up the question, answered with No.
    prompt.ExpectSaveFile(dir.filePath(QStringLiteral("plan")));
    prompt.ExpectSaveFile(dir.filePath(QStringLiteral("plan.bmp")));
    prompt.ExpectYesNo(QStringLiteral("już istnieje"), false);
    {
        ScopedPrompt scoped(prompt);
        dlg.SaveBtnClick();
        for (const char* name : {"plan.bmp", "plan.bpw", "plan.tfw"})
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(QLatin1String(name)))) << name;
        // An existing file is not replaced without a Yes.
        dlg.SaveBtnClick();
    }
    EXPECT_TRUE(prompt.Done());
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char(';')).toStdString();
}

// A picture that cannot be written is named with the writer's reason (a
// read-only file, which root too must leave alone).
TEST_F(ImageDialogs, SaveButtonWriteReasonOfAReadOnlyBitmap)
{
    auto* picture = new TBitmap;
    ASSERT_TRUE(picture->Create(30, 20, 1));
    T_BitMap raster(5800210, 7500000, 2, 3, picture, 0, clWhite);
    const QString bmp = dir.filePath(QStringLiteral("plan.bmp"));
    QFile old(bmp);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("stary");
    old.close();
    ASSERT_TRUE(QFile::setPermissions(bmp, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    TBmpDlg dlg;
    dlg.TmpBmp = &raster;
    ScriptedPrompt prompt;
    // The path is expected twice, once under the dialog's own sentence and once before the
    // system's reason. strerror gives its text in the local encoding, hence fromLocal8Bit.
    prompt.ExpectSaveFile(bmp)
        .ExpectYesNo(QStringLiteral("już istnieje"), true)
        .ExpectMessage(QStringLiteral("Błąd podczas zapisu danych do pliku !\n") + bmp + QStringLiteral("\n") + bmp
                       + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EACCES)));
    {
        ScopedPrompt scoped(prompt);
        dlg.SaveBtnClick();
    }
    EXPECT_TRUE(prompt.Done());
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char(';')).toStdString();
    // The old text must survive, so the failed save may not truncate the file, and no world file
    // may be left beside a bitmap that was not written.
    EXPECT_EQ(ReadBytes(bmp), "stary");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("plan.bpw"))));
}

TEST_F(ImageDialogs, ConversionToGreyMatchesImageMagick)
{
    if (!HaveProgram(QStringLiteral("convert")))
        GTEST_SKIP() << "ImageMagick missing";
    const TBitmap src = TestPicture(64, 48);
    const TBitmap grey = ConvertImageFormat(src, ifGray256, false, false);
    ASSERT_EQ(grey.BitsPerPixel(), 8);
    EXPECT_EQ(ImageFormatOf(grey), ifGray256);
    // The weights are about 0.2126, 0.7152 and 0.0722. The first pixel, 230, 255, 0, gives 48.9 +
    // 182.4 = 231.3, so 231 is expected within one level.
    const QByteArray magick = Magick(src, {QStringLiteral("-grayscale"), QStringLiteral("Rec709Luma")}, QStringLiteral("rgb"));
    // Rounding of the weighted sum: one level.
    const Difference d = CompareRgb(grey, magick);
    EXPECT_LE(d.max, 1);
}

TEST_F(ImageDialogs, ResizeToHalfMatchesImageMagick)
{
    if (!HaveProgram(QStringLiteral("convert")))
        GTEST_SKIP() << "ImageMagick missing";
    const TBitmap src = TestPicture(64, 48);
    // Our own kernels are ImageMagick's Hermite and its quadratic B-spline
    // (the Bell); FreeImage's triangle is ImageMagick's Triangle. Within a
    // level of rounding on average, two at most.
    struct Case {
        int filter;
        const char* magick;
    };
    for (const Case c : {Case{rfHermite, "Hermite"}, Case{rfBell, "Quadratic"}, Case{rfTriangle, "Triangle"}}) {
        SCOPED_TRACE(c.magick);
        const TBitmap half = ResizeImage(src, 32, 24, true, c.filter, -1);
        ASSERT_EQ(half.Width(), 32);
        ASSERT_EQ(half.Height(), 24);
        EXPECT_EQ(ImageFormatOf(half), ifTrueColor);
        // The exclamation mark makes ImageMagick take the size exactly instead of fitting the
        // picture into it by its proportions.
        const QByteArray magick = Magick(src, {QStringLiteral("-filter"), QLatin1String(c.magick), QStringLiteral("-resize"),
                                               QStringLiteral("32x24!")},
                                         QStringLiteral("rgb"));
        const Difference d = CompareRgb(half, magick);
        // A 32 by 24 result has 2304 channel values, so the mean catches a slight shift over the
        // whole picture that the limit of two on single values would let through.
        EXPECT_LE(d.mean, 1.0);
        EXPECT_LE(d.max, 2);
    }
}

TEST_F(ImageDialogs, EveryFilterKeepsAUniformImageUniform)
{
    for (const int bits : {8, 24}) {
        TBitmap b;
        ASSERT_TRUE(b.Create(37, 23, bits));
        // The 24-bit value has three different channels, 60, 122 and 25, so swapped or mixed
        // channels show up.
        const std::uint32_t value = bits == 8 ? 137u : 0x3c7a19u;
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x)
                b.SetRawPixel(x, y, value);
        const QRgb colour = b.Pixel(0, 0);
        // Relies on the filter codes running without gaps from rfTriangle to rfMitchell. Neither
        // size is a whole multiple or fraction of 37 by 23, so the kernel weights vary from pixel
        // to pixel and must still sum to one: a sum of 0.97 would turn 137 into 133.
        for (int filter = rfTriangle; filter <= rfMitchell; ++filter)
            for (const QSize size : {QSize(80, 61), QSize(13, 7)}) {
                const TBitmap out = ResizeImage(b, size.width(), size.height(), true, filter, -1);
                ASSERT_EQ(out.Width(), size.width()) << filter;
                ASSERT_EQ(ImageFormatOf(out), ImageFormatOf(b)) << filter;
                for (int y = 0; y < out.Height(); ++y)
                    for (int x = 0; x < out.Width(); ++x) {
                        const QRgb c = out.Pixel(x, y);
                        // The limit is on the sum of the three channels. In colour one channel may
                        // be off by one, but a grey pixel one level off already sums to 3, so grey
                        // must come out exact.
                        ASSERT_LE(std::abs(qRed(c) - qRed(colour)) + std::abs(qGreen(c) - qGreen(colour))
                                      + std::abs(qBlue(c) - qBlue(colour)),
                                  1)
                            << "filter " << filter << " bits " << bits << " at " << x << "," << y;
                    }
            }
    }
}

TEST_F(ImageDialogs, ResizeWithoutInterpolationKeepsTheFormat)
{
    TBitmap b;
    ASSERT_TRUE(b.Create(10, 10, 4, {qRgb(255, 0, 0), qRgb(0, 0, 255)}));
    b.SetRawPixel(9, 9, 1);
    // Without interpolation the filter and the true colour format are passed but must have no
    // effect: the result keeps 4 bits and its palette.
    const TBitmap out = ResizeImage(b, 20, 20, false, rfLanczos3, ifTrueColor);
    ASSERT_EQ(out.BitsPerPixel(), 4);
    EXPECT_EQ(out.Palette(), b.Palette());
    // Pixels are repeated, not blended: 19 * 10 / 20 = 9, so the last pixel comes from the one set
    // to index 1.
    EXPECT_EQ(out.RawPixel(19, 19), 1u);
    EXPECT_EQ(out.RawPixel(0, 0), 0u);
    EXPECT_TRUE(ResizeImage(b, 0, 20, false, 0, -1).Empty());
}

TEST_F(ImageDialogs, ConversionsGiveTheChosenFormat)
{
    const TBitmap src = TestPicture(40, 30);
    // The two switches may change the colours chosen but never the format reported, so every code
    // is tried with all four combinations.
    for (const bool quantize : {false, true})
        for (const bool dither : {false, true})
            for (int code = ifMono; code <= ifTrueColor; ++code) {
                const TBitmap out = ConvertImageFormat(src, code, quantize, dither);
                ASSERT_FALSE(out.Empty()) << code;
                EXPECT_EQ(out.Width(), 40);
                EXPECT_EQ(ImageFormatOf(out), code) << code << " q" << quantize << " d" << dither;
            }
    // Quantising finds the picture's own colours: a picture of four
    // colours keeps them exactly in 16 colours.
    TBitmap four;
    ASSERT_TRUE(four.Create(16, 16, 24));
    const QRgb colours[4] = {qRgb(200, 10, 10), qRgb(10, 200, 10), qRgb(10, 10, 200), qRgb(123, 45, 67)};
    // Blocks of four pixels: x = 5, y = 9 gives 1 + 2 = 3, the colour 123, 45, 67. The mask drops
    // the alpha byte that qRgb sets.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            four.SetRawPixel(x, y, colours[(x / 4 + y / 4) % 4] & 0xffffffu);
    const TBitmap q = ConvertImageFormat(four, ifColor16, true, false);
    // Compares the colours shown, not the palette indexes, since the order of the palette found is
    // left open.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(q.Pixel(x, y) & 0xffffffu, colours[(x / 4 + y / 4) % 4] & 0xffffffu) << x << "," << y;
}
