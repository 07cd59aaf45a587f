// The SWING export against files written by hand, byte for byte
// (Windows-1250, CR LF): one object of every kind the format carries and
// the kinds it leaves out.
#include "document/Globals.h"
#include "document/objects/Tarc.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/objects/Tole.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/io/TextFile.h"
#include "document/render/View.h"
#include "formats/swing/SwingWriter.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <cmath>

namespace {

class SwingExport : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        MapViewport->Scale = 500;
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    QByteArray Export()
    {
        const QString path = home->File(QStringLiteral("out.swg"));
        QString error;
        EXPECT_TRUE(ExportSwing(path, &error)) << error.toStdString();
        return Bytes(path);
    }
    static QByteArray Golden(const char* name)
    {
        return Bytes(SourcePath(QStringLiteral("tests/formats/swing/") + QLatin1String(name)));
    }
};

TFont FontOfSize(int size)
{
    TFont f;
    f.Size = size;
    return f;
}

} // namespace

// The header and the trailer frame every file; an empty map is those
// alone, which the export does not write as a file.
TEST_F(SwingExport, AnEmptyMapIsTheHeaderAndTheTrailer)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    bool wrote = true;
    {
        TTextFile f(&buffer);
        wrote = WriteMapSwing(f);
    }
    EXPECT_FALSE(wrote);
    EXPECT_EQ(buffer.data(), Golden("empty.swg"));
    const QString path = home->File(QStringLiteral("out.swg"));
    EXPECT_FALSE(ExportSwing(path));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SwingExport, EveryKindOfObjectAsWrittenByHand)
{
    // The user's separator must not reach the file.
    SeparatorGuard comma(QLatin1Char(','));
    MapObjects->Add(new T_Free_Point(QStringLiteral("12"), 5000, 3000, 101.5, QStringLiteral("X"), 0, clBlack));
    MapObjects->Add(new T_Symbol(QStringLiteral("1"), 5001, 3001, 0.5, 2.25, QStringLiteral("K1"), 0, RGBColor(255, 0, 0)));
    auto* line = new T_Line(0, 0, 0, clBlack, 7, 1.3);
    line->AddPoint(5000, 3000);
    line->AddPoint(5010, 3000.5);
    line->AddPoint(5010, 3010);
    MapObjects->Add(line);
    MapObjects->Add(new T_Line(0, 0, 0, clBlack, 0, 1.3));
    // A full circle (both rays north) and a half circle (east to west).
    MapObjects->Add(new T_Arc(90, 190, 110, 210, 120, 200, 120, 200, 1, 3, 0, clBlack));
    MapObjects->Add(new T_Arc(90, 190, 110, 210, 100, 220, 100, 180, 1, 4, 0, clBlack));
    MapObjects->Add(new T_Text(10, 20, 90, HideBackgroundOn, FontOfSize(8), QStringLiteral("Zażółć gęślą, jaźń"), 0,
                               clBlack));
    MapObjects->Add(new T_Text(11, 21, 0, HideBackgroundOff, FontOfSize(12), QString(), 0, clBlack));
    MapObjects->Add(new T_Memo({QStringLiteral("pierwszy"), QStringLiteral("drugi;")}, 30, 40, 45, 0, FontOfSize(8), 0,
                               clBlack));
    MapObjects->Add(new T_Memo({}, 31, 41, 0, HideBackgroundOn, FontOfSize(8), 0, clBlack));
    // An embedded document writes nothing.
    MapObjects->Add(new T_Ole(1, 2, 3, 4, nullptr, 0));
    EXPECT_EQ(QString::fromLatin1(Export()), QString::fromLatin1(Golden("kinds.swg")));
}

TEST_F(SwingExport, ArcSweepsDecideTheCentreRecord)
{
    struct Case {
        double x3, y3, x4, y4;
        const char* centre;
    } cases[] = {
        {120, 200, 120, 200, "OASD"},   // equal rays: the full circle
        {100, 220, 100, 180, "OASM"},   // exactly half
        {120, 200, 100, 220, "OASD"},   // three quarters, from east round to north
        {100, 220, 120, 200, "OASM"},   // a quarter, from north to east
        {120, 200.0000001, 120, 200, "OASD"}, // below the smallest sweep
    };
    for (const Case& c : cases) {
        MapObjects->RemoveList();
        MapObjects->Add(new T_Arc(90, 190, 110, 210, c.x3, c.y3, c.x4, c.y4, 1, 0, 0, clBlack));
        const QByteArray bytes = Export();
        EXPECT_TRUE(bytes.contains(QByteArray(c.centre) + ",G,100.000,200.000,;\r\n"))
            << c.x3 << "," << c.y3 << " " << c.x4 << "," << c.y4 << "\n"
            << bytes.toStdString();
    }
}

TEST_F(SwingExport, AFileThatCannotBeWrittenIsToldAndTheOldOneStays)
{
    const QString path = home->File(QStringLiteral("stary.swg"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("stary");
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("Nie można zapisać pliku SWING"));
    {
        ScopedPrompt scope(prompt);
        EXPECT_FALSE(ExportSwing(path));
    }
    EXPECT_TRUE(prompt.Done());
    EXPECT_TRUE(prompt.Failures().isEmpty());
    EXPECT_EQ(Bytes(path), QByteArray("stary"));
}

// A value that rounds to zero has no minus sign, and one that is not a
// number is written as 0: a reader takes neither "-0.000" nor "nan".
TEST_F(SwingExport, ZeroHasNoSignAndNoNumberIsZero)
{
    auto* line = new T_Line(0, 0, 0, clBlack, 0, 1.3);
    line->AddPoint(-0.0004, -0.0);
    line->AddPoint(10, 10);
    MapObjects->Add(line);
    MapObjects->Add(new T_Symbol(QStringLiteral("1"), 5, 5, std::nan(""), 0, QStringLiteral("K1"), 0, clBlack));
    const QByteArray out = Export();
    EXPECT_TRUE(out.contains("\r\nP,G,0.000,0.000,;\r\n")) << out.toStdString();
    EXPECT_FALSE(out.contains("-0.0"));
    EXPECT_FALSE(out.contains("nan"));
}
