// Tables of the DXF import's small rules: text codes, line types, font
// sizes, colours, the INSERT scales and the dimension types.
#include "formats/dxf/DxfSupport.h"

#include "document/objects/Tline.h"
#include "document/objects/Ttext.h"
#include "document/render/View.h"
#include "formats/dxf/DxfConvert.h"
#include "formats/dxf/DxfEntities.h"

TEST(DxfCodes, StripTextCodes)
{
    // A code with a value loses everything up to its semicolon; without one, as in the \H row,
    // only the code itself goes. Both stacked fractions come out with a slash, and \U+1234 leaves
    // nothing behind. The last two rows hold opposite results for \P: it stays after rys.dwg but
    // becomes a carriage return after the unknown \X.
    const struct {
        const char* in;
        const char16_t* out;
    } cases[] = {
        {"%%c200", u" fi200"},
        {"100%%%", u"100%"},
        {"%%176", u"°"},
        {"%%P0.05 %%d", u"+/-0.05  deg"},
        {"%%uPodkreślony%%u", u"Podkreślony"},
        {"\\A1;{\\fArial|b0|i0;Ala}\\Pma kota", u"Ala\rma kota"},
        {"\\S1/2;", u"1/2"},
        {"\\S1#2;", u"1/2"},
        {"\\U+0142\\U+0141", u"łŁ"},
        {"Za\\U+017c\\U+00f3\\U+0142\\U+0107", u"Zażółć"},
        {"\\U+2220 30", u" kąt  30"},
        {"\\U+1234x", u"x"},
        {"a\\~b", u"a b"},
        {"\\Lpodkreślone\\l", u"podkreślone"},
        {"C:\\\\dir", u"C:\\dir"},
        {"\\H2.5x;duży", u"duży"},
        {"\\Hbez średnika", u"bez średnika"},
        {"\\pxqc;Tekst", u"Tekst"},
        {"rys.dwg \\P", u"rys.dwg \\P"},
        {"\\Xnieznany\\P", u"\\Xnieznany\r"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(strip_text_codes(QString::fromUtf8(c.in)), QString::fromUtf16(c.out)) << c.in;
}

// These rules use global state, such as the view's scale and the map's objects, so they need the
// fixture that the text codes do without.
class DxfRules : public GlobalStateTest {};

TEST_F(DxfRules, LinetypeToCode)
{
    DxfUnrecognisedLineTypes().clear();
    // Code 0 alone does not tell a known name from an unknown one, hence the third column. Case
    // matters: DASHED gives 1, while dashed gives 0 and is noted as unrecognised. A number stands
    // for itself.
    const struct {
        const char* name;
        int code;
        bool unknown;
    } cases[] = {
        {"", 0, false},       {"BYBLOCK", 0, false}, {"DASHED", 1, false},  {"DASHED2", 1, false},
        {"DOTTED", 1, false}, {"dashed", 0, true},   {"Continuous", 0, false}, {"CONTINUOUS", 0, false},
        {"205", 205, false},  {"BYLAYER", 0, true},  {"KRESKA", 0, true},
    };
    for (const auto& c : cases) {
        // Emptied for each name, so the size below counts this name alone.
        DxfUnrecognisedLineTypes().clear();
        EXPECT_EQ(linetype_to_code(QString::fromLatin1(c.name)), c.code) << c.name;
        EXPECT_EQ(DxfUnrecognisedLineTypes().size(), c.unknown ? 1 : 0) << c.name;
    }
}

TEST_F(DxfRules, FontSizesAndWidths)
{
    // The rows agree with 4000 × h / scale, rounded, and never below 1: 2.5 at 1000 gives 10, 0.3
    // at 500 gives 2.4 and so 2, and 0.1 at 5000 gives 0.08, raised to 1.
    const struct {
        double h;
        int scale;
        int size;
    } sizes[] = {{2.5, 1000, 10}, {0.1, 5000, 1}, {1.0, 500, 8}, {0.3, 500, 2}};
    for (const auto& c : sizes) {
        MapViewport->Scale = c.scale;
        EXPECT_EQ(DxfFontSize(c.h, 1), c.size) << c.h << " at " << c.scale;
    }
    MapViewport->Scale = 500;
    // Taken as metres, 0.5 at 1:500 is 1 mm on paper, or 100 hundredths of a millimetre. A width
    // far out of range gives 0.
    EXPECT_EQ(width_to_lineweight(0.5), 100);
    EXPECT_EQ(width_to_lineweight(1e300), 0);
}

TEST_F(DxfRules, Colours)
{
    // A negative index is a true colour with its sign turned: -16711680 is -0xFF0000, red. White,
    // both as 7 and as -0xFFFFFF, turns black.
    const struct {
        int index;
        TColor colour;
    } cases[] = {
        {256, clBlack},        {0, clBlack},  {7, clBlack}, {1, RGBColor(255, 0, 0)},
        {-16711680, RGBColor(255, 0, 0)}, {-0x00FF00, RGBColor(0, 255, 0)}, {-0x0000FF, RGBColor(0, 0, 255)},
        {-0xFFFFFF, clBlack},
    };
    for (const auto& c : cases) {
        Point_ p(Point3D{0, 0, 1}, Point3D{}, c.index);
        EXPECT_EQ(p.colour, c.colour) << c.index;
        // Several indexes end as the same black, so the number itself is kept beside the colour.
        EXPECT_EQ(p.colinx, c.index);
    }
}

TEST_F(DxfRules, OcsOfAMirroredCircle)
{
    // With the normal pointing down, the DXF axis rule gives an x axis of (-1, 0, 0) and leaves y
    // as it was, so the centre (5, 3) lands at (-5, 3). p1 itself stays in the entity's own
    // coordinates.
    Circle_ c(Point3D{0, 0, -1}, Point3D{5, 3, 0}, 1, 256, 0);
    ASSERT_TRUE(c.OCS_WCS.has_value());
    const Point3D w = transform_point(c.OCS_WCS, c.p1);
    EXPECT_DOUBLE_EQ(w.x, -5);
    EXPECT_DOUBLE_EQ(w.y, 3);
    EXPECT_DOUBLE_EQ(w.z, 0);
}

TEST_F(DxfRules, PolylineAndSolidShapes)
{
    // The last point repeats the first, so it is dropped, leaving three of four, and closed is set
    // in its place.
    Polyline_ p(Point3D{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, {}, 256, false, 0, 0);
    EXPECT_TRUE(p.closed);
    EXPECT_EQ(p.polypoints.size(), 3u);
    // A SOLID gives its corners in zigzag order. The last two are swapped, which puts (1, 1) third
    // and keeps the outline from crossing itself.
    Solid_ s(Point3D{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 1, 0);
    ASSERT_EQ(s.polypoints.size(), 4u);
    EXPECT_DOUBLE_EQ(s.polypoints[2].x, 1);
    EXPECT_DOUBLE_EQ(s.polypoints[2].y, 1);
    TDxfTarget target;
    auto* line = dynamic_cast<T_Line*>(s.ToTervanda(target, std::nullopt, 1, 0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->BrushStyle, lfSolid);
    EXPECT_EQ(line->BrushColor, RGBColor(255, 0, 0));
    // Four corners and the first one again, which closes the line.
    EXPECT_EQ(line->Count(), 5);
    EXPECT_TRUE(line->Closed());
}

TEST_F(DxfRules, DimensionTypes)
{
    // A horizontal distance of 10 measured above the points, in each type.
    const Point3D pts[7] = {{0, 5, 0}, {5, 6, 0}, {0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    const struct {
        int type;
        int lines;
        const char* text;
    } cases[] = {{0, 1, "10.00"}, {1, 1, "10.00"}, {3, 0, nullptr}, {4, 0, nullptr}, {5, 1, nullptr}, {6, 0, nullptr}};
    for (const auto& c : cases) {
        // ObjectsOf looks through the whole map, so what the previous case left would be counted
        // too.
        MapObjects->RemoveList();
        // 32 is a flag bit on top of the type: 33 must still be handled as type 1. The empty text
        // makes the measured distance appear, with two decimals.
        Dim_ d(pts, QString(), 0, c.type | 32, 256);
        TDxfTarget target;
        d.ToTervanda(target, std::nullopt, 1, 0);
        const auto lines = ObjectsOf<T_Line>();
        const auto texts = ObjectsOf<T_Text>();
        ASSERT_EQ(int(lines.size()), c.lines) << c.type;
        ASSERT_EQ(texts.size(), c.text ? 1u : 0u) << c.type;
        if (c.text) {
            EXPECT_EQ(texts[0]->Text, QString::fromLatin1(c.text));
        }
        if (c.type == 0 || c.type == 1) {
            // Ticks, the line at y = 5 from x 0 to 10, ticks.
            ASSERT_EQ(lines[0]->Count(), 6);
            // The map's X takes the drawing's y and its Y the drawing's x, so the line's start (0,
            // 5) is X 5, Y 0.
            EXPECT_DOUBLE_EQ(lines[0]->GetPoint(2).X, 5);
            EXPECT_DOUBLE_EQ(lines[0]->GetPoint(2).Y, 0);
            EXPECT_NEAR(lines[0]->GetPoint(3).X, 5, 1e-12);
            EXPECT_DOUBLE_EQ(lines[0]->GetPoint(3).Y, 10);
        }
    }
    // Type 2: two lines crossing at the origin.
    MapObjects->RemoveList();
    // Entries 3 and 4 lie on the x axis, entries 5 and 0 on the y axis, so the lines meet at a
    // right angle. Entry 6, (3, 3), sets the arc's radius: the root of 18, about 4.243.
    const Point3D ang[7] = {{0, 4, 0}, {3, 3, 0}, {0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {0, 1, 0}, {3, 3, 0}};
    Dim_ d2(ang, QString(), 0, 2, 256);
    TDxfTarget target;
    d2.ToTervanda(target, std::nullopt, 1, 0);
    ASSERT_EQ(ObjectsOf<T_Line>().size(), 1u);
    ASSERT_EQ(ObjectsOf<T_Text>().size(), 1u);
    EXPECT_EQ(ObjectsOf<T_Text>()[0]->Text, QStringLiteral("90.0000"));
    const T_Line* arc = ObjectsOf<T_Line>()[0];
    // The distance from the origin is the same with X and Y exchanged, so this checks the radius
    // but not where the arc starts or ends.
    for (int i = 0; i < arc->Count(); ++i)
        EXPECT_NEAR(std::hypot(arc->GetPoint(i).X, arc->GetPoint(i).Y), std::hypot(3.0, 3.0), 1e-9);
    // Parallel lines have no vertex: nothing.
    MapObjects->RemoveList();
    // One line runs along y = 0 and the other along y = 1, so they never meet.
    const Point3D par[7] = {{4, 1, 0}, {3, 3, 0}, {0, 0, 0}, {0, 0, 0}, {5, 0, 0}, {0, 1, 0}, {3, 3, 0}};
    Dim_ d3(par, QString(), 0, 2, 256);
    d3.ToTervanda(target, std::nullopt, 1, 0);
    // The count covers objects of every type, not just lines and texts.
    EXPECT_EQ(MapObjects->Count(), 0);
}
