// The multi-line text: the fraction and underlines, leaders, alignment of
// the lines and of its box, the window cut, vertical justification, hits,
// copies and its record.
#include "document/TextDrawSupport.h"
#include "document/Globals.h"
#include "document/io/Storage.h"
#include "document/io/TextFile.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/objects/Ttext.h"
#include "document/objects/RecordSupport.h"

#include <QBuffer>
#include <cmath>
#include <memory>

namespace {

// The fixture compares pictures rather than numbers: a memo is placed by pixel, drawn alone on a
// cleared viewport and read back as an image. The pixel positions in the tests can therefore be
// checked directly against the ink.
class MemoDraw : public TextDrawTest {
protected:
    // Column and row change places on the way to the map: X comes from the row and Y from the
    // column, because map X runs up the screen and Y to the right.
    std::unique_ptr<T_Memo> At(int col, int row, const QStringList& lines, const TFont& f, double angle = 0)
    {
        return std::make_unique<T_Memo>(lines, XOfRow(row), YOfColumn(col), angle, HideBackgroundOff, f, 0, clBlack);
    }
    QImage PictureOf(T_Memo& m)
    {
        // Clearing first leaves nothing of an earlier picture, so two pictures of one memo differ
        // only by what was changed on it in between.
        Clear();
        m.Draw(*MapViewport, false);
        return Picture();
    }
    // Rows where two pictures differ.
    static std::vector<int> DiffRows(const QImage& a, const QImage& b)
    {
        // The rows come out in rising order, so back() is the lowest differing row on the screen.
        // The loops use the size of the first picture for both, so the two must be equally large.
        std::vector<int> rows;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    rows.push_back(y);
                    // One differing pixel is enough; leaving the inner loop here enters each row
                    // once.
                    break;
                }
        return rows;
    }
};

TEST_F(MemoDraw, FractionUnderlinesOnlyTheUpperLine)
{
    for (const bool vector : {true, false}) {
        TFont f = vector ? VectorFont(30) : ScreenFont(30);
        auto m = At(100, 40, {QStringLiteral("123"), QStringLiteral("4567")}, f);
        const QImage plain = PictureOf(*m);
        const auto bands = RowBands(plain);
        // The bands are indexed below, so a wrong count has to stop the test here.
        ASSERT_EQ(bands.size(), 2u) << vector;
        m->Font.Underline = true;
        // The same memo is drawn twice with only the style changed, so the differing rows are
        // exactly the ones the underlines touched.
        const std::vector<int> diff = DiffRows(plain, PictureOf(*m));
        ASSERT_FALSE(diff.empty()) << vector;
        // The lowest changed row lies above the top of the second line's ink, so nothing changed
        // in or below that line.
        EXPECT_LT(diff.back(), bands[1].first) << vector << ": the lower line is not underlined";

        // Three lines are all underlined.
        auto three = At(100, 40, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, f);
        const QImage plain3 = PictureOf(*three);
        const auto bands3 = RowBands(plain3);
        ASSERT_EQ(bands3.size(), 3u) << vector;
        three->Font.Underline = true;
        const std::vector<int> diff3 = DiffRows(plain3, PictureOf(*three));
        ASSERT_FALSE(diff3.empty());
        // A change below the top of the third line's ink can only come from the third line's own
        // underline.
        EXPECT_GT(diff3.back(), bands3[2].first) << vector << ": the last line is underlined too";
        // Rows between the tops of the second and third lines belong to the second line, so a
        // change there is its underline.
        EXPECT_TRUE(std::any_of(diff3.begin(), diff3.end(),
                                [&](int r) { return r > bands3[1].first && r < bands3[2].first; }))
            << vector;
    }
}

TEST_F(MemoDraw, LeaderCarriesTheUnderline)
{
    TFont f = VectorFont(30);
    auto m = At(200, 100, {QStringLiteral("12"), QStringLiteral("3456")}, f);
    // The leader's point is placed 50 pixels right of the anchor and 50 above it. It has to be set
    // before the first picture, so that both pictures show a memo with a leader.
    m->xo = XOfRow(250);
    m->yo = YOfColumn(50);
    const QImage plain = PictureOf(*m);
    m->Font.Underline = true;
    EXPECT_EQ(PictureOf(*m), plain) << "with a leader no line is drawn underlined";
    EXPECT_TRUE(m->Font.Underline) << "the font keeps its style";

    // The leader runs from its point to the underline of the longer line,
    // starting from the right end with HorizJust 2.
    std::unique_ptr<T_Line> l(m->LeaderLine());
    ASSERT_TRUE(l);
    ASSERT_EQ(l->Count(), 3);
    EXPECT_NEAR(l->GetPoint(0).X, m->xo, 1e-9);
    EXPECT_NEAR(l->GetPoint(0).Y, m->yo, 1e-9);
    // VectFont is shared, so it must be set up for this font and viewport before it is measured.
    // Width and height are rounded to whole pixels and turned back into map units; an unrounded
    // size could miss the 1e-9 tolerance.
    SetupVectorFont(f, *MapViewport, 0);
    const double w = MapViewport->v2t(RoundPixel(VectFont->TextWidth(QStringLiteral("3456"))));
    const double h = MapViewport->v2t(RoundPixel(VectFont->TextHeight()));
    // X falls towards the bottom of the screen, so the underline lies one text height below the
    // anchor, at X - h. It begins at the anchor's Y and ends at Y + w.
    EXPECT_NEAR(l->GetPoint(1).X, m->X - h, 1e-9);
    EXPECT_NEAR(l->GetPoint(1).Y, m->Y, 1e-9);
    EXPECT_NEAR(l->GetPoint(2).Y, m->Y + w, 1e-9);
    m->HorizJust = 2;
    l.reset(m->LeaderLine());
    EXPECT_NEAR(l->GetPoint(1).Y, m->Y + w, 1e-9);
    EXPECT_NEAR(l->GetPoint(2).Y, m->Y, 1e-9);
    // Centred lines: the underline is centred too.
    m->HorizJust = 0;
    m->TxtJust = 1;
    l.reset(m->LeaderLine());
    EXPECT_NEAR(l->GetPoint(1).Y, m->Y - w / 2, 1e-9);
}

TEST_F(MemoDraw, CentredLinesAndBox)
{
    for (const bool vector : {true, false}) {
        // Lines of one, five and three digits have clearly different widths, so lines that shared
        // a left edge could not also share a centre.
        auto m = At(200, 60, {QStringLiteral("1"), QStringLiteral("22222"), QStringLiteral("333")},
                    vector ? VectorFont(30) : ScreenFont(30));
        m->TxtJust = 1;
        const QImage pic = PictureOf(*m);
        for (const auto& [top, bottom] : RowBands(pic)) {
            // The band is copied over the full 400 columns, which keeps the ink's x the same as in
            // the whole picture. The tolerance of 4 is there because a digit's ink need not fill
            // its advance evenly.
            const QRect ink = Ink(pic.copy(0, top, 400, bottom - top + 1));
            EXPECT_NEAR(ink.center().x(), 200, 4) << vector;
        }
        QPoint P1, P2, P3, P4;
        m->Bounds(P1, P2, P3, P4, true, *MapViewport);
        EXPECT_NEAR((P4.x() + P3.x()) / 2.0, 200, 1) << vector;
        // Right alignment ends every line at the anchor.
        m->TxtJust = 2;
        const QRect right = Ink(PictureOf(*m));
        // The ink is taken over the whole picture, so no line passes column 202. The lower limit
        // of 185 stops text that lies far left of the anchor from passing.
        EXPECT_LE(right.right(), 202) << vector;
        EXPECT_GE(right.right(), 185) << vector;
    }
}

TEST_F(MemoDraw, WindowCutFollowsTheAlignment)
{
    // The lines stand left of the anchor: a rectangle left of it holds the
    // memo, one right of it does not.
    auto m = At(300, 100, {QStringLiteral("ABC"), QStringLiteral("DE")}, ScreenFont(20));
    m->TxtJust = 2;
    // Row 290 is lower on the screen and so has the smaller X. The rectangle is passed as lowest
    // X, lowest Y, highest X, highest Y.
    const double top = XOfRow(10), bottom = XOfRow(290);
    EXPECT_TRUE(m->VisibleCut(bottom, YOfColumn(100), top, YOfColumn(305)));
    // Columns 295 to 399 hold the anchor at 300, yet the memo is outside: the box of the lines
    // decides, not the anchor.
    EXPECT_FALSE(m->VisibleCut(bottom, YOfColumn(295), top, YOfColumn(399)));
    m->TxtJust = 1;
    EXPECT_TRUE(m->VisibleCut(bottom, YOfColumn(200), top, YOfColumn(399)));
    // Centred lines reach to both sides of column 300, so a rectangle starting there cuts off
    // their left half.
    EXPECT_FALSE(m->VisibleCut(bottom, YOfColumn(300), top, YOfColumn(399)));
    m->TxtJust = 0;
    // The rectangle refused for right alignment is now accepted, because the lines start at 300
    // and run right.
    EXPECT_TRUE(m->VisibleCut(bottom, YOfColumn(295), top, YOfColumn(399)));

    // With both screen axes reversed a memo inside the rectangle is found
    // inside.
    Cfg.Strefa65 = 9;
    Cfg.DirectionX = Cfg.DirectionY = 1;
    auto r = At(200, 100, {QStringLiteral("ABC"), QStringLiteral("DE")}, ScreenFont(20));
    const double x1 = XOfRow(50), x2 = XOfRow(250), y1 = YOfColumn(100), y2 = YOfColumn(390);
    // With the axes reversed the smaller row no longer has the larger X, so the corners are sorted
    // before they are passed.
    EXPECT_TRUE(r->VisibleCut(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)));
    // A memo without lines is not found even in a rectangle of a thousand million units each way.
    EXPECT_FALSE(T_Memo(QStringList(), 0, 0, 0, 0, ScreenFont(), 0, 0).VisibleCut(-1e9, -1e9, 1e9, 1e9));
}

TEST_F(MemoDraw, VerticalJustificationMovesTheAnchor)
{
    TFont f = ScreenFont(10);
    auto m = At(200, 100, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, f);
    const double x0 = m->X, y0 = m->Y;
    // A screen-font line is (size + 1) / 2.83 mm high on paper.
    const double h = 11 / 2.83 / 1000 * 500;
    m->MoveVertJust(0);
    EXPECT_EQ(m->X, x0);
    m->MoveVertJust(2);
    EXPECT_NEAR(m->X - x0, 3 * h, 1e-9);
    EXPECT_NEAR(m->Y, y0, 1e-9);
    // The calls add up, since each one moves the anchor from where it stands. Value 1 adds half
    // the height of the three lines, so 3h grows to 4.5h.
    m->MoveVertJust(1);
    EXPECT_NEAR(m->X - x0, 4.5 * h, 1e-9);
    // Turned by 90 degrees "up across the text" is west.
    auto turned = At(200, 100, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, f, 90);
    turned->MoveVertJust(2);
    EXPECT_NEAR(turned->Y - y0, -3 * h, 1e-9);
    EXPECT_NEAR(turned->X, x0, 1e-9);
}

TEST_F(MemoDraw, HitsCopiesAndMoves)
{
    auto m = At(100, 100, {QStringLiteral("ABC"), QStringLiteral("DEF")}, VectorFont(30), 30);
    QPoint P1, P2, P3, P4;
    m->Bounds(P1, P2, P3, P4, true, *MapViewport);
    // The middle of the diagonal lies inside the box at any angle, which makes it a sure hit for
    // text turned by 30 degrees.
    const QPoint mid = (P1 + P3) / 2;
    EXPECT_TRUE(m->Selection(*MapViewport, mid.x(), mid.y()));
    EXPECT_FALSE(m->Selection(*MapViewport, P4.x(), P4.y()));
    EXPECT_FALSE(m->Selection(*MapViewport, mid.x() + 150, mid.y()));
    EXPECT_TRUE(m->Visible(*MapViewport));

    m->xo = 1;
    m->yo = 2;
    m->TypLinii = 1;
    m->TxtJust = 2;
    m->GroupIndex = 9;
    std::unique_ptr<T_Node> d(m->Duplicate());
    EXPECT_TRUE(m->Equals(d.get()));
    EXPECT_EQ(d->GroupIndex, 9 + GroupOffset);
    // Changing a line of the copy must make the two unequal, which also shows that the original
    // did not change along with it.
    static_cast<T_Memo*>(d.get())->VerseList[1] = QStringLiteral("DEG");
    EXPECT_FALSE(m->Equals(d.get()));

    m->MoveBy(1, 1);
    EXPECT_EQ(m->xo, 2);
    m->PasteScale(3, 0, 0);
    // The leader's point follows both operations: yo goes from 2 to 3 with the move, then to 9
    // when scaled by 3 about zero.
    EXPECT_EQ(m->yo, 9);
    auto noLeader = At(100, 100, {QStringLiteral("A")}, VectorFont());
    noLeader->MoveBy(5, 5);
    // Moving must not give a memo a leader it never had, as shifting an unset leader point by 5
    // could do.
    EXPECT_FALSE(noLeader->MaOdnosnik());
}

// Records ----------------------------------------------------------------------

class MemoRecord : public GlobalStateTest {};

TEST_F(MemoRecord, WrittenReadAndWrittenAgain)
{
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.Size = 12;
    f.Italic = true;
    T_Memo m({QString::fromUtf8("Dz. 12/3"), QString::fromUtf8("właśc. Żółkiewski")}, 100, 200, 15, HideBackgroundOn,
             f, 2, 99);
    m.TxtJust = 1;
    m.HorizJust = 2;
    m.TypLinii = 1;
    m.xo = 90;
    m.yo = 190;
    const QByteArray first = Written(m);
    // After the tag 6 come the background code 181 and the angle, then the font. Of its four flags
    // only the second is True, for Italic. The 2 is the number of lines, and a 4 stands before
    // each line.
    EXPECT_TRUE(first.startsWith("6\r\n181.0000\r\n15.0000\r\nArial\r\n12\r\nFalse\r\nTrue\r\nFalse\r\nFalse\r\n2\r\n4\r\n"));
    const std::unique_ptr<T_Node> back = ReadBack(first);
    auto* r = dynamic_cast<T_Memo*>(back.get());
    ASSERT_TRUE(r);
    EXPECT_TRUE(m.Equals(r));
    // Comparing the bytes as well covers any written value that Equals does not look at. The
    // second line has Polish letters, so their encoding must survive too.
    EXPECT_EQ(Written(*r), first);

    // A memo without lines is not written at all.
    T_Memo empty(QStringList(), 0, 0, 0, HideBackgroundOn, f, 0, 0);
    EXPECT_TRUE(Written(empty).isEmpty());
}

TEST_F(MemoRecord, ReaderSkipsToMarkersAndTakesTheLeaderFlag)
{
    // Lines before each "4" and before the closing values are passed over;
    // only the lowest bit of the leader's line kind is kept; the first
    // value up to 180 is the angle.
    const QByteArray rec = "6\r\n30.0000\r\nArial\r\n8\r\nFalse\r\nFalse\r\nFalse\r\nFalse\r\n2\r\nx\r\n4\r\none\r\n4\r\ntwo\r\n"
                           "\r\n 5\r\n0\r\n1\r\n2\r\n3\r\n1,5\r\n2.5\r\n`\r\n1.0\r\n2.0\r\n0\r\n0\r\n0\r\n1\r\n0\r\n~\r\n";
    const std::unique_ptr<T_Node> n = ReadBack(rec);
    auto* m = dynamic_cast<T_Memo*>(n.get());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Angle, 30);
    EXPECT_EQ(m->VerseList, QStringList({"one", "two"}));
    EXPECT_EQ(m->HideBackground, HideBackgroundOff);
    EXPECT_EQ(m->HorizJust, 1);
    EXPECT_EQ(m->TxtJust, 2);
    EXPECT_EQ(m->TypLinii, 1);
    EXPECT_EQ(m->xo, 1.5);
    EXPECT_EQ(m->yo, 2.5);

    // A count the file does not hold ends the record, not the memory.
    const std::unique_ptr<T_Node> huge =
        ReadBack("6\r\n182.0000\r\n0.0000\r\nArial\r\n8\r\nFalse\r\nFalse\r\nFalse\r\nFalse\r\n2000000000\r\n4\r\na\r\n");
    // The record claims two thousand million lines and holds one. The reader has to reach the end
    // of the data and give no object.
    EXPECT_FALSE(huge);
}

TEST_F(MemoRecord, OddBackgroundCodesOfOldFilesSettleAtOnce)
{
    struct Case {
        const char* first;
        double background;
        const char* written;
    };
    const Case cases[] = {
        {"182.0400", HideBackgroundOff, "182.0000"},
        {"500.0000", HideBackgroundOff, "182.0000"},
        {"181.5000", HideBackgroundOff, "182.0000"},
        {"181.0000", HideBackgroundOn, "181.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // The record typed in below goes in as version 45; everything after it is written and read
        // as version 50, like a map saved again.
        MapReadVersion = 45;
        const std::unique_ptr<T_Node> n =
            ReadBack(QByteArray("6\r\n") + c.first
                     + "\r\n0.0000\r\nArial\r\n8\r\nFalse\r\nFalse\r\nFalse\r\nFalse\r\n1\r\n4\r\nOgrod\r\n"
                       "`\r\n1.0\r\n2.0\r\n0\r\n0\r\n0\r\n7\r\n45500.0\r\n~\r\n");
        auto* m = dynamic_cast<T_Memo*>(n.get());
        ASSERT_TRUE(m);
        EXPECT_EQ(m->HideBackground, c.background);
        MapWriteVersion = 50;
        const QByteArray once = Written(*m);
        // Splitting at the line feed leaves the carriage return on each piece, so the expected
        // code carries one too. Piece 0 is the type tag and piece 1 the background code.
        EXPECT_EQ(once.split('\n')[1], QByteArray(c.written) + "\r");
        MapReadVersion = 50;
        const std::unique_ptr<T_Node> again = ReadBack(once);
        ASSERT_TRUE(again);
        // One save is enough to settle the code: 182.0400 becomes 182.0000 and is then written the
        // same way again.
        EXPECT_EQ(Written(*again), once);
    }
}

} // namespace
