// The SWDE export against files written by hand, byte for byte, and the
// SWDE import: point objects, references by identifier, polygons with inner
// rings, descriptions as texts, the recode tables, the undo step.
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/io/TextFile.h"
#include "formats/recode/RecodeTable.h"
#include "formats/swde/SwdeReader.h"
#include "formats/swde/SwdeWriter.h"
#include "platform/Cp1250.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"
#include "support/ObjectsOf.h"

#include <QBuffer>
#include <QFile>
#include <cmath>

namespace {

class Swde : public GlobalStateTest {
protected:
    void TearDown() override
    {
        ClearTables();
        GlobalStateTest::TearDown();
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    static QString Golden(const char* name) { return SourcePath(QStringLiteral("tests/formats/swde/") + QLatin1String(name)); }
    QString Export()
    {
        const QString path = home->File(QStringLiteral("out.swd"));
        QString error;
        EXPECT_TRUE(ExportSwde(path, &error)) << error.toStdString();
        return path;
    }
    // A file of the lines given (UTF-8 here, Windows-1250 on disk, CR LF),
    // ended by the closing records of the format (a file without them is
    // one cut short).
    QString File(const QStringList& lines, const QString& name = QStringLiteral("in.swd"))
    {
        const QString path = home->File(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp1250::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\nSX;\r\nSWDEX;\r\n")));
        return path;
    }
    void Import(const QString& path)
    {
        ScriptedPrompt quiet;
        ScopedPrompt scope(quiet);
        EXPECT_TRUE(ImportSwde(path));
        EXPECT_TRUE(quiet.Failures().isEmpty()) << quiet.Failures().join(QLatin1Char('\n')).toStdString();
    }
    static void ExpectVertices(const T_Line* line, std::vector<std::pair<double, double>> expected)
    {
        ASSERT_EQ(line->Count(), int(expected.size()));
        for (int i = 0; i < line->Count(); ++i) {
            EXPECT_DOUBLE_EQ(line->GetPoint(i).X, expected[std::size_t(i)].first) << "vertex " << i;
            EXPECT_DOUBLE_EQ(line->GetPoint(i).Y, expected[std::size_t(i)].second) << "vertex " << i;
        }
    }
    // The sample of the hand-written file: a point, an open line, a named
    // square, a symbol (not written, its index left out) and a point.
    static void SampleMap()
    {
        MapObjects->Add(new T_Free_Point(QStringLiteral("12"), 5000, 3000, 101.5, QString(), 0, clBlack));
        auto* open = new T_Line(0, 0, 0, clBlack, 0, 1.3);
        open->AddPoint(5000, 3000);
        open->AddPoint(5010, 3000);
        MapObjects->Add(open);
        auto* square = new T_Line(0, 0, 0, clBlack, 0, 1.3);
        for (auto [x, y] : {std::pair{0., 0.}, {0., 10.}, {10., 10.}, {10., 0.}, {0., 0.}})
            square->AddPoint(x, y);
        square->Name = QStringLiteral("Działka.12/3");
        MapObjects->Add(square);
        MapObjects->Add(new T_Symbol(QStringLiteral("1"), 1, 1, 0, 0, QStringLiteral("K1"), 0, clBlack));
        MapObjects->Add(new T_Free_Point(QStringLiteral("P.7"), 1, 2, 0, QString(), 0, clBlack));
    }
};

const QString Header = QStringLiteral("SWDE.w.2.00.(C) GUGiK 2000;");

} // namespace

// The header and the trailer frame every file; an empty map is those
// alone, which the export does not write as a file.
TEST_F(Swde, AnEmptyMapExportsTheHeaderAndTheTrailer)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    bool wrote = true;
    {
        TTextFile f(&buffer);
        wrote = WriteMapSwde(f);
    }
    EXPECT_FALSE(wrote);
    EXPECT_EQ(buffer.data(), Bytes(Golden("empty.swd")));
    const QString path = home->File(QStringLiteral("out.swd"));
    EXPECT_FALSE(ExportSwde(path));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(Swde, PointsAndLinesExportAsWrittenByHand)
{
    SeparatorGuard comma(QLatin1Char(','));
    SampleMap();
    EXPECT_EQ(QString::fromLatin1(Bytes(Export())), QString::fromLatin1(Bytes(Golden("points_lines.swd"))));
}

// A coordinate that rounds to zero has no minus sign, and one that is not
// a number is written as 0: a reader takes neither "-0.000" nor "nan".
TEST_F(Swde, ZeroHasNoSignAndNoNumberIsZero)
{
    MapObjects->Add(new T_Free_Point(QStringLiteral("1"), -0.0004, -0.0, std::nan(""), QString(), 0, clBlack));
    const QByteArray out = Bytes(Export());
    EXPECT_TRUE(out.contains("\r\nP,G,0.000,0.000,0.000;\r\n")) << out.toStdString();
    EXPECT_FALSE(out.contains("-0.000"));
    EXPECT_FALSE(out.contains("nan"));
}

TEST_F(Swde, TheExportReadsBack)
{
    SampleMap();
    const QString path = Export();
    FreeGlobalObjects();
    InitGlobalState();
    ActiveColor = RGBColor(0, 128, 0);
    ActiveWidth = 3.5;
    Import(path);
    const auto points = ObjectsOf<T_Free_Point>();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0]->Number, QStringLiteral("12")); // the record's closing ";" is no part of it
    EXPECT_DOUBLE_EQ(points[0]->X, 5000);
    EXPECT_DOUBLE_EQ(points[0]->Y, 3000);
    EXPECT_DOUBLE_EQ(points[0]->Height, 101.5);
    EXPECT_EQ(points[0]->Code, QStringLiteral("G5PZG"));
    EXPECT_EQ(points[0]->Color(), RGBColor(0, 128, 0));
    EXPECT_EQ(points[1]->Number, QStringLiteral("7"));
    const auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(lines.size(), 2u);
    ExpectVertices(lines[0], {{5000, 3000}, {5010, 3000}});
    // The closing vertex once: the "PZ;" after it adds no second one.
    ExpectVertices(lines[1], {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    EXPECT_TRUE(lines[1]->Name.isEmpty());
    EXPECT_EQ(LayerNameByNumber(lines[1]->LayerNumber), QStringLiteral("G5DZE"));
    EXPECT_EQ(lines[1]->LineCode, 0);
    EXPECT_DOUBLE_EQ(lines[1]->Width, 3.5);
    const auto texts = ObjectsOf<T_Text>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Text, QStringLiteral("12/3"));
    EXPECT_EQ(LayerNameByNumber(texts[0]->LayerNumber), QStringLiteral("G5IDD"));
    EXPECT_DOUBLE_EQ(texts[0]->X, 20.0 / 5);
    EXPECT_DOUBLE_EQ(texts[0]->Y, 20.0 / 5);
    EXPECT_DOUBLE_EQ(texts[0]->Angle, 0);
    EXPECT_DOUBLE_EQ(texts[0]->HideBackground, HideBackgroundOff);
    EXPECT_EQ(texts[0]->Font, Cfg.SymbolNumberFont);
    EXPECT_EQ(texts[0]->Color(), RGBColor(0, 128, 0));
    // Object order: the points of the first pass, then each line with its
    // text.
    EXPECT_EQ(MapObjects->GetItems(0), points[0]);
    EXPECT_EQ(MapObjects->GetItems(3), lines[1]);
    EXPECT_EQ(MapObjects->GetItems(4), texts[0]);
}

TEST_F(Swde, LinesFindTheirPointsByIdAndIdr)
{
    Import(File({Header,
                 "RP,,G5PZG,a1,r1,11;", "P,G,100.000,200.000,5.000;", "D,G5NRP,D,1;", "X;",
                 // No number: no free point, but its place serves references.
                 "RP,,G5PZG,a2,r2,11;", "P,G,110.000,200.000,;", "X;",
                 // A point whose place is a reference takes the referenced
                 // coordinates and leaves the first entry as it was.
                 "RP,,G5PZG,a3,r3,11;", "P,P,,a1;", "D,G5NRP,D,3;", "X;",
                 // The first of two equal ids wins.
                 "RP,,G5PZG,a1,r9,11;", "P,G,999,999,;", "X;",
                 "RL,,G5UZU,7,7,11;", "GL;", "P,P,,a1;", "P,K,r2;", "P,P,,a3;", "P,K,r1;", "P, P, , a2 ;", "GX;", "X;"}));
    const auto points = ObjectsOf<T_Free_Point>();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1]->Number, QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(points[1]->X, 100);
    EXPECT_DOUBLE_EQ(points[1]->Y, 200);
    EXPECT_DOUBLE_EQ(points[1]->Height, 5);
    const auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(lines.size(), 1u);
    ExpectVertices(lines[0], {{100, 200}, {110, 200}, {100, 200}, {100, 200}, {110, 200}});
}

TEST_F(Swde, AReferenceThatFindsNothingEndsThePointsAndTheRestAreDescriptions)
{
    Import(File({Header, "RP,,G5PZG,a1,r1,11;", "P,G,1,2,;", "X;",
                 "RL,,L,1,1,11;", "GL;", "P,P,,a1;", "P,P,,brak;", "P,G,5,5,;", "D,G5IDT,D,T.9;", "GX;", "X;"}));
    const auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(lines.size(), 1u);
    ExpectVertices(lines[0], {{1, 2}});
    const auto texts = ObjectsOf<T_Text>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Text, QStringLiteral("9 "));
    EXPECT_EQ(lines[0]->Name, QStringLiteral("9 "));
}

// A hole ("K,-;") is a line of its own with every point of its ring,
// whether it follows the outline's "GX;" or stands inside its "GL;" ...
// "GX;"; a second hole is a third line.
TEST_F(Swde, SwdeHoleIsALineOfItsOwn)
{
    const std::vector<std::pair<double, double>> outline = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    const std::vector<std::pair<double, double>> hole = {{2, 2}, {2, 4}, {4, 4}, {4, 2}, {2, 2}};
    const std::vector<std::pair<double, double>> second = {{6, 6}, {6, 8}, {8, 8}, {6, 6}};
    struct Case {
        const char* name;
        QStringList lines;
        int holes;
    } cases[] = {
        {"after the outline",
         {"RO,,G5BUD,1,1,11;", "GL;", "P,G,0,0,;", "P,G,0,10,;", "P,G,10,10,;", "P,G,10,0,;", "PZ;", "GX;", "K,-;",
          "GL;", "P,G,2,2,;", "P,G,2,4,;", "P,G,4,4,;", "P,G,4,2,;", "PZ;", "GX;", "D,G5IDK,D,a.b.7;", "X;"},
         1},
        {"inside the outline's GL",
         {"RO,,G5BUD,1,1,11;", "GL;", "P,G,0,0,;", "P,G,0,10,;", "P,G,10,10,;", "P,G,10,0,;", "P,G,0,0,;", "K,-;",
          "P,G,2,2,;", "P,G,2,4,;", "P,G,4,4,;", "P,G,4,2,;", "P,G,2,2,;", "GX;", "D,G5IDK,D,a.b.7;", "X;"},
         1},
        {"two holes inside",
         {"RO,,G5BUD,1,1,11;", "GL;", "P,G,0,0,;", "P,G,0,10,;", "P,G,10,10,;", "P,G,10,0,;", "P,G,0,0,;", "K,-;",
          "P,G,2,2,;", "P,G,2,4,;", "P,G,4,4,;", "P,G,4,2,;", "P,G,2,2,;", "K,-;", "P,G,6,6,;", "P,G,6,8,;",
          "P,G,8,8,;", "P,G,6,6,;", "GX;", "D,G5IDK,D,a.b.7;", "X;"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapObjects->RemoveList();
        QStringList file = {Header};
        file += c.lines;
        Import(File(file));
        const auto lines = ObjectsOf<T_Line>();
        ASSERT_EQ(lines.size(), std::size_t(1 + c.holes));
        ExpectVertices(lines[0], outline);
        ExpectVertices(lines[1], hole);
        if (c.holes > 1)
            ExpectVertices(lines[2], second);
        for (const T_Line* l : lines) {
            EXPECT_EQ(l->LayerNumber, lines[0]->LayerNumber);
            EXPECT_EQ(l->LineCode, lines[0]->LineCode);
        }
        EXPECT_EQ(LayerNameByNumber(lines[1]->LayerNumber), QStringLiteral("G5BUD"));
        // The descriptions after the rings are still read, at the mean of
        // the outline's points.
        const auto texts = ObjectsOf<T_Text>();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->Text, QStringLiteral("7 "));
    }
}

TEST_F(Swde, DescriptionsBecomeTextsAndTheLinesName)
{
    Import(File({Header, "RL,,G5DZE,5,5,11;", "GL;", "P,G,0,0,;", "P,G,2,4,;", "GX;",
                 "D,G5IDK,D,ab.cd.12;", "D,G5OZU,D,Łąk;", "D,G5OZK,D,K2;", "D,G5IDT,D,x.T3;", "D,G5OFU,D,F4;",
                 "D,G5IDD,D,a.b.777;",
                 // After G5IDD nothing more of the record is read.
                 "D,G5IDK,D,za.pozno;", "X;"}));
    const auto texts = ObjectsOf<T_Text>();
    ASSERT_EQ(texts.size(), 3u);
    const QString expected[][2] = {{"777", "G5IDD"}, {"12 ŁąkK2", "G5IDK"}, {"T3 F4", "G5IDT"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(texts[std::size_t(i)]->Text, expected[i][0]);
        EXPECT_EQ(LayerNameByNumber(texts[std::size_t(i)]->LayerNumber), expected[i][1]);
        EXPECT_DOUBLE_EQ(texts[std::size_t(i)]->X, 1);
        EXPECT_DOUBLE_EQ(texts[std::size_t(i)]->Y, 2);
        T_Layer* layer = LayerByNumber(texts[std::size_t(i)]->LayerNumber);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->Color, TColor(0));
    }
    const auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->Name, QStringLiteral("12 ŁąkK2"));
}

TEST_F(Swde, ARecordWithoutPointsHasItsTextsAtTheOrigin)
{
    Import(File({Header, "RL,,G5X,1,1,11;", "GL;", "GX;", "D,G5IDK,D,n;", "X;"}));
    const auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->Count(), 0);
    const auto texts = ObjectsOf<T_Text>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_DOUBLE_EQ(texts[0]->X, 0);
    EXPECT_DOUBLE_EQ(texts[0]->Y, 0);
}

TEST_F(Swde, ARingStartDoesNotOutliveItsImport)
{
    const QString first = File({Header, "RL,,A,1,1,11;", "GL;", "P,G,10,20,;", "GX;", "X;"}, QStringLiteral("a.swd"));
    // A "PZ;" before any ring of its file.
    const QString second = File({Header, "RL,,B,1,1,11;", "P,G,1,2,;", "PZ;", "GX;", "X;"}, QStringLiteral("b.swd"));
    Import(second);
    ASSERT_EQ(ObjectsOf<T_Line>().size(), 1u);
    ExpectVertices(ObjectsOf<T_Line>()[0], {{1, 2}, {0, 0}});
    Import(first);
    Import(second);
    const auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(lines.size(), 3u);
    ExpectVertices(lines[2], {{1, 2}, {0, 0}});
}

// A closed line goes out with its closing vertex and "PZ;" and comes back
// with the closing vertex once, however long it is; a file of another
// program whose ring ends on a point other than its first is still closed
// by its "PZ;".
TEST_F(Swde, SwdeClosingOnce)
{
    auto* square = new T_Line(0, 0, 0, clBlack, 0, 1.3);
    for (auto [x, y] : {std::pair{0., 0.}, {0., 10.}, {10., 10.}, {10., 0.}, {0., 0.}})
        square->AddPoint(x, y);
    MapObjects->Add(square);
    auto* ring = new T_Line(0, 0, 0, clBlack, 0, 1.3);
    for (int i = 0; i < 130; ++i)
        ring->AddPoint(100 + 20 * std::cos(i * 2 * M_PI / 130), 100 + 20 * std::sin(i * 2 * M_PI / 130));
    ring->AddPoint(ring->GetPoint(0).X, ring->GetPoint(0).Y);
    MapObjects->Add(ring);
    const QString path = Export();
    EXPECT_EQ(Bytes(path).count("PZ;"), 2);
    MapObjects->RemoveList();
    Import(path);
    auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(lines.size(), 2u);
    ExpectVertices(lines[0], {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    EXPECT_EQ(lines[1]->Count(), 131);
    EXPECT_TRUE(lines[1]->Closed());

    const struct {
        const char* name;
        QStringList points;
        std::vector<std::pair<double, double>> vertices;
    } cases[] = {
        {"ends elsewhere: closed by the PZ",
         {"P,G,0,0,;", "P,G,0,5,;", "P,G,5,5,;", "PZ;"},
         {{0, 0}, {0, 5}, {5, 5}, {0, 0}}},
        {"ends on its first point: not closed again",
         {"P,G,0,0,;", "P,G,0,5,;", "P,G,5,5,;", "P,G,0,0,;", "PZ;"},
         {{0, 0}, {0, 5}, {5, 5}, {0, 0}}},
        {"ends a millimetre off its first point: closed by the PZ",
         {"P,G,0,0,;", "P,G,0,5,;", "P,G,5,5,;", "P,G,0.001,0,;", "PZ;"},
         {{0, 0}, {0, 5}, {5, 5}, {0.001, 0}, {0, 0}}},
        {"passes its first point on the way: closed by the PZ",
         {"P,G,0,0,;", "P,G,0,5,;", "P,G,0,0,;", "P,G,5,5,;", "PZ;"},
         {{0, 0}, {0, 5}, {0, 0}, {5, 5}, {0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapObjects->RemoveList();
        Import(File(QStringList{Header, "RO,,G5DZE,1,1,11;", "GL;", "K,+;"} + c.points + QStringList{"GX;", "X;"}));
        lines = ObjectsOf<T_Line>();
        ASSERT_EQ(lines.size(), 1u);
        ExpectVertices(lines[0], c.vertices);
    }
}

// A record ends at an end record ("X;", "GX;": a code without fields) and
// descriptions at "XC,", never at a value that holds them: a point
// numbered 201X, descriptions ending in "X;" or holding "XC," or "K,-;"
// are read, and what follows them in the record too.
TEST_F(Swde, SwdeValueEndingInX)
{
    const struct {
        const char* name;
        QStringList records;
        QStringList points;   // numbers of the free points
        int lines;            // lines made
        QStringList texts;    // their texts in the map's order
    } cases[] = {
        {"a point numbered 201X",
         {"RP,,G5PZG,a1,r1,11;", "P,G,100.000,200.000,5.000;", "D,G5NRP,D,201X;", "X;",
          "RP,,G5PZG,a2,r2,11;", "P,G,110.000,200.000,;", "D,G5NRP,D,7;", "X;"},
         {"201X", "7"}, 0, {}},
        {"point numbers that end in GX; and SX;",
         {"RP,,G5PZG,a1,r1,11;", "P,G,100.000,200.000,5.000;", "D,G5NRP,D,12GX;", "X;",
          "RP,,G5PZG,a2,r2,11;", "P,G,110.000,200.000,;", "D, G5NRP, D, 1.SX;", "X;"},
         {"12GX", "SX"}, 0, {}},
        {"descriptions ending in X; and holding XC, and K,-;",
         {"RL,,G5DZE,5,5,11;", "GL;", "P,G,0,0,;", "P,G,2,4,;", "GX;", "D,G5IDK,D,ab.12X;", "D,G5OZU,D,aXC,b;",
          "D,G5IDT,D,x.K,-;", "D,G5OFU,D,F4;", "X;"},
         {}, 1, {"12X aXC", "K F4"}},
        {"the end records themselves, with blanks",
         {"RL,,G5DZE,5,5,11;", "GL;", "P,G,0,0,;", "P,G,2,4,;", " G X ; ", "D,G5IDK,D,7;", "XC,1,2;",
          "D,G5IDT,D,8;", " X;"},
         {}, 1, {"7 "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapObjects->RemoveList();
        Import(File(QStringList{Header} + c.records));
        QStringList numbers;
        for (const T_Free_Point* p : ObjectsOf<T_Free_Point>())
            numbers << p->Number;
        EXPECT_EQ(numbers, c.points);
        EXPECT_EQ(int(ObjectsOf<T_Line>().size()), c.lines);
        QStringList texts;
        for (const T_Text* t : ObjectsOf<T_Text>())
            texts << t->Text;
        EXPECT_EQ(texts, c.texts);
    }
    // What the export writes of such a number reads back.
    MapObjects->RemoveList();
    MapObjects->Add(new T_Free_Point(QStringLiteral("201X"), 5000, 3000, 1, QString(), 0, clBlack));
    MapObjects->Add(new T_Free_Point(QStringLiteral("202"), 5001, 3001, 2, QString(), 0, clBlack));
    const QString path = Export();
    MapObjects->RemoveList();
    Import(path);
    const auto points = ObjectsOf<T_Free_Point>();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0]->Number, QStringLiteral("201X"));
    EXPECT_DOUBLE_EQ(points[0]->Height, 1);
    EXPECT_EQ(points[1]->Number, QStringLiteral("202"));
}

TEST_F(Swde, CodesGoThroughTheRecodeTablesInForce)
{
    SymbolList().Append(QStringLiteral("G5PZG"), QStringLiteral("K117"));
    LineList().Append(QStringLiteral("G5DZE"), QStringLiteral("25"));
    SampleMap();
    const QString path = Export();
    MapObjects->RemoveList();
    Import(path);
    EXPECT_EQ(ObjectsOf<T_Free_Point>().at(0)->Code, QStringLiteral("K117"));
    EXPECT_EQ(ObjectsOf<T_Line>().at(0)->LineCode, 25);
    // The layer keeps the object class.
    EXPECT_EQ(LayerNameByNumber(ObjectsOf<T_Line>().at(0)->LayerNumber), QStringLiteral("G5DZE"));
}

TEST_F(Swde, OneUndoRemovesTheWholeImport)
{
    UndoList->Clear();
    Import(Golden("points_lines.swd"));
    EXPECT_EQ(MapObjects->Count(), 5);
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 0);
}

TEST_F(Swde, AFileThatCannotBeOpenedIsTold)
{
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("Nie można otworzyć pliku"));
    ScopedPrompt scope(prompt);
    EXPECT_FALSE(ImportSwde(home->File(QStringLiteral("brak.swd"))));
    EXPECT_TRUE(prompt.Done());
    EXPECT_EQ(MapObjects->Count(), 0);
}

TEST_F(Swde, ALineTooLongToReadIsToldAndWhatCameBeforeStays)
{
    const QString path = File({Header, "RP,,G5PZG,a1,r1,11;", "P,G,1,2,;", "D,G5NRP,D,1;", "X;",
                               QStringLiteral("D,G5IDK,D,") + QString(1100000, QLatin1Char('x')),
                               "RP,,G5PZG,a2,r2,11;", "P,G,3,4,;", "D,G5NRP,D,2;", "X;"});
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("ma zbyt długą linię"));
    {
        ScopedPrompt scope(prompt);
        EXPECT_TRUE(ImportSwde(path));
    }
    EXPECT_TRUE(prompt.Done());
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(ObjectsOf<T_Free_Point>().size(), 1u);
    EXPECT_EQ(ObjectsOf<T_Free_Point>()[0]->Number, QStringLiteral("1"));
}

TEST(SwdeText, TextAfterLastDot)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"a.b.c", "c"}, {"abc", "abc"}, {"ab.", "ab."}, {"a.b.", "b."}, {".", "."}, {"", ""}, {".x", "x"}};
    for (const auto& c : cases)
        EXPECT_EQ(TextAfterLastDot(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}
