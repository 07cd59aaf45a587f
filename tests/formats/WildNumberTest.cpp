// Numbers no number was written as in SWDE, TANGO and P89 files: a NUL or
// another control character in a coordinate (what a zeroed block of the
// file leaves), "nan", or a height no point keeps. The record holding one
// is passed over whole and counted in the one message naming the file;
// nothing of it comes back at a place of no survey (ParseReal's 0), and
// everything else of the file is read as from a whole one.
#include "formats/ExchangeSupport.h"

#include "document/io/ExchangeFile.h"
#include "formats/pointfiles/P89Reader.h"
#include "formats/swde/SwdeReader.h"
#include "formats/tango/TangoReader.h"
#include "support/ObjectsOf.h"

#include <QDir>

#include <algorithm>
#include <limits>
#include <cstring>
#include <typeinfo>

namespace {

const QByteArray SwdeHead("SWDE.w.2.00.(C) GUGiK 2000;\r\nSP;\r\nSX;\r\nST;\r\nSX;\r\nSO;\r\n");
const QByteArray SwdeTail("SX;\r\nSWDEX;\r\n");
const QByteArray TangoHead("[OPCJE]\r\nSkala=500\r\n[OBIEKTY]\r\n");

// A string literal's bytes, its NULs included.
template <std::size_t N>
QByteArray B(const char (&S)[N])
{
    return QByteArray(S, qsizetype(N - 1));
}

// Bytes with the stretch from the end of From's first occurrence to the
// end of To's zeroed: what a block of zeros leaves across the records
// between.
QByteArray Zeroed(QByteArray Bytes, const char* From, const char* To)
{
    const qsizetype from = Bytes.indexOf(From) + qsizetype(std::strlen(From));
    const qsizetype to = Bytes.indexOf(To) + qsizetype(std::strlen(To));
    std::memset(Bytes.data() + from, 0, std::size_t(to - from));
    return Bytes;
}

// A SWDE point record of N, all of them of one length.
QByteArray SwdePoint(int N)
{
    const QByteArray n = QByteArray::number(N);
    return "RP,,G5PZG," + n + "," + n + ",11;\r\nP,G,55000" + n + "0.000,75000" + n + "0.000,1.000;\r\nD,G5NRP,D," + n
        + ";\r\nX;\r\n";
}

// One P89 record: a number of up to ten bytes, X, Y and the height.
QByteArray P89Record(const QByteArray& Number, double X, double Y, double H)
{
    QByteArray r(P89RecordSize, '\0');
    r[0] = char(Number.size());
    std::memcpy(r.data() + 1, Number.constData(), std::size_t(Number.size()));
    const double v[3] = {X, Y, H};
    std::memcpy(r.data() + 11, v, sizeof v);
    return r;
}

} // namespace

class WildNumberPassedOver : public ExchangeTest {
protected:
    struct TRead {
        bool read = false;
        QStringList messages, objects;
    };
    TRead Import(bool (*Run)(const QString&), const QString& Name, const QByteArray& Bytes)
    {
        MapObjects->RemoveList();
        const QString in = Write(Name, Bytes);
        KeepingPrompt prompt;
        TRead r;
        {
            ScopedPrompt scope(prompt);
            r.read = Run(in);
        }
        r.messages = prompt.Messages;
        for (T_Node* n : *MapObjects)
            r.objects << DescribeObject(n, true);
        return r;
    }
    static bool Swde(const QString& F) { return ImportSwde(F); }
    static bool Tango(const QString& F) { return ImportTango(F); }
    static bool P89(const QString& F) { return ImportP89Points(F) >= 0; }
};

// Small files of each format, two sound objects among the wild ones: the
// sound ones are read, each wild record is passed over whole (a line with
// one wild vertex gives no line), and the count is told once.
TEST_F(WildNumberPassedOver, OneRecordEachCountedInSmallFiles)
{
    const QByteArray point1 = "RP,,G5PZG,1,1,11;\r\nP,G,5500000.000,7500000.000,1.000;\r\nD,G5NRP,D,1;\r\nX;\r\n";
    const QByteArray point9 = "RP,,G5PZG,9,9,11;\r\nP,G,5500090.000,7500090.000,;\r\nD,G5NRP,D,9;\r\nX;\r\n";
    const QByteArray line7 = "RL,,G5BUD,7,7,11;\r\nGL;\r\nP,G,5500000.000,7500000.000,;\r\n"
                             "P,G,5500070.000,7500070.000,;\r\nGX;\r\nD,G5IDK,D,B7;\r\nX;\r\n";
    const QByteArray tangoSymbol = "A,S,1,,0,\r\nB,1,5500000,7500000,0\r\n";
    const QByteArray tangoLine = "A,2283,2,,0,\r\nB,,5500000,7500000,,1\r\nB,,5500010,7500010,,1\r\n";
    const struct {
        const char* name;
        bool (*run)(const QString&);
        QByteArray bytes;
        int points, lines, symbols, texts; // what comes back
        int passedOver;
        long first; // the first line passed over the message names (0: none)
        // P89: the records passed over, by number and first byte, in place
        // of the count of lines (a binary file has none).
        const char* records = nullptr;
    } cases[] = {
        {"nul-w-x.swd", &Swde,
         SwdeHead + point1 + B("RP,,G5PZG,2,2,11;\r\nP,G,55000\0" "0.000,7500000.000,1.000;\r\nD,G5NRP,D,2;\r\nX;\r\n")
             + point9 + SwdeTail,
         2, 0, 0, 0, 1, 11},
        {"sterujace-w-y-i-h.swd", &Swde,
         SwdeHead + point1 + "RP,,G5PZG,2,2,11;\r\nP,G,5500010.000,75\x01" "00000.000,1.000;\r\nD,G5NRP,D,2;\r\nX;\r\n"
             + "RP,,G5PZG,3,3,11;\r\nP,G,5500020.000,7500000.000,1\x7f;\r\nD,G5NRP,D,3;\r\nX;\r\n" + point9 + SwdeTail,
         2, 0, 0, 0, 2, 11},
        {"wysokosci.swd", &Swde,
         SwdeHead + point1 + "RP,,G5PZG,2,2,11;\r\nP,G,5500010.000,7500010.000,nan;\r\nD,G5NRP,D,2;\r\nX;\r\n"
             + "RP,,G5PZG,3,3,11;\r\nP,G,5500020.000,7500020.000,1e15;\r\nD,G5NRP,D,3;\r\nX;\r\n"
             + "RP,,G5PZG,4,4,11;\r\nP,G,5500030.000,7500030.000,-2e15;\r\nD,G5NRP,D,4;\r\nX;\r\n" + point9 + SwdeTail,
         2, 0, 0, 0, 3, 11},
        // The line is not kept short of its vertex: no line, no text.
        {"wierzcholek.swd", &Swde,
         SwdeHead + point1 + line7
             + B("RL,,G5BUD,8,8,11;\r\nGL;\r\nP,G,5500000.000,7500000.000,;\r\nP,G,\0" "5500080.000,7500080.000,;\r\n"
                 "P,G,5500090.000,7500090.000,;\r\nGX;\r\nD,G5IDK,D,B8;\r\nX;\r\n")
             + "RL,,G5BUD,9,9,11;\r\nGL;\r\nP,G,nan,7500000.000,;\r\nP,G,5500010.000,7500010.000,;\r\nGX;\r\nX;\r\n"
             + SwdeTail,
         1, 1, 0, 1, 2, 18},
        // A point passed over takes the line that refers to it along; a
        // reference that merely finds nothing still ends the points.
        {"odwolanie.swd", &Swde,
         SwdeHead + point1 + "RP,,G5PZG,a2,r2,11;\r\nP,G,5500000.000,inf,;\r\nD,G5NRP,D,2;\r\nX;\r\n"
             + "RL,,G5BUD,7,7,11;\r\nGL;\r\nP,P,,1;\r\nP,K,r2;\r\nGX;\r\nX;\r\n"
             + "RL,,G5BUD,8,8,11;\r\nGL;\r\nP,P,,1;\r\nP,K,brak;\r\nGX;\r\nX;\r\n" + SwdeTail,
         1, 1, 0, 0, 2, 11},
        // Zeros from point 2's coordinates to point 4's, two records long:
        // the line they left is counted, and the two records of the
        // smallest length they may have held besides.
        {"wyzerowany.swd", &Swde,
         Zeroed(SwdeHead + SwdePoint(1) + SwdePoint(2) + SwdePoint(3) + SwdePoint(4) + SwdePoint(9) + SwdeTail,
                "P,G,550002", "P,G,550004"),
         2, 0, 0, 0, 3, 11},
        {"nul-w-symbolu.tng", &Tango,
         TangoHead + tangoSymbol + B("A,S,1,,0,\r\nB,2,55000\0" "00,7500000,0\r\n")
             + "A,S,1,,0,\r\nB,3,5500000,7500000,nan\r\n" + tangoLine,
         0, 1, 1, 0, 2, 7},
        {"nul-w-linii.tng", &Tango,
         TangoHead + tangoSymbol + "A,2283,2,,0,\r\nB,5,5500000,7500000,,1\r\nB,,55\x02" "00010,7500010,,1\r\n"
             + "B,6,5500020,7500020,,1\r\nC,GNE=zgubiona\r\n" + tangoLine,
         0, 1, 1, 0, 1, 8},
        {"tekst.tng", &Tango,
         TangoHead + tangoSymbol + "A,TXT,4,,0.00000,\r\nB,,5500000,7500000,,1\r\n"
             + "D,1,\"zly\",nan,7500000.000,0.00000,7,2.00,,,1\r\n" + tangoLine,
         0, 1, 1, 0, 1, 8},
        // Zeros from symbol 2's point to symbol 3's: two symbols lost, two
        // counted.
        {"wyzerowany.tng", &Tango,
         Zeroed(TangoHead + tangoSymbol + "A,S,1,,0,\r\nB,2,5500000,7500000,0\r\nA,S,1,,0,\r\nB,3,5500000,7500000,0\r\n"
                    + tangoLine,
                "B,2,55", "B,3,55"),
         0, 1, 1, 0, 2, 7},
        {"wysokosci.p89", &P89,
         P89Record("1", 5500000, 7500000, 1) + P89Record("2", 5500010, 7500010, 1e15)
             + P89Record("3", 5500020, 7500020, -1e16) + P89Record("4", 5500030, 7500030, 200000),
         2, 0, 0, 0, 2, 0, "pominięto rekordy 2–3 (od bajtu 35)"},
        // Records of zero bytes (a zeroed block) are no points at 0, 0.
        {"zerowe.p89", &P89,
         P89Record("1", 5500000, 7500000, 1) + QByteArray(2 * P89RecordSize, '\0')
             + P89Record("4", 5500030, 7500030, 1),
         2, 0, 0, 0, 2, 0, "pominięto rekordy 2–3 (od bajtu 35)"},
        // A NUL in the number, a height not finite: each record named.
        {"nazwane.p89", &P89,
         P89Record(QByteArray("1\0", 2), 5500000, 7500000, 1) + P89Record("2", 5500010, 7500010, 1)
             + P89Record("3", 5500020, 7500020, std::numeric_limits<double>::quiet_NaN())
             + P89Record("4", 5500030, 7500030, 1),
         2, 0, 0, 0, 2, 0, "pominięto rekord 1 (od bajtu 0), pominięto rekord 3 (od bajtu 70)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRead r = Import(c.run, QString::fromLatin1(c.name), c.bytes);
        EXPECT_TRUE(r.read);
        EXPECT_EQ(int(ObjectsOf<T_Free_Point>().size()), c.points);
        EXPECT_EQ(int(ObjectsOf<T_Line>().size()), c.lines);
        EXPECT_EQ(int(ObjectsOf<T_Symbol>().size()), c.symbols);
        EXPECT_EQ(int(ObjectsOf<T_Text>().size()), c.texts);
        const QString file = home->File(QString::fromLatin1(c.name));
        EXPECT_EQ(r.messages, QStringList{c.records ? DamagedText(file, {QString::fromUtf8(c.records)})
                                                    : PassedOverText(file, c.passedOver, c.first)});
        // Nothing at ParseReal's 0, nor a height no source gave.
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (T_Node* n : *MapObjects)
            n->GetMax(x0, y0, x1, y1);
        EXPECT_TRUE(x0 >= 5499000 && x1 <= 5501000 && y0 >= 7499000 && y1 <= 7501000)
            << x0 << " " << y0 << " " << x1 << " " << y1;
        for (const T_Free_Point* p : ObjectsOf<T_Free_Point>())
            EXPECT_TRUE(p->Height == 0 || p->Height == 1) << p->Number.toStdString() << " " << p->Height;
    }
}

// The sample map's SWDE and TANGO exports with 512 bytes zeroed at nine
// places: every object that comes back is one of the whole file's, as it
// was; whatever is lost is said, never with fewer than were lost; and
// (SWDE, by python) every object of a record the zeroed bytes did not touch
// comes back.
TEST_F(WildNumberPassedOver, ZeroedBlockOfTheSampleIsSaid)
{
    const QString swde = home->File(QStringLiteral("whole.swd"));
    const TToolRun exported = RunTool({QStringLiteral("export-swde"), BinaryPath(QStringLiteral("bin/MAPY/sample.tvd")), swde});
    ASSERT_EQ(exported.Code, 0) << exported.Errors.toStdString();
    const bool python = HaveProgram(QStringLiteral("python3"));
    // The objects of the records wholly outside [off, off + 512): a point
    // record gives a point, a line record its line and its name's text.
    const QString untouched = QStringLiteral(
        "import sys\n"
        "data=open(sys.argv[1],'rb').read(); off=int(sys.argv[2]); end=off+512\n"
        "pos=0; recs=[]; cur=None\n"
        "for line in data.split(b'\\r\\n'):\n"
        "  start=pos; pos+=len(line)+2; s=line.replace(b' ',b'')\n"
        "  if s.startswith(b'R'): cur={'start':start,'rp':s.startswith(b'RP'),'named':False}; recs.append(cur)\n"
        "  if cur is None: continue\n"
        "  cur['end']=pos\n"
        "  if s.startswith(b'D,G5IDD'): cur['named']=True\n"
        "  if s==b'X;': cur=None\n"
        "print(sum((1 if r['rp'] else 1+r['named']) for r in recs if r['end']<=off or r['start']>=end))\n");
    const struct {
        const char* name;
        bool (*run)(const QString&);
        QByteArray whole;
    } formats[] = {
        {"zero.swd", &Swde, Bytes(swde)},
        {"zero.tng", &Tango, Bytes(SourcePath(QStringLiteral("tests/formats/tango/sample.tng")))},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        ASSERT_GT(f.whole.size(), 4096);
        const TRead all = Import(f.run, QStringLiteral("caly") + QLatin1String(f.name), f.whole);
        ASSERT_TRUE(all.read);
        ASSERT_TRUE(all.messages.isEmpty()) << all.messages.join(QLatin1Char('\n')).toStdString();
        int lossesSaid = 0;
        for (int k = 1; k <= 9; ++k) {
            const qsizetype off = f.whole.size() * k / 10 - 256;
            SCOPED_TRACE(off);
            QByteArray bytes = f.whole;
            std::memset(bytes.data() + off, 0, 512);
            const TRead r = Import(f.run, QLatin1String(f.name), bytes);
            EXPECT_TRUE(r.read);
            QStringList left = all.objects;
            for (const QString& o : r.objects)
                EXPECT_TRUE(left.removeOne(o)) << o.toStdString();
            ASSERT_EQ(r.messages.size(), 1) << r.messages.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(r.messages[0].startsWith(
                QStringLiteral("Pominięto linie z błędnymi liczbami lub znakami sterującymi w pliku %1")
                    .arg(QDir::toNativeSeparators(home->File(QLatin1String(f.name))))))
                << r.messages[0].toStdString();
            // Never fewer said than lost.
            const QString said = r.messages[0].mid(r.messages[0].indexOf(QLatin1String(f.name)) + int(std::strlen(f.name)) + 2);
            EXPECT_GE(said.section(QLatin1Char(' '), 0, 0).toInt(), all.objects.size() - r.objects.size())
                << r.messages[0].toStdString();
            lossesSaid += r.objects.size() < all.objects.size();
            if (python && QLatin1String(f.name).endsWith(QLatin1String(".swd"))) {
                int code = -1;
                const QByteArray n = RunCommand(QStringLiteral("python3"),
                                                {QStringLiteral("-c"), untouched, swde, QString::number(off)}, {}, &code);
                ASSERT_EQ(code, 0);
                EXPECT_GE(r.objects.size(), n.trimmed().toInt());
                EXPECT_GT(n.trimmed().toInt(), 0);
            }
        }
        // The zeroed blocks did take objects: the test saw losses said.
        EXPECT_GT(lossesSaid, 4);
    }
}
