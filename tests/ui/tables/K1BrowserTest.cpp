// The K-1 code browser over the shipped hint tables: finding codes, the
// group filter and the three starts with the sizes of the map scale.
#include "ui/MainFormFixture.h"

#include "document/Tlayer.h"
#include "document/Tstlist.h"
#include "document/render/View.h"
#include "ui/tables/K1.h"
#include "ui/tools/LineTool.h"
#include "ui/dialogs/SymbolDlg.h"
#include "ui/tools/SymbolTools.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class K1BrowserTest : public MainFormTest {
protected:
    void Begin()
    {
        home->CopyShippedData();
        Start();
        form->OpenSymbolTables(0);
        form->ValidateLines();
    }
    TK1Dlg& Browser() { return *K1Dlg(true); }
    // Sets fields of the home's hint record of that ID.
    void SetRecord(int ID, const ParadoxTable::Values& values)
    {
        ParadoxTable t;
        const QString path = K1TablePath(0);
        ASSERT_TRUE(t.Open(QFileInfo(path).absolutePath(), QFileInfo(path).fileName()));
        const int r = t.Locate(QStringLiteral("ID"), ID);
        ASSERT_GE(r, 0);
        ASSERT_GE(t.Update(r, values), 0) << qPrintable(t.ErrorText());
    }
    int LineCbIndex(int code) const
    {
        for (int i = 0; i < form->LineCb->count(); ++i) {
            if (form->LineCb->itemText(i).toInt() == code)
                return i;
        }
        return -1;
    }
};

} // namespace

TEST_F(K1BrowserTest, K1BrowserColumnOfTheScale)
{
    const struct {
        int scale, expected;
    } cases[] = {{100, 5}, {250, 5}, {500, 5}, {1000, 10}, {2000, 20}, {5000, 50}, {777, 5}, {10000, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(ValueForScale(c.scale, 5, 10, 20, 50), c.expected) << c.scale;
}

// Height and style of the text start: 0 is 2.5 mm (size 10), 18 is 1.8 mm
// (7.2, size 7); 1:250 reads the 1:500 column.
TEST_F(K1BrowserTest, K1BrowserTextStartSizeAndStyle)
{
    Begin();
    const struct {
        int scale, h500, h1000, style;
        int size;
        bool italic, underline;
    } cases[] = {
        {500, 0, 40, 0, 10, false, false}, {500, 18, 40, 1, 7, true, false}, {250, 18, 40, 2, 7, false, true},
        {1000, 18, 40, 3, 16, true, true}, {1000, 18, 0, 8, 10, false, false}, {5000, 18, 40, 9, 10, true, false},
    };
    for (const auto& c : cases) {
        MapViewport->Scale = c.scale;
        TextDlg().TekstFont.Italic = !c.italic;
        TextDlg().TekstFont.Underline = !c.underline;
        StartTextByCode(QStringLiteral("ul. Polna"), QString(), c.h500, c.h1000, 30, 0, c.style);
        EXPECT_EQ(TextDlg().TekstFont.Size, c.size) << c.scale << " " << c.h500;
        EXPECT_EQ(TextDlg().TekstFont.Italic, c.italic) << c.style;
        EXPECT_EQ(TextDlg().TekstFont.Underline, c.underline) << c.style;
        EXPECT_EQ(TextDlg().TextEd->text(), QStringLiteral("ul. Polna"));
    }
    // An empty text leaves the dialog's text as it was.
    StartTextByCode(QString(), QString(), 0, 0, 0, 0, 0);
    EXPECT_EQ(TextDlg().TextEd->text(), QStringLiteral("ul. Polna"));
}

// The line start arms mode 5 with the line code and the width of the scale;
// a width that is none of the program's keeps the current one, and a line
// code the list lacks falls back to the numeric code.
TEST_F(K1BrowserTest, K1BrowserLineStartArmsTheLineTool)
{
    Begin();
    ASSERT_GE(LineCbIndex(1102), 0);
    ASSERT_GE(LineCbIndex(113), 0);
    MapViewport->Scale = 1000;
    StartLineByCode(1102, QStringLiteral("601"), 25, 35, 18, 13, QString());
    EXPECT_EQ(ToolMode, int(tmLine));
    EXPECT_EQ(ActiveLineCode, 1102);
    EXPECT_EQ(form->LineCb->currentIndex(), LineCbIndex(1102));
    EXPECT_DOUBLE_EQ(ActiveWidth, 3.5);
    EXPECT_EQ(form->WidthCb->currentIndex(), 3);

    SelectArrowTool();
    StartLineByCode(99999, QStringLiteral("113"), 25, 33, 18, 13, QString());
    EXPECT_EQ(ToolMode, int(tmLine));
    EXPECT_EQ(ActiveLineCode, 113);
    EXPECT_DOUBLE_EQ(ActiveWidth, 3.5) << "33 is no width of the list";
    EXPECT_EQ(form->WidthCb->currentIndex(), 3);

    // 1:250 reads the 1:500 column; a numeric code that is no number reads
    // as 0, the plain line.
    MapViewport->Scale = 250;
    StartLineByCode(99999, QStringLiteral("nic"), 13, 35, 18, 13, QString());
    EXPECT_EQ(ActiveLineCode, 0);
    EXPECT_EQ(form->LineCb->currentIndex(), LineCbIndex(0));
    EXPECT_DOUBLE_EQ(ActiveWidth, 1.3);
}

// The symbol start arms mode 3 with the code found and no dialog; a code
// the catalogue lacks under both names starts nothing.
TEST_F(K1BrowserTest, K1BrowserSymbolStartArmsTheSymbolTool)
{
    Begin();
    ASSERT_GT(SymbolTypes->Count(), 100);
    StartSymbolByCode(QStringLiteral("607"), QStringLiteral("HYDR_N"), QString());
    EXPECT_EQ(ToolMode, int(tmSymbol));
    EXPECT_TRUE(MSymbolGlob.NoDialog);
    EXPECT_EQ(SymbolDlg().CodeEd->currentText(), QStringLiteral("607"));
    // The letter code when the numeric one is not a symbol.
    StartSymbolByCode(QString(), QStringLiteral("PNN"), QString());
    EXPECT_EQ(SymbolDlg().CodeEd->currentText(), QStringLiteral("PNN"));

    SelectArrowTool();
    prompt.ExpectMessage(QStringLiteral("Brak symbolu o kodzie A | B"));
    StartSymbolByCode(QStringLiteral("A"), QStringLiteral("B"), QString());
    EXPECT_EQ(ToolMode, int(tmArrow));
}

// Typed codes: the letter code in any case, the numeric one as typed.
TEST_F(K1BrowserTest, K1BrowserFindsTypedCodes)
{
    Begin();
    TK1Dlg& b = Browser();
    ASSERT_EQ(b.GrupaCB->itemText(0), QStringLiteral("WSZYSTKIE"));
    const struct {
        const char* typed;
        const char* group;
        const char* description;
    } found[] = {
        {"bud_m", "Budynki", "Budynek mieszkalny"},
        {"Hydr_N", "Sieć wodociągowa", "Hydrant nadziemny"},
        {"662", "Sieć gazowa", "Gazociąg średniego ciśnienia"},
        {"pnn", "Obiekty terenowe", "Pomnik"},
    };
    for (const auto& f : found) {
        b.Kod->setText(QString::fromUtf8(f.typed));
        b.KodExit();
        EXPECT_EQ(b.GrupaCB->currentText(), QString::fromUtf8(f.group)) << f.typed;
        EXPECT_EQ(b.K1CB->currentText(), QString::fromUtf8(f.description)) << f.typed;
        TK1Record r;
        ASSERT_TRUE(b.CurrentRecord(r));
        EXPECT_EQ(r.Opis, QString::fromUtf8(f.description));
        EXPECT_TRUE(b.Kod->text().isEmpty());
    }
    for (const char* missing : {"66", "0662", "xyz"}) {
        const QString typed = QString::fromLatin1(missing);
        prompt.ExpectMessage(QStringLiteral("Nie znaleziono kodu ") + typed.toUpper());
        b.Kod->setText(typed);
        b.KodExit();
        EXPECT_EQ(b.K1CB->currentText(), QStringLiteral("Pomnik")) << "the window stays as it was";
    }
}

// The group lists its own codes, "WSZYSTKIE" all; the filter reads the
// table the browser opened even when the configuration names the other
// family meanwhile.
TEST_F(K1BrowserTest, K1BrowserGroupFilterReadsItsOwnTable)
{
    Begin();
    TK1Dlg& b = Browser();
    const int all = b.K1CB->count();
    EXPECT_EQ(all, b.K1.Table().RecordCount());
    b.GrupaCB->setCurrentIndex(b.GrupaCB->findText(QStringLiteral("Sieć gazowa")));
    ASSERT_GT(b.K1CB->count(), 3);
    EXPECT_LT(b.K1CB->count(), all);
    for (int i = 0; i < b.K1.RecordCount(); ++i)
        EXPECT_EQ(b.K1.Table().Value(b.K1.RowRecord(i), QStringLiteral("Grupa")).toString(),
                  QStringLiteral("Sieć gazowa"));
    Cfg.TabelaSymboli = 1;
    b.GrupaCB->setCurrentIndex(0);
    b.GrupaCB->setCurrentIndex(b.GrupaCB->findText(QStringLiteral("Budynki")));
    EXPECT_GT(b.K1CB->count(), 5) << "the K-1 group of the table opened";
    EXPECT_EQ(b.k1tabname, QStringLiteral("K1"));
    b.GrupaCB->setCurrentIndex(0);
    EXPECT_EQ(b.K1CB->count(), all);
}

// The browser's buttons: the colour and layer of the record, the code the
// symbol tool then gives to snapped points, cleared when the window closes.
TEST_F(K1BrowserTest, K1BrowserButtonsStartWithLayerAndColour)
{
    Begin();
    TK1Dlg& b = Browser();
    b.show();
    b.Kod->setText(QStringLiteral("HYDR_N"));
    b.KodExit();
    b.SymbolBtn->click();
    EXPECT_EQ(ToolMode, int(tmSymbol));
    EXPECT_EQ(ActiveColor, TColor(0 + 0 * 256 + 255 * 65536));
    EXPECT_EQ(LayerNameByNumber(ActiveLayer), QStringLiteral("WODOCIAGI"));
    EXPECT_EQ(K1BrowserSymbolCode(), QStringLiteral("607"));
    EXPECT_TRUE(b.CurrentLineCode.isEmpty());

    b.Kod->setText(QStringLiteral("k_desz"));
    b.KodExit();
    b.LineBtn->click();
    EXPECT_EQ(ToolMode, int(tmLine));
    EXPECT_EQ(ActiveLineCode, 1103);
    EXPECT_EQ(ActiveColor, TColor(128 + 64 * 256));
    EXPECT_EQ(b.CurrentLineCode, QStringLiteral("623"));
    EXPECT_TRUE(K1BrowserSymbolCode().isEmpty());
    b.close();
    EXPECT_TRUE(b.CurrentLineCode.isEmpty());
}

// A locked or hidden layer is warned about, and the start goes on (the
// layer panel then gives a hidden layer's place to the shown one before).
TEST_F(K1BrowserTest, K1BrowserWarnsOfLockedAndHiddenLayers)
{
    Begin();
    const int number = FindOrAddLayer(QStringLiteral("ZAMKNIETA"), true, TColor(255));
    ASSERT_GE(number, 0);
    T_Layer* layer = LayerByNumber(unsigned(number));
    layer->Freezed = true;
    prompt.ExpectMessage(QStringLiteral("Próba wstawienia na warstwę zablokowaną dla edycji!:  ZAMKNIETA"));
    MapModified = false;
    StartSymbolByCode(QStringLiteral("607"), QString(), QStringLiteral("ZAMKNIETA"));
    EXPECT_EQ(ActiveLayer, unsigned(number));
    // Only what the tool then places changes the map.
    EXPECT_FALSE(MapModified);
    EXPECT_EQ(ToolMode, int(tmSymbol));

    layer->Hide();
    SelectArrowTool();
    prompt.ExpectMessage(QStringLiteral("Próba wstawienia na warstwę zablokowaną dla edycji!:  ZAMKNIETA"))
        .ExpectMessage(QStringLiteral("Próba wstawienia na warstwę ukrytą!:  ZAMKNIETA"));
    StartLineByCode(1102, QString(), 13, 13, 13, 13, QStringLiteral("ZAMKNIETA"));
    EXPECT_EQ(ToolMode, int(tmLine));
}

// A colour that is not three numbers says so and starts nothing.
TEST_F(K1BrowserTest, K1BrowserBadColourStartsNothing)
{
    home->CopyShippedData();
    SetRecord(94, {{QStringLiteral("Kolor"), QStringLiteral("niebieski")}});
    Begin();
    TK1Dlg& b = Browser();
    ASSERT_TRUE(b.ShowRecordID(94));
    const TColor before = ActiveColor;
    const unsigned layer = ActiveLayer;
    prompt.ExpectMessage(QStringLiteral("niebieski"));
    b.SymbolBtn->click();
    EXPECT_EQ(ToolMode, int(tmArrow));
    EXPECT_EQ(ActiveColor, before);
    EXPECT_EQ(ActiveLayer, layer);

    const struct {
        const char* text;
        bool ok;
        TColor colour;
    } cases[] = {{"1 2 3", true, 1 + 2 * 256 + 3 * 65536}, {"1,2,3", true, 1 + 2 * 256 + 3 * 65536},
                 {"256 0 0", true, 0},                      {"1 2", false, 0},
                 {"1 2 3 4", false, 0},                     {"a b c", false, 0}};
    for (const auto& c : cases) {
        TColor colour = 77;
        EXPECT_EQ(ParseK1Colour(QString::fromLatin1(c.text), colour), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(colour, c.colour) << c.text;
        }
    }
}

// Editing keys typed into the browser's code box stay with the box.
TEST_F(K1BrowserTest, K1BrowserEditingKeysStayInTheCodeBox)
{
    Begin();
    TK1Dlg& b = Browser();
    b.show();
    QApplication::setActiveWindow(&b);
    b.Kod->setText(QStringLiteral("abc"));
    b.Kod->setFocus();
    b.Kod->setCursorPosition(0);
    QTest::keyClick(b.Kod, Qt::Key_Delete);
    EXPECT_EQ(b.Kod->text(), QStringLiteral("bc"));
    QTest::keyClick(b.Kod, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(b.Kod->selectedText(), QStringLiteral("bc"));
    b.Kod->clear();
    b.hide();
}

// Without its table the browser opens empty, saying why; made hidden by the
// map dialog it says nothing.
TEST_F(K1BrowserTest, K1BrowserWithoutItsTable)
{
    Start();
    K1BrowserOpenTables(0, true);
    ASSERT_NE(K1Dlg(false), nullptr);
    EXPECT_FALSE(K1Dlg(false)->K1.Active());
    prompt.ExpectMessage(QStringLiteral("k1"));
    form->KodBtnClick();
    EXPECT_TRUE(K1Dlg(false)->isVisible());
    EXPECT_EQ(K1Dlg(false)->K1CB->count(), 0);
    K1Dlg(false)->SymbolBtn->click();
    EXPECT_EQ(ToolMode, int(tmArrow));
    K1Dlg(false)->hide();
}

// The code list drops down two and a half times as wide as its box.
TEST_F(K1BrowserTest, K1BrowserCodeListDropsDownWide)
{
    Begin();
    TK1Dlg& b = Browser();
    b.show();
    b.K1CB->setFixedWidth(200);
    ASSERT_GT(b.K1CB->count(), 0);
    b.K1CB->showPopup();
    QWidget* popup = b.K1CB->view()->window();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_GE(popup->width(), 500);
    EXPECT_LE(popup->width(), 520);
    b.K1CB->hidePopup();
}
