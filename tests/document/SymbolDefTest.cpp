// The symbol definition language: reading points, counts and keywords,
// drawing at an angle, messages and the polygon buffer.
#include "document/Globals.h"
#include "document/Tstlist.h"
#include "document/render/Canvas.h"
#include "document/render/SymbolDef.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QSet>
#include <cmath>

namespace {

struct ScopedPromptGuard {
    explicit ScopedPromptGuard(UserPrompt& p) { SetPrompt(&p); }
    ~ScopedPromptGuard() { SetPrompt(nullptr); }
};

// Pixel sizes and zoom at which one tenth of a millimetre is one pixel,
// coarse enough (above 0.0003) that points are single pixels.
constexpr double kPix = 0.0004;
constexpr double kEnl = 0.25;

QImage WhiteImage(int w = 60, int h = 60)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

QSet<QPair<int, int>> DarkPixels(const QImage& img)
{
    QSet<QPair<int, int>> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                out.insert({x, y});
    return out;
}

QImage Draw(const QString& desc, double angle, TRect* rect = nullptr, int x = 30, int y = 30)
{
    QImage img = WhiteImage();
    {
        TCanvas canvas(&img);
        canvas.Pen.Color = clBlack;
        canvas.Brush.Color = clBlack;
        TRect r;
        DrawSymbolDef(x, y, desc, angle, kPix, kPix, kEnl, 1.3, canvas, clWhite, r);
        if (rect)
            *rect = r;
    }
    return img;
}

} // namespace

TEST(SymbolDef, ReadDefPointCases)
{
    struct Case {
        const char* text;
        bool ok;
        int a, b;          // expected when ok (a starts at 99)
        const char* rest;  // what stays in the string
    };
    const Case cases[] = {
        // The last b-part stays in the string.
        {"3 ,4", true, 3, 4, "4"},
        {"1 5,6", true, 1, 6, "6"},
        {",6", true, 99, 6, "6"},
        {"  7,-8 9,10", true, 7, -8, " 9,10"},
        {"1,2.5", false, 0, 0, nullptr},
        {"1.5,2", false, 0, 0, nullptr},
        {"1,", false, 0, 0, nullptr},
        {"12", false, 0, 0, nullptr},
        {"", false, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString s = QString::fromUtf8(c.text);
        QPoint p(99, 99);
        EXPECT_EQ(ReadDefPoint(s, p), c.ok);
        if (c.ok) {
            EXPECT_EQ(p.y(), c.a);
            EXPECT_EQ(p.x(), c.b);
            EXPECT_EQ(s, QString::fromUtf8(c.rest));
        }
    }
}

TEST(SymbolDef, ReadDefCountAndWords)
{
    QString s = QStringLiteral("  5 1,2");
    int n = -1;
    EXPECT_TRUE(ReadDefCount(s, n));
    EXPECT_EQ(n, 5);
    EXPECT_EQ(s, QStringLiteral(" 1,2"));
    // The last word of a command leaves the count alone.
    s = QStringLiteral("7");
    n = -1;
    EXPECT_TRUE(ReadDefCount(s, n));
    EXPECT_EQ(n, -1);
    s = QStringLiteral("x 1,2");
    EXPECT_FALSE(ReadDefCount(s, n));

    QString w;
    s = QStringLiteral("linia 0,0 1,1");
    EXPECT_TRUE(CutFirstWord(s, w));
    EXPECT_EQ(w, QStringLiteral("linia"));
    EXPECT_EQ(s, QStringLiteral("0,0 1,1"));
    s = QStringLiteral("linia");
    EXPECT_FALSE(CutFirstWord(s, w));
    EXPECT_EQ(s, QStringLiteral("linia"));
    s = QStringLiteral("\t  x");
    SkipLeadingBlanks(s);
    EXPECT_EQ(s, QStringLiteral("\t  x")); // tabs are no blanks here
}

TEST(SymbolDef, KeywordsFoldAsciiOnly)
{
    const QPair<const char*, int> cases[] = {
        {"linia", 1}, {"LINIA", 1}, {"Linia", 1}, {"łuk", 2}, {"luk", 2},  {"LUK", 2},  {"Łuk", 0},
        {"ŁUK", 0},   {"włuk", 3},  {"WŁUK", 0},  {"wluk", 3}, {"tłuk", 4}, {"TLUK", 4}, {"punkt", 5},
        {"poly", 6},  {"WPOLY", 7}, {"tpoly", 8}, {"polygon", 0}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SymbolCommandCode(QString::fromUtf8(c.first)), c.second) << c.first;
}

TEST(SymbolDef, QuarterTurnPixelByPixel)
{
    // A bar 10 to the right, a point 5 up and a rectangle 8 wide and 4
    // tall on the right: turned by pi/2 everything turns counter-clockwise
    // about the position. (Outlined shapes only: the canvas leaves out the
    // right or lower end of a line, which a turn would move.)
    const QString desc = QStringLiteral("wpoly 5 0,0 0,10 1,10 1,0 0,0;punkt 5,0;wpoly 5 -2,2 -2,10 -6,10 -6,2 -2,2");
    TRect r0, r1;
    const QImage a = Draw(desc, 0, &r0);
    const QImage b = Draw(desc, M_PI / 2, &r1);
    // Independent spot checks at angle 0 and pi/2.
    EXPECT_EQ(a.pixel(35, 30), qRgb(0, 0, 0));
    EXPECT_EQ(a.pixel(30, 25), qRgb(0, 0, 0));
    EXPECT_EQ(a.pixel(36, 34), qRgb(0, 0, 0));
    EXPECT_EQ(b.pixel(30, 25), qRgb(0, 0, 0));
    EXPECT_EQ(b.pixel(25, 30), qRgb(0, 0, 0));
    EXPECT_EQ(b.pixel(34, 24), qRgb(0, 0, 0));
    EXPECT_EQ(b.pixel(35, 30), qRgb(255, 255, 255));

    QSet<QPair<int, int>> turned;
    for (const auto& p : DarkPixels(a))
        turned.insert({30 + (p.second - 30), 30 - (p.first - 30)});
    EXPECT_EQ(DarkPixels(b), turned);

    // The box of the points: only "punkt" widens it.
    EXPECT_EQ(r0, (TRect{0, 5, 0, 0}));
    EXPECT_EQ(r1, (TRect{-5, 0, 0, 0}));
}

TEST(SymbolDef, CirclesKeepTheirShapeAndOnlyTheirCentreTurns)
{
    const QString circle = QStringLiteral("włuk -8,-8 8,8 0,8 0,8");
    EXPECT_EQ(DarkPixels(Draw(circle, 0)), DarkPixels(Draw(circle, 0.7)));

    // Centred 10 up: at pi/2 the centre is 10 to the left, the disc the same.
    const QString up = QStringLiteral("włuk 2,-8 18,8 10,8 10,8");
    QSet<QPair<int, int>> moved;
    for (const auto& p : DarkPixels(Draw(up, 0)))
        moved.insert({p.first - 10, p.second + 10});
    EXPECT_EQ(DarkPixels(Draw(up, M_PI / 2)), moved);
}

TEST(SymbolDef, BrushOfWpolyStaysForTheNextPie)
{
    const auto centre = [](const QString& desc) {
        QImage img = WhiteImage();
        TCanvas canvas(&img);
        canvas.Pen.Color = RGBColor(255, 0, 0);
        canvas.Brush.Style = bsClear;
        TRect r;
        DrawSymbolDef(30, 30, desc, 0, kPix, kPix, kEnl, 1.3, canvas, clWhite, r);
        canvas.SetDevice(nullptr);
        return img.pixel(30, 15);
    };
    const QString pie = QStringLiteral("włuk 5,-10 25,10 15,10 15,10");
    EXPECT_EQ(centre(pie), qRgb(255, 255, 255));
    EXPECT_EQ(centre(QStringLiteral("wpoly 3 0,0 0,1 1,0;") + pie), qRgb(255, 0, 0));
}

TEST(SymbolDef, BadDefinitionsAreReportedOncePerDefinition)
{
    ForgetReportedSymbolDefs();
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("Nie mogę przeczytać komendy !"));
    prompt.ExpectMessage(QStringLiteral("Zły format punktu!"));
    prompt.ExpectMessage(QStringLiteral("Zły format punktu!"));
    ScopedPromptGuard guard(prompt);

    TRect r;
    // The same bad definition drawn many times says so once.
    for (int i = 0; i < 5; ++i) {
        const QImage img = Draw(QStringLiteral("punkt 5,0;linia;punkt 7,0"), 0, &r);
        EXPECT_EQ(r, TRect{});
        // Drawn up to the bad command, not beyond.
        EXPECT_EQ(img.pixel(30, 25), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(30, 23), qRgb(255, 255, 255));
    }
    // A missing second point.
    Draw(QStringLiteral("linia 0,0"), 0, &r);
    Draw(QStringLiteral("linia 0,0"), 0, &r);
    // A polygon larger than the point buffer is refused, not overrun.
    QString big = QStringLiteral("wpoly 102");
    for (int i = 0; i < 102; ++i)
        big += QStringLiteral(" %1,%2").arg(i % 20).arg(i / 5);
    const QImage refused = Draw(big, 0, &r);
    EXPECT_TRUE(DarkPixels(refused).isEmpty());
    EXPECT_TRUE(prompt.Done());
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QStringLiteral(" | ")).toStdString();

    // Silent stops: an unknown word, an empty command between two ";".
    ScriptedPrompt quiet;
    SetPrompt(&quiet);
    const QImage none = Draw(QStringLiteral("kreska 0,0 5,5;linia 0,0 0,10"), 0, &r);
    EXPECT_TRUE(DarkPixels(none).isEmpty());
    Draw(QStringLiteral("punkt 1,1;;linia 0,0 0,10"), 0, &r);
    EXPECT_EQ(r, TRect{});
    // The last command's failure does not void the box; a trailing ";"
    // ends with an empty command.
    Draw(QStringLiteral("punkt 3,4;kreska 1,1"), 0, &r);
    EXPECT_EQ(r, (TRect{0, 3, 4, 0}));
    Draw(QStringLiteral("punkt 3,4;"), 0, &r);
    EXPECT_EQ(r, (TRect{0, 3, 4, 0}));
    EXPECT_TRUE(quiet.Shown().isEmpty());

    // 101 points fit.
    QString fits = QStringLiteral("poly 101");
    for (int i = 0; i < 101; ++i)
        fits += QStringLiteral(" %1,%2").arg(i % 2 ? 5 : -5).arg(i / 5);
    EXPECT_FALSE(DarkPixels(Draw(fits, 0)).isEmpty());
    // The count as the last word: no polygon, no failure.
    Draw(QStringLiteral("poly 3;punkt 2,2"), 0, &r);
    EXPECT_EQ(r, (TRect{0, 2, 2, 0}));
    EXPECT_TRUE(quiet.Shown().isEmpty());
}

TEST(SymbolDef, DrawSymbolCommandReportsEveryTime)
{
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("Zły format punktu!"));
    prompt.ExpectMessage(QStringLiteral("Zły format punktu!"));
    ScopedPromptGuard guard(prompt);
    QImage img = WhiteImage();
    TCanvas canvas(&img);
    TRect r;
    EXPECT_FALSE(DrawSymbolCommand(r, QStringLiteral("poly x 1,1"), 30, 30, 0, kPix, kPix, kEnl, canvas, clWhite));
    EXPECT_FALSE(DrawSymbolCommand(r, QStringLiteral("linia 1,1"), 30, 30, 0, kPix, kPix, kEnl, canvas, clWhite));
    EXPECT_FALSE(DrawSymbolCommand(r, QStringLiteral(""), 30, 30, 0, kPix, kPix, kEnl, canvas, clWhite));
    EXPECT_TRUE(DrawSymbolCommand(r, QStringLiteral("punkt -2,3"), 30, 30, 0, kPix, kPix, kEnl, canvas, clWhite));
    EXPECT_EQ(r, (TRect{0, 0, 3, -2}));
    EXPECT_TRUE(prompt.Done());
}

TEST(SymbolDef, ExtentAndOrientation)
{
    TRect r;
    EXPECT_TRUE(SymbolCommandExtent(r, QStringLiteral("łuk -3,-4 5,6 0,6 0,6")));
    EXPECT_EQ(r, (TRect{-4, 5, 6, -3}));
    EXPECT_FALSE(SymbolCommandExtent(r, QStringLiteral("linia 0,0")));
    EXPECT_FALSE(SymbolCommandExtent(r, QStringLiteral("foo 0,0")));

    EXPECT_EQ(SymbolDescOrientation(QStringLiteral("linia 0,-20 0,20")), -1); // across: wider
    EXPECT_EQ(SymbolDescOrientation(QStringLiteral("linia -20,0 20,0")), 1);  // upright: taller
    EXPECT_EQ(SymbolDescOrientation(QStringLiteral("poly 5 -5,-5 -5,5 5,5 5,-5 -5,-5")), -1);
    EXPECT_EQ(SymbolDescOrientation(QString()), -1);
    EXPECT_EQ(SymbolDescOrientation(QStringLiteral("linia;linia -20,0 20,0")), 0);
    EXPECT_EQ(SymbolDescOrientation(QStringLiteral("linia -20,0 20,0;linia")), 1);
}

class SymbolDefCatalogueTest : public GlobalStateTest {};

TEST_F(SymbolDefCatalogueTest, OrientationAndDrawingByCode)
{
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("Up"), QString(), QStringLiteral("linia -20,0 20,0"), true, 1.3));
    EXPECT_EQ(SymbolDefOrientation(QStringLiteral("UP")), 1);
    EXPECT_EQ(SymbolDefOrientation(QStringLiteral("none")), -1);

    QImage img = WhiteImage(100, 100);
    TCanvas canvas(&img);
    T_Viewport view(96, 96, clWhite);
    view.Canvas = &canvas;
    view.SetTerrain(0, 0, 10, 10);
    ASSERT_TRUE(view.SetNewWindow(0, 0, 10, 10));
    canvas.Pen.Color = RGBColor(0, 0, 255);
    EXPECT_FALSE(DrawCatalogueSymbol(view, QStringLiteral("none"), 5, 5, 0));
    EXPECT_TRUE(DrawCatalogueSymbol(view, QStringLiteral("up"), 5, 5, 0));
    EXPECT_EQ(canvas.Pen.Color, RGBColor(0, 0, 255));
    canvas.SetDevice(nullptr);
    int blue = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            blue += img.pixel(x, y) == qRgb(0, 0, 255);
    EXPECT_GT(blue, 5);
}
