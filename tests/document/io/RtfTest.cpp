/*
 * Checks RTF notes from raw bytes to painted picture. Literal RTF goes through RtfPlainText or
 * RtfToTextDocument, and the results are compared with the unrtf and iconv programs or with values
 * worked out by hand. Further tests wrap the bytes in a T_Rtf through NewNote, then write, read,
 * duplicate and draw it. The drawing tests share MapViewport and one picture, so they call Clear
 * before each Draw and measure with Ink afterwards.
 */
#include "document/EmbeddedPayloads.h"
#include "document/TextDrawSupport.h"
#include "document/io/EmbeddedData.h"
#include "document/Globals.h"
#include "document/io/RtfReader.h"
#include "document/io/Storage.h"
#include "document/io/TextFile.h"
#include "document/objects/Trtf.h"
#include "document/objects/RecordSupport.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <memory>

namespace {

// Adds nothing to TextDrawTest; the empty class gives these tests a suite name of their own.
class RtfTest : public TextDrawTest {};


// The caller owns the returned note; the tests hold it in a unique_ptr. In the picture x sets the
// vertical place and y the horizontal one, while wys is the height and szer the width, as the
// rectangles in the drawing tests show.
T_Rtf* NewNote(const QByteArray& rtf, double x = 20, double y = 10, double wys = 20, double szer = 30)
{
    auto* text = new TRichText;
    text->LoadFromBytes(rtf);
    return new T_Rtf(x, y, wys, szer, text, 0);
}

// The text of unrtf's text output: its comment lines and the rule under
// them left out, trailing blanks and empty lines dropped.
QStringList Lines(const QString& text)
{
    QStringList out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out << line;
    }
    // Only empty lines at the end go. "a  \n\nb\n" gives "a", "", "b", so a missing or extra empty
    // paragraph in the middle still shows up as a difference.
    while (!out.isEmpty() && out.back().isEmpty())
        out.removeLast();
    return out;
}

// Failures come back as a one-line list holding a message, so the caller's comparison fails and
// prints the reason.
QStringList UnrtfLines(const QByteArray& rtf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("note.rtf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(rtf) != rtf.size())
        return {QStringLiteral("cannot write")};
    // Closing flushes the buffered bytes to disk; unrtf opens the file by its path and could
    // otherwise find it short.
    f.close();
    const QString out = QString::fromUtf8(RunCommand(QStringLiteral("unrtf"), {QStringLiteral("--text"), path}));
    // The text follows the rule under unrtf's comments and the document
    // information.
    QStringList lines = out.split(QLatin1Char('\n'));
    // Matches a whole line, not a part of one, so dashes within the note's text are not taken for
    // the rule.
    const qsizetype rule = lines.indexOf(QStringLiteral("-----------------"));
    if (rule < 0)
        return {QStringLiteral("no rule in unrtf's output")};
    return Lines(lines.mid(rule + 1).join(QLatin1Char('\n')));
}

} // namespace

// The note's plain text agrees with unrtf's: paragraphs, line breaks,
// groups, escaped braces and backslashes, skipped tables and destinations.
TEST_F(RtfTest, PlainTextAgreesWithUnrtf)
{
    if (!HaveProgram(QStringLiteral("unrtf")))
        GTEST_SKIP() << "unrtf is not installed";
    const QByteArray notes[] = {
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times New Roman;}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "\\pard\\qc\\b Dzialka 123/4\\b0\\par\r\n"
        "\\pard\\ql Powierzchnia {\\i 0.1234} ha\\line druga linia\\par\r\n"
        "\\cf1 nawiasy \\{ i \\} oraz \\\\ ukosnik\\cf0\\par}",
        "{\\rtf1\\ansi{\\*\\generator Riched20 10.0;}{\\info{\\title Notatka}{\\author X}}"
        "\\viewkind4\\uc1\\pard\\sa200\\sl276\\slmult1\\fs22 Pierwszy akapit\\par\r\n"
        "Drugi\r\nakapit z\r\nzawinietymi wierszami\\par\r\n\\par\r\nPo pustym\\par\r\n}",
        "{\\rtf1 {\\stylesheet{\\s0 Normal;}}{\\b\\i\\ul gruba}, {\\ul0 zwykla}, koniec}",
    };
    for (const QByteArray& rtf : notes) {
        SCOPED_TRACE(rtf.toStdString());
        EXPECT_EQ(Lines(RtfPlainText(rtf)), UnrtfLines(rtf));
    }
}

// 8-bit characters are Windows-1250 (iconv says which), \u gives the
// Unicode character and skips its \uc replacement characters.
TEST_F(RtfTest, EightBitAndUnicodeCharacters)
{
    QByteArray hex;
    QByteArray raw;
    // The Polish letters of the upper half too; 0xA0, the no-break space,
    // is a blank in the plain text.
    std::vector<int> bytes{0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F};
    // 0xA1 to 0xFF is 95 bytes, which with the 10 letters above makes 105.
    for (int b = 0xA1; b <= 0xFF; ++b)
        bytes.push_back(b);
    for (const int b : bytes) {
        // Every value here is at least 0x8A, so the hexadecimal form always has the two digits
        // that the escape needs: 0xB3 becomes \'b3.
        hex += QByteArray("\\'") + QByteArray::number(b, 16);
        raw += char(b);
    }
    const QString expected = QString::fromUtf8(RunCommand(QStringLiteral("iconv"),
                                                          {QStringLiteral("-f"), QStringLiteral("CP1250"),
                                                           QStringLiteral("-t"), QStringLiteral("UTF-8")},
                                                          raw));
    // Each of these bytes stands for one QChar, so the lengths must match; a short or empty answer
    // from iconv stops the test before it serves as the reference.
    ASSERT_EQ(expected.size(), raw.size());
    EXPECT_EQ(RtfPlainText("{\\rtf1\\ansi\\ansicpg1250 " + hex + "}"), expected);
    // The same bytes unescaped and without \ansicpg: Windows-1250 must also be the code page when
    // the note names none.
    EXPECT_EQ(RtfPlainText("{\\rtf1 " + raw + "}"), expected);
    EXPECT_EQ(RtfPlainText("{\\rtf1 \\u321?\\u-4064?d\\uc2\\u380\\'3f\\'3fe\\uc0\\u347 x}"),
              QString::fromUtf8("Ł") + QChar(0xF020) + QString::fromUtf8("dżeśx"));
}

TEST_F(RtfTest, FormattingReachesTheDocument)
{
    QTextDocument doc;
    RtfToTextDocument("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
                      "\\pard\\qc\\b\\fs40 Big\\b0\\fs24  normal\\par"
                      "\\pard\\qr{\\i\\cf2 green}{\\ul under}\\ulnone\\cf1  red\\par"
                      "\\pard\\qj\\plain plain\\par}",
                      doc);
    // Three \par end three paragraphs, and the last of them leaves an empty fourth block behind
    // it.
    ASSERT_EQ(doc.blockCount(), 4);
    struct Run {
        QString text;
        bool bold, italic, underline;
        double size;
        QColor colour;
    };
    const auto runs = [](const QTextBlock& b) {
        std::vector<Run> out;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat c = f.charFormat();
            // Text without a foreground brush gets an invalid QColor, which keeps "no colour set"
            // apart from an explicit black.
            out.push_back({f.text(), c.fontWeight() == QFont::Bold, c.fontItalic(), c.fontUnderline(),
                           c.fontPointSize(), c.foreground().style() == Qt::NoBrush ? QColor() : c.foreground().color()});
        }
        return out;
    };
    const QTextBlock b0 = doc.begin();
    EXPECT_EQ(b0.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const auto r0 = runs(b0);
    ASSERT_EQ(r0.size(), 2u);
    EXPECT_EQ(r0[0].text, QStringLiteral("Big"));
    EXPECT_TRUE(r0[0].bold);
    // \fs counts half points: \fs40 is 20 pt and \fs24 is 12 pt.
    EXPECT_EQ(r0[0].size, 20);
    // Two blanks follow \fs24: the first ends the control word, the second belongs to the text.
    EXPECT_EQ(r0[1].text, QStringLiteral(" normal"));
    EXPECT_FALSE(r0[1].bold);
    EXPECT_EQ(r0[1].size, 12);

    const QTextBlock b1 = b0.next();
    EXPECT_EQ(b1.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    const auto r1 = runs(b1);
    ASSERT_EQ(r1.size(), 3u);
    EXPECT_EQ(r1[0].text, QStringLiteral("green"));
    EXPECT_TRUE(r1[0].italic);
    // The colour table opens with an empty entry at index 0, so \cf1 is the red and \cf2 the
    // green.
    EXPECT_EQ(r1[0].colour, QColor(0, 128, 0));
    EXPECT_EQ(r1[1].text, QStringLiteral("under"));
    EXPECT_TRUE(r1[1].underline);
    // The italic was set inside the braces of the previous run and must end with that group.
    EXPECT_FALSE(r1[1].italic);
    EXPECT_EQ(r1[2].text, QStringLiteral(" red"));
    EXPECT_EQ(r1[2].colour, QColor(255, 0, 0));
    EXPECT_FALSE(r1[2].underline);

    const QTextBlock b2 = b1.next();
    EXPECT_EQ(b2.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    const auto r2 = runs(b2);
    ASSERT_EQ(r2.size(), 1u);
    // \cf1 is still in force from the paragraph before, since neither \par nor \pard resets
    // character formatting; \plain has to drop it.
    EXPECT_FALSE(r2[0].colour.isValid());
}

// Broken notes give what can be read and never hang or crash.
TEST_F(RtfTest, MalformedNotesAreReadSafely)
{
    // 100000 nested groups would exhaust the stack of a reader that recursed once per brace; the
    // "x" at the bottom must still be reached.
    const QByteArray deep = QByteArray(100000, '{') + "x" + QByteArray(100000, '}');
    // Notes cut off inside a group, an escape or a control word, numbers out of range, and a \bin
    // count larger than the bytes that follow.
    const QByteArray cases[] = {"", "{", "}", "{\\rtf1 abc", "{\\rtf1 abc\\", "{\\rtf1 a\\'", "{\\rtf1 a\\'4",
                                "{\\rtf1 \\u", "{\\rtf1 \\u99999999999999 z}", "{\\rtf1 \\bin99999999 ab}",
                                "{\\rtf1 \\fs-5 \\cf99999 \\uc999 x}", deep};
    // The results are not looked at here; the loop only requires that every call returns.
    for (const QByteArray& rtf : cases)
        RtfPlainText(rtf);
    EXPECT_EQ(RtfPlainText("{\\rtf1 abc"), QStringLiteral("abc"));
    EXPECT_EQ(RtfPlainText(deep), QStringLiteral("x"));
    // The brace that closes the outermost group ends the note, whatever comes after it.
    EXPECT_EQ(RtfPlainText("{\\rtf1 a}ignored"), QStringLiteral("a"));
}

// The note's bytes come back exactly through write, read and copy, CR LF
// and byte 26 included; the record is escaped like the other embedded data.
TEST_F(RtfTest, PayloadsRoundTripByteForByte)
{
    for (const auto& p : EmbeddedPayloads()) {
        SCOPED_TRACE(p.Name.toStdString());
        std::unique_ptr<T_Rtf> note(NewNote(p.Bytes, 5600000, 7400000, 3.5, 7.25));
        note->NodeID = 42;
        note->GroupIndex = 9;
        QByteArray record;
        const auto back = RoundTrip(*note, &record);
        // Height comes before width, both with four decimals. The count is that of the original
        // bytes, not of their escaped form, which can be longer.
        const QByteArray head = "10\r\n3.5000\r\n7.2500\r\n0\r\n" + QByteArray::number(p.Bytes.size()) + "\r\n";
        EXPECT_TRUE(record.startsWith(head));
        EXPECT_TRUE(record.mid(head.size()).startsWith(EscapeEmbeddedBytes(p.Bytes) + "\r\n`\r\n"));
        auto* read = dynamic_cast<T_Rtf*>(back.get());
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->Rtf().RtfText() == p.Bytes);
        EXPECT_EQ(read->GroupIndex, 9);
        const std::unique_ptr<T_Node> copy(read->Duplicate());
        // Identity, time and position are set by hand, so the test does not depend on Duplicate
        // for them. Whatever else reaches the record has to come from Duplicate itself, or the two
        // records differ.
        copy->NodeID = 42;
        copy->NodeTime = read->NodeTime;
        copy->X = read->X;
        copy->Y = read->Y;
        QByteArray again;
        RoundTrip(*copy, &again);
        EXPECT_TRUE(again == record);
    }
}

// A copy is independent of its source and keeps its group.
TEST_F(RtfTest, CopiesAreIndependentAndKeepTheirGroup)
{
    // A nonzero offset makes it visible if Duplicate shifted the group: 5 would turn into 1005.
    GroupOffset = 1000;
    std::unique_ptr<T_Rtf> note(NewNote("{\\rtf1 one}"));
    for (const int group : {0, 5}) {
        note->GroupIndex = std::uint16_t(group);
        const std::unique_ptr<T_Node> copy(note->Duplicate());
        EXPECT_EQ(copy->GroupIndex, group);
        auto* c = static_cast<T_Rtf*>(copy.get());
        // Loading new text into the copy would change the source as well if the two shared one
        // TRichText.
        c->Rtf().LoadFromBytes("{\\rtf1 two}");
        EXPECT_EQ(RtfPlainText(note->Rtf().RtfText()), QStringLiteral("one"));
        EXPECT_EQ(c->Rtf().Document().toPlainText(), QStringLiteral("two"));
    }
}

// The note is painted in its rectangle, also when it lies partly outside
// the window.
TEST_F(RtfTest, DrawnInsideItsRectangle)
{
    std::unique_ptr<T_Rtf> note(NewNote("{\\rtf1\\fs40 Notatka na mapie\\par druga linia\\par trzecia\\par}", 20,
                                        10, 3, 30));
    Clear();
    note->Draw(*MapViewport, false);
    // A QRect of width w ends at pixel left + w - 1, so the added 1 takes in the pixel on the far
    // edge.
    const QRect rect(MapViewport->t2vy(10), MapViewport->t2vx(20), MapViewport->t2v(30) + 1,
                     MapViewport->t2v(3) + 1);
    const QRect ink = Ink(Picture());
    ASSERT_FALSE(ink.isNull());
    EXPECT_TRUE(rect.contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    // Partly out of the window to the left: still painted.
    note->Y = MapViewport->miny - 3;
    // Without this the ink of the first drawing would satisfy the check below. The note is 30 wide
    // and now starts 3 before the edge, so 27 of it lie beyond that edge.
    Clear();
    note->Draw(*MapViewport, false);
    EXPECT_FALSE(Ink(Picture()).isNull());
}

// The note's page is scaled into its frame: its text fills the frame at
// every zoom, growing and shrinking with it, and never spills out.
TEST_F(RtfTest, RtfTextFillsItsFrameAtTwoZooms)
{
    std::unique_ptr<T_Rtf> note(
        NewNote("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\fs28 Granica dzia\\'b3ki\\par ustalona w terenie\\par}", 35, 4,
                20, 30));
    QRectF share[2];
    int inkHeight[2] = {0, 0};
    int i = 0;
    for (const double zoom : {1.0, 2.0}) {
        MapViewport->SetWindow(0, 0, zoom);
        Clear();
        note->Draw(*MapViewport, false);
        const QRect frame(MapViewport->t2vy(4), MapViewport->t2vx(35), MapViewport->t2v(30), MapViewport->t2v(20));
        const QRect ink = Ink(Picture());
        ASSERT_FALSE(ink.isNull()) << zoom;
        EXPECT_TRUE(frame.adjusted(-1, -1, 1, 1).contains(ink))
            << zoom << ": " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
        const double across = double(ink.width()) / frame.width(), down = double(ink.height()) / frame.height();
        // Only the fuller direction has to pass 0.7; the text may leave room in the other one.
        EXPECT_GT(std::max(across, down), 0.7) << zoom << ": " << across << " " << down;
        // Place and size as fractions of the frame, which makes the two zooms comparable although
        // their pixel sizes differ.
        share[i] = QRectF(double(ink.x() - frame.x()) / frame.width(), double(ink.y() - frame.y()) / frame.height(),
                          across, down);
        // The index moves on only here, after share[i] is stored, so both arrays keep the same
        // zoom at the same index.
        inkHeight[i++] = ink.height();
    }
    // The same page at both zooms, half as large when twice as far.
    EXPECT_NEAR(share[0].width(), share[1].width(), 0.06);
    EXPECT_NEAR(share[0].height(), share[1].height(), 0.06);
    EXPECT_NEAR(share[0].x(), share[1].x(), 0.05);
    EXPECT_NEAR(share[0].y(), share[1].y(), 0.05);
    // With 200 pixels of ink at zoom 1, zoom 2 may give 90 to 110.
    EXPECT_NEAR(inkHeight[0], 2 * inkHeight[1], 0.1 * inkHeight[0]);
}
