// The EWMAPA point and parcel files: the point line's flag and short lines,
// the parcel file read back after the export (codes, labels, prefixes),
// the empty line that ends the parcels, "Brak punktu " with OK and Abort,
// and the export's place index against the map-wide look-up.
#include "formats/ExchangeSupport.h"

#include "document/tables/PointTable.h"
#include "formats/ewmapa/EwmapaParcelWriter.h"
#include "formats/ewmapa/EwmapaPointReader.h"
#include "formats/ewmapa/FreePointIndex.h"

#include <QSet>

#include <random>

namespace {

class EwmapaPoints : public ExchangeTest {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(prompt.Done());
        ExchangeTest::TearDown();
    }
    bool ImportPoints(const QStringList& Lines)
    {
        ScopedPrompt scope(prompt);
        return ImportEwmapaPoints(WriteLines(QStringLiteral("p.txt"), Lines));
    }
    bool ImportParcels(const QStringList& Lines)
    {
        ScopedPrompt scope(prompt);
        return ImportEwmapaParcels(WriteLines(QStringLiteral("d.txt"), Lines));
    }
    // A square parcel "12" with free points 1 to 4 at its corners, and a
    // vertex (the fifth) where no point lies.
    T_Line* BuildParcel(bool FifthVertex)
    {
        const double c[4][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
        auto* line = new T_Line(0, 0, 0, clBlack, 0, 1.3);
        line->Name = QStringLiteral("12");
        for (int i = 0; i < 4; ++i) {
            MapObjects->Add(new T_Free_Point(QString::number(i + 1), c[i][0], c[i][1], 0, QString(), 0, clBlack));
            line->AddPoint(c[i][0], c[i][1]);
        }
        if (FifthVertex)
            line->AddPoint(5, -5);
        MapObjects->Add(line);
        return line;
    }
    ScriptedPrompt prompt;
};

TEST_F(EwmapaPoints, FlagFieldAndShortLines)
{
    const struct {
        const char* line;
        const char* code; // nullptr: no point
    } cases[] = {
        {"1 100.5 200.25 7 T", "202"},   {"2 100 200 7 t", "202"},       {"3 100 200 7 X", "203"},
        {"4 100 200 7", "203"},          {"5 100 200", "203"},           {"6 100 200 1.5 A B T", "202"},
        {"7 100 200 1.5 T T x", "203"}, {"  8   100   200   7   T", "202"}, {"9", nullptr},
        {"10 100", nullptr},
    };
    for (const auto& c : cases) {
        std::unique_ptr<T_Free_Point> p;
        ASSERT_TRUE(ParseEwmapaPoint(c.line, p)) << c.line;
        if (!c.code) {
            EXPECT_EQ(p, nullptr) << c.line;
            continue;
        }
        ASSERT_NE(p, nullptr) << c.line;
        EXPECT_EQ(p->Code, QLatin1String(c.code)) << c.line;
    }
    std::unique_ptr<T_Free_Point> p;
    ASSERT_TRUE(ParseEwmapaPoint("1 100.5 200.25 7 T", p));
    EXPECT_EQ(p->Number, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(p->X, 100.5);
    EXPECT_DOUBLE_EQ(p->Y, 200.25);
    EXPECT_FALSE(ParseEwmapaPoint("1 1a 2", p));
}

TEST_F(EwmapaPoints, PointFileIsOneUndoStep)
{
    ASSERT_TRUE(ImportPoints({"1 10 20 0 T", "", "2 30 40", "3", "4 50 60 x.y 1 2 T"}));
    const auto points = Objects<T_Free_Point>();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[2]->Code, QStringLiteral("202"));
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 0);
}

TEST_F(EwmapaPoints, ExportedParcelFileReadsBack)
{
    T_Line* parcel = BuildParcel(false);
    const QString path = home->File(QStringLiteral("dz.txt"));
    ASSERT_TRUE(ExportEwmapaParcels(path, QStringLiteral("D"), QStringLiteral("P"), {parcel}));
    EXPECT_EQ(Bytes(path), "D12\r\n0 0\r\n4\r\n"
                           "         P1                0.00       0.00       80  T\r\n"
                           "         P2                0.00      10.00       80  T\r\n"
                           "         P3               10.00      10.00       80  T\r\n"
                           "         P4               10.00       0.00       80  T\r\n\r\n");
    MapObjects->RemoveList();
    ScopedPrompt scope(prompt);
    ASSERT_TRUE(ImportEwmapaParcels(path));
    const auto points = Objects<T_Free_Point>();
    ASSERT_EQ(points.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(points[i]->Number, QStringLiteral("P%1").arg(i + 1));
        EXPECT_EQ(points[i]->Code, QStringLiteral("202"));
    }
    const auto lines = Objects<T_Line>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->Name, QStringLiteral("D12"));
    ASSERT_EQ(lines[0]->Count(), 4);
    EXPECT_DOUBLE_EQ(lines[0]->GetPoint(2).X, 10);
    const auto labels = Objects<T_Text>();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->Text, QStringLiteral("D12"));
    EXPECT_DOUBLE_EQ(labels[0]->X, 5);
    EXPECT_DOUBLE_EQ(labels[0]->Y, 5);
    EXPECT_EQ(labels[0]->HorizJust, 1);
    EXPECT_EQ(labels[0]->VertJust, 1);
    // One undo step.
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 0);
}

TEST_F(EwmapaPoints, PrefixesAndVerticesWithoutPoints)
{
    T_Line* parcel = BuildParcel(true);
    parcel->Name = QStringLiteral("D12");
    const QString path = home->File(QStringLiteral("dz.txt"));
    // The point prefix is text, whatever it holds. The lines are those of
    // python's "%10s%-10s %10.2f %10.2f %8s %2s".
    ASSERT_TRUE(ExportEwmapaParcels(path, QStringLiteral("D"), QStringLiteral("%s%d"), {parcel}));
    QList<QByteArray> lines = Bytes(path).split('\n');
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[0], "D12\r");
    EXPECT_EQ(lines[3], "      %s%d1                0.00       0.00       80  T\r");
    // No free point at the fifth vertex: a number of its own, never an
    // empty field.
    EXPECT_EQ(lines[7], "      %s%dW1" + QByteArray(15, ' ') + "5.00      -5.00       80  T\r");
    ASSERT_TRUE(ExportEwmapaParcels(path, QString(), QString(), {parcel}));
    lines = Bytes(path).split('\n');
    EXPECT_EQ(lines[0], "D12\r");
    EXPECT_EQ(lines[3], "          1                0.00       0.00       80  T\r");
}

// Parcels written with the dialog's empty prefixes read back with every
// vertex in its place: vertices without a free point get numbers no point
// of the map bears, and a vertex two parcels share comes back as one point.
TEST_F(EwmapaPoints, EwmapaParcelRoundTripKeepsEveryVertex)
{
    MapObjects->Add(new T_Free_Point(QStringLiteral("W1"), 0, 0, 0, QString(), 0, clBlack));
    MapObjects->Add(new T_Free_Point(QStringLiteral("7"), 10, 10, 0, QString(), 0, clBlack));
    const std::vector<std::vector<std::pair<double, double>>> shapes = {
        {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}},
        {{10, 0}, {10, 10}, {20, 10}, {20, 0.25}, {10, 0}},
    };
    std::vector<const T_Line*> parcels;
    for (std::size_t k = 0; k < shapes.size(); ++k) {
        auto* line = new T_Line(0, 0, 0, clBlack, 0, 1.3);
        line->Name = QString::number(k + 1);
        for (const auto& [x, y] : shapes[k])
            line->AddPoint(x, y);
        MapObjects->Add(line);
        parcels.push_back(line);
    }
    const QString path = home->File(QStringLiteral("dz.txt"));
    ASSERT_TRUE(ExportEwmapaParcels(path, QString(), QString(), parcels));
    MapObjects->RemoveList();
    ScopedPrompt scope(prompt);
    ASSERT_TRUE(ImportEwmapaParcels(path));
    const auto lines = Objects<T_Line>();
    ASSERT_EQ(lines.size(), shapes.size());
    for (std::size_t k = 0; k < shapes.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(lines[k]->Count(), int(shapes[k].size()));
        for (int i = 0; i < lines[k]->Count(); ++i) {
            EXPECT_NEAR(lines[k]->GetPoint(i).X, shapes[k][std::size_t(i)].first, 0.005) << i;
            EXPECT_NEAR(lines[k]->GetPoint(i).Y, shapes[k][std::size_t(i)].second, 0.005) << i;
        }
    }
    // The six places, one point each; the map's numbers kept, the others
    // numbered apart from them.
    const auto points = Objects<T_Free_Point>();
    ASSERT_EQ(points.size(), 6u);
    QSet<QString> numbers;
    for (const T_Free_Point* p : points)
        numbers.insert(p->Number);
    EXPECT_EQ(numbers.size(), 6);
    EXPECT_TRUE(numbers.contains(QStringLiteral("W1")));
    EXPECT_TRUE(numbers.contains(QStringLiteral("7")));
    for (const T_Free_Point* p : points) {
        if (p->Number == QLatin1String("W1")) {
            EXPECT_DOUBLE_EQ(p->X, 0);
            EXPECT_DOUBLE_EQ(p->Y, 0);
        }
        if (p->Number == QLatin1String("7")) {
            EXPECT_DOUBLE_EQ(p->X, 10);
            EXPECT_DOUBLE_EQ(p->Y, 10);
        }
    }
}

TEST_F(EwmapaPoints, VertexNumbersOfTheMapAndTheEmptyLineThatEnds)
{
    MapObjects->Add(new T_Free_Point(QStringLiteral("7"), 1, 1, 0, QString(), 0, clBlack));
    MapObjects->Add(new T_Free_Point(QStringLiteral("8"), 1, 3, 0, QString(), 0, clBlack));
    ASSERT_TRUE(ImportParcels({" 5 / 1 ", "0 0 ignored", "3 rest", "7", "8", "9 3 3 80 T", "", "",
                               "6", "1 1", "1", "7", ""}));
    const auto lines = Objects<T_Line>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->Name, QStringLiteral("5/1"));
    ASSERT_EQ(lines[0]->Count(), 3);
    EXPECT_DOUBLE_EQ(lines[0]->GetPoint(1).Y, 3);
    // Points of the map are not added again; the new one is.
    EXPECT_EQ(Objects<T_Free_Point>().size(), 3u);
    EXPECT_EQ(Objects<T_Free_Point>()[2]->Code, QStringLiteral("202"));
    const auto labels = Objects<T_Text>();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_DOUBLE_EQ(labels[0]->X, 5.0 / 3);
    EXPECT_DOUBLE_EQ(labels[0]->Y, 7.0 / 3);
}

TEST_F(EwmapaPoints, MissingVertexPointOkAndAbort)
{
    MapObjects->Add(new T_Free_Point(QStringLiteral("7"), 1, 1, 0, QString(), 0, clBlack));
    const QStringList file{"A", "4 4", "3", "7", "99", "7", "", "B", "0 0", "1", "7", ""};
    // OK: the parcel keeps the vertices before the missing one; the rest of
    // its vertex lines are passed over and the next parcel is read.
    prompt.ExpectOkAbort(QStringLiteral("Brak punktu 99"), true);
    ASSERT_TRUE(ImportParcels(file));
    auto lines = Objects<T_Line>();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->Count(), 1);
    EXPECT_EQ(lines[1]->Name, QStringLiteral("B"));
    EXPECT_DOUBLE_EQ(Objects<T_Text>()[0]->X, 4);
    // Abort: the parcel is dropped and the import ends.
    MapObjects->RemoveList();
    MapObjects->Add(new T_Free_Point(QStringLiteral("7"), 1, 1, 0, QString(), 0, clBlack));
    prompt.ExpectOkAbort(QStringLiteral("Brak punktu 99"), false);
    EXPECT_FALSE(ImportParcels(file));
    EXPECT_TRUE(Objects<T_Line>().empty());
    EXPECT_TRUE(Objects<T_Text>().empty());
}

TEST_F(EwmapaPoints, CountsThatAreNoNumbersAndFilesThatEndEarly)
{
    prompt.ExpectMessage(QStringLiteral("[x]"));
    EXPECT_FALSE(ImportParcels({"A", "0 0", "x"}));
    // A count far beyond the file: the file ends inside the parcel, which
    // is said and not kept (nor its points), so nothing was read.
    prompt.ExpectMessage(QStringLiteral("kończy się w opisie działki A"));
    EXPECT_FALSE(ImportParcels({"A", "0 0", "2000000000", "1 5 5"}));
    EXPECT_EQ(MapObjects->Count(), 0);
}

TEST_F(EwmapaPoints, PlaceIndexAnswersAsTheMapWideLookUp)
{
    std::mt19937 rnd(5);
    std::uniform_int_distribution<int> cell(0, 40);
    std::uniform_real_distribution<double> jitter(-0.012, 0.012);
    MapLayers->Add(new T_Layer(1, QStringLiteral("UKRYTA"), 0, 0, 1.3, 0, false));
    MapLayers->Items(0)->Hide();
    for (int i = 0; i < 3000; ++i) {
        const double x = 5790000 + cell(rnd) * 0.015, y = 7500000 + cell(rnd) * 0.015;
        const QString number = i % 7 == 0 ? QString() : QString::number(i);
        MapObjects->Add(new T_Free_Point(number, x, y, 0, QString(), i % 5 == 0 ? 1u : 0u, clBlack));
    }
    const TFreePointIndex index;
    int found = 0;
    for (int i = 0; i < 3000; ++i) {
        const double x = 5790000 + cell(rnd) * 0.015 + jitter(rnd), y = 7500000 + cell(rnd) * 0.015 + jitter(rnd);
        QString expected;
        FreePointNumberAt(expected, x, y);
        ASSERT_EQ(index.NumberAt(x, y), expected) << x << " " << y;
        found += !expected.isEmpty();
    }
    EXPECT_GT(found, 1000);
}

} // namespace
