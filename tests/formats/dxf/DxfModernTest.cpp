// DXF of current CAD programs: files of R2007 and later hold UTF-8 text
// whatever their code page says, older ones their code page; "\U+XXXX" in
// the names an import keeps; MTEXT turned through group 50 (degrees) or
// its direction vector. ezdxf writes the drawings and says what it reads
// back from each; the import must read the same.
#include "formats/dxf/DxfSupport.h"

#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "platform/Cp1250.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

const QString LineTypeQuestion =
    QStringLiteral("W imporcie występują nieznane typy linii - czy chcesz utworzyć dla nich tabelę przekodowań?");

class DxfModern : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        if (Drawings().isEmpty())
            GTEST_SKIP() << "python3-ezdxf missing";
    }

    // The drawings, made once, and what ezdxf reads from each.
    static QTemporaryDir& Folder()
    {
        static QTemporaryDir dir;
        return dir;
    }
    static const QJsonObject& Drawings()
    {
        static const QJsonObject seen = [] {
            int rc = -1;
            const QByteArray out = RunCommand(
                QStringLiteral("/usr/bin/python3"),
                {SourcePath(QStringLiteral("tests/formats/dxf/make_modern.py")), Folder().path()}, QByteArray(), &rc);
            return rc == 0 ? QJsonDocument::fromJson(out).object() : QJsonObject();
        }();
        return seen;
    }

    // The line type of the drawings is none of ours: the import asks once
    // whether to make a table for it.
    void Import(const QString& name)
    {
        ScriptedPrompt prompt;
        prompt.ExpectYesNo(LineTypeQuestion, false);
        ImportUnder(prompt, QDir(Folder().path()).filePath(name + QStringLiteral(".dxf")));
    }

    static QStringList MapLayerNames()
    {
        QStringList names;
        for (const T_Layer* l : *MapLayers)
            names << l->Name;
        return names;
    }
};

// Every text, name and angle as ezdxf reads them, file by file.
TEST_F(DxfModern, EveryVersionReadsAsEzdxfReadsIt)
{
    const char* const files[] = {"r12_1250", "r2000_1250", "r2000_1252", "r2007", "r2018"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        FreeGlobalObjects();
        InitGlobalState();
        QJsonValue seen = Drawings().value(QLatin1String(file));
        // ezdxf cannot read back its own escapes there; the same drawing in
        // the Polish code page tells what it holds.
        if (seen.isNull())
            seen = Drawings().value(QStringLiteral("r2000_1250"));
        const QJsonObject ez = seen.toObject();
        ASSERT_FALSE(ez.isEmpty());
        Import(QLatin1String(file));

        const QStringList layers = MapLayerNames();
        for (const QJsonValue& l : ez.value(QStringLiteral("layers")).toArray()) {
            if (l.toString() == QLatin1String("0"))
                continue;
            EXPECT_TRUE(layers.contains(l.toString()))
                << l.toString().toStdString() << " in " << layers.join(QLatin1Char(',')).toStdString();
        }

        const auto texts = ObjectsOf<T_Text>();
        const QJsonArray ezTexts = ez.value(QStringLiteral("texts")).toArray();
        const QJsonArray ezMtexts = ez.value(QStringLiteral("mtexts")).toArray();
        // One-line MTEXTs become texts too.
        ASSERT_EQ(texts.size(), std::size_t(ezTexts.size() + ezMtexts.size()));
        QJsonArray all = ezTexts;
        for (const QJsonValue& v : ezMtexts)
            all.append(v);
        for (const QJsonValue& v : all) {
            const QJsonObject t = v.toObject();
            const QString text = t.value(QStringLiteral("text")).toString();
            const auto it = std::find_if(texts.begin(), texts.end(), [&](const T_Text* m) { return m->Text == text; });
            ASSERT_NE(it, texts.end()) << text.toStdString() << ", first read: " << texts[0]->Text.toStdString();
            EXPECT_NEAR((*it)->Angle, t.value(QStringLiteral("angle")).toDouble(), 1e-9) << text.toStdString();
            EXPECT_EQ(LayerNameByNumber((*it)->LayerNumber), t.value(QStringLiteral("layer")).toString());
        }

        const auto symbols = ObjectsOf<T_Symbol>();
        const QJsonArray inserts = ez.value(QStringLiteral("inserts")).toArray();
        ASSERT_EQ(symbols.size(), std::size_t(inserts.size()));
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            const QJsonObject in = inserts[qsizetype(i)].toObject();
            EXPECT_EQ(symbols[i]->Code, in.value(QStringLiteral("name")).toString());
            EXPECT_EQ(LayerNameByNumber(symbols[i]->LayerNumber), in.value(QStringLiteral("layer")).toString());
        }

        const auto lines = ObjectsOf<T_Line>();
        const QJsonArray types = ez.value(QStringLiteral("linetypes")).toArray();
        ASSERT_EQ(lines.size(), std::size_t(types.size()));
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i]->Name, types[qsizetype(i)].toString());
    }
}

// A late version whose text is not UTF-8 after all (a writer that kept its
// code page) still gets its Polish letters; an early version declared in
// another code page is read in ours, as always.
TEST_F(DxfModern, TextThatIsNoUtf8KeepsTheCodePage)
{
    QTemporaryDir dir;
    const auto file = [&](const char* version, const QByteArray& text) {
        QByteArray bytes = DxfText({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", version, "9",
                                    "$DWGCODEPAGE", "3", "ANSI_1252", "0", "ENDSEC", "0", "SECTION", "2",
                                    "ENTITIES", "0", "TEXT", "8", "L", "10", "1", "20", "2", "40", "2.5", "1",
                                    "@TEXT@", "0", "ENDSEC", "0", "EOF"});
        bytes.replace("@TEXT@", text);
        return WriteFile(dir, QStringLiteral("t.dxf"), bytes);
    };
    const QByteArray win1250 = "\xa3\xb9ka", utf8 = "\xc5\x81\xc4\x85ka";
    const struct {
        const char* version;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"AC1032", win1250, QStringLiteral("Łąka")}, // a late file in Windows-1250
        {"AC1032", utf8, QStringLiteral("Łąka")},
        {"AC1021", utf8, QStringLiteral("Łąka")},
        {"AC1015", win1250, QStringLiteral("Łąka")},
        // R2004 is read in the code page, whatever its bytes look like.
        {"AC1018", utf8, cp1250::decode(utf8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        FreeGlobalObjects();
        InitGlobalState();
        ScriptedPrompt quiet;
        ImportUnder(quiet, file(c.version, c.bytes));
        const auto texts = ObjectsOf<T_Text>();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->Text, c.text);
    }
}

// "\U+XXXX" in every name the import keeps, in either letter case, any
// code point; a broken escape stays as written.
TEST_F(DxfModern, UnicodeEscapesInNames)
{
    QTemporaryDir dir;
    const QString path = WriteFile(
        dir, QStringLiteral("t.dxf"),
        DxfText({"0",       "SECTION", "2",  "HEADER", "9",  "$ACADVER",        "1",  "AC1015", "0",  "ENDSEC",
                 "0",       "SECTION", "2",  "TABLES", "0",  "TABLE",           "2",  "LAYER",  "0",  "LAYER",
                 "2",       "DZIA\\U+0141KI", "70", "0", "62", "1", "0", "ENDTAB", "0", "ENDSEC",
                 "0",       "SECTION", "2",  "ENTITIES",
                 "0",       "LINE",    "8",  "DZIA\\U+0141KI", "6", "LINIA_\\U+017a", "10", "0", "20", "0", "11", "1", "21", "1",
                 "0",       "INSERT",  "8",  "\\U+015aCIEKI", "2", "STUDNIA_\\U+017B", "10", "5", "20", "6",
                 "0",       "LINE",    "8",  "ZLE\\U+01", "10", "0", "20", "0", "11", "1", "21", "1",
                 "0",       "ENDSEC",  "0",  "EOF"}));
    ScriptedPrompt prompt;
    prompt.ExpectYesNo(LineTypeQuestion, false);
    ImportUnder(prompt, path);
    const QStringList layers = MapLayerNames();
    EXPECT_TRUE(layers.contains(QStringLiteral("DZIAŁKI"))) << layers.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(layers.contains(QStringLiteral("ŚCIEKI")));
    EXPECT_TRUE(layers.contains(QStringLiteral("ZLE\\U+01")));
    const auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->Name, QStringLiteral("LINIA_ź"));
    EXPECT_EQ(LayerNameByNumber(lines[0]->LayerNumber), QStringLiteral("DZIAŁKI"));
    const auto symbols = ObjectsOf<T_Symbol>();
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0]->Code, QStringLiteral("STUDNIA_Ż"));
}

} // namespace
