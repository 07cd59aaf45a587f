// The commands of the Calculations, Topology, Raster and About menus that
// the main window does itself: translation, symbol code and layer change,
// the image operations' questions, the scanner check and the symbol test
// sheet.
#include "ui/MainFormFixture.h"

#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/objects/Tsymbol.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "raster/Bitmap.h"
#include "raster/Scanner.h"
#include "raster/TBmap.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/Picklay.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/WindowHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <vector>

namespace {

class CalcMenu : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        Start();
        RegisterRasterMaker();
        MapModified = false;
    }
    void TearDown() override
    {
        ModalDialogRunner() = nullptr;
        ScannerProbe() = SaneScannerCount;
        FreePickLayerDlg();
        MainFormTest::TearDown();
    }

    // The two-value dialog answered with the texts, or cancelled; the texts
    // it was offered are kept.
    void AnswerTwo(const QString& A, const QString& B, bool Ok = true)
    {
        ModalDialogRunner() = [this, A, B, Ok](QDialog& d) {
            TGetTwoStringsDlg& two = GetTwoStringsDlg();
            EXPECT_EQ(&d, static_cast<QDialog*>(&two));
            offered = {two.windowTitle(), two.Edit1->text(), two.Edit2->text()};
            two.Edit1->setText(A);
            two.Edit2->setText(B);
            (Ok ? two.OkBtn : two.CancelBtn)->click();
            return d.result();
        };
    }

    T_Symbol* AddSymbol(double X, double Y, const QString& Code, unsigned Layer = 0, bool Selected = false)
    {
        auto* s = new T_Symbol(QString(), X, Y, 0, 0, Code, Layer, clBlack);
        s->Selected = Selected;
        MapObjects->Add(s);
        return s;
    }

    void Click(const char* Item) { form->Menus->Click(QLatin1String(Item)); }

    // Undo puts copies back, not necessarily where the objects stood: the
    // map's state as sorted values.
    static std::vector<double> Xs()
    {
        std::vector<double> out;
        for (T_Node* n : *MapObjects)
            out.push_back(n->X);
        std::sort(out.begin(), out.end());
        return out;
    }
    static int WithCode(const QString& Code)
    {
        int n = 0;
        for (T_Node* node : *MapObjects)
            if (auto* s = dynamic_cast<T_Symbol*>(node))
                n += s->Code == Code;
        return n;
    }

    QStringList offered;
};

} // namespace

// The values are read leniently: a comma is the decimal sign.
TEST_F(CalcMenu, TranslationMovesTheMapOrTheSelectionInOneUndoStep)
{
    T_Symbol* a = AddSymbol(10, 20, QStringLiteral("A"), 0, true);
    T_Symbol* b = AddSymbol(30, 40, QStringLiteral("A"));
    UndoList->Clear();
    MapModified = false;
    AnswerTwo(QStringLiteral("1,5"), QStringLiteral("-2"));
    Click("TranslationMm");
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Przesunięcie mapy"), QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_DOUBLE_EQ(a->X, 11.5);
    EXPECT_DOUBLE_EQ(a->Y, 18);
    EXPECT_DOUBLE_EQ(b->X, 31.5);
    EXPECT_DOUBLE_EQ(b->Y, 38);
    EXPECT_TRUE(MapModified);

    AnswerTwo(QStringLiteral(" 2 "), QStringLiteral("x"));
    Click("TranslateSelectedMn");
    EXPECT_EQ(offered.mid(1), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_DOUBLE_EQ(a->X, 13.5);
    EXPECT_DOUBLE_EQ(a->Y, 18);
    EXPECT_DOUBLE_EQ(b->X, 31.5);

    UndoList->Undo();
    EXPECT_EQ(Xs(), (std::vector<double>{11.5, 31.5}));
    UndoList->Undo();
    EXPECT_EQ(Xs(), (std::vector<double>{10, 30}));
}

TEST_F(CalcMenu, TranslationOfAnEmptySelectionSaysSoAndMarksNothing)
{
    T_Symbol* a = AddSymbol(10, 20, QStringLiteral("A"));
    UndoList->Clear();
    MapModified = false;
    prompt.ExpectMessage(QStringLiteral("Nie zaznaczono żadnych obiektów na rysunku"));
    AnswerTwo(QStringLiteral("1"), QStringLiteral("1"));
    Click("TranslateSelectedMn");
    EXPECT_DOUBLE_EQ(a->X, 10);
    EXPECT_FALSE(MapModified);
    EXPECT_FALSE(UndoList->CanUndo());

    // Cancel changes nothing at all.
    MapModified = false;
    AnswerTwo(QStringLiteral("1"), QStringLiteral("1"), false);
    Click("TranslationMm");
    EXPECT_DOUBLE_EQ(a->X, 10);
    EXPECT_FALSE(MapModified);
}

TEST_F(CalcMenu, SymbolCodeChangeCutsTheCodeAndOneUndoRestores)
{
    const int hidden = FindOrAddLayer(QStringLiteral("ukryta"), true, clBlack);
    LayerByNumber(unsigned(hidden))->Hide();
    T_Symbol* a = AddSymbol(10, 20, QStringLiteral("A"));
    T_Symbol* b = AddSymbol(10, 30, QStringLiteral("A"), unsigned(hidden));
    T_Symbol* c = AddSymbol(10, 40, QStringLiteral("AB"));
    UndoList->Clear();
    MapModified = false;
    const QString code(200, QLatin1Char('k'));
    AnswerTwo(QStringLiteral("A"), code);
    Click("Zmiabakodusymboli1");
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Grupowa zamiana symboli"), QString(), QString()}));
    EXPECT_EQ(a->Code, code.left(128));
    EXPECT_EQ(b->Code, code.left(128));
    EXPECT_EQ(c->Code, QStringLiteral("AB"));
    EXPECT_TRUE(MapModified);
    UndoList->Undo();
    EXPECT_EQ(WithCode(QStringLiteral("A")), 2);
    EXPECT_EQ(WithCode(QStringLiteral("AB")), 1);
    EXPECT_FALSE(UndoList->CanUndo());
}

// With and without the attribute box: the layer always, the layer's colour
// and line attributes only with it; one undo step; the map modified.
TEST_F(CalcMenu, LayerChangeWithAndWithoutItsBoxThenUndo)
{
    MapLayers->Add(new T_Layer(3, QStringLiteral("Drogi"), RGBColor(255, 0, 0), 5, 2.5, 0, false));
    for (const bool box : {false, true}) {
        SCOPED_TRACE(box);
        MapObjects->RemoveList();
        T_Symbol* s = AddSymbol(10, 20, QStringLiteral("A"), 0, true);
        auto* line = new T_Line(0, 0, 0, clBlack, 1, 0.3);
        line->Selected = true;
        const TColor brush = line->BrushColor;
        MapObjects->Add(line);
        T_Symbol* other = AddSymbol(10, 30, QStringLiteral("A"));
        UndoList->Clear();
        MapModified = false;
        bool boxShown = false;
        ModalDialogRunner() = [&](QDialog& d) {
            TPickLayerDlg& p = PickLayerDlg();
            EXPECT_EQ(&d, static_cast<QDialog*>(&p));
            boxShown = !p.AttrBox->isHidden();
            p.Attrib->setChecked(box);
            p.Name->setText(QStringLiteral("Drogi"));
            p.OKBtn->click();
            return d.result();
        };
        form->SthSelected(true);
        form->ChangeLayerBtn->click();
        EXPECT_TRUE(boxShown);
        EXPECT_TRUE(PickLayerDlg().AttrBox->isHidden());
        EXPECT_EQ(s->LayerNumber, 3u);
        EXPECT_EQ(line->LayerNumber, 3u);
        EXPECT_EQ(other->LayerNumber, 0u);
        EXPECT_EQ(s->Color(), box ? RGBColor(255, 0, 0) : clBlack);
        EXPECT_EQ(line->LineCode, box ? 5 : 1);
        EXPECT_DOUBLE_EQ(line->Width, box ? 2.5 : 0.3);
        EXPECT_EQ(line->BrushColor, box ? RGBColor(255, 0, 0) : brush);
        EXPECT_TRUE(MapModified);
        UndoList->Undo();
        EXPECT_FALSE(UndoList->CanUndo());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(MapObjects->GetItems(i)->LayerNumber, 0u);
            EXPECT_EQ(MapObjects->GetItems(i)->Color(), clBlack);
        }
        for (T_Node* n : *MapObjects) {
            if (auto* l = dynamic_cast<T_Line*>(n)) {
                EXPECT_EQ(l->LineCode, 1);
            }
        }
    }
}

TEST_F(CalcMenu, LayerChangeWithNothingSelectedAsksNothing)
{
    AddSymbol(10, 20, QStringLiteral("A"));
    MapModified = false;
    ModalDialogRunner() = [](QDialog&) {
        ADD_FAILURE() << "no dialog expected";
        return int(QDialog::Rejected);
    };
    prompt.ExpectMessage(QStringLiteral("Najpierw zaznacz obiekty, którym chcesz zmienić warstwę"));
    Click("Zmianawarstwy1");
    EXPECT_FALSE(MapModified);
}

// Moved to a hidden layer, the objects leave the screen at once.
TEST_F(CalcMenu, LayerChangeToAHiddenLayerHidesTheObjects)
{
    MapLayers->Add(new T_Layer(4, QStringLiteral("Ukryta"), clBlack, 0, 1, 0, false));
    LayerByNumber(4)->Hide();
    auto* line = new T_Line(0, 0, 0, RGBColor(255, 0, 0), 1, 5);
    line->AddPoint(0, 0);
    line->AddPoint(100, 100);
    MapObjects->Add(line);
    form->ZoomAllObjectsBtnClick();
    QApplication::processEvents();
    const auto redPixels = [this] {
        const QImage picture = form->Paper->Picture.convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                n += (picture.pixel(x, y) & 0xffffff) == 0xff0000;
        return n;
    };
    ASSERT_GT(redPixels(), 20);
    line->Selected = true;
    form->SthSelected(true);
    ModalDialogRunner() = [](QDialog& d) {
        PickLayerDlg().Name->setText(QStringLiteral("Ukryta"));
        PickLayerDlg().OKBtn->click();
        return d.result();
    };
    Click("PrzeniesPopupMN");
    EXPECT_EQ(line->LayerNumber, 4u);
    EXPECT_EQ(redPixels(), 0);
}

// The symbol test sheet at 1:500: 8 m apart, twelve to a row running east,
// the rows following south; one undo step takes them all away.
TEST_F(CalcMenu, SymbolSheetAtFiveHundredPlacesRowsOfTwelve)
{
    for (int i = 0; i < 14; ++i)
        SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("S%1").arg(i), QStringLiteral("s"), QString(), false, 0));
    MapViewport->Scale = 500;
    UndoList->Clear();
    Click("Testsymboli1");
    ASSERT_EQ(MapObjects->Count(), 14);
    for (int i = 0; i < 14; ++i) {
        const auto* s = static_cast<const T_Symbol*>(MapObjects->GetItems(i));
        EXPECT_EQ(s->Code, QStringLiteral("S%1").arg(i));
        EXPECT_DOUBLE_EQ(s->X, -8.0 * (i / 12)) << i;
        EXPECT_DOUBLE_EQ(s->Y, 8.0 * (i % 12)) << i;
    }
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 0);
}

TEST_F(CalcMenu, SymbolSheetScannerProbeReportingNoneSaysSo)
{
    int probes = 0, found = 0;
    ScannerProbe() = [&] {
        ++probes;
        return found;
    };
    prompt.ExpectMessage(QStringLiteral("Brak skanera zainstalowanego na tym komputerze"));
    Click("Scan1");
    EXPECT_EQ(probes, 1);
    // A scanner found is known from then on.
    found = 1;
    Click("Scan1");
    Click("Scan1");
    EXPECT_EQ(probes, 2);
}

// The raster commands' questions: nothing is erased or changed by a value
// that cannot be used.
TEST_F(CalcMenu, RasterOpsMenuRefusesUnusableValuesBeforeTouchingTheRaster)
{
    auto* picture = new TBitmap;
    ASSERT_TRUE(picture->Create(4, 2, 24));
    for (int x = 0; x < 4; ++x)
        picture->SetRawPixel(x, 0, 0xe4e4e4);
    auto* raster = new T_BitMap(100, 200, 2, 4, picture, 0, clWhite);
    MapObjects->Add(raster);
    MapModified = false;
    prompt.ExpectInput(QStringLiteral("Podaj Gamma (0.1 - 7.0)"), QStringLiteral("9"));
    prompt.ExpectMessage(QStringLiteral("0.1 - 7.0"));
    prompt.ExpectInput(QStringLiteral("Kąt obrotu (stopnie)"), QStringLiteral("pół"));
    prompt.ExpectMessage(QStringLiteral("„pół” nie jest liczbą"));
    prompt.ExpectInput(QStringLiteral("Zmiania jasności o: (+/- %)"), QStringLiteral("10"), false);
    Click("Gamma1");
    Click("Arbitrary1");
    Click("Brightness1");
    EXPECT_EQ(raster->Bitmap(), picture);
    EXPECT_FALSE(MapModified);

    // The contrast items share one handler and go opposite ways.
    Click("ZwiekszKontrast");
    EXPECT_EQ(raster->Bitmap()->RawPixel(0, 0), 0xfdfdfdu); // 128 + 100 x 1.25
    Click("ZmniejszKontranst");
    EXPECT_EQ(raster->Bitmap()->RawPixel(0, 0), 0xe4e4e4u);
    EXPECT_TRUE(MapModified);
    Click("N90Degrees1");
    EXPECT_EQ(raster->Wys, 4);
    EXPECT_EQ(raster->Szer, 2);
    EXPECT_EQ(raster->Bitmap()->Width(), 2);
}

TEST_F(CalcMenu, BrightnessWithNoRasterDoesNothing)
{
    prompt.ExpectInput(QStringLiteral("Zmiania jasności o: (+/- %)"), QStringLiteral("10"));
    Click("Brightness1");
    EXPECT_FALSE(MapModified);
}

namespace {
using TopologyMenu = CalcMenu;
}

// The layer intersection names a missing second layer and asks no target;
// a cancelled target adds no layer.
TEST_F(TopologyMenu, LayerIntersectionStopsAtAMissingLayerOrACancelledTarget)
{
    MapLayers->Add(new T_Layer(1, QStringLiteral("A"), clBlack, 0, 1, 0, false));
    const int layers = MapLayers->Count();
    AnswerTwo(QStringLiteral("A"), QStringLiteral("brak"));
    prompt.ExpectMessage(QStringLiteral("Nie ma warstwy [brak]"));
    Click("Przeciciewarstw1");
    AnswerTwo(QStringLiteral("A"), QStringLiteral("A"));
    prompt.ExpectInput(QStringLiteral("Rezultat zapisać na warstwie:"), QStringLiteral("wynik"), false);
    Click("Przeciciewarstw1");
    EXPECT_EQ(MapLayers->Count(), layers);
}

namespace {

// A closed square on the layer, added without marking the map changed.
T_Line* ClosedSquare(double X, double Y, double Side, unsigned Layer, const QString& Name = QString())
{
    auto* l = new T_Line(X, Y, Layer, clBlack, 0, 1.3);
    for (auto [dx, dy] : {std::pair{0.0, 0.0}, {Side, 0.0}, {Side, Side}, {0.0, Side}, {0.0, 0.0}})
        l->AddPoint(X + dx, Y + dy);
    l->SetExtends();
    l->Name = Name;
    MapObjects->Add(l);
    return l;
}

QString HintShown()
{
    return MainForm->HintPanel->isVisible() ? MainForm->HintPanel->text() : QString();
}

} // namespace

// The layer intersection that finds no common part (outlines apart, or a
// layer without closed lines) says so on the hint panel; one that finds
// a part adds it and leaves the panel empty.
TEST_F(TopologyMenu, LayerIntersectionSaysNothingFound)
{
    MapLayers->Add(new T_Layer(1, QStringLiteral("A"), clBlack, 0, 1, 0, false));
    MapLayers->Add(new T_Layer(2, QStringLiteral("B"), clBlack, 0, 1, 0, false));
    MapLayers->Add(new T_Layer(3, QStringLiteral("C"), clBlack, 0, 1, 0, false));
    ClosedSquare(0, 0, 10, 1);
    ClosedSquare(100, 100, 10, 2);
    const int objects = MapObjects->Count();
    const struct {
        const char *a, *b;
        bool found;
    } cases[] = {{"A", "B", false}, {"A", "C", false}, {"A", "A", false}, {"A", "B", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b + (c.found ? " found" : ""));
        if (c.found)
            ClosedSquare(5, 5, 10, 2);
        const int before = MapObjects->Count();
        AnswerTwo(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        prompt.ExpectInput(QStringLiteral("Rezultat zapisać na warstwie:"), QStringLiteral("wynik"));
        Click("Przeciciewarstw1");
        if (c.found) {
            EXPECT_EQ(MapObjects->Count(), before + 1);
            EXPECT_TRUE(HintShown().isEmpty()) << HintShown().toStdString();
        } else {
            EXPECT_EQ(MapObjects->Count(), objects);
            EXPECT_EQ(HintShown(), QStringLiteral("Nie znaleziono części wspólnych zamkniętych linii warstw [")
                                       + QString::fromLatin1(c.a) + QStringLiteral("] i [")
                                       + QString::fromLatin1(c.b) + QStringLiteral("]"));
        }
    }
}

// "Numery działek na mapę" with no closed line that has a number (an open
// numbered line and an unnumbered parcel do not count) says so and adds
// nothing; a numbered parcel gets its number and clears the panel.
TEST_F(TopologyMenu, ParcelNumbersSaysNothingFound)
{
    auto* open = new T_Line(0, 0, 0, clBlack, 0, 1.3);
    open->AddPoint(0, 0);
    open->AddPoint(10, 10);
    open->SetExtends();
    open->Name = QStringLiteral("7");
    MapObjects->Add(open);
    T_Line* parcel = ClosedSquare(20, 20, 10, 0);
    MapModified = false;
    const int objects = MapObjects->Count();
    for (auto answer : {UserPrompt::Answer::Yes, UserPrompt::Answer::No}) {
        prompt.ExpectYesNoCancel(QStringLiteral("Czy wpisać też powierzchnie działek?"), answer);
        Click("Zanumerowaniedziaek1");
        EXPECT_EQ(MapObjects->Count(), objects);
        EXPECT_EQ(HintShown(), QStringLiteral("Nie znaleziono działek z numerem (zamkniętych linii z nazwą)"));
        EXPECT_FALSE(MapModified);
    }
    parcel->Name = QStringLiteral("12/3");
    prompt.ExpectYesNoCancel(QStringLiteral("Czy wpisać też powierzchnie działek?"), UserPrompt::Answer::No);
    Click("Zanumerowaniedziaek1");
    EXPECT_EQ(MapObjects->Count(), objects + 1);
    EXPECT_TRUE(HintShown().isEmpty());
}

// A command that starts clears what an earlier one said in the hint panel;
// a command that has something to say says it after that.
TEST_F(CalcMenu, CommandStartClearsTheHintPanel)
{
    const QString old = QStringLiteral("Nie znaleziono obiektów");
    SetHintPanelText(old);
    ASSERT_TRUE(form->HintPanel->isVisibleTo(form.get()));
    AnswerTwo(QStringLiteral("A"), QStringLiteral("B"), false);
    Click("Zmiabakodusymboli1");
    EXPECT_EQ(form->HintPanel->text(), QString());
    EXPECT_FALSE(form->HintPanel->isVisibleTo(form.get()));

    SetHintPanelText(old);
    prompt.ExpectMessage(QStringLiteral("Najpierw zaznacz obiekty, którym"));
    Click("Zmianawarstwy1");
    EXPECT_EQ(form->HintPanel->text(), QString());

    // What the command itself says stays.
    SetHintPanelText(old);
    form->Menus->SetHandler(QStringLiteral("Zmiabakodusymboli1Click"), [] { SetHintPanelText(QStringLiteral("nowy")); });
    Click("Zmiabakodusymboli1");
    EXPECT_EQ(form->HintPanel->text(), QStringLiteral("nowy"));
}
