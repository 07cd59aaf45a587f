#include "formats/core/AciColors.h"
#include "document/Globals.h"
#include "support/TestSupport.h"

#include <climits>
#include <random>

namespace {

int Dist(TColor c, const AciRgb& e)
{
    const int dr = ColorRed(c) - e.R, dg = ColorGreen(c) - e.G, db = ColorBlue(c) - e.B;
    return dr * dr + dg * dg + db * db;
}

} // namespace

TEST(AciColors, NearestIndexTable)
{
    InitAciColors();
    struct Case {
        int r, g, b;
        int index;
    } cases[] = {
        {255, 0, 0, 1},       // not 10, which holds the same red
        {250, 0, 0, 1},       // equally near 1 and 10: the lower index
        {255, 255, 255, 7},   // white: 7 before 249 and 255
        {0, 0, 0, 0},
        {128, 128, 128, 39},  // A47B52 at 3437 beats the grey A2A2A2 at 3468
        {192, 192, 192, 252},
        {0, 0, 128, 178},
        {160, 160, 160, 8},   // A2A2A2 is 8 and 251
        {250, 250, 250, 254}, // FCFCFC
        {0, 255, 0, 3},
        {164, 0, 41, 248},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorToDxfIndex(RGBColor(c.r, c.g, c.b)), c.index) << c.r << "," << c.g << "," << c.b;
}

TEST(AciColors, NearestIsMinimalAndTiesGoLow)
{
    InitAciColors();
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> u(0, 255);
    int ties = 0;
    for (int n = 0; n < 20000; ++n) {
        // Every table colour, then random ones and their near neighbours.
        TColor c;
        if (n < AciColorCount)
            c = RGBColor(AciRgbTable[n].R, AciRgbTable[n].G, AciRgbTable[n].B);
        else
            c = RGBColor(u(rng), u(rng), u(rng));
        const int got = ColorToDxfIndex(c);
        ASSERT_GE(got, 0);
        ASSERT_LT(got, AciColorCount);
        const int best = Dist(c, AciRgbTable[got]);
        int equal = 0;
        for (int i = 0; i < AciColorCount; ++i) {
            const int d = Dist(c, AciRgbTable[i]);
            ASSERT_GE(d, best) << "colour " << c << " index " << i;
            if (d == best) {
                ASSERT_GE(i, got) << "a lower index is as near, colour " << c;
                ++equal;
            }
        }
        if (equal > 1)
            ++ties;
    }
    EXPECT_GT(ties, 10); // duplicates in the table make ties common
}

TEST(AciColors, IndexToColour)
{
    InitAciColors();
    EXPECT_EQ(DxfIndexToColor(1), RGBColor(255, 0, 0));
    EXPECT_EQ(DxfIndexToColor(-1), DxfIndexToColor(1));
    EXPECT_EQ(DxfIndexToColor(5), RGBColor(0, 0, 255));
    EXPECT_EQ(DxfIndexToColor(-5), RGBColor(0, 0, 255));
    EXPECT_EQ(DxfIndexToColor(250), RGBColor(0x5D, 0x5D, 0x5D));
    for (int i : {0, 7, 249, 255, 256, 1000, -256, INT_MAX, INT_MIN})
        EXPECT_EQ(DxfIndexToColor(i), clBlack) << i;
    EXPECT_EQ(AciColors[7], clBlack);
    EXPECT_EQ(AciColors[249], clWhite); // only 7 is changed in the table itself
}

// The table follows the colour wheel: from index 10 to 248 twenty-four hues
// of five brightness levels, each a full colour (its strongest channel at
// 255, 237, 216, 193, 164) followed by a pale one of the same strength that
// is lighter in every channel. Catches a mistyped entry.
TEST(AciColors, TableFollowsTheColourWheel)
{
    const int levels[5] = {255, 237, 216, 193, 164};
    for (int i = 10; i <= 248; ++i) {
        const AciRgb& e = AciRgbTable[i];
        const int level = ((i - 10) % 10) / 2;
        EXPECT_EQ(std::max({e.R, e.G, e.B}), levels[level]) << "index " << i;
        if ((i - 10) % 2 == 1) {
            const AciRgb& full = AciRgbTable[i - 1];
            EXPECT_TRUE(e.R >= full.R && e.G >= full.G && e.B >= full.B) << "index " << i;
        }
    }
    const int greys[6] = {0xFF, 0x5D, 0xA2, 0xD2, 0xEF, 0xFC};
    for (int i = 249; i <= 254; ++i) {
        const AciRgb& e = AciRgbTable[i];
        EXPECT_TRUE(e.R == e.G && e.G == e.B && e.R == greys[i - 249]) << "index " << i;
    }
}

class AciStartUpTest : public GlobalStateTest {};

TEST_F(AciStartUpTest, StartUpFillsThePalette)
{
    AciColors.fill(0x123456);
    InitGlobalState();
    EXPECT_EQ(AciColors[1], RGBColor(255, 0, 0));
    EXPECT_EQ(AciColors[7], clBlack);
    EXPECT_EQ(AciColors[255], clWhite);
}
