// The starts by K-1 code that the quick-button panel and the code browser
// run: a text code arms the text tool, whose next click asks the text
// dialog (showing the code's height, style and text) and places the text;
// a line code whose type the map's catalogue lacks takes it from the line
// table.
#include "ui/MainFormFixture.h"
#include "ui/PaperEvents.h"
#include "support/ObjectsOf.h"

#include "document/Tlayer.h"
#include "document/Tltlist.h"
#include "document/Tstlist.h"
#include "document/io/Storage.h"
#include "document/objects/Tline.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/tables/ParadoxTable.h"
#include "ui/tables/K1.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/tools/TextTools.h"
#include "ui/picking/PickServices.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "ui/WindowHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>
#include <vector>

using namespace paper;

namespace {

class TextCodeButtonTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        separator = std::make_unique<SeparatorGuard>(QLatin1Char('.'));
    }
    void TearDown() override
    {
        ModalDialogRunner() = nullptr;
        MainFormTest::TearDown();
        separator.reset();
    }
    std::unique_ptr<SeparatorGuard> separator;
    // A fresh install: the shipped data and panel, no settings of its own.
    void Begin()
    {
        home->CopyShippedData();
        Start();
        MapModified = false;
    }
    // The quick-button panel's button with this hint.
    TSpeedButton* PanelButton(const QString& Hint) const
    {
        for (TSpeedButton* b : form->CustomButtons)
            if (b->toolTip() == Hint)
                return b;
        ADD_FAILURE() << "no panel button " << Hint.toStdString();
        return nullptr;
    }
    void Click(QPoint q, Qt::MouseButton b = Qt::LeftButton) { paper::Click(form->Paper, q, b); }
    // The text dialog answered by Answer (which presses a button), counting
    // its showings; any other dialog fails.
    int shown = 0;
    void AnswerTextDialog(const std::function<void(TTextDlg&)>& Answer)
    {
        ModalDialogRunner() = [this, Answer](QDialog& d) {
            auto* dlg = dynamic_cast<TTextDlg*>(&d);
            if (!dlg) {
                ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
                return int(mrCancel);
            }
            ++shown;
            Answer(*dlg);
            return dlg->result();
        };
    }
    QString Hint() const { return form->HintPanel->isVisible() ? form->HintPanel->text() : QString(); }
};

} // namespace

// The shipped "t" after the boundary mark's "s": the click no longer
// places a mark, it asks the text dialog with the code's height (2.5 mm at
// 1:500), and the text goes where was clicked, on the code's layer; the
// tool then places copies until the right button ends it.
TEST_F(TextCodeButtonTest, TextCodeButtonOfThePanelPlacesTheTextAtTheNextClick)
{
    Begin();
    ASSERT_EQ(MapViewport->Scale, 500);
    TSpeedButton* mark = PanelButton(QStringLiteral("Punkt graniczny stabilizowany"));
    TSpeedButton* text = PanelButton(QStringLiteral("Tekst dodatkowy mały"));
    ASSERT_TRUE(mark && text);
    mark->click();
    ASSERT_EQ(ToolMode, int(tmSymbol));
    // A size and style the code does not have, to see them replaced.
    TextDlg().TekstFont.Size = 28;
    TextDlg().TekstFont.Italic = true;
    TextDlg().TekstFont.Underline = true;
    TextDlg().UnderlineCB->setChecked(true);
    text->click();
    EXPECT_EQ(ToolMode, int(tmText));
    EXPECT_EQ(LayerNameByNumber(ActiveLayer), QStringLiteral("OPISY"));
    EXPECT_FALSE(Hint().isEmpty()) << "the armed tool says what the click does";

    AnswerTextDialog([](TTextDlg& d) {
        EXPECT_EQ(d.HeightCB->currentText(), QStringLiteral("2.5"));
        EXPECT_FALSE(d.ItalicTextCB->isChecked());
        EXPECT_FALSE(d.UnderlineCB->isChecked());
        d.TextEd->setText(QStringLiteral("Dz. 12/3"));
        d.OKBtn->click();
    });
    const std::size_t symbols = ObjectsOf<T_Symbol>().size();
    const QPoint at(200, 150);
    Click(at);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(ObjectsOf<T_Symbol>().size(), symbols) << "no boundary mark from the earlier tool";
    auto texts = ObjectsOf<T_Text>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Text, QStringLiteral("Dz. 12/3"));
    EXPECT_EQ(texts[0]->Font.Size, 10);
    EXPECT_FALSE(texts[0]->Font.Italic);
    EXPECT_FALSE(texts[0]->Font.Underline);
    EXPECT_DOUBLE_EQ(texts[0]->X, At(at).X);
    EXPECT_DOUBLE_EQ(texts[0]->Y, At(at).Y);
    EXPECT_EQ(LayerNameByNumber(texts[0]->LayerNumber), QStringLiteral("OPISY"));
    EXPECT_TRUE(MapModified);
    EXPECT_TRUE(Hint().isEmpty());

    // The next click places a copy without asking; the right button ends.
    Click(QPoint(300, 200));
    EXPECT_EQ(shown, 1);
    texts = ObjectsOf<T_Text>();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1]->Text, QStringLiteral("Dz. 12/3"));
    EXPECT_DOUBLE_EQ(texts[1]->X, At(QPoint(300, 200)).X);
    Click(QPoint(300, 250), Qt::RightButton);
    EXPECT_EQ(ToolMode, int(tmArrow));
    EXPECT_EQ(ObjectsOf<T_Text>().size(), 2u);
}

// The browser's "opis" on an oblique code ("Nazwa ulicy", style 8, "ul. ",
// 4.0 mm at 1:500): the first click asks and fixes the place, the second
// turns the text towards itself and places it.
TEST_F(TextCodeButtonTest, TextCodeButtonOfTheBrowserTurnsAnObliqueText)
{
    Begin();
    form->OpenSymbolTables(0);
    TK1Dlg& b = *K1Dlg(true);
    b.Kod->setText(QStringLiteral("ULICA"));
    b.KodExit();
    ASSERT_EQ(b.K1CB->currentText(), QStringLiteral("Nazwa ulicy"));
    b.TextBtn->click();
    EXPECT_EQ(ToolMode, int(tmTextRotate));
    AnswerTextDialog([](TTextDlg& d) {
        EXPECT_EQ(d.TextEd->text(), QStringLiteral("ul. "));
        EXPECT_EQ(d.HeightCB->currentText(), QStringLiteral("4.0"));
        d.Angle->setText(QStringLiteral("0"));
        d.TextEd->setText(d.TextEd->text() + QStringLiteral("Polna"));
        d.OKBtn->click();
    });
    const QPoint place(200, 200), towards(200, 100);
    Click(place);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(ObjectsOf<T_Text>().empty()) << "placed only by the turning click";
    Click(towards);
    EXPECT_EQ(shown, 1);
    const auto texts = ObjectsOf<T_Text>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Text, QStringLiteral("ul. Polna"));
    EXPECT_EQ(texts[0]->Font.Size, 16);
    EXPECT_DOUBLE_EQ(texts[0]->X, At(place).X);
    EXPECT_DOUBLE_EQ(texts[0]->Y, At(place).Y);
    // Straight up the screen: a quarter turn anticlockwise.
    EXPECT_NEAR(texts[0]->Angle, 90, 1e-6);
    EXPECT_EQ(LayerNameByNumber(texts[0]->LayerNumber), QStringLiteral("KOMUNIKACJA"));
    b.hide();
}

// Cancel leaves the tool waiting and asks again at the next click; OK with
// no text places nothing and says so; an underlined code keeps its
// underline through the dialog.
TEST_F(TextCodeButtonTest, TextCodeButtonCancelAndEmptyTextPlaceNothing)
{
    Begin();
    TextDlg().UnderlineCB->setChecked(false);
    StartTextByCode(QStringLiteral("12/3"), QString(), 25, 0, 0, 0, 2);
    ASSERT_EQ(ToolMode, int(tmText));
    AnswerTextDialog([](TTextDlg& d) { d.CancelBtn->click(); });
    Click(QPoint(150, 150));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(ObjectsOf<T_Text>().empty());
    EXPECT_EQ(ToolMode, int(tmText));

    AnswerTextDialog([](TTextDlg& d) {
        d.TextEd->setText(QStringLiteral("  "));
        d.OKBtn->click();
    });
    Click(QPoint(150, 150));
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(ObjectsOf<T_Text>().empty());
    EXPECT_TRUE(Hint().contains(QStringLiteral("Nie wpisano tekstu"))) << Hint().toStdString();
    EXPECT_EQ(ToolMode, int(tmText));

    AnswerTextDialog([](TTextDlg& d) {
        EXPECT_TRUE(d.UnderlineCB->isChecked());
        d.TextEd->setText(QStringLiteral("12/3"));
        d.OKBtn->click();
    });
    Click(QPoint(150, 150));
    const auto texts = ObjectsOf<T_Text>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0]->Font.Underline);
    EXPECT_FALSE(texts[0]->Font.Italic);

    // Before any text, the right button ends the tool without asking.
    StartTextByCode(QStringLiteral("x"), QString(), 25, 0, 0, 0, 0);
    Click(QPoint(150, 150), Qt::RightButton);
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(ToolMode, int(tmArrow));
}

// The shipped parcel-boundary button names line type 113 ("Granica działki
// ewidencyjnej"); a map whose catalogue lacks it (the shipped template's
// is empty) takes the type from the line table, draws the line with it
// and keeps the type in the saved file.
TEST_F(TextCodeButtonTest, ParcelBoundaryButtonDrawsLineType113FromTheLineTable)
{
    home->CopyShippedData();
    const QString map = home->File(QStringLiteral("pusta.tvd"));
    ASSERT_TRUE(QFile::copy(BinaryPath(QStringLiteral("bin/MAPY/mapa_zas.tvd")), map));
    Start({map});
    ASSERT_EQ(MapFileName, map);
    ASSERT_EQ(LineTypes->FindLineType(113), nullptr);

    // The table's own record, read straight from the table file.
    ParadoxTable table;
    ASSERT_TRUE(table.Open(LineTablesFolder(), form->LineTb.TableName));
    const int record = table.Locate(QStringLiteral("Code"), 113);
    ASSERT_GE(record, 0);
    const QString name = table.Value(record, QStringLiteral("Name")).toString();
    const QString desc = table.Value(record, QStringLiteral("Desc")).toString();
    EXPECT_EQ(name, QStringLiteral("Granica działki ewidencyjnej"));

    TSpeedButton* boundary = PanelButton(QStringLiteral("Granica działki ewidencyjnej"));
    ASSERT_NE(boundary, nullptr);
    boundary->click();
    EXPECT_EQ(ToolMode, int(tmLine));
    EXPECT_EQ(ActiveLineCode, 113);
    EXPECT_EQ(form->LineCb->currentText(), QStringLiteral("113"));
    const T_Line_Type* type = LineTypes->FindLineType(113);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->Name, name);
    EXPECT_EQ(type->Desc, desc);

    const std::size_t before = ObjectsOf<T_Line>().size();
    for (QPoint q : {QPoint(100, 100), QPoint(300, 100)})
        Click(q);
    const auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back()->LineCode, 113);
    SelectArrowTool();

    // Once in the catalogue, the button adds no second type of that code.
    const int types = LineTypes->Count();
    boundary->click();
    EXPECT_EQ(LineTypes->Count(), types);
    SelectArrowTool();

    ASSERT_TRUE(form->SaveItemClick());
    T_Map_Document saved;
    ASSERT_TRUE(ReadMapFile(map, saved));
    QString savedDesc;
    ASSERT_TRUE(saved.LineTypes->GetDescription(113, savedDesc));
    EXPECT_EQ(savedDesc, desc);
    EXPECT_EQ(saved.Objects->Count(), MapObjects->Count());
}

namespace {

QByteArray SavedQuickButtonMap(const QString& Path)
{
    QFile::remove(Path);
    if (!SaveMapFile(Path, MapFileVersion))
        return {};
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A quick button pressed and then resigned, with nothing placed: the layer
// and the catalogue type its start brought go again, the map saves as it
// did before, and the status bar does not say "Zmodyfikowany".
TEST_F(TextCodeButtonTest, QuickButtonResignedModifiedOnlyWhenChanged)
{
    home->CopyShippedData();
    const QString map = home->File(QStringLiteral("pusta.tvd"));
    ASSERT_TRUE(QFile::copy(BinaryPath(QStringLiteral("bin/MAPY/mapa_zas.tvd")), map));
    Start({map});
    ASSERT_EQ(MapFileName, map);
    const QByteArray before = SavedQuickButtonMap(home->File(QStringLiteral("przed.tvd")));
    ASSERT_FALSE(before.isEmpty());
    ASSERT_LT(FindOrAddLayer(QStringLiteral("OPISY"), false, 0), 0);

    const struct {
        const char* name;
        QString button;
        std::vector<QPoint> clicks; // on the map before leaving
        bool rightClickLeaves;      // else the pointer button
    } cases[] = {
        {"text, its dialog left by Escape, then the right button", QStringLiteral("Tekst dodatkowy mały"),
         {QPoint(200, 150)}, true},
        {"text, the right button at once", QStringLiteral("Tekst dodatkowy mały"), {}, true},
        {"boundary mark, the pointer", QStringLiteral("Punkt graniczny stabilizowany"), {}, false},
        {"parcel boundary with its line type, the pointer", QStringLiteral("Granica działki ewidencyjnej"), {},
         false},
        {"parcel boundary of a single vertex, the pointer", QStringLiteral("Granica działki ewidencyjnej"),
         {QPoint(100, 100)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapModified = false;
        form->UpdateModifiedPanel();
        const int layers = MapLayers->Count(), lineTypes = LineTypes->Count(), symbolTypes = SymbolTypes->Count();
        const int objects = MapObjects->Count();
        TSpeedButton* b = PanelButton(c.button);
        ASSERT_NE(b, nullptr);
        b->click();
        EXPECT_GT(MapLayers->Count(), layers) << "the start brings the code's layer";
        shown = 0;
        AnswerTextDialog([](TTextDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); });
        for (const QPoint q : c.clicks)
            Click(q);
        if (c.rightClickLeaves)
            Click(QPoint(250, 200), Qt::RightButton);
        else
            SelectArrowTool();
        EXPECT_EQ(ToolMode, int(tmArrow));
        EXPECT_EQ(MapObjects->Count(), objects);
        EXPECT_EQ(MapLayers->Count(), layers);
        EXPECT_EQ(LineTypes->Count(), lineTypes);
        EXPECT_EQ(SymbolTypes->Count(), symbolTypes);
        EXPECT_FALSE(MapModified);
        EXPECT_EQ(form->ModifiedPanel->text(), QString());
        EXPECT_EQ(form->LayerCombo->findText(QStringLiteral("OPISY")), -1);
        EXPECT_EQ(SavedQuickButtonMap(home->File(QStringLiteral("po.tvd"))), before);
    }
}

// What a quick button's start brought goes with the undo of the first
// object its tool placed: the map saves again as before the button.
TEST_F(TextCodeButtonTest, QuickButtonUndoOfTheFirstObjectTakesItsLayerToo)
{
    home->CopyShippedData();
    const QString map = home->File(QStringLiteral("pusta.tvd"));
    ASSERT_TRUE(QFile::copy(BinaryPath(QStringLiteral("bin/MAPY/mapa_zas.tvd")), map));
    Start({map});
    const QByteArray before = SavedQuickButtonMap(home->File(QStringLiteral("przed.tvd")));
    ASSERT_FALSE(before.isEmpty());

    const struct {
        const char* name;
        QString button;
        std::vector<QPoint> clicks;
    } cases[] = {
        {"text", QStringLiteral("Tekst dodatkowy mały"), {QPoint(200, 150)}},
        {"parcel boundary with its line type", QStringLiteral("Granica działki ewidencyjnej"),
         {QPoint(100, 100), QPoint(300, 100)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int layers = MapLayers->Count(), lineTypes = LineTypes->Count();
        const int objects = MapObjects->Count();
        TSpeedButton* b = PanelButton(c.button);
        ASSERT_NE(b, nullptr);
        b->click();
        AnswerTextDialog([](TTextDlg& d) {
            d.TextEd->setText(QStringLiteral("12/3"));
            d.OKBtn->click();
        });
        for (const QPoint q : c.clicks)
            Click(q);
        SelectArrowTool();
        ASSERT_EQ(MapObjects->Count(), objects + 1);
        EXPECT_GT(MapLayers->Count(), layers);
        EXPECT_TRUE(MapModified);

        form->UndoButtonClick();
        EXPECT_EQ(MapObjects->Count(), objects);
        EXPECT_EQ(MapLayers->Count(), layers);
        EXPECT_EQ(LineTypes->Count(), lineTypes);
        EXPECT_EQ(SavedQuickButtonMap(home->File(QStringLiteral("po.tvd"))), before);
    }
}
