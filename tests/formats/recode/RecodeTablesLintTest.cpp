// The recoding tables we ship: each parses, names no source twice, and the
// codes meant as ours are in our catalogues (read from their text sources,
// not through the program).
#include "document/Utils.h"
#include "formats/geomap/GeoMapLines.h"
#include "formats/recode/RecodeTable.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QSet>

namespace {

// The first column of a catalogue source: comment lines and the field
// header skipped.
QSet<QString> CatalogueCodes(const QString& rel)
{
    QFile f(SourcePath(rel));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << rel.toStdString();
    QSet<QString> codes;
    bool header = true;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (header) {
            header = false;
            continue;
        }
        codes.insert(RecodeUpper(line.section(QLatin1Char('\t'), 0, 0)));
    }
    return codes;
}

QByteArray Staged(const char* name)
{
    QFile f(BinaryPath(QStringLiteral("bin/SYMBOLE/") + QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TRecodeTable LoadedTable(const char* name)
{
    TRecodeTable t;
    LoadRecodeTableBytes(t, Staged(name));
    return t;
}

QHash<QString, QString> Pairs(const char* name)
{
    TRecodeTable t;
    LoadRecodeTableBytes(t, Staged(name));
    QHash<QString, QString> out;
    for (const RecodeEntry& e : t.Entries())
        out.insert(RecodeUpper(e.Source), e.Target);
    return out;
}

} // namespace

TEST(RecodeTablesLint, EveryShippedTableParsesCleanly)
{
    const char* const names[] = {"DxfSym.tkd", "DxfLin.tkd", "Num2Lit.tkd", "Lin2Lit.tkd", "Lit2Num.tkd",
                                 "Lin2Num.tkd", "Gmap2num.tkd", "Gmap2lin.tkd", "Sym2Gmap.tkd", "Lin2Gmap.tkd",
                                 "Lit2Lin.tkd"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QByteArray bytes = Staged(name);
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
        if (HaveProgram(QStringLiteral("iconv"))) {
            int exit = -1;
            RunCommand(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1250"),
                                                 QStringLiteral("-t"), QStringLiteral("UTF-8")},
                       bytes, &exit);
            EXPECT_EQ(exit, 0);
        }
        TRecodeTable t;
        LoadRecodeTableBytes(t, bytes);
        EXPECT_EQ(t.Count(), bytes.count("\r\n"));
        QSet<QString> seen;
        for (const RecodeEntry& e : t.Entries()) {
            EXPECT_FALSE(e.Source.isEmpty());
            EXPECT_FALSE(e.Target.isEmpty()) << e.Source.toStdString();
            EXPECT_FALSE(seen.contains(RecodeUpper(e.Source))) << "twice: " << e.Source.toStdString();
            seen.insert(RecodeUpper(e.Source));
        }
    }
}

TEST(RecodeTablesLint, CodesMeantAsOursExist)
{
    const QSet<QString> symbols = CatalogueCodes(QStringLiteral("data/SYMBOLE/SK1_500.txt"));
    const QSet<QString> lines = CatalogueCodes(QStringLiteral("data/LINIE/LK1.txt"));
    ASSERT_GT(symbols.size(), 100);
    ASSERT_GT(lines.size(), 50);
    struct Side {
        const char* table;
        bool source; // else the target
        const QSet<QString>* codes;
    };
    const Side sides[] = {
        {"DxfSym.tkd", false, &symbols},  {"Lit2Num.tkd", false, &symbols}, {"Gmap2num.tkd", false, &symbols},
        {"Num2Lit.tkd", true, &symbols},  {"Sym2Gmap.tkd", true, &symbols}, {"DxfLin.tkd", false, &lines},
        {"Gmap2lin.tkd", false, &lines},  {"Lin2Lit.tkd", true, &lines},    {"Lin2Num.tkd", true, &lines},
        {"Lin2Gmap.tkd", true, &lines},   {"Lit2Lin.tkd", false, &lines},
    };
    for (const Side& s : sides) {
        SCOPED_TRACE(s.table);
        const QHash<QString, QString> pairs = Pairs(s.table);
        ASSERT_FALSE(pairs.isEmpty());
        for (auto it = pairs.constBegin(); it != pairs.constEnd(); ++it) {
            const QString code = s.source ? it.key() : it.value();
            EXPECT_TRUE(s.codes->contains(code)) << code.toStdString();
        }
    }
}

// What an export writes, the matching import reads back.
TEST(RecodeTablesLint, ImportTablesUndoExportTables)
{
    const std::pair<const char*, const char*> pairs[] = {
        {"Num2Lit.tkd", "Lit2Num.tkd"},
        {"Lin2Lit.tkd", "Lit2Lin.tkd"},
        {"Sym2Gmap.tkd", "Gmap2num.tkd"},
        {"Lin2Gmap.tkd", "Gmap2lin.tkd"}};
    for (const auto& [out, in] : pairs) {
        SCOPED_TRACE(out);
        const QHash<QString, QString> there = Pairs(out), back = Pairs(in);
        EXPECT_EQ(there.size(), back.size());
        for (auto it = there.constBegin(); it != there.constEnd(); ++it)
            EXPECT_EQ(back.value(it.value()), it.key()) << it.key().toStdString();
    }
}

// Every export proposes its tables and the import of the same format
// proposes others: over every code of our K-1 catalogues, what the export
// writes the import must bring back, as the exchange files carry it.
namespace {

// A table target comes from the file upper-cased, so a code with small
// letters (515a) can only come back in capitals through a table.
bool SameCode(const QString& back, const QString& code)
{
    return back == code || (code != RecodeUpper(code) && back == RecodeUpper(code));
}

QStringList CodesOf(const QSet<QString>& set)
{
    QStringList codes(set.begin(), set.end());
    codes.sort();
    return codes;
}

// The symbol codes as the catalogue spells them (the lint's own reader
// upper-cases them for comparison).
QStringList SymbolCodes()
{
    QFile f(SourcePath(QStringLiteral("data/SYMBOLE/SK1_500.txt")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList codes;
    bool header = true;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (header) {
            header = false;
            continue;
        }
        codes << line.section(QLatin1Char('\t'), 0, 0);
    }
    return codes;
}

} // namespace

TEST(TablePairs, SymbolCodesComeBackThroughDxfTangoAndEwmapa)
{
    const QStringList codes = SymbolCodes();
    ASSERT_GT(codes.size(), 300);
    const TRecodeTable num2lit = LoadedTable("Num2Lit.tkd"), dxfsym = LoadedTable("DxfSym.tkd"), lit2num = LoadedTable("Lit2Num.tkd");
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        const QString out = LookupRecodeTable(num2lit, code);
        // A DXF block and its INSERT are named through the DXF name filter.
        const QString block = DxfSafeName(out);
        EXPECT_TRUE(SameCode(LookupRecodeTable(dxfsym, block), code)) << "DXF " << block.toStdString();
        // TANGO and EWMAPA write the recoded code as it is.
        EXPECT_TRUE(SameCode(LookupRecodeTable(lit2num, out), code)) << "TANGO/EWMAPA " << out.toStdString();
    }
    // The codes a surveyor meets most, named.
    for (const auto& [code, name] : {std::pair{"941", "DRZ_L"}, {"202", "GR_PKT"}, {"607", "HYDR_N"},
                                     {"609", "ZAS_W"}, {"627", "STUDZ_K"}}) {
        EXPECT_EQ(LookupRecodeTable(num2lit, QLatin1String(code)), QLatin1String(name));
        EXPECT_EQ(LookupRecodeTable(dxfsym, QLatin1String(name)), QLatin1String(code));
    }
}

TEST(TablePairs, LineCodesComeBackThroughDxfAndTango)
{
    const QStringList codes = CodesOf(CatalogueCodes(QStringLiteral("data/LINIE/LK1.txt")));
    ASSERT_GT(codes.size(), 50);
    const TRecodeTable lin2lit = LoadedTable("Lin2Lit.tkd"), dxflin = LoadedTable("DxfLin.tkd"), lit2lin = LoadedTable("Lit2Lin.tkd");
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        const QString out = LookupRecodeTable(lin2lit, code);
        // The DXF import takes a line-type name that is a number as that
        // line code, any other through its table; TANGO the same way.
        const QString type = DxfSafeName(out);
        EXPECT_EQ(LookupRecodeTable(dxflin, type), code) << "DXF " << type.toStdString();
        EXPECT_EQ(LookupRecodeTable(lit2lin, out), code) << "TANGO " << out.toStdString();
    }
    EXPECT_EQ(LookupRecodeTable(lin2lit, QStringLiteral("1")), QStringLiteral("HIDDEN"));
    EXPECT_EQ(LookupRecodeTable(lit2lin, QStringLiteral("HIDDEN2")), QStringLiteral("2"));
}

TEST(TablePairs, GeoMapSymbolCodesAreIntegersOfTheSymbolRange)
{
    const QStringList codes = SymbolCodes();
    const TRecodeTable out = LoadedTable("Sym2Gmap.tkd"), in = LoadedTable("Gmap2num.tkd");
    QSet<QString> written;
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        const QString g = LookupRecodeTable(out, code);
        // The export writes only integer codes, the import makes a symbol
        // only of a code beginning with "1".
        bool integer = false;
        g.toInt(&integer);
        EXPECT_TRUE(integer && g.startsWith(QLatin1Char('1'))) << g.toStdString();
        EXPECT_FALSE(written.contains(g)) << "shared " << g.toStdString();
        written.insert(g);
        EXPECT_TRUE(SameCode(LookupRecodeTable(in, g), code)) << g.toStdString();
    }
    // Height points keep the codes the import labels with their height.
    EXPECT_EQ(LookupRecodeTable(out, QStringLiteral("1811")), QStringLiteral("1811"));
    EXPECT_EQ(LookupRecodeTable(out, QStringLiteral("1812")), QStringLiteral("1812"));
}

// The GEO-MAP export writes line codes from its own fixed table, which
// gives several K-1 codes one GEO-MAP code; the import table brings each
// GEO-MAP code back as a K-1 line code, the very one where it has one.
TEST(TablePairs, GeoMapLineCodesComeBackAsK1Codes)
{
    const QStringList codes = CodesOf(CatalogueCodes(QStringLiteral("data/LINIE/LK1.txt")));
    const QSet<QString> lineCodes(codes.begin(), codes.end());
    QHash<int, int> sharing;
    for (const QString& code : codes)
        ++sharing[GeoMapFixedLineCode(code.toInt())];
    const TRecodeTable in = LoadedTable("Gmap2lin.tkd");
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        const int g = GeoMapFixedLineCode(code.toInt());
        // Codes beginning with 3 make no line in the import at all.
        if (QString::number(g).startsWith(QLatin1Char('3')))
            continue;
        const QString back = LookupRecodeTable(in, QString::number(g));
        EXPECT_TRUE(lineCodes.contains(back)) << g << " -> " << back.toStdString();
        if (sharing.value(g) == 1) {
            EXPECT_EQ(back, code) << g;
        }
    }
    // The export table we ship says what the export writes.
    const TRecodeTable out = LoadedTable("Lin2Gmap.tkd");
    for (const RecodeEntry& e : out.Entries())
        EXPECT_EQ(e.Target, QString::number(GeoMapFixedLineCode(e.Source.toInt()))) << e.Source.toStdString();
}
