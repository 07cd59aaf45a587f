#pragma once
// What the GEO-MAP, TANGO and attribute tests share: a fresh map with the
// attribute hook in place, files written and read in the test's home, the
// objects of the map by class, and the small map of the golden files; and
// what the tests of damaged files share: the map tool's run, the objects of
// the map it wrote, an object described for comparing imports, and whether
// the objects kept are the whole file's in order.
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/objects/Tarc.h"
#include "document/objects/Tfreept.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "formats/attributes/Attributes.h"
#include "formats/recode/RecodeTable.h"
#include "platform/Cp1250.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <typeinfo>
#include <vector>

// A run of the map tool: its exit code (-1 when it did not end by itself)
// and what it wrote to standard error.
struct TToolRun {
    int Code = -1;
    QString Errors;
};

inline TToolRun RunTool(const QStringList& Args)
{
    QProcess p;
    p.start(ToolPath(), Args);
    p.waitForFinished(600000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

// The objects of a map as the tool lists them, each with its vertices or
// lines, without what differs from one import to another (identifiers,
// times) and without its place in the list (one object less before it
// moves the rest).
inline QStringList DumpedObjects(const QString& Map)
{
    int code = -1;
    const QString dump = QString::fromUtf8(
        RunCommand(ToolPath(), {QStringLiteral("dump"), Map, QStringLiteral("--objects")}, QByteArray(), &code));
    EXPECT_EQ(code, 0) << Map.toStdString();
    static const QRegularExpression varying(QStringLiteral(" (id|time|masterid)=\\S+"));
    static const QRegularExpression place(QStringLiteral("^object \\d+ "));
    QStringList objects;
    for (const QString& line : dump.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("object ")))
            objects << QString(line).remove(varying).remove(place);
        else if (line.startsWith(QLatin1String("  ")) && !objects.isEmpty())
            objects.last() += QLatin1Char('\n') + line;
    }
    return objects;
}

// The sample map exported by the tool into the file File of Home and read
// back into a map of its own: the objects of that map. A sound export reads
// without a word of damage.
inline QStringList SampleReadBack(const TempHome& Home, const QString& ExportVerb, const QString& ImportVerb,
                                  const QString& File)
{
    const QString sample = BinaryPath(QStringLiteral("bin/MAPY/sample.tvd"));
    EXPECT_EQ(RunTool({ExportVerb, sample, File}).Code, 0);
    const QString map = Home.File(QStringLiteral("whole.tvd"));
    const TToolRun read = RunTool({ImportVerb, File, map});
    EXPECT_EQ(read.Code, 0) << read.Errors.toStdString();
    EXPECT_FALSE(read.Errors.contains(QStringLiteral("uszkodzony"))) << read.Errors.toStdString();
    return DumpedObjects(map);
}

// Damaged bytes written as the file Name of Home and read by the tool into a
// map of its own: the file, the map and the run.
struct TDamagedRead {
    QString File;
    QString Map;
    TToolRun Run;
};
inline TDamagedRead ReadDamaged(const TempHome& Home, const QString& ImportVerb, const QString& Name,
                                const QByteArray& Bytes)
{
    TDamagedRead r;
    r.File = Home.File(Name);
    QFile out(r.File);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(Bytes);
    out.close();
    r.Map = Home.File(QStringLiteral("damaged.tvd"));
    QFile::remove(r.Map);
    r.Run = RunTool({ImportVerb, r.File, r.Map});
    return r;
}

// Whether Kept is All less some of its objects, in All's order; what fails
// names the first object kept that All has not.
inline ::testing::AssertionResult KeptInOrder(const QStringList& All, const QStringList& Kept)
{
    qsizetype j = 0;
    for (qsizetype i = 0; i < All.size() && j < Kept.size(); ++i)
        j += All[i] == Kept[j] ? 1 : 0;
    if (j == Kept.size())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "an object kept that the whole file has not: " << Kept[j].toStdString();
}

// One object as a line of text: its kind, extent, and what it says (the
// vertices of a line and whether it is closed, the text, the number and,
// with Height, the height of a free point, the symbol's code), so that two
// imports compare object by object.
inline QString DescribeObject(T_Node* N, bool Height)
{
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    N->GetMax(x0, y0, x1, y1);
    QString s = QStringLiteral("%1 [%2 %3 %4 %5]")
                    .arg(QLatin1String(typeid(*N).name()))
                    .arg(x0, 0, 'f', 3)
                    .arg(y0, 0, 'f', 3)
                    .arg(x1, 0, 'f', 3)
                    .arg(y1, 0, 'f', 3);
    if (auto* l = dynamic_cast<T_Line*>(N)) {
        s += QStringLiteral(" %1 wierzchołków%2:").arg(l->Count()).arg(l->Closed() ? QStringLiteral(", zamknięta") : QString());
        for (int i = 0; i < l->Count(); ++i)
            s += QStringLiteral(" %1,%2").arg(l->GetPoint(i).X, 0, 'f', 3).arg(l->GetPoint(i).Y, 0, 'f', 3);
    }
    if (auto* t = dynamic_cast<T_Text*>(N))
        s += QStringLiteral(" „%1”").arg(t->Text);
    if (auto* p = dynamic_cast<T_Free_Point*>(N)) {
        s += QStringLiteral(" nr %1").arg(p->Number);
        if (Height)
            s += QStringLiteral(" h %1").arg(p->Height);
    }
    if (auto* y = dynamic_cast<T_Symbol*>(N))
        s += QStringLiteral(" kod %1").arg(y->Code);
    return s;
}

class ExchangeTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        InstallAttributeTexts();
        ClearTables();
        MapViewport->Scale = 500;
    }
    void TearDown() override
    {
        ClearTables();
        DocumentHooks().AttrBracketValue = nullptr;
        GlobalStateTest::TearDown();
    }

    QString Write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = home->File(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // Lines (UTF-8 here) as a file of the exchange: CP1250, CR LF.
    QString WriteLines(const QString& name, const QStringList& lines) const
    {
        QByteArray bytes;
        for (const QString& l : lines)
            bytes += cp1250::encode(l) + "\r\n";
        return Write(name, bytes);
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }

    template <class T>
    static std::vector<T*> Objects()
    {
        std::vector<T*> out;
        for (T_Node* n : *MapObjects)
            if (auto* t = dynamic_cast<T*>(n); t && typeid(*n) == typeid(T))
                out.push_back(t);
        return out;
    }
    // The texts that are attributes, and those that are shown.
    static std::vector<T_Text*> AttributeTexts(bool attr)
    {
        std::vector<T_Text*> out;
        for (T_Text* t : Objects<T_Text>())
            if (t->isAttr() == attr)
                out.push_back(t);
        return out;
    }
    static QString Attr(T_Node* node, const QString& name)
    {
        T_Text* t = FindNodeAttr(node, name);
        return t ? t->Text : QStringLiteral("<none>");
    }

    // The map of the golden files: a free point numbered 12, a line on
    // DROGI (colour 255) through it with the attributes A1 and
    // __GESUT_TYPE, a symbol with A2, a text, a three-line multi-line text
    // and an arc.
    static void BuildSmallMap()
    {
        MapLayers->Add(new T_Layer(1, QStringLiteral("DROGI"), 255, 0, 1.3, 0, false));
        MapObjects->Add(new T_Free_Point(QStringLiteral("12"), 100, 200, 5.5, QString(), 0, clBlack));
        auto* line = new T_Line(0, 0, 1, 255, 4, 1.3);
        line->AddPoint(100, 200);
        line->AddPoint(110, 210);
        line->NodeID = 1001;
        MapObjects->Add(line);
        auto* symbol = new T_Symbol(QStringLiteral("7"), 120, 230, 0.5, 101.25, QStringLiteral("1101"), 0, clBlack);
        symbol->NodeID = 1002;
        MapObjects->Add(symbol);
        TFont font;
        font.Size = 10;
        auto* text = new T_Text(130, 240, 30, HideBackgroundOff, font, QStringLiteral("Żółw"), 0, clBlack);
        text->HorizJust = 1;
        text->VertJust = 1;
        text->NodeID = 1003;
        MapObjects->Add(text);
        auto* memo = new T_Memo({QStringLiteral("ul."), QStringLiteral("Długa"), QStringLiteral("12")}, 140, 250, 0,
                                HideBackgroundOff, font, 0, clBlack);
        memo->NodeID = 1004;
        MapObjects->Add(memo);
        auto* arc = new T_Arc(90, 290, 110, 310, 110, 300, 100, 310, 1.3, 0, 0, clBlack);
        arc->NodeID = 1005;
        MapObjects->Add(arc);
        SetAttribute(line, QStringLiteral("A1"), QStringLiteral("Droga"), false);
        SetAttribute(line, QStringLiteral("__GESUT_TYPE"), QStringLiteral("typ [12]"), false);
        SetAttribute(symbol, QStringLiteral("A2"), QStringLiteral("kamień"), false);
    }
};

// Answers every message with OK and keeps them.
class KeepingPrompt : public HeadlessPrompt {
public:
    void Message(const QString& text, Kind) override { Messages << text; }
    QStringList Messages;
};
