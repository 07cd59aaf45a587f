// The DXF groups the map objects write for the exporter: the layer and
// colour groups every entity shares, the LAYER table entry of a layer, the
// TEXT entities of texts and multi-line texts with their underlines, read
// back by GDAL's DXF driver; and the look-up of free points at a position.
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/tables/PointTable.h"
#include "document/objects/TBlocks.h"
#include "document/io/TextFile.h"
#include "document/objects/Tfreept.h"
#include "document/Tlayer.h"
#include "document/objects/Tmemo.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/render/View.h"
#include "formats/core/AciColors.h"
#include "platform/Cp1250.h"
#include "formats/recode/RecodeTable.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <memory>

namespace {

using Groups = QList<std::pair<QString, QString>>;

QByteArray Written(const std::function<void(TTextFile&)>& write)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    {
        TTextFile f(&buf);
        write(f);
    }
    return buf.data();
}

// The features of the entities layer as GDAL's ogrinfo lists them, the
// file read as Windows-1250 with the further configuration options given
// (name, value, name, value...).
QStringList OgrEntities(const QString& Path, const QStringList& Config = {})
{
    QStringList args{QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), QStringLiteral("--config"),
                     QStringLiteral("DXF_ENCODING"), QStringLiteral("CP1250")};
    for (qsizetype i = 0; i + 1 < Config.size(); i += 2)
        args << QStringLiteral("--config") << Config[i] << Config[i + 1];
    args << Path;
    int rc = -1;
    const QString info = QString::fromUtf8(RunCommand(QStringLiteral("ogrinfo"), args, QByteArray(), &rc));
    EXPECT_EQ(rc, 0) << info.toStdString();
    QStringList features = info.split(QRegularExpression(QStringLiteral("OGRFeature\\(entities\\):\\d+")));
    features.removeFirst();
    return features;
}

// The numbers of the pattern's first capture, separated by blanks or commas.
QList<double> NumbersIn(const QString& Feature, const QString& Pattern)
{
    QList<double> out;
    const auto m = QRegularExpression(Pattern).match(Feature);
    if (m.hasMatch()) {
        for (const QString& part : m.captured(1).split(QRegularExpression(QStringLiteral("[ ,]+")), Qt::SkipEmptyParts))
            out.append(part.toDouble());
    }
    return out;
}

bool Near(const QList<double>& Got, const QList<double>& Want, double Tolerance)
{
    if (Got.size() != Want.size())
        return false;
    for (qsizetype i = 0; i < Got.size(); ++i) {
        if (std::fabs(Got[i] - Want[i]) > Tolerance)
            return false;
    }
    return true;
}

// Code and value lines in pairs; the code as written (with its padding).
Groups ParseGroups(const QByteArray& bytes)
{
    EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n"));
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    Groups g;
    EXPECT_EQ(lines.size() % 2, 0);
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        EXPECT_TRUE(lines[i].endsWith('\r') && lines[i + 1].endsWith('\r'));
        const QByteArray code = lines[i].chopped(1), value = lines[i + 1].chopped(1);
        g.append({cp1250::decode(code.data(), code.size()), cp1250::decode(value.data(), value.size())});
    }
    return g;
}

Groups GroupsOf(T_Node& node)
{
    return ParseGroups(Written([&](TTextFile& f) { node.ExportDxf(f); }));
}

// The value of the first group with the code (as padded in the file).
QString Value(const Groups& g, const char* code)
{
    for (const auto& [c, v] : g) {
        if (c == QLatin1String(code))
            return v;
    }
    return QStringLiteral("<none>");
}

// The entities of a run of groups, each from its "  0" on.
QList<Groups> Entities(const Groups& g)
{
    QList<Groups> out;
    for (const auto& p : g) {
        if (p.first == QLatin1String("  0"))
            out.append(Groups{});
        if (!out.isEmpty())
            out.back().append(p);
    }
    return out;
}

class DxfOutput : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        MapViewport->Scale = 500;
    }
    void TearDown() override
    {
        DocumentHooks() = TDocumentHooks{};
        ClearTables();
        GlobalStateTest::TearDown();
    }
    static T_Layer* AddLayer(unsigned number, const char* name, TColor color = clBlack, int code = 0)
    {
        auto* l = new T_Layer(number, QString::fromUtf8(name), color, code, 1.3, 0, false);
        MapLayers->Add(l);
        return l;
    }
    static TFont ScreenFont(int size)
    {
        TFont f;
        f.Name = QStringLiteral("Arial");
        f.Size = size;
        return f;
    }
};

// The palette colours keep their fixed indices whatever the nearest index
// is; other colours take the nearest one. The true colour follows only
// when asked for and only for a positive index.
TEST_F(DxfOutput, ColourIndexAndTrueColour)
{
    struct Case {
        TColor color;
        int index;
    };
    const Case fixed[] = {
        {RGBColor(255, 0, 0), 1},     {RGBColor(255, 255, 0), 2},  {RGBColor(0, 128, 0), 3},
        {RGBColor(0, 255, 255), 4},   {RGBColor(0, 0, 255), 5},    {RGBColor(191, 28, 232), 6},
        {RGBColor(128, 128, 128), 9}, {RGBColor(255, 145, 0), 30}, {RGBColor(128, 0, 0), 28},
        {RGBColor(247, 211, 13), 52}, {RGBColor(128, 51, 0), 34},
    };
    std::vector<Case> cases(std::begin(fixed), std::end(fixed));
    // Not in the fixed table: the palette's own entries and black.
    for (const int i : {0, 7, 11, 140, 250})
        cases.push_back({RGBColor(AciRgbTable[i].R, AciRgbTable[i].G, AciRgbTable[i].B), i});
    // The fixed table is not the nearest search: some of its colours would
    // get another index from it.
    int differ = 0;
    for (const Case& c : fixed)
        differ += ColorToDxfIndex(c.color) != c.index;
    EXPECT_GT(differ, 0);

    for (const bool trueColor : {false, true}) {
        Cfg.DXFTrueColor = trueColor;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << c.color << " true colour " << trueColor);
            T_Free_Point p(QStringLiteral("1"), 10, 20, 0, QString(), 0, c.color);
            const Groups g = GroupsOf(p);
            ASSERT_GE(g.size(), 4);
            EXPECT_EQ(g[1], std::make_pair(QStringLiteral("  8"), QStringLiteral("0")));
            EXPECT_EQ(g[2], std::make_pair(QStringLiteral(" 62"), QString::number(c.index)));
            const long long rgb = ColorRed(c.color) * 65536LL + ColorGreen(c.color) * 256 + ColorBlue(c.color);
            if (trueColor && c.index > 0)
                EXPECT_EQ(g[3], std::make_pair(QStringLiteral("420"), QString::number(rgb)));
            else
                EXPECT_EQ(g[3].first, QStringLiteral(" 10"));
        }
    }
}

// The entity's layer: the first layer with the number, by its number +
// 1000 when nameless, "0" when no layer has it; made safe for DXF (Polish
// letters kept, the code page being declared) after the
// layer-name recoding, always as the layer table names the same layer.
TEST_F(DxfOutput, EntityLayerNames)
{
    AddLayer(1, "Łąka 1/2");
    AddLayer(2, "");
    AddLayer(3, "budynki");
    AddLayer(3, "inne"); // the first layer of a number wins
    AddLayer(4, "bardzo długa nazwa warstwy ponad 31 znaków");
    AddLayer(6, "pusta po zamianie");
    struct Case {
        unsigned layer;
        const char* plain;
        const char* recoded;
    };
    const Case cases[] = {
        {1, "Łąka_1_2", "Łąka_1_2"},
        // A nameless layer is its number + 1000 in the layer table, which
        // recodes only names: the entity must name that same layer.
        {2, "1002", "1002"},
        {3, "budynki", "BUD_1"},
        {4, "bardzo_długa_nazwa_warstwy_pona", "bardzo_długa_nazwa_warstwy_pona"},
        {0, "0", "0"},
        {5, "0", "0"},
        // A name the table maps to nothing is named by its number, as the
        // layer table names it.
        {6, "pusta_po_zamianie", "1006"},
    };
    for (const bool recode : {false, true}) {
        if (recode) {
            LayerList().Append(QStringLiteral("budynki"), QStringLiteral("BUD 1"));
            LayerList().Append(QStringLiteral("1002"), QStringLiteral("Z1002"));
            LayerList().Append(QStringLiteral("pusta po zamianie"), QString());
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "layer " << c.layer << " recode " << recode);
            T_Free_Point p(QString(), 0, 0, 0, QString(), c.layer, clBlack);
            EXPECT_EQ(Value(GroupsOf(p), "  8"), QString::fromUtf8(recode ? c.recoded : c.plain));
        }
    }
}

// The LAYER table entry: the layer's own colour and line type only with
// Cfg.DXFNormalLine.
TEST_F(DxfOutput, LayerTableEntry)
{
    const auto entry = [](const T_Layer& l) { return ParseGroups(Written([&](TTextFile& f) { l.ExportDXF(f); })); };
    const auto groups = [](const QString& name, int color, const QString& ltype) {
        return Groups{{"  0", "LAYER"}, {"  2", name},  {" 70", "0"},
                      {" 62", QString::number(color)}, {"  6", ltype}};
    };
    const T_Layer* red = AddLayer(5, "Łąka 1/2", RGBColor(255, 0, 0), 5);
    const T_Layer* black = AddLayer(6, "", clBlack, 0);
    const T_Layer* pale = AddLayer(7, "x", RGBColor(AciRgbTable[140].R, AciRgbTable[140].G, AciRgbTable[140].B), 7);

    Cfg.DXFNormalLine = false;
    EXPECT_EQ(entry(*red), groups("Łąka_1_2", 7, "CONTINUOUS"));
    EXPECT_EQ(entry(*black), groups("1006", 7, "CONTINUOUS"));

    Cfg.DXFNormalLine = true;
    EXPECT_EQ(entry(*red), groups("Łąka_1_2", 1, "5"));
    // Black is index 0, which a layer cannot have.
    EXPECT_EQ(entry(*black), groups("1006", 7, "CONTINUOUS"));
    EXPECT_EQ(entry(*pale), groups("x", 140, "7"));

    LayerList().Append(QStringLiteral("x"), QString());
    LayerList().Append(QStringLiteral("Łąka 1/2"), QStringLiteral("Łąki i pastwiska"));
    LineList().Append(QStringLiteral("5"), QStringLiteral("kreska ciągła"));
    LineList().Append(QStringLiteral("7"), QString());
    EXPECT_EQ(entry(*red), groups("Łąki_i_pastwiska", 1, "kreska_ciagla"));
    // Emptied by the tables: the number + 1000, and the plain line type.
    EXPECT_EQ(entry(*pale), groups("1007", 140, "CONTINUOUS"));
}

// The TEXT entity: justification groups, the insertion point moved down
// across the text, height from the font size at the map's scale.
TEST_F(DxfOutput, TextEntity)
{
    TFont font = ScreenFont(10); // 2.5 mm: 1.25 m at 1:500
    T_Text t(1000, 2000, 0, HideBackgroundOff, font, QStringLiteral("Łąka"), 0, RGBColor(255, 0, 0));
    const Groups top = GroupsOf(t);
    const Groups want{
        {"  0", "TEXT"},      {"  8", "0"},          {" 62", "1"},         {"  7", "STYL_ARIAL"},
        {" 72", "0"},         {" 73", "3"},          {" 11", "2000.0000"}, {" 21", "999.6875"},
        {" 10", "2000.0000"}, {" 20", "999.6875"},   {" 40", "1.2500"},    {" 50", "0.0000"},
        {" 41", "0.7500"},    {"  1", "Łąka"},
    };
    EXPECT_EQ(top, want);

    struct Case {
        int hj, vj;
        double angle;
        const char* x;
        const char* y;
        const char* g72;
        const char* g73;
    };
    const Case cases[] = {
        {1, 1, 0, "999.8958", "2000.0000", "1", "2"},    // down by h / 12
        {2, 2, 0, "1000.0694", "2000.0000", "2", "1"},   // up by h / 18
        {0, 0, 90, "1000.0000", "2000.3125", "0", "3"},  // turned: down is east
        {0, 0, -90, "1000.0000", "1999.6875", "0", "3"}, // and west
        {7, -3, 0, "999.6875", "2000.0000", "0", "3"},   // damaged: left and top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hj << "/" << c.vj << " " << c.angle);
        T_Text u(1000, 2000, c.angle, HideBackgroundOff, font, QStringLiteral("a"), 0, clBlack);
        u.HorizJust = std::int8_t(c.hj);
        u.VertJust = std::int8_t(c.vj);
        const Groups g = GroupsOf(u);
        EXPECT_EQ(Value(g, " 72"), QLatin1String(c.g72));
        EXPECT_EQ(Value(g, " 73"), QLatin1String(c.g73));
        EXPECT_EQ(Value(g, " 20"), QLatin1String(c.x));
        EXPECT_EQ(Value(g, " 10"), QLatin1String(c.y));
        EXPECT_EQ(Value(g, " 21"), QLatin1String(c.x));
        EXPECT_EQ(Value(g, " 11"), QLatin1String(c.y));
        EXPECT_EQ(Value(g, " 51"), QStringLiteral("<none>"));
    }

    // Italic adds the obliquing angle just before the string.
    font.Italic = true;
    font.Bold = true;
    T_Text it(0, 0, 0, HideBackgroundOff, font, QStringLiteral("b"), 0, clBlack);
    const Groups gi = GroupsOf(it);
    ASSERT_GE(gi.size(), 3);
    EXPECT_EQ(gi[gi.size() - 2], std::make_pair(QStringLiteral(" 51"), QStringLiteral("15")));
    EXPECT_EQ(gi[gi.size() - 3].first, QStringLiteral(" 41"));

    // A hidden attribute writes nothing; the cartographic one is a text.
    T_Text attr(0, 0, 0, HideBackgroundOff, font, QStringLiteral("[x]"), 0, clBlack);
    attr.AttrName = QStringLiteral("__GESUT_TYPE");
    EXPECT_TRUE(Written([&](TTextFile& f) { attr.ExportDxf(f); }).isEmpty());
    attr.AttrName = QStringLiteral("KR_ObiektKarto");
    EXPECT_EQ(Value(GroupsOf(attr), "  1"), QStringLiteral("[x]"));
}

// A text holding "|" is written as the lines of a multi-line text.
TEST_F(DxfOutput, TextWithBarsIsWrittenAsLines)
{
    T_Text t(1000, 2000, 0, HideBackgroundOff, ScreenFont(10), QStringLiteral("A|B||C"), 0, clBlack);
    const QList<Groups> e = Entities(GroupsOf(t));
    ASSERT_EQ(e.size(), 2);
    EXPECT_EQ(Value(e[0], "  1"), QStringLiteral("A"));
    EXPECT_EQ(Value(e[1], "  1"), QStringLiteral("B"));
    for (const Groups& g : e)
        EXPECT_EQ(Value(g, " 73"), QStringLiteral("<none>"));
    // The second line stands 1.35 line heights below the first.
    EXPECT_NEAR(Value(e[0], " 20").toDouble() - Value(e[1], " 20").toDouble(), 1.35 * 1.25, 1e-4);
}

// One TEXT a line, 1.35 heights apart; a LINE under every line but the
// last only for an underlined, unturned memo without a leader.
TEST_F(DxfOutput, MemoLinesAndUnderlines)
{
    struct Case {
        int lines;
        bool underline;
        bool leader;
        double angle;
        int underlines;
    };
    const Case cases[] = {
        {1, true, false, 0, 0},  {2, true, false, 0, 1}, {3, true, false, 0, 2},
        {3, false, false, 0, 0}, {2, true, true, 0, 0},  {2, true, false, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, underline " << c.underline << ", leader "
                                        << c.leader << ", angle " << c.angle);
        TFont font = ScreenFont(10);
        font.Underline = c.underline;
        QStringList lines;
        for (int i = 0; i < c.lines; ++i)
            lines << QString(i + 2, QChar(u'ż'));
        T_Memo m(lines, 100, 200, c.angle, HideBackgroundOff, font, 0, RGBColor(0, 0, 255));
        m.TxtJust = 2;
        if (c.leader) {
            m.xo = 90;
            m.yo = 190;
        }
        QList<Groups> all = Entities(GroupsOf(m));
        QList<Groups> texts, underlines;
        for (const Groups& g : all) {
            if (g[0].second == QLatin1String("TEXT"))
                texts.append(g);
            else if (g[0].second == QLatin1String("LINE"))
                underlines.append(g);
        }
        ASSERT_EQ(texts.size(), c.lines);
        ASSERT_EQ(underlines.size(), c.underlines);
        const double h = 1.25, a = c.angle * M_PI / 180;
        for (int i = 0; i < c.lines; ++i) {
            const Groups& g = texts[i];
            const double px = 100 - 1.35 * h * (i + 1) * std::cos(a), py = 200 + 1.35 * h * (i + 1) * std::sin(a);
            QStringList codes;
            for (const auto& pair : g)
                codes << pair.first;
            EXPECT_EQ(codes, (QStringList{"  0", "  8", " 62", "  7", " 72", " 10", " 20", " 40", " 50", " 41",
                                          " 11", " 21", "  1"}));
            EXPECT_EQ(Value(g, " 62"), QStringLiteral("5"));
            EXPECT_EQ(Value(g, " 72"), QStringLiteral("2"));
            EXPECT_NEAR(Value(g, " 20").toDouble(), px, 1e-4);
            EXPECT_NEAR(Value(g, " 10").toDouble(), py, 1e-4);
            EXPECT_EQ(Value(g, " 21"), Value(g, " 20"));
            EXPECT_EQ(Value(g, " 11"), Value(g, " 10"));
            EXPECT_EQ(Value(g, "  1"), lines[i]);
            if (i < c.underlines) {
                const Groups& u = underlines[i];
                EXPECT_EQ(Value(u, " 10"), QStringLiteral("200.0000"));
                EXPECT_NEAR(Value(u, " 20").toDouble(), px, 1e-4);
                EXPECT_NEAR(Value(u, " 11").toDouble(), 200 + 0.7 * h * lines[i].size(), 1e-4);
                EXPECT_EQ(Value(u, " 21"), Value(u, " 20"));
                EXPECT_EQ(Value(u, "  8"), QStringLiteral("0"));
            }
        }
    }
    // A memo without lines writes nothing.
    T_Memo empty(QStringList(), 0, 0, 0, HideBackgroundOff, ScreenFont(10), 0, clBlack);
    EXPECT_TRUE(Written([&](TTextFile& f) { empty.ExportDxf(f); }).isEmpty());
}

// A DXF file put together from the layer entries and the entities, read by
// GDAL: layer names, colours, Polish strings (the file is Windows-1250),
// positions, angles and alignment.
TEST_F(DxfOutput, GdalReadsTheFile)
{
    if (!HaveProgram(QStringLiteral("ogrinfo")))
        GTEST_SKIP() << "ogrinfo not installed";
    Cfg.DXFNormalLine = true;
    Cfg.DXFTrueColor = true;
    AddLayer(1, "Łąka 1/2", RGBColor(255, 0, 0));
    AddLayer(2, "", RGBColor(0, 0, 255));

    TFont italic = ScreenFont(10);
    italic.Italic = true;
    T_Text text(5600000.5, 7400000.25, 30, HideBackgroundOff, italic, QStringLiteral("Łąka żółw ĄĘŚ"), 1,
                RGBColor(255, 145, 0));
    text.HorizJust = 1;
    text.VertJust = 1;
    T_Text bottomRight(5600010, 7400010, -45, HideBackgroundOff, ScreenFont(8), QStringLiteral("źdźbło"), 2,
                       RGBColor(0, 128, 0));
    bottomRight.HorizJust = 2;
    bottomRight.VertJust = 2;
    TFont under = ScreenFont(10);
    under.Underline = true;
    T_Memo memo(QStringList{QStringLiteral("12"), QStringLiteral("345")}, 5600020, 7400020, 0, HideBackgroundOff,
                under, 2, RGBColor(0, 0, 255));
    T_Free_Point unknown(QStringLiteral("7"), 5600030, 7400030, 0, QString(), 9, RGBColor(255, 145, 0));
    Cfg.DXFTrueColor = false;

    QByteArray file = "  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nTABLE\r\n  2\r\nLAYER\r\n 70\r\n2\r\n";
    for (const T_Layer* l : *MapLayers)
        file += Written([&](TTextFile& f) { l->ExportDXF(f); });
    file += "  0\r\nENDTAB\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
    Cfg.DXFTrueColor = true;
    file += Written([&](TTextFile& f) { text.ExportDxf(f); });
    Cfg.DXFTrueColor = false;
    file += Written([&](TTextFile& f) { bottomRight.ExportDxf(f); });
    file += Written([&](TTextFile& f) { memo.ExportDxf(f); });
    file += Written([&](TTextFile& f) { unknown.ExportDxf(f); });
    // An entity of our own that takes its colour from the layer table.
    file += "  0\r\nPOINT\r\n  8\r\n1002\r\n 62\r\n256\r\n 10\r\n1.0\r\n 20\r\n2.0\r\n";
    file += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    const QString path = home->File(QStringLiteral("out.dxf"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();

    const QStringList features = OgrEntities(path);
    ASSERT_EQ(features.size(), 7) << features.join(QString()).toStdString();
    // The coordinates of the feature's geometry, in the order written.
    const auto coords = [](const QString& f) {
        return NumbersIn(f, QStringLiteral("\\n\\s*(?:POINT|LINESTRING)[^(]*\\(([^)]*)\\)"));
    };
    const auto near = [](const QList<double>& got, const QList<double>& want) { return Near(got, want, 1e-4); };
    const auto field = [](const QString& f, const char* name) {
        const QRegularExpression re(QStringLiteral("\\n\\s*%1 \\([A-Za-z]+\\) = ([^\\n]*)").arg(QLatin1String(name)));
        const auto m = re.match(f);
        return m.hasMatch() ? m.captured(1) : QStringLiteral("<none>");
    };

    // The italic, centred text in its true colour, turned by 30 degrees.
    EXPECT_EQ(field(features[0], "Layer"), QStringLiteral("Łąka_1_2"));
    EXPECT_EQ(field(features[0], "Text"), QStringLiteral("Łąka żółw ĄĘŚ"));
    EXPECT_TRUE(features[0].contains(QStringLiteral("a:30,"))) << features[0].toStdString();
    EXPECT_TRUE(features[0].contains(QStringLiteral("p:5,"))) << features[0].toStdString();
    EXPECT_TRUE(features[0].contains(QStringLiteral("s:1.25g"))) << features[0].toStdString();
    EXPECT_TRUE(features[0].contains(QStringLiteral("w:75"))) << features[0].toStdString();
    EXPECT_TRUE(features[0].contains(QStringLiteral("c:#ff9100"))) << features[0].toStdString();
    {
        // Moved down across the text by h / 12 = 0.104166 m.
        const double k = 1.25 / 12, a = -30 * M_PI / 180;
        const double x = 5600000.5 - k * std::cos(a), y = 7400000.25 - k * std::sin(a);
        EXPECT_TRUE(near(coords(features[0]), {y, x})) << features[0].toStdString();
    }
    // A nameless layer by its number; bottom right; index 3 green.
    EXPECT_EQ(field(features[1], "Layer"), QStringLiteral("1002"));
    EXPECT_EQ(field(features[1], "Text"), QStringLiteral("źdźbło"));
    EXPECT_TRUE(features[1].contains(QStringLiteral("a:-45,"))) << features[1].toStdString();
    // Bottom right (GDAL reads the bottom as the base line: 12).
    EXPECT_TRUE(features[1].contains(QStringLiteral("p:3,")) || features[1].contains(QStringLiteral("p:12,")))
        << features[1].toStdString();
    EXPECT_TRUE(features[1].contains(QStringLiteral("c:#00ff00"))) << features[1].toStdString();
    // The memo: two lines with the underline of the first between them.
    EXPECT_EQ(field(features[2], "Text"), QStringLiteral("12"));
    EXPECT_TRUE(near(coords(features[2]), {7400020, 5600018.3125})) << features[2].toStdString();
    EXPECT_TRUE(features[2].contains(QStringLiteral("c:#0000ff"))) << features[2].toStdString();
    EXPECT_TRUE(features[3].contains(QStringLiteral("LINESTRING")));
    EXPECT_TRUE(near(coords(features[3]), {7400020, 5600018.3125, 7400021.75, 5600018.3125}))
        << features[3].toStdString();
    EXPECT_EQ(field(features[3], "Layer"), QStringLiteral("1002"));
    EXPECT_EQ(field(features[4], "Text"), QStringLiteral("345"));
    EXPECT_TRUE(near(coords(features[4]), {7400020, 5600016.625})) << features[4].toStdString();
    // A point on a layer nobody has goes to layer 0, here without the true
    // colour: index 30.
    EXPECT_EQ(field(features[5], "Layer"), QStringLiteral("0"));
    EXPECT_TRUE(near(coords(features[5]), {7400030, 5600030, 0})) << features[5].toStdString();
    EXPECT_FALSE(features[5].contains(QStringLiteral("#ff9100"))) << features[5].toStdString();
    // The layer table gives the layer's colour (blue) to an entity that
    // asks for it.
    EXPECT_EQ(field(features[6], "Layer"), QStringLiteral("1002"));
    EXPECT_TRUE(features[6].contains(QStringLiteral("PEN(c:#0000ff)"))) << features[6].toStdString();
}

// Free points at a position: a shown one before a hidden one, the number
// of the first shown point that has one.
TEST_F(DxfOutput, FreePointAtPosition)
{
    AddLayer(2, "ukryta")->Hide();
    const auto add = [](const char* number, double x, double y, unsigned layer) {
        auto* p = new T_Free_Point(QString::fromUtf8(number), x, y, 0, QString(), layer, clBlack);
        MapObjects->Add(p);
        return p;
    };
    MapObjects->Add(new T_Text(10, 10, 0, HideBackgroundOff, ScreenFont(8), QStringLiteral("t"), 0, clBlack));
    T_Free_Point* hidden1 = add("H1", 10, 10, 2);
    T_Free_Point* unnamed = add("", 10.005, 9.995, 0);
    T_Free_Point* named = add("12", 9.996, 10.004, 0);
    add("far", 10.02, 10, 0);
    QString number = QStringLiteral("old");

    EXPECT_EQ(FreePointAt(10, 10), unnamed);
    FreePointNumberAt(number, 10, 10);
    EXPECT_EQ(number, QStringLiteral("12"));
    (void)named;

    // Only hidden points: the last one found, with its number.
    T_Free_Point* h1 = add("H1", 50, 50, 2);
    T_Free_Point* h2 = add("H2", 50.009, 50, 2);
    EXPECT_EQ(FreePointAt(50, 50), h2);
    FreePointNumberAt(number, 50, 50);
    EXPECT_EQ(number, QStringLiteral("H2"));
    (void)h1;
    (void)hidden1;

    // A shown point without a number after a hidden one: the shown point,
    // but the number of the last one found.
    T_Free_Point* shown = add("", 70, 70, 0);
    add("H3", 70, 70, 2);
    EXPECT_EQ(FreePointAt(70, 70), shown);
    FreePointNumberAt(number, 70, 70);
    EXPECT_EQ(number, QStringLiteral("H3"));

    // Nothing there.
    EXPECT_EQ(FreePointAt(30, 30), nullptr);
    FreePointNumberAt(number, 30, 30);
    EXPECT_TRUE(number.isEmpty());
}

} // namespace

namespace {

// A symbol catalogue entry and a block for the symbol tests; codes go
// through a recode table.
class DxfSymbols : public DxfOutput {
protected:
    void SetUp() override
    {
        DxfOutput::SetUp();
        SetType(QStringLiteral("supe01"), QStringLiteral("linia -20,0 20,0"));
        SetType(QStringLiteral("pusty"), QStringLiteral("linia -20,0 20,0"));
        auto* l = new T_Line(0, 0, 0, clBlack, 0, 1.3);
        l->AddPoint(10, 20);
        l->AddPoint(11, 20);
        MapBlocks->Add(new T_Block(QStringLiteral("Słup 1"), 10, 20, {l}));
        MapBlocks->Add(new T_Block(QStringLiteral(" \t")));
        SymbolList().Append(QStringLiteral("supe01"), QStringLiteral("ŻUBR 9"));
        SymbolList().Append(QStringLiteral("pusty"), QString());
    }
    static void SetType(const QString& code, const QString& desc)
    {
        if (T_Symbol_Type* t = SymbolTypes->FindType(code)) {
            SymbolTypes->Remove(t);
            delete t;
        }
        auto* t = new T_Symbol_Type(code, QString(), desc, true, 1.3);
        if (SymbolTypes->Add(t) < 0)
            delete t;
    }
};

} // namespace

// One INSERT per symbol with a code, named by the recoded, DXF-safe code;
// a catalogue symbol keeps no rescales.
TEST_F(DxfSymbols, InsertGroups)
{
    struct Case {
        const char* code;
        double angle, rx, ry;
        bool dxf3d;
        Groups want; // empty: nothing written
    };
    const auto G = [](std::initializer_list<std::pair<const char*, const char*>> pairs) {
        Groups g;
        for (const auto& [c, v] : pairs)
            g.append({QString::fromUtf8(c), QString::fromUtf8(v)});
        return g;
    };
    const Case cases[] = {
        {"supe01", 0.5, 1.5, 2, false,
         G({{"  0", "INSERT"}, {"  2", "ZUBR_9"}, {"  8", "0"}, {" 62", "1"}, {" 10", "7400000.2500"},
            {" 20", "5600000.5000"}, {" 30", "0"}, {" 50", "28.64789"}, {" 41", "1.00000"}, {" 42", "1.00000"}})},
        // The block, its name in another letter case; DXF x is east, so
        // the x scale is ReScaleY.
        {"słup 1", -1, 1.5, 2, true,
         G({{"  0", "INSERT"}, {"  2", "slup_1"}, {"  8", "0"}, {" 62", "1"}, {" 10", "7400000.2500"},
            {" 20", "5600000.5000"}, {" 30", "123.4560"}, {" 50", "-57.29578"}, {" 41", "2.00000"},
            {" 42", "1.50000"}})},
        // A code the recode table empties keeps its own name.
        {"pusty", 0, 1, 1, false,
         G({{"  0", "INSERT"}, {"  2", "pusty"}, {"  8", "0"}, {" 62", "1"}, {" 10", "7400000.2500"},
            {" 20", "5600000.5000"}, {" 30", "0"}, {" 50", "0.00000"}, {" 41", "1.00000"}, {" 42", "1.00000"}})},
        // A code nobody draws still goes out (the export gives it a block
        // of its own), with its own rescales.
        {"nieznany", 0, 1.5, 2, false,
         G({{"  0", "INSERT"}, {"  2", "nieznany"}, {"  8", "0"}, {" 62", "1"}, {" 10", "7400000.2500"},
            {" 20", "5600000.5000"}, {" 30", "0"}, {" 50", "0.00000"}, {" 41", "2.00000"}, {" 42", "1.50000"}})},
        {" \t", 0, 1, 1, false, {}}, // a block of that name exists, but the code is blank
        {"", 0, 1, 1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Cfg.DXF3D = c.dxf3d;
        T_Symbol s(QStringLiteral("1"), 5600000.5, 7400000.25, c.angle, 123.456, QString::fromUtf8(c.code), 0,
                   RGBColor(255, 0, 0));
        s.ReScaleX = c.rx;
        s.ReScaleY = c.ry;
        EXPECT_EQ(GroupsOf(s), c.want);
    }
}

// An oriented code whose catalogue definition turned since the symbol was
// made is written with the quarter turn it is drawn with.
TEST_F(DxfSymbols, OrientedCodeFollowsTheCatalogue)
{
    SetType(QStringLiteral("516"), QStringLiteral("linia -20,0 20,0"));
    T_Symbol s(QString(), 1, 2, 0.25, 0, QStringLiteral("516"), 0, clBlack);
    EXPECT_EQ(Value(GroupsOf(s), " 50"), QStringLiteral("14.32394"));
    SetType(QStringLiteral("516"), QStringLiteral("linia 0,-20 0,20"));
    EXPECT_EQ(Value(GroupsOf(s), " 50"), QStringLiteral("104.32394"));
}

// GDAL places the block of an INSERT written for a symbol: the block's
// line (one unit east) scaled by ReScaleY, turned by the angle and moved
// to the symbol's point, on the symbol's layer.
TEST_F(DxfSymbols, GdalPlacesTheInserts)
{
    if (!HaveProgram(QStringLiteral("ogrinfo")))
        GTEST_SKIP() << "ogrinfo not installed";
    Cfg.DXF3D = true;
    AddLayer(1, "Łąka 1/2", RGBColor(255, 0, 0));
    T_Symbol block(QStringLiteral("1"), 5600000.5, 7400000.25, 0.3, 7.5, QStringLiteral("słup 1"), 1,
                   RGBColor(0, 0, 255));
    block.ReScaleX = 1.5;
    block.ReScaleY = 2;
    T_Symbol catalogue(QStringLiteral("2"), 5600010, 7400010, 0, 0, QStringLiteral("supe01"), 1, clBlack);
    catalogue.ReScaleX = 3;

    // The block definitions as the exporter names them; each a line one
    // unit along DXF x from its base point.
    QByteArray file = "  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nTABLE\r\n  2\r\nLAYER\r\n 70\r\n1\r\n";
    for (const T_Layer* l : *MapLayers)
        file += Written([&](TTextFile& f) { l->ExportDXF(f); });
    file += "  0\r\nENDTAB\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nBLOCKS\r\n";
    for (const QString& code : {QStringLiteral("słup 1"), QStringLiteral("supe01")}) {
        const QByteArray name = DxfSymbolBlockName(code).toLatin1();
        file += "  0\r\nBLOCK\r\n  8\r\n0\r\n  2\r\n" + name + "\r\n 70\r\n0\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n 30\r\n0.0\r\n"
                "  3\r\n" + name + "\r\n  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n 11\r\n1.0\r\n"
                " 21\r\n0.0\r\n  0\r\nENDBLK\r\n";
    }
    file += "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
    file += Written([&](TTextFile& f) { block.ExportDxf(f); });
    file += Written([&](TTextFile& f) { catalogue.ExportDxf(f); });
    file += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    const QString path = home->File(QStringLiteral("symbols.dxf"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();

    const auto ogr = [&](const char* inlineBlocks) {
        return OgrEntities(path, {QStringLiteral("DXF_INLINE_BLOCKS"), QString::fromLatin1(inlineBlocks)});
    };
    const auto near = [](const QList<double>& got, const QList<double>& want) { return Near(got, want, 1e-3); };

    // The inserts as they are: name, scales, angle and point.
    const QStringList inserts = ogr("FALSE");
    ASSERT_EQ(inserts.size(), 2);
    EXPECT_TRUE(inserts[0].contains(QStringLiteral("BlockName (String) = slup_1"))) << inserts[0].toStdString();
    EXPECT_TRUE(inserts[0].contains(QStringLiteral("Layer (String) = Łąka_1_2"))) << inserts[0].toStdString();
    EXPECT_TRUE(near(NumbersIn(inserts[0], QStringLiteral("BlockScale \\(RealList\\) = \\(3:([^)]*)\\)")), {2, 1.5, 1}))
        << inserts[0].toStdString();
    EXPECT_TRUE(near(NumbersIn(inserts[0], QStringLiteral("BlockAngle \\(Real\\) = ([^\\n]*)")), {17.18873}))
        << inserts[0].toStdString();
    EXPECT_TRUE(near(NumbersIn(inserts[0], QStringLiteral("POINT Z \\(([^)]*)\\)")), {7400000.25, 5600000.5, 7.5}))
        << inserts[0].toStdString();
    EXPECT_TRUE(inserts[1].contains(QStringLiteral("BlockName (String) = ZUBR_9"))) << inserts[1].toStdString();
    EXPECT_TRUE(near(NumbersIn(inserts[1], QStringLiteral("BlockScale \\(RealList\\) = \\(3:([^)]*)\\)")), {1, 1, 1}))
        << inserts[1].toStdString();

    // The blocks placed: the block's line, two units long along the turned
    // DXF x axis (0.3 rad), in the symbol's colour.
    const QStringList placed = ogr("TRUE");
    ASSERT_EQ(placed.size(), 2);
    const double a = 0.3 * 57.29577951308 * M_PI / 180;
    const QString line = QStringLiteral("LINESTRING[^(]*\\(([^)]*)\\)");
    EXPECT_TRUE(near(NumbersIn(placed[0], line),
                     {7400000.25, 5600000.5, 7400000.25 + 2 * std::cos(a), 5600000.5 + 2 * std::sin(a)}))
        << placed[0].toStdString();
    EXPECT_TRUE(placed[0].contains(QStringLiteral("c:#0000ff"))) << placed[0].toStdString();
    EXPECT_TRUE(placed[0].contains(QStringLiteral("Layer (String) = Łąka_1_2"))) << placed[0].toStdString();
    // The catalogue symbol's rescale is not written.
    EXPECT_TRUE(near(NumbersIn(placed[1], line), {7400010, 5600010, 7400011, 5600010})) << placed[1].toStdString();
}
