// A DXF drawing damaged in the middle (a byte changed, a block of the disk
// zeroed) is read on past the damage: the entity the damage hit is passed
// over, the reading goes on at the next entity, and one message names the
// file, the lines passed over and how many objects went with them ("co
// najmniej" where the damage may have swallowed whole entities).
#include "formats/dxf/DxfSupport.h"
#include "formats/ExchangeSupport.h"

#include "document/Tlayer.h"
#include "document/io/ExchangeFile.h"
#include "document/objects/Tline.h"
#include "document/objects/Ttext.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

namespace {

// The drawing of the table below, one group line each; the comments give
// the line numbers the cases name.
const QStringList DamageDrawing{
    "0", "SECTION", "2", "ENTITIES",                                                       // 1-4
    "0", "LINE", "8", "A", "10", "1", "20", "2", "11", "3", "21", "4",                     // 5-16
    "0", "POLYLINE", "8", "P", "66", "1", "70", "0",                                       // 17-24
    "0", "VERTEX", "10", "0", "20", "0",                                                   // 25-30
    "0", "VERTEX", "10", "10", "20", "0",                                                  // 31-36
    "0", "VERTEX", "10", "10", "20", "10",                                                 // 37-42
    "0", "SEQEND",                                                                         // 43-44
    "0", "TEXT", "8", "T", "10", "5", "20", "5", "40", "2", "1", "Napis",                  // 45-56
    "0", "LINE", "8", "B", "10", "5", "20", "6", "11", "7", "21", "8",                     // 57-68
    "0", "ENDSEC", "0", "EOF"};                                                            // 69-72

class DxfDamageSaid : public GlobalStateTest {
protected:
    QTemporaryDir dir;
};

// The bytes of the drawing with lines First..Last (numbers from 1) and
// their line ends made NUL bytes, as a zeroed block of the disk leaves
// them: they run into the line after Last.
QByteArray ZeroedLines(const QByteArray& Bytes, int First, int Last)
{
    qsizetype from = 0;
    for (int line = 1; line < First; ++line)
        from = Bytes.indexOf('\n', from) + 1;
    qsizetype to = from;
    for (int line = First; line <= Last; ++line)
        to = Bytes.indexOf('\n', to) + 1;
    QByteArray out = Bytes;
    out.replace(from, to - from, QByteArray(to - from, '\0'));
    return out;
}

} // namespace

// Each case damages one place of a small drawing of two lines, a polyline
// and a text. What the damage hit is passed over and said with its lines;
// the rest is read, with no question.
TEST_F(DxfDamageSaid, EntityHitIsPassedOverAndSaidTheRestRead)
{
    struct Case {
        const char* what;
        int line;            // the line changed (0: see zeroed)
        const char* value;   // its new text
        int zeroedFrom, zeroedTo;
        int lines, texts;    // objects read
        const char* said;    // after "Plik <file> jest uszkodzony: "
    } cases[] = {
        {"control byte in a vertex's number", 34, "1\x01" "0", 0, 0, 2, 1, "pominięto linie 17–44 (1 obiekt)."},
        {"integer that is none", 24, "1.5", 0, 0, 2, 1, "pominięto linie 17–44 (1 obiekt)."},
        // The groups go out of order: what lay between may have been whole
        // entities.
        {"group code that is none", 33, "1\x01" "0", 0, 0, 2, 1, "pominięto linie 17–44 (co najmniej 1 obiekt)."},
        {"group code beyond every code", 41, "5790147", 0, 0, 2, 1, "pominięto linie 17–44 (co najmniej 1 obiekt)."},
        {"entity name", 46, "T\x01XT", 0, 0, 3, 0, "pominięto linie 45–56 (1 obiekt)."},
        // Lines 40-47 become one line of NULs ending in "T" (line 40): the
        // text's start goes with the polyline's end, and the rest of the
        // text (41-48) with them; the line after it is read.
        {"zeroed block", 0, nullptr, 40, 47, 2, 0, "pominięto linie 17–48 (co najmniej 1 obiekt)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreeGlobalObjects();
        InitGlobalState();
        QStringList lines = DamageDrawing;
        if (c.line > 0)
            lines[c.line - 1] = QString::fromLatin1(c.value);
        QByteArray bytes = DxfText(lines);
        if (c.zeroedFrom > 0)
            bytes = ZeroedLines(bytes, c.zeroedFrom, c.zeroedTo);
        const QString in = WriteFile(dir, QStringLiteral("uszkodzony.dxf"), bytes);
        ScriptedPrompt prompt;
        prompt.ExpectMessage(QStringLiteral("Plik %1 jest uszkodzony: %2")
                                 .arg(QDir::toNativeSeparators(in), QString::fromUtf8(c.said)));
        ScopedPrompt scope(prompt);
        EXPECT_TRUE(ImportDxf(in));
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(prompt.Done());
        ASSERT_EQ(prompt.Shown().size(), 1) << prompt.Shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(prompt.Shown()[0], QStringLiteral("Plik %1 jest uszkodzony: %2")
                                         .arg(QDir::toNativeSeparators(in), QString::fromUtf8(c.said)));
        EXPECT_EQ(ObjectsOf<T_Line>().size(), std::size_t(c.lines));
        EXPECT_EQ(ObjectsOf<T_Text>().size(), std::size_t(c.texts));
    }
}

// A layer name with control characters keeps its letters: the characters
// are left out, and the message says so with the name's line (no line was
// passed over); the entity stays.
TEST_F(DxfDamageSaid, LayerNameControlCharactersRemovedAndSaid)
{
    const struct {
        int line;
        const char* name;
    } cases[] = {
        {8, "A\x01"},  // an entity's layer
        {20, "\x7FP"}, // a polyline's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        FreeGlobalObjects();
        InitGlobalState();
        QStringList lines = DamageDrawing;
        lines[c.line - 1] = QString::fromLatin1(c.name);
        const QString in = WriteFile(dir, QStringLiteral("warstwa.dxf"), DxfText(lines));
        ScriptedPrompt prompt;
        const QString said = DamagedText(
            in, {QStringLiteral("usunięto znaki sterujące z nazwy warstwy w linii %1").arg(c.line)});
        prompt.ExpectMessage(said);
        ImportUnder(prompt, in);
        ASSERT_EQ(prompt.Shown().size(), 1);
        EXPECT_EQ(prompt.Shown()[0], said);
        EXPECT_EQ(ObjectsOf<T_Line>().size(), 3u);
        EXPECT_EQ(ObjectsOf<T_Text>().size(), 1u);
        const QString clean = QString::fromLatin1(c.name).remove(QRegularExpression(QStringLiteral("[\\x01\\x7F]")));
        bool found = false;
        for (const T_Layer* layer : *MapLayers) {
            EXPECT_FALSE(HasControlCharacters(layer->Name)) << layer->Name.toStdString();
            found = found || layer->Name.compare(clean, Qt::CaseInsensitive) == 0;
        }
        EXPECT_TRUE(found) << clean.toStdString();
    }
}

namespace {

// GDAL's reading of a drawing: its feature count, and the line where it
// met an error (0: none). Its reader stops at damage.
struct TOgrReading {
    bool ran = false;
    int features = 0;
    long errorLine = 0;
};

TOgrReading OgrReading(const QString& Path)
{
    TOgrReading r;
    if (!HaveProgram(QStringLiteral("ogrinfo")))
        return r;
    QProcess p;
    p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-so"), QStringLiteral("-ro"), Path, QStringLiteral("entities")});
    p.waitForFinished(120000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
    const auto count = QRegularExpression(QStringLiteral("Feature Count: (\\d+)")).match(out);
    const auto error = QRegularExpression(QStringLiteral("error at line (\\d+)")).match(out);
    r.ran = count.hasMatch();
    r.features = count.captured(1).toInt();
    r.errorLine = error.hasMatch() ? error.captured(1).toLong() : 0;
    return r;
}

} // namespace

// Our export of the sample map, damaged at a third, the half and two
// thirds of its bytes by a byte changed (in a number, in a group code) and
// by 512 zero bytes: the tool reads it with exit 0, says the damage (the
// file, the lines, the objects lost, never fewer than were lost), asks
// nothing, and keeps the other objects as the whole file's import has
// them. GDAL (where installed) reads the whole export to as many objects,
// and stops inside the lines said at a zeroed block.
TEST(DxfDamageSaidSample, DamagedExportReadPastTheDamage)
{
    TempHome home;
    const QString whole = home.File(QStringLiteral("mapa.dxf"));
    const QStringList all = SampleReadBack(home, QStringLiteral("export-dxf"), QStringLiteral("import-dxf"), whole);
    ASSERT_GT(all.size(), 50);
    const TOgrReading ogrWhole = OgrReading(whole);
    if (ogrWhole.ran) {
        EXPECT_EQ(ogrWhole.features, all.size());
    }
    const QByteArray bytes = ReadBytes(whole);

    enum Kind { NumberByte, CodeByte, ZeroBlock };
    static const QRegularExpression said(
        QStringLiteral("jest uszkodzony: pominięto linie (\\d+)–(\\d+) \\((co najmniej )?(\\d+) obiekt"));
    for (const int percent : {33, 50, 67}) {
        for (const Kind kind : {NumberByte, CodeByte, ZeroBlock}) {
            SCOPED_TRACE(QStringLiteral("%1 %, kind %2").arg(percent).arg(int(kind)).toStdString());
            QByteArray damaged = bytes;
            qsizetype at = bytes.size() * percent / 100;
            if (kind == ZeroBlock) {
                damaged.replace(at, 512, QByteArray(512, '\0'));
            } else {
                // The next line of the kind asked for: a number with a
                // fraction, or a group code (a line of blanks and digits
                // after a line end).
                for (;;) {
                    at = bytes.indexOf('\n', at) + 1;
                    ASSERT_GT(at, 0);
                    const qsizetype end = bytes.indexOf('\r', at);
                    const QByteArray line = bytes.mid(at, end - at);
                    const bool code = QRegularExpression(QStringLiteral("^ *\\d+$")).match(QString::fromLatin1(line)).hasMatch();
                    if (kind == CodeByte ? code && line.trimmed() != "0" : line.contains('.'))
                        break;
                }
                const qsizetype end = bytes.indexOf('\r', at);
                // The number's point, or the code's last digit.
                damaged[kind == CodeByte ? end - 1 : at + bytes.mid(at, end - at).indexOf('.')] =
                    kind == CodeByte ? 'x' : '\x01';
            }
            const TDamagedRead read =
                ReadDamaged(home, QStringLiteral("import-dxf"), QStringLiteral("uszkodzony.dxf"), damaged);
            const QString& in = read.File;
            const QString& map = read.Map;
            const TToolRun& run = read.Run;
            ASSERT_EQ(run.Code, 0) << run.Errors.toStdString();
            EXPECT_TRUE(run.Errors.contains(QStringLiteral("Plik %1 jest uszkodzony: ").arg(QDir::toNativeSeparators(in))))
                << run.Errors.toStdString();
            EXPECT_FALSE(run.Errors.contains(QStringLiteral("[ok]"))) << run.Errors.toStdString();
            EXPECT_FALSE(run.Errors.contains(QStringLiteral("Brak zawartości"))) << run.Errors.toStdString();
            const auto m = said.match(run.Errors);
            ASSERT_TRUE(m.hasMatch()) << run.Errors.toStdString();
            const long first = m.captured(1).toLong(), last = m.captured(2).toLong();
            const bool atLeast = !m.captured(3).isEmpty();
            const int told = m.captured(4).toInt();
            // The objects kept are the whole file's, in order, less those
            // the damage took.
            const QStringList kept = DumpedObjects(map);
            EXPECT_TRUE(KeptInOrder(all, kept));
            const qsizetype lost = all.size() - kept.size();
            EXPECT_GE(lost, 1);
            if (atLeast)
                EXPECT_GE(lost, told);
            else
                EXPECT_EQ(lost, told);
            if (kind == ZeroBlock) {
                EXPECT_TRUE(atLeast);
                const TOgrReading ogr = OgrReading(in);
                if (ogr.ran && ogr.errorLine > 0) {
                    EXPECT_GE(ogr.errorLine, first);
                    EXPECT_LE(ogr.errorLine, last + 1);
                    // Up to its error GDAL read what we read there.
                    EXPECT_LE(ogr.features, kept.size());
                }
            }
        }
    }
}
