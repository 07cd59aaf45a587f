// Angles and heights through the formats that carry them: the map is
// exported, emptied and imported again, and each symbol and text has to
// come back pointing the same way and at the same height. The DXF
// INSERT's z is also read by ezdxf, an independent reader.
#include "formats/ExchangeSupport.h"

#include "formats/dxf/DxfReader.h"
#include "formats/dxf/DxfWriter.h"
#include "formats/geomap/GeoMapReader.h"
#include "formats/geomap/GeoMapWriter.h"
#include "formats/tango/TangoReader.h"
#include "formats/tango/TangoWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

struct TFormatCase {
    const char* name;
    const char* extension;
    bool (*exportTo)(const QString&);
    bool (*importFrom)(const QString&);
};

const TFormatCase FormatCases[] = {
    {"GEO-MAP", "gmp", [](const QString& f) { return ExportGeoMap(f); }, [](const QString& f) { return ImportGeoMap(f); }},
    {"TANGO", "tng", [](const QString& f) { return ExportTango(f); }, [](const QString& f) { return ImportTango(f); }},
    {"DXF", "dxf", [](const QString& f) { return ExportMapToDxf(f, 0); }, [](const QString& f) { return ImportDxf(f); }},
};

// Symbols (radians) and texts (degrees) all round the circle, negative
// and past a full turn among them.
const double SymbolAngles[] = {0, 0.5, 1.5707963, 2, 3.5, 5.9, 6.2831, -0.75};
const double SymbolHeights[] = {0, 101.25, -3.5, 250.125, 0.001, 12, 99.999, 7};
const double TextAngles[] = {0, 30, 90, 135, 181.5, 270, 359.9, -45};

class RoundTripFields : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        Cfg.DXF3D = true; // heights as the INSERT's z
    }
    // Symbols of code 1101 (a point object in every format) numbered every
    // other one, and texts of two heights.
    static void BuildMap()
    {
        for (std::size_t i = 0; i < std::size(SymbolAngles); ++i)
            MapObjects->Add(new T_Symbol(i % 2 ? QStringLiteral("%1").arg(i + 10) : QString(), 1000 + 10.0 * i, 2000,
                                         SymbolAngles[i], SymbolHeights[i], QStringLiteral("1101"), 0, clBlack));
        for (std::size_t i = 0; i < std::size(TextAngles); ++i) {
            TFont font;
            font.Size = i % 2 ? 10 : 14;
            MapObjects->Add(new T_Text(1200 + 10.0 * i, 2100, TextAngles[i], HideBackgroundOff, font,
                                       QStringLiteral("t%1").arg(i), 0, clBlack));
        }
    }
    // Export, an empty map, import: what came back.
    void RoundTrip(const TFormatCase& f)
    {
        const QString path = home->File(QStringLiteral("rt.") + QLatin1String(f.extension));
        ASSERT_TRUE(f.exportTo(path));
        MapObjects->RemoveList();
        ScopedPrompt scope(prompt);
        ASSERT_TRUE(f.importFrom(path));
    }
    static const T_Symbol* SymbolAt(double x, double y)
    {
        for (T_Symbol* s : Objects<T_Symbol>())
            if (std::fabs(s->X - x) < 0.001 && std::fabs(s->Y - y) < 0.001)
                return s;
        return nullptr;
    }
    static const T_Text* TextOf(const QString& text)
    {
        for (T_Text* t : AttributeTexts(false))
            if (t->Text == text)
                return t;
        return nullptr;
    }
    // How far b points from a, a full turn being no turn.
    static double Turn(double a, double b, double full) { return std::fabs(std::remainder(a - b, full)); }
    KeepingPrompt prompt;
};

TEST_F(RoundTripFields, RoundTripAnglesOfSymbolsAndTextsInEveryFormat)
{
    for (const TFormatCase& f : FormatCases) {
        SCOPED_TRACE(f.name);
        MapObjects->RemoveList();
        BuildMap();
        RoundTrip(f);
        for (std::size_t i = 0; i < std::size(SymbolAngles); ++i) {
            const T_Symbol* s = SymbolAt(1000 + 10.0 * i, 2000);
            ASSERT_NE(s, nullptr) << i;
            EXPECT_LT(Turn(s->Angle, SymbolAngles[i], 2 * M_PI), 2e-6)
                << "symbol of angle " << SymbolAngles[i] << " came back at " << s->Angle;
        }
        for (std::size_t i = 0; i < std::size(TextAngles); ++i) {
            const T_Text* t = TextOf(QStringLiteral("t%1").arg(i));
            ASSERT_NE(t, nullptr) << i;
            EXPECT_LT(Turn(t->Angle, TextAngles[i], 360), 1e-4)
                << "text of angle " << TextAngles[i] << " came back at " << t->Angle;
        }
    }
}

// Files of other programs: an angle of 0 is no turn whatever the format
// writes for a turned one.
TEST_F(RoundTripFields, RoundTripAnglesZeroInAFileIsNoTurn)
{
    ScopedPrompt scope(prompt);
    ASSERT_TRUE(ImportGeoMap(WriteLines(QStringLiteral("z.gmp"), {"*1101 0 0 0 1 0 0", "             1 2 3",
                                                                  "*7025 0 0 0.000000 1 0 0", ":TX[a]", "             5 6"})));
    ASSERT_TRUE(ImportTango(WriteLines(QStringLiteral("z.tng"), {";x", "[OPCJE]", "[OBIEKTY]", "A,1101,1,,0,",
                                                                 "B,1,10,20,3,0", "A,TXT,4,,0,",
                                                                 "D,1,\"b\",30,40,0,7,2.5"})));
    for (const T_Symbol* s : Objects<T_Symbol>()) {
        EXPECT_EQ(s->Angle, 0.0);
        EXPECT_FALSE(std::signbit(s->Angle));
    }
    for (const T_Text* t : AttributeTexts(false)) {
        EXPECT_EQ(t->Angle, 0.0) << t->Text.toStdString();
        EXPECT_FALSE(std::signbit(t->Angle)) << t->Text.toStdString();
    }
    EXPECT_EQ(Objects<T_Symbol>().size(), 2u);
    EXPECT_EQ(AttributeTexts(false).size(), 2u);
}

TEST_F(RoundTripFields, RoundTripHeightsOfSymbolsAndTextsInEveryFormat)
{
    for (const TFormatCase& f : FormatCases) {
        SCOPED_TRACE(f.name);
        MapObjects->RemoveList();
        BuildMap();
        RoundTrip(f);
        for (std::size_t i = 0; i < std::size(SymbolHeights); ++i) {
            const T_Symbol* s = SymbolAt(1000 + 10.0 * i, 2000);
            ASSERT_NE(s, nullptr) << i;
            EXPECT_NEAR(s->Height, SymbolHeights[i], 0.0005) << i;
        }
        // GEO-MAP writes every text under the code 7000, which carries no
        // height; the others give the font size back.
        if (QLatin1String(f.name) == QLatin1String("GEO-MAP"))
            continue;
        for (std::size_t i = 0; i < std::size(TextAngles); ++i) {
            const T_Text* t = TextOf(QStringLiteral("t%1").arg(i));
            ASSERT_NE(t, nullptr) << i;
            EXPECT_EQ(t->Font.Size, i % 2 ? 10 : 14) << i;
        }
    }
}

// The INSERT's z as ezdxf reads it is the symbol's height, and the import
// makes it the height again; without 3D the export writes 0.
TEST_F(RoundTripFields, RoundTripHeightsDxfInsertZ)
{
    int rc = -1;
    RunCommand(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import ezdxf")}, QByteArray(),
               &rc);
    if (rc != 0)
        GTEST_SKIP() << "python3-ezdxf missing";
    BuildMap();
    const QString path = home->File(QStringLiteral("z.dxf"));
    ASSERT_TRUE(ExportMapToDxf(path, 0));
    const QByteArray out = RunCommand(QStringLiteral("/usr/bin/python3"),
                                      {SourcePath(QStringLiteral("tests/formats/dxfexport/dump_dxf.py")), path},
                                      QByteArray(), &rc);
    ASSERT_EQ(rc, 0) << out.toStdString();
    std::vector<std::pair<double, double>> inserts; // DXF y (the map's X) and z
    for (const auto& e : QJsonDocument::fromJson(out).object().value(QStringLiteral("entities")).toArray()) {
        const QJsonObject o = e.toObject();
        if (o.value(QStringLiteral("type")).toString() != QLatin1String("INSERT"))
            continue;
        const QJsonArray at = o.value(QStringLiteral("at")).toArray();
        inserts.emplace_back(at.at(1).toDouble(), at.at(2).toDouble());
    }
    ASSERT_EQ(inserts.size(), std::size(SymbolHeights));
    for (std::size_t i = 0; i < inserts.size(); ++i) {
        EXPECT_NEAR(inserts[i].first, 1000 + 10.0 * i, 1e-4);
        EXPECT_NEAR(inserts[i].second, SymbolHeights[i], 1e-4) << i;
    }
    MapObjects->RemoveList();
    {
        ScopedPrompt scope(prompt);
        ASSERT_TRUE(ImportDxf(path));
    }
    for (std::size_t i = 0; i < std::size(SymbolHeights); ++i) {
        const T_Symbol* s = SymbolAt(1000 + 10.0 * i, 2000);
        ASSERT_NE(s, nullptr) << i;
        EXPECT_NEAR(s->Height, SymbolHeights[i], 1e-4) << i;
    }
    // Flat: every z is 0, and so is every height read back.
    Cfg.DXF3D = false;
    ASSERT_TRUE(ExportMapToDxf(path, 0));
    MapObjects->RemoveList();
    {
        ScopedPrompt scope(prompt);
        ASSERT_TRUE(ImportDxf(path));
    }
    ASSERT_EQ(Objects<T_Symbol>().size(), std::size(SymbolHeights));
    for (const T_Symbol* s : Objects<T_Symbol>())
        EXPECT_EQ(s->Height, 0.0);
}

} // namespace
