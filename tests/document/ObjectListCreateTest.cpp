// Free points and symbols made from their dialogs' fields: what each adds,
// the one undo step of a symbol, and the writing of the new point into the
// point table shared with Zentrix.
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/tables/ParadoxTable.h"
#include "document/tables/PointTable.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"
#include "support/PointsTable.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

namespace {

class ObjectListCreate : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        MapViewport->Scale = 500;
        ActiveLayer = 3;
        ActiveColor = RGBColor(0, 0, 255);
        DocumentHooks().PointTable = [this] { return &table; };
        UndoList->Clear();
    }
    void TearDown() override
    {
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(prompt.Done());
        table.Close();
        DocumentHooks() = TDocumentHooks{};
        GlobalStateTest::TearDown();
    }

    // An empty point table as the companion program keeps it, in the
    // temporary home; the main window's table is connected to it.
    void MakePointTable()
    {
        ParadoxTable t;
        ASSERT_TRUE(CreatePointsTable(t, home->Path()));
        t.Close();
        table.DatabaseName = home->Path();
    }

    // The records of the table as read afresh from the file: "NR X Y H CODE".
    QStringList Stored()
    {
        ParadoxTable t;
        EXPECT_TRUE(t.Open(home->Path(), QStringLiteral("POINTS.DB"))) << t.ErrorText().toStdString();
        QStringList out;
        for (int r = 0; r < t.RecordCount(); ++r) {
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(t.Value(r, QStringLiteral("NR")).toString())
                       .arg(t.Value(r, QStringLiteral("X")).toDouble(), 0, 'g', 12)
                       .arg(t.Value(r, QStringLiteral("Y")).toDouble(), 0, 'g', 12)
                       .arg(t.Value(r, QStringLiteral("H")).toDouble(), 0, 'g', 12)
                       .arg(t.Value(r, QStringLiteral("CODE")).toString());
        }
        return out;
    }

    template <class T>
    static T* At(int i)
    {
        return dynamic_cast<T*>(MapObjects->GetItems(i));
    }

    T_Point_Table table;
    ScriptedPrompt prompt;
    ScopedPrompt scoped{prompt};
};

TSymbolDlgFields SymbolFields(const char* number, double x, double y)
{
    TSymbolDlgFields d;
    d.NumberEd = QString::fromUtf8(number);
    d.XEd = x;
    d.YEd = y;
    d.HeightEd = 101.25;
    d.HeightText = QStringLiteral("101,25");
    d.CodeEd = QStringLiteral("supe01");
    d.ColorCb = RGBColor(255, 0, 0);
    return d;
}

} // namespace

// Everything the dialog asks for, in order, as one step that one undo takes
// back whole.
TEST_F(ObjectListCreate, SymbolWithItsPointAndTextsIsOneUndoStep)
{
    Cfg.SymbolNumberDX = 2;
    Cfg.SymbolNumberDY = -1;
    Cfg.SymbolNumberFont.Name = QStringLiteral("Arial");
    Cfg.SymbolNumberFont.Size = 9;
    Cfg.SymbolHeightDX = -4;
    Cfg.SymbolHeightDY = 6;
    Cfg.SymbolHeightFont.Name = QStringLiteral("Times New Roman");
    Cfg.SymbolHeightFont.Size = 7;
    TSymbolDlgFields d = SymbolFields("12", 5000, 6000);
    d.NumberCB = d.HeightCB = d.OpisCB = true;
    d.Opis = QStringLiteral("słup");
    const unsigned level = UndoList->UndoLevel;
    MapModified = false;

    T_Symbol* s = MapObjects->AddSymbol(0.75, d);
    ASSERT_EQ(MapObjects->Count(), 5);
    EXPECT_EQ(MapObjects->GetItems(0), s);
    EXPECT_EQ(s->Number, QStringLiteral("12"));
    EXPECT_EQ(s->X, 5000);
    EXPECT_EQ(s->Y, 6000);
    EXPECT_EQ(s->Angle, 0.75);
    EXPECT_EQ(s->Height, 101.25);
    EXPECT_EQ(s->Code, QStringLiteral("supe01"));
    EXPECT_EQ(s->LayerNumber, 3u);
    EXPECT_EQ(s->PColor, RGBColor(255, 0, 0));

    const auto* fp = At<T_Free_Point>(1);
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(fp->Number, QStringLiteral("12"));
    EXPECT_EQ(fp->X, 5000);
    EXPECT_EQ(fp->Y, 6000);
    EXPECT_EQ(fp->Height, 101.25);
    EXPECT_EQ(fp->Code, QStringLiteral("supe01"));
    EXPECT_EQ(fp->LayerNumber, 3u);
    EXPECT_EQ(fp->PColor, RGBColor(255, 0, 0));

    // Millimetres on paper at 1:500: 1 mm is 0.5 m.
    struct Want {
        double x, y;
        const char* text;
        const char* font;
        int size;
    };
    const Want want[] = {
        {5001, 5999.5, "12", "Arial", 9},
        {4998, 6003, "101,25", "Times New Roman", 7},
        {5000, 6000, "słup", "Arial", 9},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto* t = At<T_Text>(2 + i);
        ASSERT_NE(t, nullptr);
        EXPECT_DOUBLE_EQ(t->X, want[i].x);
        EXPECT_DOUBLE_EQ(t->Y, want[i].y);
        EXPECT_EQ(t->Text, QString::fromUtf8(want[i].text));
        EXPECT_EQ(t->Font.Name, QString::fromUtf8(want[i].font));
        EXPECT_EQ(t->Font.Size, want[i].size);
        EXPECT_EQ(t->Angle, 0);
        EXPECT_EQ(t->HideBackground, HideBackgroundOff);
        EXPECT_EQ(t->LayerNumber, 3u);
        EXPECT_EQ(t->PColor, RGBColor(0, 0, 255));
    }
    EXPECT_TRUE(MapModified);
    EXPECT_EQ(UndoList->UndoLevel, level + 1);
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 0);
    EXPECT_EQ(UndoList->UndoLevel, level);
}

// The free point beside the symbol comes only with a number, and only where
// no numbered free point lies within 0.01 m; nothing unticked is added.
TEST_F(ObjectListCreate, SymbolPointOnlyWhereNoNumberedPointIs)
{
    struct Case {
        const char* number;
        const char* existing; // nullptr: no point there before
        double dx;
        bool newPoint;
    };
    const Case cases[] = {
        {"", nullptr, 0, false},   {"7", nullptr, 0, true},   {"7", "3", 0.009, false},
        {"7", "3", 0.011, true},   {"7", "", 0, true},        {"7", "7", -0.005, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " / " << (c.existing ? c.existing : "-") << " " << c.dx);
        MapObjects->RemoveList();
        if (c.existing)
            MapObjects->Add(new T_Free_Point(QString::fromUtf8(c.existing), 100 + c.dx, 200, 0, QString(), 0, clBlack));
        const int before = MapObjects->Count();
        const unsigned level = UndoList->UndoLevel;
        MapObjects->AddSymbol(0, SymbolFields(c.number, 100, 200));
        EXPECT_EQ(MapObjects->Count(), before + 1 + (c.newPoint ? 1 : 0));
        if (c.newPoint) {
            const auto* fp = At<T_Free_Point>(MapObjects->Count() - 1);
            ASSERT_NE(fp, nullptr);
            EXPECT_EQ(fp->Number, QString::fromUtf8(c.number));
        }
        EXPECT_EQ(UndoList->UndoLevel, level + 1);
    }
}

TEST_F(ObjectListCreate, FreePointFromTheDialog)
{
    TFreeDlgFields d;
    d.NumberEd = QStringLiteral("P 5");
    d.XEd = 10.5;
    d.YEd = -20.25;
    d.HeightEd = 3;
    d.CodeEd = QStringLiteral("K");
    d.ColorCb = RGBColor(0, 128, 0);
    MapModified = false;
    T_Free_Point* p = MapObjects->AddFreePoint(d);
    ASSERT_EQ(MapObjects->Count(), 1);
    EXPECT_EQ(MapObjects->GetItems(0), p);
    EXPECT_EQ(p->X, 10.5);
    EXPECT_EQ(p->Y, -20.25);
    EXPECT_EQ(p->Height, 3);
    EXPECT_EQ(p->Code, QStringLiteral("K"));
    EXPECT_EQ(p->LayerNumber, 3u);
    EXPECT_EQ(p->PColor, RGBColor(0, 128, 0));
    EXPECT_TRUE(MapModified);
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 0);
}

// "Zapis do Zentrix" writes the new point into the table, which is closed
// again; without the box, without a number (symbols) or without a folder
// nothing is written.
TEST_F(ObjectListCreate, NewPointsGoIntoThePointTable)
{
    MakePointTable();
    TFreeDlgFields f;
    f.NumberEd = QStringLiteral("21");
    f.XEd = 1000.125;
    f.YEd = 2000.5;
    f.HeightEd = 12.5;
    f.CodeEd = QStringLiteral("K1");
    f.ToZentrixCB = true;
    MapObjects->AddFreePoint(f);
    EXPECT_FALSE(table.Active());

    TSymbolDlgFields s = SymbolFields("22", 1010, 2010);
    s.ToZentrixCB = true;
    MapObjects->AddSymbol(1, s);
    EXPECT_FALSE(table.Active());

    // Not asked for, or no number: nothing more.
    f.NumberEd = QStringLiteral("23");
    f.ToZentrixCB = false;
    MapObjects->AddFreePoint(f);
    s = SymbolFields("24", 1, 2);
    MapObjects->AddSymbol(0, s);
    s = SymbolFields("", 1, 2);
    s.ToZentrixCB = true;
    MapObjects->AddSymbol(0, s);
    EXPECT_EQ(Stored(), (QStringList{QStringLiteral("21 1000.125 2000.5 12.5 K1"),
                                     QStringLiteral("22 1010 2010 101.25 supe01")}));

    // No folder: nothing is opened and nothing is said.
    table.DatabaseName.clear();
    f.NumberEd = QStringLiteral("25");
    f.ToZentrixCB = true;
    MapObjects->AddFreePoint(f);
    table.DatabaseName = home->Path();
    EXPECT_EQ(Stored().size(), 2);
    EXPECT_EQ(MapObjects->Count(), 8); // the 22 and 24 symbols brought their points
}

// A table that does not open is reported; what was added stays, and the
// symbol's undo step is closed all the same.
TEST_F(ObjectListCreate, TableThatDoesNotOpenKeepsWhatWasAdded)
{
    // A folder without the table, and a table file that is no table.
    const QString empty = home->Path() + QStringLiteral("/empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    const QString broken = home->Path() + QStringLiteral("/broken");
    ASSERT_TRUE(QDir().mkpath(broken));
    {
        QFile junk(broken + QStringLiteral("/POINTS.DB"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a table at all");
    }
    for (const QString& dir : {empty, broken}) {
        SCOPED_TRACE(dir.toStdString());
        MapObjects->RemoveList();
        UndoList->Clear();
        table.DatabaseName = dir;
        prompt.ExpectMessage(QStringLiteral("Błąd podczas otwarcia tabeli !"));
        TSymbolDlgFields s = SymbolFields("31", 1, 2);
        s.ToZentrixCB = true;
        s.NumberCB = true;
        const unsigned level = UndoList->UndoLevel;
        MapObjects->AddSymbol(0, s);
        EXPECT_EQ(MapObjects->Count(), 3);
        EXPECT_EQ(UndoList->UndoLevel, level + 1);
        // The step is closed: the next one is a step of its own.
        MapObjects->Add(new T_Free_Point(QStringLiteral("x"), 0, 0, 0, QString(), 0, clBlack));
        UndoList->Undo();
        EXPECT_EQ(MapObjects->Count(), 3);
        UndoList->Undo();
        EXPECT_EQ(MapObjects->Count(), 0);

        prompt.ExpectMessage(QStringLiteral("Błąd podczas otwarcia tabeli !"));
        TFreeDlgFields f;
        f.NumberEd = QStringLiteral("32");
        f.ToZentrixCB = true;
        MapObjects->AddFreePoint(f);
        EXPECT_EQ(MapObjects->Count(), 1);
        EXPECT_FALSE(table.Active());
    }
}
