/*
 * Checks map objects that hold a whole embedded document: its bytes through save, load and copy,
 * its lifetime, its extent on the map and the cases that are refused. A T_Ole is built around a
 * container, and its duplicates point to that same container, which is counted by its users. The
 * record tests send an object through a text file and compare bytes, while the others look at the
 * picture, the prompts or the map's list. Viewport, Cfg, GroupOffset and MapObjects are global, so
 * each test sets what it depends on before the call it checks.
 */
#include "document/EmbeddedPayloads.h"
#include "document/TextDrawSupport.h"
#include "document/io/EmbeddedData.h"
#include "document/Globals.h"
#include "document/io/Storage.h"
#include "document/io/TextFile.h"
#include "document/objects/Tole.h"
#include "document/objects/Trtf.h"
#include "document/Tobjlist.h"
#include "platform/UserPrompt.h"
#include "document/objects/RecordSupport.h"

#include <QBuffer>
#include <memory>

namespace {

class OleTest : public TextDrawTest {};


} // namespace

// The document's bytes come back exactly through write, read and copy.
TEST_F(OleTest, PayloadsRoundTripByteForByte)
{
    for (const auto& p : EmbeddedPayloads()) {
        SCOPED_TRACE(p.Name.toStdString());
        // The container is handed over to the object and goes with its last user, so the test
        // never deletes it.
        T_Ole ole(5600000.5, 7400000.25, 12.5, 20.75, new TOleContainer(p.Bytes), 3);
        ole.NodeID = 77;
        QByteArray record;
        const auto back = RoundTrip(ole, &record);
        // The record opens with the tag 8, the height and width with four decimals, and the number
        // of document bytes.
        EXPECT_TRUE(record.startsWith("8\r\n12.5000\r\n20.7500\r\n" + QByteArray::number(p.Bytes.size()) + "\r\n"));
        auto* read = dynamic_cast<T_Ole*>(back.get());
        ASSERT_TRUE(read);
        ASSERT_TRUE(read->Ole());
        EXPECT_TRUE(read->Ole()->Bytes == p.Bytes);
        EXPECT_EQ(read->Wys, 12.5);
        EXPECT_EQ(read->Szer, 20.75);
        EXPECT_EQ(read->LayerNumber, 3u);
        EXPECT_EQ(read->NodeID, 77);
        const std::unique_ptr<T_Node> copy(read->Duplicate());
        // Identity and time are part of the record, so the copy is given the same ones before the
        // bytes are compared.
        copy->NodeID = 77;
        copy->NodeTime = read->NodeTime;
        QByteArray again;
        RoundTrip(*copy, &again);
        // Comparing inside EXPECT_TRUE keeps a large document out of the failure message.
        EXPECT_TRUE(again == record);
    }
}

// Copies share one document, which goes with its last user: deleting one
// of two sharers leaves the other drawable with its bytes, also while 150
// other documents are in use, so the count of documents has no small bound.
TEST_F(OleTest, SharedDocumentLivesUntilItsLastUser)
{
    std::vector<std::unique_ptr<T_Ole>> many;
    for (int i = 0; i < 150; ++i)
        many.push_back(std::make_unique<T_Ole>(0, 0, 1, 1, new TOleContainer(QByteArray::number(i)), 0));
    auto* first = new T_Ole(20, 10, 10, 15, new TOleContainer("document"), 0);
    TOleContainer* shared = first->Ole();
    std::unique_ptr<T_Node> second(first->Duplicate());
    auto* copy = static_cast<T_Ole*>(second.get());
    EXPECT_EQ(copy->Ole(), shared);
    // Duplicating adds a user and no second document, so both objects give the same pointer.
    EXPECT_EQ(OleContainerUsers(shared), 2);
    delete first;
    EXPECT_EQ(OleContainerUsers(shared), 1);
    ASSERT_EQ(copy->Ole(), shared);
    EXPECT_EQ(copy->Ole()->Bytes, QByteArray("document"));
    Clear();
    copy->Draw(*MapViewport, false);
    // The anchor's Y of 10 gives the left edge and its X of 20 the top. The object is 15 wide and
    // 10 high, with one pixel more for the closing edge.
    const QRect expected(MapViewport->t2vy(10), MapViewport->t2vx(20), MapViewport->t2v(15) + 1,
                         MapViewport->t2v(10) + 1);
    const QRect ink = Ink(Picture());
    ASSERT_FALSE(ink.isNull());
    EXPECT_TRUE(expected.contains(ink));
    // Without a lower limit on the width, a single stray dot inside the rectangle would pass.
    EXPECT_GT(ink.width(), expected.width() / 2);
    second.reset();
    // The pointer serves only as a key here: the document went with its last user and must not be
    // read through it.
    EXPECT_EQ(OleContainerUsers(shared), 0);
    many.clear();
}

TEST_F(OleTest, CopiesStayOutOfGroupsTheyWereNotIn)
{
    GroupOffset = 1000;
    T_Ole ole(0, 0, 1, 1, nullptr, 2);
    // Group 0 means no group and has to stay 0; adding the offset would put loose copies together
    // in group 1000. Group 5 becomes 1005.
    for (const auto& [group, expected] : {std::pair{0, 0}, std::pair{5, 1005}}) {
        ole.GroupIndex = std::uint16_t(group);
        const std::unique_ptr<T_Node> copy(ole.Duplicate());
        EXPECT_EQ(copy->GroupIndex, expected);
        EXPECT_EQ(copy->PColor, 0u);
        EXPECT_EQ(copy->LayerNumber, 2u);
    }
}

// Data holding the escape's own run would read back shorter: the save is
// refused with a message instead of writing a damaged map.
TEST_F(OleTest, UnstorableDocumentFailsTheSave)
{
    const QByteArray bad = QByteArray("ab") + QByteArray(EmbeddedEscapeRun(), EmbeddedEscapeLength) + "cd";
    auto* text = new TRichText;
    text->LoadFromBytes(bad);
    T_Ole ole(0, 0, 1, 1, new TOleContainer(bad), 0);
    T_Rtf note(0, 0, 1, 1, text, 0);
    // The type is spelled out for the first pair because the two nodes have different classes and
    // the list needs one common type.
    for (const auto& [node, name] : {std::pair<T_Node*, const char*>{&ole, "dokument OLE"}, {&note, "notatka RTF"}}) {
        ScriptedPrompt prompt;
        prompt.ExpectMessage(QString::fromUtf8(name));
        ScopedPrompt scoped(prompt);
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        TTextFile f(&buf);
        EXPECT_FALSE(node->Serialize(f, true));
        // The refusal comes before the first byte of output, so no half record is left in the
        // file.
        EXPECT_TRUE(buf.data().isEmpty());
        EXPECT_TRUE(prompt.Failures().isEmpty());
        EXPECT_EQ(prompt.Shown().size(), 1);
    }
}

TEST_F(OleTest, InsertingSaysItIsNotAvailable)
{
    for (const auto command : {&InsertOleFromFile, &PasteOleSpecial}) {
        ScriptedPrompt prompt;
        prompt.ExpectMessage(QStringLiteral("OLE nie jest dostępne"));
        ScopedPrompt scoped(prompt);
        const int before = MapObjects->Count();
        command();
        EXPECT_EQ(MapObjects->Count(), before);
        EXPECT_TRUE(prompt.Failures().isEmpty());
        EXPECT_EQ(prompt.Shown().size(), 1);
    }
}

// The extent hangs below and right of the anchor with the normal axes;
// coordinate system 9 turns the extent, not the screen rectangle.
TEST_F(OleTest, ExtentFollowsTheAxisDirections)
{
    T_Ole ole(100, 200, 10, 30, nullptr, 0);
    // The box starts inside out, so any real extent replaces all four limits. It is set back
    // before the second call so that the first extent cannot carry over.
    double minx = 1e37, miny = 1e37, maxx = -1e37, maxy = -1e37;
    ole.GetMax(minx, miny, maxx, maxy);
    // With height 10 and width 30, X runs from 100 - 10 to 100 and Y from 200 to 200 + 30.
    // Reversed axes swap the sides: X from 100 to 110 and Y from 170 to 200.
    EXPECT_EQ(QRectF(QPointF(minx, miny), QPointF(maxx, maxy)), QRectF(QPointF(90, 200), QPointF(100, 230)));
    Cfg.DirectionX = 1;
    Cfg.DirectionY = 1;
    minx = miny = 1e37;
    maxx = maxy = -1e37;
    ole.GetMax(minx, miny, maxx, maxy);
    EXPECT_EQ(QRectF(QPointF(minx, miny), QPointF(maxx, maxy)), QRectF(QPointF(100, 170), QPointF(110, 200)));
    EXPECT_TRUE(ole.VisibleCut(99, 169, 111, 201));
    // The rectangle now starts exactly on the object's lower X of 100. Touching the edge does not
    // count as inside.
    EXPECT_FALSE(ole.VisibleCut(100, 169, 111, 201));
}
