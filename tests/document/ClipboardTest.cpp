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

#include "document/TestNode.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <csignal>
#include <sys/resource.h>

namespace {

class ClipboardTest : public GlobalStateTest {
protected:
    void TearDown() override
    {
        SaveFaultForTests = nullptr;
        GlobalStateTest::TearDown();
    }
};

T_Line* AddLine(double x, unsigned layer)
{
    auto* line = new T_Line(x, 0, layer, 0, 0, 1.3);
    line->AddPoint(x, 0);
    line->AddPoint(x + 1, 1);
    MapObjects->Add(line);
    return line;
}

// The open map: layers 1 "Budynki", 2 "Drogi"; lines at X 0 (layer 1,
// selected), 1 (layer 2) and 2 (layer 1, selected); a symbol type and a
// line type; a block.
void MakeMap()
{
    MapLayers->Add(new T_Layer(1, QStringLiteral("Budynki"), 0, 0, 1.3, 0, false, nullptr));
    MapLayers->Add(new T_Layer(2, QStringLiteral("Drogi"), 0, 0, 1.3, 0, false, nullptr));
    AddLine(0, 1)->Selected = true;
    AddLine(1, 2);
    AddLine(2, 1)->Selected = true;
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("S1"), QStringLiteral("s"), QStringLiteral("C 0 0 1"), false, 1));
    LineTypes->Add(new T_Line_Type(7, QStringLiteral("l"), QString()));
    MapBlocks->Add(new T_Block(QStringLiteral("BL"), 0, 0));
    UndoList->Clear();
    MapModified = false;
}

QString ClipboardText()
{
    return QGuiApplication::clipboard()->text();
}

} // namespace

// A copy with nothing selected still makes a map file and puts its path on
// the clipboard: it has the catalogues and no layers, blocks or objects.
TEST_F(ClipboardTest, CopyOfNothingWritesCataloguesOnly)
{
    MakeMap();
    for (T_Node* node : *MapObjects)
        node->Selected = false;
    ASSERT_TRUE(CopyMapObjects(QString(), false));
    const QString path = ClipboardText();
    ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    T_Map_Document doc;
    ASSERT_TRUE(ReadMapFile(path, doc));
    EXPECT_EQ(doc.Header.Version, 50);
    EXPECT_EQ(doc.Layers->Count(), 0);
    EXPECT_EQ(doc.Blocks->Count(), 0);
    EXPECT_EQ(doc.Objects->Count(), 0);
    EXPECT_EQ(doc.SymbolTypes->Count(), 1);
    EXPECT_EQ(doc.LineTypes->Count(), 1);
}

// Copy, then paste into another map: the selected objects come with their
// layers (matched by name), selected, as one undo step.
TEST_F(ClipboardTest, CopyThenPasteIntoAnotherMap)
{
    MakeMap();
    ClipboardObjects->Add(new T_Test_Node(QStringLiteral("stale")));
    ASSERT_TRUE(CopyMapObjects(QString(), false));
    EXPECT_EQ(ClipboardObjects->Count(), 0);
    const QString path = ClipboardText();
    T_Map_Document doc;
    ASSERT_TRUE(ReadMapFile(path, doc));
    EXPECT_EQ(doc.Layers->Count(), 1);
    EXPECT_EQ(doc.Objects->Count(), 2);
    EXPECT_EQ(doc.Blocks->Count(), 0);

    // Another map: "Drogi" as layer 1, "Budynki" missing.
    MapObjects->RemoveList();
    ClearLayerList();
    MapLayers->Add(new T_Layer(1, QStringLiteral("Drogi"), 0, 0, 1.3, 0, false, nullptr));
    AddLine(50, 1);
    UndoList->Clear();

    PasteMapObjects();
    ASSERT_EQ(MapObjects->Count(), 3);
    ASSERT_EQ(MapLayers->Count(), 2);
    const T_Layer* budynki = MapLayers->Items(1);
    EXPECT_EQ(budynki->Name, QStringLiteral("Budynki"));
    EXPECT_EQ(budynki->Number, 2u);
    for (const T_Node* node : *MapObjects) {
        EXPECT_EQ(node->Selected, node->X != 50) << node->X;
        EXPECT_EQ(node->LayerNumber, node->X == 50 ? 1u : 2u) << node->X;
    }
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 1);
}

// A cut removes the selection as one undo step; when the copy cannot be
// made, nothing is removed.
TEST_F(ClipboardTest, CutRemovesOnlyWhatWasCopied)
{
    MakeMap();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    SaveFaultForTests = [](T_Save_Step s) { return s == T_Save_Step::CreateFile; };
    EXPECT_FALSE(CutMapObjects());
    SaveFaultForTests = nullptr;
    EXPECT_EQ(MapObjects->Count(), 3);
    EXPECT_EQ(ClipboardText(), QStringLiteral("before"));

    ASSERT_TRUE(CutMapObjects());
    EXPECT_EQ(MapObjects->Count(), 1);
    EXPECT_TRUE(MapModified);
    EXPECT_TRUE(QFileInfo(ClipboardText()).isFile());
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 3);
}

// Pasting a clipboard whose file is gone, or whose text is no file, does
// nothing and asks nothing.
TEST_F(ClipboardTest, PasteWithoutTheFileDoesNothing)
{
    MakeMap();
    ASSERT_TRUE(CopyMapObjects(QString(), false));
    ASSERT_TRUE(QFile::remove(ClipboardText()));
    ScriptedPrompt prompt;
    {
        ScopedPrompt scoped(prompt);
        PasteMapObjects();
        QGuiApplication::clipboard()->setText(QStringLiteral("some text"));
        PasteMapObjects();
    }
    EXPECT_TRUE(prompt.Shown().isEmpty());
    EXPECT_EQ(MapObjects->Count(), 3);
    // The earlier selection is cleared by a paste.
    for (const T_Node* node : *MapObjects)
        EXPECT_FALSE(node->Selected);
}

// Objects held in ClipboardObjects are pasted as selected duplicates; one
// on a layer the map lacks goes to the active layer.
TEST_F(ClipboardTest, ClipboardObjectsArePastedAsDuplicates)
{
    MakeMap();
    ActiveLayer = 2;
    ClipboardObjects->Add(new T_Test_Node(QStringLiteral("a"), 5, 5, 1));
    ClipboardObjects->Add(new T_Test_Node(QStringLiteral("b"), 6, 6, 40));
    PasteMapObjects();
    ASSERT_EQ(MapObjects->Count(), 5);
    EXPECT_EQ(ClipboardObjects->Count(), 2);
    const auto* a = dynamic_cast<T_Test_Node*>(MapObjects->GetItems(3));
    const auto* b = dynamic_cast<T_Test_Node*>(MapObjects->GetItems(4));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->Selected && b->Selected);
    EXPECT_EQ(a->LayerNumber, 1u);
    EXPECT_EQ(b->LayerNumber, 2u);
    EXPECT_GE(GroupOffset, 0);
    EXPECT_LT(GroupOffset, 1000);
}

// The temporary files of the copies go when the program ends; a file
// named by the caller stays.
TEST_F(ClipboardTest, TemporaryFilesRemovedAtTheEnd)
{
    MakeMap();
    ASSERT_TRUE(CopyMapObjects(QString(), false));
    const QString first = ClipboardText();
    ASSERT_TRUE(CopyMapObjects(QString(), true));
    const QString second = ClipboardText();
    const QString named = home->File(QStringLiteral("named.tvd"));
    ASSERT_TRUE(CopyMapObjects(named, true));
    EXPECT_EQ(ClipboardText(), named);
    ASSERT_TRUE(QFileInfo(first).isFile() && QFileInfo(second).isFile());

    // The copy of everything has every layer and block too.
    T_Map_Document doc;
    ASSERT_TRUE(ReadMapFile(second, doc));
    EXPECT_EQ(doc.Layers->Count(), 2);
    EXPECT_EQ(doc.Blocks->Count(), 1);
    EXPECT_EQ(doc.Objects->Count(), 3);

    FreeGlobalObjects();
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(QFileInfo::exists(named));
    InitGlobalState();
}

// A save that cannot create its file leaves an emergency copy of the
// whole map, layers and blocks included, on the clipboard; when not even
// that copy can be made, nothing announces one.
TEST_F(ClipboardTest, EmergencyCopyAnnouncedOnlyWhenMade)
{
    MakeMap();
    for (T_Node* node : *MapObjects)
        node->Selected = false;
    const QString target = home->File(QStringLiteral("mapa.tvd"));
    SaveFaultForTests = [](T_Save_Step s) { return s == T_Save_Step::CreateFile; };
    {
        ScriptedPrompt prompt;
        prompt.ExpectMessage(QStringLiteral("Błąd przy tworzeniu pliku"))
            .ExpectMessage(QStringLiteral("Dla bezpieczeństwa mapę zapisano do schowka i pliku tymczasowego: "));
        ScopedPrompt scoped(prompt);
        EXPECT_FALSE(SaveMapFile(target, MapFileVersion));
        EXPECT_TRUE(prompt.Done());
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        const QString copy = ClipboardText();
        EXPECT_TRUE(prompt.Shown().value(1).endsWith(copy));
        T_Map_Document doc;
        ASSERT_TRUE(ReadMapFile(copy, doc));
        EXPECT_EQ(doc.Layers->Count(), 2);
        EXPECT_EQ(doc.Blocks->Count(), 1);
        EXPECT_EQ(doc.Objects->Count(), 3);
        QFile::remove(copy);
    }

    // A disk that takes no more bytes: the copy cannot be written either.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    {
        ScriptedPrompt prompt;
        prompt.ExpectMessage(QStringLiteral("Błąd przy tworzeniu pliku"));
        ScopedPrompt scoped(prompt);
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 10;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool ok = SaveMapFile(target, MapFileVersion);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(prompt.Done());
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(ClipboardText(), QStringLiteral("before"));
    EXPECT_FALSE(QFileInfo::exists(target));
}
