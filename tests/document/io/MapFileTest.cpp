#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/io/Storage.h"
#include "document/objects/TBlocks.h"
#include "document/io/TextFile.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tltlist.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/render/View.h"
#include "platform/AppPaths.h"
#include "platform/DecimalSeparator.h"
#include "platform/IniFile.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"
#include "document/DocumentFixtures.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <map>
#include <sys/resource.h>

namespace {

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Object counts per type tag of a list.
std::map<int, int> CountByTag(const T_Object_List& list)
{
    std::map<int, int> counts;
    for (const T_Node* node : list)
        ++counts[node->TypeTag()];
    return counts;
}

std::vector<int> NodeIds(const T_Object_List& list)
{
    std::vector<int> ids;
    for (const T_Node* node : list)
        ids.push_back(node->NodeID);
    return ids;
}

// The hooks a test fills are emptied again afterwards.
class HookGuard {
public:
    HookGuard() = default;
    ~HookGuard() { DocumentHooks() = TDocumentHooks{}; }
};

class MapFileTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        SaveFaultForTests = nullptr;
    }
    void TearDown() override
    {
        SaveFaultForTests = nullptr;
        GlobalStateTest::TearDown();
    }

    QString Temp(const QString& name) const { return dir.filePath(name); }

    // Loads a fixture as the open map; no message may appear.
    void Open(const QString& path)
    {
        ScriptedPrompt prompt;
        ScopedPrompt scoped(prompt);
        ASSERT_TRUE(LoadMapFile(path)) << prompt.Shown().join(QStringLiteral(" | ")).toStdString();
    }

    // Saves the open map and returns the bytes written.
    QByteArray Save(int version = MapFileVersion)
    {
        const QString path = Temp(QStringLiteral("saved_%1.tvd").arg(++saves));
        ScriptedPrompt prompt;
        ScopedPrompt scoped(prompt);
        EXPECT_TRUE(SaveMapFile(path, version));
        EXPECT_TRUE(prompt.Shown().isEmpty()) << prompt.Shown().join(QStringLiteral(" | ")).toStdString();
        return ReadBytes(path);
    }

    QTemporaryDir dir;
    int saves = 0;
};

T_Line* NewLine(double x, double y, std::initializer_list<std::pair<double, double>> vertices, unsigned layer = 0)
{
    auto* line = new T_Line(x, y, layer, 0, 0, 1.3);
    for (const auto& [vx, vy] : vertices)
        line->AddPoint(x + vx, y + vy);
    return line;
}

} // namespace

TEST_F(MapFileTest, ReadsEveryVersion)
{
    struct Case {
        const char* file;
        int version;
        int scale;
        double minxv;
        bool window; // the file's window is taken
        double windowMinX;
        const char* tableDir; // nullptr: no folder line
        int system; // -1: no coordinate system line
        int layers, blocks, symbols, lineTypes, lines;
        int firstLayerNumber;
        bool firstLayerVisible, firstLayerFrozen;
        const char* firstLayerFont;
        int firstLineCode;
        int firstLineVertices;
    };
    const Case cases[] = {
        {"map_v30.tvd", 30, 500, 0, false, 0, nullptr, -1, 1, 0, 1, 1, 2, 1, true, false, "Arial", 3540, 2},
        {"map_v40.tvd", 40, 2000, 100, true, 150, "C:\\ZENTRIX\\OB1", -1, 2, 0, 0, 0, 1, 3, false, true,
         "Arial", 3540, 2},
        {"map_v45.tvd", 45, 500, 0, true, 10, "", 3, 0, 0, 0, 0, 2, 0, true, false, "", 5, 2},
        {"map_v50.tvd", 50, 1000, 5600000, true, 5600100.25, "/dane/obiekty/Kraków", 7, 3, 2, 2, 2, 4, 1, true,
         false, "Times New Roman", 0, 5},
        {"map_v60.tvd", 60, 1000, 5600000, true, 5600100.25, "/dane/obiekty/Kraków", 7, 3, 2, 2, 2, 4, 1, true,
         false, "Times New Roman", 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        InitGlobalState();
        HookGuard hooks;
        QStringList tableDirs;
        DocumentHooks().SetPointTableDir = [&](const QString& d) { tableDirs << d; };
        Open(Fixture(QString::fromLatin1(c.file)));
        EXPECT_EQ(MapReadVersion, c.version);
        EXPECT_EQ(MapViewport->Scale, c.scale);
        EXPECT_EQ(MapViewport->minxv, c.minxv);
        EXPECT_EQ(MapViewport->minx, c.window ? c.windowMinX : 0.0);
        EXPECT_EQ(tableDirs, c.tableDir ? QStringList{QString::fromUtf8(c.tableDir)} : QStringList{});
        EXPECT_EQ(Cfg.Strefa65, c.system < 0 ? 0 : c.system);
        EXPECT_EQ(MapLayers->Count(), c.layers);
        EXPECT_EQ(MapBlocks->Count(), c.blocks);
        EXPECT_EQ(SymbolTypes->Count(), c.symbols);
        EXPECT_EQ(LineTypes->Count(), c.lineTypes);
        EXPECT_EQ(MapObjects->Count(), c.lines);
        EXPECT_EQ(CountByTag(*MapObjects)[otLine], c.lines);
        if (c.layers > 0) {
            const T_Layer* first = MapLayers->Items(0);
            EXPECT_EQ(first->Number, unsigned(c.firstLayerNumber));
            EXPECT_EQ(first->Showed(), c.firstLayerVisible);
            EXPECT_EQ(first->Freezed, c.firstLayerFrozen);
            EXPECT_EQ(first->LayerFont.Name, QString::fromLatin1(c.firstLayerFont));
        }
        const auto* line = dynamic_cast<const T_Line*>(MapObjects->GetItems(0));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->LineCode, c.firstLineCode);
        EXPECT_EQ(line->Count(), c.firstLineVertices);
    }
}

TEST_F(MapFileTest, VersionDetailsOfTheRecords)
{
    Open(Fixture(QStringLiteral("map_v30.tvd")));
    // Version 30 records have no identities: they get new ones. A line
    // without a height line keeps none.
    const auto* old = dynamic_cast<const T_Line*>(MapObjects->GetItems(1));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->Height(), double(T_Line::NoHeight));
    EXPECT_EQ(old->Count(), 3);
    EXPECT_EQ(old->X, 30);
    // Nor time stamps: they are stamped now (days since 1899; 45000 is
    // 2023), as an object made on the map is.
    for (const T_Node* node : *MapObjects)
        EXPECT_GT(node->NodeTime, 45000) << node->TypeTag();

    InitGlobalState();
    Open(Fixture(QStringLiteral("map_v40.tvd")));
    // A flags line that is no number hides the layer; layer fonts are not
    // read before version 50.
    EXPECT_FALSE(MapLayers->Items(1)->Showed());
    EXPECT_EQ(MapLayers->Items(0)->LayerFont.Size, 8);
    EXPECT_EQ(MapObjects->GetItems(0)->GroupIndex, 9);
    EXPECT_EQ(dynamic_cast<const T_Line*>(MapObjects->GetItems(0))->Name, "rzeka");

    InitGlobalState();
    Open(Fixture(QStringLiteral("map_v45.tvd")));
    EXPECT_EQ(MapObjects->GetItems(0)->NodeID, 4242);
    EXPECT_EQ(MapObjects->GetItems(0)->NodeTime, 40000.25);
    // A stored identity 0 is replaced.
    EXPECT_NE(MapObjects->GetItems(1)->NodeID, 0);

    InitGlobalState();
    Open(Fixture(QStringLiteral("map_v50.tvd")));
    const T_Layer* yellow = MapLayers->Items(2);
    EXPECT_EQ(yellow->Name, QString::fromUtf8("Ogrodzenia żółte\x1aZ"));
    EXPECT_EQ(yellow->Color, 0xFF00000Fu);
    EXPECT_TRUE(yellow->LayerFont.Italic);
    EXPECT_TRUE(yellow->LayerFont.StrikeOut);
    EXPECT_TRUE(MapLayers->Items(0)->HideBackground);
    EXPECT_TRUE(MapLayers->Items(1)->Freezed);
    const T_Block* well = MapBlocks->GetItems(0);
    EXPECT_EQ(well->Name, "STUDNIA");
    EXPECT_EQ(well->Description, QString::fromUtf8("studnia kręgowa"));
    EXPECT_EQ(well->xs, 105);
    EXPECT_EQ(well->Entities.size(), 2u);
    EXPECT_EQ(MapBlocks->GetItems(1)->BlockType, 3);
    QString desc;
    bool rotate = false;
    double width = 0;
    EXPECT_TRUE(SymbolTypes->GetDescription(QStringLiteral("pnn"), desc, rotate, width));
    EXPECT_TRUE(SymbolTypes->GetDescription(QStringLiteral("516"), desc, rotate, width));
    EXPECT_TRUE(rotate);
    EXPECT_EQ(width, 0.3);
}

// The program's own writer gives back exactly the bytes of a current file,
// also when the user's separator is ',' (then only the time stamps, which
// are written in that separator, change) and when the file came with LF
// line ends or without its last line end.
TEST_F(MapFileTest, RoundTripsByteForByte)
{
    const QByteArray v50 = FixtureBytes(QStringLiteral("map_v50.tvd"));
    ASSERT_FALSE(v50.isEmpty());
    Open(Fixture(QStringLiteral("map_v50.tvd")));
    EXPECT_EQ(Save(), v50);

    // Version 60 is read as 50 and written as 50.
    InitGlobalState();
    Open(Fixture(QStringLiteral("map_v60.tvd")));
    EXPECT_EQ(Save(), v50);

    QByteArray lf = v50;
    lf.replace("\r\n", "\n");
    lf.chop(1);
    const QString lfPath = Temp(QStringLiteral("lf.tvd"));
    ASSERT_TRUE(WriteBytes(lfPath, lf));
    InitGlobalState();
    Open(lfPath);
    EXPECT_EQ(Save(), v50);

    SeparatorGuard comma(QLatin1Char(','));
    InitGlobalState();
    Open(Fixture(QStringLiteral("map_v50.tvd")));
    const QByteArray withComma = Save();
    QString expected = QString::fromLatin1(v50);
    expected.replace(QRegularExpression(QStringLiteral("\\r\\n(\\d+)\\.(\\d{15})\\r\\n")),
                     QStringLiteral("\r\n\\1,\\2\r\n"));
    EXPECT_EQ(withComma, expected.toLatin1());
    EXPECT_NE(withComma, v50);
    const QString commaPath = Temp(QStringLiteral("comma.tvd"));
    ASSERT_TRUE(WriteBytes(commaPath, withComma));
    InitGlobalState();
    Open(commaPath);
    EXPECT_EQ(Save(), withComma);
    EXPECT_EQ(GetDecimalSeparator(), QLatin1Char(','));
}

TEST_F(MapFileTest, OldFormatCopyReadsBack)
{
    Open(Fixture(QStringLiteral("map_v50.tvd")));
    const QByteArray v30 = Save(30);
    EXPECT_TRUE(v30.startsWith("[PARAMETERS]\r\n1000\r\n"));
    EXPECT_FALSE(v30.contains("\r\n`\r\n"));
    const QString path = Temp(QStringLiteral("old.tvd"));
    ASSERT_TRUE(WriteBytes(path, v30));
    InitGlobalState();
    Open(path);
    EXPECT_EQ(MapReadVersion, 30);
    EXPECT_EQ(MapObjects->Count(), 4);
    EXPECT_EQ(MapLayers->Count(), 3);
    EXPECT_EQ(MapBlocks->Count(), 2);
    EXPECT_EQ(MapLayers->Items(1)->Number, 2u);
}

// Records the reader steps over: types no class reads, lines between a
// record's last field and its closing "~", a record with a bad value (the
// reader goes on after its "~" instead of taking its lines for type codes),
// a line without vertices (dropped once read) and a line with one vertex
// (kept, but not written).
TEST_F(MapFileTest, RecordsTheReaderStepsOver)
{
    T_Map_Document doc;
    ScriptedPrompt prompt;
    ScopedPrompt scoped(prompt);
    ASSERT_TRUE(ReadMapFile(Fixture(QStringLiteral("map_v50_records.tvd")), doc));
    EXPECT_EQ(NodeIds(*doc.Objects), (std::vector<int>{1, 3, 4, 5, 6}));
    // Types 9 and 11, the width that is no number and the text without
    // its fields; the lines without vertices were read, only to be dropped.
    EXPECT_EQ(doc.UnreadObjects, 4);
    const auto* lenient = dynamic_cast<const T_Line*>(doc.Objects->GetItems(2));
    ASSERT_TRUE(lenient);
    ASSERT_EQ(lenient->Count(), 2);
    EXPECT_EQ(lenient->Vertex(1).x, 1);

    InstallMapDocument(doc);
    EXPECT_EQ(NodeIds(*MapObjects), (std::vector<int>{1, 3, 4, 6}));
    const QByteArray saved = Save();
    EXPECT_EQ(saved.count("\r\n~\r\n"), 3);
}

// Objects on layers the map does not list go to layer 0 when the map is
// installed; the others keep theirs. Runs of one layer and changes between
// known and unknown ones in every order.
TEST_F(MapFileTest, ObjectsOnLayersTheMapLacksGoToLayerZero)
{
    MapLayers->Add(new T_Layer(1, QStringLiteral("a"), 0, 0, 1, 0, false));
    MapLayers->Add(new T_Layer(3, QStringLiteral("b"), 0, 0, 1, 0, false));
    const std::vector<unsigned> layers{3, 5, 5, 3, 3, 1, 7, 0, 3, 9, 9, 1, 5, 0, 0, 4};
    for (std::size_t i = 0; i < layers.size(); ++i) {
        auto* line = new T_Line(0, 0, layers[i], 0, 0, 1);
        line->AddPoint(double(i), 0);
        line->AddPoint(double(i), 1);
        MapObjects->Add(line);
    }
    const QString path = Temp(QStringLiteral("layers.tvd"));
    ASSERT_TRUE(WriteBytes(path, Save()));
    T_Map_Document doc;
    ASSERT_TRUE(ReadMapFile(path, doc));
    InstallMapDocument(doc);
    std::vector<unsigned> got;
    for (const T_Node* node : *MapObjects)
        got.push_back(node->LayerNumber);
    EXPECT_EQ(got, (std::vector<unsigned>{3, 0, 0, 3, 3, 1, 0, 0, 3, 0, 0, 1, 0, 0, 0, 0}));
}

namespace {

// Remembers, with every message, which object list was the open map then.
class WatchingPrompt : public ScriptedPrompt {
public:
    void Message(const QString& text, Kind kind) override
    {
        openMapAtMessage.push_back(MapObjects);
        ScriptedPrompt::Message(text, kind);
    }
    std::vector<const T_Object_List*> openMapAtMessage;
};

} // namespace

// A damaged map loads what can be read, but says how many object records
// were lost, and says it before the map replaces the open one. The fixture
// holds nine records: a free point whose layer is no number, a symbol
// whose Y is no number, a text whose font size is no number and a last
// line record cut off after its vertex count (said as the file's end).
TEST_F(MapFileTest, DamagedMapSaysHowManyRecordsWereLost)
{
    const T_Object_List* before = MapObjects;
    WatchingPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("Problem z czcionką"));
    prompt.ExpectMessage(QStringLiteral("Mapa jest uszkodzona: nie udało się odczytać 3 obiektów; plik kończy się "
                                        "przedwcześnie w linii 221, wewnątrz obiektu; odczytano 5 obiektów"));
    {
        ScopedPrompt scoped(prompt);
        ASSERT_TRUE(LoadMapFile(Fixture(QStringLiteral("map_v50_damaged.tvd"))));
    }
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(prompt.Done());
    ASSERT_EQ(prompt.openMapAtMessage.size(), 2u);
    EXPECT_EQ(prompt.openMapAtMessage[1], before);
    EXPECT_EQ(NodeIds(*MapObjects), (std::vector<int>{11, 12, 14, 16, 18}));

    // The same map whole: nothing to say.
    ScriptedPrompt quiet;
    {
        ScopedPrompt scoped(quiet);
        ASSERT_TRUE(LoadMapFile(Fixture(QStringLiteral("map_v50_undamaged.tvd"))));
    }
    EXPECT_TRUE(quiet.Shown().isEmpty()) << quiet.Shown().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(MapObjects->Count(), 9);
}

namespace {

// A stream of Prefix, then Count bytes 'A' without a line end, then
// Suffix; it counts what the reader took.
class LongLineDevice : public QIODevice {
public:
    LongLineDevice(QByteArray prefix, qint64 count, QByteArray suffix)
        : prefix_(std::move(prefix))
        , count_(count)
        , suffix_(std::move(suffix))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 Taken() const { return pos_; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        qint64 n = 0;
        const qint64 total = prefix_.size() + count_ + suffix_.size();
        while (n < max && pos_ < total) {
            if (pos_ < prefix_.size()) {
                data[n] = prefix_[pos_];
            } else if (pos_ < prefix_.size() + count_) {
                const qint64 run = std::min(max - n, prefix_.size() + count_ - pos_);
                std::memset(data + n, 'A', std::size_t(run));
                n += run;
                pos_ += run;
                continue;
            } else {
                data[n] = suffix_[pos_ - prefix_.size() - count_];
            }
            ++n;
            ++pos_;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray prefix_;
    qint64 count_;
    QByteArray suffix_;
    qint64 pos_ = 0;
};

} // namespace

// No text field of a map needs more than a few kilobytes: a line of
// hundreds of megabytes fails the section it stands in, with the
// section's message, after the reader took little more than its bound.
TEST_F(MapFileTest, OverlongLineFailsItsSection)
{
    const QByteArray head = "[VERSION]\r\n50\r\n[PARAMETERS]\r\n500\r\n0.0000\r\n0.0000\r\n1.0000\r\n1.0000\r\n"
                            "0.0000\r\n0.0000\r\n1.0000\r\n1.0000\r\n\r\n2\r\n\r\n";
    const QByteArray layer = "[LAYERS]\r\n[Layer]\r\n1\r\n";
    const QByteArray layerTail = "\r\n0\r\n0\r\n1.3000\r\n0\r\n1\r\nArial\r\n8\r\nFalse\r\nFalse\r\nFalse\r\n"
                                 "False\r\n0\r\n";
    const QByteArray catalogues = "[BLOCKS]\r\n[SYMBOLS]\r\n[LINES]\r\n[OBJECTS]\r\n";
    const qint64 huge = qint64(400) << 20;
    const struct {
        const char* what;
        QByteArray prefix, suffix;
        const char* message;
    } cases[] = {
        {"point-table folder", "[VERSION]\r\n50\r\n[PARAMETERS]\r\n500\r\n0.0000\r\n0.0000\r\n1.0000\r\n1.0000\r\n"
                               "0.0000\r\n0.0000\r\n1.0000\r\n1.0000\r\n",
         "\r\n2\r\n\r\n" + layer, "Błąd podczas odczytu parametrów !"},
        {"layer name without a line end", head + layer, QByteArray(), "Błąd podczas odczytu warstw !"},
        {"layer name", head + layer, layerTail + catalogues, "Błąd podczas odczytu warstw !"},
        {"symbol definition", head + "[LAYERS]\r\n[SYMBOLS]\r\n[Symbol]\r\n101\r\nnazwa\r\n",
         "\r\nFalse\r\n1.3000\r\n[LINES]\r\n[OBJECTS]\r\n", "Błąd podczas odczytu typów symboli !"},
        {"line type name", head + "[LAYERS]\r\n[SYMBOLS]\r\n[LINES]\r\n[Line]\r\n5\r\n",
         "\r\n20 -10\r\n[OBJECTS]\r\n", "Błąd podczas odczytu typów linii !"},
        {"text of an object", head + "[LAYERS]\r\n" + catalogues + "4\r\n182.0000\r\n0.0000\r\n",
         "\r\nArial\r\n8\r\n", "Błąd podczas odczytu obiektów !"},
        {"stray line between records", head + "[LAYERS]\r\n" + catalogues, "\r\n", "Błąd podczas odczytu obiektów !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LongLineDevice device(c.prefix, huge, c.suffix);
        T_Map_Document doc;
        ScriptedPrompt prompt;
        prompt.ExpectMessage(QString::fromUtf8(c.message));
        {
            ScopedPrompt scoped(prompt);
            EXPECT_FALSE(ReadMapStream(device, doc));
        }
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(prompt.Done());
        EXPECT_LT(device.Taken(), qint64(8) << 20);
    }

    // A line just within the bound is read.
    QByteArray name(TTextFile::MaxLineLength, 'A');
    LongLineDevice device(head + layer + name, 0, layerTail + catalogues);
    T_Map_Document doc;
    ScriptedPrompt prompt;
    {
        ScopedPrompt scoped(prompt);
        ASSERT_TRUE(ReadMapStream(device, doc));
    }
    ASSERT_EQ(doc.Layers->Count(), 1);
    EXPECT_EQ(doc.Layers->Items(0)->Name.size(), TTextFile::MaxLineLength);
}

// A file that cannot be read leaves the open map, its name, its flag, its
// view and its catalogues exactly as they were, and says which section
// failed.
TEST_F(MapFileTest, FailedLoadLeavesTheOpenMapAlone)
{
    HookGuard hooks;
    int tableDirCalls = 0;
    DocumentHooks().SetPointTableDir = [&](const QString&) { ++tableDirCalls; };
    Open(Fixture(QStringLiteral("map_v50.tvd")));
    tableDirCalls = 0;
    MapFileName = QStringLiteral("otwarta.tvd");
    MapModified = true;
    Cfg.Strefa65 = 2;
    const QByteArray before = Save();
    MapModified = true;
    T_Object_List* objects = MapObjects;
    T_Layer_List* layers = MapLayers;
    T_Symbol_Type_List* symbols = SymbolTypes;
    const double minx = MapViewport->minx;

    const QByteArray v50 = FixtureBytes(QStringLiteral("map_v50.tvd"));
    auto replaced = [&](const char* from, const char* to) {
        QByteArray b = v50;
        b.replace(from, to);
        return b;
    };
    const struct {
        const char* what;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"not a map", QByteArray("hello\r\nworld\r\n"), "Błąd podczas odczytu parametrów ! (czy to jest plik tvd?)"},
        {"scale 0", replaced("[PARAMETERS]\r\n1000\r\n", "[PARAMETERS]\r\n0\r\n"), "parametrów"},
        {"negative scale", replaced("[PARAMETERS]\r\n1000\r\n", "[PARAMETERS]\r\n-500\r\n"), "parametrów"},
        {"bad extent", replaced("5601000.0000", "5601000,0000"), "parametrów"},
        {"version below 30", replaced("[VERSION]\r\n50", "[VERSION]\r\n20"), "parametrów"},
        {"bad layer colour", replaced("Budynki\r\n255", "Budynki\r\nczerwony"), "Błąd podczas odczytu warstw !"},
        {"bad block entity", replaced("210.0000\r\n0\r\n2\r\n", "210.0000\r\n0\r\n3\r\n"),
         "Błąd podczas odczytu obiektów !"},
        {"bad symbol width", replaced("True\r\n0.3000", "True\r\n0,3"), "Błąd podczas odczytu typów symboli !"},
        {"line types cut", v50.left(v50.indexOf("[OBJECTS]")), "Błąd podczas odczytu typów linii !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Temp(QStringLiteral("bad.tvd"));
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        ScriptedPrompt prompt;
        prompt.ExpectMessage(QString::fromUtf8(c.message));
        {
            ScopedPrompt scoped(prompt);
            EXPECT_FALSE(LoadMapFile(path));
        }
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(prompt.Done());
        EXPECT_EQ(MapObjects, objects);
        EXPECT_EQ(MapLayers, layers);
        EXPECT_EQ(SymbolTypes, symbols);
        EXPECT_EQ(MapFileName, "otwarta.tvd");
        EXPECT_TRUE(MapModified);
        EXPECT_EQ(MapReadVersion, 50);
        EXPECT_EQ(Cfg.Strefa65, 2);
        EXPECT_EQ(MapViewport->minx, minx);
        EXPECT_EQ(MapViewport->Scale, 1000);
        EXPECT_EQ(tableDirCalls, 0);
        MapModified = false;
        EXPECT_EQ(Save(), before);
        MapModified = true;
    }

    // A missing file too.
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("nie-ma.tvd"));
    ScopedPrompt scoped(prompt);
    EXPECT_FALSE(LoadMapFile(Temp(QStringLiteral("nie-ma.tvd"))));
    EXPECT_EQ(MapObjects, objects);
}

// A file cut short at every section loads what it holds or fails with the
// message of the section it ends in.
TEST_F(MapFileTest, TruncatedAtEverySection)
{
    const QByteArray v50 = FixtureBytes(QStringLiteral("map_v50.tvd"));
    auto before = [&](const char* tag, int nth = 1) {
        qsizetype at = -1;
        for (int i = 0; i < nth; ++i)
            at = v50.indexOf(QByteArray("\r\n") + tag + "\r\n", at + 1);
        return v50.left(at + 2);
    };
    auto after = [&](const char* tag) {
        const qsizetype at = v50.indexOf(QByteArray("\r\n") + tag + "\r\n");
        return v50.left(at + 4 + qsizetype(qstrlen(tag)));
    };
    const qsizetype objects = v50.indexOf("[OBJECTS]\r\n") + 11;
    const qsizetype secondRecordEnd = v50.indexOf("\r\n~\r\n", v50.indexOf("\r\n~\r\n", objects) + 1) + 5;
    const struct {
        const char* what;
        QByteArray bytes;
        const char* message; // nullptr: loads
        int layers, blocks, symbols, lineTypes, lines;
        bool cut = false; // the file's end inside a record, said when the map loads
    } cases[] = {
        {"empty", QByteArray(), "parametrów", 0, 0, 0, 0, 0},
        {"before [PARAMETERS]", before("[PARAMETERS]"), "parametrów", 0, 0, 0, 0, 0},
        {"after [PARAMETERS]", after("[PARAMETERS]"), "parametrów", 0, 0, 0, 0, 0},
        {"before [LAYERS]", before("[LAYERS]"), "warstw", 0, 0, 0, 0, 0},
        {"after [LAYERS]", after("[LAYERS]"), "warstw", 0, 0, 0, 0, 0},
        {"inside a layer", before("[Layer]", 2).chopped(8), "warstw", 0, 0, 0, 0, 0},
        {"before [BLOCKS]", before("[BLOCKS]"), "warstw", 0, 0, 0, 0, 0},
        {"after [BLOCKS]", after("[BLOCKS]"), "obiektów", 0, 0, 0, 0, 0},
        {"before the second block", before("[Block]", 2), "obiektów", 0, 0, 0, 0, 0},
        {"before [SYMBOLS]", before("[SYMBOLS]"), "obiektów", 0, 0, 0, 0, 0},
        {"after [SYMBOLS]", after("[SYMBOLS]"), "typów symboli", 0, 0, 0, 0, 0},
        {"before [LINES]", before("[LINES]"), "typów symboli", 0, 0, 0, 0, 0},
        {"after [LINES]", after("[LINES]"), "typów linii", 0, 0, 0, 0, 0},
        {"before [OBJECTS]", before("[OBJECTS]"), "typów linii", 0, 0, 0, 0, 0},
        {"after [OBJECTS]", after("[OBJECTS]"), nullptr, 3, 2, 2, 2, 0},
        {"after two records", v50.left(secondRecordEnd), nullptr, 3, 2, 2, 2, 2},
        {"inside the third record", v50.left(secondRecordEnd + 60), nullptr, 3, 2, 2, 2, 2, true},
        // A record without its closing line may have lost its last
        // fields: it is not taken, and the cut is said.
        {"without the last closing line", v50.chopped(3), nullptr, 3, 2, 2, 2, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InitGlobalState();
        const QString path = Temp(QStringLiteral("cut.tvd"));
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        ScriptedPrompt prompt;
        if (c.message)
            prompt.ExpectMessage(QString::fromUtf8(c.message));
        if (c.cut)
            prompt.ExpectMessage(QStringLiteral("Mapa jest uszkodzona: plik kończy się przedwcześnie w linii %1, wewnątrz "
                                                "obiektu; odczytano %2 ")
                                     .arg(c.bytes.count('\n') + (c.bytes.endsWith('\n') ? 0 : 1))
                                     .arg(c.lines));
        bool ok = false;
        {
            ScopedPrompt scoped(prompt);
            ok = LoadMapFile(path);
        }
        EXPECT_EQ(ok, c.message == nullptr);
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(prompt.Done());
        EXPECT_EQ(MapLayers->Count(), c.layers);
        EXPECT_EQ(MapBlocks->Count(), c.blocks);
        EXPECT_EQ(SymbolTypes->Count(), c.symbols);
        EXPECT_EQ(LineTypes->Count(), c.lineTypes);
        EXPECT_EQ(MapObjects->Count(), c.lines);
    }
}

TEST_F(MapFileTest, HeaderWindowAndCoordinateSystem)
{
    HookGuard hooks;
    QStringList hints, panel;
    DocumentHooks().HintPanelText = [&](const QString& t) { hints << t; };
    DocumentHooks().ModifiedPanelText = [&](const QString& t) { panel << t; };
    const QByteArray v50 = FixtureBytes(QStringLiteral("map_v50.tvd"));

    // A window whose maximum X is not above its minimum X leaves the view.
    QByteArray empty = v50;
    empty.replace("5600600.7500", "5600100.2500");
    const QString path = Temp(QStringLiteral("w.tvd"));
    ASSERT_TRUE(WriteBytes(path, empty));
    MapViewport->SetTerrain(1, 2, 3, 4);
    Cfg.Strefa65 = 1;
    Open(path);
    EXPECT_EQ(MapViewport->minx, 1);
    EXPECT_EQ(MapViewport->maxy, 4);
    EXPECT_EQ(hints, QStringList{QStringLiteral("Zmieniam ustawienia układu odniesienia z układ 65 - strefa 1 na układ 2000")});
    EXPECT_EQ(panel, QStringList{QStringLiteral("układ 2000")});
    EXPECT_EQ(Cfg.Strefa65, 7);

    // The same system clears the hint; a system line that is no number is
    // ignored.
    hints.clear();
    Open(Fixture(QStringLiteral("map_v50.tvd")));
    EXPECT_EQ(hints, QStringList{QString()});
    QByteArray noNumber = v50;
    noNumber.replace("\r\n7\r\n\r\n[LAYERS]", "\r\nsiedem\r\n\r\n[LAYERS]");
    ASSERT_TRUE(WriteBytes(path, noNumber));
    hints.clear();
    Cfg.Strefa65 = 4;
    Open(path);
    EXPECT_TRUE(hints.isEmpty());
    EXPECT_EQ(Cfg.Strefa65, 4);
}

TEST_F(MapFileTest, SaveKeepsThePreviousVersionAsBak)
{
    HookGuard hooks;
    QStringList views;
    DocumentHooks().SavePrintViews = [&](const QString& f) { views << f; };
    const QString path = Temp(QStringLiteral("mapa.tvd"));
    const QString bak = Temp(QStringLiteral("mapa.BAK"));
    const QString ba2 = Temp(QStringLiteral("mapa.BA2"));
    ASSERT_TRUE(WriteBytes(path, "first"));
    ASSERT_TRUE(WriteBytes(bak, "older"));
    Open(Fixture(QStringLiteral("map_v50.tvd")));
    ScriptedPrompt prompt;
    ScopedPrompt scoped(prompt);
    ASSERT_TRUE(SaveMapFile(path, MapFileVersion));
    EXPECT_EQ(ReadBytes(path), FixtureBytes(QStringLiteral("map_v50.tvd")));
    EXPECT_EQ(ReadBytes(bak), "first");
    EXPECT_FALSE(QFile::exists(ba2));
    T_Node* first = MapObjects->GetItems(0);
    MapObjects->Remove(first);
    delete first;
    ASSERT_TRUE(SaveMapFile(path, MapFileVersion));
    EXPECT_EQ(ReadBytes(bak), FixtureBytes(QStringLiteral("map_v50.tvd")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("mapa.BAK"), QStringLiteral("mapa.tvd")}));
    // The print views go beside the map, not to the working folder.
    EXPECT_EQ(views, (QStringList{Temp(QStringLiteral("widoki.txt")), Temp(QStringLiteral("widoki.txt"))}));
    EXPECT_EQ(IniFile(AppPaths::SettingsFile()).ReadString(QStringLiteral("Autosave"), QStringLiteral("LastSave"),
                                                          QString()),
              QFileInfo(path).absoluteFilePath());
    EXPECT_TRUE(prompt.Shown().isEmpty());
}

// A save that fails at any step (no file can be created in the folder, the
// disk is full, the rename is refused) leaves the old file and its backups
// as they were, leaves no temporary file behind and keeps the modified flag.
TEST_F(MapFileTest, FailedSaveKeepsTheOldFileAndItsBackups)
{
    enum Fault { CreateFile, WriteData, ReplaceFile, SizeLimit };
    for (const Fault fault : {CreateFile, WriteData, ReplaceFile, SizeLimit}) {
        SCOPED_TRACE(int(fault));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("mapa.tvd"));
        const QString bak = folder.filePath(QStringLiteral("mapa.BAK"));
        ASSERT_TRUE(WriteBytes(path, "current"));
        ASSERT_TRUE(WriteBytes(bak, "previous"));
        InitGlobalState();
        Open(Fixture(QStringLiteral("map_v50.tvd")));
        MapModified = true;
        if (fault == CreateFile)
            SaveFaultForTests = [](T_Save_Step s) { return s == T_Save_Step::CreateFile; };
        else if (fault == WriteData)
            SaveFaultForTests = [](T_Save_Step s) { return s == T_Save_Step::WriteData; };
        else if (fault == ReplaceFile)
            SaveFaultForTests = [](T_Save_Step s) { return s == T_Save_Step::ReplaceFile; };

        ScriptedPrompt prompt;
        if (fault == CreateFile) {
            prompt.ExpectMessage(QStringLiteral("Błąd przy tworzeniu pliku, nie mogę zrobić zapisu"));
            prompt.ExpectMessage(QStringLiteral("Dla bezpieczeństwa mapę zapisano do schowka i pliku tymczasowego: "));
        } else {
            prompt.ExpectMessage(QStringLiteral("Błąd podczas zapisu danych do pliku !"));
        }
        bool ok = true;
        {
            ScopedPrompt scoped(prompt);
            if (fault == SizeLimit) {
                rlimit saved{};
                ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
                const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
                rlimit small = saved;
                small.rlim_cur = 1000;
                ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
                ok = SaveMapFile(path, MapFileVersion);
                setrlimit(RLIMIT_FSIZE, &saved);
                std::signal(SIGXFSZ, previousHandler);
            } else {
                ok = SaveMapFile(path, MapFileVersion);
            }
        }
        SaveFaultForTests = nullptr;
        EXPECT_FALSE(ok);
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(prompt.Done());
        EXPECT_EQ(ReadBytes(path), "current");
        EXPECT_EQ(ReadBytes(bak), "previous");
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("mapa.BAK"), QStringLiteral("mapa.tvd")}));
        EXPECT_TRUE(MapModified);

        if (fault == CreateFile) {
            // The emergency copy holds the whole map, and its path is on
            // the clipboard.
            const QString copy = prompt.Shown().value(1).mid(
                QStringLiteral("Dla bezpieczeństwa mapę zapisano do schowka i pliku tymczasowego: ").size());
            EXPECT_EQ(QGuiApplication::clipboard()->text(), copy);
            EXPECT_EQ(ReadBytes(copy), FixtureBytes(QStringLiteral("map_v50.tvd")));
            QFile::remove(copy);
        }
    }
}

// When the previous file cannot be kept as a backup the user decides.
TEST_F(MapFileTest, BackupThatCannotBeMadeAsksFirst)
{
    const QString path = Temp(QStringLiteral("mapa.tvd"));
    ASSERT_TRUE(WriteBytes(path, "current"));
    ASSERT_TRUE(WriteBytes(Temp(QStringLiteral("mapa.BAK")), "previous"));
    // A folder in the way of the second backup name.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("mapa.BA2/x")));
    Open(Fixture(QStringLiteral("map_v50.tvd")));
    for (const bool yes : {false, true}) {
        ScriptedPrompt prompt;
        prompt.ExpectYesNo(QStringLiteral("Nie udało się utworzyć kopii zapasowej pliku"), yes);
        {
            ScopedPrompt scoped(prompt);
            EXPECT_EQ(SaveMapFile(path, MapFileVersion), yes);
        }
        EXPECT_TRUE(prompt.Done());
        EXPECT_EQ(ReadBytes(Temp(QStringLiteral("mapa.BAK"))), "previous");
        EXPECT_EQ(ReadBytes(path), yes ? FixtureBytes(QStringLiteral("map_v50.tvd")) : QByteArray("current"));
    }
}

// A block's count is the number of records really written: a line of one
// vertex writes none.
TEST_F(MapFileTest, BlockCountsTheRecordsItWrites)
{
    auto* block = new T_Block(QStringLiteral("B"), 1, 2,
                              {NewLine(0, 0, {{0, 0}, {1, 1}}), NewLine(5, 5, {{0, 0}}),
                               NewLine(7, 7, {{0, 0}, {2, 0}})});
    ASSERT_EQ(MapBlocks->Add(block), 0);
    ASSERT_EQ(MapBlocks->Add(new T_Block(QStringLiteral("C"), 0, 0, {NewLine(0, 0, {{0, 0}, {3, 3}})})), 1);
    MapObjects->Add(NewLine(0, 0, {{0, 0}, {4, 4}}));
    const QByteArray saved = Save();
    EXPECT_TRUE(saved.contains("[Block]\r\nB\r\n\r\n1.0000\r\n2.0000\r\n0\r\n2\r\n"));

    const QString path = Temp(QStringLiteral("blocks.tvd"));
    ASSERT_TRUE(WriteBytes(path, saved));
    InitGlobalState();
    Open(path);
    ASSERT_EQ(MapBlocks->Count(), 2);
    EXPECT_EQ(MapBlocks->GetItems(0)->Entities.size(), 2u);
    EXPECT_EQ(MapBlocks->GetItems(1)->Entities.size(), 1u);
    EXPECT_EQ(MapObjects->Count(), 1);
}

TEST_F(MapFileTest, SaveMapWindowWritesTheObjectsOfTheRectangle)
{
    Open(Fixture(QStringLiteral("map_v50.tvd")));
    const QString path = Temp(QStringLiteral("okno.tvd"));
    ScriptedPrompt prompt;
    ScopedPrompt scoped(prompt);
    // The square of the first line and nothing else.
    ASSERT_TRUE(SaveMapWindow(path, MapFileVersion, 5600195, 7400295, 5600210.2, 7400310.1));
    InitGlobalState();
    Open(path);
    EXPECT_EQ(MapObjects->Count(), 1);
    EXPECT_EQ(MapLayers->Count(), 3);
    EXPECT_EQ(MapBlocks->Count(), 2);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("okno.tvd")});
}

// The map file's catalogue records merge with what the catalogue holds:
// the first of a code (or block name) wins, letter case ignored.
TEST_F(MapFileTest, CataloguesKeepTheFirstOfACode)
{
    QByteArray v50 = FixtureBytes(QStringLiteral("map_v50.tvd"));
    v50.replace("[LINES]", "[Symbol]\r\npnn\r\ndrugi\r\n\r\ntrue\r\n1.0000\r\n[LINES]");
    v50.replace("[Block]\r\nPusty", "[Block]\r\nstudnia");
    const QString path = Temp(QStringLiteral("dup.tvd"));
    ASSERT_TRUE(WriteBytes(path, v50));
    Open(path);
    EXPECT_EQ(SymbolTypes->Count(), 2);
    EXPECT_EQ(SymbolTypes->GetItems(1)->Name, "punkt");
    EXPECT_EQ(MapBlocks->Count(), 1);
    EXPECT_EQ(MapBlocks->GetItems(0)->Description, QString::fromUtf8("studnia kręgowa"));

    T_Symbol_Type type;
    QByteArray record("x\r\ny\r\nz\r\ntrue\r\n2\r\n");
    QBuffer buf(&record);
    buf.open(QIODevice::ReadOnly);
    TTextFile f(&buf);
    ASSERT_TRUE(type.Serialize(f, false));
    EXPECT_FALSE(type.Rotate);
    EXPECT_EQ(type.Width, 2);
}

// Whatever the writer writes reads back as it was written: a second
// writing of what was read gives the same bytes. The inputs are what the
// fuzzer of the reader found (fixtures/fuzz) and fields holding line
// breaks, which would split their records.
TEST_F(MapFileTest, WrittenMapsReadBackAsWritten)
{
    auto writeRead = [&](const QString& path) -> QByteArray {
        T_Map_Document doc;
        if (!ReadMapFile(path, doc))
            return QByteArray();
        InstallMapDocument(doc);
        return Save();
    };
    ScriptedPrompt quiet;
    const QDir fuzz(Fixture(QStringLiteral("fuzz")));
    QStringList inputs;
    for (const QString& name : fuzz.entryList(QDir::Files))
        inputs << fuzz.filePath(name);
    ASSERT_FALSE(inputs.isEmpty());

    InitGlobalState();
    MapLayers->Add(new T_Layer(1, QStringLiteral("a\nb\r"), 0, 0, 1, 0, false));
    auto* block = new T_Block(QStringLiteral("x\r\ny"), 0, 0, {NewLine(0, 0, {{0, 0}, {1, 1}})});
    block->Description = QStringLiteral("\n");
    MapBlocks->Add(block);
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("516\r"), QStringLiteral("a\nb"), QStringLiteral("\r\n"), true, 1));
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("516"), QString(), QString(), false, 0));
    MapObjects->Add(NewLine(0, 0, {{0, 0}, {1, 1}}, 1));
    const QString breaks = Temp(QStringLiteral("breaks.tvd"));
    ASSERT_TRUE(WriteBytes(breaks, Save()));
    inputs << breaks;

    for (const QString& input : inputs) {
        SCOPED_TRACE(input.toStdString());
        InitGlobalState();
        QByteArray first;
        {
            ScopedPrompt scoped(quiet);
            T_Map_Document doc;
            if (!ReadMapFile(input, doc))
                continue;
            InstallMapDocument(doc);
        }
        first = Save();
        const QString again = Temp(QStringLiteral("again.tvd"));
        ASSERT_TRUE(WriteBytes(again, first));
        InitGlobalState();
        EXPECT_EQ(writeRead(again), first);
    }
    // The fields lost their line feeds, not their records.
    EXPECT_EQ(MapLayers->Items(0)->Name, QStringLiteral("ab\r"));
    EXPECT_EQ(MapBlocks->GetItems(0)->Name, QStringLiteral("x\ry"));
    EXPECT_EQ(SymbolTypes->Count(), 2);
    EXPECT_EQ(MapObjects->Count(), 1);
}
