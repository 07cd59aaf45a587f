// EWMAPA files that damage reached: a number with a control character (a
// NUL, \x01) is a wild one, its record passed over and counted with the
// first line, the rest read; a zeroed block is said with its line; a parcel
// that lost a vertex is not kept as if whole, and is named.
#include "formats/ExchangeSupport.h"

#include "document/io/ExchangeFile.h"
#include "formats/ewmapa/EwmapaPointReader.h"
#include "formats/ewmapa/EwmapaReader.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

namespace {

class EwmapaWildNumberPassedOver : public ExchangeTest {
protected:
    QString Told() const { return prompt.Messages.join(QLatin1Char('\n')); }
    KeepingPrompt prompt;
};

// The drawing of the table: three segments under a line group, one text.
const QList<QByteArray> WildEwmapaDrawing{
    "****",                        // 1
    "A 23",                        // 2
    "0 16 1 2 3 4 0 0.5",          // 3
    "0 16 5 6 7 8 0 0.5",          // 4
    "0 16 9 10 11 12 0 0.5",       // 5
    "**",                          // 6
    "B 121",                       // 7
    "0 1 2 2.5 0 5 \"Ab\"",        // 8
};

QByteArray WildEwmapaBytes(const QList<QByteArray>& Lines)
{
    QByteArray out;
    for (const QByteArray& l : Lines)
        out += l + "\r\n";
    return out;
}

} // namespace

TEST_F(EwmapaWildNumberPassedOver, DrawingRecordPassedOverTheRestRead)
{
    const QByteArray nul(1, '\0');
    const struct {
        const char* what;
        int line;          // the line replaced (0: the zeroed case)
        QByteArray value;
        int segments, texts;
        QString told;      // %1: the file
    } cases[] = {
        {"NUL in a coordinate", 4, "0 16 5 6." + nul + "5 7 8 0 0.5", 2, 1,
         QStringLiteral("Pominięto linie z błędnymi liczbami lub znakami sterującymi w pliku %1: 1 (pierwsza w linii 4)")},
        {"control byte in the kind", 5, "0 1\x01" "6 9 10 11 12 0 0.5", 2, 1,
         QStringLiteral("Pominięto linie z błędnymi liczbami lub znakami sterującymi w pliku %1: 1 (pierwsza w linii 5)")},
        {"NUL in a text's coordinate", 8, "0 1 2" + nul + " 2.5 0 5 \"Ab\"", 3, 0,
         QStringLiteral("Pominięto linie z błędnymi liczbami lub znakami sterującymi w pliku %1: 1 (pierwsza w linii 8)")},
        // In place of a text's opening quote: no text to read, said.
        {"NUL for a text's quote", 8, "0 1 2 2.5 0 5 " + nul + "Ab\"", 3, 0,
         QStringLiteral("Pominięto linie z błędnymi liczbami lub znakami sterującymi w pliku %1: 1 (pierwsza w linii 8)")},
        // The header and the group's three records.
        {"control byte in a group's code", 2, "A 2\x01" "3", 0, 1,
         QStringLiteral("Pominięto linie z błędnymi liczbami lub znakami sterującymi w pliku %1: 4 (pierwsza w linii 2)")},
        // Lines 3 and 4 zeroed with their line ends: one line of NULs that
        // ends in line 5, whose record goes with them.
        {"zeroed block", 0, QByteArray(), 0, 1,
         QStringLiteral("Plik %1 jest uszkodzony: linia 3 jest wyzerowana, utracono co najmniej 1 obiekt.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MapObjects->RemoveList();
        prompt.Messages.clear();
        QList<QByteArray> lines = WildEwmapaDrawing;
        QByteArray bytes;
        if (c.line > 0) {
            lines[c.line - 1] = c.value;
            bytes = WildEwmapaBytes(lines);
        } else {
            const QByteArray zeroed = lines[2] + "\r\n" + lines[3] + "\r\n";
            bytes = WildEwmapaBytes(lines).replace(zeroed, QByteArray(zeroed.size(), '\0'));
        }
        const QString in = Write(QStringLiteral("rysunek.ewm"), bytes);
        {
            ScopedPrompt scope(prompt);
            EXPECT_TRUE(ImportEwmapa(in));
        }
        EXPECT_EQ(prompt.Messages, QStringList{c.told.arg(QDir::toNativeSeparators(in))});
        EXPECT_EQ(Objects<T_Line>().size(), std::size_t(c.segments));
        EXPECT_EQ(Objects<T_Text>().size(), std::size_t(c.texts));
    }
}

// A parcel one of whose vertices is written as no number, or as one that
// damage reached, or of no coordinate system, or that names a point by a
// number with control characters: the parcel is not kept (a boundary short
// of a vertex would pass for it), it is named, and its line counted; its
// whole points and the next parcel are read.
TEST_F(EwmapaWildNumberPassedOver, ParcelThatLostAVertexIsNamedNotKept)
{
    // The second vertex line of parcel A (line 5).
    for (const char* vertex : {"2 nan 10", "2 1\x01" "0 10", "2 1e400 10", "7\x01"}) {
        SCOPED_TRACE(vertex);
        MapObjects->RemoveList();
        prompt.Messages.clear();
        const QString in = Write(QStringLiteral("dzialki.txt"), QByteArray("A\r\n5 5\r\n4\r\n1 0 0\r\n") + vertex
                                                                     + "\r\n3 10 10\r\n1 0 0\r\n\r\n"
                                                                       "B\r\n0 0\r\n3\r\n4 20 20\r\n5 30 20\r\n4 20 20\r\n\r\n");
        {
            ScopedPrompt scope(prompt);
            EXPECT_TRUE(ImportEwmapaParcels(in));
        }
        const QString file = QDir::toNativeSeparators(in);
        EXPECT_EQ(prompt.Messages,
                  QStringList{QStringLiteral("Plik %1 jest uszkodzony: pominięto działkę A (błędny wierzchołek w linii 5).")
                                  .arg(file)
                              + QStringLiteral("\r\n") + PassedOverText(in, 1, 5)});
        const auto lines = Objects<T_Line>();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]->Name, QStringLiteral("B"));
        EXPECT_EQ(lines[0]->Count(), 3);
        // 1 and 3 of A, 4 and 5 of B.
        EXPECT_EQ(Objects<T_Free_Point>().size(), 4u);
        const auto texts = Objects<T_Text>();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->Text, QStringLiteral("B"));
    }
}

// Our export of the sample map with one NUL in a number, and with 512 zero
// bytes, at a third, the half and two thirds of its bytes: the tool reads
// it with exit 0 and says it, the file and the line named; one NUL costs
// exactly its record, a zeroed block at least one; the other objects are
// the whole file's, in order.
TEST(EwmapaWildNumberPassedOverSample, DamagedExportReadAndSaid)
{
    TempHome home;
    const QString whole = home.File(QStringLiteral("mapa.ewm"));
    const QStringList all = SampleReadBack(home, QStringLiteral("export-ewmapa"), QStringLiteral("import-ewmapa"), whole);
    ASSERT_GT(all.size(), 50);
    const QByteArray bytes = ReadBytes(whole);
    const int drawingLine = int(bytes.left(bytes.indexOf("\r\n****\r\n")).count('\n')) + 2;
    for (const int percent : {33, 50, 67}) {
        for (const bool block : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 %, %2").arg(percent).arg(block ? "512 zero bytes" : "one NUL").toStdString());
            QByteArray damaged = bytes;
            qsizetype at = bytes.size() * percent / 100;
            if (block) {
                damaged.replace(at, 512, QByteArray(512, '\0'));
            } else {
                at = bytes.indexOf('.', at);
                damaged[at + 1] = '\0';
            }
            const long line = long(bytes.left(at).count('\n')) + 1;
            ASSERT_GT(line, drawingLine);
            const TDamagedRead read =
                ReadDamaged(home, QStringLiteral("import-ewmapa"), QStringLiteral("uszkodzony.ewm"), damaged);
            const QString& in = read.File;
            const QString& map = read.Map;
            const TToolRun& run = read.Run;
            ASSERT_EQ(run.Code, 0) << run.Errors.toStdString();
            const QString file = QDir::toNativeSeparators(in);
            // A zeroed block takes the records after it up to the next group
            // header along (the header may be among what it took).
            if (block)
                EXPECT_TRUE(run.Errors.contains(
                    QStringLiteral("Plik %1 jest uszkodzony: linia %2 jest wyzerowana, ").arg(file).arg(line)))
                    << run.Errors.toStdString();
            else
                EXPECT_TRUE(run.Errors.contains(PassedOverText(in, 1, line))) << run.Errors.toStdString();
            const QStringList kept = DumpedObjects(map);
            EXPECT_TRUE(KeptInOrder(all, kept));
            if (block)
                EXPECT_GE(all.size() - kept.size(), 1);
            else
                EXPECT_EQ(all.size() - kept.size(), 1);
        }
    }
}

// A message that quotes a value from the file quotes it without its
// control characters: a NUL inside it would end the message there, before
// the line and the file are named. 2,000 random bytes (a fixed sequence)
// and a count field with a NUL are refused naming both.
TEST_F(EwmapaWildNumberPassedOver, QuotedValueWithoutControlCharacters)
{
    QByteArray random;
    quint32 state = 85;
    for (int i = 0; i < 2000; ++i) {
        state = state * 1664525u + 1013904223u;
        random += char(state >> 24);
    }
    const struct {
        const char* what;
        QByteArray bytes;
        const char* quoted; // nullptr: whatever the random bytes hold
        long line;
    } cases[] = {
        {"a NUL in a parcel's count", QByteArray("A\r\n5 5\r\n4") + QByteArray(1, '\0') + "x\r\n1 0 0\r\n", "4x", 3},
        {"random bytes", random, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MapObjects->RemoveList();
        prompt.Messages.clear();
        const QString in = Write(QStringLiteral("dzialki.txt"), c.bytes);
        {
            ScopedPrompt scope(prompt);
            EXPECT_FALSE(ImportEwmapaParcels(in));
        }
        ASSERT_FALSE(prompt.Messages.isEmpty());
        const QString told = prompt.Messages.join(QLatin1Char('\n'));
        const QRegularExpression said(QStringLiteral("Błędna liczba \\[(.*)\\] w linii (\\d+) pliku (.*): dalsza "
                                                     "część pliku nie została wczytana"));
        const QRegularExpressionMatch m = said.match(told);
        ASSERT_TRUE(m.hasMatch()) << told.toStdString();
        EXPECT_FALSE(HasControlCharacters(m.captured(1))) << told.toStdString();
        EXPECT_LE(m.captured(1).size(), 41);
        EXPECT_EQ(m.captured(3), QDir::toNativeSeparators(in));
        if (c.quoted) {
            EXPECT_EQ(m.captured(1), QString::fromLatin1(c.quoted));
            EXPECT_EQ(m.captured(2).toLong(), c.line);
        }
        EXPECT_EQ(MapObjects->Count(), 0);
    }
}
