// The recoding tables we ship: each parses, names no source twice, and the
// codes meant as ours are in our catalogues (read from their text sources,
// not through the program).
#include "formats/recode/RecodeTable.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QSet>

namespace {

// The first column of a catalogue source: comment lines and the field
// header skipped.
QSet<QString> CatalogueCodes(const QString& rel)
{
    // A failed open is only recorded, since a fatal ASSERT needs a function returning void; the
    // set then comes back empty and the size checks in the calling test stop it.
    QFile f(SourcePath(rel));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << rel.toStdString();
    QSet<QString> codes;
    bool header = true;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The first line that is neither blank nor a comment counts as the header, wherever it
        // stands, so a source without one would lose its first code.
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
    // A file that can't be opened gives the same empty array as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QHash<QString, QString> Pairs(const char* name)
{
    TRecodeTable t;
    LoadRecodeTableBytes(t, Staged(name));
    QHash<QString, QString> out;
    // A source named twice keeps only its last target here; EveryShippedTableParsesCleanly looks
    // for such repeats in the entries themselves.
    for (const RecodeEntry& e : t.Entries())
        out.insert(RecodeUpper(e.Source), e.Target);
    return out;
}

} // namespace

TEST(RecodeTablesLint, EveryShippedTableParsesCleanly)
{
    const char* const names[] = {"DxfSym.tkd", "DxfLin.tkd", "Num2Lit.tkd", "Lin2Lit.tkd", "Lit2Num.tkd",
                                 "Lin2Num.tkd", "Gmap2num.tkd", "Gmap2lin.tkd", "Sym2Gmap.tkd", "Lin2Gmap.tkd"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QByteArray bytes = Staged(name);
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        // Equal counts mean no line feed stands without its carriage return: "a\r\nb\n" gives 2
        // against 1. The count of "\r\n" is then the number of lines, which the entry count below
        // relies on.
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
        if (HaveProgram(QStringLiteral("iconv"))) {
            // Starting at -1 makes a run that never reports an exit code fail. iconv ends with an
            // error on bytes CP1250 does not define.
            int exit = -1;
            RunCommand(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1250"),
                                                 QStringLiteral("-t"), QStringLiteral("UTF-8")},
                       bytes, &exit);
            EXPECT_EQ(exit, 0);
        }
        TRecodeTable t;
        LoadRecodeTableBytes(t, bytes);
        // One entry for each line, so a line the loader skips shows up as a shortfall.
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
        // Tables used for export have our codes as the source, those used for import as the
        // target.
        bool source; // else the target
        const QSet<QString>* codes;
    };
    const Side sides[] = {
        {"DxfSym.tkd", false, &symbols},  {"Lit2Num.tkd", false, &symbols}, {"Gmap2num.tkd", false, &symbols},
        {"Num2Lit.tkd", true, &symbols},  {"Sym2Gmap.tkd", true, &symbols}, {"DxfLin.tkd", false, &lines},
        {"Gmap2lin.tkd", false, &lines},  {"Lin2Lit.tkd", true, &lines},    {"Lin2Num.tkd", true, &lines},
        {"Lin2Gmap.tkd", true, &lines},
    };
    for (const Side& s : sides) {
        SCOPED_TRACE(s.table);
        const QHash<QString, QString> pairs = Pairs(s.table);
        ASSERT_FALSE(pairs.isEmpty());
        for (auto it = pairs.constBegin(); it != pairs.constEnd(); ++it) {
            // Keys went through RecodeUpper in Pairs, as the catalogue codes did, but targets are
            // compared as written, so a target has to be spelled in that form already.
            const QString code = s.source ? it.key() : it.value();
            EXPECT_TRUE(s.codes->contains(code)) << code.toStdString();
        }
    }
}

// What an export writes, the matching import reads back.
TEST(RecodeTablesLint, ImportTablesUndoExportTables)
{
    const std::pair<const char*, const char*> pairs[] = {
        {"Num2Lit.tkd", "Lit2Num.tkd"}, {"Sym2Gmap.tkd", "Gmap2num.tkd"}, {"Lin2Gmap.tkd", "Gmap2lin.tkd"}};
    for (const auto& [out, in] : pairs) {
        SCOPED_TRACE(out);
        const QHash<QString, QString> there = Pairs(out), back = Pairs(in);
        // Equal sizes rule out import entries that no export entry leads to. If A and B both
        // became X, X could lead back to only one of them and the loop would report the other.
        EXPECT_EQ(there.size(), back.size());
        for (auto it = there.constBegin(); it != there.constEnd(); ++it)
            EXPECT_EQ(back.value(it.value()), it.key()) << it.key().toStdString();
    }
}
