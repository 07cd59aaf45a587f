// Texts drawn from their kept shaped glyphs are the painter's own text
// drawing pixel for pixel: the first time (when they are kept) and every
// time after, for Polish letters, digits, spaces and marks, kerned and
// joined letters, every kind of
// font the map's texts and labels use, turned texts beside them, with and
// without a background, and reaching past the image's edges; kept widths
// are the measured ones.
#include "document/render/Canvas.h"

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <gtest/gtest.h>

namespace {

struct Drawing {
    QImage image;
    TCanvas canvas;
    explicit Drawing(bool keep, QSize size = QSize(240, 120))
        : image(size, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        canvas.SetDevice(&image);
        canvas.KeepShapedText(keep);
    }
};

int Ink(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

} // namespace

TEST(CanvasText, KeptShapedTextDrawsAsThePainter)
{
    const QString texts[] = {
        QStringLiteral("10234"),      QStringLiteral("123.45"),    QStringLiteral("ul. Źródlana 7"),
        QStringLiteral("Łąka Żółw ŚĆ"), QStringLiteral("dz. 124/7"), QStringLiteral("AV To Wy fi ffl"),
        QStringLiteral("x"),          QStringLiteral("  lead"),    QStringLiteral("a\tb"),
        QStringLiteral("ę\u00ADł"),   QStringLiteral("-0,5"),      QStringLiteral("Gęś ćma"),
        // Without spaces, laid out from the font's single characters where
        // no pair of them kerns or joins: these do.
        QStringLiteral("AVATAR"),     QStringLiteral("ffi/Ty."),   QStringLiteral("P.12a-LT"),
        QStringLiteral("W.V,Yo"),
        // Spaces at the end count in the cell's width.
        QStringLiteral("Łąka 7  "),
        QStringLiteral("101117"),     QStringLiteral("T.Wąwóz"),
    };
    // Liberation Sans kerns digits ("11") and letters pair by pair.
    const QString faces[] = {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"),
                             QStringLiteral("Liberation Mono"), QStringLiteral("Liberation Sans")};
    const int heights[] = {-8, -11, -13, 16, -27, -70};
    // Tenths of a degree.
    const int angles[] = {0, 300, 1455, 2700, 451, 3333, 1199, -450};
    int cases = 0;
    for (const QString& face : faces)
        for (const int height : heights)
            for (int style = 0; style < 8; ++style) {
                TLogFont f;
                f.FaceName = face;
                f.Height = height;
                f.Weight = style & 1 ? 700 : 400;
                f.Italic = style & 2;
                f.Underline = style & 4;
                f.Escapement = angles[(cases / 8 + style) % 8];
                Drawing kept(true, QSize(240, 200)), painter(false, QSize(240, 200));
                for (Drawing* d : {&kept, &painter}) {
                    for (int round = 0; round < 2; ++round) {
                        // Drawn twice: shaped the first time, from what was
                        // kept the second.
                        int y = round * 3 - 6;
                        for (const QString& t : texts) {
                            d->canvas.Brush.Style = (y / 9) % 2 ? bsSolid : bsClear;
                            d->canvas.Brush.Color = RGBColor(200, 230, 255);
                            d->canvas.Font.Color = RGBColor(0, 0, 128 + round * 100);
                            d->canvas.TextOut(f, (y * 7) % 200 - 20, y, t);
                            y += 11;
                        }
                    }
                }
                for (const QString& t : texts)
                    ASSERT_EQ(kept.canvas.TextExtent(f, t), painter.canvas.TextExtent(f, t)) << t.toStdString();
                const QImage& a = kept.image;
                const QImage& b = painter.image;
                int differing = 0;
                for (int y = 0; y < a.height(); ++y)
                    for (int x = 0; x < a.width(); ++x)
                        differing += a.pixel(x, y) != b.pixel(x, y);
                ASSERT_EQ(differing, 0) << face.toStdString() << " height " << height << " style " << style
                                        << " angle " << f.Escapement;
                EXPECT_GT(Ink(b), 200);
                ++cases;
            }
    EXPECT_EQ(cases, 192);
}

// A canvas moved to another surface shapes afresh, and many different
// texts (more than are kept) still draw right.
TEST(CanvasText, KeptTextsFollowTheSurfaceAndManyTexts)
{
    TLogFont f;
    f.FaceName = QStringLiteral("DejaVu Sans");
    f.Height = -11;
    Drawing kept(true), painter(false);
    for (Drawing* d : {&kept, &painter}) {
        d->canvas.Brush.Style = bsSolid;
        d->canvas.Brush.Color = clWhite;
        d->canvas.Font.Color = clBlack;
        for (int i = 0; i < 3000; ++i)
            d->canvas.TextOut(f, (i * 37) % 220, (i * 13) % 110, QString::number(100000 + i * 7919));
    }
    EXPECT_EQ(kept.image, painter.image);
    QImage other(240, 120, QImage::Format_RGB32);
    other.fill(Qt::white);
    QImage reference = other;
    kept.canvas.SetDevice(&other);
    painter.canvas.SetDevice(&reference);
    for (Drawing* d : {&kept, &painter}) {
        d->canvas.Brush.Style = bsClear;
        d->canvas.Font.Color = clBlack;
        d->canvas.TextOut(f, 5, 5, QStringLiteral("Źdźbło 12.5"));
    }
    kept.canvas.SetDevice(nullptr);
    painter.canvas.SetDevice(nullptr);
    EXPECT_EQ(other, reference);
    EXPECT_GT(Ink(other), 30);
}

// Texts drawn from their kept pixels (turned ones, and those too large for
// kept glyphs) are the painter's own drawing at every anchor: turns of
// every tenth of a degree, faces, sizes, styles and both backgrounds, each
// text drawn at several anchors (the first drawing keeps it), near and
// across the image's edges too.
TEST(CanvasText, TextsKeptAsPixelsDrawAsThePainterAtEveryAnchor)
{
    const QString texts[] = {QStringLiteral("Łąka"), QStringLiteral("ul. Źródlana"), QStringLiteral("dz. 17/3"),
                             QStringLiteral("Żółw"), QStringLiteral("bud. mieszk."), QStringLiteral("W"),
                             QStringLiteral("123.45"), QStringLiteral("Gęś ćma")};
    // Liberation Sans kerns digits ("11") and letters pair by pair.
    const QString faces[] = {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"),
                             QStringLiteral("Liberation Mono"), QStringLiteral("Liberation Sans")};
    std::uint32_t seed = 20261213;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int kept = 0;
    for (int c = 0; c < 300; ++c) {
        TLogFont f;
        f.FaceName = faces[next(3)];
        f.Height = c % 11 == 0 ? int(70 + next(30)) : -int(5 + next(36));
        f.Escapement = c % 13 == 0 ? 0 : int(next(7200)) - 3600;
        f.Weight = next(2) ? 700 : 400;
        f.Italic = next(3) == 0;
        f.Underline = next(5) == 0;
        f.StrikeOut = next(7) == 0;
        const QString& text = texts[next(8)];
        Drawing cached(true), painter(false);
        int anchors[4][2];
        for (auto& a : anchors) {
            a[0] = int(next(300)) - 30;
            a[1] = int(next(180)) - 30;
        }
        const bool solid = c % 2;
        for (Drawing* d : {&cached, &painter}) {
            d->canvas.Brush.Style = solid ? bsSolid : bsClear;
            d->canvas.Brush.Color = RGBColor(200, 230, 255);
            d->canvas.Font.Color = RGBColor(120, 0, 30);
            for (const auto& a : anchors)
                d->canvas.TextOut(f, a[0], a[1], text);
        }
        int differing = 0;
        for (int y = 0; y < cached.image.height(); ++y)
            for (int x = 0; x < cached.image.width(); ++x)
                differing += cached.image.pixel(x, y) != painter.image.pixel(x, y);
        ASSERT_EQ(differing, 0) << f.FaceName.toStdString() << " height " << f.Height << " angle " << f.Escapement
                                << " weight " << f.Weight << " italic " << f.Italic << " text "
                                << text.toStdString();
        kept += Ink(painter.image) > 0;
    }
    EXPECT_GT(kept, 250);
}

// Unturned texts whose glyphs the canvas sets itself are the painter's
// drawing on every kind of surface the canvas draws on directly, at
// anchors all over and across the edges; and what is kept of a glyph
// follows the font, the size, the colours and the surface: one canvas draws
// the same words in one font after another, as the painter draws them.
TEST(CanvasText, KeptGlyphsFollowFontSizeColourAndSurface)
{
    const QString texts[] = {QStringLiteral("10234"), QStringLiteral("123.45"), QStringLiteral("Źdźbło ŁĄKA"),
                             QStringLiteral("AVAV fj"), QStringLiteral("ć")};
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32,
                                      QImage::Format_ARGB32_Premultiplied};
    const int heights[] = {-8, -11, 12, -11, -30, -64};
    for (const QImage::Format format : formats) {
        QImage kept(200, 90, format), reference(200, 90, format);
        kept.fill(Qt::white);
        reference.fill(Qt::white);
        TCanvas a(&kept), b(&reference);
        b.KeepShapedText(false);
        int round = 0;
        for (const int height : heights) {
            for (const bool bold : {false, true}) {
                TLogFont f;
                f.FaceName = round % 3 ? QStringLiteral("DejaVu Sans") : QStringLiteral("DejaVu Serif");
                f.Height = height;
                f.Weight = bold ? 700 : 400;
                f.Italic = round % 4 == 1;
                for (TCanvas* c : {&a, &b}) {
                    c->Font.Color = RGBColor(40 * round % 256, 0, 255 - 20 * round % 256);
                    c->Brush.Color = RGBColor(255, 240 - round, 200);
                    for (int i = 0; i < 20; ++i) {
                        c->Brush.Style = (i + round) % 3 == 0 ? bsSolid : bsClear;
                        c->TextOut(f, (i * 53 + round * 7) % 240 - 30, (i * 29 + round * 11) % 130 - 30,
                                   texts[(i + round) % 5]);
                    }
                }
                ASSERT_EQ(kept, reference) << "format " << format << " height " << height << " bold " << bold;
                ++round;
            }
        }
        EXPECT_GT(Ink(reference), 2000);
        // Another surface of the same size: what was kept for the first
        // is dropped.
        QImage other(200, 90, format), otherReference(200, 90, format);
        other.fill(Qt::yellow);
        otherReference.fill(Qt::yellow);
        a.SetDevice(&other);
        b.SetDevice(&otherReference);
        TLogFont f;
        f.FaceName = QStringLiteral("DejaVu Sans");
        f.Height = -11;
        for (TCanvas* c : {&a, &b}) {
            c->Font.Color = clBlack;
            c->Brush.Style = bsClear;
            c->TextOut(f, 3, 3, texts[2]);
            c->TextOut(f, 190, 85, texts[0]);
        }
        a.SetDevice(nullptr);
        b.SetDevice(nullptr);
        EXPECT_EQ(other, otherReference);
    }
}

// A handle kept by the drawing object finds its text where the canvas
// keeps it, and never another: every drawing through one handle, whatever
// changed since the last (the string, in place too, the font, the turn,
// the place, the colours and background, the pen, the surface, a canvas
// that dropped what it kept, another canvas), draws what a drawing without
// a handle and without kept texts draws.
TEST(CanvasText, HandlesFollowTheTextFontPlaceAndSurface)
{
    Drawing kept(true), reference(false);
    TTextHandle handle;
    TCanvas* canvas = &kept.canvas;
    QImage* image = &kept.image;
    int step = 0;
    const auto draw = [&](const TLogFont& f, int x, int y, const QString& t) {
        for (TCanvas* c : {canvas, &reference.canvas})
            c->FillSolid(TRect{0, 0, 240, 120}, clWhite);
        // Twice: the second drawing goes by the handle the first left.
        for (int round = 0; round < 2; ++round) {
            canvas->TextOut(f, x, y, t, &handle);
            reference.canvas.TextOut(f, x, y, t);
        }
        ++step;
        ASSERT_EQ(*image, reference.image) << "step " << step << " " << t.toStdString();
        EXPECT_GT(Ink(reference.image), 10) << "step " << step;
    };
    TLogFont small;
    small.FaceName = QStringLiteral("DejaVu Sans");
    small.Height = -11;
    for (Drawing* d : {&kept, &reference}) {
        d->canvas.Font.Color = clBlack;
        d->canvas.Brush.Style = bsClear;
    }
    draw(small, 10, 10, QStringLiteral("12345"));
    draw(small, 10, 10, QStringLiteral("12346"));
    draw(small, 12, 10, QStringLiteral("12346"));
    // Changed in place: the kept copy shares nothing with it any more.
    QString changing = QStringLiteral("Łąka 7");
    draw(small, 12, 10, changing);
    changing[5] = QLatin1Char('8');
    draw(small, 12, 10, changing);
    TLogFont other = small;
    other.Height = -13;
    draw(other, 12, 10, changing);
    other.FaceName = QStringLiteral("DejaVu Serif");
    draw(other, 12, 10, changing);
    other.Weight = 700;
    draw(other, 12, 10, changing);
    // Turned texts are kept as pixels where they were drawn.
    TLogFont turned = small;
    turned.Escapement = 300;
    draw(turned, 60, 70, changing);
    draw(turned, 61, 70, changing);
    draw(turned, 61, 71, changing);
    turned.Escapement = 310;
    draw(turned, 61, 71, changing);
    draw(turned, 61, 71, QStringLiteral("Żółw"));
    turned.Italic = true;
    draw(turned, 61, 71, QStringLiteral("Żółw"));
    TLogFont underlined = small;
    underlined.Underline = true;
    draw(underlined, 61, 71, QStringLiteral("Żółw"));
    draw(small, 61, 71, QStringLiteral("Żółw"));
    // Colours and the background are the canvas's at every drawing.
    for (Drawing* d : {&kept, &reference}) {
        d->canvas.Font.Color = RGBColor(200, 0, 0);
        d->canvas.Brush.Style = bsSolid;
        d->canvas.Brush.Color = RGBColor(0, 200, 0);
    }
    draw(small, 61, 71, QStringLiteral("Żółw"));
    draw(turned, 61, 71, QStringLiteral("Żółw"));
    // A pen that mixes: unturned texts go another way, then back.
    for (Drawing* d : {&kept, &reference})
        d->canvas.Pen.Mode = pmNotXor;
    draw(small, 30, 30, QStringLiteral("dz. 17/3"));
    for (Drawing* d : {&kept, &reference})
        d->canvas.Pen.Mode = pmCopy;
    draw(small, 30, 30, QStringLiteral("dz. 17/3"));
    // The canvas drops what it kept; then it draws on another surface.
    kept.canvas.KeepShapedText(true);
    draw(small, 30, 30, QStringLiteral("dz. 17/3"));
    draw(turned, 30, 30, QStringLiteral("dz. 17/3"));
    QImage another(240, 120, QImage::Format_RGB32);
    kept.canvas.SetDevice(&another);
    image = &another;
    draw(turned, 30, 30, QStringLiteral("dz. 17/3"));
    draw(small, 30, 30, QStringLiteral("dz. 17/3"));
    // Another canvas given the handle another one filled.
    Drawing second(true);
    second.canvas.Font.Color = RGBColor(200, 0, 0);
    second.canvas.Brush.Style = bsSolid;
    second.canvas.Brush.Color = RGBColor(0, 200, 0);
    canvas = &second.canvas;
    image = &second.image;
    draw(small, 30, 30, QStringLiteral("dz. 17/3"));
    draw(turned, 30, 30, QStringLiteral("dz. 17/3"));
    kept.canvas.SetDevice(nullptr);
    EXPECT_EQ(step, 26);
}

// Map texts are drawn at the map's scale, so the font's hinting is not
// asked for (running its instructions for every new size and turn was most
// of the first drawing of a large map's labels, and so of its open). An
// unturned text, kept or drawn by the painter, is the painter's drawing of
// the unhinted font, not of the hinted one. A turned text is filled from
// its glyphs' outlines (the font engine's rendering of every glyph at every
// new turn was the rest of that work): it differs from the engine's
// unhinted rendering by far less than the hinted rendering does, and by
// under one pixel in six of its ink.
TEST(CanvasText, OpenAsMetDrawsMapTextsUnhinted)
{
    const QString text = QStringLiteral("Łąka Żółw 10234 ul. Źródlana");
    const QString faces[] = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")};
    const auto differing = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    int compared = 0;
    for (const QString& face : faces)
        for (const int px : {11, 13, 17, 30})
            for (const int angle : {0, 300, 1455, 2700}) {
                const auto reference = [&](QFont::HintingPreference hinting) {
                    QImage image(360, 300, QImage::Format_RGB32);
                    image.fill(Qt::white);
                    QFont font(face);
                    font.setPixelSize(px);
                    font.setStyleStrategy(QFont::NoAntialias);
                    font.setHintingPreference(hinting);
                    QPainter p(&image);
                    p.setRenderHint(QPainter::TextAntialiasing, false);
                    p.setFont(font);
                    p.setPen(Qt::black);
                    p.translate(60, 150);
                    p.rotate(-angle / 10.0);
                    p.drawText(0, QFontMetrics(font, &image).ascent(), text);
                    return image;
                };
                const QImage unhinted = reference(QFont::PreferNoHinting);
                const QImage hinted = reference(QFont::PreferFullHinting);
                const int hinting = differing(hinted, unhinted);
                TLogFont f;
                f.FaceName = face;
                f.Height = -px;
                f.Escapement = angle;
                std::optional<QImage> first;
                for (const bool keep : {true, false}) {
                    Drawing d(keep, QSize(360, 300));
                    d.canvas.Brush.Style = bsClear;
                    d.canvas.Font.Color = clBlack;
                    d.canvas.TextOut(f, 60, 150, text);
                    const std::string what = face.toStdString() + " " + std::to_string(px) + " px, angle "
                                           + std::to_string(angle) + (keep ? ", kept" : ", by the painter");
                    if (angle == 0) {
                        EXPECT_EQ(d.image, unhinted) << what;
                    } else {
                        const int off = differing(d.image, unhinted);
                        EXPECT_LT(off * 2, hinting) << what << ": " << off << " pixels off, hinting " << hinting;
                        EXPECT_LT(off * 6, Ink(unhinted)) << what << ": " << off << " pixels off";
                    }
                    if (first) {
                        EXPECT_EQ(d.image, *first) << what;
                    }
                    first = d.image;
                }
                compared += hinting > 0;
            }
    // The case would show nothing if hinting changed no pixel.
    EXPECT_GT(compared, 8);
}
