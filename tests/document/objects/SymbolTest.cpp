// The symbol catalogue (tables, the map's [SYMBOLS] section, inserted maps)
// and the symbol object (record, orientation follow-up, drawing, picking).
#include "document/Globals.h"
#include "document/tables/ParadoxTable.h"
#include "document/objects/TBlocks.h"
#include "document/io/TextFile.h"
#include "document/objects/Tline.h"
#include "document/objects/Tsymbol.h"
#include "document/Tstlist.h"
#include "document/render/SymbolDef.h"
#include "document/render/View.h"
#include "platform/Cp1250.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <cmath>

namespace {

QByteArray Lines(const QStringList& lines)
{
    return cp1250::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QStringList WrittenLines(T_Node& node)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        TTextFile f(&buffer);
        EXPECT_TRUE(node.Serialize(f, true));
    }
    return QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
}

// Reads a record written by WrittenLines back into a new symbol.
std::unique_ptr<T_Symbol> ReadSymbolBack(const QStringList& record)
{
    QBuffer buffer;
    buffer.setData(Lines(record.mid(1)));
    buffer.open(QIODevice::ReadOnly);
    TTextFile f(&buffer);
    auto s = std::make_unique<T_Symbol>(QString(), 0, 0, 0, 0, QString(), 0, clBlack);
    EXPECT_TRUE(s->Serialize(f, false));
    return s;
}

const QString kTall = QStringLiteral("linia -20,0 20,0");
const QString kWide = QStringLiteral("linia 0,-20 0,20");

} // namespace

class SymbolCatalogueTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        home->CopyShippedData();
    }
    bool ReadSection(T_Symbol_Type_List& list, const QStringList& lines, bool cut = false)
    {
        QBuffer buffer;
        buffer.setData(Lines(lines));
        buffer.open(QIODevice::ReadOnly);
        TTextFile f(&buffer);
        return cut ? list.SerializeCut(f, false) : list.Serialize(f, false);
    }
    static QStringList Record(const QString& code, const QString& desc, const char* rotate = "True")
    {
        return {QStringLiteral("[Symbol]"), code, QStringLiteral("nazwa"), desc, QString::fromLatin1(rotate),
                QStringLiteral("1.3000")};
    }
    QStringList Codes() const
    {
        QStringList out;
        for (const T_Symbol_Type* t : *SymbolTypes)
            out << t->Code;
        return out;
    }
};

TEST_F(SymbolCatalogueTest, ShippedTablesLoadAndAMissingOneFallsBack)
{
    SymbolTypes->Load(QStringLiteral("sk1_2000"));
    const int n = SymbolTypes->Count();
    ASSERT_GT(n, 50);
    QString desc;
    bool rotate = false;
    double width = 0;
    EXPECT_TRUE(SymbolTypes->GetDescription(QStringLiteral("supe01"), desc, rotate, width));
    EXPECT_FALSE(desc.isEmpty());
    EXPECT_TRUE(rotate);
    EXPECT_DOUBLE_EQ(width, 1.3);
    // A table that is not there: "sk1_500.db" instead.
    SymbolTypes->Load(QStringLiteral("nie_ma_takiej"));
    EXPECT_EQ(SymbolTypes->Count(), 2 * n);
    EXPECT_FALSE(SymbolTypes->GetDescription(QString(), desc, rotate, width));
    EXPECT_TRUE(desc.isEmpty());
    EXPECT_FALSE(rotate);
    EXPECT_EQ(width, 0);
}

TEST_F(SymbolCatalogueTest, RepeatedCodesInATableStayAndTheFirstWins)
{
    ParadoxTable t;
    const QList<ParadoxTable::FieldDef> fields = {
        {QStringLiteral("Code"), ParadoxTable::Alpha, 255},  {QStringLiteral("NumCode"), ParadoxTable::Short, 0},
        {QStringLiteral("Name"), ParadoxTable::Alpha, 255},  {QStringLiteral("Desc"), ParadoxTable::Alpha, 255},
        {QStringLiteral("Rotate"), ParadoxTable::Logical, 0}, {QStringLiteral("Width"), ParadoxTable::Number, 0},
    };
    ASSERT_TRUE(t.Create(home->File(QStringLiteral("SYMBOLE")), QStringLiteral("dups"), fields, 0, true))
        << t.ErrorText().toStdString();
    ASSERT_GE(t.Append({{QStringLiteral("Code"), QStringLiteral("abc")}, {QStringLiteral("Desc"), kTall}}), 0);
    ASSERT_GE(t.Append({{QStringLiteral("Code"), QStringLiteral("ABC")}, {QStringLiteral("Desc"), kWide}}), 0);
    t.Close();
    SymbolTypes->Load(QStringLiteral("DUPS.db"));
    ASSERT_EQ(Codes(), (QStringList{QStringLiteral("abc"), QStringLiteral("ABC")}));
    EXPECT_EQ(SymbolTypes->FindType(QStringLiteral("aBc"))->Desc, kTall);
    // Taking the first out lets the second answer.
    T_Symbol_Type* first = SymbolTypes->GetItems(0);
    SymbolTypes->Remove(first);
    delete first;
    EXPECT_EQ(SymbolTypes->FindType(QStringLiteral("abc"))->Desc, kWide);
}

TEST_F(SymbolCatalogueTest, MapSectionMergesAfterTheTableOfTheScale)
{
    Cfg.RefreshSymbols = true;
    Cfg.TabelaSymboli = 0;
    MapViewport->Scale = 2000;
    QStringList lines = Record(QStringLiteral("SUPE01"), kWide);
    lines += Record(QStringLiteral("nowy"), kTall, "true");
    lines += Record(QStringLiteral("supe02"), kTall); // differs only in case: refused
    lines << QStringLiteral("[LINES]");
    ASSERT_TRUE(ReadSection(*SymbolTypes, lines));
    T_Symbol_Type_List table;
    table.Load(QStringLiteral("sk1_2000"));
    const QStringList codes = Codes();
    ASSERT_EQ(codes.size(), table.Count() + 1);
    EXPECT_EQ(codes.last(), QStringLiteral("nowy"));
    EXPECT_FALSE(SymbolTypes->FindType(QStringLiteral("nowy"))->Rotate); // "true" is no "True"
    EXPECT_NE(SymbolTypes->FindType(QStringLiteral("SUPE01"))->Desc, kWide);

    // Without the refresh only the file's types; a bad width fails.
    SymbolTypes->RemoveList();
    Cfg.RefreshSymbols = false;
    ASSERT_TRUE(ReadSection(*SymbolTypes, Record(QStringLiteral("A"), kTall) << QStringLiteral("[LINES]")));
    EXPECT_EQ(Codes(), QStringList{QStringLiteral("A")});
    QStringList bad = Record(QStringLiteral("B"), kTall);
    bad[5] = QStringLiteral("x");
    EXPECT_FALSE(ReadSection(*SymbolTypes, bad << QStringLiteral("[LINES]")));
    EXPECT_FALSE(ReadSection(*SymbolTypes, Record(QStringLiteral("C"), kTall)));
}

TEST_F(SymbolCatalogueTest, InsertedMapReplacesTypesOnlyUnderOverrideCut)
{
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("A"), QString(), kTall, false, 1));
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("B"), QString(), kTall, false, 1));
    const QStringList cut = Record(QStringLiteral("A"), kWide) + Record(QStringLiteral("C"), kWide)
        + QStringList{QStringLiteral("[LINES]")};
    ASSERT_TRUE(ReadSection(*SymbolTypes, cut, true));
    EXPECT_EQ(Codes(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(SymbolTypes->FindType(QStringLiteral("A"))->Desc, kTall);

    SymbolTypes->OverrideCut = true;
    ASSERT_TRUE(ReadSection(*SymbolTypes, cut, true));
    // The replaced types move to the end.
    EXPECT_EQ(Codes(), (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(SymbolTypes->FindType(QStringLiteral("a"))->Desc, kWide);
}

// ------------------------------------------------------------ symbol object

class SymbolTest : public GlobalStateTest {
protected:
    void SetType(const QString& code, const QString& desc)
    {
        if (T_Symbol_Type* t = FindSymbolType(code)) {
            SymbolTypes->Remove(t);
            delete t;
        }
        auto* t = new T_Symbol_Type(code, QString(), desc, true, 1.3);
        if (SymbolTypes->Add(t) < 0)
            delete t;
    }
};

TEST_F(SymbolTest, ZeroKataTravelsInTheStoredAngle)
{
    struct Case {
        const char* code;
        int zeroKata;
        double angle;
        const char* stored;
        double readAngle;
        int readZeroKata;
    };
    const Case cases[] = {
        {"516", -1, 0.5, "6.7832", 0.5, -1},
        {"516", 1, 0.5, "0.5000", 0.5, 1},
        {"PNN", 1, -0.5, "5.7832", 5.7832, 1},
        {"993", 1, 7.0, "0.7168", 0.7168, 1},
        {"993", -1, 7.0, "7.0000", 0.7168, -1},
        {"pnn", 0, 7.0, "7.0000", 7.0, 0},
        // Many turns come off whole; a hair below a full turn is 0, which
        // "%.4f" would otherwise write as 6.2832 and the reader take for the
        // other orientation.
        {"516", 1, 1260657.7168, "5.7000", 5.7, 1},
        {"516", -1, 4 * M_PI + 0.5, "6.7832", 0.5, -1},
        {"516", 1, 2 * M_PI - 1e-6, "0.0000", 0, 1},
        {"516", -1, -1e-6, "6.2832", 0, -1},
        {"700", 0, -1.25, "-1.2500", -1.25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The catalogue agrees with the orientation the symbol recorded.
        SetType(QString::fromLatin1(c.code), c.zeroKata == -1 ? kWide : kTall);
        T_Symbol s(QStringLiteral("12"), 10, 20, c.angle, 0, QString::fromLatin1(c.code), 0, clBlack);
        s.ZeroKata = c.zeroKata;
        const QStringList rec = WrittenLines(s);
        ASSERT_GE(rec.size(), 5);
        EXPECT_EQ(rec[0], QStringLiteral("3"));
        EXPECT_EQ(rec[2], QString::fromLatin1(c.stored));
        // Writing leaves the object alone.
        EXPECT_EQ(s.Angle, c.angle);
        EXPECT_EQ(s.ZeroKata, c.zeroKata);
        const auto back = ReadSymbolBack(rec);
        EXPECT_NEAR(back->Angle, c.readAngle, 1e-4);
        EXPECT_EQ(back->ZeroKata, c.readZeroKata);
        EXPECT_EQ(back->Code, s.Code);
        EXPECT_EQ(back->Number, QStringLiteral("12"));
    }
}

TEST_F(SymbolTest, RescaleLine)
{
    struct Read {
        const char* line;
        bool ok;
        double rx, ry, height;
    };
    const Read reads[] = {
        {"1500.2000e000", true, 1.5, 2, -1},
        {"1500,800e000", true, 1.5, 0.8, -1},
        {"2000", true, 2, 2, -1},
        {"12.5000", true, 1, 1, 12.5},
        {"-3.2500", true, 1, 1, -3.25},
        {"1E2", true, 1, 1, 100},
        {"abc", false, 0, 0, 0},
        {"1500.xe000", false, 0, 0, 0},
        {"15e000", false, 0, 0, 0},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.line);
        double rx = 1, ry = 1, h = -1;
        ASSERT_EQ(ReadSymbolRescaleLine(r.line, rx, ry, h), r.ok);
        if (!r.ok)
            continue;
        EXPECT_DOUBLE_EQ(rx, r.rx);
        EXPECT_DOUBLE_EQ(ry, r.ry);
        EXPECT_DOUBLE_EQ(h, r.height);
    }
    EXPECT_EQ(SymbolRescaleLine(1.5, 0.8, 7), QByteArray("1500.800e000"));
    EXPECT_EQ(SymbolRescaleLine(1.5, 2, 7), QByteArray("1500.2000e000"));
    EXPECT_EQ(SymbolRescaleLine(0, 2, 7), QByteArray("0.2000e000"));
    EXPECT_EQ(SymbolRescaleLine(1e300, 2, 7), QByteArray("1000.2000e000"));
    EXPECT_EQ(SymbolRescaleLine(1, 1, 3.25), QByteArray("3.2500"));
    EXPECT_EQ(SymbolRescaleLine(0, 1, 3.25), QByteArray("3.2500"));
    // Stored as 1000 it would read back as no rescale (and lose the
    // height): written as the height at once.
    EXPECT_EQ(SymbolRescaleLine(1.0004, 0.0004, 3.25), QByteArray("3.2500"));
    EXPECT_EQ(SymbolRescaleLine(1.0006, 1, 3.25), QByteArray("1001.1000e000"));
}

TEST_F(SymbolTest, CatalogueSymbolsKeepNoRescaleInTheFileAndDrawingChangesNothing)
{
    SetType(QStringLiteral("K"), kTall);
    T_Symbol cat(QString(), 10, 20, 0.3, 4.5, QStringLiteral("k"), 0, clBlack);
    cat.ReScaleX = 2;
    T_Symbol block(QString(), 10, 20, 0.3, 4.5, QStringLiteral("nieznany"), 0, clBlack);
    block.ReScaleX = 1.5;
    block.ReScaleY = 2;
    EXPECT_EQ(WrittenLines(cat)[3], QStringLiteral("4.5000"));
    EXPECT_EQ(WrittenLines(block)[3], QStringLiteral("1500.2000e000"));

    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    TCanvas canvas(&img);
    MapViewport->Canvas = &canvas;
    MapViewport->SetTerrain(0, 0, 40, 40);
    ASSERT_TRUE(MapViewport->SetNewWindow(0, 0, 40, 40));
    cat.Draw(*MapViewport, false);
    block.Draw(*MapViewport, false);
    EXPECT_EQ(cat.ReScaleX, 2);
    EXPECT_EQ(cat.Angle, 0.3);
    MapViewport->Canvas = nullptr;
}

TEST_F(SymbolTest, OrientedSymbolsFollowTheCatalogue)
{
    SetType(QStringLiteral("516"), kTall);
    T_Symbol s(QString(), 0, 0, 0.25, 0, QStringLiteral("516"), 0, clBlack);
    EXPECT_EQ(s.ZeroKata, 1);
    EXPECT_DOUBLE_EQ(s.DrawAngle(), 0.25);
    // The other family draws 516 lying: a quarter turn back keeps the
    // direction on the map.
    SetType(QStringLiteral("516"), kWide);
    EXPECT_EQ(s.EffectiveZeroKata(), -1);
    EXPECT_DOUBLE_EQ(s.DrawAngle(), 0.25 + M_PI / 2);
    EXPECT_EQ(s.Angle, 0.25);
    const auto back = ReadSymbolBack(WrittenLines(s));
    EXPECT_EQ(back->ZeroKata, -1);
    EXPECT_NEAR(back->Angle, 0.25 + M_PI / 2, 1e-4);
    EXPECT_NEAR(back->DrawAngle(), 0.25 + M_PI / 2, 1e-4);
    // And back again.
    SetType(QStringLiteral("516"), kTall);
    EXPECT_DOUBLE_EQ(s.DrawAngle(), 0.25);
    EXPECT_NEAR(back->DrawAngle(), 0.25, 1e-4);
    // A definition that cannot be read leaves the angle as it is.
    SetType(QStringLiteral("516"), QStringLiteral("linia;linia 0,0 0,9"));
    EXPECT_DOUBLE_EQ(back->DrawAngle(), back->Angle);
    // Codes not on the list never turn.
    SetType(QStringLiteral("X516"), kTall);
    T_Symbol plain(QString(), 0, 0, 0.25, 0, QStringLiteral("X516"), 0, clBlack);
    EXPECT_EQ(plain.ZeroKata, 0);
    SetType(QStringLiteral("X516"), kWide);
    EXPECT_DOUBLE_EQ(plain.DrawAngle(), 0.25);
}

TEST_F(SymbolTest, DrawnFromCatalogueElseBlockElsePixel)
{
    SetType(QStringLiteral("CAT"), QStringLiteral("wpoly 5 -10,-10 -10,10 10,10 10,-10 -10,-10"));
    auto* line = new T_Line(0, 0, 0, clBlack, 0, 1.3);
    line->AddPoint(-2, -2);
    line->AddPoint(2, 2);
    MapBlocks->Add(new T_Block(QStringLiteral("blk"), 0, 0, {line}));
    // A block of a catalogue code: drawn from the catalogue, measured
    // through the block. (Blocks draw in their entities' colours.)
    auto* line2 = new T_Line(0, 0, 0, clBlack, 0, 1.3);
    line2->AddPoint(0, 0);
    line2->AddPoint(3, 1);
    MapBlocks->Add(new T_Block(QStringLiteral("cat"), 0, 0, {line2}));

    QImage img(200, 200, QImage::Format_RGB32);
    TCanvas canvas(&img);
    MapViewport->Canvas = &canvas;
    MapViewport->SetTerrain(0, 0, 20, 20);
    ASSERT_TRUE(MapViewport->SetNewWindow(0, 0, 20, 20));
    const auto count = [&](const QString& code) {
        img.fill(Qt::white);
        T_Symbol s(QString(), 10, 10, 0, 0, code, 0, RGBColor(255, 0, 0));
        s.Draw(*MapViewport, false);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    };
    const int fromCatalogue = count(QStringLiteral("cat"));
    const int fromBlock = count(QStringLiteral("BLK"));
    EXPECT_EQ(count(QStringLiteral("none")), 1);
    EXPECT_GT(fromCatalogue, 20);
    EXPECT_GT(fromBlock, 20);
    EXPECT_NE(fromCatalogue, fromBlock);

    T_Symbol both(QString(), 10, 10, 0, 0, QStringLiteral("cat"), 0, clBlack);
    double a = 1e37, b = 1e37, c = -1e37, d = -1e37;
    both.GetMax(a, b, c, d);
    EXPECT_DOUBLE_EQ(a, 10);
    EXPECT_DOUBLE_EQ(c, 13);
    EXPECT_DOUBLE_EQ(d, 11);
    T_Symbol none(QString(), 10, 12, 0, 0, QStringLiteral("none"), 0, clBlack);
    a = b = 1e37;
    c = d = -1e37;
    none.GetMax(a, b, c, d);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(d, 12);
    MapViewport->Canvas = nullptr;
}

TEST_F(SymbolTest, PickedWithinAZoomDependentDistance)
{
    QImage img(400, 400, QImage::Format_RGB32);
    TCanvas canvas(&img);
    MapViewport->Canvas = &canvas;
    MapViewport->SetTerrain(0, 0, 100, 100);
    ASSERT_TRUE(MapViewport->SetNewWindow(0, 0, 100, 100));
    T_Symbol s(QString(), 50, 50, 0, 0, QStringLiteral("none"), 0, clBlack);
    const int col = MapViewport->t2vy(50), row = MapViewport->t2vx(50);
    for (double e : {1.0, 0.25}) {
        ASSERT_TRUE(MapViewport->SetWindow(MapViewport->minx, MapViewport->miny, e));
        const int h = e == 1.0 ? 2 : 8;
        const int c2 = MapViewport->t2vy(50), r2 = MapViewport->t2vx(50);
        EXPECT_TRUE(s.Selection(*MapViewport, c2 + h, r2 - h)) << e;
        EXPECT_FALSE(s.Selection(*MapViewport, c2 + h + 1, r2)) << e;
    }
    (void)col;
    (void)row;
    MapViewport->Canvas = nullptr;
}

TEST_F(SymbolTest, DuplicateAndEquals)
{
    GroupOffset = 1000;
    T_Symbol s(QStringLiteral("A-1"), 1, 2, -0.5, 3, QStringLiteral("516"), 4, clBlack);
    s.ReScaleX = 2;
    s.ZeroKata = -1;
    std::unique_ptr<T_Node> d0(s.Duplicate());
    EXPECT_EQ(d0->GroupIndex, 0);
    s.GroupIndex = 7;
    std::unique_ptr<T_Node> d(s.Duplicate());
    auto* c = static_cast<T_Symbol*>(d.get());
    EXPECT_EQ(c->GroupIndex, 1007);
    EXPECT_EQ(c->ReScaleX, 2);
    EXPECT_EQ(c->ZeroKata, -1);
    EXPECT_NE(c->NodeID, s.NodeID);
    EXPECT_TRUE(s.Equals(c));
    c->Angle = -0.5 + 2 * M_PI; // the same direction
    EXPECT_TRUE(s.Equals(c));
    c->ReScaleY = 1.00001;
    EXPECT_FALSE(s.Equals(c));
    // Long numbers and codes are cut.
    T_Symbol longer(QString(30, QLatin1Char('n')), 0, 0, 0, 0, QString(200, QLatin1Char('c')), 0, clBlack);
    EXPECT_EQ(longer.Number.size(), 20);
    EXPECT_EQ(longer.Code.size(), 128);
}
