// The map object base: comparison, the attached chain, groups, identity,
// the common record trailer, the selection marker and the maker registry.
#include "document/TestNode.h"
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/io/TextFile.h"
#include "document/Tobjlist.h"
#include "document/render/View.h"
#include "support/TestSupport.h"

#include "platform/DecimalSeparator.h"

#include <QBuffer>
#include <QImage>
#include <unordered_set>

namespace {

class NodeTest : public GlobalStateTest {
protected:
    void TearDown() override
    {
        // The hooks, the node log and the decimal separator are global, so a test that changed
        // them would otherwise affect the next one. They are put back before the base class does
        // its own cleaning.
        DocumentHooks() = TDocumentHooks{};
        T_Test_Node::Log().clear();
        SetDecimalSeparator(QLatin1Char('.'));
        GlobalStateTest::TearDown();
    }
};

QStringList Lines(const QByteArray& bytes)
{
    QStringList out = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    // Each record line ends with a line break, so splitting leaves one empty piece at the end:
    // \"a\" and \"b\" would give three entries without this step.
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

TEST_F(NodeTest, Equals)
{
    struct Case {
        double dx, dy;
        unsigned layer;
        TColor color;
        bool equal;
    };
    // A shift of 0.0001 in either direction still counts as equal and 0.00011 does not, for X and
    // Y alike. Layer and colour have to match exactly.
    const Case cases[] = {
        {0, 0, 1, clBlack, true},
        {0.0001, 0.0001, 1, clBlack, true},
        {-0.0001, 0.0001, 1, clBlack, true},
        {0.00011, 0, 1, clBlack, false},
        {0, 0.00011, 1, clBlack, false},
        {0, 0, 2, clBlack, false},
        {0, 0, 1, clWhite, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy);
        // The two nodes have different names, so the equal cases also show that the name takes no
        // part in the comparison.
        T_Test_Node a("a", 0, 0, 1, clBlack), b("b", c.dx, c.dy, c.layer, c.color);
        EXPECT_EQ(a.Equals(&b), c.equal);
    }
    T_Test_Node a("a");
    EXPECT_FALSE(a.Equals(nullptr));
}

TEST_F(NodeTest, CreationAndModify)
{
    T_Test_Node n("n", 1, 2, 3, RGBColor(4, 5, 6));
    EXPECT_EQ(n.X, 1);
    EXPECT_EQ(n.Y, 2);
    EXPECT_EQ(n.LayerNumber, 3u);
    EXPECT_EQ(n.Color(), RGBColor(4, 5, 6));
    EXPECT_FALSE(n.Selected);
    EXPECT_EQ(n.GroupIndex, 0);
    EXPECT_EQ(n.Next, nullptr);
    EXPECT_GE(n.NodeID, 0);
    EXPECT_LE(n.NodeID, 2147483646);
    // Days since 30 December 1899: this century lies past day 36526.
    EXPECT_GT(n.NodeTime, 36526);
    const int id = n.NodeID;
    // Cleared here so that the true value below can only come from Modify.
    MapModified = false;
    n.Modify();
    EXPECT_TRUE(MapModified);
    // Modify also gives the node a new identity, so an object changed in place no longer carries
    // its former NodeID.
    EXPECT_NE(n.NodeID, id);
    n.MoveBy(0.5, -1);
    EXPECT_EQ(n.X, 1.5);
    EXPECT_EQ(n.Y, 1);
}

TEST_F(NodeTest, AttachedChain)
{
    T_Test_Node a("a"), b("b"), c("c");
    // A null node is accepted and leaves the chain as it was.
    a.AddToList(nullptr);
    EXPECT_EQ(a.Next, nullptr);
    a.AddToList(&b);
    // The second node goes to the end of the chain, giving a, b, c. Its MasterID is that of the
    // head a, not of its neighbour b.
    a.AddToList(&c);
    EXPECT_EQ(a.Next, &b);
    EXPECT_EQ(b.Next, &c);
    EXPECT_EQ(c.MasterID, a.NodeID);
    EXPECT_EQ(b.MasterID, a.NodeID);
    // Nothing that would close a loop is appended.
    a.AddToList(&a);
    a.AddToList(&b);
    c.AddToList(&a);
    b.AddToList(&a);
    EXPECT_EQ(c.Next, nullptr);
    EXPECT_EQ(b.Next, &c);
}

TEST_F(NodeTest, RandomGroupIndexIsNeverZero)
{
    int lowest = 1 << 30, highest = 0;
    // Spread over 32766 values, 200000 draws give about six per value, so a range one too wide at
    // either end would very likely show.
    for (int i = 0; i < 200000; ++i) {
        const int g = T_Node::RandomGroupIndex();
        lowest = std::min(lowest, g);
        highest = std::max(highest, g);
    }
    EXPECT_GE(lowest, 1);
    EXPECT_LE(highest, 32766);
}

// A new group takes a number that no object of the map has, however
// crowded the numbers are: objects of an old group are never swept into
// the new one.
TEST_F(NodeTest, GroupingTakesANumberNoObjectUses)
{
    struct Case {
        const char* what;
        int from, to, skip; // groups from..to in use, skip left free (0: none)
    };
    const Case cases[] = {
        {"every random number but one taken", 1, 32766, 12345},
        {"every random number taken", 1, 32766, 0},
        {"a few taken", 100, 3099, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The objects of the previous case go first, or their group numbers would still count as
        // used.
        MapObjects->RemoveList();
        for (int g = c.from; g <= c.to; ++g) {
            if (g == c.skip)
                continue;
            auto* n = new T_Test_Node("g", g, 0);
            n->GroupIndex = g;
            MapObjects->Add(n);
        }
        auto* big = new T_Test_Node("big", 0, 0);
        // This number lies above the random range and does not fit in 16 bits; the new group has
        // to keep clear of it as well.
        big->GroupIndex = 70000;
        MapObjects->Add(big);
        for (int round = 0; round < 20; ++round) {
            auto* a = new T_Test_Node("a", 1, 1);
            auto* b = new T_Test_Node("b", 2, 2);
            a->Selected = b->Selected = true;
            MapObjects->Add(a);
            MapObjects->Add(b);
            // Collected anew in each round without the two fresh nodes, so it also holds the
            // groups made in earlier rounds.
            std::unordered_set<int> before;
            for (const T_Node* n : *MapObjects)
                if (n != a && n != b)
                    before.insert(n->GroupIndex);
            // The call takes no arguments: it works on the objects of the map that are marked
            // Selected, here just a and b.
            T_Node::GroupSelectedObjects();
            ASSERT_NE(a->GroupIndex, 0);
            EXPECT_EQ(b->GroupIndex, a->GroupIndex);
            EXPECT_FALSE(before.count(a->GroupIndex)) << a->GroupIndex;
            if (c.skip != 0 && round == 0) {
                // With 1 to 32766 in use except 12345, the first round has to find that one gap.
                // From the second round on it is taken too, and a number outside the random range
                // is needed.
                EXPECT_EQ(a->GroupIndex, c.skip);
            }
            // Without this the next round would group these two again together with its own pair.
            a->Selected = b->Selected = false;
        }
    }
}

TEST_F(NodeTest, TrailerWrittenByVersion)
{
    // The colour is written as one number with red in the lowest byte: 1 + 2 * 256 + 3 * 65536 =
    // 197121.
    T_Test_Node n("n", 1.5, -2.25, 3, RGBColor(1, 2, 3));
    // Group, identity and time get fixed values, since a new node's own identity and time differ
    // from run to run.
    n.GroupIndex = 12;
    n.NodeID = 4242;
    n.NodeTime = 45000.5;
    struct Case {
        int version;
        QChar separator;
        QStringList lines;
    };
    // Version 30 has only position, layer and colour. Version 40 adds the opening and closing
    // lines and the group, and version 50 the identity and the time. The decimal separator changes
    // only the time; the coordinates keep their point.
    const QList<Case> cases = {
        {30, '.', {"1.5000", "-2.2500", "3", "197121"}},
        {40, '.', {"`", "1.5000", "-2.2500", "3", "197121", "12", "~"}},
        {50, '.', {"`", "1.5000", "-2.2500", "3", "197121", "12", "4242", "45000.500000000000000", "~"}},
        {50, ',', {"`", "1.5000", "-2.2500", "3", "197121", "12", "4242", "45000,500000000000000", "~"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        SetDecimalSeparator(c.separator);
        MapWriteVersion = c.version;
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        TTextFile f(&buf);
        // Naming T_Node in the call runs the base's own Serialize, so the buffer holds the common
        // trailer and nothing of a derived record.
        EXPECT_TRUE(n.T_Node::Serialize(f, true));
        EXPECT_EQ(Lines(buf.data()), c.lines);
    }
}

TEST_F(NodeTest, TrailerRead)
{
    struct Case {
        const char* what;
        int version;
        QChar separator;
        QByteArray text;
        bool ok;
        double x;
        unsigned layer;
        TColor color;
        int group;
        int id; // -1: a new random one
        double time; // 0: now
    };
    // In the comma case only the time uses the comma, and the colour -2147483643 is the signed
    // reading of 0x80000005. Lines before the opening mark are passed over, and plain line feeds
    // are accepted. An identity of 0 stands for none and is replaced. A missing opening line, a
    // bad number or an early end fails the read.
    const QList<Case> cases = {
        {"v50", 50, '.', "junk\r\n`\r\n1.5000\r\n-2.2500\r\n3\r\n197121\r\n12\r\n4242\r\n45000.5\r\n~\r\n", true,
         1.5, 3, RGBColor(1, 2, 3), 12, 4242, 45000.5},
        {"v50 with a comma", 50, ',', "`\r\n1.5000\r\n0\r\n3\r\n-2147483643\r\n0\r\n7\r\n45000,25\r\n~\r\n",
         true, 1.5, 3, 0x80000005u, 0, 7, 45000.25},
        {"v50 id 0", 50, '.', "`\n2\n0\n1\n0\n0\n0\n1.0\n~\n", true, 2, 1, 0, 0, -1, 1.0},
        {"v40", 40, '.', "`\n2\n0\n1\n0\n5\n~\n", true, 2, 1, 0, 5, -1, 0},
        // Group numbers past 16 bits are kept, not folded into another group.
        {"v40 group 70000", 40, '.', "`\n2\n0\n1\n0\n70000\n~\n", true, 2, 1, 0, 70000, -1, 0},
        {"v50 group 65536", 50, '.', "`\n2\n0\n1\n0\n65536\n9\n1.0\n~\n", true, 2, 1, 0, 65536, 9, 1.0},
        {"v30", 30, '.', "2\n0\n1\n255\n", true, 2, 1, RGBColor(255, 0, 0), 0, -1, 0},
        {"no opening line", 50, '.', "2\n0\n1\n0\n0\n0\n1.0\n", false, 0, 0, 0, 0, 0, 0},
        {"bad layer", 50, '.', "`\n2\n0\nx\n0\n0\n0\n1.0\n", false, 0, 0, 0, 0, 0, 0},
        {"bad real", 50, '.', "`\n2,5\n0\n1\n0\n0\n0\n1.0\n", false, 0, 0, 0, 0, 0, 0},
        {"cut short", 50, '.', "`\n2\n0\n1\n", false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDecimalSeparator(c.separator);
        MapReadVersion = c.version;
        // The buffer needs a byte array it may change and keeps using it while open, so the
        // constant case is copied first.
        QByteArray bytes = c.text;
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        TTextFile f(&buf);
        T_Test_Node n("n");
        // Both are zeroed so that the values checked later must have been set by the read and not
        // by the constructor.
        n.NodeID = 0;
        n.NodeTime = 0;
        const bool ok = n.T_Node::Serialize(f, false);
        EXPECT_EQ(ok, c.ok);
        // After a failed read the fields are not compared; only the result counts there.
        if (!ok || !c.ok)
            continue;
        EXPECT_DOUBLE_EQ(n.X, c.x);
        EXPECT_EQ(n.LayerNumber, c.layer);
        EXPECT_EQ(n.PColor, c.color);
        EXPECT_EQ(n.GroupIndex, c.group);
        if (c.id >= 0) {
            EXPECT_EQ(n.NodeID, c.id);
        }
        if (c.time > 0) {
            EXPECT_DOUBLE_EQ(n.NodeTime, c.time);
        } else {
            EXPECT_GT(n.NodeTime, 36526);
        }
    }
}

TEST_F(NodeTest, SerializeCutWritesInsideOnly)
{
    MapWriteVersion = 50;
    T_Test_Node inside("i", 5, 5), outside("o", 50, 5);
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    TTextFile f(&buf);
    inside.SerializeCut(f, 0, 0, 10, 10);
    outside.SerializeCut(f, 0, 0, 10, 10);
    const QStringList lines = Lines(buf.data());
    // A closing mark ends each version 50 record, so counting them counts the records: the node at
    // X 50 wrote none.
    EXPECT_EQ(lines.count(QStringLiteral("~")), 1);
    EXPECT_EQ(lines.value(0), QString::number(otFreePoint));

    // A record that cannot be written abandons the command.
    QByteArray fixed;
    QBuffer readOnly(&fixed);
    readOnly.open(QIODevice::ReadOnly);
    TTextFile bad(&readOnly);
    // The buffer is open for reading only, so the write fails, and the failure arrives as an
    // exception instead of a return value.
    EXPECT_THROW(inside.SerializeCut(bad, 0, 0, 10, 10), EAbort);
}

// A node whose drawing draws its selection marker again.
class SelfSelecting : public T_Test_Node {
public:
    using T_Test_Node::T_Test_Node;
    // Drawing leads back into DrawSelection, which itself draws the object. Without a stop inside
    // DrawSelection the two would call each other without end.
    void Draw(T_Viewport& v, bool erase) override
    {
        T_Test_Node::Draw(v, erase);
        DrawSelection(v, QPoint(50, 50), QPoint(60, 60), false);
    }
};

TEST_F(NodeTest, SelectionMarker)
{
    QImage image(100, 100, QImage::Format_RGB32);
    TCanvas canvas(&image);
    T_Viewport view(96, 96, clWhite);
    view.Canvas = &canvas;
    view.Clear();
    view.Resize();

    // The node stands in the middle of the box from 50 to 60, with the pixel turned into map units
    // by the viewport itself.
    T_Test_Node n("n", view.v2tx(55), view.v2ty(55), 0, RGBColor(0, 128, 0));
    n.DrawSelection(view, QPoint(50, 50), QPoint(60, 60), false);
    const QRgb magenta = qRgb(255, 0, 255);
    // Corner squares outside the box, inner part magenta with a black frame.
    EXPECT_EQ(image.pixel(47, 47), magenta);
    EXPECT_EQ(image.pixel(45, 45), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(63, 47), magenta);
    EXPECT_EQ(image.pixel(47, 63), magenta);
    EXPECT_EQ(image.pixel(63, 63), magenta);
    // The middle of the upper side stays white: only the corners are marked, with no frame around
    // the whole box.
    EXPECT_EQ(image.pixel(55, 45), qRgb(255, 255, 255));
    // The object is drawn in magenta for the marker while its stored colour stays green, so
    // marking never alters what would be saved.
    EXPECT_EQ(n.DrawnColor, RGBColor(255, 0, 255));
    EXPECT_EQ(n.PColor, RGBColor(0, 128, 0));
    // Empty stacks show that each pen and brush saved for the marker was taken back; leftovers
    // would pile up with every selection.
    EXPECT_EQ(view.PenStackIndex, 0);
    EXPECT_EQ(view.BrushStackIndex, 0);

    n.DrawSelection(view, QPoint(50, 50), QPoint(60, 60), true);
    EXPECT_EQ(image.pixel(47, 47), qRgb(255, 255, 255));
    // Erasing paints the corner white and draws the node once more with the erase flag, which the
    // log shows as \"n-\".
    EXPECT_EQ(T_Test_Node::Log(), (QStringList{"n", "n-"}));

    // Drawn again from inside the object's drawing: nothing more.
    T_Test_Node::Log().clear();
    SelfSelecting s("s");
    s.DrawSelection(view, QPoint(50, 50), QPoint(60, 60), false);
    // One entry means the inner call returned without drawing the object a second time.
    EXPECT_EQ(T_Test_Node::Log(), QStringList{"s"});

    // While printing: nothing at all.
    T_Test_Node::Log().clear();
    DocumentHooks().PrinterPrinting = [] { return true; };
    n.DrawSelection(view, QPoint(50, 50), QPoint(60, 60), false);
    EXPECT_TRUE(T_Test_Node::Log().isEmpty());
}

TEST_F(NodeTest, MakersByTypeTag)
{
    const int tag = 99;
    EXPECT_EQ(CreateNodeByTag(tag), nullptr);
    // The maker returns a new object that belongs to the caller of CreateNodeByTag.
    RegisterNodeMaker(tag, [] { return new T_Test_Node("made", 0, 0, 0, clBlack, 99); });
    std::unique_ptr<T_Node> made(CreateNodeByTag(tag));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->TypeTag(), tag);
    // Registering a null maker removes the tag. TearDown does not do this, so the test has to
    // clear the entry itself.
    RegisterNodeMaker(tag, nullptr);
    EXPECT_EQ(CreateNodeByTag(tag), nullptr);
}

TEST_F(NodeTest, GesutTypeAsksTheAttributeLookup)
{
    T_Test_Node n("n");
    EXPECT_EQ(n.GetGesutType(), QString());
    DocumentHooks().AttrBracketValue = [](T_Node&, const QString& name, const QString&) {
        // The hook answers for this one name only, so getting W back proves which attribute was
        // asked for.
        return name == QLatin1String("__GESUT_TYPE") ? QStringLiteral("W") : QString();
    };
    EXPECT_EQ(n.GetGesutType(), QStringLiteral("W"));
}

} // namespace
