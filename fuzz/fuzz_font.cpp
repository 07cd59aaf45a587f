// The shape-font reader on arbitrary bytes, and the characters of the font
// it made drawn, measured, and drawn again larger, turned and underlined.
// Each glyph costs a painting of its own at each size, so a run draws every
// third character, and every ninth in the second drawing, from a start
// that the input's length chooses: inputs of other lengths draw the rest.
#include "FuzzSupport.h"
#include "document/render/Canvas.h"
#include "document/render/Hersh.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenGui(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TVectFont font;
    font.LoadFontData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!font.Loaded)
        return 0;
    QByteArray all, third, ninth;
    for (int c = 1; c < 256; ++c) {
        all.append(char(c));
        if ((c + size) % 3 == 0)
            third.append(char(c));
        if ((c + size) % 9 == 0)
            ninth.append(char(c));
    }
    QImage image(200, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    const struct {
        double size, angle;
        bool underline;
        const QByteArray& text;
    } passes[] = {{10, 0, false, third}, {24, 33, true, ninth}};
    for (const auto& p : passes) {
        font.SetGlyphSize(p.size, p.size);
        font.SetAngle(p.angle);
        font.Underline = p.underline;
        (void)font.TextWidth8(all);
        (void)font.TextHeight();
        font.TextOutXY8(canvas, 5, 60, p.text);
    }
    return 0;
}
