// The map-file records of free points, arcs, OLE documents and rich-text
// notes, against fixtures written independently by
// fixtures/make_map_fixtures.py.
#include "document/Globals.h"
#include "document/io/Storage.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Tole.h"
#include "document/objects/Trtf.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"
#include "document/DocumentFixtures.h"

#include <QFile>
#include <QTextDocument>
#include <QTemporaryDir>
#include <map>

namespace {

// The fixture works on the global map: Open fills MapObjects, Counts and All look into it, and
// Save writes it to a file and hands back that file's bytes for comparison. Messages put to the
// scripted prompt are printed when a load or save fails, and a save that shows any message counts
// as a failure.
class FreePointArcOleRtfMapFileTest : public GlobalStateTest {
protected:
    // A failed ASSERT leaves this helper only, not the test that called it, so the checks after a
    // bad load still run, on whatever the map then holds.
    void Open(const QString& path)
    {
        ScriptedPrompt prompt;
        ScopedPrompt scoped(prompt);
        ASSERT_TRUE(LoadMapFile(path)) << prompt.Shown().join(QStringLiteral(" | ")).toStdString();
    }
    QByteArray Save(int version = MapFileVersion)
    {
        // The counter gives each save in a test its own name, saved_1.tvd and then saved_2.tvd, so
        // a later save cannot pass by reading the bytes of an earlier one.
        const QString path = dir.filePath(QStringLiteral("saved_%1.tvd").arg(++saves));
        ScriptedPrompt prompt;
        ScopedPrompt scoped(prompt);
        EXPECT_TRUE(SaveMapFile(path, version));
        EXPECT_TRUE(prompt.Shown().isEmpty()) << prompt.Shown().join(QStringLiteral(" | ")).toStdString();
        return ReadBytes(path);
    }
    static std::map<int, int> Counts()
    {
        std::map<int, int> c;
        for (const T_Node* n : *MapObjects)
            ++c[n->TypeTag()];
        return c;
    }
    // Returns the objects of one type in map order, which the tests index by position. The
    // pointers are borrowed from MapObjects and must not be used once the map is emptied.
    template <class T>
    static std::vector<T*> All()
    {
        std::vector<T*> out;
        for (T_Node* n : *MapObjects)
            if (auto* t = dynamic_cast<T*>(n))
                out.push_back(t);
        return out;
    }

    QTemporaryDir dir;
    int saves = 0;
};

} // namespace

TEST_F(FreePointArcOleRtfMapFileTest, EveryRecordTypeRoundTripsByteForByte)
{
    const QByteArray fixture = ReadBytes(Fixture("map_v50_objects.tvd"));
    ASSERT_FALSE(fixture.isEmpty());
    Open(Fixture("map_v50_objects.tvd"));
    EXPECT_EQ(Counts(), (std::map<int, int>{{otFreePoint, 3}, {otOle, 2}, {otRtf, 1}}));
    const auto points = All<T_Free_Point>();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1]->Number, QString::fromUtf8("Ł-17/ż"));
    EXPECT_EQ(points[1]->dx, -3);
    EXPECT_EQ(points[1]->GroupIndex, 12);
    EXPECT_EQ(points[2]->Code, QString::fromUtf8("kod z odstępem"));
    EXPECT_EQ(points[2]->Height, -12.3456);
    const auto oles = All<T_Ole>();
    ASSERT_EQ(oles.size(), 2u);
    ASSERT_TRUE(oles[0]->Ole());
    // The payload is 8 bytes, 256 * 80 = 20480 bytes and a 3-byte tail, 20491 in all. Its line
    // ends and 0x1A bytes must come through as plain data and not end a line or the file early.
    EXPECT_EQ(oles[0]->Ole()->Bytes.size(), 8 + 256 * 80 + 3);
    EXPECT_TRUE(oles[0]->Ole()->Bytes.endsWith("\r\n\x1a"));
    EXPECT_EQ(oles[0]->Ole()->Bytes.mid(16380, 10), QByteArray("\r\n\x1a\x1a\n\x1a\r\x1a\x1a\n"));
    EXPECT_EQ(oles[1]->Ole()->Bytes, QByteArray("\x1a"));
    const auto notes = All<T_Rtf>();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->Rtf().RtfText().size(), 145);
    EXPECT_TRUE(notes[0]->Rtf().RtfText().contains("\\par\r\n\\cf1"));
    EXPECT_EQ(notes[0]->Rtf().Document().toPlainText(), QString::fromUtf8("Działka 12/3\nŁódź\n"));

    EXPECT_EQ(Save(), fixture);

    // Copies of every object write the same records (the copies' group
    // numbers and identities aside, which the fixture's objects share).
    std::vector<T_Node*> copies;
    GroupOffset = 0;
    for (T_Node* n : *MapObjects)
        copies.push_back(n->Duplicate());
    // The shared fields are copied while MapObjects still holds the source objects, so this loop
    // has to run before RemoveList. The copies are then added in the same order, as the saved
    // bytes depend on it.
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const T_Node* orig = MapObjects->GetItems(int(i));
        copies[i]->PColor = orig->PColor;
        copies[i]->GroupIndex = orig->GroupIndex;
        copies[i]->NodeID = orig->NodeID;
        copies[i]->NodeTime = orig->NodeTime;
    }
    MapObjects->RemoveList();
    for (T_Node* c : copies)
        MapObjects->Add(c);
    EXPECT_EQ(Save(), fixture);
}

// An old-format copy puts the trailer's X on the line of the document's
// last bytes; it reads back with the same bytes.
TEST_F(FreePointArcOleRtfMapFileTest, OldFormatCopyKeepsThePayloads)
{
    Open(Fixture("map_v50_objects.tvd"));
    // The payloads are held as byte arrays, not as object pointers, because InitGlobalState
    // replaces the map before they are compared.
    std::vector<QByteArray> before;
    for (const T_Ole* o : All<T_Ole>())
        before.push_back(o->Ole()->Bytes);
    const QByteArray note = All<T_Rtf>().at(0)->Rtf().RtfText();
    const QByteArray v30 = Save(30);
    const QString path = dir.filePath(QStringLiteral("v30.tvd"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(v30);
    f.close();
    InitGlobalState();
    Open(path);
    EXPECT_EQ(Counts(), (std::map<int, int>{{otFreePoint, 3}, {otOle, 2}, {otRtf, 1}}));
    std::vector<QByteArray> after;
    for (const T_Ole* o : All<T_Ole>())
        after.push_back(o->Ole()->Bytes);
    EXPECT_EQ(after, before);
    EXPECT_EQ(All<T_Rtf>().at(0)->Rtf().RtfText(), note);
    EXPECT_EQ(All<T_Free_Point>().at(0)->X, 5600100.5);
}

// Arc records become their polylines when read; the saved map holds the
// lines that the fixture script computed on its own.
TEST_F(FreePointArcOleRtfMapFileTest, ArcRecordsBecomeLines)
{
    Open(Fixture("map_v50_arc.tvd"));
    const auto lines = All<T_Line>();
    ASSERT_EQ(lines.size(), 2u);
    // Two objects in all, both of them lines, shows that no arc object stays in the map beside its
    // polyline.
    EXPECT_EQ(MapObjects->Count(), 2);
    EXPECT_EQ(lines[0]->Count(), 45);
    EXPECT_EQ(lines[0]->LineCode, 3540);
    EXPECT_EQ(lines[0]->GroupIndex, 7);
    EXPECT_EQ(lines[0]->NodeID, 301);
    EXPECT_EQ(lines[1]->Count(), 360);
    EXPECT_TRUE(lines[1]->Closed());
    const QByteArray expected = ReadBytes(Fixture("map_v50_arc_line.tvd"));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(Save(), expected);
}
