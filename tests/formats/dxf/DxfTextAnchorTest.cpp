// A text's anchor and a symbol without a drawing through DXF and DGN.
//
// The map's text hangs from its font cell, DXF aligns on the letters: the
// export writes the alignment point across the text from the anchor, and
// the import must take it back, so that ezdxf sees the letters where the
// map shows them and our own file returns to its anchor. A symbol whose
// code the map draws with nothing still goes out (an INSERT of a block
// holding a point, a cell holding the map's point) and comes back with its
// code and place. ezdxf, GDAL and our DGN reader are the readers.
#include "formats/dgn/DgnSupport.h"
#include "formats/dxf/DxfSupport.h"

#include "document/objects/TBlocks.h"
#include "document/objects/Tline.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tobjlist.h"
#include "formats/dgn/DgnImport.h"
#include "formats/dxf/DxfWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <numbers>

namespace {

// What ezdxf reads from a DXF file: every TEXT and INSERT of the model
// space (in file order) and, for each insert, what its block holds.
const char* const EzdxfReads = R"(
import sys, json, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
out = {"errors": len(auditor.errors), "texts": [], "inserts": []}
for e in doc.modelspace():
    t = e.dxftype()
    if t == "TEXT":
        a = e.dxf.align_point if e.dxf.hasattr("align_point") else e.dxf.insert
        out["texts"].append({"text": e.dxf.text, "halign": e.dxf.halign, "valign": e.dxf.valign,
                             "x": a[0], "y": a[1], "height": e.dxf.height, "rotation": e.dxf.rotation})
    elif t == "INSERT":
        block = doc.blocks.get(e.dxf.name)
        out["inserts"].append({"name": e.dxf.name, "x": e.dxf.insert[0], "y": e.dxf.insert[1],
                               "rotation": e.dxf.rotation, "xscale": e.dxf.xscale, "yscale": e.dxf.yscale,
                               "block": None if block is None else [b.dxftype() for b in block]})
print(json.dumps(out))
)";

QJsonObject EzdxfRead(const QString& path)
{
    int rc = -1;
    const QByteArray out =
        RunCommand(QStringLiteral("python3"), {QStringLiteral("-c"), QLatin1String(EzdxfReads), path}, QByteArray(), &rc);
    EXPECT_EQ(rc, 0) << out.toStdString();
    return QJsonDocument::fromJson(out).object();
}

class DxfBothWays : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        int rc = -1;
        RunCommand(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral("import ezdxf")}, QByteArray(), &rc);
        if (rc != 0)
            GTEST_SKIP() << "python3-ezdxf missing";
        MapViewport->Scale = 500;
    }
    void TearDown() override
    {
        ClearTables();
        GlobalStateTest::TearDown();
    }
    QString Export(const QString& name)
    {
        const QString path = home->File(name);
        EXPECT_TRUE(ExportMapToDxf(path, 0));
        return path;
    }
    // Imports into the emptied map; the import must ask nothing.
    void ImportAfresh(const QString& path)
    {
        MapObjects->RemoveList();
        ScriptedPrompt quiet;
        ImportUnder(quiet, path);
    }
};

// Across the text, in DXF axes (east, north): the text's up direction is
// the x axis turned by the angle and a quarter turn.
void Down(double& east, double& north, double angleDeg, double by)
{
    const double a = angleDeg * std::numbers::pi / 180;
    east += by * std::sin(a);
    north -= by * std::cos(a);
}

} // namespace

// Our texts in every justification and at several angles: ezdxf reads the
// alignment the text was given, its point on the letters (a quarter of the
// height below a top anchor, a twelfth below a middle one, an eighteenth
// above a bottom one), and the import puts each back on its anchor.
TEST_F(DxfBothWays, DxfTextAnchorRoundTripReturnsToTheAnchorAndEzdxfSeesTheLetters)
{
    const struct {
        int vj, hj;
        double angle;
        double drop; // of the DXF point below the anchor, in heights
        int valign;  // DXF 73
    } cases[] = {
        {0, 0, 0, 1.0 / 4, 3},    {0, 2, 90, 1.0 / 4, 3},   {1, 1, 30, 1.0 / 12, 2},
        {1, 0, -135, 1.0 / 12, 2}, {2, 2, 0, -1.0 / 18, 1}, {2, 1, 160.5, -1.0 / 18, 1},
    };
    TFont font;
    font.Size = 10; // 2.5 mm: 1.25 m at 1:500
    const double h = 1.25;
    int n = 0;
    for (const auto& c : cases) {
        auto* t = new T_Text(5600000.125 + 10 * n, 7400000.25 - 7 * n, c.angle, HideBackgroundOff, font,
                             QStringLiteral("Tekst %1").arg(n), 0, clBlack);
        t->VertJust = std::int8_t(c.vj);
        t->HorizJust = std::int8_t(c.hj);
        MapObjects->Add(t);
        ++n;
    }
    const QString path = Export(QStringLiteral("texts.dxf"));

    const QJsonObject seen = EzdxfRead(path);
    EXPECT_EQ(seen.value(QStringLiteral("errors")).toInt(-1), 0);
    const QJsonArray texts = seen.value(QStringLiteral("texts")).toArray();
    ASSERT_EQ(texts.size(), qsizetype(std::size(cases)));
    for (int i = 0; i < n; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        const QJsonObject t = texts[i].toObject();
        double east = 7400000.25 - 7 * i, north = 5600000.125 + 10 * i;
        Down(east, north, c.angle, c.drop * h);
        EXPECT_EQ(t.value(QStringLiteral("valign")).toInt(), c.valign);
        EXPECT_EQ(t.value(QStringLiteral("halign")).toInt(), c.hj);
        EXPECT_NEAR(t.value(QStringLiteral("x")).toDouble(), east, 1e-4);
        EXPECT_NEAR(t.value(QStringLiteral("y")).toDouble(), north, 1e-4);
        EXPECT_NEAR(t.value(QStringLiteral("height")).toDouble(), h, 1e-9);
    }

    ImportAfresh(path);
    const auto back = ObjectsOf<T_Text>();
    ASSERT_EQ(back.size(), std::size(cases));
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i]->Text, QStringLiteral("Tekst %1").arg(i));
        EXPECT_NEAR(back[i]->X, 5600000.125 + 10 * i, 1e-4);
        EXPECT_NEAR(back[i]->Y, 7400000.25 - 7 * i, 1e-4);
        EXPECT_EQ(back[i]->VertJust, cases[i].vj);
        EXPECT_EQ(back[i]->HorizJust, cases[i].hj);
        EXPECT_EQ(back[i]->Font.Size, 10);
    }
}

// Texts another program aligned on their letters: the map's anchor stands
// above the letters by the same measure, and the program's own export
// gives ezdxf back the peer's point and alignment. A baseline text keeps
// its insertion point as the anchor.
TEST_F(DxfBothWays, DxfTextAnchorOfAPeerLandsWhereThePeerPutIt)
{
    const QString peer = home->File(QStringLiteral("peer.dxf"));
    int rc = -1;
    const QByteArray said = RunCommand(
        QStringLiteral("python3"),
        {QStringLiteral("-c"), QStringLiteral(R"(
import sys, ezdxf
from ezdxf.enums import TextEntityAlignment as A
doc = ezdxf.new("R2000")
msp = doc.modelspace()
for text, at, rot, h, align in [("Gora", (100.5, 200.25), 0, 2.0, A.TOP_LEFT),
                                ("Srodek", (110, 210), 30, 1.0, A.MIDDLE_CENTER),
                                ("Dol", (120, 220), -60, 0.5, A.BOTTOM_RIGHT),
                                ("Prawo", (130, 230), 200, 1.5, A.TOP_RIGHT)]:
    msp.add_text(text, dxfattribs={"height": h, "rotation": rot}).set_placement(at, align=align)
msp.add_text("Linia", dxfattribs={"height": 1.0, "insert": (140, 240)})
doc.saveas(sys.argv[1])
)"),
         peer},
        QByteArray(), &rc);
    ASSERT_EQ(rc, 0) << said.toStdString();
    const QJsonArray before = EzdxfRead(peer).value(QStringLiteral("texts")).toArray();
    ASSERT_EQ(before.size(), 5);

    ImportAfresh(peer);
    const auto texts = ObjectsOf<T_Text>();
    ASSERT_EQ(texts.size(), 5u);
    // The top-left text at angle 0: its anchor a quarter of 2 m above.
    EXPECT_NEAR(texts[0]->X, 200.25 + 0.5, 1e-9);
    EXPECT_NEAR(texts[0]->Y, 100.5, 1e-9);
    EXPECT_EQ(texts[0]->VertJust, 0);
    // The baseline text: its insertion point, justified to the bottom.
    EXPECT_NEAR(texts[4]->X, 240, 1e-9);
    EXPECT_NEAR(texts[4]->Y, 140, 1e-9);
    EXPECT_EQ(texts[4]->VertJust, 2);

    // The aligned ones (the baseline is no alignment the export writes).
    const QJsonArray after = EzdxfRead(Export(QStringLiteral("again.dxf"))).value(QStringLiteral("texts")).toArray();
    ASSERT_EQ(after.size(), 5);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject a = before[i].toObject(), b = after[i].toObject();
        EXPECT_EQ(b.value(QStringLiteral("text")).toString(), a.value(QStringLiteral("text")).toString());
        EXPECT_EQ(b.value(QStringLiteral("halign")).toInt(), a.value(QStringLiteral("halign")).toInt());
        EXPECT_EQ(b.value(QStringLiteral("valign")).toInt(), a.value(QStringLiteral("valign")).toInt());
        EXPECT_NEAR(b.value(QStringLiteral("x")).toDouble(), a.value(QStringLiteral("x")).toDouble(), 1e-4);
        EXPECT_NEAR(b.value(QStringLiteral("y")).toDouble(), a.value(QStringLiteral("y")).toDouble(), 1e-4);
    }
}

// Symbols whose codes neither the catalogue nor the map's blocks draw, on
// the map and inside a map block: each goes out as an INSERT of a block of
// one point named by its code (one block per code), valid for ezdxf, and
// placed by GDAL where the symbol stands; the import brings back the
// code, the place, the angle and the rescales.
TEST_F(DxfBothWays, SymbolWithoutDrawingGoesThroughDxf)
{
    auto* a = new T_Symbol(QStringLiteral("1"), 5600000.5, 7400000.25, 0.5, 0, QStringLiteral("Słupek 9"), 0, clBlack);
    a->ReScaleX = 2;
    a->ReScaleY = 1.5;
    MapObjects->Add(a);
    MapObjects->Add(new T_Symbol(QStringLiteral("2"), 5600010, 7400020, 0, 0, QStringLiteral("XYZ"), 0, clBlack));
    MapObjects->Add(new T_Symbol(QStringLiteral("3"), 5600030, 7400040, 1, 0, QStringLiteral("XYZ"), 0, clBlack));
    auto* l = new T_Line(0, 0, 0, clBlack, 0, 1.3);
    l->AddPoint(0, 0);
    l->AddPoint(1, 1);
    std::vector<T_Node*> inside{l, new T_Symbol(QString(), 0.5, 0.5, 0, 0, QStringLiteral("INNY"), 0, clBlack)};
    MapBlocks->Add(new T_Block(QStringLiteral("BLK"), 0, 0, inside));
    MapObjects->Add(new T_Symbol(QStringLiteral("4"), 5600050, 7400060, 0, 0, QStringLiteral("BLK"), 0, clBlack));
    const QString path = Export(QStringLiteral("symbols.dxf"));

    const QJsonObject seen = EzdxfRead(path);
    EXPECT_EQ(seen.value(QStringLiteral("errors")).toInt(-1), 0);
    const QJsonArray inserts = seen.value(QStringLiteral("inserts")).toArray();
    ASSERT_EQ(inserts.size(), 4);
    const struct {
        const char* name;
        double east, north, rotation, xscale, yscale;
    } want[] = {{"Slupek_9", 7400000.25, 5600000.5, 0.5 * 57.29577951308, 1.5, 2},
                {"XYZ", 7400020, 5600010, 0, 1, 1},
                {"XYZ", 7400040, 5600030, 57.29577951308, 1, 1}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject ins = inserts[i].toObject();
        EXPECT_EQ(ins.value(QStringLiteral("name")).toString(), QLatin1String(want[i].name));
        EXPECT_NEAR(ins.value(QStringLiteral("x")).toDouble(), want[i].east, 1e-4);
        EXPECT_NEAR(ins.value(QStringLiteral("y")).toDouble(), want[i].north, 1e-4);
        EXPECT_NEAR(ins.value(QStringLiteral("rotation")).toDouble(), want[i].rotation, 1e-4);
        EXPECT_NEAR(ins.value(QStringLiteral("xscale")).toDouble(), want[i].xscale, 1e-5);
        EXPECT_NEAR(ins.value(QStringLiteral("yscale")).toDouble(), want[i].yscale, 1e-5);
        EXPECT_EQ(ins.value(QStringLiteral("block")).toArray(), QJsonArray{QStringLiteral("POINT")});
    }
    // The block's symbol found its block too.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    EXPECT_EQ(file.count("\r\n  2\r\nXYZ\r\n 70\r\n"), 1) << "one block per code";
    EXPECT_EQ(file.count("\r\n  2\r\nINNY\r\n 70\r\n"), 1);

    if (HaveProgram(QStringLiteral("ogrinfo"))) {
        // GDAL expands each insert of a point block into a point where the
        // symbol stands, and warns of no missing block.
        const QByteArray out = RunCommand(QStringLiteral("sh"),
                                          {QStringLiteral("-c"), QStringLiteral("ogrinfo -ro -al \"$0\" 2>&1"), path});
        EXPECT_FALSE(out.contains("does not exist")) << out.toStdString();
        EXPECT_TRUE(out.contains("POINT Z (7400000.25 5600000.5 0)")) << out.toStdString();
        EXPECT_TRUE(out.contains("POINT Z (7400040 5600030 0)")) << out.toStdString();
    }

    ImportAfresh(path);
    const auto symbols = ObjectsOf<T_Symbol>();
    ASSERT_EQ(symbols.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(symbols[i]->Code.compare(QLatin1String(want[i].name), Qt::CaseInsensitive), 0)
            << symbols[i]->Code.toStdString();
        EXPECT_NEAR(symbols[i]->X, want[i].north, 1e-4);
        EXPECT_NEAR(symbols[i]->Y, want[i].east, 1e-4);
        EXPECT_NEAR(symbols[i]->Angle, want[i].rotation / 57.29577951308, 1e-6);
        EXPECT_NEAR(symbols[i]->ReScaleX, want[i].yscale, 1e-5);
        EXPECT_NEAR(symbols[i]->ReScaleY, want[i].xscale, 1e-5);
    }
    // The map block's own symbol came back inside it.
    T_Block* blk = MapBlocks->GetBlock(QStringLiteral("BLK"));
    ASSERT_NE(blk, nullptr);
    bool inner = false;
    for (T_Node* e : blk->Entities)
        if (auto* s = dynamic_cast<T_Symbol*>(e))
            inner = inner || s->Code.compare(QLatin1String("INNY"), Qt::CaseInsensitive) == 0;
    EXPECT_TRUE(inner);
}

namespace {

class SymbolWithoutDrawing : public DgnTestBase {};

} // namespace

// In DGN the symbol becomes a cell named by its code that holds the map's
// point at its place: our reader and GDAL read the cell, and the import
// gives the symbol back with its code, place and angle.
TEST_F(SymbolWithoutDrawing, SymbolWithoutDrawingGoesThroughDgn)
{
    MapObjects->Add(new T_Symbol(QStringLiteral("5"), 5000, 3000, 0.3, 0, QStringLiteral("NIKT"), 0, clBlack));
    MapObjects->Add(new T_Symbol(QString(), 5010.25, 3020.5, 0, 0, QStringLiteral("K12"), 0, clBlack));
    const QString path = Export();
    {
        Read r(path);
        ASSERT_EQ(r.all.size(), 4u);
        const char* names[] = {"NIKT", "K12"};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const TDgnElement& cell = *r.all[std::size_t(2 * i)];
            const TDgnElement& point = *r.all[std::size_t(2 * i + 1)];
            EXPECT_EQ(cell.type, DGNT_CELL_HEADER);
            EXPECT_EQ(cell.name, QByteArray(names[i]));
            EXPECT_EQ(point.type, DGNT_ARC);
            EXPECT_TRUE(point.complex);
            EXPECT_EQ(cell.totlength, (92 - 38) / 2 + int(point.raw.size()) / 2);
        }
        EXPECT_NEAR(r.all[1]->origin_x, 3000, 1e-9);
        EXPECT_NEAR(r.all[1]->origin_y, 5000, 1e-9);
        // The cell's turn is held as a matrix of integers.
        EXPECT_NEAR(r.all[0]->rotation, 0.3 * 180 / std::numbers::pi, 1e-3);
    }
    if (HaveProgram(QStringLiteral("ogrinfo"))) {
        // GDAL reads the points of both cells at the symbols' places.
        const auto features = OgrFeatures(path);
        int near = 0;
        for (const OgrFeature& f : features)
            for (const auto& [x, y] : f.Points)
                near += (std::fabs(x - 3000) < 0.01 && std::fabs(y - 5000) < 0.01)
                     || (std::fabs(x - 3020.5) < 0.01 && std::fabs(y - 5010.25) < 0.01);
        EXPECT_GE(near, 2);
    }
    MapObjects->RemoveList();
    ASSERT_TRUE(ImportDgn(path));
    std::vector<T_Symbol*> symbols;
    for (T_Node* n : *MapObjects)
        if (auto* s = dynamic_cast<T_Symbol*>(n))
            symbols.push_back(s);
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[0]->Code, QStringLiteral("NIKT"));
    EXPECT_EQ(symbols[1]->Code, QStringLiteral("K12"));
    EXPECT_NEAR(symbols[0]->Angle, 0.3, 1e-5);
    EXPECT_NEAR(symbols[0]->X, 5000, 0.01);
    EXPECT_NEAR(symbols[0]->Y, 3000, 0.01);
    EXPECT_NEAR(symbols[1]->X, 5010.25, 0.01);
    EXPECT_NEAR(symbols[1]->Y, 3020.5, 0.01);
}
