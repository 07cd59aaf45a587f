#include "support/TestSupport.h"

#include <QImage>
#include <QRegularExpression>

namespace {

class PointsToSymbolsTool : public GlobalStateTest {
protected:
    QByteArray Tool(const QStringList& args, int& code)
    {
        return RunCommand(BinaryPath("bin/tvdtool"), args, QByteArray(), &code);
    }
    // The dump's object records of one class (containing Having).
    QStringList Records(const QString& map, const QString& cls, const QString& Having = QString())
    {
        int code = -1;
        const QString dump = QString::fromUtf8(Tool({"dump", map, "--objects"}, code));
        EXPECT_EQ(code, 0);
        QStringList found;
        for (const QString& line : dump.split('\n'))
            if (line.startsWith("object ") && line.contains(" class=" + cls + " ") && line.contains(Having))
                found << line;
        return found;
    }
    // Pixels that are not the background.
    static int Inked(const QString& png)
    {
        const QImage image(png);
        EXPECT_FALSE(image.isNull());
        const QRgb background = image.pixel(0, 0);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) != background;
        return n;
    }
    const QString sample = BinaryPath("bin/MAPY/sample.tvd");
};

} // namespace

// The sample's six points 201..206 (code GRD) get symbol 111 and their
// numbers; the picture shows more than before.
TEST_F(PointsToSymbolsTool, SampleMapGetsSymbolsAndNumbersThatRender)
{
    const QString out = home->File("symbole.tvd");
    int code = -1;
    EXPECT_EQ(Tool({"points-to-symbols", sample, out, "--code", "111", "--desc", "numer"}, code).trimmed(),
              QByteArray("6 6"));
    ASSERT_EQ(code, 0);
    // (The sample has symbols of its own, none of code 111.)
    const QStringList symbols = Records(out, "T_Symbol", "code=\"111\"");
    ASSERT_EQ(symbols.size(), 6);
    EXPECT_TRUE(symbols[0].contains("number=\"201\" code=\"111\"")) << symbols[0].toStdString();
    EXPECT_TRUE(symbols[0].contains(" x=5790112 y=7500000 ")) << symbols[0].toStdString();
    QStringList numbers;
    for (const QString& t : Records(out, "T_Text")) {
        const QRegularExpressionMatch m = QRegularExpression("text=\"(20[1-6])\"").match(t);
        if (m.hasMatch())
            numbers << m.captured(1);
    }
    EXPECT_EQ(numbers, QStringList({"201", "202", "203", "204", "205", "206"}));
    // The free points stay.
    EXPECT_EQ(Records(out, "T_Free_Point"), Records(sample, "T_Free_Point"));

    const QString before = home->File("przed.png"), after = home->File("po.png");
    // The window around the six points.
    const QString window = "5790090,7499980,5790190,7500080";
    Tool({"render", sample, before, "--size", "800x800", "--window", window}, code);
    ASSERT_EQ(code, 0);
    Tool({"render", out, after, "--size", "800x800", "--window", window}, code);
    ASSERT_EQ(code, 0);
    EXPECT_GT(Inked(after), Inked(before) + 100);
}

TEST_F(PointsToSymbolsTool, OptionsChooseTheCodeTheDescriptionAndThePoints)
{
    const QString out = home->File("wynik.tvd");
    int code = -1;
    // Each point's own code, the coordinates on a leader, points 201..203.
    EXPECT_EQ(Tool({"points-to-symbols", sample, out, "--by-code", "--desc", "xy", "--leader", "--range", "201 203"},
                   code)
                  .trimmed(),
              QByteArray("3 3"));
    ASSERT_EQ(code, 0);
    const QStringList symbols = Records(out, "T_Symbol", "code=\"GRD\"");
    ASSERT_EQ(symbols.size(), 3);
    EXPECT_TRUE(symbols[2].contains("number=\"203\" code=\"GRD\"")) << symbols[2].toStdString();
    const QStringList memos = Records(out, "T_Memo");
    ASSERT_EQ(memos.size(), 3);
    // The leader leads to point 201 itself.
    EXPECT_TRUE(memos[0].contains("xo=5790112 yo=7500000")) << memos[0].toStdString();
    // Descriptions only, a free text.
    EXPECT_EQ(Tool({"points-to-symbols", sample, out, "--desc", "opis=Studnia"}, code).trimmed(), QByteArray("0 6"));
    ASSERT_EQ(code, 0);
    EXPECT_EQ(Records(out, "T_Symbol").size(), Records(sample, "T_Symbol").size());
    EXPECT_EQ(Records(out, "T_Text", "text=\"Studnia\"").size(), 6);
    // Refused: an unknown description, a code and --by-code together.
    Tool({"points-to-symbols", sample, out, "--desc", "nic"}, code);
    EXPECT_EQ(code, 2);
    Tool({"points-to-symbols", sample, out, "--code", "111", "--by-code"}, code);
    EXPECT_EQ(code, 2);
}
