// A font's positioning table read for whether its Latin kerning goes pair
// by pair: built tables for each way it may not, the fonts the map's texts
// use, and tables cut short or pointing past their end.
#include "document/render/FontTables.h"

#include <QFont>
#include <QRawFont>
#include <cstdint>
#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace {

// A positioning table of scripts (each with its default language's
// features), features (each with its lookups) and lookups (each with its
// subtables: a type, and for pair adjustments the second glyph's value
// format; type 9 wraps the subtable in an extension).
struct Sub {
    int Type;
    int Format2 = 0;
    bool Extension = false;
};
struct Table {
    std::vector<std::pair<std::string, std::vector<int>>> Scripts;
    std::vector<std::vector<int>> Features;
    std::vector<std::vector<Sub>> Lookups;
};

void Put16(QByteArray& B, qsizetype At, int V)
{
    B[At] = char((V >> 8) & 0xFF);
    B[At + 1] = char(V & 0xFF);
}

int Add16(QByteArray& B, int V)
{
    const int at = int(B.size());
    B.append(2, '\0');
    Put16(B, at, V);
    return at;
}

QByteArray Build(const Table& T)
{
    QByteArray b(10, '\0');
    Put16(b, 0, 1); // version 1.0
    // Script list.
    const int scripts = int(b.size());
    Put16(b, 4, scripts);
    Add16(b, int(T.Scripts.size()));
    std::vector<int> scriptOffsets;
    for (const auto& s : T.Scripts) {
        b.append(s.first.data(), 4);
        scriptOffsets.push_back(Add16(b, 0));
    }
    for (std::size_t i = 0; i < T.Scripts.size(); ++i) {
        const int script = int(b.size());
        Put16(b, scriptOffsets[i], script - scripts);
        Add16(b, 4); // the default language right after the script table
        Add16(b, 0); // no other languages
        Add16(b, 0);
        Add16(b, 0xFFFF); // no required feature
        Add16(b, int(T.Scripts[i].second.size()));
        for (const int f : T.Scripts[i].second)
            Add16(b, f);
    }
    // Feature list.
    const int features = int(b.size());
    Put16(b, 6, features);
    Add16(b, int(T.Features.size()));
    std::vector<int> featureOffsets;
    for (std::size_t i = 0; i < T.Features.size(); ++i) {
        b.append("kern", 4);
        featureOffsets.push_back(Add16(b, 0));
    }
    for (std::size_t i = 0; i < T.Features.size(); ++i) {
        Put16(b, featureOffsets[i], int(b.size()) - features);
        Add16(b, 0);
        Add16(b, int(T.Features[i].size()));
        for (const int l : T.Features[i])
            Add16(b, l);
    }
    // Lookup list.
    const int lookups = int(b.size());
    Put16(b, 8, lookups);
    Add16(b, int(T.Lookups.size()));
    std::vector<int> lookupOffsets;
    for (std::size_t i = 0; i < T.Lookups.size(); ++i)
        lookupOffsets.push_back(Add16(b, 0));
    for (std::size_t i = 0; i < T.Lookups.size(); ++i) {
        const int lookup = int(b.size());
        Put16(b, lookupOffsets[i], lookup - lookups);
        const std::vector<Sub>& subs = T.Lookups[i];
        const bool extension = !subs.empty() && subs[0].Extension;
        Add16(b, extension ? 9 : subs.empty() ? 1 : subs[0].Type);
        Add16(b, 0); // flags
        Add16(b, int(subs.size()));
        std::vector<int> subOffsets;
        for (std::size_t k = 0; k < subs.size(); ++k)
            subOffsets.push_back(Add16(b, 0));
        for (std::size_t k = 0; k < subs.size(); ++k) {
            int sub = int(b.size());
            Put16(b, subOffsets[k], sub - lookup);
            if (extension) {
                Add16(b, 1);
                Add16(b, subs[k].Type);
                Add16(b, 0);
                Add16(b, 8); // the wrapped subtable right after
                sub = int(b.size());
            }
            Add16(b, 1); // format
            Add16(b, 0); // coverage
            Add16(b, 4); // first value format: x advance
            Add16(b, subs[k].Format2);
        }
    }
    return b;
}

} // namespace

TEST(FontTables, KernsPairByPairOnlyWherePairsMoveTheirFirstGlyphInLatin)
{
    const std::vector<Sub> kern{{2}}, marks{{4}, {6}};
    struct Case {
        const char* What;
        Table T;
        bool Expected;
    };
    const Case cases[] = {
        {"pairs moving the first glyph", {{{"latn", {0}}}, {{0}}, {kern}}, true},
        {"and marks", {{{"DFLT", {0}}, {"latn", {0, 1}}}, {{0}, {1}}, {kern, marks}}, true},
        {"pairs moving the second glyph", {{{"latn", {0}}}, {{0}}, {{{2, 1}}}}, false},
        {"the same in an extension", {{{"latn", {0}}}, {{0}}, {{{2, 0x11, true}}}}, false},
        {"an extension moving the first", {{{"latn", {0}}}, {{0}}, {{{2, 0, true}}}}, true},
        {"chained context in Latin", {{{"latn", {0, 1}}}, {{0}, {1}}, {kern, {{8}}}}, false},
        {"context in the default script", {{{"DFLT", {1}}, {"latn", {0}}}, {{0}, {1}}, {kern, {{7}}}}, false},
        {"cursive attachment", {{{"latn", {0}}}, {{0}}, {{{3}}}}, false},
        {"context for Hebrew only",
         {{{"hebr", {1}}, {"latn", {0}}}, {{0}, {1, 2}}, {kern, {Sub{8}}, {Sub{2, 1}}}},
         true},
        {"a lookup no feature uses", {{{"latn", {0}}}, {{0}}, {kern, {{8}}}}, true},
        {"no Latin nor default script", {{{"hebr", {0}}}, {{0}}, {kern}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KernsPairByPair(Build(c.T)), c.Expected) << c.What;
    EXPECT_TRUE(KernsPairByPair(QByteArray())) << "no positioning table";
}

// Offsets past the end, and every cut of a good table, are read as no
// pair by pair: never past the bytes given.
TEST(FontTables, TablesCutShortAreNotPairByPair)
{
    const std::vector<Sub> kern{{2}};
    const QByteArray good = Build({{{"latn", {0}}}, {{0}}, {kern}});
    ASSERT_TRUE(KernsPairByPair(good));
    for (qsizetype n = 1; n < good.size(); ++n)
        EXPECT_FALSE(KernsPairByPair(good.left(n))) << n;
    QByteArray wild = good;
    Put16(wild, 8, 0xFFF0); // the lookup list far past the end
    EXPECT_FALSE(KernsPairByPair(wild));
}

// The fonts the map's texts fall back on: their Latin kerning goes pair by
// pair (the contextual lookups Liberation Sans has are Hebrew's).
TEST(FontTables, MapFontsKernPairByPair)
{
    for (const char* face : {"DejaVu Sans", "DejaVu Serif", "Liberation Sans", "Liberation Serif"}) {
        QFont font(QString::fromLatin1(face));
        font.setPixelSize(12);
        const QRawFont raw = QRawFont::fromFont(font);
        ASSERT_TRUE(raw.isValid()) << face;
        EXPECT_TRUE(KernsPairByPair(raw.fontTable("GPOS"))) << face;
    }
}
