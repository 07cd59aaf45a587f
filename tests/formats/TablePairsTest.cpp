// The sample map written by an export with the tables its command proposes
// and read by the import of the same format with the tables that command
// proposes: the symbols keep their codes and the lines their line codes.
#include "support/TestSupport.h"

#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct Codes {
    QHash<QString, int> symbols; // code -> count
    QHash<int, int> lines;       // line code -> count
};

Codes CodesOf(const QString& map)
{
    int rc = -1;
    const QString dump = QString::fromUtf8(RunCommand(ToolPath(), {QStringLiteral("dump"), map, QStringLiteral("--objects")},
                                                      QByteArray(), &rc));
    EXPECT_EQ(rc, 0) << dump.toStdString();
    static const QRegularExpression symbol(QStringLiteral("^object \\d+ .*\\bclass=T_Symbol\\b.*\\bcode=\"([^\"]*)\""));
    static const QRegularExpression line(QStringLiteral("^object \\d+ .*\\bclass=T_Line\\b.*\\blinecode=(-?\\d+)"));
    Codes c;
    for (const QString& l : dump.split(QLatin1Char('\n'))) {
        if (const auto m = symbol.match(l); m.hasMatch())
            ++c.symbols[m.captured(1)];
        else if (const auto m2 = line.match(l); m2.hasMatch())
            ++c.lines[m2.captured(1).toInt()];
    }
    return c;
}

} // namespace

TEST(TablePairs, SampleMapCodesComeBackThroughTheProposedTables)
{
    const QString sample = BinaryPath(QStringLiteral("bin/MAPY/sample.tvd"));
    const Codes before = CodesOf(sample);
    ASSERT_GT(before.symbols.size(), 5);
    ASSERT_GT(before.lines.size(), 3);
    const struct {
        const char* format;
        const char* exportVerb;
        const char* importVerb;
        const char* outSym;
        const char* outLin;
        const char* inSym;
        const char* inLin;
        bool lines; // the format keeps line codes
    } cases[] = {
        {"DXF", "export-dxf", "import-dxf", "Num2Lit.tkd", "Lin2Lit.tkd", "DxfSym.tkd", "DxfLin.tkd", true},
        {"GEO-MAP", "export-geomap", "import-geomap", "Sym2Gmap.tkd", "Lin2Gmap.tkd", "Gmap2num.tkd", "Gmap2lin.tkd",
         false},
        {"TANGO", "export-tango", "import-tango", "Num2Lit.tkd", "Lin2Lit.tkd", "Lit2Num.tkd", "Lit2Lin.tkd", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out"));
        const QString back = dir.filePath(QStringLiteral("back.tvd"));
        int rc = -1;
        const QByteArray out = RunCommand(ToolPath(),
                                          {QLatin1String(c.exportVerb), sample, file, QStringLiteral("--sym"),
                                           SymbolTablePath(c.outSym), QStringLiteral("--lin"), SymbolTablePath(c.outLin)},
                                          QByteArray(), &rc);
        ASSERT_EQ(rc, 0) << out.toStdString();
        const QByteArray in = RunCommand(ToolPath(),
                                         {QLatin1String(c.importVerb), file, back, QStringLiteral("--sym"),
                                          SymbolTablePath(c.inSym), QStringLiteral("--lin"), SymbolTablePath(c.inLin)},
                                         QByteArray(), &rc);
        ASSERT_EQ(rc, 0) << in.toStdString();
        const Codes after = CodesOf(back);
        // Every symbol comes back with its code (TANGO adds the free
        // points as symbols of their own). A code with small letters comes
        // back in capitals: the tables' targets and the DXF import's block
        // names are upper case.
        QHash<QString, int> upper;
        for (auto it = after.symbols.constBegin(); it != after.symbols.constEnd(); ++it)
            upper[it.key().toUpper()] += it.value();
        for (auto it = before.symbols.constBegin(); it != before.symbols.constEnd(); ++it)
            EXPECT_GE(upper.value(it.key().toUpper()), it.value()) << it.key().toStdString();
        if (!c.lines)
            continue;
        // Every line code comes back, on at least as many lines (arcs and
        // underlines come back as lines too).
        for (auto it = before.lines.constBegin(); it != before.lines.constEnd(); ++it)
            EXPECT_GE(after.lines.value(it.key()), it.value()) << "line code " << it.key();
    }
}
