// The single-line text: angles, the split into lines and script segments,
// drawing in the vector and screen fonts (justification, scripts,
// background, attributes, the smallest height), hits and cuts, leaders,
// the record, rescaling after a scale change, grid labels and the double
// underline.
#include "document/TextDrawSupport.h"
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/io/Storage.h"
#include "document/io/TextFile.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "platform/Cp1250.h"
#include "platform/UserPrompt.h"
#include "document/objects/RecordSupport.h"

#include <QBuffer>
#include <QFile>
#include <cmath>
#include <functional>
#include <memory>

namespace {

TEST(TextAngles, KeptInTheHalfOpenCircle)
{
    const std::pair<double, double> cases[] = {
        {270, -90}, {-180, 180}, {180, 180}, {-90, -90}, {540, 180}, {360, 0}, {-270, 90}, {45.5, 45.5},
    };
    for (const auto& [in, out] : cases) {
        const T_Text t(0, 0, in, HideBackgroundOff, TFont{}, QStringLiteral("a"), 0, 0);
        EXPECT_DOUBLE_EQ(t.Angle, out) << in;
    }
}

TEST(TextSegments, LinesAndScripts)
{
    const std::pair<const char*, QStringList> lines[] = {
        {"A|B|C", {"A", "B", "C"}}, {"A||B", {"A"}}, {"A|", {"A"}}, {"|B", {"", "B"}}, {"A", {"A"}},
    };
    for (const auto& [text, want] : lines)
        EXPECT_EQ(SplitTextLines(QString::fromUtf8(text)), want) << text;

    using S = std::vector<TScriptSegment>;
    const auto seg = [](int k, const char* t) { return TScriptSegment{k, QString::fromUtf8(t)}; };
    const std::pair<const char*, S> scripts[] = {
        {"m^2 ok", {seg(0, "m"), seg(1, "2"), seg(0, "ok")}},
        {"H{2}O", {seg(0, "H"), seg(-1, "2"), seg(0, "O")}},
        {"x^2   y", {seg(0, "x"), seg(1, "2"), seg(0, "y")}},
        {"^2", {seg(0, ""), seg(1, "2")}},
        {"a{bc", {seg(0, "a"), seg(-1, "bc")}},
        {"H{2}SO{4}", {seg(0, "H"), seg(-1, "2"), seg(0, "SO"), seg(-1, "4")}},
        {"pole 12 m^2", {seg(0, "pole 12 m"), seg(1, "2")}},
        {"żółw", {seg(0, "żółw")}},
    };
    for (const auto& [text, want] : scripts)
        EXPECT_EQ(SplitScriptText(QString::fromUtf8(text)), want) << text;
}

class TextDraw : public TextDrawTest {
protected:
    // A text anchored at the pixel (col, row).
    std::unique_ptr<T_Text> At(int col, int row, const QString& s, const TFont& f, double angle = 0)
    {
        return std::make_unique<T_Text>(XOfRow(row), YOfColumn(col), angle, HideBackgroundOff, f, s, 0, clBlack);
    }
    QImage PictureOf(T_Text& t)
    {
        Clear();
        t.Draw(*MapViewport, false);
        return Picture();
    }
    QRect InkOf(T_Text& t) { return Ink(PictureOf(t)); }
};

TEST_F(TextDraw, VectorJustificationOnPixels)
{
    auto t = At(200, 150, QStringLiteral("HHH"), VectorFont());
    // The side bearing of "H" is 4 units of 35 per glyph size (53 px), the
    // pen about 4 pixels wide.
    const QRect left = InkOf(*t);
    EXPECT_GE(left.left(), 200);
    EXPECT_LE(left.left(), 210);
    t->HorizJust = 1;
    const QRect centre = InkOf(*t);
    EXPECT_NEAR(centre.center().x(), 200, 2);
    t->HorizJust = 2;
    const QRect right = InkOf(*t);
    EXPECT_LE(right.right(), 200);
    EXPECT_GE(right.right(), 190);
    EXPECT_EQ(right.width(), left.width());

    // Top, middle and bottom: the text moves up by half and all of its
    // height (1.8 x the capitals).
    SetupVectorFont(t->Font, *MapViewport, 0);
    const int height = RoundPixel(VectFont->TextHeight());
    ASSERT_GT(height, 50);
    t->HorizJust = 0;
    const int top = InkOf(*t).top();
    t->VertJust = 1;
    const int middle = InkOf(*t).top();
    t->VertJust = 2;
    const int bottom = InkOf(*t).top();
    EXPECT_NEAR(top - middle, height / 2.0, 1);
    EXPECT_NEAR(top - bottom, height, 1);
    EXPECT_GT(top, 150);

    // Turned by 90 degrees and right-justified, the text runs up to the
    // anchor.
    auto up = At(200, 200, QStringLiteral("HHH"), VectorFont(), 90);
    up->HorizJust = 2;
    const QRect upInk = InkOf(*up);
    EXPECT_GE(upInk.top(), 198);
    EXPECT_LE(upInk.top(), 210);
    EXPECT_GT(upInk.height(), upInk.width());

    // With both screen axes reversed the shifts run the other way in the
    // terrain, so on the screen the text still ends at its anchor.
    Cfg.Strefa65 = 9;
    Cfg.DirectionX = Cfg.DirectionY = 1;
    auto rev = At(200, 150, QStringLiteral("HHH"), VectorFont());
    rev->HorizJust = 2;
    const QRect revInk = InkOf(*rev);
    EXPECT_LE(revInk.right(), 200);
    EXPECT_GE(revInk.right(), 190);
}

TEST_F(TextDraw, ScreenFontPlacementAndBackground)
{
    auto t = At(200, 150, QStringLiteral("HHH"), ScreenFont());
    const QRect left = InkOf(*t);
    ASSERT_FALSE(left.isNull());
    EXPECT_GE(left.left(), 200);
    EXPECT_LE(left.left(), 210);
    t->HorizJust = 2;
    const QRect right = InkOf(*t);
    EXPECT_LE(right.right(), 202);
    EXPECT_GE(right.right(), 188);
    // Turned by 90 degrees the text stands upright.
    auto up = At(200, 250, QStringLiteral("HHHHH"), ScreenFont(), 90);
    const QRect upInk = InkOf(*up);
    EXPECT_GT(upInk.height(), 2 * upInk.width());
    EXPECT_LE(upInk.bottom(), 252);

    // An opaque text paints its cell in the map's background over what
    // lies under it; a transparent one and vector texts do not.
    const auto whiteInBlack = [&](T_Text& text) {
        Clear();
        canvas->FillSolid(TRect{100, 100, 300, 220}, clBlack);
        text.PColor = RGBColor(255, 0, 0);
        text.Draw(*MapViewport, false);
        return Count(Picture(), qRgb(255, 255, 255)) - (400 * 300 - 200 * 120);
    };
    auto opaque = At(150, 130, QStringLiteral("HHH"), ScreenFont());
    opaque->HideBackground = HideBackgroundOn;
    EXPECT_GT(whiteInBlack(*opaque), 500);
    opaque->HideBackground = HideBackgroundOff;
    EXPECT_EQ(whiteInBlack(*opaque), 0);
    auto vector = At(150, 130, QStringLiteral("HHH"), VectorFont());
    vector->HideBackground = HideBackgroundOn;
    EXPECT_EQ(whiteInBlack(*vector), 0);
}

TEST_F(TextDraw, SuperscriptsAndSubscripts)
{
    // The "2" after "H": raised and smaller, or lowered below the baseline.
    for (const bool vector : {true, false}) {
        const TFont f = vector ? VectorFont() : ScreenFont();
        auto h = At(100, 150, QStringLiteral("H"), f);
        const QRect hInk = InkOf(*h);
        const auto twoOf = [&](const QString& s) {
            auto t = At(100, 150, s, f);
            Clear();
            t->Draw(*MapViewport, false);
            const QImage pic = Picture();
            return Ink(pic.copy(hInk.right() + 3, 0, 400 - hInk.right() - 3, 300)).translated(hInk.right() + 3, 0);
        };
        const QRect normal = twoOf(QStringLiteral("H2"));
        const QRect sup = twoOf(QStringLiteral("H^2"));
        const QRect sub = twoOf(QStringLiteral("H{2}"));
        ASSERT_FALSE(normal.isNull() || sup.isNull() || sub.isNull()) << vector;
        EXPECT_LT(sup.height(), normal.height() * 0.8) << vector;
        EXPECT_LT(sub.height(), normal.height() * 0.8) << vector;
        EXPECT_LT(sup.bottom(), normal.bottom()) << vector;
        EXPECT_LT(sup.top(), sub.top()) << vector;
        EXPECT_GT(sub.bottom(), normal.bottom()) << vector;
    }
    // The screen form tells the kind of the last segment.
    TLogFont lf = MapTextLogFont(ScreenFont(), -20, 0, false);
    EXPECT_EQ(DrawScriptTextScreen(QStringLiteral("H^2"), lf, *canvas, 0, 10, 10), 1);
    EXPECT_EQ(DrawScriptTextScreen(QStringLiteral("H{2}"), lf, *canvas, 0, 10, 10), -1);
    EXPECT_EQ(DrawScriptTextScreen(QStringLiteral("H{2}O"), lf, *canvas, 0, 10, 10), 0);
}

TEST_F(TextDraw, BarsDrawLinesOfAMultiLineText)
{
    const auto bandsOf = [&](const char* s) {
        auto t = At(100, 150, QString::fromUtf8(s), VectorFont(30));
        Clear();
        t->Draw(*MapViewport, false);
        return RowBands(Picture());
    };
    EXPECT_EQ(bandsOf("A|B|C").size(), 3u);
    EXPECT_EQ(bandsOf("A|B").size(), 2u);
    EXPECT_EQ(bandsOf("A||B").size(), 1u);
    EXPECT_EQ(bandsOf("A||B"), bandsOf("A|"));
    // The block is centred on the anchor vertically.
    const auto three = bandsOf("A|B|C");
    EXPECT_LT(three.front().first, 150);
    EXPECT_GT(three.back().second, 150);
    // A selected text shows its mark around the lines it stands for.
    auto selected = At(100, 150, QStringLiteral("A|B"), VectorFont(30));
    selected->Selected = true;
    Clear();
    selected->Draw(*MapViewport, false);
    EXPECT_GT(Count(Picture(), qRgb(255, 0, 255)), 0);
}

TEST_F(TextDraw, AttributeTextsAreHidden)
{
    auto plain = At(100, 150, QStringLiteral("W1"), VectorFont());
    const QImage plainPic = PictureOf(*plain);
    auto attr = At(100, 150, QStringLiteral("W1"), VectorFont());
    attr->AttrName = QStringLiteral("NR");
    EXPECT_TRUE(attr->isAttr());
    EXPECT_TRUE(InkOf(*attr).isNull());
    EXPECT_FALSE(attr->Selection(*MapViewport, 120, 170));
    EXPECT_FALSE(attr->VisibleCut(-1000, -1000, 1000, 1000));
    EXPECT_FALSE(attr->Visible(*MapViewport));
    double a = 1e37, b = 1e37, c = -1e37, d = -1e37;
    attr->GetMax(a, b, c, d);
    EXPECT_EQ(a, 1e37);
    attr->AttrVisible = 1;
    EXPECT_FALSE(attr->isAttr());
    EXPECT_EQ(PictureOf(*attr), plainPic);
    // The map-sheet object's name is drawn even when hidden.
    attr->AttrVisible = 0;
    attr->AttrName = QStringLiteral("KR_ObiektKarto");
    EXPECT_EQ(PictureOf(*attr), plainPic);
}

TEST_F(TextDraw, SmallestHeightShowsOnlyTheSelectionMark)
{
    auto t = At(100, 150, QStringLiteral("HHH"), VectorFont());
    const int p = std::abs(FontPixelHeight(t->Font, *MapViewport));
    ASSERT_GT(p, 40);
    Cfg.MinTextHeight = p;
    EXPECT_TRUE(InkOf(*t).isNull());
    t->Selected = true;
    Clear();
    t->Draw(*MapViewport, false);
    const QImage pic = Picture();
    EXPECT_GT(Count(pic, qRgb(255, 0, 255)), 0) << "selection mark";
    EXPECT_LT(Ink(pic).width(), 20) << "nothing but the mark at the anchor";
    Cfg.MinTextHeight = p - 1;
    t->Selected = false;
    EXPECT_GT(InkOf(*t).width(), 60);
}

TEST_F(TextDraw, HitsCutsAndExtents)
{
    for (const double angle : {0.0, 90.0, 30.0}) {
        auto t = At(200, 150, QStringLiteral("HHH"), VectorFont(), angle);
        QPoint P1, P2, P3, P4;
        t->FindBounds(P1, P2, P3, P4, *MapViewport, true);
        const QPoint mid = (P1 + P3) / 2;
        EXPECT_TRUE(t->Selection(*MapViewport, mid.x(), mid.y())) << angle;
        EXPECT_FALSE(t->Selection(*MapViewport, mid.x() + 120, mid.y() + 120)) << angle;
        // A box around the text holds it; a box through it does not.
        EXPECT_TRUE(t->VisibleCut(XOfRow(299), YOfColumn(1), XOfRow(1), YOfColumn(399))) << angle;
        EXPECT_FALSE(t->VisibleCut(XOfRow(299), YOfColumn(1), XOfRow(1), YOfColumn(mid.x()))) << angle;
    }
    // The box of an unrotated text: P4 top-left, P3 top-right, P2
    // bottom-right, P1 bottom-left.
    auto t = At(200, 150, QStringLiteral("HHH"), ScreenFont());
    QPoint P1, P2, P3, P4;
    t->FindBounds(P1, P2, P3, P4, *MapViewport, true);
    EXPECT_EQ(P4, QPoint(200, 150));
    EXPECT_EQ(P3.y(), 150);
    EXPECT_GT(P3.x(), 200);
    EXPECT_EQ(P1.x(), 200);
    EXPECT_GT(P1.y(), 150);
    EXPECT_EQ(P2, QPoint(P3.x(), P1.y()));
    // Only the anchor counts for the extents; an empty text not at all.
    double a = 1e37, b = 1e37, c = -1e37, d = -1e37;
    t->GetMax(a, b, c, d);
    EXPECT_EQ(a, t->X);
    EXPECT_EQ(d, t->Y);
    T_Text empty(500, 500, 0, HideBackgroundOff, ScreenFont(), QString(), 0, 0);
    empty.GetMax(a, b, c, d);
    EXPECT_EQ(c, t->X);
}

TEST_F(TextDraw, LeaderLineAndMoves)
{
    auto t = At(200, 150, QStringLiteral("HHH"), VectorFont());
    EXPECT_FALSE(t->MaOdnosnik());
    EXPECT_EQ(t->LeaderLine(*MapViewport), nullptr);
    // Moving a text without a leader keeps it without one.
    t->MoveBy(1, 2);
    t->PasteScale(2, 0, 0);
    EXPECT_FALSE(t->MaOdnosnik());
    t->MoveBy(-1, -2);

    t->xo = XOfRow(250);
    t->yo = YOfColumn(100);
    std::unique_ptr<T_Line> plain(t->LeaderLine(*MapViewport));
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->Count(), 2);
    EXPECT_NEAR(plain->GetPoint(0).X, t->xo, 1e-9);
    EXPECT_NEAR(plain->GetPoint(1).Y, t->Y, 1e-9);
    // With an underlined font the leader runs on along the text.
    t->Font.Underline = true;
    SetupVectorFont(t->Font, *MapViewport, 0);
    const double w = MapViewport->v2t(RoundPixel(VectFont->TextWidth(t->Text)));
    std::unique_ptr<T_Line> under(t->LeaderLine(*MapViewport));
    ASSERT_EQ(under->Count(), 3);
    EXPECT_NEAR(under->GetPoint(2).X, t->X, 1e-9);
    EXPECT_NEAR(under->GetPoint(2).Y, t->Y + w, 1e-9);
    t->HorizJust = 2;
    under.reset(t->LeaderLine(*MapViewport));
    EXPECT_NEAR(under->GetPoint(2).Y, t->Y - w, 1e-9);
    t->HorizJust = 0;

    // The leader is drawn from its point to the anchor.
    Clear();
    t->Draw(*MapViewport, false);
    const QImage pic = Picture();
    EXPECT_NE(pic.pixel(150, 200), qRgb(255, 255, 255));
    t->MoveBy(1, 1);
    EXPECT_NEAR(t->xo, XOfRow(250) + 1, 1e-9);
    t->PasteScale(2, 0, 0);
    EXPECT_NEAR(t->yo, 2 * (YOfColumn(100) + 1), 1e-9);
}

TEST_F(TextDraw, DuplicateAndEquals)
{
    auto t = At(200, 150, QString::fromUtf8("Łódź"), VectorFont(), 30);
    t->HorizJust = 1;
    t->VertJust = 2;
    t->xo = 5;
    t->yo = 6;
    t->AttrName = QStringLiteral("NR");
    t->AttrVisible = 1;
    t->MasterID = 77;
    t->GroupIndex = 5;
    std::unique_ptr<T_Node> d(t->Duplicate());
    EXPECT_TRUE(t->Equals(d.get()));
    EXPECT_EQ(d->GroupIndex, 5 + GroupOffset);
    auto* dt = static_cast<T_Text*>(d.get());
    dt->Font.Italic = true;
    EXPECT_FALSE(t->Equals(d.get()));
    dt->Font.Italic = false;
    dt->Angle += 0.00005;
    EXPECT_TRUE(t->Equals(d.get()));
    dt->HideBackground = HideBackgroundOn;
    EXPECT_FALSE(t->Equals(d.get()));
    // Attaching to an object makes the text its attribute.
    T_Line master(0, 0, 0, 0, 0, 1);
    master.AddToList(dt);
    EXPECT_EQ(dt->MasterID, master.NodeID);
    master.Next = nullptr;
}

// What a text keeps between drawings (what its string holds, its measured
// width, where the canvas keeps it) follows every change: after each
// change, in place too, the text draws as a fresh one with its fields.
TEST_F(TextDraw, KeptTraitsFollowChangesOfTheText)
{
    auto t = At(300, 150, QStringLiteral("AB2x"), ScreenFont(20));
    t->HorizJust = 2;
    const auto fresh = [&] {
        T_Text copy(t->X, t->Y, t->Angle, t->HideBackground, t->Font, QString(t->Text.constData(), t->Text.size()),
                    t->LayerNumber, t->PColor);
        copy.HorizJust = t->HorizJust;
        return PictureOf(copy);
    };
    const std::function<void(T_Text&)> changes[] = {
        [](T_Text&) {},
        [](T_Text& x) { x.Text[2] = QLatin1Char('^'); },
        [](T_Text& x) { x.Text[2] = QLatin1Char('|'); },
        [](T_Text& x) { x.Text[2] = QLatin1Char('{'); x.Text[3] = QLatin1Char('}'); },
        [](T_Text& x) { x.Text = QStringLiteral("Łąka 12"); },
        [](T_Text& x) { x.Font.Size = 28; },
        [](T_Text& x) { x.Font.Name = QStringLiteral("DejaVu Serif"); },
        [](T_Text& x) { x.Font.Bold = true; },
        [](T_Text& x) { x.Y += 2; },
        [](T_Text& x) { x.Angle = 30; },
        [](T_Text& x) { x.Text.append(QLatin1Char('7')); },
        [](T_Text& x) { x.HideBackground = HideBackgroundOn; },
    };
    int n = 0;
    for (const auto& change : changes) {
        // Drawn before the change without a new surface in between, so
        // that what the canvas keeps of the old text is still there.
        Clear();
        t->Draw(*MapViewport, false);
        change(*t);
        Clear();
        t->Draw(*MapViewport, false);
        t->Draw(*MapViewport, false);
        const QImage drawn = Picture();
        EXPECT_EQ(drawn, fresh()) << "change " << n;
        EXPECT_GT(Count(drawn, qRgb(0, 0, 0)), 20) << "change " << n;
        ++n;
    }
}

// Records --------------------------------------------------------------------

class TextRecord : public GlobalStateTest {};

TEST_F(TextRecord, WrittenReadAndWrittenAgainByteForByte)
{
    TFont font;
    font.Name = QStringLiteral("Times New Roman");
    font.Size = 10;
    font.Bold = true;
    font.Underline = true;
    T_Text t(5712345.1234, 4512345.5678, 30, HideBackgroundOff, font, QString::fromUtf8("Zażółć gęślą jaźń\r\n"), 3,
             RGBColor(1, 2, 3));
    t.HorizJust = 1;
    t.VertJust = 2;
    t.xo = 5712340;
    t.yo = 4512340;
    t.MasterID = 123;
    t.AttrVisible = 1;
    t.AttrName = QString::fromUtf8("Właściciel");
    const QByteArray first = Written(t);
    const QList<QByteArray> lines = first.split('\n');
    EXPECT_EQ(lines[0], "4\r");
    EXPECT_EQ(lines[1], "182.1200\r");
    EXPECT_EQ(lines[2], "30.0000\r");
    EXPECT_EQ(lines[3], cp1250::encode(QString::fromUtf8("Zażółć gęślą jaźń")) + "\r");

    const std::unique_ptr<T_Node> back = ReadBack(first);
    ASSERT_TRUE(back);
    auto* r = dynamic_cast<T_Text*>(back.get());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Text, QString::fromUtf8("Zażółć gęślą jaźń"));
    EXPECT_EQ(r->HorizJust, 1);
    EXPECT_EQ(r->VertJust, 2);
    EXPECT_EQ(r->HideBackground, HideBackgroundOff);
    EXPECT_EQ(r->AttrName, QString::fromUtf8("Właściciel"));
    EXPECT_EQ(r->MasterID, 123);
    EXPECT_TRUE(r->Font.Bold && r->Font.Underline && !r->Font.Italic);
    EXPECT_EQ(Written(*r), first);
}

TEST_F(TextRecord, OlderVersionsAndBadFonts)
{
    // Version 30: a first value up to 180 is the angle and the background
    // is hidden.
    MapReadVersion = 30;
    const QByteArray v30 = "4\r\n45.5\r\nabc\r\nArial\r\n8\r\nFalse\r\nFalse\r\nFalse\r\nFalse\r\n1.0\r\n2.0\r\n0\r\n255\r\n";
    std::unique_ptr<T_Node> n = ReadBack(v30);
    auto* t = dynamic_cast<T_Text*>(n.get());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Angle, 45.5);
    EXPECT_EQ(t->HideBackground, HideBackgroundOn);
    EXPECT_EQ(t->PColor, 255u);
    // A packed value above 180 holds background and justifications.
    n = ReadBack("4\r\n181.2100\r\n-10\r\nabc\r\nArial\r\n8\r\nFalse\r\nFalse\r\nFalse\r\nFalse\r\n1.0\r\n2.0\r\n0\r\n0\r\n");
    t = dynamic_cast<T_Text*>(n.get());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Angle, -10);
    EXPECT_EQ(t->HorizJust, 2);
    EXPECT_EQ(t->VertJust, 1);
    EXPECT_EQ(t->HideBackground, HideBackgroundOn);

    // A font size that is no number fails the record with the message.
    MapReadVersion = 50;
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QString::fromUtf8("Problem z czcionką Arial"));
    ScopedPrompt scope(prompt);
    n = ReadBack("4\r\n182.0000\r\n0.0000\r\nabc\r\nArial\r\nduzy\r\nFalse\r\nFalse\r\nFalse\r\nFalse\r\n"
                 "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n\r\n`\r\n1.0\r\n2.0\r\n0\r\n0\r\n0\r\n1\r\n0\r\n~\r\n");
    EXPECT_FALSE(n);
    EXPECT_TRUE(prompt.Done());
    EXPECT_TRUE(prompt.Failures().isEmpty());
}

// An old record whose packed value carries a background code other than
// 181 and 182 is written once in its current form, and what was written
// reads back to the same bytes: a code that does not hide the background
// is 182 from the first write on.
TEST_F(TextRecord, OddBackgroundCodesOfOldFilesSettleAtOnce)
{
    struct Case {
        int version;
        const char* first;
        double background;
        const char* written;
    };
    const Case cases[] = {
        {40, "500.0000", HideBackgroundOff, "182.0000"},
        {40, "183.0000", HideBackgroundOff, "182.0000"},
        {30, "1000.1200", HideBackgroundOff, "182.1200"},
        {40, "5.2000", HideBackgroundOff, "182.2000"},
        {44, "181.1000", HideBackgroundOn, "181.1000"},
        {40, "182.0100", HideBackgroundOff, "182.0100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        QByteArray record = QByteArray("4\r\n") + c.first + "\r\n15.0000\r\nabc\r\nArial\r\n8\r\nFalse\r\nFalse\r\nFalse\r\nFalse\r\n";
        record += c.version >= 40 ? "`\r\n1.0\r\n2.0\r\n0\r\n0\r\n0\r\n~\r\n" : "1.0\r\n2.0\r\n0\r\n0\r\n";
        MapReadVersion = c.version;
        std::unique_ptr<T_Node> n = ReadBack(record);
        auto* t = dynamic_cast<T_Text*>(n.get());
        ASSERT_TRUE(t);
        EXPECT_EQ(t->HideBackground, c.background);
        EXPECT_EQ(t->Angle, 15);
        MapWriteVersion = 50;
        const QByteArray once = Written(*t);
        EXPECT_EQ(once.split('\n')[1], QByteArray(c.written) + "\r");
        MapReadVersion = 50;
        std::unique_ptr<T_Node> again = ReadBack(once);
        ASSERT_TRUE(again);
        EXPECT_EQ(Written(*again), once);
    }
}

// Rescaling ------------------------------------------------------------------

TEST(TextRescale, K1Recommendations)
{
    struct Case {
        int size, from, to, want;
    };
    const Case cases[] = {
        {10, 500, 1000, 7}, {4, 500, 1000, 6},  {2, 500, 1000, 2},  {24, 500, 1000, 24},
        {10, 1000, 500, 14}, {7, 1000, 2000, 7}, {20, 500, 5000, 10}, {6, 750, 751, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(K1RescaledSize(c.size, c.from, c.to), c.want) << c.size << " " << c.from << "->" << c.to;
}

class TextRescaleMap : public GlobalStateTest {
protected:
    int SizeOfText(const QString& s)
    {
        for (T_Node* n : *MapObjects) {
            if (auto* t = dynamic_cast<T_Text*>(n); t && t->Text == s)
                return t->Font.Size;
            if (auto* m = dynamic_cast<T_Memo*>(n); m && m->VerseList.front() == s)
                return m->Font.Size;
        }
        return -1;
    }
    void Fill()
    {
        TFont f;
        f.Size = 10;
        MapObjects->Add(new T_Text(0, 0, 0, HideBackgroundOff, f, QStringLiteral("ten"), 0, 0));
        f.Size = 1;
        MapObjects->Add(new T_Text(0, 0, 0, HideBackgroundOff, f, QStringLiteral("one"), 0, 0));
        f.Size = 8;
        MapObjects->Add(new T_Memo({QStringLiteral("memo")}, 0, 0, 0, HideBackgroundOff, f, 0, 0));
    }
};

TEST_F(TextRescaleMap, ProportionalNeverReachesZeroAndIsOneUndoStep)
{
    Fill();
    ApplyTextRescale(500, 5000, 2);
    EXPECT_EQ(SizeOfText(QStringLiteral("ten")), 1);
    EXPECT_EQ(SizeOfText(QStringLiteral("one")), 1);
    EXPECT_EQ(SizeOfText(QStringLiteral("memo")), 1);
    UndoList->Undo();
    EXPECT_EQ(SizeOfText(QStringLiteral("ten")), 10);
    EXPECT_EQ(SizeOfText(QStringLiteral("memo")), 8);
    ApplyTextRescale(500, 1000, 2);
    EXPECT_EQ(SizeOfText(QStringLiteral("ten")), 5);
    EXPECT_EQ(SizeOfText(QStringLiteral("memo")), 4);
}

TEST_F(TextRescaleMap, ChoiceDialogDecides)
{
    Fill();
    QString title, options;
    int answer = -1;
    DocumentHooks().ChooseOption = [&](const QString& t, const QString& o) {
        title = t;
        options = o;
        return answer;
    };
    RescaleTextHeights(500, 1000);
    EXPECT_EQ(title, QString::fromUtf8("Czy przeskalować wysokości tekstów?"));
    EXPECT_EQ(options.split(QLatin1Char(';')).size(), 3);
    EXPECT_EQ(SizeOfText(QStringLiteral("ten")), 10);
    answer = 0;
    RescaleTextHeights(500, 1000);
    EXPECT_EQ(SizeOfText(QStringLiteral("ten")), 10);
    answer = 1;
    RescaleTextHeights(500, 1000);
    EXPECT_EQ(SizeOfText(QStringLiteral("ten")), 7);
    EXPECT_EQ(SizeOfText(QStringLiteral("memo")), 7);
    DocumentHooks() = TDocumentHooks{};
}

// Grid labels and the double underline -----------------------------------------

TEST_F(TextDraw, GridLabelsAreTexts)
{
    // The first cross (0, 0) lies well inside the window, so its two labels
    // are drawn there.
    MapViewport->SetWindow(-5, -5, 1);
    const auto paperOfGrid = [&](bool labels) {
        Cfg.GridOpis = labels;
        Clear();
        MapViewport->DrawGrid(2, 0.5);
        return Count(Picture(), qRgb(255, 255, 255));
    };
    EXPECT_LT(paperOfGrid(true), paperOfGrid(false) - 10);
}

TEST_F(TextDraw, DoubleUnderlineAddsTwoGroupedLines)
{
    auto t = At(100, 150, QStringLiteral("12.34"), ScreenFont(10));
    T_Text* text = t.get();
    MapObjects->Add(t.release());
    text->Podkresl2();
    ASSERT_EQ(MapObjects->Count(), 3);
    EXPECT_NE(text->GroupIndex, 0);
    const double h = TextHeightOnMap(text->Font, MapViewport->Scale, text->Text);
    const double w = TextWidthOnMap(text->Font, MapViewport->Scale, text->Text);
    const auto* first = dynamic_cast<T_Line*>(MapObjects->GetItems(1));
    const auto* second = dynamic_cast<T_Line*>(MapObjects->GetItems(2));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GroupIndex, text->GroupIndex);
    EXPECT_EQ(second->GroupIndex, text->GroupIndex);
    EXPECT_NEAR(first->GetPoint(0).X, text->X - h, 1e-9);
    EXPECT_NEAR(second->GetPoint(0).X, text->X - h - h / 5, 1e-9);
    EXPECT_NEAR(first->GetPoint(1).Y - first->GetPoint(0).Y, w, 1e-9);
}

// The underline's group is one no object of the map holds, though the map
// changed (objects added, deleted and put back by undo) since the numbers
// in use were last asked for.
TEST_F(TextDraw, DoubleUnderlineTakesAGroupNoObjectHolds)
{
    auto first = At(100, 150, QStringLiteral("1.00"), ScreenFont(10));
    T_Text* one = first.get();
    MapObjects->Add(first.release());
    one->Podkresl2();
    ASSERT_NE(one->GroupIndex, 0);
    // Every number a new group may take at random is now held, but one.
    const int free = one->GroupIndex == 12345 ? 12346 : 12345;
    T_Line* removed = nullptr;
    for (int g = 1; g <= 32766; ++g) {
        if (g == free || g == one->GroupIndex)
            continue;
        auto* line = new T_Line(0, 0, 0, 0, 0, 1.3);
        line->AddPoint(g, 0);
        line->AddPoint(g, 1);
        line->GroupIndex = g;
        MapObjects->Add(line);
        if (g == 777)
            removed = line;
    }
    ASSERT_TRUE(removed);
    UndoList->Clear();
    removed->Selected = true;
    MapObjects->RemoveSelectedNode();
    UndoList->Undo();
    auto second = At(100, 250, QStringLiteral("2.00"), ScreenFont(10));
    T_Text* two = second.get();
    MapObjects->Add(second.release());
    const int count = MapObjects->Count();
    two->Podkresl2();
    ASSERT_EQ(MapObjects->Count(), count + 2);
    EXPECT_EQ(two->GroupIndex, free);
    int holders = 0;
    for (const T_Node* n : *MapObjects)
        holders += n->GroupIndex == two->GroupIndex;
    EXPECT_EQ(holders, 3);
    EXPECT_EQ(MapObjects->GetItems(count)->GroupIndex, free);
    EXPECT_EQ(MapObjects->GetItems(count + 1)->GroupIndex, free);
}

// The map file -------------------------------------------------------------------

class TextMapFile : public TextDrawTest {};

TEST_F(TextMapFile, MapsWithTextsAndMemosRoundTripByteForByte)
{
    TFont f = ScreenFont(10);
    auto* a = new T_Text(5712345.5, 4512345.25, 30, HideBackgroundOn, f, QString::fromUtf8("Zażółć gęślą jaźń"), 0,
                         RGBColor(10, 20, 30));
    a->HorizJust = 2;
    a->VertJust = 1;
    a->xo = 5712340;
    a->yo = 4512340;
    MapObjects->Add(a);
    auto* attr = new T_Text(5712346, 4512346, 0, HideBackgroundOff, VectorFont(8), QStringLiteral("[G]"), 0, 0);
    attr->AttrName = QString::fromUtf8("Rodzaj ŁĄKI");
    attr->MasterID = 17;
    MapObjects->Add(attr);
    f.Underline = true;
    auto* m = new T_Memo({QString::fromUtf8("ŻÓŁW"), QStringLiteral("12"), QString::fromUtf8("ćma")}, 5712350, 4512350,
                         -45, HideBackgroundOff, f, 0, 255);
    m->TxtJust = 1;
    m->HorizJust = 2;
    m->TypLinii = 1;
    m->xo = 5712360;
    m->yo = 4512360;
    MapObjects->Add(m);
    // Nothing to store: left out of the file.
    MapObjects->Add(new T_Memo(QStringList(), 1, 1, 0, HideBackgroundOff, f, 0, 0));

    const QString first = home->File(QStringLiteral("a.tvd")), second = home->File(QStringLiteral("b.tvd"));
    ASSERT_TRUE(SaveMapFile(first, MapFileVersion));
    ASSERT_TRUE(LoadMapFile(first));
    ASSERT_EQ(MapObjects->Count(), 3);
    ASSERT_TRUE(SaveMapFile(second, MapFileVersion));
    QFile fa(first), fb(second);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
    const QByteArray bytes = fa.readAll();
    EXPECT_EQ(bytes, fb.readAll());

    // The letters are Windows-1250 in the file, as iconv reads them.
    if (HaveProgram(QStringLiteral("iconv"))) {
        const QString utf8 =
            QString::fromUtf8(RunCommand(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1250"),
                                                                    QStringLiteral("-t"), QStringLiteral("UTF-8")},
                                         bytes));
        EXPECT_TRUE(utf8.contains(QString::fromUtf8("\r\nZażółć gęślą jaźń\r\n")));
        EXPECT_TRUE(utf8.contains(QString::fromUtf8("\r\nRodzaj ŁĄKI\r\n")));
        EXPECT_TRUE(utf8.contains(QString::fromUtf8("\r\n4\r\nŻÓŁW\r\n4\r\n12\r\n4\r\nćma\r\n")));
    }
}

// A text without a character cannot be seen or picked: a map that holds one
// (written by another program) loses it on reading, whole or inserted alike.
TEST_F(TextMapFile, EmptyTextsAreDroppedWhenRead)
{
    MapObjects->Add(new T_Text(5712345, 4512345, 0, HideBackgroundOff, ScreenFont(10), QString(), 0, 0));
    MapObjects->Add(new T_Text(5712346, 4512346, 0, HideBackgroundOff, ScreenFont(10), QStringLiteral("A"), 0, 0));
    const QString file = home->File(QStringLiteral("a.tvd"));
    ASSERT_TRUE(SaveMapFile(file, MapFileVersion));
    ASSERT_TRUE(LoadMapFile(file));
    ASSERT_EQ(MapObjects->Count(), 1);
    EXPECT_EQ(static_cast<T_Text*>(MapObjects->GetItems(0))->Text, QStringLiteral("A"));
}

} // namespace
