#include "document/Globals.h"
#include "document/io/MapInsert.h"
#include "document/io/Storage.h"
#include "document/objects/TBlocks.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tltlist.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/Tundo.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <climits>
#include <QFile>
#include <map>
#include <set>
#include <sys/stat.h>

namespace {

class InsertMapTest : public GlobalStateTest {
protected:
    QString Temp(const QString& name) const { return home->File(name); }
};

T_Line* AddLine(double x, unsigned layer, std::uint16_t group)
{
    auto* line = new T_Line(x, 0, layer, 0, 0, 1.3);
    line->AddPoint(x, 0);
    line->AddPoint(x + 1, 1);
    line->GroupIndex = group;
    MapObjects->Add(line);
    return line;
}

void AddLayer(unsigned number, const QString& name, unsigned sub = 0)
{
    MapLayers->Add(new T_Layer(number, name, 0, 0, 1.3, sub, false, nullptr));
}

// The objects of the map by their X (each test object has its own).
std::map<double, T_Node*> ByX()
{
    std::map<double, T_Node*> out;
    for (T_Node* node : *MapObjects)
        out[node->X] = node;
    return out;
}

QString LayerName(unsigned number)
{
    const T_Layer* layer = MapLayers->FindNumber(number);
    return layer ? layer->Name + QStringLiteral("/%1").arg(layer->SubLayer) : QStringLiteral("-");
}

// The map to be inserted: layers 5 "Budynki", 1 "Drogi" (sub-layer 2),
// 2 "Nowa"; objects at X 1000.. on layers 5, 1, 2, 0 and 9 (a layer the
// file does not describe), in groups 7, 7, 9, 0, 8; the symbol type "A",
// "B", line types 5, 6 and blocks "BL", "BK" with the word "new".
void WriteInsertedMap(const QString& path)
{
    AddLayer(5, QStringLiteral("Budynki"));
    AddLayer(1, QStringLiteral("Drogi"), 2);
    AddLayer(2, QStringLiteral("Nowa"));
    AddLine(1000, 5, 7);
    AddLine(1001, 1, 7);
    AddLine(1002, 2, 9);
    AddLine(1003, 0, 0);
    AddLine(1004, 9, 8);
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("A"), QStringLiteral("new"), QStringLiteral("C 0 0 1"), false, 1));
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("B"), QStringLiteral("new"), QStringLiteral("C 0 0 2"), false, 1));
    LineTypes->Add(new T_Line_Type(5, QStringLiteral("new"), QStringLiteral("10 5")));
    LineTypes->Add(new T_Line_Type(6, QStringLiteral("new"), QString()));
    auto* bl = new T_Block(QStringLiteral("BL"), 0, 0);
    bl->Description = QStringLiteral("new");
    MapBlocks->Add(bl);
    auto* bk = new T_Block(QStringLiteral("BK"), 0, 0);
    bk->Description = QStringLiteral("new");
    MapBlocks->Add(bk);
    ASSERT_TRUE(SaveMapFile(path, MapFileVersion));
}

// The open map: layers 1 "Budynki", 2 "Drogi", 3 "Inna", 9 "Obca";
// objects at X 0, 1, 2 in groups 7, 8, 0 (the first selected); the types
// "A", "Z", 5 and the block "BL" with the word "old".
void MakeOpenMap()
{
    InitGlobalState();
    AddLayer(1, QStringLiteral("Budynki"));
    AddLayer(2, QStringLiteral("Drogi"));
    AddLayer(3, QStringLiteral("Inna"));
    AddLayer(9, QStringLiteral("Obca"));
    AddLine(0, 1, 7)->Selected = true;
    AddLine(1, 2, 8);
    AddLine(2, 3, 0);
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("A"), QStringLiteral("old"), QStringLiteral("C 0 0 9"), false, 1));
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("Z"), QStringLiteral("old"), QStringLiteral("C 0 0 8"), false, 1));
    LineTypes->Add(new T_Line_Type(5, QStringLiteral("old"), QString()));
    auto* bl = new T_Block(QStringLiteral("BL"), 0, 0);
    bl->Description = QStringLiteral("old");
    MapBlocks->Add(bl);
    UndoList->Clear();
    MapModified = false;
}

} // namespace

// Layers merge by name and sub-layer, new names get the next numbers
// after the highest one, every object lands on its layer (an undescribed
// one on layer 0, not on the open map's layer of the same number), only
// the clashing groups are renumbered, one value per group, and the
// inserted objects are the selection.
TEST_F(InsertMapTest, LayersGroupsAndSelection)
{
    const QString path = Temp(QStringLiteral("wstaw.tvd"));
    WriteInsertedMap(path);
    MakeOpenMap();

    UndoList->BeginUndo();
    ASSERT_TRUE(InsertMapFile(path, false, QString()));
    UndoList->EndUndo();

    EXPECT_EQ(MapLayers->Count(), 6);
    EXPECT_EQ(LayerName(10), QStringLiteral("Drogi/2"));
    EXPECT_EQ(LayerName(11), QStringLiteral("Nowa/0"));
    for (const T_Layer* layer : *MapLayers)
        EXPECT_EQ(layer->PasteNumber, 0u) << layer->Name.toStdString();

    auto objects = ByX();
    ASSERT_EQ(objects.size(), 8u);
    const std::map<double, unsigned> expectedLayer = {{0, 1}, {1, 2}, {2, 3}, {1000, 1}, {1001, 10},
                                                      {1002, 11}, {1003, 0}, {1004, 0}};
    for (const auto& [x, layer] : expectedLayer) {
        EXPECT_EQ(objects[x]->LayerNumber, layer) << x;
        EXPECT_EQ(objects[x]->Selected, x >= 1000) << x;
    }

    const std::uint16_t g7 = objects[1000]->GroupIndex;
    const std::uint16_t g8 = objects[1004]->GroupIndex;
    EXPECT_EQ(objects[1001]->GroupIndex, g7);
    const std::set<std::uint16_t> taken = {0, 7, 8, 9};
    EXPECT_FALSE(taken.count(g7)) << g7;
    EXPECT_FALSE(taken.count(g8)) << g8;
    EXPECT_NE(g7, g8);
    EXPECT_EQ(objects[1002]->GroupIndex, 9);
    EXPECT_EQ(objects[1003]->GroupIndex, 0);
    EXPECT_EQ(objects[0]->GroupIndex, 7);
    EXPECT_EQ(objects[1]->GroupIndex, 8);
    EXPECT_TRUE(MapModified);

    // One undo takes the whole insertion back.
    UndoList->Undo();
    objects = ByX();
    EXPECT_EQ(objects.size(), 3u);
    EXPECT_TRUE(objects.count(0) && objects.count(1) && objects.count(2));
}

// Who wins among same-code types and same-name blocks is the catalogues'
// OverrideCut: the open map's by default, the inserted file's when set;
// new codes and names are added either way.
TEST_F(InsertMapTest, OverrideCutDecidesCatalogueWinners)
{
    const QString path = Temp(QStringLiteral("wstaw.tvd"));
    WriteInsertedMap(path);
    for (const bool override : {false, true}) {
        SCOPED_TRACE(override);
        MakeOpenMap();
        SymbolTypes->OverrideCut = LineTypes->OverrideCut = MapBlocks->OverrideCut = override;
        UndoList->BeginUndo();
        ASSERT_TRUE(InsertMapFile(path, false, QString()));
        UndoList->EndUndo();

        const QString winner = override ? QStringLiteral("new") : QStringLiteral("old");
        ASSERT_EQ(SymbolTypes->Count(), 3);
        std::map<QString, QString> symbols;
        for (const T_Symbol_Type* t : *SymbolTypes)
            symbols[t->Code] = t->Name;
        EXPECT_EQ(symbols[QStringLiteral("A")], winner);
        EXPECT_EQ(symbols[QStringLiteral("B")], QStringLiteral("new"));
        ASSERT_EQ(LineTypes->Count(), 2);
        EXPECT_EQ(LineTypes->GetComment(5), winner);
        EXPECT_EQ(LineTypes->GetComment(6), QStringLiteral("new"));
        ASSERT_EQ(MapBlocks->Count(), 2);
        EXPECT_EQ(MapBlocks->GetBlock(QStringLiteral("BL"))->Description, winner);
        EXPECT_NE(MapBlocks->GetBlock(QStringLiteral("BK")), nullptr);
        // A replaced type moves to the end of its list.
        EXPECT_EQ(SymbolTypes->GetItems(0)->Code, override ? QStringLiteral("Z") : QStringLiteral("A"));
    }
}

// A layer prefix and freezing (no caller uses them): every layer of the
// file is added under the prefixed name, and the file's layer-0 objects
// get a layer of their own.
TEST_F(InsertMapTest, PrefixAndFreeze)
{
    const QString path = Temp(QStringLiteral("wstaw.tvd"));
    WriteInsertedMap(path);
    MakeOpenMap();
    ASSERT_TRUE(InsertMapFile(path, true, QStringLiteral("#")));
    EXPECT_EQ(LayerName(10), QStringLiteral("#0/0"));
    EXPECT_EQ(LayerName(11), QStringLiteral("#Budynki/0"));
    EXPECT_EQ(LayerName(12), QStringLiteral("#Drogi/2"));
    EXPECT_EQ(LayerName(13), QStringLiteral("#Nowa/0"));
    EXPECT_TRUE(MapLayers->FindNumber(11)->Freezed);
    EXPECT_FALSE(MapLayers->FindNumber(10)->Freezed);
    auto objects = ByX();
    EXPECT_EQ(objects[1000]->LayerNumber, 11u);
    EXPECT_EQ(objects[1003]->LayerNumber, 10u);
    EXPECT_EQ(objects[1004]->LayerNumber, 10u);
}

// Every object record an old-format map holds is inserted, as a plain
// open reads them; the open map's read version stays.
TEST_F(InsertMapTest, OldFormatMapInsertsWhatAnOpenReads)
{
    const QString fixture = SourcePath(QStringLiteral("tests/document/fixtures/map_v30.tvd"));
    T_Map_Document doc;
    ASSERT_TRUE(ReadMapFile(fixture, doc));
    int lines = 0;
    for (const T_Node* node : *doc.Objects)
        lines += node->TypeTag() == otLine && dynamic_cast<const T_Line*>(node)->Count() > 0;

    MakeOpenMap();
    MapReadVersion = 50;
    ASSERT_TRUE(InsertMapFile(fixture, false, QString()));
    EXPECT_EQ(MapReadVersion, 50);
    int inserted = 0;
    for (const T_Node* node : *MapObjects)
        inserted += node->Selected && node->TypeTag() == otLine;
    EXPECT_EQ(inserted, lines);
    EXPECT_GT(inserted, 0);
}

// A file that is no map, or is missing, merges nothing and says why.
TEST_F(InsertMapTest, NotAMapInsertsNothing)
{
    MakeOpenMap();
    const QString junk = Temp(QStringLiteral("junk.tvd"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello\r\nworld\r\n");
    f.close();
    const QString badVersion = Temp(QStringLiteral("wersja.tvd"));
    QFile v(badVersion);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("[VERSION]\r\nabc\r\n[LAYERS]\r\n");
    v.close();
    // A FIFO would block until a writer came: it is not opened at all.
    const QString fifo = Temp(QStringLiteral("potok.tvd"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("Błąd podczas odczytu parametrów ! (czy to jest plik tvd?)"));
    prompt.ExpectMessage(QStringLiteral("Błąd podczas odczytu parametrów ! (czy to jest plik tvd?)"));
    prompt.ExpectMessage(QStringLiteral("Nie można otworzyć pliku ") + Temp(QStringLiteral("missing.tvd")));
    prompt.ExpectMessage(QStringLiteral("Nie można otworzyć pliku ") + fifo);
    {
        ScopedPrompt scoped(prompt);
        EXPECT_FALSE(InsertMapFile(junk, false, QString()));
        EXPECT_FALSE(InsertMapFile(badVersion, false, QString()));
        EXPECT_FALSE(InsertMapFile(Temp(QStringLiteral("missing.tvd")), false, QString()));
        EXPECT_FALSE(InsertMapFile(fifo, false, QString()));
        // Said to the caller that asks for it, in no box.
        QString refused;
        EXPECT_FALSE(InsertMapFile(junk, false, QString(), &refused));
        EXPECT_EQ(refused, junk + QStringLiteral(": Błąd podczas odczytu parametrów ! (czy to jest plik tvd?)"));
        EXPECT_FALSE(InsertMapFile(fifo, false, QString(), &refused));
        EXPECT_EQ(refused, QStringLiteral("Nie można otworzyć pliku ") + fifo);
    }
    EXPECT_TRUE(prompt.Done()) << prompt.Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(MapObjects->Count(), 3);
    EXPECT_EQ(MapLayers->Count(), 4);
    EXPECT_FALSE(MapModified);
}

// Every map fixture, and every cut-short piece of a full map, merges
// without harm: whatever was merged is one undo step away from the map
// as it was.
TEST_F(InsertMapTest, DamagedAndOddFilesInsertWithoutHarm)
{
    QStringList files;
    const QString fixtures = SourcePath(QStringLiteral("tests/document/fixtures"));
    for (const QString& sub : {QString(), QStringLiteral("/fuzz")}) {
        QDir dir(fixtures + sub);
        for (const QString& name : dir.entryList({QStringLiteral("*.tvd")}, QDir::Files))
            files << dir.filePath(name);
    }
    QFile full(fixtures + QStringLiteral("/map_v50.tvd"));
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QByteArray bytes = full.readAll();
    for (qsizetype cut = 0; cut < bytes.size(); cut += 97) {
        const QString piece = Temp(QStringLiteral("cut%1.tvd").arg(cut));
        QFile f(piece);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.left(cut));
        files << piece;
    }
    ASSERT_GT(files.size(), 10);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        MakeOpenMap();
        UndoList->BeginUndo();
        InsertMapFile(file, false, QString());
        UndoList->EndUndo();
        for (const T_Layer* layer : *MapLayers)
            EXPECT_EQ(layer->PasteNumber, 0u);
        UndoList->Undo();
        EXPECT_EQ(ByX().size(), 3u);
    }
}

// An open map whose highest layer number is the largest there is: added
// layers take free numbers instead of wrapping round to layer 0.
TEST_F(InsertMapTest, LayerNumbersDoNotWrapRound)
{
    const QString path = Temp(QStringLiteral("wstaw.tvd"));
    WriteInsertedMap(path);
    MakeOpenMap();
    AddLayer(UINT_MAX, QStringLiteral("Ostatnia"));
    ASSERT_TRUE(InsertMapFile(path, false, QString()));
    EXPECT_EQ(LayerName(4), QStringLiteral("Drogi/2"));
    EXPECT_EQ(LayerName(5), QStringLiteral("Nowa/0"));
    EXPECT_EQ(ByX()[1002]->LayerNumber, 5u);
}
