// Files of ours cut short (a copy broken off in transfer, a full disk) or
// damaged, read again: what is whole comes back exactly as from a whole
// file, the record the cut (or the damage) hits comes back not at all, and
// one message names the file, says where it ended and how many objects
// were kept. tvdtool exits 0 with that message when something whole was
// read, 1 when nothing.
#include "formats/ExchangeSupport.h"

#include "document/io/ExchangeFile.h"
#include "formats/dgn/DgnImport.h"
#include "formats/dgn/DgnLib.h"
#include "formats/dgn/DgnWriter.h"
#include "formats/dxf/DxfReader.h"
#include "formats/swde/SwdeReader.h"
#include "platform/PolishCount.h"

#include <QDir>

#include <algorithm>
#include <typeinfo>

namespace {

struct TFormat {
    const char* name;
    const char* extension;
    const char* exportVerb;
    const char* importVerb;
    bool (*run)(const QString&);
    // What a file properly ended after the bytes given needs.
    QByteArray closing;
};

const TFormat Formats[] = {
    {"DGN", "dgn", "export-dgn", "import-dgn", [](const QString& F) { return ImportDgn(F); }, QByteArray("\xff\xff", 2)},
    {"DXF", "dxf", "export-dxf", "import-dxf", [](const QString& F) { return ImportDxf(F); },
     QByteArray("  0\r\nENDSEC\r\n  0\r\nEOF\r\n")},
    {"SWDE", "swd", "export-swde", "import-swde", [](const QString& F) { return ImportSwde(F); },
     QByteArray("SX;\r\nSWDEX;\r\n")},
};

} // namespace

class DgnDxfSwdeCutImportSaysSo : public ExchangeTest {
protected:
    // The sample map exported by tvdtool in the format.
    QByteArray Exported(const TFormat& Format)
    {
        const QString out = home->File(QStringLiteral("whole.%1").arg(QLatin1String(Format.extension)));
        // The seed a design file is made from, where the program looks.
        const QString seed = home->File(QStringLiteral("Template.dgn"));
        if (!QFile::exists(seed))
            Write(QStringLiteral("Template.dgn"), MakeSeedDgn());
        const TToolRun run =
            RunTool({QLatin1String(Format.exportVerb), BinaryPath(QStringLiteral("bin/MAPY/sample.tvd")), out});
        EXPECT_EQ(run.Code, 0) << run.Errors.toStdString();
        return Bytes(out);
    }

    struct TImported {
        bool read = false;
        QStringList messages;
        // The free points apart (SWDE reads them all before its lines),
        // and everything else in the order read.
        QStringList points, others;
        int count = 0;
    };
    // Imports Bytes as Name into an empty map.
    TImported Import(const TFormat& Format, const QString& Name, const QByteArray& Bytes)
    {
        MapObjects->RemoveList();
        const QString in = Write(Name, Bytes);
        KeepingPrompt prompt;
        TImported r;
        {
            ScopedPrompt scope(prompt);
            r.read = Format.run(in);
        }
        r.messages = prompt.Messages;
        for (T_Node* n : *MapObjects)
            (dynamic_cast<T_Free_Point*>(n) ? r.points : r.others) << DescribeObject(n, false);
        r.count = MapObjects->Count();
        return r;
    }

    // The one message of an import of Name that ended early and kept Kept
    // objects.
    void ExpectEndedEarly(const TImported& R, const QString& Name, int Kept)
    {
        ASSERT_EQ(R.messages.size(), 1) << R.messages.join(QLatin1Char('\n')).toStdString();
        const QString& m = R.messages[0];
        const QString file = QDir::toNativeSeparators(home->File(Name));
        EXPECT_TRUE(m.startsWith(QStringLiteral("Plik %1 jest niepełny (").arg(file))) << m.toStdString();
        EXPECT_TRUE(m.endsWith(QStringLiteral("). Wczytano tylko to, co w nim całe: %1.")
                                   .arg(PolishCount(Kept, QStringLiteral("obiekt"), QStringLiteral("obiekty"),
                                                    QStringLiteral("obiektów")))))
            << m.toStdString();
    }

    // Part is what Whole begins with, object by object, and less than it.
    static void ExpectPrefix(const QStringList& Part, const QStringList& Whole)
    {
        ASSERT_LE(Part.size(), Whole.size());
        EXPECT_EQ(Part, Whole.mid(0, Part.size()));
    }
};

// The sample map in each format cut at 35, 60 and 85 %: what comes back is
// the whole import's objects up to some point, nothing changed (no closed
// line shorter, none opened), more of them the later the cut; the one
// message names the file, says it is incomplete and counts what was kept.
TEST_F(DgnDxfSwdeCutImportSaysSo, SampleCutAtThreePlacesKeepsWhatCameWhole)
{
    for (const TFormat& format : Formats) {
        SCOPED_TRACE(format.name);
        const QByteArray whole = Exported(format);
        ASSERT_FALSE(whole.isEmpty());
        const TImported all = Import(format, QStringLiteral("caly.%1").arg(QLatin1String(format.extension)), whole);
        ASSERT_TRUE(all.read);
        EXPECT_TRUE(all.messages.isEmpty()) << all.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(std::any_of(all.others.begin(), all.others.end(),
                                [](const QString& s) { return s.contains(QStringLiteral("zamknięta")); }));
        int keptBefore = 0;
        for (const int percent : {35, 60, 85}) {
            SCOPED_TRACE(percent);
            const QString name = QStringLiteral("ciety%1.%2").arg(percent).arg(QLatin1String(format.extension));
            const TImported cut = Import(format, name, whole.left(whole.size() * percent / 100));
            EXPECT_TRUE(cut.read);
            ExpectEndedEarly(cut, name, cut.count);
            EXPECT_GT(cut.count, keptBefore);
            EXPECT_LT(cut.count, all.count);
            ExpectPrefix(cut.points, all.points);
            ExpectPrefix(cut.others, all.others);
            keptBefore = cut.count;
        }
    }
}

// Cut at the end of a record, and a few bytes into the next one: what comes
// back is exactly what the same records give in a file properly ended after
// them (which says nothing), the record cut into not at all.
TEST_F(DgnDxfSwdeCutImportSaysSo, WhatIsWholeIsKeptAndTheRecordCutIsNot)
{
    for (const TFormat& format : Formats) {
        SCOPED_TRACE(format.name);
        const QByteArray whole = Exported(format);
        ASSERT_FALSE(whole.isEmpty());
        // Where records start, from the file's own marks.
        std::vector<qsizetype> starts;
        if (format.name == std::string("SWDE")) {
            for (qsizetype at = whole.indexOf("\r\nX;\r\n"); at >= 0; at = whole.indexOf("\r\nX;\r\n", at + 1))
                starts.push_back(at + 6);
        } else if (format.name == std::string("DXF")) {
            const qsizetype entities = whole.indexOf("\r\nENTITIES\r\n");
            ASSERT_GT(entities, 0);
            const QByteArrayList lines = whole.split('\n');
            qsizetype at = 0;
            for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
                // Group code lines stand at even indexes.
                // Entities, not the vertices, attributes and ends of one.
                const QByteArray name = lines[i + 1].trimmed();
                if (i % 2 == 0 && at > entities && lines[i].trimmed() == "0") {
                    if (name == "ENDSEC")
                        break;
                    if (name != "VERTEX" && name != "SEQEND" && name != "ATTRIB")
                        starts.push_back(at);
                }
                at += lines[i].size() + 1;
            }
        } else {
            DGNHandle h = DGNOpenBuffer(whole);
            ASSERT_NE(h, nullptr);
            while (TDgnElement* e = DGNReadElement(h)) {
                if (!e->complex && e->type != DGNT_TCB && e->type != DGNT_DIGITIZER_SETUP
                    && e->type != DGNT_LEVEL_SYMBOLOGY && e->type != DGNT_GROUP_DATA)
                    starts.push_back(e->offset);
                delete e;
            }
            DGNClose(h);
        }
        ASSERT_GT(starts.size(), 4u);
        for (const std::size_t k : {std::size_t(1), starts.size() / 2, starts.size() - 1}) {
            const qsizetype at = starts[k];
            SCOPED_TRACE(at);
            const QString ext = QLatin1String(format.extension);
            const TImported ended = Import(format, QStringLiteral("zakonczony.") + ext, whole.left(at) + format.closing);
            EXPECT_TRUE(ended.messages.isEmpty()) << ended.messages.join(QLatin1Char('\n')).toStdString();
            ASSERT_GT(ended.count, 0);
            for (const int more : {0, 7}) {
                SCOPED_TRACE(more);
                // A DXF knows an entity has ended only at the next one's
                // group 0: cut where its name is read.
                const qsizetype end = at + more + (format.name == std::string("DXF") ? 5 + 1 : 0);
                const QString name = QStringLiteral("ciety.") + ext;
                const TImported cut = Import(format, name, whole.left(end));
                EXPECT_TRUE(cut.read);
                ExpectEndedEarly(cut, name, ended.count);
                EXPECT_EQ(cut.points, ended.points);
                EXPECT_EQ(cut.others, ended.others);
            }
        }
    }
}

// 32 bytes overwritten in the middle of a design file, from an element's
// start (zeros, letters): the element lengths no longer add up; the import
// says so and keeps the whole import's objects up to the damage, nothing
// made of the bytes past it. A vertex count running past its element is
// damage too.
TEST_F(DgnDxfSwdeCutImportSaysSo, DgnDamagedMidFileIsSaidAndNothingPastItKept)
{
    const TFormat& dgn = Formats[0];
    const QByteArray whole = Exported(dgn);
    ASSERT_FALSE(whole.isEmpty());
    const TImported all = Import(dgn, QStringLiteral("caly.dgn"), whole);
    // The elements outside cells, and the first line string.
    std::vector<qsizetype> starts;
    qsizetype lineAt = -1;
    DGNHandle h = DGNOpenBuffer(whole);
    ASSERT_NE(h, nullptr);
    while (TDgnElement* e = DGNReadElement(h)) {
        if (!e->complex && e->type != DGNT_TCB && e->type != DGNT_GROUP_DATA)
            starts.push_back(e->offset);
        if (lineAt < 0 && e->type == DGNT_LINE_STRING && !e->complex)
            lineAt = e->offset;
        delete e;
    }
    DGNClose(h);
    ASSERT_GT(starts.size(), 4u);
    ASSERT_GT(lineAt, 0);
    const struct {
        const char* kind;
        qsizetype at;
        QByteArray bytes;
    } cases[] = {
        {"zera", starts[starts.size() / 2], QByteArray(32, '\0')},
        {"litery", starts[starts.size() / 3], QByteArray(32, 'A')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        QByteArray damaged = whole;
        damaged.replace(c.at, 32, c.bytes);
        const QString name = QStringLiteral("uszkodzony.dgn");
        const TImported r = Import(dgn, name, damaged);
        EXPECT_TRUE(r.read);
        ExpectEndedEarly(r, name, r.count);
        EXPECT_TRUE(r.messages.value(0).contains(QStringLiteral(" w bajcie %1").arg(c.at))) << r.messages.value(0).toStdString();
        EXPECT_LT(r.count, all.count);
        ExpectPrefix(r.others, all.others);
    }

    // The vertex count of the first line string made larger than its
    // element holds.
    QByteArray counted = whole;
    counted[lineAt + 36] = char(0x10);
    counted[lineAt + 37] = char(0x27);
    const TImported r = Import(dgn, QStringLiteral("licznik.dgn"), counted);
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_TRUE(r.messages[0].contains(QStringLiteral("uszkodzony element w bajcie %1").arg(lineAt)))
        << r.messages[0].toStdString();
    ExpectPrefix(r.others, all.others);
}

// A complex chain (a header, then its components) cut by the end of the
// file: none of its components comes back, the line before it does.
TEST_F(DgnDxfSwdeCutImportSaysSo, DgnChainCutComesBackNotAtAll)
{
    const QByteArray seed = MakeSeedDgn();
    QByteArray head, line;
    DGNHandle h = DGNOpenBuffer(seed);
    ASSERT_NE(h, nullptr);
    while (TDgnElement* e = DGNReadElement(h)) {
        if (e->type == DGNT_TCB || e->type == DGNT_DIGITIZER_SETUP || e->type == DGNT_LEVEL_SYMBOLOGY
            || e->type == DGNT_GROUP_DATA)
            head += e->raw;
        else if (e->type == DGNT_LINE_STRING)
            line = e->raw;
        delete e;
    }
    DGNClose(h);
    ASSERT_FALSE(line.isEmpty());
    QByteArray component = line;
    component[0] = char(component[0] | 0x80);
    // Header: level 1, type 12, 18 words after the first two, no
    // attributes, the components' words and their number (2).
    QByteArray chain(40, '\0');
    auto* p = reinterpret_cast<unsigned char*>(chain.data());
    p[0] = 1;
    p[1] = DGNT_COMPLEX_CHAIN_HEADER;
    StoreInt16(p + 2, 18);
    StoreInt16(p + 30, 4);
    StoreInt16(p + 36, int(2 * component.size() / 2 + 1));
    StoreInt16(p + 38, 2);
    const QByteArray body = head + line + chain + component + component;
    const TFormat& dgn = Formats[0];
    const TImported whole = Import(dgn, QStringLiteral("lancuch.dgn"), body + QByteArray("\xff\xff", 2));
    EXPECT_TRUE(whole.messages.isEmpty()) << whole.messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(whole.others.size(), 3);
    // Cut in its last component, after its first one, after its last one
    // (only the end-of-design marker missing: the chain is whole).
    const struct {
        qsizetype size;
        int kept;
    } cases[] = {{body.size() - 10, 1}, {body.size() - component.size(), 1}, {body.size(), 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const QString name = QStringLiteral("lancuch_ciety.dgn");
        const TImported r = Import(dgn, name, body.left(c.size));
        EXPECT_TRUE(r.read);
        ExpectEndedEarly(r, name, c.kept);
        EXPECT_EQ(r.others, whole.others.mid(0, c.kept));
    }
}

// tvdtool: a cut file that kept something exits 0 with the message on
// standard error; one cut before anything whole exits 1, naming the file.
TEST_F(DgnDxfSwdeCutImportSaysSo, ToolExitsZeroWithTheMessageOrOneWhenNothingWasWhole)
{
    for (const TFormat& format : Formats) {
        SCOPED_TRACE(format.name);
        const QByteArray whole = Exported(format);
        ASSERT_FALSE(whole.isEmpty());
        // Nothing whole: the design file's control block cut, the
        // drawing's header, the transfer file's header and first record.
        const qsizetype nothing = format.name == std::string("DGN") ? 1000 : format.name == std::string("DXF") ? 200 : 100;
        const struct {
            qsizetype size;
            int exit;
        } cases[] = {{whole.size() * 60 / 100, 0}, {nothing, 1}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.size);
            const QString in = Write(QStringLiteral("ciety.%1").arg(QLatin1String(format.extension)), whole.left(c.size));
            const QString out = home->File(QStringLiteral("out.tvd"));
            QFile::remove(out);
            const TToolRun run = RunTool({QLatin1String(format.importVerb), in, out});
            EXPECT_EQ(run.Code, c.exit) << run.Errors.toStdString();
            EXPECT_TRUE(run.Errors.contains(QDir::toNativeSeparators(in))) << run.Errors.toStdString();
            if (c.exit == 0) {
                EXPECT_TRUE(run.Errors.contains(QStringLiteral("jest niepełny"))) << run.Errors.toStdString();
                EXPECT_TRUE(QFile::exists(out));
            } else {
                EXPECT_FALSE(QFile::exists(out));
            }
        }
    }
}

// A design file that cannot be read says why.
TEST_F(DgnDxfSwdeCutImportSaysSo, DgnThatCannotBeReadSaysWhy)
{
    QByteArray threeD = MakeSeedDgn();
    threeD[1214] = char(threeD[1214] | 0x40);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"pusty.dgn", QByteArray(), "plik jest pusty"},
        {"tekst.dgn", QByteArray(4000, 'x'), "to nie jest plik DGN w wersji 7"},
        {"naglowek.dgn", MakeSeedDgn().left(1000), "plik urywa się w bloku sterującym, po 1000 z 1536 bajtów"},
        {"trojwymiarowy.dgn", threeD, "to plik trójwymiarowy (3D)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString in = Write(QString::fromLatin1(c.name), c.bytes);
        KeepingPrompt prompt;
        {
            ScopedPrompt scope(prompt);
            EXPECT_FALSE(ImportDgn(in));
        }
        ASSERT_EQ(prompt.Messages.size(), 1);
        EXPECT_TRUE(prompt.Messages[0].startsWith(QStringLiteral("Nie można odczytać pliku DGN %1: %2")
                                                      .arg(QDir::toNativeSeparators(in), QString::fromUtf8(c.why))))
            << prompt.Messages[0].toStdString();
        EXPECT_EQ(MapObjects->Count(), 0);
    }
    // A file not there: the system's reason.
    KeepingPrompt prompt;
    {
        ScopedPrompt scope(prompt);
        EXPECT_FALSE(ImportDgn(home->File(QStringLiteral("brak.dgn"))));
    }
    ASSERT_EQ(prompt.Messages.size(), 1);
    EXPECT_TRUE(prompt.Messages[0].startsWith(QStringLiteral("Nie można odczytać pliku DGN %1: ")
                                                  .arg(QDir::toNativeSeparators(home->File(QStringLiteral("brak.dgn"))))));
    EXPECT_GT(prompt.Messages[0].size(), QStringLiteral("Nie można odczytać pliku DGN %1: ").size() + 10);
}

class SwdeControlCharactersPassedOver : public ExchangeTest {};

// Point numbers and descriptions holding control characters (C0, DEL, and
// the bytes Windows-1250 has no letter for) are no numbers or names: the
// point is not made, the description gives no text and no name, each
// counted in the one message; the rest of the file, the boundaries of the
// parcels named so included, is read.
TEST_F(SwdeControlCharactersPassedOver, PointNumbersAndDescriptionsPassedOverAndCounted)
{
    const QByteArray file = QByteArray("SWDE.w.2.00.(C) GUGiK 2000;\r\nSP;\r\nSX;\r\nST;\r\nSX;\r\nSO;\r\n"
                                       "RP,,G5PZG,1,1,11;\r\nP,G,5500000.000,7500000.000,0.000;\r\nD,G5NRP,D,12;\r\nX;\r\n"
                                       "RP,,G5PZG,2,2,11;\r\nP,G,5500010.000,7500010.000,0.000;\r\nD,G5NRP,D,90\x01"
                                       "03;\r\nX;\r\n"
                                       "RP,,G5PZG,3,3,11;\r\nP,G,5500020.000,7500020.000,0.000;\r\nD,G5NRP,D,7\x98;\r\nX;\r\n"
                                       "RO,,G5DZE,4,4,11;\r\nGL;\r\nK,+;\r\nP,G,5500000.000,7500000.000,;\r\n"
                                       "P,G,5500010.000,7500000.000,;\r\nP,G,5500010.000,7500010.000,;\r\n"
                                       "P,G,5500000.000,7500000.000,;\r\nPZ;\r\nGX;\r\nD, G5IDD, D, 1\x01/1\r\nX;\r\n"
                                       "RO,,G5DZE,5,5,11;\r\nGL;\r\nK,+;\r\nP,G,5500100.000,7500100.000,;\r\n"
                                       "P,G,5500110.000,7500100.000,;\r\nP,G,5500110.000,7500110.000,;\r\n"
                                       "P,G,5500100.000,7500100.000,;\r\nPZ;\r\nGX;\r\nD, G5IDD, D, 2/1\r\nX;\r\n"
                                       "RL,,G5BUD,6,6,11;\r\nGL;\r\nK,+;\r\nP,G,5500200.000,7500200.000,;\r\n"
                                       "P,G,5500210.000,7500200.000,;\r\nGX;\r\nD,G5IDK,D,a\x7f;\r\nD,G5IDT,D,B1;\r\nX;\r\n"
                                       "SX;\r\nSWDEX;\r\n");
    const QString in = Write(QStringLiteral("sterujace.swd"), file);
    KeepingPrompt prompt;
    {
        ScopedPrompt scope(prompt);
        EXPECT_TRUE(ImportSwde(in));
    }
    EXPECT_EQ(prompt.Messages, QStringList{PassedOverText(in, 4, 13)});
    const auto points = Objects<T_Free_Point>();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->Number, QStringLiteral("12"));
    EXPECT_EQ(Objects<T_Line>().size(), 3u);
    QStringList texts;
    for (T_Text* t : Objects<T_Text>()) {
        EXPECT_FALSE(HasControlCharacters(t->Text)) << t->Text.toStdString();
        texts << t->Text;
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("2/1"), QStringLiteral("B1 ")}));
    for (T_Line* l : Objects<T_Line>())
        EXPECT_FALSE(HasControlCharacters(l->Name)) << l->Name.toStdString();
}
