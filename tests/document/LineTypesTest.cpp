// The line-type catalogue: loading the shipped line tables (checked against
// their text sources) with the fall-back table, look-ups with repeated
// codes, the previews, and the [LINES] section of map files and of maps
// being inserted.
#include "document/Globals.h"
#include "document/tables/ParadoxTable.h"
#include "document/io/TextFile.h"
#include "document/Tltlist.h"
#include "document/render/LineStyle.h"
#include "document/render/View.h"
#include "platform/Cp1250.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

namespace {

// Equality is defaulted, so it compares code, name and pattern together. Vectors of rows can then
// be compared whole, which also checks the order of entries and any repeated codes.
struct Row {
    int code;
    QString name, desc;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Row; without it a failed comparison would print raw bytes. The brackets make an empty pattern
// visible as [].
void PrintTo(const Row& r, std::ostream* os)
{
    *os << r.code << " " << r.name.toStdString() << " [" << r.desc.toStdString() << "]";
}

// The records of a table's UTF-8 text source (tab-separated, '#' comments,
// a header line of field names first).
std::vector<Row> SourceRows(const QString& name)
{
    QFile f(SourcePath(QStringLiteral("data/LINIE/") + name + QStringLiteral(".txt")));
    // An ASSERT_ macro cannot be used in a function that returns a value, so a source that will
    // not open is reported here and the function goes on to return no rows.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    std::vector<Row> rows;
    bool header = true;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (header) {
            // The columns below are taken by position, so the header is checked first: a reordered
            // source fails here instead of giving swapped names and patterns.
            EXPECT_EQ(line, QStringLiteral("Code:S\tName:A255\tDesc:A255"));
            header = false;
            continue;
        }
        const QStringList v = line.split(QLatin1Char('\t'));
        // value() gives an empty string for a column that is not there, so a row that stops after
        // the name gets an empty pattern.
        rows.push_back({v.value(0).toInt(), v.value(1), v.value(2)});
    }
    return rows;
}

// Copies the catalogue in its own order, to be compared with SourceRows or with rows written out
// by hand.
std::vector<Row> Rows(const T_Line_Type_List& list)
{
    std::vector<Row> rows;
    for (const T_Line_Type* t : list)
        rows.push_back({t->Code, t->Name, t->Desc});
    return rows;
}

// Sets up a home folder holding the shipped tables for each test. Tests may delete its LINIE
// folder or create tables in it, so they should reach it through home and not through the source
// tree.
class LineTypesTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        home->CopyShippedData();
    }
    void TearDown() override
    {
        // Zeroed after each test, so that a remainder left by drawing previews cannot carry over
        // into the next one.
        PatternRemainder = 0;
        GlobalStateTest::TearDown();
    }
    // Reads a section from text lines (CR LF added).
    static bool ReadSection(T_Line_Type_List& list, const QStringList& lines, bool cut = false,
                            QString* next = nullptr)
    {
        // The text is encoded as Windows-1250 so that Polish letters reach the reader as they
        // would from a map file. The data must be set before the buffer is opened, because QBuffer
        // ignores setData while it is open.
        QBuffer buffer;
        buffer.setData(cp1250::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        buffer.open(QIODevice::ReadOnly);
        TTextFile f(&buffer);
        const bool ok = cut ? list.SerializeCut(f, false) : list.Serialize(f, false);
        // Taking one more line from the same reader shows exactly where the section reader
        // stopped.
        if (next)
            f.ReadLine(*next);
        return ok;
    }
};

TEST_F(LineTypesTest, LoadsTheShippedTablesAsTheirSources)
{
    for (const QString name : {"LK1", "lrm500", "lrm1000", "lrm2000", "lrm5000"}) {
        SCOPED_TRACE(name.toStdString());
        // Load appends, so without this each table would be compared together with the ones loaded
        // before it.
        LineTypes->RemoveList();
        QString error;
        ASSERT_TRUE(LineTypes->Load(name + QStringLiteral(".DB"), &error)) << error.toStdString();
        const std::vector<Row> expected = SourceRows(name);
        // Guards the comparison below: an empty source and an empty catalogue would also be equal.
        ASSERT_GT(expected.size(), 100u);
        EXPECT_EQ(Rows(*LineTypes), expected);
    }
    // Letter case and the missing extension do not matter; Load appends.
    const int before = LineTypes->Count();
    ASSERT_TRUE(LineTypes->Load(QStringLiteral("LRM500")));
    // The list still holds lrm5000 from the last pass of the loop, so the count doubles only as
    // long as lrm500 has the same number of records.
    EXPECT_EQ(LineTypes->Count(), 2 * before);
}

TEST_F(LineTypesTest, FallsBackToLk1)
{
    // A table name that is not among the shipped ones still loads successfully, with the content
    // of LK1.
    ASSERT_TRUE(LineTypes->Load(QStringLiteral("lrm750.DB")));
    EXPECT_EQ(Rows(*LineTypes), SourceRows(QStringLiteral("LK1")));

    // Without any table the catalogue keeps what it had.
    QDir(home->File(QStringLiteral("LINIE"))).removeRecursively();
    LineTypes->RemoveList();
    // This one entry shows that a failed load neither clears the catalogue nor adds to it.
    LineTypes->Add(new T_Line_Type(5, QStringLiteral("a"), QStringLiteral("1 -1")));
    QString error;
    EXPECT_FALSE(LineTypes->Load(QStringLiteral("LK1.DB"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(LineTypes->Count(), 1);
}

TEST_F(LineTypesTest, RepeatedCodesLoadAndTheFirstAnswers)
{
    // Code is created as the last column here, while the shipped tables have it first, so the load
    // passes only if fields are found by name and not by position.
    ParadoxTable t;
    ASSERT_TRUE(t.Create(home->File(QStringLiteral("LINIE")), QStringLiteral("Dup.DB"),
                         {{QStringLiteral("Name"), ParadoxTable::Alpha, 255},
                          {QStringLiteral("Desc"), ParadoxTable::Alpha, 255},
                          {QStringLiteral("Code"), ParadoxTable::Short, 0}}))
        << t.ErrorText().toStdString();
    t.BeginBatch();
    t.Append({{QStringLiteral("Code"), 5}, {QStringLiteral("Name"), QStringLiteral("pierwsza")},
              {QStringLiteral("Desc"), QStringLiteral("10 -5")}});
    t.Append({{QStringLiteral("Code"), 5}, {QStringLiteral("Name"), QStringLiteral("druga")},
              {QStringLiteral("Desc"), QStringLiteral("20 -5")}});
    // Desc is left out, so the field stays blank; it must load as an empty pattern.
    t.Append({{QStringLiteral("Code"), 6}, {QStringLiteral("Name"), QStringLiteral("żółta")}});
    ASSERT_TRUE(t.EndBatch());
    t.Close();

    ASSERT_TRUE(LineTypes->Load(QStringLiteral("dup")));
    // Both records with code 5 are kept as separate entries; only the look-ups by code settle on
    // the first.
    ASSERT_EQ(LineTypes->Count(), 3);
    QString desc = QStringLiteral("untouched");
    EXPECT_TRUE(LineTypes->GetDescription(5, desc));
    EXPECT_EQ(desc, QStringLiteral("10 -5"));
    EXPECT_EQ(LineTypes->GetComment(5), QStringLiteral("pierwsza"));
    EXPECT_TRUE(LineTypes->GetDescription(6, desc));
    EXPECT_EQ(desc, QString());
    EXPECT_EQ(LineTypes->GetComment(6), QStringLiteral("żółta"));
    // Set again because the look-up of code 6 emptied it. The return value is what tells a known
    // code with an empty pattern from an unknown code, which leaves the string alone.
    desc = QStringLiteral("untouched");
    EXPECT_FALSE(LineTypes->GetDescription(99, desc));
    EXPECT_EQ(desc, QStringLiteral("untouched"));
    EXPECT_EQ(LineTypes->GetComment(99), QString());
    EXPECT_EQ(LineTypes->FindLineType(5), LineTypes->GetItems(0));
    EXPECT_EQ(LineTypes->FindLineType(99), nullptr);
    // The index equal to the count is already out of range and gives null.
    EXPECT_EQ(LineTypes->GetItems(3), nullptr);
}

TEST_F(LineTypesTest, PreviewsOnePerType)
{
    LineTypes->FillBitmaps();
    EXPECT_TRUE(LineTypeBitmaps.isEmpty());

    // A tenth of a millimetre per pixel: the 0.13 mm pen is one pixel and a
    // pattern unit is a pixel.
    MapViewport->PixelSizeX = MapViewport->PixelSizeY = 0.0001;
    LineTypes->Add(new T_Line_Type(1, QStringLiteral("ciągła"), QString()));
    LineTypes->Add(new T_Line_Type(2, QStringLiteral("długa"), QStringLiteral("60 -60")));
    LineTypes->Add(new T_Line_Type(3, QStringLiteral("krótka"), QStringLiteral("10 -5")));
    LineTypes->Add(new T_Line_Type(4, QStringLiteral("zła"), QStringLiteral("20 x")));
    LineTypes->FillBitmaps();
    ASSERT_EQ(LineTypeBitmaps.size(), 4);
    // Turns pixel row 7, at the middle height of the 14-pixel preview, into text with '#' for
    // anything not white.
    const auto row = [](const QImage& img) {
        std::string s;
        for (int x = 0; x < img.width(); ++x)
            s += img.pixelColor(x, 7) == QColor(Qt::white) ? '.' : '#';
        return s;
    };
    for (const QImage& img : LineTypeBitmaps) {
        EXPECT_EQ(img.size(), QSize(100, 14));
        EXPECT_EQ(img.pixelColor(50, 2), QColor(Qt::white));
    }
    EXPECT_EQ(row(LineTypeBitmaps[0]), std::string(100, '#'));
    // The end pixel of the first dash is drawn too, so 60 units cover pixels 0 to 60, which is 61.
    // The gap of 60 would run past the right edge, so the image ends inside it.
    EXPECT_EQ(row(LineTypeBitmaps[1]), std::string(61, '#') + std::string(39, '.'));
    // The preview after one that ended inside a gap starts with its own
    // first dash.
    std::string shortDashes;
    // The first dash covers pixels 0 to 10 and the gap 11 to 15. From 16 on the pattern repeats
    // every 15 pixels: 16 to 25 dark, 26 to 30 white, 31 to 40 dark.
    for (int x = 0; x < 100; ++x)
        shortDashes += x < 11 || (x >= 16 && (x - 16) % 15 < 10) ? '#' : '.';
    EXPECT_EQ(row(LineTypeBitmaps[2]), shortDashes);
    // A word that is no number ends the preview there.
    EXPECT_EQ(row(LineTypeBitmaps[3]), std::string(21, '#') + std::string(79, '.'));

    LineTypes->RemoveList();
    LineTypes->FillBitmaps();
    EXPECT_TRUE(LineTypeBitmaps.isEmpty());
}

TEST_F(LineTypesTest, SectionRoundTrip)
{
    T_Line_Type_List list;
    list.Add(new T_Line_Type(1142, QStringLiteral("Linia ciągła (podstawa)"), QString()));
    list.Add(new T_Line_Type(2, QStringLiteral("Przerywana"), QStringLiteral("10 -5")));
    list.Add(new T_Line_Type(-7, QStringLiteral("Ujemny kod"), QStringLiteral("1 -1 3")));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TTextFile f(&buffer);
    ASSERT_TRUE(list.Serialize(f, true));
    const QStringList lines = cp1250::decode(buffer.data()).split(QStringLiteral("\r\n"));
    // A record is always four lines, so an empty pattern is written as an empty line. The last
    // empty string comes from splitting after the final line end.
    EXPECT_EQ(lines, QStringList({"[LINES]", "[Line]", "1142", "Linia ciągła (podstawa)", "", "[Line]", "2",
                                  "Przerywana", "10 -5", "[Line]", "-7", "Ujemny kod", "1 -1 3", ""}));

    // Read back as a map's section (the tag read by the map reader).
    QStringList section = lines.mid(1, lines.size() - 2);
    // The mid() call drops the [LINES] tag and the empty string at the end. The tag added here
    // closes the section, and the "2" after it shows that just one line beyond the records was
    // consumed.
    section << QStringLiteral("[OBJECTS]") << QStringLiteral("2");
    QString next;
    ASSERT_TRUE(ReadSection(*LineTypes, section, false, &next));
    EXPECT_EQ(Rows(*LineTypes), Rows(list));
    EXPECT_EQ(next, QStringLiteral("2")); // "[OBJECTS]" consumed
}

TEST_F(LineTypesTest, ReadingASectionMergesIntoTheCatalogue)
{
    // Code 1 is also in LK1, while 99999 does not fit the table's 16-bit Code field and so can
    // only come from the file.
    const QStringList file = {"[Line]", "1", "z pliku", "5 -5", "[Line]", "99999", "własna", "3 -3", "[OBJECTS]"};
    // Without the refresh the catalogue is the file's.
    ASSERT_TRUE(ReadSection(*LineTypes, file));
    EXPECT_EQ(Rows(*LineTypes), (std::vector<Row>{{1, "z pliku", "5 -5"}, {99999, "własna", "3 -3"}}));

    // With it, lk1 first, then the file's types whose codes lk1 lacks.
    LineTypes->RemoveList();
    Cfg.RefreshSymbols = true;
    ASSERT_TRUE(ReadSection(*LineTypes, file));
    std::vector<Row> expected = SourceRows(QStringLiteral("LK1"));
    expected.push_back({99999, "własna", "3 -3"});
    EXPECT_EQ(Rows(*LineTypes), expected);
    // Switched off before the cases below, whose counts expect only the types in the section
    // itself.
    Cfg.RefreshSymbols = false;

    // The count is checked for failed reads as well: complete records read before the failure stay
    // in the list, and an unfinished one is not added.
    struct Case {
        const char* what;
        QStringList lines;
        bool ok;
        int count;
    };
    const std::vector<Case> cases = {
        {"no line types", {"[OBJECTS]"}, true, 0},
        {"lines between records are skipped", {"[Line]", "4", "a", "", "junk", "", "[Line]", "5", "b", "", "[OBJECTS]"}, true, 2},
        {"the code's line may go on", {"[Line]", "  12 reszta", "a", "", "[OBJECTS]"}, true, 1},
        {"blank lines before the code", {"[Line]", "", "12", "a", "", "[OBJECTS]"}, true, 1},
        {"a code that is no number", {"[Line]", "12abc", "a", "", "[OBJECTS]"}, false, 0},
        {"end of file inside the section", {"[Line]", "4", "a", "", "[Line]", "5", "b", ""}, false, 2},
        {"end of file inside a record", {"[Line]", "4", "a"}, false, 0},
        {"a repeated code keeps the first", {"[Line]", "4", "a", "", "[Line]", "4", "b", "", "[OBJECTS]"}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        T_Line_Type_List list;
        EXPECT_EQ(ReadSection(list, c.lines), c.ok);
        EXPECT_EQ(list.Count(), c.count);
    }
}

TEST_F(LineTypesTest, InsertedMapReplacesOnlyWithOverrideCut)
{
    // Code 2 clashes with an entry already in the catalogue and code 9 is new, so one section
    // covers both outcomes.
    const QStringList inserted = {"[Line]", "2", "nowa", "7 -7", "[Line]", "9", "dziewiąta", "", "[SYMBOLS]", "x"};
    for (const bool override : {false, true}) {
        SCOPED_TRACE(override);
        // The catalogue is rebuilt on each pass, since the read before has already changed it.
        LineTypes->RemoveList();
        LineTypes->Add(new T_Line_Type(1, QStringLiteral("jeden"), QStringLiteral("1 -1")));
        LineTypes->Add(new T_Line_Type(2, QStringLiteral("stara"), QStringLiteral("2 -2")));
        LineTypes->Add(new T_Line_Type(3, QStringLiteral("trzy"), QStringLiteral("3 -3")));
        LineTypes->OverrideCut = override;
        QString next;
        ASSERT_TRUE(ReadSection(*LineTypes, inserted, true, &next));
        EXPECT_EQ(next, QStringLiteral("x")); // the line after the section's end
        if (override) {
            // The replaced type moves to the end.
            EXPECT_EQ(Rows(*LineTypes), (std::vector<Row>{{1, "jeden", "1 -1"}, {3, "trzy", "3 -3"},
                                                          {2, "nowa", "7 -7"}, {9, "dziewiąta", ""}}));
        } else {
            // Without the override the old entry for code 2 keeps its place and its pattern, and
            // only code 9 is added.
            EXPECT_EQ(Rows(*LineTypes), (std::vector<Row>{{1, "jeden", "1 -1"}, {2, "stara", "2 -2"},
                                                          {3, "trzy", "3 -3"}, {9, "dziewiąta", ""}}));
        }
    }
    LineTypes->OverrideCut = false;
    QBuffer buffer;
    TTextFile f(&buffer);
    EXPECT_TRUE(LineTypes->SerializeCut(f, true)); // writing does nothing
    EXPECT_TRUE(buffer.data().isEmpty());
}

} // namespace
