// Checks the symbol tables we ship, as built into the executables' folder,
// and the contact sheet the developer tool draws of them.
#include "document/ParadoxTable.h"
#include "document/render/SymbolDef.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

namespace {

const QStringList kTables = {
    QStringLiteral("SK1_500.DB"), QStringLiteral("SK1_1000.DB"), QStringLiteral("SK1_2000.DB"),
    QStringLiteral("SK1_5000.DB"), QStringLiteral("Srm_500.DB"), QStringLiteral("Srm_1000.DB"),
    QStringLiteral("Srm_2000.DB"), QStringLiteral("Srm_5000.DB"),
};

// Codes the program itself draws or places: the end symbols of the line
// signatures, the oriented codes, the symbol-pair tool's default, the
// hectometre mark of cross-sections, the water-flow marks and height
// points of the map imports.
const QStringList kOriented = {
    QStringLiteral("516"), QStringLiteral("517"), QStringLiteral("518"), QStringLiteral("521"), QStringLiteral("522"),
    QStringLiteral("523"), QStringLiteral("526"), QStringLiteral("992"), QStringLiteral("993"), QStringLiteral("PNN"),
    QStringLiteral("PSN"), QStringLiteral("PWN"), QStringLiteral("PLT"),
};
const QStringList kRequired = QStringList{
    QStringLiteral("SUPE01"), QStringLiteral("SUPE02"), QStringLiteral("SUPE03"), QStringLiteral("SUPE04"),
    QStringLiteral("SUPT01"), QStringLiteral("SUSM05_01"), QStringLiteral("HEKT"), QStringLiteral("KTOK02"),
    QStringLiteral("KTOK04"), QStringLiteral("1811"), QStringLiteral("1812"),
} + kOriented;

// Why a definition is unusable, empty when it is sound: every command must
// read (a failing one stops the drawing of the rest).
QString DefinitionProblem(const QString& desc)
{
    if (desc.isEmpty())
        return QStringLiteral("empty");
    if (desc.size() > 255)
        return QStringLiteral("longer than 255 characters");
    const QStringList commands = desc.split(QLatin1Char(';'));
    for (const QString& c : commands) {
        TRect r;
        if (!SymbolCommandExtent(r, c))
            return QStringLiteral("command \"%1\" cannot be read").arg(c);
    }
    return QString();
}

} // namespace

TEST(SymbolTablesLint, ProblemChecker)
{
    EXPECT_EQ(DefinitionProblem(QStringLiteral("linia 0,0 1,1;punkt 0,0")), QString());
    for (const char* bad : {"", "linia 0,0", "linia 0,0 1,1;", "kreska 0,0 1,1", "poly 102 0,0", "punkt 1.5,2"})
        EXPECT_NE(DefinitionProblem(QString::fromUtf8(bad)), QString()) << bad;
    EXPECT_NE(DefinitionProblem(QStringLiteral("linia 0,0 1,1;").repeated(20)), QString());
}

TEST(SymbolTablesLint, EveryShippedTableIsSound)
{
    const QString folder = BinaryPath(QStringLiteral("bin/SYMBOLE"));
    QSet<QString> firstCodes;
    for (const QString& name : kTables) {
        SCOPED_TRACE(name.toStdString());
        ParadoxTable t;
        ASSERT_TRUE(t.Open(folder, name)) << t.ErrorText().toStdString();
        for (const char* field : {"Code", "NumCode", "Name", "Desc", "Rotate", "Width"})
            ASSERT_GE(t.FieldIndex(QString::fromLatin1(field)), 0) << field;
        ASSERT_GT(t.RecordCount(), 50);
        QSet<QString> codes, upper;
        const bool k1 = name.startsWith(QLatin1String("SK1"));
        for (int r = 0; r < t.RecordCount(); ++r) {
            const QString code = t.Value(r, QStringLiteral("Code")).toString();
            const QString desc = t.Value(r, QStringLiteral("Desc")).toString();
            SCOPED_TRACE(code.toStdString());
            EXPECT_FALSE(code.trimmed().isEmpty());
            EXPECT_FALSE(upper.contains(code.toUpper())) << "repeated code";
            upper.insert(code.toUpper());
            codes.insert(code);
            EXPECT_EQ(DefinitionProblem(desc), QString()) << desc.toStdString();
            EXPECT_GT(t.Value(r, QStringLiteral("Width")).toDouble(), 0);
            EXPECT_FALSE(t.Value(r, QStringLiteral("Name")).toString().isEmpty());
            // Oriented symbols stand upright in the K-1 family and lie in
            // the other, which the symbols' quarter-turn follow-up needs.
            if (kOriented.contains(code)) {
                EXPECT_EQ(SymbolDescOrientation(desc), k1 ? 1 : -1);
            }
        }
        for (const QString& code : kRequired)
            EXPECT_TRUE(codes.contains(code)) << "missing " << code.toStdString();
        // Every table knows the same codes, so a change of scale or family
        // never leaves a map's symbols without their type.
        if (firstCodes.isEmpty())
            firstCodes = codes;
        else
            EXPECT_EQ(codes, firstCodes);
    }
}

// The contact sheet shows every symbol of a table: each cell holds black
// pixels of its symbol (the code under it is grey).
TEST(SymbolTablesLint, ContactSheetShowsEverySymbol)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("sheet.png"));
    int rc = -1;
    RunCommand(BinaryPath(QStringLiteral("bin/tvdtool")),
               {QStringLiteral("sheet"), BinaryPath(QStringLiteral("bin/SYMBOLE/SK1_500.DB")), out}, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    QImage sheet(out);
    ASSERT_FALSE(sheet.isNull());
    ParadoxTable t;
    ASSERT_TRUE(t.Open(BinaryPath(QStringLiteral("bin/SYMBOLE")), QStringLiteral("SK1_500.DB")));
    const int n = t.RecordCount(), cell = 96, columns = 10;
    ASSERT_EQ(sheet.width(), cell * columns);
    ASSERT_EQ(sheet.height(), cell * ((n + columns - 1) / columns));
    for (int r = 0; r < n; ++r) {
        int black = 0;
        for (int y = 1; y < cell - 18; ++y)
            for (int x = 1; x < cell - 1; ++x)
                black += sheet.pixel((r % columns) * cell + x, (r / columns) * cell + y) == qRgb(0, 0, 0);
        EXPECT_GT(black, 3) << t.Value(r, QStringLiteral("Code")).toString().toStdString();
    }
}
