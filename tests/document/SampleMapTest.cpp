// The shipped sample map draws its symbols from the K-1 table at 1:500: a
// map that is opened keeps only the catalogue of its own [SYMBOLS] section,
// so every code it places must be defined there as the table defines it.
#include "support/TestSupport.h"

#include "document/Globals.h"
#include "document/io/Storage.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/objects/Tsymbol.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

namespace {

class SampleMap : public GlobalStateTest {};

TEST_F(SampleMap, EverySymbolIsDrawnFromTheTableDefinition)
{
    // Code -> definition, as the table's text source holds them.
    QHash<QString, QString> table;
    QFile f(SourcePath(QStringLiteral("data/SYMBOLE/SK1_500.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QString& row : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QStringList cells = row.split(QLatin1Char('\t'));
        if (!row.startsWith(QLatin1Char('#')) && cells.size() == 6)
            table.insert(cells[0], cells[3]);
    }
    ASSERT_GT(table.size(), 20);

    T_Map_Document doc;
    ASSERT_TRUE(ReadMapFile(BinaryPath(QStringLiteral("bin/MAPY/sample.tvd")), doc));
    InstallMapDocument(doc);
    QSet<QString> codes;
    for (T_Node* n : *MapObjects) {
        auto* s = dynamic_cast<T_Symbol*>(n);
        if (!s)
            continue;
        codes.insert(s->Code);
        const T_Symbol_Type* type = s->CatalogueType();
        ASSERT_NE(type, nullptr) << s->Code.toStdString();
        ASSERT_TRUE(table.contains(s->Code)) << s->Code.toStdString();
        EXPECT_EQ(type->Desc, table.value(s->Code)) << s->Code.toStdString();
    }
    // Boundary marks, leafy and fruit trees, hydrants, valves, a water and
    // a sewer manhole, street lamps.
    EXPECT_EQ(codes, (QSet<QString>{QStringLiteral("202"), QStringLiteral("941"), QStringLiteral("945"),
                                    QStringLiteral("607"), QStringLiteral("609"), QStringLiteral("610"),
                                    QStringLiteral("627"), QStringLiteral("515a")}));
}

// Read and written again by the developer tool, the sample map gives back
// its own bytes: every record the map file holds, the new signs' included,
// survives a save.
TEST(SampleMapFile, RoundTripsByteForByte)
{
    const QString sample = BinaryPath(QStringLiteral("bin/MAPY/sample.tvd"));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("again.tvd"));
    int code = -1;
    RunCommand(BinaryPath(QStringLiteral("bin/tvdtool")), {QStringLiteral("roundtrip"), sample, out}, QByteArray(), &code);
    ASSERT_EQ(code, 0);
    QFile a(sample), b(out);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    const QByteArray original = a.readAll();
    // Four street lamps and the lamp's type in the catalogue section.
    EXPECT_EQ(original.count("\r\n515a\r\n"), 5);
    EXPECT_EQ(b.readAll(), original);
}

} // namespace
