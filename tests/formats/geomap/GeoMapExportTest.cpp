// The GEO-MAP export: the small map against the file written by hand, the
// line codes, skipped symbols, the code page and the atomic write.
#include "formats/ExchangeSupport.h"

#include "formats/geomap/GeoMapLines.h"
#include "formats/geomap/GeoMapReader.h"
#include "formats/geomap/GeoMapWriter.h"

namespace {

class GeoMapExport : public ExchangeTest {
protected:
    void TearDown() override
    {
        GeoMapLineTable() = TGeoMapLineTable{};
        ExchangeTest::TearDown();
    }
    QByteArray Export()
    {
        const QString path = home->File(QStringLiteral("out.gmp"));
        QString error;
        EXPECT_TRUE(ExportGeoMap(path, &error)) << error.toStdString();
        return Bytes(path);
    }
    static T_Line* AddLine(int code, bool closed)
    {
        auto* line = new T_Line(0, 0, 0, clBlack, code, 1.3);
        line->AddPoint(0, 0);
        line->AddPoint(10, 0);
        line->AddPoint(10, 10);
        if (closed)
            line->AddPoint(0, 0);
        MapObjects->Add(line);
        return line;
    }
};

TEST_F(GeoMapExport, SmallMapIsTheFileWrittenByHand)
{
    BuildSmallMap();
    const QByteArray written = Export();
    const QByteArray golden = Bytes(SourcePath(QStringLiteral("tests/formats/geomap/small.gmp")));
    EXPECT_EQ(QString::fromLatin1(written), QString::fromLatin1(golden));
}

TEST_F(GeoMapExport, IconvReadsTheFile)
{
    if (!HaveProgram(QStringLiteral("iconv")))
        GTEST_SKIP() << "iconv missing";
    BuildSmallMap();
    const QString path = home->File(QStringLiteral("out.gmp"));
    ASSERT_TRUE(ExportGeoMap(path));
    int code = -1;
    const QByteArray utf8 = RunCommand(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1250"),
                                                                 QStringLiteral("-t"), QStringLiteral("UTF-8"), path},
                                       QByteArray(), &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(utf8.contains(":A2[kamień]\r\n")) << utf8.toStdString();
    EXPECT_TRUE(utf8.contains(":A6[DROGI;255;4]\r\n"));
    // Shown texts are in the DOS Polish letters GEO-MAP reads them in (Ż
    // 161, ó 162, ł 146), which iconv does not know.
    const QByteArray bytes = Bytes(path);
    EXPECT_TRUE(bytes.contains(":TX[\xa1\xa2\x92w]\r\n"));
    EXPECT_TRUE(bytes.contains(":TX[D\x92uga]\r\n"));
}

// Shown texts with every Polish letter, those whose code page bytes are
// DOS letters too (Ł, Ą, ś, Ź) among them, come back as they were written.
TEST_F(GeoMapExport, ShownTextsKeepEveryPolishLetter)
{
    const QString all = QStringLiteral("Łąka Ąę ść Źźż ŻÓó Ńń Ćł Śl Ęx 5%");
    MapObjects->Add(new T_Text(100, 200, 0, HideBackgroundOff, TFont{}, all, 0, clBlack));
    MapObjects->Add(new T_Memo({QStringLiteral("Łódź"), QStringLiteral("Świętokrzyska")}, 110, 210, 0, HideBackgroundOff,
                               TFont{}, 0, clBlack));
    const QString path = home->File(QStringLiteral("out.gmp"));
    ASSERT_TRUE(ExportGeoMap(path));
    MapObjects->RemoveList();
    ASSERT_TRUE(ImportGeoMap(path));
    QStringList texts;
    for (T_Text* t : AttributeTexts(false))
        texts << t->Text;
    EXPECT_EQ(texts, (QStringList{all, QStringLiteral("Łódź"), QStringLiteral("Świętokrzyska")}));
}

TEST_F(GeoMapExport, LineCodesFromTheTableOrTheBuiltInList)
{
    const struct {
        int code;
        bool closed;
        bool change;
        bool skip;
        const char* first; // the object line, nullptr: not written
    } cases[] = {
        {4, false, false, false, "*4511 0 0 0 3 0 0"},
        {3, true, true, false, "*5214 0 0 0 4 0 0"},
        {3, false, true, false, "*4214 0 0 0 3 0 0"},
        {12, false, true, false, "*4318 0 0 0 3 0 0"},
        {956, true, true, false, "*3632 0 0 0 4 0 0"},
        {777, false, false, false, "*4216 0 0 0 3 0 0"},
        {4, false, false, true, nullptr},
    };
    for (const auto& c : cases) {
        MapObjects->RemoveList();
        GeoMapLineTable() = TGeoMapLineTable{};
        GeoMapLineTable().ChangeCode = c.change;
        GeoMapLineTable().SkipEmpty = c.skip;
        AddLine(c.code, c.closed);
        if (c.first) {
            const QList<QByteArray> lines = Export().split('\n');
            ASSERT_GE(lines.size(), 2);
            EXPECT_EQ(lines[1], QByteArray(c.first) + "\r") << c.code;
        } else {
            // The line skipped was all there was: the header alone is no
            // file.
            const QString path = home->File(QStringLiteral("skipped.gmp"));
            EXPECT_FALSE(ExportGeoMap(path));
            EXPECT_FALSE(QFile::exists(path));
        }
    }
}

TEST_F(GeoMapExport, TableEntriesMatchByTheChosenFields)
{
    MapLayers->Add(new T_Layer(1, QStringLiteral("DROGI"), clBlack, 0, 1.3, 0, false));
    T_Line* a = AddLine(4, false);
    T_Line* b = AddLine(7, false);
    b->LayerNumber = 1;
    TGeoMapLineTable& t = GeoMapLineTable();
    t.Entries[0] = {4, 1.3, QStringLiteral("0"), 1111};
    t.Entries[1] = {7, 2.0, QStringLiteral("DROGI"), 2222};
    t.Count = 2;
    // No match field: the first entry answers every line.
    EXPECT_EQ(GeoMapLineCode(t, *a), 1111);
    EXPECT_EQ(GeoMapLineCode(t, *b), 1111);
    t.MatchCode = true;
    EXPECT_EQ(GeoMapLineCode(t, *b), 2222);
    t.MatchWidth = true; // 2.0 is not 1.3: the built-in code
    EXPECT_EQ(GeoMapLineCode(t, *b), 4124);
    t.MatchWidth = false;
    t.MatchLayer = true;
    EXPECT_EQ(GeoMapLineCode(t, *b), 2222);
    t.Entries[1].LayerName = QStringLiteral("drogi"); // letter case counts
    EXPECT_EQ(GeoMapLineTableLookup(t, *b), -1);
    t.SkipEmpty = true;
    EXPECT_EQ(GeoMapLineCode(t, *b), -1);
}

TEST_F(GeoMapExport, SymbolWithoutAnIntegerCodeIsSkipped)
{
    MapObjects->Add(new T_Symbol(QString(), 1, 2, 0, 0, QStringLiteral("KTOK02"), 0, clBlack));
    MapObjects->Add(new T_Symbol(QString(), 1, 2, 0, 0, QStringLiteral("1101"), 0, clBlack));
    SymbolList().Append(QStringLiteral("1101"), QStringLiteral("ABC"));
    SymbolList().Append(QStringLiteral("KTOK02"), QStringLiteral("1500"));
    const QByteArray out = Export();
    EXPECT_TRUE(out.contains("\r\n*1500 0 0 0.000000 1 0 0\r\n"));
    EXPECT_FALSE(out.contains("ABC"));
    EXPECT_EQ(out.count("\r\n*"), 1);
}

// A symbol whose code is no point code of the file (one not beginning with
// 1, with no table naming it) is left out: it would read back as a line, a
// text or nothing.
TEST_F(GeoMapExport, SymbolWhoseCodeIsNoPointCodeIsSkipped)
{
    for (const char* code : {"1101", "601", "4511", "307"})
        MapObjects->Add(new T_Symbol(QString(), 100, 200, 0, 0, QLatin1String(code), 0, clBlack));
    const QByteArray out = Export();
    EXPECT_TRUE(out.contains("*1101 "));
    for (const char* code : {"*601 ", "*4511 ", "*307 "})
        EXPECT_FALSE(out.contains(code)) << code;
    MapObjects->RemoveList();
    ASSERT_TRUE(ImportGeoMap(home->File(QStringLiteral("out.gmp"))));
    EXPECT_EQ(Objects<T_Symbol>().size(), 1u);
    EXPECT_TRUE(Objects<T_Line>().empty());
    EXPECT_TRUE(AttributeTexts(false).empty());
}

TEST_F(GeoMapExport, FailedWriteKeepsTheOldFileAndSaysSo)
{
    BuildSmallMap();
    const QString path = home->File(QStringLiteral("old.gmp"));
    Write(QStringLiteral("old.gmp"), "stary");
    QFile::setPermissions(path, QFile::ReadOwner);
    KeepingPrompt prompt;
    ScopedPrompt scope(prompt);
    QString error;
    EXPECT_FALSE(ExportGeoMap(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(prompt.Messages.size(), 1);
    EXPECT_EQ(Bytes(path), QByteArray("stary"));
}

} // namespace
