// Checks the symbol tables we ship, as built into the executables' folder,
// and the contact sheet the developer tool draws of them.
#include "document/tables/ParadoxTable.h"
#include "document/render/SymbolDef.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>

namespace {

const QStringList kTables = {
    QStringLiteral("SK1_500.DB"), QStringLiteral("SK1_1000.DB"), QStringLiteral("SK1_2000.DB"),
    QStringLiteral("SK1_5000.DB"), QStringLiteral("Srm_500.DB"), QStringLiteral("Srm_1000.DB"),
    QStringLiteral("Srm_2000.DB"), QStringLiteral("Srm_5000.DB"),
};

// Codes the program itself draws or places: the end symbols of the line
// signatures, the oriented codes, the symbol-pair tool's default, the
// hectometre mark of cross-sections, the water-flow marks and height
// points of the map imports, and the lamps and the lamp post the drawing
// exchange writes.
const QStringList kOriented = {
    QStringLiteral("516"), QStringLiteral("517"), QStringLiteral("518"), QStringLiteral("521"), QStringLiteral("522"),
    QStringLiteral("523"), QStringLiteral("526"), QStringLiteral("992"), QStringLiteral("993"), QStringLiteral("PNN"),
    QStringLiteral("PSN"), QStringLiteral("PWN"), QStringLiteral("PLT"),
};
const QStringList kRequired = QStringList{
    QStringLiteral("SUPE01"), QStringLiteral("SUPE02"), QStringLiteral("SUPE03"), QStringLiteral("SUPE04"),
    QStringLiteral("SUPT01"), QStringLiteral("SUSM05_01"), QStringLiteral("HEKT"), QStringLiteral("KTOK02"),
    QStringLiteral("KTOK04"), QStringLiteral("1811"), QStringLiteral("1812"), QStringLiteral("515a"),
    QStringLiteral("LAT1"), QStringLiteral("SLU"),
} + kOriented;

// The codes of the point table's code pick list, in its own order: single
// codes and ranges.
const char* const kPickList =
    "111-113, 121-123, 131, 140, 201-219, 231-235, 238, 240-243, 250-253, 256-259, 264-266, 270, 310-314, 320, "
    "324, 325, 332, 334, 335, 342, 346, 348, 350, 352, 354, 356, 358, 360, 362, 364-366, 368, 401-403, 406-413, "
    "420, 422-428, 430, 432, 433, 440, 449-453, 456-458, 460, 471-474, 501-514, 515a, 516-518, 521-523, 526, "
    "531-542, 544, 546, 561-564, 567-570, 574, 575, 581-596, 601-616, 621-634, 641-656, 661-676, 681-688, "
    "701-716, 721-736, 801, 811-814, 818-824, 826-828, 830, 831, 849-852, 854, 856, 858, 860, 901-903, 905, "
    "907-909, 911, 913, 915, 917, 918, 921, 922, 925, 926, 929, 930, 935-937, 940, 941, 943, 945-947, 949-961, "
    "964, 965, 967, 968, 970-972, 991-997";

QStringList PickListCodes()
{
    QStringList codes;
    for (const QString& item : QString::fromLatin1(kPickList).split(QStringLiteral(", "))) {
        const QStringList ends = item.split(QLatin1Char('-'));
        if (ends.size() == 2) {
            for (int c = ends[0].toInt(); c <= ends[1].toInt(); ++c)
                codes << QString::number(c);
        } else {
            codes << item;
        }
    }
    return codes;
}

// The codes a table's text source names as drawn alike on purpose
// ("# alike: A B reason"), each pair both ways.
QSet<QString> AlikePairs(const QString& table)
{
    QSet<QString> pairs;
    QFile f(SourcePath(QStringLiteral("data/SYMBOLE/%1.txt").arg(table)));
    if (!f.open(QIODevice::ReadOnly))
        return pairs;
    for (const QString& row : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (!row.startsWith(QLatin1String("# alike: ")))
            continue;
        const QStringList w = row.mid(9).split(QLatin1Char(' '));
        if (w.size() >= 3) {
            pairs.insert(w[0] + QLatin1Char(' ') + w[1]);
            pairs.insert(w[1] + QLatin1Char(' ') + w[0]);
        }
    }
    return pairs;
}

// A definition drawn black on white at the zoom of the contact sheet
// (a tenth of a millimetre is about one and a half pixels).
constexpr int kSide = 128;
QImage Render(const QString& desc, double angle, double width = 1.3)
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        canvas.Pen = TPen{};
        canvas.Brush = TBrush{clBlack, bsSolid};
        TRect box;
        const double pixelSize = 0.0254 / 96;
        DrawSymbolDef(kSide / 2, kSide / 2, desc, angle, pixelSize, pixelSize, 0.25, width, canvas, clWhite, box);
    }
    return image;
}

QSet<QPoint> InkPoints(const QImage& image)
{
    QSet<QPoint> ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ink.insert(QPoint(x - kSide / 2, y - kSide / 2));
    return ink;
}

// The share of the pixels of `ink` with no pixel of `other` within one
// pixel: 0 when the pictures agree up to the rounding of their edges.
double Stray(const QSet<QPoint>& ink, const QSet<QPoint>& other)
{
    if (ink.isEmpty())
        return 1;
    int stray = 0;
    for (const QPoint& p : ink) {
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
            for (int dx = -1; dx <= 1 && !near; ++dx)
                near = other.contains(p + QPoint(dx, dy));
        stray += !near;
    }
    return double(stray) / ink.size();
}

// The pixels turned a quarter counter-clockwise on the screen (y down).
QSet<QPoint> TurnedLeft(const QSet<QPoint>& ink)
{
    QSet<QPoint> out;
    for (const QPoint& p : ink)
        out.insert(QPoint(p.y(), -p.x()));
    return out;
}

QSet<QPoint> TurnedRight(const QSet<QPoint>& ink)
{
    QSet<QPoint> out;
    for (const QPoint& p : ink)
        out.insert(QPoint(-p.y(), p.x()));
    return out;
}

// Code -> definition of a shipped table, in table order.
QList<QPair<QString, QString>> TableDefinitions(const QString& name)
{
    QList<QPair<QString, QString>> out;
    ParadoxTable t;
    if (!t.Open(BinaryPath(QStringLiteral("bin/SYMBOLE")), name))
        return out;
    for (int r = 0; r < t.RecordCount(); ++r)
        out.append({t.Value(r, QStringLiteral("Code")).toString(), t.Value(r, QStringLiteral("Desc")).toString()});
    return out;
}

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

TEST(SymbolTablesLint, PickListHasItsCodes)
{
    const QStringList codes = PickListCodes();
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), 353);
    EXPECT_EQ(codes.first(), QStringLiteral("111"));
    EXPECT_TRUE(codes.contains(QStringLiteral("515a")));
    EXPECT_FALSE(codes.contains(QStringLiteral("515")));
    EXPECT_EQ(codes.last(), QStringLiteral("997"));
}

// Every code a surveyor can pick for a point, and every code the program
// places or draws itself, has its sign in every table: a code without one
// is drawn as a single pixel.
TEST(SymbolTablesLint, EveryTableHasEveryCodeOfThePickListAndTheProgram)
{
    const QStringList wanted = PickListCodes() + kRequired;
    for (const QString& name : kTables) {
        SCOPED_TRACE(name.toStdString());
        QSet<QString> codes;
        for (const auto& [code, desc] : TableDefinitions(name))
            codes.insert(code);
        ASSERT_FALSE(codes.isEmpty());
        QStringList missing;
        for (const QString& code : wanted)
            if (!codes.contains(code))
                missing << code;
        EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
    }
}

// Distinct codes must look distinct: two codes of one table whose drawings
// leave the same pixels are a fault unless the table's source lists them as
// drawn alike on purpose. Each sign also leaves ink.
TEST(SymbolTablesLint, NoTwoCodesOfATableDrawAlikeUnlessListed)
{
    for (const QString& name : kTables) {
        SCOPED_TRACE(name.toStdString());
        const QSet<QString> alike = AlikePairs(name.chopped(3));
        QHash<QByteArray, QString> seen;
        for (const auto& [code, desc] : TableDefinitions(name)) {
            const QImage image = Render(desc, 0);
            const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()));
            EXPECT_GT(InkPoints(image).size(), 3) << code.toStdString() << " leaves no ink";
            const QString other = seen.value(pixels);
            if (!other.isEmpty()) {
                EXPECT_TRUE(alike.contains(other + QLatin1Char(' ') + code))
                    << code.toStdString() << " draws like " << other.toStdString();
            } else {
                seen.insert(pixels, code);
            }
        }
    }
}

// Each pair listed as alike names codes of the tables.
TEST(SymbolTablesLint, AlikeListNamesCodesOfTheTables)
{
    for (const QString& name : kTables) {
        QSet<QString> codes;
        for (const auto& [code, desc] : TableDefinitions(name))
            codes.insert(code);
        for (const QString& pair : AlikePairs(name.chopped(3)))
            for (const QString& code : pair.split(QLatin1Char(' ')))
                EXPECT_TRUE(codes.contains(code)) << name.toStdString() << ": " << code.toStdString();
    }
}

// An oriented sign drawn at a quarter turn is its upright picture turned a
// quarter counter-clockwise, not clockwise and not unturned; and the
// regulation family's lying sign at a quarter turn points where the K-1
// sign points at none, which is what a symbol's quarter-turn follow-up
// relies on when the family changes.
TEST(SymbolTablesLint, OrientedCodesTurnWithTheirAngle)
{
    const std::pair<QString, QString> families[] = {
        {QStringLiteral("SK1_500.DB"), QStringLiteral("Srm_500.DB")},
        {QStringLiteral("SK1_5000.DB"), QStringLiteral("Srm_5000.DB")},
    };
    for (const auto& [k1Name, rmName] : families) {
        QHash<QString, QString> k1, rm;
        for (const auto& [code, desc] : TableDefinitions(k1Name))
            k1.insert(code, desc);
        for (const auto& [code, desc] : TableDefinitions(rmName))
            rm.insert(code, desc);
        for (const QString& code : kOriented) {
            SCOPED_TRACE((k1Name + QLatin1Char(' ') + code).toStdString());
            ASSERT_TRUE(k1.contains(code) && rm.contains(code));
            const QSet<QPoint> upright = InkPoints(Render(k1.value(code), 0));
            const QSet<QPoint> turned = InkPoints(Render(k1.value(code), M_PI / 2));
            ASSERT_GT(upright.size(), 10);
            EXPECT_LT(Stray(turned, TurnedLeft(upright)), 0.05);
            EXPECT_LT(Stray(TurnedLeft(upright), turned), 0.05);
            // Signs nearly symmetric end to end tell the two senses apart
            // by their arrow or tick only, so the counter-clockwise turn
            // need only match better.
            EXPECT_LT(Stray(turned, TurnedLeft(upright)), Stray(turned, TurnedRight(upright)));
            EXPECT_GT(Stray(turned, upright), 0.2);
            const QSet<QPoint> lying = InkPoints(Render(rm.value(code), M_PI / 2));
            EXPECT_LT(Stray(lying, upright), 0.05);
            EXPECT_LT(Stray(upright, lying), 0.05);
        }
    }
}

// The contact sheets of every table, written into the build folder for a
// person to look at (build-test/symbol-sheets/*.png); each cell shows ink.
TEST(SymbolSheet, EveryTableHasAContactSheet)
{
    const QString folder = BinaryPath(QStringLiteral("symbol-sheets"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& name : kTables) {
        SCOPED_TRACE(name.toStdString());
        const QString out = QDir(folder).filePath(name.chopped(3) + QStringLiteral(".png"));
        QFile::remove(out);
        int rc = -1;
        RunCommand(BinaryPath(QStringLiteral("bin/tvdtool")),
                   {QStringLiteral("sheet"), BinaryPath(QStringLiteral("bin/SYMBOLE/")) + name, out}, QByteArray(), &rc);
        ASSERT_EQ(rc, 0);
        QImage sheet(out);
        ASSERT_FALSE(sheet.isNull());
        const auto defs = TableDefinitions(name);
        const int cell = 96, columns = 10;
        ASSERT_EQ(sheet.height(), cell * ((int(defs.size()) + columns - 1) / columns));
        for (int r = 0; r < defs.size(); ++r) {
            int black = 0;
            for (int y = 1; y < cell - 18; ++y)
                for (int x = 1; x < cell - 1; ++x)
                    black += sheet.pixel((r % columns) * cell + x, (r / columns) * cell + y) == qRgb(0, 0, 0);
            EXPECT_GT(black, 3) << defs[r].first.toStdString();
        }
    }
}
