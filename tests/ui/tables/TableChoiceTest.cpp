#include "ui/MainFormFixture.h"

#include "document/Tltlist.h"
#include "document/Tstlist.h"
#include "document/render/View.h"
#include "ui/tables/K1.h"
#include "ui/tables/Map_dlg.h"
#include "ui/tables/TableChoice.h"

#include <QComboBox>
#include <QRadioButton>
#include <vector>

namespace {

class TableChoiceTest : public MainFormTest {
protected:
    void TearDown() override
    {
        T_Symbol_Type_List::TableLoader = nullptr;
        MainFormTest::TearDown();
    }
};

std::vector<std::pair<int, QString>> LineTypesOf(const T_Line_Type_List& list)
{
    std::vector<std::pair<int, QString>> out;
    for (const T_Line_Type* t : list)
        out.emplace_back(t->Code, t->Desc);
    return out;
}

} // namespace

// The tables of every family at every scale the dialog offers, and at a
// scale without tables of its own.
TEST_F(TableChoiceTest, TableChoiceNamesByFamilyAndScale)
{
    struct Case {
        int family, scale;
        const char* symbols;
        const char* lines;
    };
    const Case cases[] = {
        {0, 100, "SK1_500.DB", "LK1.DB"},     {0, 250, "SK1_500.DB", "LK1.DB"},
        {0, 500, "SK1_500.DB", "LK1.DB"},     {0, 1000, "SK1_1000.DB", "LK1.DB"},
        {0, 2000, "SK1_2000.DB", "LK1.DB"},   {0, 5000, "SK1_5000.DB", "LK1.DB"},
        {0, 777, "SK1_500.DB", "LK1.DB"},     {1, 100, "Srm_500.DB", "lrm500.DB"},
        {1, 250, "Srm_500.DB", "lrm500.DB"},  {1, 500, "Srm_500.DB", "lrm500.DB"},
        {1, 1000, "Srm_1000.DB", "lrm1000.DB"}, {1, 2000, "Srm_2000.DB", "lrm2000.DB"},
        {1, 5000, "Srm_5000.DB", "lrm5000.DB"}, {1, 777, "Srm_500.DB", "lrm500.DB"},
        {2, 500, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SymbolTableName(c.family, c.scale), QString::fromLatin1(c.symbols)) << c.family << " " << c.scale;
        EXPECT_EQ(LineTableName(c.family, c.scale), QString::fromLatin1(c.lines)) << c.family << " " << c.scale;
    }
}

// OpenSymbolTables aims both tables at the family's tables for the map's
// scale and replaces both catalogues by their contents; an existing K-1
// browser follows, none is made. Another family leaves both empty.
TEST_F(TableChoiceTest, TableChoiceOpenSymbolTablesReloadsBothCatalogues)
{
    home->CopyShippedData();
    Start();
    QStringList loaded;
    T_Symbol_Type_List::TableLoader = [&loaded](T_Symbol_Type_List& list, const QString& name) {
        loaded << name;
        list.Add(new T_Symbol_Type(name, QString(), QStringLiteral("C 0 0 1"), false, 1));
    };
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("old"), QString(), QString(), false, 1));
    MapViewport->Scale = 2000;

    T_Line_Type_List lk1, lrm2000;
    ASSERT_TRUE(lk1.Load(QStringLiteral("LK1.DB")));
    ASSERT_TRUE(lrm2000.Load(QStringLiteral("lrm2000.DB")));
    ASSERT_NE(LineTypesOf(lk1), LineTypesOf(lrm2000));

    form->OpenSymbolTables(1);
    EXPECT_EQ(form->SymbolTb.TableName, QStringLiteral("Srm_2000.DB"));
    EXPECT_EQ(form->LineTb.TableName, QStringLiteral("lrm2000.DB"));
    EXPECT_EQ(loaded, QStringList{QStringLiteral("Srm_2000.DB")});
    // The type the table lacks (one the map brought) stays behind the
    // table's, so that the next save still writes it.
    ASSERT_EQ(SymbolTypes->Count(), 2);
    EXPECT_EQ(SymbolTypes->GetItems(0)->Code, QStringLiteral("Srm_2000.DB"));
    EXPECT_EQ(SymbolTypes->GetItems(1)->Code, QStringLiteral("old"));
    EXPECT_EQ(LineTypesOf(*LineTypes), LineTypesOf(lrm2000));

    form->OpenSymbolTables(0);
    EXPECT_EQ(form->SymbolTb.TableName, QStringLiteral("SK1_2000.DB"));
    EXPECT_EQ(form->LineTb.TableName, QStringLiteral("LK1.DB"));
    EXPECT_EQ(LineTypesOf(*LineTypes), LineTypesOf(lk1));

    form->OpenSymbolTables(2);
    EXPECT_TRUE(form->SymbolTb.TableName.isEmpty());
    EXPECT_TRUE(form->LineTb.TableName.isEmpty());
    // No table: nothing is added and nothing the list held is lost.
    EXPECT_EQ(SymbolTypes->Count(), 3);
    EXPECT_EQ(SymbolTypes->GetItems(0)->Code, QStringLiteral("SK1_2000.DB"));
    EXPECT_EQ(LineTypes->Count(), 0);
    EXPECT_EQ(loaded.size(), 2);
    // No browser was made; an existing one follows the family.
    EXPECT_EQ(K1Dlg(false), nullptr);
    TK1Dlg* browser = K1Dlg(true);
    form->OpenSymbolTables(1);
    EXPECT_EQ(browser->k1tabname, QStringLiteral("PRM"));
    EXPECT_TRUE(browser->K1.FilePath().endsWith(QStringLiteral("prm.DB"), Qt::CaseInsensitive));
    form->OpenSymbolTables(0);
    EXPECT_EQ(browser->k1tabname, QStringLiteral("K1"));
    EXPECT_TRUE(browser->K1.FilePath().endsWith(QStringLiteral("k1.DB"), Qt::CaseInsensitive));
}

// The parameters dialog aims the tables at once on every change of the
// scale or the family (the K-1 browser made when needed); its Cancel puts
// them back as they were.
TEST_F(TableChoiceTest, TableChoiceMapDialogAimsAtOnceAndCancelRestores)
{
    home->CopyShippedData();
    Start();
    TMapDlg& dlg = form->MapDialog();
    dlg.ScaleCb->setCurrentText(QStringLiteral("500"));
    dlg.FormActivate();
    EXPECT_EQ(form->SymbolTb.TableName, QStringLiteral("SK1_500.DB"));

    dlg.ScaleCb->setCurrentText(QStringLiteral("2000"));
    EXPECT_EQ(form->SymbolTb.TableName, QStringLiteral("SK1_2000.DB"));
    EXPECT_EQ(form->LineTb.TableName, QStringLiteral("LK1.DB"));
    dlg.RozporzadzenieRb->click();
    EXPECT_EQ(form->SymbolTb.TableName, QStringLiteral("Srm_2000.DB"));
    ASSERT_NE(K1Dlg(false), nullptr);
    EXPECT_EQ(K1Dlg(false)->k1tabname, QStringLiteral("PRM"));
    EXPECT_EQ(form->LineTb.TableName, QStringLiteral("lrm2000.DB"));
    dlg.ScaleCb->setCurrentText(QStringLiteral("25x"));
    EXPECT_EQ(form->SymbolTb.TableName, QStringLiteral("Srm_2000.DB"));
    dlg.ScaleCb->setCurrentText(QStringLiteral("250"));
    EXPECT_EQ(form->SymbolTb.TableName, QStringLiteral("Srm_500.DB"));
    EXPECT_EQ(form->LineTb.TableName, QStringLiteral("lrm500.DB"));

    dlg.CancelBtnClick();
    EXPECT_EQ(form->SymbolTb.TableName, QStringLiteral("SK1_500.DB"));
    EXPECT_EQ(form->LineTb.TableName, QStringLiteral("LK1.DB"));
    EXPECT_EQ(MapViewport->Scale, 500);
    EXPECT_EQ(K1Dlg(false)->k1tabname, QStringLiteral("K1"));
}
