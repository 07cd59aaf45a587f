/*
 * Drives the options dialog through its whole cycle: FormShow fills the controls from Cfg, a test
 * edits them, and OKBtnClick checks them and writes Cfg back. Most tests call these steps directly
 * on the one dialog returned by EnvDlg(); those about cancelling, the working view and the
 * settings file go through a modal runner instead. Cfg is shared by all of this, so a test sets
 * the fields it depends on before the dialog is filled. Expected messages, fonts and colours are
 * queued in prompt and used up by the dialog's questions.
 */
#include "ui/MainFormFixture.h"

#include "document/Settings.h"
#include "document/Tstlist.h"
#include "document/render/View.h"
#include "platform/AppPaths.h"
#include "ui/commands/MapCommands.h"
#include "ui/dialogs/Env_dlg.h"
#include "ui/ModalDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <functional>

namespace {

class OptionsTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // Created after the base set-up and released only after the base tear-down, so it is still
        // in place while the main form is being taken down.
        scopedPrompt = std::make_unique<ScopedPrompt>(prompt);
    }
    void TearDown() override
    {
        ModalDialogRunner() = nullptr;
        // The loader is a static member, so a loader set by one test would otherwise serve the
        // tables of the next.
        T_Symbol_Type_List::TableLoader = nullptr;
        FreeMapDialogs();
        MainFormTest::TearDown();
        scopedPrompt.reset();
    }
    TEnvDlg& Dlg()
    {
        // The same dialog is used again and again, so FormShow is what discards the edits left by
        // an earlier round. Cfg must be set before this call; later changes to it would not reach
        // the controls.
        TEnvDlg& d = EnvDlg();
        d.FormShow();
        return d;
    }
    // The page a control sits on.
    static int PageOf(TEnvDlg& d, QWidget* w)
    {
        // Controls may sit inside group boxes, so the page is found by ancestry and not by direct
        // parent. The result -1 matches no expected page.
        for (int i = 0; i < d.TabbedNotebook->count(); ++i)
            if (d.TabbedNotebook->widget(i)->isAncestorOf(w))
                return i;
        return -1;
    }
    // Cfg as the settings file keeps it: equal texts, equal Cfg.
    QByteArray CfgText()
    {
        // Writing the settings out turns the comparison of Cfg into a comparison of two texts,
        // without listing its fields in the test.
        EXPECT_TRUE(SaveSettings());
        QFile f(AppPaths::SettingsFile());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    std::unique_ptr<ScopedPrompt> scopedPrompt;
};

} // namespace

// Each edit shows its Cfg field in its own number format and stores what is
// typed into it, on the page it belongs to.
TEST_F(OptionsTest, OptionsFillAndStoreEdits)
{
    // The shown and typed texts below use a decimal comma, so the separator is fixed for the
    // length of the test.
    SeparatorGuard sep(QLatin1Char(','));
    // One row is a full round trip: set puts a value into Cfg, shown is the text the edit must
    // then hold, typed replaces it, and stored reads Cfg back after OK. Integer fields are widened
    // to double so that one column serves both kinds.
    struct Row {
        const char* name;
        int page;
        std::function<QLineEdit*(TEnvDlg&)> edit;
        std::function<void()> set;
        const char* shown;
        const char* typed;
        std::function<double()> stored;
        double expected;
    };
    // The rows pin the number of decimals of each group: five for the printer calibration, two for
    // the grid, none for the free-point offsets, one for the radius and the symbol offsets. The
    // symbol offset 1.75 therefore appears rounded, as "1,8".
    const Row rows[] = {
        {"PrinterCalibXEd", 0, [](TEnvDlg& d) { return d.PrinterCalibXEd; }, [] { Cfg.PrinterCalibX = 1.25; },
         "1,25000", "0,99", [] { return Cfg.PrinterCalibX; }, 0.99},
        {"PrinterCalibYEd", 0, [](TEnvDlg& d) { return d.PrinterCalibYEd; }, [] { Cfg.PrinterCalibY = 1.5; },
         "1,50000", "1,01", [] { return Cfg.PrinterCalibY; }, 1.01},
        {"GridStepEd", 1, [](TEnvDlg& d) { return d.GridStepEd; }, [] { Cfg.GridStep = 10; }, "10,00", "5,5",
         [] { return Cfg.GridStep; }, 5.5},
        {"GridDimEd", 1, [](TEnvDlg& d) { return d.GridDimEd; }, [] { Cfg.GridDim = 0.5; }, "0,50", "0,25",
         [] { return Cfg.GridDim; }, 0.25},
        {"SnapGridStepEd", 1, [](TEnvDlg& d) { return d.SnapGridStepEd; }, [] { Cfg.SnapGridStep = 1; }, "1,00",
         "2,5", [] { return Cfg.SnapGridStep; }, 2.5},
        {"FreeNumberDXEd", 3, [](TEnvDlg& d) { return d.FreeNumberDXEd; }, [] { Cfg.FreeNumberDX = 4; }, "4", "-3",
         [] { return double(Cfg.FreeNumberDX); }, -3},
        {"FreeCodeDYEd", 3, [](TEnvDlg& d) { return d.FreeCodeDYEd; }, [] { Cfg.FreeCodeDY = 2; }, "2", "7",
         [] { return double(Cfg.FreeCodeDY); }, 7},
        {"FreeHDXEd", 3, [](TEnvDlg& d) { return d.FreeHDXEd; }, [] { Cfg.FreeHDX = -1; }, "-1", "12",
         [] { return double(Cfg.FreeHDX); }, 12},
        {"FreeRadiusEd", 3, [](TEnvDlg& d) { return d.FreeRadiusEd; }, [] { Cfg.FreeRadius = 1.5; }, "1,5", "0,8",
         [] { return Cfg.FreeRadius; }, 0.8},
        {"SymbolNumberDXEd", 4, [](TEnvDlg& d) { return d.SymbolNumberDXEd; }, [] { Cfg.SymbolNumberDX = 1.75; },
         "1,8", "-2,5", [] { return Cfg.SymbolNumberDX; }, -2.5},
        {"SymbolHeightDYEd", 4, [](TEnvDlg& d) { return d.SymbolHeightDYEd; }, [] { Cfg.SymbolHeightDY = 3; }, "3,0",
         "1", [] { return Cfg.SymbolHeightDY; }, 1},
    };
    for (const Row& r : rows) {
        // The offset and radius edits count only while their group is switched on, so all groups
        // are enabled before the dialog is filled.
        Cfg.FreeNumber = Cfg.FreeCode = Cfg.FreeH = Cfg.FreeCircle = true;
        r.set();
        TEnvDlg& d = Dlg();
        QLineEdit* e = r.edit(d);
        EXPECT_EQ(e->objectName(), QLatin1String(r.name));
        EXPECT_EQ(PageOf(d, e), r.page) << r.name;
        EXPECT_EQ(e->text(), QString::fromUtf8(r.shown)) << r.name;
        e->setText(QString::fromUtf8(r.typed));
        // OK stores every field and not just the edited one, so one unreadable value anywhere on
        // the pages would fail the row here.
        ASSERT_TRUE(d.OKBtnClick()) << r.name;
        EXPECT_DOUBLE_EQ(r.stored(), r.expected) << r.name;
    }
}

// Check boxes, spin edits, choices and the text fields of every page.
TEST_F(OptionsTest, OptionsFillAndStoreChoices)
{
    // The pointer to member lets one loop both set and read the field behind a box. A box marked
    // inverted states the opposite of its field, as DontUsePrinterCalib does for UsePrinterCalib.
    struct Box {
        const char* name;
        int page;
        std::function<QCheckBox*(TEnvDlg&)> box;
        bool T_CFG::*field;
        bool inverted;
    };
    const Box boxes[] = {
        {"RefreshSymbols", 0, [](TEnvDlg& d) { return d.RefreshSymbols; }, &T_CFG::RefreshSymbols, false},
        {"Autosave", 0, [](TEnvDlg& d) { return d.Autosave; }, &T_CFG::AutoSave, false},
        {"Mono", 0, [](TEnvDlg& d) { return d.Mono; }, &T_CFG::mono, false},
        {"DontUsePrinterCalib", 0, [](TEnvDlg& d) { return d.DontUsePrinterCalib; }, &T_CFG::UsePrinterCalib, true},
        {"PrzesuwMapy", 0, [](TEnvDlg& d) { return d.PrzesuwMapy; }, &T_CFG::PrzesuwMapy, false},
        {"ZoomDirection", 0, [](TEnvDlg& d) { return d.ZoomDirection; }, &T_CFG::ZoomDirection, false},
        {"FullScreenCursor", 0, [](TEnvDlg& d) { return d.FullScreenCursor; }, &T_CFG::FullScreenCursor, false},
        {"ChangeActiveLayer", 0, [](TEnvDlg& d) { return d.ChangeActiveLayer; }, &T_CFG::ChangeActiveLayer, false},
        {"ChangeLayerFont", 0, [](TEnvDlg& d) { return d.ChangeLayerFont; }, &T_CFG::ChangeLayerFont, false},
        {"GridOpis", 1, [](TEnvDlg& d) { return d.GridOpis; }, &T_CFG::GridOpis, false},
        {"ChangeZentrixDir", 1, [](TEnvDlg& d) { return d.ChangeZentrixDir; }, &T_CFG::ChangeZentrixDir, false},
        {"TextOnlyVect", 2, [](TEnvDlg& d) { return d.TextOnlyVect; }, &T_CFG::TextOnlyVector, false},
        {"SymbolicLinesCB", 2, [](TEnvDlg& d) { return d.SymbolicLinesCB; }, &T_CFG::SymbolicLine, false},
        {"TransparentBMP", 2, [](TEnvDlg& d) { return d.TransparentBMP; }, &T_CFG::TransparentBMP, false},
        {"BitmapPyramid", 2, [](TEnvDlg& d) { return d.BitmapPyramid; }, &T_CFG::BitmapPyramid, false},
        {"UndoBitmaps", 2, [](TEnvDlg& d) { return d.UndoBitmaps; }, &T_CFG::UndoBitmaps, false},
        {"ShowSnap", 2, [](TEnvDlg& d) { return d.ShowSnap; }, &T_CFG::ShowSnap, false},
        {"FreeNumberCb", 3, [](TEnvDlg& d) { return d.FreeNumberCb; }, &T_CFG::FreeNumber, false},
        {"FreeCodeCb", 3, [](TEnvDlg& d) { return d.FreeCodeCb; }, &T_CFG::FreeCode, false},
        {"FreeHCb", 3, [](TEnvDlg& d) { return d.FreeHCb; }, &T_CFG::FreeH, false},
        {"FreePointCb", 3, [](TEnvDlg& d) { return d.FreePointCb; }, &T_CFG::FreePoint, false},
        {"FreeCircleCb", 3, [](TEnvDlg& d) { return d.FreeCircleCb; }, &T_CFG::FreeCircle, false},
    };
    for (const Box& b : boxes) {
        // Both starting values are tried, so a box that is stuck in one state, or is never stored,
        // fails in one of the two rounds.
        for (const bool value : {true, false}) {
            Cfg.*b.field = value;
            TEnvDlg& d = Dlg();
            QCheckBox* c = b.box(d);
            EXPECT_EQ(c->objectName(), QLatin1String(b.name));
            EXPECT_EQ(PageOf(d, c), b.page) << b.name;
            // For the inverted box and value true, true != true gives unchecked. Toggling checks
            // the box, and OK must then store false, which is again !value.
            EXPECT_EQ(c->isChecked(), value != b.inverted) << b.name;
            c->setChecked(!c->isChecked());
            ASSERT_TRUE(d.OKBtnClick()) << b.name;
            EXPECT_EQ(Cfg.*b.field, !value) << b.name;
        }
    }

    // These values all differ from the ones entered further down, so a control that is not stored
    // shows up as an old value.
    Cfg.AutosaveInterval = 15;
    Cfg.autosavename = QStringLiteral("kopia.tvd");
    Cfg.MinTextHeight = 3;
    Cfg.ndigXY = 2;
    Cfg.ndigH = 1;
    Cfg.jedn_pol = 1;
    Cfg.jk = 1;
    Cfg.TabelaSymboli = 0;
    Cfg.Strefa65 = 3;
    Cfg.KatalogMap = QStringLiteral("/mapy");
    TEnvDlg& d = Dlg();
    EXPECT_EQ(d.Minut->value(), 15);
    EXPECT_EQ(d.AutosaveName->text(), QStringLiteral("kopia.tvd"));
    EXPECT_EQ(d.MinTextHeight->value(), 3);
    EXPECT_EQ(d.ndigXY->value(), 2);
    EXPECT_EQ(d.ndigH->value(), 1);
    // The radio buttons stand for numbers in Cfg: jedn_pol is 1 for JednAry and 2 for JednHektary,
    // while jk is 1 for JKGrady and 0 for JKStopnie.
    EXPECT_TRUE(d.JednAry->isChecked());
    EXPECT_TRUE(d.JKGrady->isChecked());
    EXPECT_TRUE(d.TabelaK1->isChecked());
    EXPECT_EQ(d.NrStrefy->currentText(), QStringLiteral("układ 65 - strefa 3"));
    EXPECT_EQ(d.KatalogMap->text(), QStringLiteral("/mapy"));
    d.Minut->setValue(30);
    d.AutosaveName->setText(QStringLiteral("inna.tvd"));
    d.MinTextHeight->setValue(5);
    d.ndigXY->setValue(3);
    d.ndigH->setValue(2);
    d.JednHektary->setChecked(true);
    d.JKStopnie->setChecked(true);
    // The index in the list is itself the value stored in Strefa65, so the order of the entries is
    // part of the settings format.
    d.NrStrefy->setCurrentIndex(9);
    d.KatalogMap->setText(QStringLiteral("/inne"));
    ASSERT_TRUE(d.OKBtnClick());
    EXPECT_EQ(Cfg.AutosaveInterval, 30);
    EXPECT_EQ(Cfg.autosavename, QStringLiteral("inna.tvd"));
    EXPECT_EQ(Cfg.MinTextHeight, 5);
    EXPECT_EQ(Cfg.ndigXY, 3);
    EXPECT_EQ(Cfg.ndigH, 2);
    EXPECT_EQ(Cfg.jedn_pol, 2);
    EXPECT_EQ(Cfg.jk, 0);
    EXPECT_EQ(Cfg.KatalogMap, QStringLiteral("/inne"));
    // "lokalny Kraków" turns both screen axes; any other system clears them.
    EXPECT_EQ(Cfg.Strefa65, 9);
    EXPECT_EQ(Cfg.DirectionX, 1);
    EXPECT_EQ(Cfg.DirectionY, 1);
    // Dlg() refills the controls from the Cfg just stored, with both directions at 1. The next
    // line uses EnvDlg() because another FormShow would overwrite the choice of 7 before OK.
    Dlg().NrStrefy->setCurrentIndex(7);
    ASSERT_TRUE(EnvDlg().OKBtnClick());
    EXPECT_EQ(Cfg.DirectionX, 0);
    EXPECT_EQ(Cfg.DirectionY, 0);
}

// A refused value: its message, its page, its field focused, and Cfg as it
// was, every field of it.
TEST_F(OptionsTest, OptionsValidationRefusesAndStoresNothing)
{
    // The comma decides which texts are refused: "1,5" is a proper real number here, yet still
    // wrong in an integer field.
    SeparatorGuard sep(QLatin1Char(','));
    const QString integer = QStringLiteral("W polu musi być liczba całkowita !");
    const QString real = QStringLiteral("Nieprawidłowa liczba rzeczywista (może wprowadziłeś . zamiast ,)");
    const QString positive = QStringLiteral("W polu musi być liczba większa od zera !");
    struct Row {
        std::function<QLineEdit*(TEnvDlg&)> edit;
        const char* text;
        QString message;
        int page;
    };
    // The positive rows hold texts that do read as numbers but are zero or below, such as "0,00",
    // and get their own message. Text that does not read, an empty one included, gets the message
    // for the field's number type.
    const Row rows[] = {
        {[](TEnvDlg& d) { return d.FreeNumberDXEd; }, "1,5", integer, 3},
        {[](TEnvDlg& d) { return d.FreeCodeDYEd; }, "x", integer, 3},
        {[](TEnvDlg& d) { return d.FreeHDXEd; }, "", integer, 3},
        {[](TEnvDlg& d) { return d.FreeRadiusEd; }, "1.5.", real, 3},
        {[](TEnvDlg& d) { return d.SymbolNumberDXEd; }, "abc", real, 4},
        {[](TEnvDlg& d) { return d.SymbolHeightDYEd; }, "2,0,", real, 4},
        {[](TEnvDlg& d) { return d.GridStepEd; }, "1;5", real, 1},
        {[](TEnvDlg& d) { return d.GridStepEd; }, "0", positive, 1},
        {[](TEnvDlg& d) { return d.GridStepEd; }, "-2,5", positive, 1},
        {[](TEnvDlg& d) { return d.GridDimEd; }, "", real, 1},
        {[](TEnvDlg& d) { return d.SnapGridStepEd; }, "0,00", positive, 1},
        {[](TEnvDlg& d) { return d.SnapGridStepEd; }, "-1", positive, 1},
        {[](TEnvDlg& d) { return d.PrinterCalibYEd; }, "1.0x", real, 0},
    };
    for (const Row& r : rows) {
        // Edits of a switched-off group are not checked, so their rows would be accepted and fail
        // the test if the groups were not on.
        Cfg.FreeNumber = Cfg.FreeCode = Cfg.FreeH = Cfg.FreeCircle = true;
        // The other grid fields need valid values, or one of them could be refused ahead of the
        // field under test.
        Cfg.GridStep = 10;
        Cfg.SnapGridStep = 1;
        // Taken after the preparation above, so any later difference comes from the refused OK
        // alone.
        const QByteArray before = CfgText();
        TEnvDlg& d = Dlg();
        // No row expects page 2, so ending on the right page proves that the dialog switched to
        // it.
        d.TabbedNotebook->setCurrentIndex(2);
        // Other changes of the same OK must not be stored either.
        d.Mono->setChecked(!Cfg.mono);
        d.NrStrefy->setCurrentIndex(5);
        QLineEdit* e = r.edit(d);
        e->setText(QString::fromUtf8(r.text));
        prompt.ExpectMessage(r.message);
        EXPECT_FALSE(d.OKBtnClick()) << r.text;
        EXPECT_EQ(d.TabbedNotebook->currentIndex(), r.page) << r.text;
        // QWidget::focusWidget gives the child that last asked for focus, which works although the
        // dialog is not an active window.
        EXPECT_EQ(d.focusWidget(), e) << r.text;
        EXPECT_EQ(CfgText(), before) << r.text;
        // A message left in the queue would be met by the next row, so the loop stops here.
        ASSERT_TRUE(prompt.Done()) << r.text;
    }
}

// A disabled offset edit is not checked; what does not read in it keeps
// the value Cfg had, and the rest is stored.
TEST_F(OptionsTest, OptionsDisabledOffsetKeepsItsValue)
{
    // Switching the group off is what disables its offset edits when the dialog is filled.
    Cfg.FreeNumber = false;
    Cfg.FreeNumberDX = 4;
    Cfg.FreeNumberDY = 5;
    TEnvDlg& d = Dlg();
    EXPECT_FALSE(d.FreeNumberDXEd->isEnabled());
    // In an enabled edit this text would be refused with the integer message. No message is
    // expected here, and FreeNumberDX has to stay 4.
    d.FreeNumberDXEd->setText(QStringLiteral("nic"));
    // A disabled edit is still read: this text is a valid integer, so it replaces the 5 in Cfg.
    d.FreeNumberDYEd->setText(QStringLiteral("9"));
    d.Mono->setChecked(!Cfg.mono);
    // Remembered from the control, because OK changes Cfg.mono and the old value could no longer
    // be worked out from it.
    const bool mono = d.Mono->isChecked();
    ASSERT_TRUE(d.OKBtnClick());
    EXPECT_EQ(Cfg.FreeNumberDX, 4);
    EXPECT_EQ(Cfg.FreeNumberDY, 9);
    EXPECT_EQ(Cfg.mono, mono);
}

// The free-point fonts are chosen into the dialog and stored only by OK;
// the background colour goes into Cfg at once and to the view at OK.
TEST_F(OptionsTest, OptionsFontsOnlyOnOkBackgroundAtOnce)
{
    Start();
    TFont chosen;
    chosen.Name = QStringLiteral("Courier");
    chosen.Size = 14;
    const TFont old = Cfg.FreeNumberFont;
    // If the chosen font equalled the stored one, the checks for kept and replaced fonts could not
    // tell the two apart.
    ASSERT_NE(old, chosen);
    const TColor oldBackground = MapViewport->BackgroundColor;
    // The answers are queued in the order of the clicks below, the font first and then the colour.
    prompt.ExpectFont(chosen).ExpectColor(RGBColor(10, 20, 30));
    ModalDialogRunner() = [](QDialog& dlg) {
        auto* d = qobject_cast<TEnvDlg*>(&dlg);
        d->FreeNumberFontBtn->click();
        d->BitBtn1->click();
        d->CancelBtn->click();
        return dlg.result();
    };
    // Cancel gives false. The font stays as it was, while the new background remains in Cfg even
    // though the view has not taken it over.
    EXPECT_FALSE(TEnvDlg::Execute(form.get()));
    EXPECT_EQ(Cfg.FreeNumberFont, old);
    EXPECT_EQ(Cfg.BackgroundColor, RGBColor(10, 20, 30));
    EXPECT_EQ(MapViewport->BackgroundColor, oldBackground);

    // No colour is queued this time: the background chosen in the cancelled round is still in Cfg,
    // and this OK brings it to the view.
    prompt.ExpectFont(chosen);
    ModalDialogRunner() = [](QDialog& dlg) {
        auto* d = qobject_cast<TEnvDlg*>(&dlg);
        d->FreeNumberFontBtn->click();
        d->OKBtn->click();
        return dlg.result();
    };
    EXPECT_TRUE(TEnvDlg::Execute(form.get()));
    EXPECT_EQ(Cfg.FreeNumberFont, chosen);
    EXPECT_EQ(MapViewport->BackgroundColor, RGBColor(10, 20, 30));
}

// A change of the table family reopens the tables once, keeping a symbol
// type only the map had; OK without a change reopens nothing.
TEST_F(OptionsTest, OptionsFamilyChangeReopensTablesOnce)
{
    home->CopyShippedData();
    Start();
    // Instead of reading a table, the loader adds a single type named after it, such as
    // T-Srm_500.DB. Finding that type later shows which table was opened.
    T_Symbol_Type_List::TableLoader = [](T_Symbol_Type_List& list, const QString& name) {
        list.Add(new T_Symbol_Type(QStringLiteral("T-") + name, QString(), QStringLiteral("C 0 0 1"), false, 1));
    };
    // This type is in neither table, so it can survive the reopening only if it is carried over.
    // Its description differs from that of the loaded types, which lets the test see that it was
    // kept whole.
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("ZMAPY"), QStringLiteral("z mapy"), QStringLiteral("C 0 0 2"),
                                       false, 1));
    Cfg.TabelaSymboli = 0;
    int opened = 0;
    TEnvDlg& d = EnvDlg();
    // The dialog's own function is copied first and called from the counting wrapper, so the
    // tables are really reopened and not just counted.
    const auto open = d.OpenSymbolTables;
    d.OpenSymbolTables = [&](int family) {
        ++opened;
        open(family);
    };
    d.FormShow();
    // TabelaRozp stands for family 1, and Cfg was set to family 0 above, so this OK sees a change.
    d.TabelaRozp->setChecked(true);
    ASSERT_TRUE(d.OKBtnClick());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Cfg.TabelaSymboli, 1);
    EXPECT_EQ(form->SymbolTb.TableName, QStringLiteral("Srm_500.DB"));
    ASSERT_NE(SymbolTypes->FindType(QStringLiteral("T-Srm_500.DB")), nullptr);
    const T_Symbol_Type* kept = SymbolTypes->FindType(QStringLiteral("ZMAPY"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Desc, QStringLiteral("C 0 0 2"));

    // Two more rounds follow, one with nothing touched and one with an unrelated box toggled. The
    // count stays at 1, so storing other options does not reopen the tables.
    d.FormShow();
    ASSERT_TRUE(d.OKBtnClick());
    d.FormShow();
    d.Mono->setChecked(!d.Mono->isChecked());
    ASSERT_TRUE(d.OKBtnClick());
    EXPECT_EQ(opened, 1);
}

TEST_F(OptionsTest, OptionsMillimetreTextToFontSize)
{
    struct Case {
        QChar sep;
        const char* text;
        int size;
    };
    // The size is four times the height in millimetres, rounded: "2.5" gives 10, and "1,4" gives
    // 5.6 and so 6. A dot is accepted even when the separator is a comma. Empty, unreadable, zero
    // and negative texts all fall back to 8.
    const Case cases[] = {
        {QLatin1Char(','), "2.5", 10}, {QLatin1Char(','), "2,5", 10}, {QLatin1Char('.'), "2.5", 10},
        {QLatin1Char('.'), "10.0", 40}, {QLatin1Char(','), "1,4", 6},  {QLatin1Char(','), "", 8},
        {QLatin1Char(','), "-1", 8},    {QLatin1Char('.'), "0", 8},    {QLatin1Char('.'), "abc", 8},
    };
    for (const Case& c : cases) {
        SeparatorGuard sep(c.sep);
        EXPECT_EQ(MillimetreTextToFontSize(QString::fromUtf8(c.text)), c.size) << c.text;
    }
    // The size combo sets the working font at once.
    SeparatorGuard sep(QLatin1Char(','));
    TEnvDlg& d = Dlg();
    // The text 3.5 becomes size 14, since 3.5 times 4 is 14. The dialog's own font has it before
    // OK, and Cfg only afterwards.
    d.SymbolNumberFontSize->setCurrentText(QStringLiteral("3.5"));
    EXPECT_EQ(d.SymbolNumberFont.Size, 14);
    ASSERT_TRUE(d.OKBtnClick());
    EXPECT_EQ(Cfg.SymbolNumberFont.Size, 14);
}

TEST_F(OptionsTest, OptionsUkladStr)
{
    EXPECT_EQ(TEnvDlg::UkladStr(0), QStringLiteral("Brak"));
    EXPECT_EQ(TEnvDlg::UkladStr(3), QStringLiteral("układ 65 - strefa 3"));
    EXPECT_EQ(TEnvDlg::UkladStr(9), QStringLiteral("lokalny Kraków"));
    // Numbers outside 0 to 9 get the unknown name on both sides of the range, so a damaged setting
    // still has a text to show.
    EXPECT_EQ(TEnvDlg::UkladStr(12), QStringLiteral("Nieznany"));
    EXPECT_EQ(TEnvDlg::UkladStr(-1), QStringLiteral("Nieznany"));
    TEnvDlg& d = Dlg();
    // The count is asserted first because the loop below relies on ten entries. The list and
    // UkladStr must agree index by index, as the index is what gets stored.
    ASSERT_EQ(d.NrStrefy->count(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(d.NrStrefy->itemText(i), TEnvDlg::UkladStr(i));
}

// The options button of the bar, OK, then the window closes: the settings
// file holds the new values, as python reads it.
TEST_F(OptionsTest, OptionsStoredInSettingsFileAtClose)
{
    // The file is read back by a separate program, so the test is skipped where that program is
    // not installed.
    if (!HaveProgram(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 missing";
    SeparatorGuard sep(QLatin1Char(','));
    Start();
    int shown = 0;
    ModalDialogRunner() = [&](QDialog& dlg) {
        auto* d = qobject_cast<TEnvDlg*>(&dlg);
        // A non-fatal check is used because the lambda returns a value, which rules out the ASSERT
        // macros.
        EXPECT_NE(d, nullptr);
        ++shown;
        d->GridStepEd->setText(QStringLiteral("7,5"));
        d->FreeNumberDXEd->setText(QStringLiteral("11"));
        d->NrStrefy->setCurrentIndex(7);
        d->KatalogMap->setText(QStringLiteral("/dane/mapy"));
        d->OKBtn->click();
        return dlg.result();
    };
    // The click returns only after the runner has played the whole dialog, so the count can be
    // checked straight away.
    form->EnvBtn->click();
    EXPECT_EQ(shown, 1);
    // The window has to close before the file is read, since the test is about what is on disk at
    // that point.
    form->close();
    int rc = -1;
    // Interpolation is switched off so that a percent sign in a value is taken literally. The
    // parser lowers the case of option names, so the keys are asked for in lower case whatever
    // their spelling in the file.
    const QByteArray json = RunCommand(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import configparser, json, sys\n"
                        "c = configparser.ConfigParser(interpolation=None)\n"
                        "c.read(sys.argv[1], encoding='cp1250')\n"
                        "t = c['Tervanda']\n"
                        "json.dump({k: t[k] for k in ('gridstep', 'freenrdx', 'strefa65', 'katalogmap')}, sys.stdout)\n"),
         AppPaths::SettingsFile()},
        QByteArray(), &rc);
    // A missing section or key ends the script with an error, so a zero exit code already means
    // that all four keys were found.
    ASSERT_EQ(rc, 0) << json.constData();
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(o.value(QStringLiteral("gridstep")).toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), 7.5);
    EXPECT_EQ(o.value(QStringLiteral("freenrdx")).toString(), QStringLiteral("11"));
    EXPECT_EQ(o.value(QStringLiteral("strefa65")).toString(), QStringLiteral("7"));
    EXPECT_EQ(o.value(QStringLiteral("katalogmap")).toString(), QStringLiteral("/dane/mapy"));
}
