// The line object: construction, cached extents, clipping, comparison and
// copies, its map-file record in every version, the cut by a window, hit
// tests and drawing (dashes across vertices, fills and hatches).
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/io/TextFile.h"
#include "document/objects/Tline.h"
#include "document/Tltlist.h"
#include "document/Tobjlist.h"
#include "document/render/LineStyle.h"
#include "document/render/View.h"
#include "platform/Cp1250.h"
#include "platform/DecimalSeparator.h"
#include "platform/HeapPages.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

// A canvas of 200 columns by 100 rows at 254 pixels per inch (0.1 mm of
// paper per pixel) and scale 1:10000, so a pixel is a metre of terrain and
// a tenth of a millimetre of pattern is a pixel at zoom 1.
class LineTest : public GlobalStateTest {
protected:
    // The base class sets up the global state first, since the canvas and view are built on top of
    // it.
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        NewCanvas();
    }
    // The signature drawer, the hooks and the decimal separator are global, so they are put back
    // here or a test that changes one would affect the next. The view goes before the canvas
    // because it holds a bare pointer to it.
    void TearDown() override
    {
        SetLineSignatureDrawer(nullptr);
        DocumentHooks() = TDocumentHooks{};
        SetDecimalSeparator(QLatin1Char('.'));
        view.reset();
        canvas.reset();
        GlobalStateTest::TearDown();
    }
    // Starts again with a white image and a view whose window begins at the terrain origin. A
    // larger enlargement shows more terrain: at 20 a pixel covers 0.0001 * 10000 * 20 = 20 metres.
    // The old canvas must be gone before the image it paints on is replaced. Terrain positions
    // taken from At before the call belong to the old zoom.
    void NewCanvas(double enlargement = 1)
    {
        view.reset();
        canvas.reset();
        image = QImage(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&image);
        view = std::make_unique<T_Viewport>(254, 254, clWhite);
        // Exactly a tenth of a millimetre, so pattern lengths are whole
        // pixels.
        view->PixelSizeX = view->PixelSizeY = 0.0001;
        view->Scale = 10000;
        view->Canvas = canvas.get();
        view->SetWindow(0, 0, enlargement);
    }
    // The terrain point drawn at the pixel (column, row).
    T_Real_Point At(int col, int row) const { return {view->v2tx(row), view->v2ty(col), 0}; }
    // A line through pixel positions.
    std::unique_ptr<T_Line> PixelLine(std::initializer_list<QPoint> points, int code = 0)
    {
        // The line's origin is (0, 0), so its stored vertex offsets equal the terrain coordinates.
        // Pixel positions are turned into terrain through the current view, so NewCanvas with the
        // wanted zoom has to come before this.
        auto line = std::make_unique<T_Line>(0, 0, 0, clBlack, code, 0);
        for (const QPoint& p : points) {
            const T_Real_Point t = At(p.x(), p.y());
            line->AddPoint(t.X, t.Y);
        }
        line->SetExtends();
        return line;
    }
    QImage Picture()
    {
        // The canvas is destroyed first so that painting on the image has ended before it is read.
        // After this the view has no canvas, and NewCanvas is needed before anything else is
        // drawn.
        canvas.reset();
        view->Canvas = nullptr;
        return image;
    }
    static bool Ink(const QImage& img, int x, int y) { return img.pixelColor(x, y) != QColor(Qt::white); }

    QImage image;
    std::unique_ptr<TCanvas> canvas;
    std::unique_ptr<T_Viewport> view;
};

// Returns the whole record, with the type code line in front, or nothing if the node writes
// nothing. The version is passed through the global MapWriteVersion, which keeps its value after
// the call.
QByteArray Write(T_Node& node, int version)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TTextFile f(&buffer);
    MapWriteVersion = version;
    EXPECT_TRUE(node.Serialize(f, true));
    return buffer.data();
}

// Reads one record whose type code "2" has been read already.
std::unique_ptr<T_Line> Read(const QByteArray& bytes, int version, bool* ok = nullptr)
{
    // The type code must not be in the bytes: callers with a full record cut off its first three,
    // "2\r\n". The line is returned even when reading fails, so a caller who cares has to ask for
    // ok.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TTextFile f(&buffer);
    MapReadVersion = version;
    auto line = std::make_unique<T_Line>(0, 0, 0, clBlack, 0, 0);
    const bool good = line->Serialize(f, false);
    if (ok)
        *ok = good;
    return line;
}

// Each line gets its CR LF, the last one too, as in a map file. Latin-1 is enough for the plain
// ASCII records that the tests build this way.
QByteArray Crlf(const QStringList& lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

// Line records written by SerializeCut, read back.
std::vector<std::unique_ptr<T_Line>> ReadRecords(const QByteArray& bytes, int version = 50)
{
    std::vector<std::unique_ptr<T_Line>> out;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TTextFile f(&buffer);
    MapReadVersion = version;
    QString line;
    // Serialize consumes a record up to its trailer, so the loop meets the next type code
    // afterwards. A "2" inside a record, such as a vertex count, is therefore not taken for the
    // start of another line.
    while (f.ReadLine(line)) {
        if (line != QLatin1String("2"))
            continue;
        auto l = std::make_unique<T_Line>(0, 0, 0, clBlack, 0, 0);
        EXPECT_TRUE(l->Serialize(f, false));
        out.push_back(std::move(l));
    }
    return out;
}

// Compares the cached extents with a fresh scan of the absolute points. GetExtends gives minimum
// X, minimum Y, maximum X and maximum Y. For an empty line the minimum must be hugely negative and
// the maximum hugely positive, the reverse of the usual start of a scan, so that the line passes
// extents tests instead of failing them.
void ExpectExtentsTrue(const T_Line& line)
{
    double a, b, c, d;
    line.GetExtends(a, b, c, d);
    if (line.Count() == 0) {
        EXPECT_LE(a, -1e36);
        EXPECT_GE(c, 1e36);
        return;
    }
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
    for (int i = 0; i < line.Count(); ++i) {
        const T_Real_Point p = line.GetPoint(i);
        x1 = std::min(x1, p.X);
        y1 = std::min(y1, p.Y);
        x2 = std::max(x2, p.X);
        y2 = std::max(y2, p.Y);
    }
    EXPECT_DOUBLE_EQ(a, x1);
    EXPECT_DOUBLE_EQ(b, y1);
    EXPECT_DOUBLE_EQ(c, x2);
    EXPECT_DOUBLE_EQ(d, y2);
}

TEST_F(LineTest, CreateTakesWidthWithoutSignAndCapsIt)
{
    // A width of 1000 is still accepted, but one beyond it is replaced by 1.3 and not cut back to
    // 1000. The sign is dropped, so -2.5 is stored as 2.5.
    const struct {
        double in, out;
    } cases[] = {{-2.5, 2.5}, {1500, 1.3}, {1000, 1000}, {0, 0}, {3.5, 3.5}};
    for (const auto& c : cases) {
        T_Line line(1, 2, 3, RGBColor(1, 2, 3), 414, c.in);
        EXPECT_EQ(line.Width, c.out) << c.in;
    }
    T_Line line(1, 2, 3, RGBColor(1, 2, 3), 414, 1);
    EXPECT_TRUE(line.XorMode);
    // This height stands for a line without one, and brush style -1 for a line without a fill. The
    // brush colour starts out as the line's own colour.
    EXPECT_EQ(line.Height(), -999999);
    EXPECT_EQ(line.BrushStyle, -1);
    EXPECT_EQ(line.BrushColor, RGBColor(1, 2, 3));
    EXPECT_EQ(line.TypeTag(), 2);
    ExpectExtentsTrue(line);

    // The map reader's maker takes the active attributes.
    ActiveLayer = 4;
    ActiveColor = RGBColor(9, 8, 7);
    ActiveLineCode = 6251;
    ActiveWidth = -3.5;
    // The maker builds the line from the active values set above, through the same width rule as
    // the constructor: -3.5 becomes 3.5.
    std::unique_ptr<T_Node> made(CreateNodeByTag(otLine));
    auto* l = dynamic_cast<T_Line*>(made.get());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->LayerNumber, 4u);
    EXPECT_EQ(l->Color(), RGBColor(9, 8, 7));
    EXPECT_EQ(l->LineCode, 6251);
    EXPECT_EQ(l->Width, 3.5);
}

TEST_F(LineTest, ClipTable)
{
    // Window X 0..100, Y 0..100; Z travels with its point and is never
    // interpolated.
    struct Case {
        const char* what;
        T_Real_Point p1, p2;
        bool visible;
        T_Real_Point q1, q2;
    };
    // In the first case the line climbs at 45 degrees: cut at X = 0 it has Y = 90, and cut at Y =
    // 100 it has X = 10. In the third the cut at X = 0 gives Y = 105, above the window, so nothing
    // is left. Points on the border count as inside.
    const Case cases[] = {
        {"across the corner: X border first, then Y", {-10, 80, 1}, {30, 120, 2}, true, {0, 90, 1}, {10, 100, 2}},
        {"the same, other direction", {30, 120, 2}, {-10, 80, 1}, true, {10, 100, 2}, {0, 90, 1}},
        {"passes outside the corner", {-10, 95, 1}, {5, 110, 2}, false, {}, {}},
        {"on the border", {0, 10, 1}, {0, 90, 2}, true, {0, 10, 1}, {0, 90, 2}},
        {"along the far border", {100, 100, 1}, {100, 0, 2}, true, {100, 100, 1}, {100, 0, 2}},
        {"fully outside on one side", {-5, 10, 1}, {-1, 90, 2}, false, {-5, 10, 1}, {-1, 90, 2}},
        {"fully inside", {10, 10, 1}, {20, 30, 2}, true, {10, 10, 1}, {20, 30, 2}},
        {"through, both ends outside", {50, -50, 1}, {50, 150, 2}, true, {50, 0, 1}, {50, 100, 2}},
        {"a point on the border", {100, 50, 1}, {100, 50, 2}, true, {100, 50, 1}, {100, 50, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // VisibleCutOne moves the end points it is given, so it works on copies and the table
        // keeps its values.
        T_Real_Point p1 = c.p1, p2 = c.p2;
        ASSERT_EQ(T_Line::VisibleCutOne(0, 0, 100, 100, p1, p2), c.visible);
        if (!c.visible) {
            // Z doubles as a marker here: expected points left empty have Z = 0 and are not
            // compared, since a segment rejected after a first cut may have moved ends. A segment
            // wholly beyond one side must keep its coordinates.
            if (c.q1.Z != 0) {
                EXPECT_EQ(p1.X, c.q1.X);
                EXPECT_EQ(p2.Y, c.q2.Y);
            }
            continue;
        }
        EXPECT_NEAR(p1.X, c.q1.X, 1e-9);
        EXPECT_NEAR(p1.Y, c.q1.Y, 1e-9);
        EXPECT_EQ(p1.Z, c.q1.Z);
        EXPECT_NEAR(p2.X, c.q2.X, 1e-9);
        EXPECT_NEAR(p2.Y, c.q2.Y, 1e-9);
        EXPECT_EQ(p2.Z, c.q2.Z);
    }
    // VisibleCut asks the same of every segment.
    T_Line line(0, 0, 0, clBlack, 0, 0);
    // The first segment misses the corner as in the table. The vertex (5, 99) adds a second
    // segment that comes down through Y = 100 into the window, and that one is enough.
    line.AddPoint(-10, 95);
    line.AddPoint(5, 110);
    EXPECT_FALSE(line.VisibleCut(0, 0, 100, 100));
    line.AddPoint(5, 99);
    EXPECT_TRUE(line.VisibleCut(0, 0, 100, 100));
    T_Line single(0, 0, 0, clBlack, 0, 0);
    // The vertex lies inside the window, but without a second one there is no segment to test, so
    // the answer is false.
    single.AddPoint(50, 50);
    EXPECT_FALSE(single.VisibleCut(0, 0, 100, 100));
}

TEST_F(LineTest, ExtentsStayTrueThroughEveryChange)
{
    T_Line line(1000, 2000, 0, clBlack, 0, 0);
    ExpectExtentsTrue(line);
    // An empty line passes every extents test.
    EXPECT_TRUE(line.inExtends(-5e36, 5e36, 0));
    // The steps run in order on the same line, each starting from what the one before left.
    // SetVertex takes offsets from the origin (1000, 2000), so (2, 3) lands at 1002 and replaces
    // the vertex at 990: the minimum X has to rise from 990 to 1002. Extents that are only ever
    // widened would fail there and again when a vertex is deleted.
    const std::vector<std::function<void()>> steps = {
        [&] { line.AddPoint(1010, 2020); },
        [&] { line.AddPoint(990, 2030); },
        [&] { line.AddPoint(1005, 1990); },
        [&] { line.SetVertex(1, T_Line_Point(2, 3)); },      // the minimum X moves inwards
        [&] { line.InsertVertex(0, T_Line_Point(-50, 0)); },
        [&] { line.DeleteVertex(0); },
        [&] { line.MoveBy(7, -7); },
        [&] { line.PasteScale(2, 0, 0); },
        [&] { line.SetVertices({T_Line_Point(1, 1), T_Line_Point(-1, 4)}); },
        [&] { std::unique_ptr<T_Node> d(line.Duplicate()); ExpectExtentsTrue(static_cast<T_Line&>(*d)); },
        [&] { line.ClearVertices(); },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i]();
        ExpectExtentsTrue(line);
    }
    // A line read from a record is measured.
    auto read = Read(Crlf({"0", "1.3000", "-999999.0000", "2", "", "0", "0", "-1", "1", "5.0000", "-5.0000", "1",
                           "-3.0000", "8.0000",
                           "`", "100.0000", "200.0000", "0", "0", "0", "1", "45000.5", "~"}),
                     50);
    ExpectExtentsTrue(*read);
    double a, b, c, d;
    read->GetExtends(a, b, c, d);
    // The offsets 5 and -3 from the origin X = 100 give 105 and 97, and -5 and 8 from Y = 200 give
    // 195 and 208. The minimum X is thus 97 and the maximum Y 208.
    EXPECT_EQ(a, 97);
    EXPECT_EQ(d, 208);
    // inExtends with a tolerance.
    EXPECT_TRUE(read->inExtends(96.5, 200, 0.5));
    // With a tolerance of 0.5 the minimum X of 97 reaches down to 96.5, which still counts, while
    // 96.4 lies outside.
    EXPECT_FALSE(read->inExtends(96.4, 200, 0.5));
}

// The test is not symmetric: a box inside the argument's box counts, but one that wholly encloses
// it does not, so swapping the two lines can change the answer. Each helper line is a diagonal
// whose extents are the box given.
TEST_F(LineTest, InLineExtends)
{
    const auto box = [](double x1, double y1, double x2, double y2) {
        auto l = std::make_unique<T_Line>(0, 0, 0, clBlack, 0, 0);
        l->AddPoint(x1, y1);
        l->AddPoint(x2, y2);
        return l;
    };
    auto outer = box(0, 0, 10, 10);
    EXPECT_TRUE(box(2, 2, 5, 5)->inLineExtends(*outer));   // inside
    EXPECT_TRUE(box(-5, 2, 15, 5)->inLineExtends(*outer)); // across in X
    EXPECT_TRUE(box(2, -5, 5, 15)->inLineExtends(*outer)); // across in Y
    EXPECT_TRUE(box(8, 8, 20, 20)->inLineExtends(*outer)); // a corner inside
    EXPECT_FALSE(box(20, 20, 30, 30)->inLineExtends(*outer));
    // A box wholly inside this one's box does not count.
    EXPECT_FALSE(outer->inLineExtends(*box(2, 2, 5, 5)));
}

TEST_F(LineTest, EqualsInEitherVertexOrder)
{
    const auto make = [](double x0, double y0, std::vector<QPointF> pts) {
        auto l = std::make_unique<T_Line>(x0, y0, 2, RGBColor(1, 2, 3), 5, 2.5);
        for (const QPointF& p : pts)
            l->AddPoint(p.x(), p.y());
        l->SetHeight(12.5);
        return l;
    };
    const std::vector<QPointF> pts = {{0, 0}, {10, 0}, {10, 10}, {3, 7}};
    std::vector<QPointF> reversed(pts.rbegin(), pts.rend());
    auto a = make(0, 0, pts);
    struct Case {
        const char* what;
        std::function<void(T_Line&)> change;
        bool equal;
    };
    // AddPoint takes absolute coordinates and SetVertex takes offsets, which is why the table
    // subtracts l.X. Moving the origin and adding the same points again changes the offsets but
    // not the places, and the lines stay equal. A vertex may be off by 1e-4, but a width may not
    // differ by 0.001.
    const std::vector<Case> cases = {
        {"same", [](T_Line&) {}, true},
        {"reversed", [&](T_Line& l) { l.ClearVertices(); for (auto p : reversed) l.AddPoint(p.x(), p.y()); }, true},
        {"other origin, same points", [&](T_Line& l) { l.X = 5; l.ClearVertices(); for (auto p : pts) l.AddPoint(p.x(), p.y()); }, true},
        {"vertex off by 1e-4", [](T_Line& l) { l.SetVertex(2, T_Line_Point(10.0001 - l.X, 10 - l.Y)); }, true},
        {"vertex off by 2e-4", [](T_Line& l) { l.SetVertex(2, T_Line_Point(10.0002 - l.X, 10 - l.Y)); }, false},
        {"width differs by 0.001", [](T_Line& l) { l.Width = 2.501; }, false},
        {"height differs", [](T_Line& l) { l.SetHeight(13); }, false},
        {"other name", [](T_Line& l) { l.Name = QStringLiteral("a"); }, false},
        {"other fill", [](T_Line& l) { l.BrushStyle = 0; }, false},
        {"other brush colour", [](T_Line& l) { l.BrushColor = 7; }, false},
        {"other code", [](T_Line& l) { l.LineCode = 6; }, false},
        {"other layer", [](T_Line& l) { l.LayerNumber = 3; }, false},
        {"other colour", [](T_Line& l) { l.SetColor(9); }, false},
        {"Typ is not compared", [](T_Line& l) { l.Typ = 4; }, true},
        {"one vertex less", [](T_Line& l) { l.DeleteVertex(3); }, false},
        {"rotated order is not the same", [&](T_Line& l) { l.ClearVertices(); for (int i = 1; i <= 4; ++i) l.AddPoint(pts[i % 4].x(), pts[i % 4].y()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case changes a fresh copy, so no change carries over to the next one. The
        // comparison is made both ways round, because the answer must not depend on which line
        // asks.
        auto b = make(0, 0, pts);
        c.change(*b);
        EXPECT_EQ(a->Equals(b.get()), c.equal);
        EXPECT_EQ(b->Equals(a.get()), c.equal);
    }
    EXPECT_FALSE(a->Equals(nullptr));
}

TEST_F(LineTest, DuplicateCopiesAndOffsetsTheGroup)
{
    T_Line line(10, 20, 3, RGBColor(5, 6, 7), 414, 2.5);
    line.AddPoint(10, 20);
    line.AddPoint(15, 25);
    line.SetHeight(101.5);
    line.BrushColor = 77;
    line.BrushStyle = 4;
    line.Typ = -3;
    line.Name = QStringLiteral("Płot");
    // The fresh global state has a group offset of 1000, so group 7 becomes 1007 in the copy.
    // Group 0 gets no offset and stays 0.
    line.GroupIndex = 7;
    line.Selected = true;
    line.Width = 1500; // as read from a file: copied as it is
    std::unique_ptr<T_Node> copy(line.Duplicate());
    auto& d = static_cast<T_Line&>(*copy);
    EXPECT_EQ(d.GroupIndex, 1007);
    EXPECT_FALSE(d.Selected);
    EXPECT_NE(d.NodeID, line.NodeID);
    // The constructor would have turned 1500 into 1.3, so the copy has to take the width over
    // directly and not through that rule.
    EXPECT_EQ(d.Width, 1500);
    EXPECT_EQ(d.Typ, -3);
    // The copy has another group, another identity and is not selected, yet it is equal: Equals
    // leaves these fields out.
    EXPECT_TRUE(line.Equals(&d));
    line.GroupIndex = 0;
    std::unique_ptr<T_Node> copy2(line.Duplicate());
    EXPECT_EQ(copy2->GroupIndex, 0);
    line.GroupIndex = 65000; // group numbers are 32-bit: no wrap at 16 bits
    std::unique_ptr<T_Node> copy3(line.Duplicate());
    EXPECT_EQ(copy3->GroupIndex, 66000);
}

TEST_F(LineTest, RecordRoundTripInEveryVersion)
{
    // The origin and the vertices have at most four decimals, and the name is longer than 30
    // characters, so the loop below shows both what the record keeps and where it cuts.
    T_Line line(100.25, 200.5, 3, RGBColor(200, 100, 50), 6251, 3.5);
    line.AddPoint(101.25, 201.5);
    line.AddPoint(110, 190.125);
    line.AddPoint(100.25, 200.5);
    line.SetHeight(123.25);
    line.Name = QStringLiteral("Granica żółta, bardzo długa nazwa linii ponad trzydzieści");
    line.Typ = 12;
    line.BrushColor = RGBColor(1, 2, 3);
    line.BrushStyle = 5;
    line.GroupIndex = 9;
    for (int version : {50, 45, 40, 30}) {
        SCOPED_TRACE(version);
        const QByteArray bytes = Write(line, version);
        ASSERT_TRUE(bytes.startsWith("2\r\n"));
        bool ok = false;
        // The first three bytes, "2\r\n", are the type code, which Read expects to have been
        // consumed already.
        auto back = Read(bytes.mid(3), version, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(back->LineCode, 6251);
        EXPECT_EQ(back->Width, 3.5);
        EXPECT_EQ(back->Height(), 123.25);
        ASSERT_EQ(back->Count(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(back->GetPoint(i).X, line.GetPoint(i).X, 1e-4);
            EXPECT_NEAR(back->GetPoint(i).Y, line.GetPoint(i).Y, 1e-4);
        }
        EXPECT_EQ(back->LayerNumber, 3u);
        EXPECT_EQ(back->Color(), RGBColor(200, 100, 50));
        // Versions 40 and 50 carry the name, type and brush lines, but 45 does not, so a plain
        // "version >= 40" would be wrong. A reader without these lines leaves an empty name, type
        // 0, no fill and the colour black.
        const bool extra = version >= 40 && version != 45;
        EXPECT_EQ(back->Name, extra ? line.Name.left(30) : QString());
        EXPECT_EQ(back->Typ, extra ? 12 : 0);
        EXPECT_EQ(back->BrushStyle, extra ? 5 : -1);
        EXPECT_EQ(back->BrushColor, extra ? RGBColor(1, 2, 3) : RGBColor(0, 0, 0));
        EXPECT_EQ(back->GroupIndex, version >= 40 ? 9 : 0);
        // The identity is written from version 45 on. A line read from an older record has an
        // identity of its own, which must differ from the source's.
        EXPECT_EQ(back->NodeID == line.NodeID, version >= 45);
    }
    // The version 50 record line by line.
    line.NodeID = 1234;
    // The identity and time are fixed here so that the trailer can be compared as text.
    line.NodeTime = 45000.5;
    // Colours are written as red + 256 * green + 65536 * blue: (1, 2, 3) gives 1 + 512 + 196608 =
    // 197121, and (200, 100, 50) gives 3302600. Vertices follow a "1" marker as offsets from the
    // origin: 110 - 100.25 = 9.7500 and 190.125 - 200.5 = -10.3750.
    const QStringList expected = {"2", "6251", "3.5000", "123.2500", "3", line.Name.left(30), "12", "197121", "5",
                                  "1", "1.0000", "1.0000", "1", "9.7500", "-10.3750", "1", "0.0000", "0.0000",
                                  "`", "100.2500", "200.5000", "3", "3302600", "9", "1234", "45000.500000000000000",
                                  "~"};
    EXPECT_EQ(cp1250::decode(Write(line, 50)), expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // A line of one vertex writes nothing at all.
    T_Line single(0, 0, 0, clBlack, 0, 0);
    // Not even the type code may be written, since a reader that met it would go on to expect a
    // record.
    single.AddPoint(1, 1);
    EXPECT_TRUE(Write(single, 50).isEmpty());
}

TEST_F(LineTest, ReadsRecordsOfEveryVersion)
{
    // The three trailers grow with the version: 30 has only the origin, layer and colour, 40 adds
    // the enclosing marks and the group, and 50 adds the identity and time after the group.
    const QStringList v30 = {"100.0000", "200.0000", "1", "255"};
    const QStringList v40 = {"`", "100.0000", "200.0000", "1", "255", "4", "~"};
    const QStringList v50 = {"`", "100.0000", "200.0000", "1", "255", "4", "777", "45000.25", "~"};
    const QStringList twoVertices = {"1", "1.0000", "2.0000", "1", "3.0000", "4.0000"};
    struct Case {
        const char* what;
        int version;
        QStringList lines;
        bool ok;
        std::function<void(const T_Line&)> check;
    };
    // The returned check holds its own copy of the expected offsets, because it is stored in the
    // table and called after this lambda's argument is gone. It compares offsets from the origin,
    // not absolute points.
    const auto vertices = [](std::vector<QPointF> expected) {
        return [expected](const T_Line& l) {
            ASSERT_EQ(l.Count(), int(expected.size()));
            for (int i = 0; i < l.Count(); ++i) {
                EXPECT_EQ(l.Vertex(i).x, expected[std::size_t(i)].x()) << i;
                EXPECT_EQ(l.Vertex(i).y, expected[std::size_t(i)].y()) << i;
            }
        };
    };
    // Each case is a record without its type code. In the one with a bad x, "abc" ends the vertex
    // at (0, 0), the following "2.0000" is skipped as it is no marker, and the next "1" starts the
    // vertex (3, 4), so the count of two still holds. A bad y keeps the x already read and gives
    // (1, 0).
    const std::vector<Case> cases = {
        {"version 30 without a height", 30, QStringList{"5", "1.3000", "2"} + twoVertices + v30, true,
         [&](const T_Line& l) {
             EXPECT_EQ(l.LineCode, 5);
             EXPECT_EQ(l.Width, 1.3);
             EXPECT_EQ(l.Height(), -999999);
             vertices({{1, 2}, {3, 4}})(l);
             EXPECT_EQ(l.X, 100);
             EXPECT_EQ(l.Color(), 255u);
         }},
        {"version 30 with a height", 30, QStringList{"5", "1.3000", "12.5000", "2"} + twoVertices + v30, true,
         [](const T_Line& l) { EXPECT_EQ(l.Height(), 12.5); }},
        {"version 40: 354 becomes 3540", 40,
         QStringList{"354", "1.3000", "-999999.0000", "2", "Skarpa", "3", "65280", "2"} + twoVertices + v40, true,
         [&](const T_Line& l) {
             // The code is changed only when the version 40 record is read. The cases for 45 and
             // 50 keep 354 as it stands.
             EXPECT_EQ(l.LineCode, 3540);
             EXPECT_EQ(l.Name, QStringLiteral("Skarpa"));
             EXPECT_EQ(l.Typ, 3);
             EXPECT_EQ(l.BrushColor, 65280u);
             EXPECT_EQ(l.BrushStyle, 2);
             EXPECT_EQ(l.GroupIndex, 4);
             vertices({{1, 2}, {3, 4}})(l);
         }},
        {"version 50: 354 stays", 50,
         QStringList{"354", "1.3000", "-999999.0000", "2", "", "0", "0", "-1"} + twoVertices + v50, true,
         [](const T_Line& l) {
             EXPECT_EQ(l.LineCode, 354);
             EXPECT_EQ(l.NodeID, 777);
             EXPECT_EQ(l.NodeTime, 45000.25);
         }},
        {"version 45 has no name lines", 45, QStringList{"354", "1.3000", "7.0000", "2"} + twoVertices + v50, true,
         [&](const T_Line& l) {
             // Version 45 goes from the vertex count straight to the vertices, while its trailer
             // has the same form as in version 50. The fields that it lacks keep the values the
             // line was made with.
             EXPECT_EQ(l.LineCode, 354);
             EXPECT_EQ(l.Height(), 7);
             EXPECT_EQ(l.BrushStyle, -1);
             vertices({{1, 2}, {3, 4}})(l);
         }},
        {"lines before a vertex marker are skipped", 50,
         QStringList{"7", "1.3000", "-999999.0000", "2", "", "0", "0", "-1", "junk", "", "1", "1.0000", "2.0000",
                     "12.5", "1", "3.0000", "4.0000"} + v50,
         true, vertices({{1, 2}, {3, 4}})},
        {"a bad x ends the vertex", 50,
         QStringList{"7", "1.3000", "-999999.0000", "2", "", "0", "0", "-1", "1", "abc", "2.0000", "1", "3.0000",
                     "4.0000"} + v50,
         true, vertices({{0, 0}, {3, 4}})},
        {"a bad y ends the vertex", 50,
         QStringList{"7", "1.3000", "-999999.0000", "2", "", "0", "0", "-1", "1", "1.0000", "zz", "1", "3.0000",
                     "4.0000"} + v50,
         true, vertices({{1, 0}, {3, 4}})},
        {"a code that is no number gives 0", 50,
         QStringList{"x", "1.3000", "-999999.0000", "2", "", "0", "0", "-1"} + twoVertices + v50, true,
         [](const T_Line& l) { EXPECT_EQ(l.LineCode, 0); }},
        {"a long name keeps 30 characters", 50,
         QStringList{"7", "1.3000", "-999999.0000", "2", QString(40, QLatin1Char('n')), "0", "0", "-1"} + twoVertices
             + v50,
         true, [](const T_Line& l) { EXPECT_EQ(l.Name, QString(30, QLatin1Char('n'))); }},
        {"a bad width fails", 50, QStringList{"7", "wide", "-999999.0000", "2", "", "0", "0", "-1"} + twoVertices + v50,
         false, nullptr},
        {"a bad fill style fails", 50, QStringList{"7", "1.3000", "-999999.0000", "2", "", "0", "0", "x"} + twoVertices + v50,
         false, nullptr},
        {"a count beyond the vertices fails", 50,
         QStringList{"7", "1.3000", "-999999.0000", "2000000000", "", "0", "0", "-1"} + twoVertices + v50, false, nullptr},
        {"a missing trailer fails", 50, QStringList{"7", "1.3000", "-999999.0000", "2", "", "0", "0", "-1"} + twoVertices,
         false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = false;
        auto line = Read(Crlf(c.lines), c.version, &ok);
        ASSERT_EQ(ok, c.ok);
        // The failing cases have no check: they settle only that Serialize reports the failure.
        // The count of 2000000000 has to end that way when the lines run out.
        if (c.ok && c.check)
            c.check(*line);
    }
    // With ',' as the user's separator the '.' of the file still reads.
    SetDecimalSeparator(QLatin1Char(','));
    // The separator is a user setting and must not affect map files. TearDown sets it back to '.'
    // for the next test.
    bool ok = false;
    auto line = Read(Crlf(QStringList{"5", "1.3000", "12.5000", "2"} + twoVertices + v30), 30, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(line->Height(), 12.5);
    EXPECT_EQ(line->Width, 1.3);
}

// Coordinates of the pieces: one vector of (x, y) per piece.
using Pieces = std::vector<std::vector<QPointF>>;

Pieces PiecesOf(const std::vector<std::unique_ptr<T_Line>>& lines)
{
    Pieces out;
    for (const auto& l : lines) {
        // The piece is added before its points are read, so a record without vertices would still
        // show up as an empty piece and be counted.
        out.emplace_back();
        for (int i = 0; i < l->Count(); ++i)
            out.back().emplace_back(l->GetPoint(i).X, l->GetPoint(i).Y);
    }
    return out;
}

// The pieces GDAL cuts out of the same line string.
Pieces OgrClip(const QTemporaryDir& dir, const std::vector<QPointF>& pts, double minx, double miny, double maxx,
               double maxy)
{
    QStringList coords;
    // Seventeen significant digits carry a double through text without loss, so both programs cut
    // exactly the same line.
    for (const QPointF& p : pts)
        coords << QStringLiteral("%1 %2").arg(p.x(), 0, 'g', 17).arg(p.y(), 0, 'g', 17);
    const QString csv = dir.filePath(QStringLiteral("in.csv"));
    QFile f(csv);
    f.open(QIODevice::WriteOnly);
    // The geometry has commas between its points, so it stands in quotes to remain a single CSV
    // field.
    f.write(QStringLiteral("id,WKT\n1,\"LINESTRING (%1)\"\n").arg(coords.join(QLatin1Char(','))).toLatin1());
    f.close();
    int code = 0;
    const QString out = QString::fromLatin1(
        RunCommand(QStringLiteral("ogr2ogr"),
                   {QStringLiteral("-f"), QStringLiteral("CSV"), QStringLiteral("/vsistdout/"), csv,
                    QStringLiteral("-clipsrc"), QString::number(minx), QString::number(miny), QString::number(maxx),
                    QString::number(maxy), QStringLiteral("-lco"), QStringLiteral("GEOMETRY=AS_WKT")},
                   QByteArray(), &code));
    EXPECT_EQ(code, 0);
    const QStringList rows = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // With nothing but the header, or no output at all, no geometry came back, which counts as no
    // pieces.
    if (rows.size() < 2)
        return {};
    // The first field of the data row is the clipped geometry.
    const QString wkt = rows[1].section(QLatin1Char('"'), 1, 1);
    Pieces pieces;
    // Matches only brackets without further brackets inside. A single line string gives one match,
    // and a multi-part one gives a match for each part, in the order in which they are listed.
    static const QRegularExpression part(QStringLiteral("\\(([^()]*)\\)"));
    for (const QRegularExpressionMatch& m : part.globalMatch(wkt)) {
        pieces.emplace_back();
        for (const QString& xy : m.captured(1).split(QLatin1Char(','))) {
            const QStringList v = xy.trimmed().split(QLatin1Char(' '));
            pieces.back().emplace_back(v[0].toDouble(), v[1].toDouble());
        }
    }
    return pieces;
}

TEST_F(LineTest, SerializeCutAgreesWithOgr2ogr)
{
    if (!HaveProgram(QStringLiteral("ogr2ogr")))
        GTEST_SKIP() << "ogr2ogr missing";
    QTemporaryDir dir;
    // A fixed seed lets a failing shape number be looked up again in another run.
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> coord(-20, 120);
    std::vector<std::vector<QPointF>> shapes = {
        // In and out of the rectangle three times.
        {{-5, 5}, {5, 5}, {5, -5}, {15, -5}, {15, 5}, {25, 5}, {25, -5}, {35, -5}, {35, 5}, {45, 5}},
        // A ring starting inside, reaching out at two sides.
        {{50, 50}, {150, 50}, {150, 60}, {50, 60}, {50, 150}, {40, 150}, {40, 50}, {50, 50}},
        // Crossing the rectangle's corner and running along its border.
        {{-10, 80}, {30, 120}, {100, 100}, {100, 0}, {120, -10}},
    };
    // Random lines that never cross themselves (GDAL would split them at
    // their own crossings): X always grows.
    std::uniform_real_distribution<double> step(0.5, 25);
    for (int i = 0; i < 30; ++i) {
        // The first X lies left of the rectangle, between -29.5 and -5, and the loop goes on until
        // it passes 130, in steps of at most 25. Such a line sets out on one side, runs past the
        // rectangle's width and can leave and enter again through the top and bottom, as its Y
        // ranges from -20 to 120.
        std::vector<QPointF> random;
        for (double x = -30 + step(gen); x < 130; x += step(gen))
            random.emplace_back(x, coord(gen));
        shapes.push_back(random);
    }
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        SCOPED_TRACE(s);
        T_Line line(0, 0, 1, clBlack, 0, 0);
        for (const QPointF& p : shapes[s])
            line.AddPoint(p.x(), p.y());
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TTextFile f(&buffer);
        MapWriteVersion = 50;
        line.SerializeCut(f, 0, 0, 100, 100);
        const Pieces ours = PiecesOf(ReadRecords(buffer.data()));
        const Pieces theirs = OgrClip(dir, shapes[s], 0, 0, 100, 100);
        // The sizes must agree before the pieces are indexed side by side, and the order of the
        // pieces is compared as well. A mismatch ends the whole test.
        ASSERT_EQ(ours.size(), theirs.size());
        for (std::size_t k = 0; k < ours.size(); ++k) {
            ASSERT_EQ(ours[k].size(), theirs[k].size()) << "piece " << k;
            for (std::size_t j = 0; j < ours[k].size(); ++j) {
                // Records keep four decimals.
                EXPECT_NEAR(ours[k][j].x(), theirs[k][j].x(), 1e-4);
                EXPECT_NEAR(ours[k][j].y(), theirs[k][j].y(), 1e-4);
            }
        }
    }
}

TEST_F(LineTest, SerializeCutPiecesAndFill)
{
    // Cuts to the square 0..100 in both directions and reads the result back as lines, so what is
    // checked is the content of the records and not the cut in memory.
    const auto cut = [](T_Line& line) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TTextFile f(&buffer);
        MapWriteVersion = 50;
        line.SerializeCut(f, 0, 0, 100, 100);
        return ReadRecords(buffer.data());
    };
    const auto make = [](std::vector<QPointF> pts, int brush) {
        auto l = std::make_unique<T_Line>(0, 0, 3, RGBColor(1, 2, 3), 414, 2.5);
        for (const QPointF& p : pts)
            l->AddPoint(p.x(), p.y());
        l->BrushStyle = brush;
        l->Name = QStringLiteral("działka");
        l->SetHeight(5);
        return l;
    };
    // Three visits give three records with the line's attributes.
    auto zigzag = make({{-5, 5}, {5, 5}, {5, -5}, {15, -5}, {15, 5}, {25, 5}, {25, -5}, {35, -5}, {35, 5}, {45, 5}}, -1);
    // The line enters at X = 0 and leaves at (5, 0), passes from (15, 0) to (25, 0) through the
    // window, and comes back at (35, 0) to end inside: three visits.
    const auto pieces = cut(*zigzag);
    ASSERT_EQ(pieces.size(), 3u);
    for (const auto& p : pieces) {
        EXPECT_EQ(p->LayerNumber, 3u);
        EXPECT_EQ(p->LineCode, 414);
        EXPECT_EQ(p->Width, 2.5);
        EXPECT_EQ(p->Name, QStringLiteral("działka"));
        EXPECT_EQ(p->Height(), 5);
    }
    // A filled polygon cut open loses its fill; one wholly inside keeps it.
    auto across = make({{50, 50}, {150, 50}, {150, 60}, {50, 60}, {50, 50}}, 0);
    const auto acrossPieces = cut(*across);
    // One piece runs from (50, 50) to the border at (100, 50), the other from (100, 60) back to
    // the start. They meet at (50, 50) but are not joined, as the cut follows the vertex order.
    ASSERT_EQ(acrossPieces.size(), 2u);
    EXPECT_EQ(acrossPieces[0]->BrushStyle, -1);
    auto inside = make({{50, 50}, {90, 50}, {90, 60}, {50, 60}, {50, 50}}, 4);
    const auto insidePieces = cut(*inside);
    ASSERT_EQ(insidePieces.size(), 1u);
    EXPECT_EQ(insidePieces[0]->BrushStyle, 4);
    // Equals covers the name, height, width, colours and fill as well as the vertices, so this
    // single check compares the whole line after its way through a record.
    EXPECT_TRUE(inside->Equals(insidePieces[0].get()));
    // Nothing from a line of one vertex, one outside, or one touching the
    // frame at a single point.
    EXPECT_TRUE(cut(*make({{50, 50}}, -1)).empty());
    EXPECT_TRUE(cut(*make({{-50, 50}, {-10, 60}}, -1)).empty());
    EXPECT_TRUE(cut(*make({{-10, 110}, {0, 100}, {-10, 90}}, -1)).empty());
    // A record that cannot be written abandons the command.
    QBuffer closed;
    TTextFile f(&closed);
    // The buffer was never opened, so writing to it fails, and the failure has to come out as an
    // exception and not as a quietly shortened file.
    EXPECT_THROW(zigzag->SerializeCut(f, 0, 0, 100, 100), EAbort);
}

TEST_F(LineTest, SelectionHitsNearSegmentsOnly)
{
    auto line = PixelLine({{20, 20}, {120, 20}, {120, 80}});
    struct Case {
        int col, row;
        bool hit;
    };
    // The hits reach 4 pixels from a segment and the nearest miss beside one is at 7, so the table
    // does not fix the exact limit between them. The pixel (17, 20) lies 3 before the first vertex
    // and still hits.
    const Case cases[] = {{70, 20, true},  {70, 24, true},  {70, 27, false}, {120, 50, true}, {123, 50, true},
                          {140, 50, false}, {10, 20, false}, {17, 20, true},  {160, 90, false}};
    for (const Case& c : cases)
        EXPECT_EQ(line->Selection(*view, c.col, c.row), c.hit) << c.col << "," << c.row;
    auto single = PixelLine({{20, 20}});
    EXPECT_FALSE(single->Selection(*view, 20, 20));
    // A vertex answers within 4 pixels in each direction.
    const T_Line_Point& v = line->Vertex(1);
    // The vertex holds only offsets, so the line's origin has to be passed along. From its pixel
    // (120, 20), the click at (124, 16) is 4 away in both directions and hits, while 5 columns
    // away misses.
    EXPECT_TRUE(v.Selection(*view, 124, 16, line->X, line->Y));
    EXPECT_FALSE(v.Selection(*view, 125, 20, line->X, line->Y));
}

// Turns the first pixels of a row into text, with '#' for any pixel that is not white, so a failed
// comparison shows the dashes themselves.
std::string RowText(const QImage& img, int row, int to)
{
    std::string s;
    for (int x = 0; x < to; ++x)
        s += img.pixelColor(x, row) == QColor(Qt::white) ? '.' : '#';
    return s;
}

// Builds the expected row for RowText. Each span includes its first column and leaves out its
// second, so {0, 11} covers columns 0 to 10.
std::string Spans(int to, std::initializer_list<std::pair<int, int>> spans)
{
    std::string s(std::size_t(to), '.');
    for (const auto& [a, b] : spans)
        for (int x = a; x < b; ++x)
            s[std::size_t(x)] = '#';
    return s;
}

TEST_F(LineTest, DrawCarriesTheDashAcrossVerticesAndRestartsPerLine)
{
    LineTypes->Add(new T_Line_Type(77, QStringLiteral("kreskowa"), QStringLiteral("10 -5")));
    auto bent = PixelLine({{0, 50}, {22, 50}, {52, 50}}, 77);
    auto first = PixelLine({{0, 60}, {13, 60}}, 77);
    auto second = PixelLine({{0, 70}, {30, 70}}, 77);
    auto plain = PixelLine({{0, 80}, {30, 80}}, 78); // not in the catalogue: a plain line
    bent->Draw(*view, false);
    first->Draw(*view, false);
    EXPECT_NE(PatternRemainder, 0); // the gap cut at the end
    second->Draw(*view, false);
    plain->Draw(*view, false);
    const QImage img = Picture();
    // The dash that starts at column 16 meets the vertex at 22 and goes on to column 25, which
    // makes its 10 pixels. The gap of 5 follows from 26 to 30. A pattern begun afresh at the
    // vertex would have drawn on to column 32.
    EXPECT_EQ(RowText(img, 50, 60), Spans(60, {{0, 11}, {16, 22}, {22, 26}, {31, 41}, {46, 52}}));
    // The line drawn just before ended inside a gap at column 13. This one still begins with a
    // full dash, so the remainder must be cleared between lines.
    EXPECT_EQ(RowText(img, 70, 40), Spans(40, {{0, 11}, {16, 26}}));
    EXPECT_EQ(RowText(img, 80, 40), Spans(40, {{0, 30}}));

    // Erasing draws the same in the background colour.
    NewCanvas();
    // Picture has dropped the earlier canvas, so both drawings go to a new one. Erasing has to hit
    // exactly the pixels drawn before, otherwise some '#' would remain in the row.
    bent->Draw(*view, false);
    bent->Draw(*view, true);
    EXPECT_EQ(RowText(Picture(), 50, 60), Spans(60, {}));
}

TEST_F(LineTest, ZoomedOutDashesDrawSolidOrNothing)
{
    // At zoom 20 a repetition of "10 -5" is 0.75 pixel.
    NewCanvas(20);
    LineTypes->Add(new T_Line_Type(77, QStringLiteral("kreskowa"), QStringLiteral("10 -5")));
    LineTypes->Add(new T_Line_Type(78, QStringLiteral("odstępy"), QStringLiteral("0 -10")));
    // PixelLine converts through the view that is current, so the zoomed-out canvas must already
    // be in place for the ends to fall on the pixels named here.
    auto dashed = PixelLine({{0, 90}, {40, 90}, {90, 90}}, 77);
    auto gaps = PixelLine({{10, 20}, {150, 20}, {150, 80}, {10, 80}, {10, 20}}, 78);
    gaps->BrushStyle = 0;
    gaps->BrushColor = RGBColor(0, 200, 0);
    dashed->Draw(*view, false);
    EXPECT_EQ(PatternRemainder, 0);
    // The pattern has a gap and no dash, so the outline leaves no ink at this zoom. The fill does
    // not depend on the pattern and has to appear all the same.
    gaps->Draw(*view, false);
    const QImage img = Picture();
    EXPECT_EQ(RowText(img, 90, 100), std::string(90, '#') + std::string(10, '.'));
    EXPECT_EQ(img.pixelColor(100, 50), QColor(0, 200, 0)); // filled, no outline over it
    EXPECT_EQ(img.pixelColor(160, 50), QColor(Qt::white));
}

TEST_F(LineTest, SymbolicLinesAreSolid)
{
    LineTypes->Add(new T_Line_Type(77, QStringLiteral("kreskowa"), QStringLiteral("10 -5")));
    // With this setting on, the dash pattern is ignored even at a zoom where it would be visible,
    // and the row has no gaps.
    Cfg.SymbolicLine = true;
    auto line = PixelLine({{0, 50}, {40, 50}}, 77);
    line->Draw(*view, false);
    EXPECT_EQ(RowText(Picture(), 50, 50), Spans(50, {{0, 40}}));
}

TEST_F(LineTest, FilledPolygonPartlyOutsideKeepsItsClippedShape)
{
    // A square reaching beyond the top right corner of the canvas.
    auto square = PixelLine({{100, 50}, {300, 50}, {300, -100}, {100, -100}, {100, 50}});
    square->BrushStyle = 0;
    square->BrushColor = RGBColor(255, 0, 0);
    square->Draw(*view, false);
    const QImage img = Picture();
    const QColor red(255, 0, 0);
    // This corner of the canvas is no vertex of the square and no outline passes through it. It is
    // filled only if clipping closes the shape along the canvas edges; joining the visible pieces
    // of the outline straight across would leave it white.
    EXPECT_EQ(img.pixelColor(199, 0), red);
    EXPECT_EQ(img.pixelColor(150, 25), red);
    EXPECT_EQ(img.pixelColor(101, 1), red);
    EXPECT_EQ(img.pixelColor(199, 48), red);
    EXPECT_EQ(img.pixelColor(90, 25), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(150, 60), QColor(Qt::white));
}

TEST_F(LineTest, FillOutlineIsNotCutAtFourThousandPoints)
{
    // A rectangle traced with 5000 vertices, the left edge last.
    const T_Real_Point c[] = {At(10, 10), At(150, 10), At(150, 90), At(10, 90), At(10, 10)};
    T_Line line(0, 0, 0, clBlack, 0, 0);
    for (int e = 0; e < 4; ++e)
        for (int k = 0; k < 1250; ++k) {
            // The fraction runs from 0 up to but not including 1, so each edge leaves its end
            // corner to the next edge and no corner is doubled. Four times 1250 vertices and the
            // closing one below make 5001.
            const double t = k / 1250.0;
            line.AddPoint(c[e].X + (c[e + 1].X - c[e].X) * t, c[e].Y + (c[e + 1].Y - c[e].Y) * t);
        }
    line.AddPoint(c[4].X, c[4].Y);
    line.BrushStyle = 0;
    line.BrushColor = RGBColor(0, 0, 255);
    line.Draw(*view, false);
    const QImage img = Picture();
    const QColor blue(0, 0, 255);
    EXPECT_EQ(img.pixelColor(15, 85), blue);
    EXPECT_EQ(img.pixelColor(145, 15), blue);
    EXPECT_EQ(img.pixelColor(80, 50), blue);
}

TEST_F(LineTest, HatchesOnInteriorPixels)
{
    // At zoom 1.8 the hatch pen is one pixel (0.18 mm of paper), so lines
    // and dots lie every 15 pixels counted from the canvas origin.
    const auto mod = [](int v) { return ((v % 15) + 15) % 15; };
    struct Case {
        int style;
        std::function<bool(int, int)> inked;
    };
    // Each rule says which pixels a style inks: 2 and 3 are the two diagonals, 4 is a grid and 5
    // the diagonal cross. In style 8 the remainder of x + 1 is 0 or 1 for columns 14 and 15, 29
    // and 30 and so on, which gives dots of two by two pixels.
    const std::vector<Case> cases = {
        {0, [](int, int) { return true; }},
        {1, [](int, int) { return false; }},
        {2, [&](int x, int y) { return mod(x + y) == 0; }},
        {3, [&](int x, int y) { return mod(x - y) == 0; }},
        {4, [&](int x, int y) { return mod(x) == 0 || mod(y) == 0; }},
        {5, [&](int x, int y) { return mod(x + y) == 0 || mod(x - y) == 0; }},
        {6, [&](int, int y) { return mod(y) == 0; }},
        {7, [&](int x, int) { return mod(x) == 0; }},
        {8, [&](int x, int y) { return mod(x + 1) <= 1 && mod(y + 1) <= 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        NewCanvas(1.8);
        auto square = PixelLine({{10, 10}, {190, 10}, {190, 90}, {10, 90}, {10, 10}});
        square->BrushStyle = c.style;
        square->BrushColor = RGBColor(0, 0, 255);
        square->Draw(*view, false);
        const QImage img = Picture();
        int wrong = 0;
        // The scan stays 10 pixels inside the square, so the outline does not disturb it. Each
        // wrong pixel is counted, but only the first three are reported one by one.
        for (int y = 20; y < 80; ++y)
            for (int x = 20; x < 180; ++x)
                if (Ink(img, x, y) != c.inked(x, y) && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y;
        EXPECT_EQ(wrong, 0);
        // Nothing outside the polygon.
        EXPECT_FALSE(Ink(img, 5, 50));
        EXPECT_FALSE(Ink(img, 195, 45));
    }
}

TEST_F(LineTest, ClosedLineHandsItsNeighboursToTheSignature)
{
    struct Call {
        QPoint prev, a, b, next;
    };
    // The list is static so that the drawer, a lambda without captures, can reach it. It outlives
    // the test run, hence the clear before use.
    static std::vector<Call> calls;
    calls.clear();
    SetLineSignatureDrawer([](QPoint Prev, QPoint A, QPoint B, QPoint Next, int, double, double, double, TCanvas&) {
        calls.push_back({Prev, A, B, Next});
    });
    auto square = PixelLine({{20, 20}, {80, 20}, {80, 70}, {20, 70}, {20, 20}}, 3967);
    square->Draw(*view, false);
    ASSERT_EQ(calls.size(), 4u);
    // The five vertices make four segments. As the line is closed, the first segment takes vertex
    // 3 as its predecessor and the last takes vertex 1 as its successor. Using vertex 4 or 0 there
    // would repeat the segment's own end.
    EXPECT_EQ(calls[0].prev, QPoint(20, 70)); // the vertex before the closing one
    EXPECT_EQ(calls[0].next, QPoint(80, 70));
    EXPECT_EQ(calls[1].prev, QPoint(20, 20));
    EXPECT_EQ(calls[3].next, QPoint(80, 20)); // vertex 1
    calls.clear();
    // An open line passes its own ends.
    auto open = PixelLine({{20, 20}, {80, 20}, {80, 70}}, 3967);
    open->Draw(*view, false);
    ASSERT_EQ(calls.size(), 2u);
    // Without a neighbour at the ends, the first segment gets its own start as the predecessor and
    // the last its own end as the successor.
    EXPECT_EQ(calls[0].prev, QPoint(20, 20));
    EXPECT_EQ(calls[1].next, QPoint(80, 70));
}

// Bresenham's pixels of the stroke A-B, end excluded, by the closed form:
// after j steps along the longer axis, floor((2 minor j + major) /
// (2 major)) steps across.
void ClosedFormStroke(QImage& Img, QPoint A, QPoint B, QRgb Color)
{
    const int dx = B.x() - A.x(), dy = B.y() - A.y();
    const int major = std::max(std::abs(dx), std::abs(dy)), minor = std::min(std::abs(dx), std::abs(dy));
    const bool xMajor = std::abs(dy) < std::abs(dx);
    // From (0, 0) to (5, 2) the formula floor((4j + 5) / 10) gives the rows 0, 0, 1, 1, 2 for j =
    // 0 to 4, and the end (5, 2) is left to the next stroke. Two equal points give a major length
    // of 0, so the loop does not run and nothing is divided by zero.
    for (int j = 0; j < major; ++j) {
        const int m = (2 * minor * j + major) / (2 * major);
        const int along = dx >= 0 && xMajor ? j : (xMajor ? -j : (dy >= 0 ? j : -j));
        const int across = xMajor ? (dy >= 0 ? m : -m) : (dx >= 0 ? m : -m);
        const QPoint p = xMajor ? A + QPoint(along, across) : A + QPoint(across, along);
        if (Img.rect().contains(p))
            Img.setPixel(p, Color);
    }
}

// Thin lines wholly inside the window, set into the image as their
// vertices are converted: vertices on and between pixel centres, repeated
// vertices, plain and zoomed-out dashed codes, several colours; each
// segment is Bresenham's stroke between its ends' canvas points.
TEST_F(LineTest, ThinLinesAreBresenhamsStrokesBetweenTheirVertices)
{
    LineTypes->Add(new T_Line_Type(77, QStringLiteral("kreskowa"), QStringLiteral("10 -5")));
    std::mt19937 gen(23);
    std::uniform_int_distribution<int> col(20, 180), row(15, 85), step(-12, 12), quarter(0, 3), pick(0, 7);
    const TColor colours[] = {clBlack, RGBColor(255, 0, 0), RGBColor(0, 128, 0), RGBColor(30, 60, 250)};
    for (const double zoom : {1.0, 20.0}) {
        SCOPED_TRACE(zoom);
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE(round);
            NewCanvas(zoom);
            // A deep copy of the blank image, so that the strokes painted by the formula and those
            // painted through the canvas stay apart.
            QImage expected = image.copy();
            for (int k = 0; k < 8; ++k) {
                const TColor colour = colours[(round + k) % 4];
                // Dashes of "10 -5" are a solid line only zoomed out.
                T_Line line(0, 0, 0, colour, zoom > 1 && pick(gen) < 3 ? 77 : 0, pick(gen) < 4 ? 1.3 : 0);
                int c = col(gen), r = row(gen);
                const int n = 2 + pick(gen) * 3;
                for (int i = 0; i < n; ++i) {
                    // A quarter of a pixel is a quarter of a metre times
                    // the zoom here.
                    const T_Real_Point t = At(c, r);
                    // The vertex is moved by up to three quarters of a pixel in each direction, so
                    // many ends fall between pixel centres and have to be rounded.
                    line.AddPoint(t.X + quarter(gen) * 0.25 * zoom, t.Y + quarter(gen) * 0.25 * zoom);
                    if (pick(gen) != 0) { // else the same place again
                        // The limits keep each vertex at least a pixel inside the 200 by 100
                        // window, even with the fraction added, so that no line needs clipping.
                        c = std::clamp(c + step(gen), 1, 198);
                        r = std::clamp(r + step(gen), 1, 98);
                    }
                }
                line.SetExtends();
                line.Draw(*view, false);
                for (int i = 0; i + 1 < line.Count(); ++i) {
                    const T_Real_Point p = line.GetPoint(i), q = line.GetPoint(i + 1);
                    // The ends go through the view's own conversion, so a failure points to the
                    // stroke and not to the rounding of terrain to pixels. The strokes are painted
                    // in drawing order, which lets later colours cover earlier ones as on the
                    // canvas.
                    ClosedFormStroke(expected, QPoint(view->t2vy(p.Y), view->t2vx(p.X)),
                                     QPoint(view->t2vy(q.Y), view->t2vx(q.X)), 0xFF000000u | ToQColor(colour).rgb());
                }
            }
            ASSERT_TRUE(Picture() == expected);
        }
    }
}

TEST_F(LineTest, RubberBandTwiceLeavesThePicture)
{
    auto line = PixelLine({{10, 10}, {150, 60}, {30, 90}});
    // The background is coloured, so the second drawing must bring back what was there and not
    // merely paint white.
    image.fill(QColor(30, 120, 200));
    const QImage before = image.copy();
    line->DrawShape(*view);
    line->DrawShape(*view);
    EXPECT_TRUE(Picture() == before);
    // Picture took the canvas away, so a new one is needed. It has the same zoom, which keeps the
    // line's vertices on the same pixels.
    NewCanvas();
    line->DrawNodes(*view);
    const QImage nodes = Picture();
    EXPECT_TRUE(Ink(nodes, 150 - 2, 60 - 2));
    // The pixel (80, 35) is the middle of the first segment, so it shows that DrawNodes marks the
    // vertices and leaves the segments out.
    EXPECT_FALSE(Ink(nodes, 80, 35));
}

} // namespace

// Lines and their vertex lists come from the pooled object heap: a list of
// many lines given back returns its memory, and the lines keep their
// vertices while others are made and freed beside them.
TEST(LineHeap, FreedLinesGiveTheirMemoryBack)
{
    const std::size_t before = ObjectHeap::ChunkCount();
    auto list = std::make_unique<T_Object_List>();
    std::vector<T_Line*> kept;
    for (int i = 0; i < 100000; ++i) {
        auto* line = new T_Line(i, -i, 1, clBlack, 0, 1);
        for (int v = 0; v <= i % 5; ++v)
            line->AddPoint(i + v, v * 0.5);
        list->Add(line);
        // Every 997th line is kept untouched for the check below. Of the others each third loses
        // its first vertex, so vertex lists change size beside the kept ones. A line with a single
        // vertex becomes empty.
        if (i % 997 == 0)
            kept.push_back(line);
        else if (i % 3 == 0)
            line->DeleteVertex(0);
    }
    EXPECT_GT(ObjectHeap::ChunkCount(), before + 8);
    for (T_Line* line : kept) {
        // The origin X was set to the line's number, so the expected vertex count and coordinates
        // can be worked out again from the line itself. This must happen before the list is
        // released, as the kept pointers end with it.
        const int i = int(line->X);
        ASSERT_EQ(line->Count(), i % 5 + 1);
        for (int v = 0; v < line->Count(); ++v) {
            EXPECT_EQ(line->GetPoint(v).X, i + v);
            EXPECT_EQ(line->GetPoint(v).Y, v * 0.5);
        }
    }
    list.reset();
    // The chunk blocks are cut from stays, and under the sanitizer the last
    // releases of each size wait in its queue.
    EXPECT_LE(ObjectHeap::ChunkCount(), before + 16);
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer still sees a deleted object and a freed vertex list.
TEST(LineHeap, UseAfterDeleteIsReported)
{
    // The statement runs in a child process, which the sanitizer is expected to stop. The volatile
    // pointer keeps the compiler from dropping the read. The report is named for memory marked
    // unusable by hand, as a pool must do for blocks it keeps, and not for memory given back to
    // the system's heap.
    EXPECT_DEATH(
        {
            auto* line = new T_Line(1, 2, 1, clBlack, 0, 1);
            line->AddPoint(3, 4);
            T_Line* volatile stale = line;
            delete line;
            std::printf("%g\n", stale->X);
        },
        "use-after-poison");
    // Assigning an empty vector gives up the old block, which clear() would keep. The same kind of
    // report shows that vertex lists, too, come from the pool.
    EXPECT_DEATH(
        {
            std::vector<T_Line_Point> v(3);
            const T_Line_Point* volatile stale = v.data();
            v = std::vector<T_Line_Point>();
            std::printf("%g\n", stale->x);
        },
        "use-after-poison");
}
#endif
