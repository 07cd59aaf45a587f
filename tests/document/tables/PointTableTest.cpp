#include "document/tables/PointTable.h"
#include "platform/DecimalSeparator.h"
#include "platform/UserPrompt.h"
#include "support/PointsTable.h"
#include "support/TestSupport.h"

#include <QFile>
#include <cmath>

namespace {

class PointTableTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        // The point table as the companion program keeps it: keyed on the
        // leading number and the number.
        ParadoxTable t;
        ASSERT_TRUE(CreatePointsTable(t, home->Path()));
        ASSERT_GE(t.Append({{QStringLiteral("NRNUM"), 100}, {QStringLiteral("NR"), QStringLiteral("100")},
                            {QStringLiteral("X"), 5.0}, {QStringLiteral("Y"), 6.0}, {QStringLiteral("TYPE"), 3}}),
                  0);
        t.Close();
        tb.DatabaseName = home->Path();
        previousSeparator = GetDecimalSeparator();
        SetDecimalSeparator(QLatin1Char('.'));
    }
    void TearDown() override
    {
        SetDecimalSeparator(previousSeparator);
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(prompt.Done());
        tb.Close();
        GlobalStateTest::TearDown();
    }

    // The stored record of a number, read from the file afresh.
    struct Stored {
        bool found = false;
        int nrnum = 0;
        double x = 0, y = 0;
        QVariant h, code, type;
        int count = 0;
    };
    Stored Read(const QString& nr)
    {
        ParadoxTable t;
        EXPECT_TRUE(t.Open(home->Path(), QStringLiteral("points")));
        Stored s;
        s.count = t.RecordCount();
        const int r = t.Locate(QStringLiteral("NR"), nr);
        if (r < 0)
            return s;
        s.found = true;
        s.nrnum = t.Value(r, QStringLiteral("NRNUM")).toInt();
        s.x = t.Value(r, QStringLiteral("X")).toDouble();
        s.y = t.Value(r, QStringLiteral("Y")).toDouble();
        s.h = t.Value(r, QStringLiteral("H"));
        s.code = t.Value(r, QStringLiteral("CODE"));
        s.type = t.Value(r, QStringLiteral("TYPE"));
        return s;
    }
    QByteArray FileBytes()
    {
        QFile f(home->File(QStringLiteral("POINTS.DB")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    T_Point_Table tb;
    ScriptedPrompt prompt;
    ScopedPrompt scoped{prompt};
    QChar previousSeparator;
};

} // namespace

TEST_F(PointTableTest, StoresNewPointsWithTheirLeadingNumber)
{
    ASSERT_TRUE(StorePointInTable(tb, QStringLiteral(" 1 2\t"), QStringLiteral("K 1"), 100.25, 200.5, 0));
    Stored s = Read(QStringLiteral("12"));
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.nrnum, 12);
    EXPECT_EQ(s.x, 100.25);
    EXPECT_EQ(s.y, 200.5);
    // No height and an empty code are left blank.
    EXPECT_TRUE(s.h.isNull());
    EXPECT_EQ(s.code.toString(), QStringLiteral("K1"));
    EXPECT_EQ(s.count, 2);

    ASSERT_TRUE(StorePointInTable(tb, QStringLiteral("7a"), QString(), 1, 2, 123.456));
    s = Read(QStringLiteral("7a"));
    EXPECT_EQ(s.nrnum, 7);
    EXPECT_EQ(s.h.toDouble(), 123.456);
    EXPECT_TRUE(s.code.isNull());
    ASSERT_TRUE(StorePointInTable(tb, QStringLiteral("8"), QString(), 1, 2, -999999));
    EXPECT_TRUE(Read(QStringLiteral("8")).h.isNull());

    // Found again by number.
    EXPECT_TRUE(LocatePointNumber(tb, QStringLiteral("12")));
    EXPECT_EQ(tb.Table().Value(tb.RecNo, QStringLiteral("NR")).toString(), QStringLiteral("12"));
    EXPECT_FALSE(LocatePointNumber(tb, QStringLiteral("13")));
}

TEST_F(PointTableTest, SamePlaceOnlyTakesTheCodeAndHeight)
{
    ASSERT_TRUE(StorePointInTable(tb, QStringLiteral("12"), QStringLiteral("A"), 100, 200, 0));
    // Within a millimetre: the code changes, nothing is asked.
    ASSERT_TRUE(StorePointInTable(tb, QStringLiteral("12"), QStringLiteral("B"), 100.0005, 199.9995, 0));
    Stored s = Read(QStringLiteral("12"));
    EXPECT_EQ(s.code.toString(), QStringLiteral("B"));
    EXPECT_EQ(s.x, 100);
    // An empty code keeps the stored one.
    ASSERT_TRUE(StorePointInTable(tb, QStringLiteral("12"), QString(), 100, 200, 0));
    EXPECT_EQ(Read(QStringLiteral("12")).code.toString(), QStringLiteral("B"));
    EXPECT_EQ(Read(QStringLiteral("12")).count, 2);
}

TEST_F(PointTableTest, ReplacingAskesAndUpdatesInPlace)
{
    ASSERT_TRUE(StorePointInTable(tb, QStringLiteral("12"), QStringLiteral("A"), 100.5, 200, 10));
    // 0.5 m away: the user is asked; No keeps the stored point.
    prompt.ExpectYesNo(QStringLiteral("Punkt 12 już istnieje, zamienić? (dX=0.50 dY=0.00 dH=10.00)"), false);
    ASSERT_TRUE(StorePointInTable(tb, QStringLiteral("12"), QStringLiteral("C"), 100, 200, 0));
    Stored s = Read(QStringLiteral("12"));
    EXPECT_EQ(s.x, 100.5);
    EXPECT_EQ(s.code.toString(), QStringLiteral("A"));

    // Yes replaces the record: new place, height and code, one record.
    prompt.ExpectYesNo(QStringLiteral("Punkt 12 już istnieje"), true);
    ASSERT_TRUE(StorePointInTable(tb, QStringLiteral("12"), QStringLiteral("D 1"), 100, 201, 0));
    s = Read(QStringLiteral("12"));
    EXPECT_EQ(s.x, 100);
    EXPECT_EQ(s.y, 201);
    EXPECT_TRUE(s.h.isNull());
    EXPECT_EQ(s.code.toString(), QStringLiteral("D1"));
    EXPECT_EQ(s.nrnum, 12);
    EXPECT_EQ(s.count, 2);

    // Same place, another height: asked too.
    prompt.ExpectYesNo(QStringLiteral("dH=-5.25"), true);
    ASSERT_TRUE(StorePointInTable(tb, QStringLiteral("12"), QString(), 100, 201, 5.25));
    EXPECT_EQ(Read(QStringLiteral("12")).h.toDouble(), 5.25);
    // The record that was in the table before is replaced whole: its type
    // goes like every field the new point does not have.
    prompt.ExpectYesNo(QStringLiteral("Punkt 100 "), true);
    ASSERT_TRUE(StorePointInTable(tb, QStringLiteral("100"), QString(), 1, 1, 0));
    EXPECT_TRUE(Read(QStringLiteral("100")).type.isNull());
}

TEST_F(PointTableTest, AReplacementThatCannotBeWrittenKeepsTheOldPoint)
{
    ASSERT_TRUE(StorePointInTable(tb, QStringLiteral("12"), QStringLiteral("A"), 100, 200, 10));
    tb.Close();
    const QByteArray before = FileBytes();
    // The new code does not fit the table's CODE field.
    prompt.ExpectYesNo(QStringLiteral("Punkt 12 już istnieje"), true);
    EXPECT_FALSE(StorePointInTable(tb, QStringLiteral("12"), QStringLiteral("KOD-ZA-DLUGI-NA-POLE"), 90, 200, 0));
    EXPECT_FALSE(tb.ErrorText().isEmpty());
    Stored s = Read(QStringLiteral("12"));
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.x, 100);
    EXPECT_EQ(s.code.toString(), QStringLiteral("A"));
    EXPECT_EQ(FileBytes(), before);
    // A point that is not a number is refused before anything is written.
    EXPECT_FALSE(StorePointInTable(tb, QStringLiteral("13"), QString(), std::nan(""), 1, 0));
    EXPECT_FALSE(Read(QStringLiteral("13")).found);

    // Without a folder, or without the table, nothing can be stored.
    T_Point_Table none;
    EXPECT_FALSE(StorePointInTable(none, QStringLiteral("1"), QString(), 1, 1, 0));
    none.DatabaseName = home->File(QStringLiteral("brak"));
    EXPECT_FALSE(StorePointInTable(none, QStringLiteral("1"), QString(), 1, 1, 0));
    EXPECT_FALSE(none.ErrorText().isEmpty());
    EXPECT_FALSE(LocatePointNumber(none, QStringLiteral("1")));
}
