#include "document/io/EmbeddedData.h"
#include "document/io/TextFile.h"
#include "platform/DecimalSeparator.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QByteArray>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

QStringList ReadAllLines(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    TTextFile f(&buf);
    QStringList out;
    QString line;
    while (f.ReadLine(line))
        out << line;
    return out;
}

// After two readers have gone their own ways through the same bytes, the
// lines left read the same in both, to the end.
void ExpectSameRest(TTextFile& Tested, TTextFile& Reference)
{
    std::string_view r1, r2;
    while (Reference.ReadRawLine(r2)) {
        ASSERT_TRUE(Tested.ReadRawLine(r1));
        ASSERT_EQ(r1, r2);
    }
    EXPECT_FALSE(Tested.ReadRawLine(r1));
}

} // namespace

TEST(TextFile, LineEndsAndEveryByteAsData)
{
    const struct {
        const char* what;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"CR LF", QByteArray("a\r\nb\r\n"), {"a", "b"}},
        {"LF only", QByteArray("a\nb\n"), {"a", "b"}},
        {"no last line end", QByteArray("a\r\nb"), {"a", "b"}},
        {"empty lines kept", QByteArray("\r\n\r\nx"), {"", "", "x"}},
        {"byte 26 is data", QByteArray("a\x1a" "b\r\n\x1a\r\nc", 9), {QString("a\x1a" "b"), QString("\x1a"), "c"}},
        {"a lone CR stays", QByteArray("a\rb\n"), {"a\rb"}},
        {"Windows-1250", QByteArray("\xb3\xf3\x9f\r\n"), {QString::fromUtf8("łóź")}},
        {"empty file", QByteArray(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadAllLines(c.bytes), c.lines);
    }
    // Lines of every length up to past where the search for their end
    // changes its stride, each with both line ends.
    QByteArray bytes;
    QStringList lines;
    for (int n = 0; n <= 40; ++n) {
        for (const char* end : {"\r\n", "\n"}) {
            const QByteArray line(n, char('a' + n % 26));
            bytes += line + end;
            lines << QString::fromLatin1(line);
        }
    }
    EXPECT_EQ(ReadAllLines(bytes), lines);
}

// A line longer than the read buffer and lines that straddle its refills.
TEST(TextFile, LinesAcrossBufferRefills)
{
    QByteArray bytes;
    const QByteArray longLine(700000, 'x');
    bytes += longLine + "\r\n";
    QStringList expected{QString::fromLatin1(longLine)};
    for (int i = 0; i < 100000; ++i) {
        bytes += QByteArray::number(i) + (i % 2 ? "\n" : "\r\n");
        expected << QString::number(i);
    }
    EXPECT_EQ(ReadAllLines(bytes), expected);
}

TEST(TextFile, NumberConversions)
{
    struct Case {
        const char* text;
        QChar sep;
        bool intOk;
        long long intValue;
        bool realOk;
        double realValue;
    };
    const Case cases[] = {
        {"12", '.', true, 12, true, 12},
        {" -7 ", '.', true, -7, true, -7},
        {"+5", '.', true, 5, true, 5},
        {"", '.', false, 0, false, 0},
        {"1.5", '.', false, 0, true, 1.5},
        {"1.5", ',', false, 0, false, 0},
        {"1,5", ',', false, 0, true, 1.5},
        {"1,5", '.', false, 0, false, 0},
        {".5", '.', false, 0, true, 0.5},
        {"1E20", '.', false, 0, true, 1e20},
        {"-2.5e-3", '.', false, 0, true, -0.0025},
        {"nan", '.', false, 0, false, 0},
        {"inf", '.', false, 0, false, 0},
        {"1e999", '.', false, 0, false, 0},
        {"12a", '.', false, 0, false, 0},
        {"0x10", '.', false, 0, false, 0},
        {"99999999999999999999", '.', false, 0, true, 1e20},
        {"+-1", '.', false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " sep " + char(c.sep.unicode()));
        SeparatorGuard guard(c.sep);
        long long i = 0;
        double r = 0;
        EXPECT_EQ(TTextFile::ToInt(std::string_view(c.text), i), c.intOk);
        if (c.intOk) {
            EXPECT_EQ(i, c.intValue);
        }
        EXPECT_EQ(TTextFile::ToReal(std::string_view(c.text), r), c.realOk);
        if (c.realOk) {
            EXPECT_DOUBLE_EQ(r, c.realValue);
        }
        // The text forms agree with the byte forms.
        long long i2 = 0;
        double r2 = 0;
        EXPECT_EQ(TTextFile::ToInt(QString::fromLatin1(c.text), i2), c.intOk);
        EXPECT_EQ(TTextFile::ToReal(QString::fromLatin1(c.text), r2), c.realOk);
        if (c.realOk) {
            EXPECT_EQ(r, r2);
        }
    }
}

// Reals read as the C library reads them, to the last bit.
TEST(TextFile, RealsAsStrtod)
{
    std::mt19937_64 gen(99);
    for (int i = 0; i < 300000; ++i) {
        std::string text;
        if (gen() % 3 == 0)
            text += '-';
        const int whole = int(gen() % 12), fraction = int(gen() % 9);
        for (int d = 0; d < whole; ++d)
            text += char('0' + gen() % 10);
        if (fraction > 0 || gen() % 2) {
            text += '.';
            for (int d = 0; d < fraction; ++d)
                text += char('0' + gen() % 10);
        }
        if (gen() % 20 == 0)
            text += "e" + std::to_string(int(gen() % 40) - 20);
        char* end = nullptr;
        const double expected = std::strtod(text.c_str(), &end);
        const bool valid = end == text.c_str() + text.size() && !text.empty() && text != "-" && text != "."
            && text != "-.";
        double got = 0;
        ASSERT_EQ(TTextFile::ToReal(std::string_view(text), got), valid) << text;
        if (valid) {
            ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text;
        }
    }
}

// A number line takes '.' whatever the separator, and "1E20" anywhere in a
// line without '.' means 1E20.
TEST(TextFile, NumberLines)
{
    const struct {
        const char* line;
        QChar sep;
        bool ok;
        double value;
    } cases[] = {
        {"12.25", '.', true, 12.25},  {"12.25", ',', true, 12.25}, {"12,25", ',', true, 12.25},
        {"12,25", '.', false, 0},     {"1.2.3", ',', false, 0},    {"-1E20", '.', true, 1e20},
        {"x1E20x", ',', true, 1e20},  {"", '.', false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        SeparatorGuard guard(c.sep);
        QByteArray bytes = QByteArray(c.line) + "\r\n";
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        TTextFile f(&buf);
        double v = 0;
        EXPECT_EQ(f.ReadRealLine(v), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value);
        }
        buf.seek(0);
        TTextFile g(&buf);
        QString text;
        ASSERT_TRUE(g.ReadNumberLine(text));
        double w = 0;
        EXPECT_EQ(TTextFile::ToReal(text, w), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, w);
        }
    }
}

// Number lines are converted where they lie in the read buffer; every line,
// however odd, and every place a line can stand against the buffer's
// refills, must read as the line read whole and then converted does: the
// same success, value and position after it.
TEST(TextFile, NumberLinesInPlaceAsLinesReadWhole)
{
    const char* const lines[] = {
        "12", "-7", "+5", "0", "-0", "007", "12.25", "-12.25", "+0.5", ".5", "5.", "-.5", "1.2.3", "12a", " 12",
        "12 ", "\t3", "1E20", "x1E20x", "-2.5e-3", "nan", "inf", "", "+", "-", ".", "+-1", "--1",
        "123456789012345", "1234567890123456", "12345678901234567890", "999999999999999999",
        "9999999999999999999", "0.000000000000001", "5600000.1234", "1,5", "12\r", "~", "~ ", "1", "`",
        "\xb3", "99999999999999999999.5",
    };
    const char* const ends[] = {"\r\n", "\n", "\r\r\n"};
    for (const QChar sep : {QChar('.'), QChar(',')}) {
        SeparatorGuard guard(sep);
        std::mt19937 gen(7);
        // Lines of every kind and end, with filler of random length ahead,
        // so that they meet the buffer's refills at every offset.
        QByteArray bytes;
        std::vector<QByteArray> order;
        for (int i = 0; i < 60000; ++i) {
            const QByteArray line = lines[gen() % std::size(lines)];
            bytes += QByteArray(int(gen() % 9), 'f') + "\n" + line + ends[gen() % std::size(ends)];
            order.push_back(line);
        }
        // The last line without a line end.
        bytes += "f\n-3.25";
        order.push_back("-3.25");
        for (int kind = 0; kind < 4; ++kind) {
            SCOPED_TRACE(std::to_string(kind) + " sep " + char(sep.unicode()));
            QByteArray a = bytes, b = bytes;
            QBuffer da(&a), db(&b);
            da.open(QIODevice::ReadOnly);
            db.open(QIODevice::ReadOnly);
            TTextFile fast(&da), whole(&db);
            std::string_view raw;
            for (std::size_t i = 0; i < order.size(); ++i) {
                SCOPED_TRACE(order[i].toStdString());
                // The filler (a skip may have gone to the end).
                const bool more = whole.ReadRawLine(raw);
                ASSERT_EQ(fast.ReadRawLine(raw), more);
                if (!more)
                    break;
                if (kind == 0) {
                    double v = -1, w = -1;
                    ASSERT_TRUE(whole.ReadRawLine(raw));
                    const bool ok = TTextFile::NumberLineToReal(raw, w);
                    ASSERT_EQ(fast.ReadRealLine(v), ok);
                    ASSERT_EQ(std::memcmp(&v, &w, sizeof v), 0);
                } else if (kind == 1) {
                    long long v = -1, w = -1;
                    ASSERT_TRUE(whole.ReadRawLine(raw));
                    // No integer field is wider than 32 bits.
                    const bool ok = TTextFile::ToInt(raw, w) && w >= INT_MIN && w <= qint64(UINT_MAX);
                    ASSERT_EQ(fast.ReadIntLine(v), ok);
                    if (ok) {
                        ASSERT_EQ(v, w);
                    }
                } else if (kind == 3) {
                    // Taken only when plain, and then as ToInt takes it;
                    // otherwise left for the next read.
                    long long v = -1, w = -1;
                    ASSERT_TRUE(whole.ReadRawLine(raw));
                    const bool ok = TTextFile::ToInt(raw, w);
                    if (fast.ReadPlainIntLine(v)) {
                        ASSERT_TRUE(ok);
                        ASSERT_EQ(v, w);
                    } else {
                        std::string_view left;
                        ASSERT_TRUE(fast.ReadRawLine(left));
                        ASSERT_EQ(left, raw);
                    }
                } else {
                    // The line as a tag to skip to: found on the spot, or
                    // further on as the plain search finds it.
                    const std::string tag = order[i].toStdString();
                    bool found = false;
                    while (!found && whole.ReadRawLine(raw))
                        found = raw == tag;
                    ASSERT_EQ(fast.SkipPastLine(tag), found);
                }
                // Both stand at the same place.
                ASSERT_EQ(fast.AtEnd(), whole.AtEnd());
            }
            // After a skip, whatever follows reads the same.
            ExpectSameRest(fast, whole);
        }
    }
}

// Vertex records taken in runs from the read buffer read as the marker skip
// and the two number lines read them one record at a time: the same
// numbers, and the same place after them, whatever odd line a record holds
// and wherever the buffer's refills fall.
TEST(TextFile, MarkedPairsAsTheLinesReadOneByOne)
{
    const char* const odd[] = {
        "12", "-7", "+5", "-0", ".5", "5.", "-.5", "1.2.3", "12a", " 12", "12 ", "1E20", "-2.5e-3", "nan",
        "123456789012345", "1234567890123456", "12345678.1234567", "12345678.12345678", "123456789.5",
        "0.12345678", "1,5", "", "+", "-", ".", "~", "`", "1", "\xb3", "99999999999999999999.5",
    };
    const char* const markers[] = {"2", "1 ", " 1", "", "`", "11", "1\r"};
    const char* const ends[] = {"\r\n", "\n", "\r\r\n"};
    for (const QChar sep : {QChar('.'), QChar(',')}) {
        SeparatorGuard guard(sep);
        std::mt19937 gen(11);
        // Mostly records as the writer makes them; now and then an odd
        // marker or number.
        QByteArray bytes;
        for (int i = 0; i < 80000; ++i) {
            const bool oddMarker = gen() % 30 == 0;
            bytes += QByteArray(oddMarker ? markers[gen() % std::size(markers)] : "1") + ends[gen() % 8 == 0 ? gen() % 3 : 0];
            for (int k = 0; k < 2; ++k) {
                QByteArray number;
                if (gen() % 25 == 0) {
                    number = odd[gen() % std::size(odd)];
                } else {
                    const double scale = std::pow(10.0, double(gen() % 8));
                    number = QByteArray::number((double(gen() % 2000000) - 1000000) / 10000 * scale, 'f', 4);
                }
                bytes += number + ends[gen() % 8 == 0 ? gen() % 3 : 0];
            }
        }
        // The last record without its last line end.
        bytes += "1\r\n5.25\r\n-3.5";
        SCOPED_TRACE(std::string("sep ") + char(sep.unicode()));
        QByteArray a = bytes, b = bytes;
        QBuffer da(&a), db(&b);
        da.open(QIODevice::ReadOnly);
        db.open(QIODevice::ReadOnly);
        TTextFile runs(&da), single(&db);
        double pairs[2 * 70];
        long long taken = 0, records = 0;
        for (;;) {
            const qsizetype wanted = qsizetype(1 + gen() % 70);
            const qsizetype n = runs.ReadMarkedPairs(pairs, wanted);
            ASSERT_GE(n, 0);
            ASSERT_LE(n, wanted);
            taken += n;
            for (qsizetype k = 0; k < n; ++k) {
                double x = -1, y = -1;
                ASSERT_TRUE(single.SkipPastLine("1"));
                ASSERT_TRUE(single.ReadRealLine(x));
                ASSERT_TRUE(single.ReadRealLine(y));
                ASSERT_EQ(std::memcmp(&x, &pairs[2 * k], sizeof x), 0);
                ASSERT_EQ(std::memcmp(&y, &pairs[2 * k + 1], sizeof y), 0);
            }
            records += n;
            ASSERT_EQ(runs.AtEnd(), single.AtEnd());
            if (n == wanted)
                continue;
            // The record the run stopped at, read one line at a time by both.
            const bool found = single.SkipPastLine("1");
            ASSERT_EQ(runs.SkipPastLine("1"), found);
            if (!found)
                break;
            for (int k = 0; k < 2; ++k) {
                double v = -1, w = -1;
                const bool ok = single.ReadRealLine(w);
                ASSERT_EQ(runs.ReadRealLine(v), ok);
                ASSERT_EQ(std::memcmp(&v, &w, sizeof v), 0);
            }
            ++records;
            ASSERT_EQ(runs.AtEnd(), single.AtEnd());
        }
        EXPECT_GT(records, 70000);
        // The runs took the usual records, and only with '.' current.
        if (sep == QChar('.'))
            EXPECT_GT(taken, 50000);
        else
            EXPECT_EQ(taken, 0);
        ExpectSameRest(runs, single);
    }
}

// "%.4f" and "%.15f" exactly as the C library prints them.
TEST(TextFile, FixedPointAsPrintf)
{
    std::mt19937_64 gen(12345);
    std::uniform_real_distribution<double> small(-1000, 1000);
    std::uniform_int_distribution<int> exponent(-12, 14);
    std::vector<double> values = {0.0, -0.0, 0.00005, -0.00005, 0.03125, 2.5e-5, 1.00005, 12345.67895,
                                  -0.00001, 99999999.99995, 1e8, 1e15, 1e300, -1e300, 5e-324, 0.1,
                                  45000.123456789012345};
    for (int i = 0; i < 200000; ++i) {
        values.push_back(small(gen));
        values.push_back(small(gen) * std::pow(10.0, exponent(gen)));
        // Values on a grid of 1/2^k, where ties are exact.
        values.push_back(std::ldexp(double(std::llround(small(gen) * 4096)), -int(gen() % 20)));
    }
    char ours[400], theirs[400];
    for (const double v : values) {
        for (const int decimals : {4, 15}) {
            const int n = TTextFile::FormatFixed(v, decimals, ours);
            std::snprintf(theirs, sizeof theirs, "%.*f", decimals, v);
            ASSERT_EQ(std::string(ours, std::size_t(n)), std::string(theirs)) << v;
        }
    }
}

TEST(TextFile, IntegerTokenSkipsBlanksAndTheRestOfItsLine)
{
    QByteArray bytes("\r\n   50 trailing words\r\nnext\r\n");
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    TTextFile f(&buf);
    long long v = 0;
    ASSERT_TRUE(f.ReadIntToken(v));
    EXPECT_EQ(v, 50);
    QString line;
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, "next");
    EXPECT_FALSE(f.ReadIntToken(v));
}

TEST(TextFile, WritesCp1250WithCrLfAndBuffers)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    {
        TTextFile f(&buf, 1 << 16);
        f.WriteLine(QString::fromUtf8("Łódź €"));
        f.WriteInt(-12);
        f.WriteRealLine(-0.00004);
        f.WriteRaw("raw");
        // Nothing reaches the device before the buffer fills or is flushed.
        EXPECT_TRUE(buf.data().isEmpty());
        EXPECT_EQ(f.BytesWritten(), 8 + 5 + 9 + 3);
    }
    EXPECT_EQ(buf.data(), QByteArray("\xa3\xf3" "d\x9f \x80\r\n-12\r\n-0.0000\r\nraw"));

    // A device that refuses the bytes fails the write at once without a
    // buffer, and at the flush with one.
    QByteArray fixed;
    QBuffer readOnly(&fixed);
    readOnly.open(QIODevice::ReadOnly);
    TTextFile unbuffered(&readOnly);
    EXPECT_FALSE(unbuffered.WriteLine(QStringLiteral("x")));
    EXPECT_TRUE(unbuffered.Failed());
}

TEST(EmbeddedData, EscapeRoundTripAndTheRunThatCannotBeStored)
{
    const QByteArray run(EmbeddedEscapeRun(), EmbeddedEscapeLength);
    std::mt19937 gen(7);
    for (int round = 0; round < 200; ++round) {
        QByteArray data;
        const int n = int(gen() % 3000);
        for (int i = 0; i < n; ++i) {
            // Many bytes 26 and many starts of the run.
            const unsigned r = gen() % 8;
            data.append(r == 0 ? char(26) : r == 1 ? char(10) : r == 2 ? char(20) : char(gen()));
        }
        if (round % 5 == 0)
            data.append(char(26));
        if (round % 7 == 0)
            data.insert(qsizetype(gen() % (data.size() + 1)), run);
        const QByteArray escaped = EscapeEmbeddedBytes(data);
        EXPECT_EQ(EmbeddedDataReadsBack(data), !data.contains(run));
        QByteArray back;
        const bool complete = UnescapeEmbeddedBytes(escaped, data.size(), back);
        if (!EmbeddedDataReadsBack(data)) {
            // The run stood for a byte 26: the data comes back shorter.
            EXPECT_NE(back, data);
            continue;
        }
        ASSERT_TRUE(complete);
        EXPECT_EQ(back, data);
        // The file reader gives the same, and the rest of the stream stays.
        QByteArray file = escaped + "12\r\n";
        QBuffer buf(&file);
        buf.open(QIODevice::ReadOnly);
        TTextFile f(&buf);
        QByteArray fromFile;
        ASSERT_TRUE(f.ReadEscaped(data.size(), fromFile));
        EXPECT_EQ(fromFile, data);
        QString tail;
        ASSERT_TRUE(f.ReadLine(tail));
        EXPECT_EQ(tail, "12");
    }
}

TEST(EmbeddedData, CountBeyondTheFileFailsWithoutReservingIt)
{
    QByteArray file("abc");
    QBuffer buf(&file);
    buf.open(QIODevice::ReadOnly);
    TTextFile f(&buf);
    QByteArray out;
    EXPECT_FALSE(f.ReadEscaped(qint64(1) << 60, out));
    EXPECT_LT(out.capacity(), 1 << 20);
    // The count is checked against what is left before anything is read,
    // so the bytes are still there for the reads that follow.
    EXPECT_FALSE(f.ReadEscaped(4, out));
    ASSERT_TRUE(f.ReadEscaped(3, out));
    EXPECT_EQ(out, "abc");
}

// A line beyond the bound is not held: the read fails, so does every read
// after it, and the file counts as ended.
TEST(TextFile, LineBeyondTheBoundFailsEveryReadAfterIt)
{
    for (const bool lineEnd : {true, false}) {
        SCOPED_TRACE(lineEnd ? "with a line end" : "at the end of the file");
        QByteArray bytes = "first\r\n" + QByteArray(TTextFile::MaxLineLength + 1, 'x');
        if (lineEnd)
            bytes += "\r\nnext\r\n";
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        TTextFile f(&buf);
        QString line;
        ASSERT_TRUE(f.ReadLine(line));
        EXPECT_FALSE(f.LineTooLong());
        EXPECT_FALSE(f.ReadLine(line));
        EXPECT_TRUE(f.LineTooLong());
        EXPECT_FALSE(f.ReadLine(line));
        long long v = 0;
        EXPECT_FALSE(f.ReadIntToken(v));
        QByteArray data;
        EXPECT_FALSE(f.ReadEscaped(1, data));
        EXPECT_TRUE(f.AtEnd());
    }
    // A line of exactly the bound, CR LF and all, is read.
    QByteArray bytes = QByteArray(TTextFile::MaxLineLength, 'y') + "\r\nnext";
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    TTextFile f(&buf);
    std::string_view raw;
    ASSERT_TRUE(f.ReadRawLine(raw));
    EXPECT_EQ(qsizetype(raw.size()), TTextFile::MaxLineLength);
    ASSERT_TRUE(f.ReadRawLine(raw));
    EXPECT_EQ(raw, "next");
}

TEST(EmbeddedData, RefusalNamesTheObject)
{
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("raster obraz.bmp"));
    {
        ScopedPrompt scoped(prompt);
        EXPECT_FALSE(RefuseEmbeddedData(QStringLiteral("raster obraz.bmp")));
    }
    EXPECT_TRUE(prompt.Done());
    EXPECT_TRUE(prompt.Failures().isEmpty());
}
