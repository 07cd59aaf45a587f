#include "document/DocumentHooks.h"
#include "document/tables/ParadoxTable.h"
#include "geodesy/calc/MeasTables.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class MeasTablesTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        scoped = std::make_unique<ScopedPrompt>(prompt);
    }
    void TearDown() override
    {
        CloseMeasurementTables();
        DocumentHooks().PointTableDir = nullptr;
        scoped.reset();
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(prompt.Done());
        GlobalStateTest::TearDown();
    }

    void Connect(const QString& Dir)
    {
        DocumentHooks().PointTableDir = [Dir] { return Dir; };
    }

    ScriptedPrompt prompt;
    std::unique_ptr<ScopedPrompt> scoped;
};

} // namespace

TEST_F(MeasTablesTest, CreatedTablesCarryTheFieldsInTableOrder)
{
    QString error;
    ASSERT_TRUE(CreateMeasurementTables(home->Path(), error)) << error.toStdString();
    const struct {
        QString table;
        QStringList fields;
    } expected[] = {
        {QStringLiteral("master.db"),
         QStringLiteral("ID:I TYPE:A3 N1:A12 X1:N Y1:N H1:N N2:A20 X2:N Y2:N H2:N N3:A20 X3:N Y3:N H3:N "
                        "N4:A20 X4:N Y4:N H4:N Nr1:A20 Nr2:A20 Nr3:A20 Nr4:A20 Nr5:A20 F1:N F2:N F3:N F4:N "
                        "F5:N TYP1:S TYP2:S")
             .split(QLatin1Char(' '))},
        {QStringLiteral("DETAIL"),
         QStringLiteral("ID:I NR:A20 X:N Y:N MASTER:I H:N NR1:A20 NR2:A20 F1:N F2:N F3:N F4:N F5:N F6:N TYPE:S")
             .split(QLatin1Char(' '))},
    };
    for (const auto& e : expected) {
        ParadoxTable t;
        ASSERT_TRUE(t.Open(home->Path(), e.table)) << t.ErrorText().toStdString();
        QStringList got;
        for (int i = 0; i < t.FieldCount(); ++i)
            got << t.FieldAt(i).name + QLatin1Char(':') + ParadoxTable::TypeText(t.FieldAt(i));
        EXPECT_EQ(got, e.fields);
        EXPECT_EQ(t.RecordCount(), 0);
    }

    // A second creation keeps what the tables hold.
    {
        TMeasurementTables m;
        ASSERT_TRUE(m.Open(home->Path()));
        ASSERT_EQ(m.AppendMaster({{QStringLiteral("TYPE"), QStringLiteral("DOM")}}), 1);
    }
    ASSERT_TRUE(CreateMeasurementTables(home->Path(), error));
    ParadoxTable t;
    ASSERT_TRUE(t.Open(home->Path(), MasterTableName()));
    EXPECT_EQ(t.RecordCount(), 1);
}

TEST_F(MeasTablesTest, NewTaskIdFollowsTheHighestAndDetailsTakeIt)
{
    QString error;
    ASSERT_TRUE(CreateMeasurementTables(home->Path(), error));
    {
        // Tasks Zentrix wrote: IDs out of order, one blank.
        ParadoxTable t;
        ASSERT_TRUE(t.Open(home->Path(), MasterTableName()));
        for (const QVariant& id : {QVariant(7), QVariant(3), QVariant()})
            ASSERT_GE(t.Append({{QStringLiteral("ID"), id}, {QStringLiteral("TYPE"), QStringLiteral("PL1")}}), 0);
    }
    TMeasurementTables m;
    ASSERT_TRUE(m.Open(home->Path()));
    EXPECT_FALSE(m.AppendDetail({{QStringLiteral("NR"), QStringLiteral("1")}})); // no task yet
    const QString longNumber = QStringLiteral("12345678901234567890");
    ASSERT_EQ(m.AppendMaster({{QStringLiteral("TYPE"), QStringLiteral("DOM")},
                              {QStringLiteral("N1"), longNumber},
                              {QStringLiteral("n2"), longNumber},
                              {QStringLiteral("X1"), 5.5}}),
              8);
    ASSERT_TRUE(m.AppendDetail({{QStringLiteral("NR"), QStringLiteral("101")}, {QStringLiteral("F1"), 2.5}}));
    ASSERT_TRUE(m.AppendDetail({{QStringLiteral("NR"), QStringLiteral("102")}}));
    ASSERT_EQ(m.AppendMaster({{QStringLiteral("TYPE"), QStringLiteral("TAH")}}), 9);
    ASSERT_TRUE(m.AppendDetail({{QStringLiteral("NR"), QStringLiteral("103")}}));
    m.Close();

    ParadoxTable ms, dt;
    ASSERT_TRUE(ms.Open(home->Path(), MasterTableName()));
    ASSERT_TRUE(dt.Open(home->Path(), DetailTableName()));
    const int r = ms.Locate(QStringLiteral("ID"), 8);
    ASSERT_GE(r, 0);
    EXPECT_EQ(ms.Value(r, QStringLiteral("N1")).toString(), QStringLiteral("123456789012")); // cut to 12
    EXPECT_EQ(ms.Value(r, QStringLiteral("N2")).toString(), longNumber);
    EXPECT_EQ(ms.Value(r, QStringLiteral("X1")).toDouble(), 5.5);
    EXPECT_TRUE(ms.Value(r, QStringLiteral("Y1")).isNull());
    ASSERT_EQ(dt.RecordCount(), 3);
    QList<int> masters;
    for (int i = 0; i < dt.RecordCount(); ++i) {
        masters << dt.Value(i, QStringLiteral("MASTER")).toInt();
        EXPECT_TRUE(dt.Value(i, QStringLiteral("ID")).isNull());
    }
    EXPECT_EQ(masters, (QList<int>{8, 8, 9}));
}

TEST_F(MeasTablesTest, OpeningSaysWhyAndWritesNothing)
{
    // No table connected.
    prompt.ExpectMessage(QStringLiteral("Najpierw podłącz tabelę Zentrix - menu Punkty->Tabela"));
    EXPECT_FALSE(OpenMeasurementTables());
    Connect(QString());
    prompt.ExpectMessage(QStringLiteral("Najpierw podłącz tabelę Zentrix - menu Punkty->Tabela"));
    EXPECT_FALSE(OpenMeasurementTables());

    // A folder without the tables.
    Connect(home->Path());
    prompt.ExpectMessage(QStringLiteral("Błąd podczas otwarcia tabeli !"));
    EXPECT_FALSE(OpenMeasurementTables());
    EXPECT_FALSE(MeasTables().Active());

    // A Detail.DB indexed on MASTER: our writes would leave the index stale.
    QString error;
    ASSERT_TRUE(CreateMeasurementTables(home->Path(), error));
    QFile index(home->File(QStringLiteral("DETAIL.X05")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("x");
    index.close();
    prompt.ExpectMessage(QStringLiteral("Błąd podczas otwarcia tabeli !\nDetail.DB: tabela ma indeks wtórny"));
    EXPECT_FALSE(OpenMeasurementTables());
    EXPECT_FALSE(MeasTables().Active());
    ASSERT_TRUE(QFile::remove(index.fileName()));

    ASSERT_TRUE(OpenMeasurementTables());
    EXPECT_TRUE(MeasTables().Active());
    EXPECT_TRUE(CloseMeasurementTables());
    EXPECT_FALSE(MeasTables().Active());
}
