// The hold-all map: one small survey map with a record of every type a map
// keeps, written by tests/document/fixtures/make_map_fixtures.py outside the
// program. It must read, write back byte for byte, be listed in full by the
// map tool and draw.
#include "raster/RasterSupport.h"

#include "document/io/Storage.h"
#include "document/objects/TBlocks.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/objects/Tsymbol.h"
#include "platform/UserPrompt.h"

#include <QImage>
#include <map>

namespace {

// Gives the tests the fixture in the source tree and the command-line tool among the built
// programs. The first test reads the map in this process; the other two run the tool and skip when
// it is not built.
class RasterHoldAllMap : public RasterFixture {
protected:
    static QString Fixture() { return SourcePath(QStringLiteral("tests/document/fixtures/map_v50_holdall.tvd")); }
    static QString Tool() { return BinaryPath(QStringLiteral("bin/tvdtool")); }
};

TEST_F(RasterHoldAllMap, ReadsAndWritesBackTheSameBytes)
{
    T_Map_Document doc;
    {
        // No message is expected, so anything the reader reports shows up in Shown. The block ends
        // this prompt before another is put in place for saving.
        ScriptedPrompt prompt;
        ScopedPrompt scoped(prompt);
        ASSERT_TRUE(ReadMapFile(Fixture(), doc));
        EXPECT_TRUE(prompt.Shown().isEmpty()) << prompt.Shown().join(QStringLiteral(" | ")).toStdString();
    }
    std::map<int, int> tags;
    for (T_Node* n : *doc.Objects)
        ++tags[n->TypeTag()];
    // The counts add up to 27, the number of objects the tool must list in the next test.
    // Comparing whole maps also catches a type that should not be there.
    const std::map<int, int> expected{{otFreePoint, 4}, {otLine, 8}, {otSymbol, 9}, {otText, 2},
                                      {otMemo, 1},      {otBitMap, 1}, {otOle, 1},  {otRtf, 1}};
    EXPECT_EQ(tags, expected);
    // From here on the installed map is used: the loops go through MapObjects, and SaveMapFile is
    // given no document.
    InstallMapDocument(doc);

    // The trees come from the map's catalogue, the well from its block.
    int trees = 0, wells = 0;
    for (T_Node* n : *MapObjects) {
        auto* s = dynamic_cast<T_Symbol*>(n);
        if (!s)
            continue;
        if (s->Code == QLatin1String("301")) {
            ++trees;
            ASSERT_NE(s->CatalogueType(), nullptr);
            EXPECT_EQ(s->CatalogueType()->Name, QStringLiteral("Drzewo liściaste"));
        } else if (s->Code == QLatin1String("STUDNIA")) {
            ++wells;
            EXPECT_EQ(s->CatalogueType(), nullptr);
            ASSERT_NE(s->GetTempBlock(), nullptr);
            EXPECT_EQ(s->GetTempBlock()->Entities.size(), 2u);
        }
    }
    EXPECT_EQ(trees, 4);
    EXPECT_EQ(wells, 1);
    // No count is needed here, since the tags above already proved that there is exactly one
    // bitmap.
    for (T_Node* n : *MapObjects)
        if (auto* r = dynamic_cast<T_BitMap*>(n)) {
            ASSERT_TRUE(r->IBitmap);
            EXPECT_EQ(r->IBitmap->Width(), 24);
            EXPECT_EQ(r->IBitmap->Height(), 16);
        }

    const QString out = dir.filePath(QStringLiteral("again.tvd"));
    ScriptedPrompt prompt;
    ScopedPrompt scoped(prompt);
    // The format number 50 matches the fixture's v50; the byte comparison needs the same format on
    // both sides.
    ASSERT_TRUE(SaveMapFile(out, 50));
    EXPECT_TRUE(prompt.Shown().isEmpty());
    EXPECT_EQ(ReadBytes(out), ReadBytes(Fixture()));
}

TEST_F(RasterHoldAllMap, ToolListsEveryRecordTypeAndRoundTrips)
{
    if (!QFileInfo::exists(Tool()))
        GTEST_SKIP() << "tvdtool not built";
    int rc = -1;
    const QString dump = QString::fromUtf8(RunCommand(Tool(), {QStringLiteral("dump"), Fixture()}, QByteArray(), &rc));
    ASSERT_EQ(rc, 0);
    const QStringList lines = dump.split(QLatin1Char('\n'));
    // Each text must equal a whole line, leading spaces included, so "  type 2: 8" is not
    // satisfied by "  type 2: 80".
    for (const char* line : {"layers 5", "blocks 1 entities 2", "symbol types 2", "line types 2", "objects 27",
                             "  type 0: 4", "  type 2: 8", "  type 3: 9", "  type 4: 2", "  type 6: 1",
                             "  type 7: 1", "  type 8: 1", "  type 10: 1"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << line << "\n" << dump.toStdString();
    // Exactly eight such lines means no further type is listed. "symbol types 2" does not match,
    // as it lacks the two spaces before "type".
    EXPECT_EQ(lines.filter(QStringLiteral("  type ")).size(), 8) << dump.toStdString();

    const QString again = dir.filePath(QStringLiteral("tool.tvd"));
    RunCommand(Tool(), {QStringLiteral("roundtrip"), Fixture(), again}, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(ReadBytes(again), ReadBytes(Fixture()));
}

TEST_F(RasterHoldAllMap, ToolDrawsTheMap)
{
    if (!QFileInfo::exists(Tool()))
        GTEST_SKIP() << "tvdtool not built";
    const QString png = dir.filePath(QStringLiteral("holdall.png"));
    int rc = -1;
    RunCommand(Tool(), {QStringLiteral("render"), Fixture(), png, QStringLiteral("--size"), QStringLiteral("480x400")},
               QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    const QImage img(png);
    ASSERT_EQ(img.size(), QSize(480, 400));
    int ink = 0, red = 0, green = 0, roof = 0, grass = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y) & 0xffffffu;
            // Ink is any pixel that is not pure white.
            ink += p != 0xffffffu;
            red += p == 0xff0000u;   // the house's outline and hatching
            green += p == 0x008000u; // the trees
            // The photo's roof and grass, as the fixture paints them.
            roof += qRed(p) == 178 && qBlue(p) == 48;
            // Green may run from 150 to 168, so several shades count as grass while blue must be
            // exact.
            grass += qBlue(p) == 70 && qGreen(p) >= 150 && qGreen(p) < 169;
        }
    // Of 192000 pixels more than 3840 and fewer than 96000 must be inked, which rules out both an
    // almost empty picture and a flooded one. The colour counts are lower limits, so small shifts
    // in drawing do not matter.
    EXPECT_GT(ink, img.width() * img.height() / 50);
    EXPECT_LT(ink, img.width() * img.height() / 2);
    EXPECT_GT(red, 200);
    EXPECT_GT(green, 20);
    EXPECT_GT(roof, 100);
    EXPECT_GT(grass, 300);
}

} // namespace
