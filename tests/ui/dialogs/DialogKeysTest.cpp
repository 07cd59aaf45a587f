// Enter and Escape in the dialogs: Enter on the focused OK presses it;
// Enter in a single-line field (a combo's or a spin box's included) either
// presses the default button or walks on to the next control, as the dialog
// sets itself up, and the walk presses no button on its way but the default
// at its end; Escape presses Cancel (or the dialog's Close) and the dialog
// closes.
#include "document/objects/Tline.h"
#include "document/Tlayer.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "formats/attributes/window/DEditAttr.h"
#include "formats/attributes/window/GmlDlg.h"
#include "formats/geomap/window/DlgGeomapCd.h"
#include "formats/recode/window/RecodeDlg.h"
#include "formats/recode/window/RecodeParamsDlg.h"
#include "geodesy/calc/window/Free_dlg.h"
#include "geodesy/parcels/window/Dzdlg.h"
#include "geodesy/parcels/window/dzexp_dlg.h"
#include "geodesy/points/window/DlgExport.h"
#include "geodesy/points/window/DlgPrzesiewanie.h"
#include "geodesy/points/window/ObjectListDlg.h"
#include "geodesy/points/window/PktDlg.h"
#include "geodesy/points/window/PntExportDlg.h"
#include "geodesy/points/window/PntToPntDlg.h"
#include "geodesy/sheets/window/Dlgmapgr.h"
#include "geodesy/tin/window/Dlg3D.h"
#include "geodesy/tin/window/Warstdlg.h"
#include "platform/UserPrompt.h"
#include "print/window/DSaveToBmp.h"
#include "print/window/Pri_dlg.h"
#include "raster/calib/window/Calibdlg.h"
#include "raster/edit/window/Bmp_dlg.h"
#include "raster/edit/window/FrmtForm.h"
#include "raster/edit/window/ReszForm.h"
#include "raster/vectorize/window/dlgvect.h"
#include "support/TestSupport.h"
#include "ui/commands/MapCommands.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/BlockListDlg.h"
#include "ui/dialogs/DlgMenuItem.h"
#include "ui/dialogs/Dlgtabel.h"
#include "ui/dialogs/Elay_dlg.h"
#include "ui/dialogs/Env_dlg.h"
#include "ui/dialogs/FontDlg.h"
#include "ui/dialogs/Lay_dlg.h"
#include "ui/dialogs/LineEditDlg.h"
#include "ui/dialogs/LineTypesDlg.h"
#include "ui/tools/LpopDlg.h"
#include "ui/tables/Map_dlg.h"
#include "ui/dialogs/MemoDlg.h"
#include "ui/dialogs/MPasteDlg.h"
#include "ui/dialogs/Picklay.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/dialogs/SymbolDlg.h"
#include "ui/dialogs/SymbolTypesDlg.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/dialogs/Vart_dlg.h"
#include "ui/dialogs/Wypelnienie.h"
#include "ui/MainFormFixture.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/Paper.h"
#include "ui/PrepareDialog.h"
#include "support/ObjectsOf.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

namespace {

// What Enter does in a single-line field of the dialog.
enum class TFieldEnter { PressesDefault, WalksOn };
// Whether the dialog has a single-line field the user types into.
enum class TField { Has, None };

struct TKeyCase {
    const char* Name;
    std::function<std::unique_ptr<QDialog>()> Make;
    const char* Default; // object name of the button Enter presses; nullptr: none
    const char* Cancel;  // object name of the button Escape presses; nullptr: Escape rejects
    TFieldEnter FieldEnter;
    TField Field;
};

void PrintTo(const TKeyCase& c, std::ostream* os)
{
    *os << c.Name;
}

template <class T>
std::function<std::unique_ptr<QDialog>()> Make()
{
    return [] { return std::unique_ptr<QDialog>(new T); };
}

constexpr TFieldEnter kPresses = TFieldEnter::PressesDefault;
constexpr TFieldEnter kWalks = TFieldEnter::WalksOn;
constexpr TField kField = TField::Has;
constexpr TField kNoField = TField::None;

// The dialogs with an OK (or a default button in its place).
const std::vector<TKeyCase> kKeyCases = {
    // The dialogs without the Enter walk through their fields: Enter means OK.
    {"TextDlg", Make<TTextDlg>(), "OKBtn", "CancelBtn", kPresses, kField},
    {"MemoDlg", Make<TMemoDlg>(), "OKBtn", "CancelBtn", kPresses, kField},
    {"MPasteDlg", Make<TMPasteDlg>(), "OKBtn", "CancelBtn", kPresses, kField},
    {"DlgPickMenuItem", Make<TDlgPickMenuItem>(), "OKBtn", "CancelBtn", kPresses, kNoField},
    {"LineEditDlg", Make<TLineEditDlg>(), "OKBtn", "CancelBtn", kPresses, kNoField},
    {"EditLayerDlg", Make<TEditLayerDlg>(), "OKBtn", "CancelBtn", kPresses, kField},
    {"ResizeForm", Make<TResizeForm>(), "OkBtn", "CancelBtn", kPresses, kField},
    {"DzialkaDlg", Make<TDzialkaDlg>(), "OKBtn", "CancelBtn", kPresses, kField},
    {"RecodeParamsDlg", Make<TRecodeParamsDlg>(), "OKBtn", "CancelBtn", kPresses, kField},
    {"CalibListDlg", Make<TCalibListDlg>(), "OKBtn", "CancelBtn", kPresses, kNoField},
    {"DlgOpcjeVect", Make<TDlgOpcjeVect>(), "OKBtn", "CancelBtn", kPresses, kField},
    {"DlgSaveToBmp", Make<TDlgSaveToBmp>(), "OkBtn", "CancelBtn", kPresses, kField},
    {"AboutBox", Make<TAboutBox>(), "OKButton", nullptr, kPresses, kNoField},
    // The dialogs whose Enter walks through their fields.
    {"GetTwoStringsDlg", Make<TGetTwoStringsDlg>(), "OkBtn", "CancelBtn", kWalks, kField},
    {"DlgWybor", Make<TDlgWybor>(), "OkBtn", "CancelBtn", kWalks, kNoField},
    {"DlgProstok", Make<TDlgProstok>(), "OkBtn", "CancelBtn", kWalks, kField},
    {"SymbolDlg", Make<TSymbolDlg>(), "OKBtn", "CancelBtn", kWalks, kField},
    {"DlgWypelnienie", Make<TDlgWypelnienie>(), "OKBtn", "CancelBtn", kWalks, kField},
    {"MapDlg", Make<TMapDlg>(), "OKBtn", "CancelBtn", kWalks, kField},
    {"LineTypesDlg", Make<TLineTypesDlg>(), "OkBtn", "CancelBtn", kWalks, kNoField},
    {"LpopDlg", Make<TLpopDlg>(), "OKBtn", "CancelBtn", kWalks, kField},
    {"VarTextDlg", Make<TVarTextDlg>(), "OKBtn", "CancelBtn", kWalks, kField},
    {"PickLayerDlg", Make<TPickLayerDlg>(), "OKBtn", "CancelBtn", kWalks, kField},
    {"EnvDlg", Make<TEnvDlg>(), "OKBtn", "CancelBtn", kWalks, kField},
    {"LayerDlg", Make<TLayerDlg>(), "OKBtn", "CancelBtn", kWalks, kNoField},
    {"SymbolTypesDlg", Make<TSymbolTypesDlg>(), "OkBtn", "CancelBtn", kWalks, kNoField},
    {"FontDlg", Make<TFontDlg>(), "OKBtn", "CancelBtn", kWalks, kField},
    {"FreeDlg", Make<TFreeDlg>(), "OKBtn", "CancelBtn", kWalks, kField},
    {"DlgExport", Make<TDlgExport>(), "OKBtn", "CancelBtn", kWalks, kNoField},
    {"DlgPrzesiewanie", Make<TDlgPrzesiewanie>(), "OKBtn", "CancelBtn", kWalks, kField},
    {"PntExportDlg", Make<TPntExportDlg>(), "OKBtn", "CancelBtn", kWalks, kNoField},
    {"ObjectListDlg", Make<TObjectListDlg>(), "OKBtn", "CancelBtn", kWalks, kField},
    {"PktDlg", Make<TPktDlg>(), "OKBtn", "CloseBtn", kWalks, kField},
    {"PntToPntDlg", Make<TPntToPntDlg>(), "OKBtn", "CancelBtn", kWalks, kNoField},
    {"MapCoords", Make<TMapCoords>(), "OKBtn", "CancelBtn", kWalks, kField},
    {"DzExportDlg", Make<TDzExportDlg>(), "OKBtn", "CancelBtn", kWalks, kNoField},
    {"RecodeDlg", Make<TRecodeDlg>(), "BitBtn1", "BitBtn3", kWalks, kNoField},
    {"DlgRecodeLines", Make<TDlgRecodeLines>(), "OKBtn", "CancelBtn", kWalks, kNoField},
    {"GMLDlg", Make<TGMLDlg>(), "OKBtn", "CancelBtn", kWalks, kField},
    {"DlgEditAttr", Make<TDlgEditAttr>(), "OKBtn", "CancelBtn", kWalks, kNoField},
    {"FormatConversionForm", Make<TFormatConversionForm>(), "OkBtn", "BitBtn1", kWalks, kNoField},
    {"BmpDlg", Make<TBmpDlg>(), "OKBtn", "CancelBtn", kWalks, kField},
};

// The print dialog with the services the main window gives it that matter
// for its keys.
std::unique_ptr<QDialog> MakePrintDlg()
{
    TPrintDlgServices s;
    s.PrepareDialog = [](QWidget* Form) { PrepareDialog(Form); };
    s.GridBtnDown = [] { return false; };
    s.Grid65BtnDown = [] { return false; };
    return std::make_unique<TPrintDlg>(nullptr, std::move(s));
}

// The dialogs with a Close button alone: Escape only.
const std::vector<TKeyCase> kCloseOnlyCases = {
    {"BlockListDlg", Make<TBlockListDlg>(), nullptr, nullptr, kWalks, kNoField},
    {"Dlg3D", Make<TDlg3D>(), nullptr, nullptr, kWalks, kNoField},
    {"Warstwice", Make<TWarstwice>(), nullptr, nullptr, kWalks, kNoField},
    {"TabelDlg", Make<TTabelDlg>(), nullptr, nullptr, kWalks, kNoField},
    {"PrintDlg", MakePrintDlg, nullptr, nullptr, kWalks, kNoField},
};

std::vector<TKeyCase> AllCases()
{
    std::vector<TKeyCase> all = kKeyCases;
    all.insert(all.end(), kCloseOnlyCases.begin(), kCloseOnlyCases.end());
    return all;
}

std::vector<TKeyCase> WalkingCases()
{
    std::vector<TKeyCase> walking;
    for (const TKeyCase& c : kKeyCases)
        if (c.FieldEnter == kWalks)
            walking.push_back(c);
    return walking;
}

// The control that has the focus while the user types into Edit: the spin
// box or combo it belongs to, or the edit itself.
QWidget* FieldControl(QLineEdit* Edit)
{
    if (qobject_cast<QComboBox*>(Edit->parentWidget()) || qobject_cast<QAbstractSpinBox*>(Edit->parentWidget()))
        return Edit->parentWidget();
    return Edit;
}

class DialogKeysFixture : public GlobalStateTest {
protected:
    void Create(const TKeyCase& Case)
    {
        // A dialog a button opens is closed at once, and counted.
        ModalDialogRunner() = [this](QDialog&) {
            ++opened;
            return int(QDialog::Rejected);
        };
        dlg = Case.Make();
        ok = Button(Case.Default);
        cancel = Button(Case.Cancel);
    }
    void TearDown() override
    {
        dlg.reset();
        ModalDialogRunner() = nullptr;
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        GlobalStateTest::TearDown();
    }

    QPushButton* Button(const char* Name) const
    {
        if (!Name)
            return nullptr;
        auto* b = dlg->findChild<QPushButton*>(QLatin1String(Name));
        EXPECT_NE(b, nullptr) << Name;
        return b;
    }

    // Shown, active and with the focus on Target when one is given.
    void ShowWithFocusOn(QWidget* Target)
    {
        dlg->show();
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        if (!Target)
            return;
        Target->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([Target] { return QApplication::focusWidget() == Target; }));
    }

    // The first single-line field in the dialog's tab order that the user
    // types into: a line edit, an editable combo or a spin box, as the
    // control that takes the focus.
    QWidget* FirstField() const
    {
        for (QWidget* w = dlg->nextInFocusChain(); w && w != dlg.get(); w = w->nextInFocusChain()) {
            auto* edit = qobject_cast<QLineEdit*>(w);
            if (!edit || !edit->isVisible() || !edit->isEnabled() || edit->isReadOnly())
                continue;
            QWidget* control = FieldControl(edit);
            if (control->isEnabled() && (control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
                return control;
        }
        return nullptr;
    }

    // The presses of the default button are only counted: what OK does
    // with an empty map is not the point here.
    std::unique_ptr<QSignalSpy> CountOkPresses() const
    {
        QObject::disconnect(ok, &QAbstractButton::clicked, nullptr, nullptr);
        return std::make_unique<QSignalSpy>(ok, &QAbstractButton::clicked);
    }

    ScriptedPrompt prompt;
    ScopedPrompt scoped{prompt};
    std::unique_ptr<QDialog> dlg;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    int opened = 0;
};

class EnterPressesOkTest : public DialogKeysFixture, public ::testing::WithParamInterface<TKeyCase> {
protected:
    void SetUp() override
    {
        DialogKeysFixture::SetUp();
        Create(GetParam());
        ASSERT_NE(ok, nullptr);
    }
};

std::string KeyCaseName(const ::testing::TestParamInfo<TKeyCase>& info)
{
    return info.param.Name;
}

} // namespace

TEST_P(EnterPressesOkTest, OnTheFocusedButtonWhichIsTheDefault)
{
    const auto presses = CountOkPresses();
    QSignalSpy finished(dlg.get(), &QDialog::finished);
    ShowWithFocusOn(ok);
    EXPECT_TRUE(ok->isDefault());
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_EQ(presses->count(), 1);
    QTest::keyClick(ok, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(presses->count(), 2);
    EXPECT_EQ(finished.count(), 0); // nor Cancel, nor anything else
}

TEST_P(EnterPressesOkTest, FromAFieldOrWalksOn)
{
    const auto presses = CountOkPresses();
    QSignalSpy finished(dlg.get(), &QDialog::finished);
    dlg->show();
    QWidget* field = FirstField();
    if (GetParam().Field == kNoField) {
        EXPECT_EQ(field, nullptr) << field->metaObject()->className() << " " << field->objectName().toStdString();
        return;
    }
    ASSERT_NE(field, nullptr);
    ShowWithFocusOn(field);
    QTest::keyClick(field, Qt::Key_Return);
    if (GetParam().FieldEnter == TFieldEnter::PressesDefault) {
        EXPECT_EQ(presses->count(), 1) << field->objectName().toStdString();
    } else {
        EXPECT_EQ(presses->count(), 0);
        EXPECT_EQ(finished.count(), 0);
        QWidget* now = QApplication::focusWidget();
        EXPECT_TRUE(now != field && !field->isAncestorOf(now)) << field->objectName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, EnterPressesOkTest, ::testing::ValuesIn(kKeyCases), KeyCaseName);

namespace {

class EscapeCancelsTest : public DialogKeysFixture, public ::testing::WithParamInterface<TKeyCase> {
protected:
    void SetUp() override
    {
        DialogKeysFixture::SetUp();
        Create(GetParam());
    }
};

} // namespace

TEST_P(EscapeCancelsTest, FromTheFirstFieldOrTheDialog)
{
    std::unique_ptr<QSignalSpy> cancels;
    if (cancel)
        cancels = std::make_unique<QSignalSpy>(cancel, &QAbstractButton::clicked);
    QSignalSpy finished(dlg.get(), &QDialog::finished);
    dlg->show();
    QWidget* field = FirstField();
    ShowWithFocusOn(field);
    QTest::keyClick(field ? field : static_cast<QWidget*>(dlg.get()), Qt::Key_Escape);
    if (cancels) {
        EXPECT_EQ(cancels->count(), 1);
    }
    EXPECT_FALSE(dlg->isVisible());
    // A dialog shown modelessly may only hide.
    EXPECT_LE(finished.count(), 1);
    if (!finished.isEmpty()) {
        EXPECT_NE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, EscapeCancelsTest, ::testing::ValuesIn(AllCases()), KeyCaseName);

namespace {

class EnterWalksFieldsTest : public EnterPressesOkTest {};

} // namespace

// From the first control, Enter after Enter visits the controls and presses
// the default button at the end of the walk; no other button is pressed on
// the way (none opens a dialog, asks a question or does its work).
TEST_P(EnterWalksFieldsTest, ToTheDefaultPressingNoOtherButton)
{
    const auto presses = CountOkPresses();
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> others;
    for (QAbstractButton* b : dlg->findChildren<QAbstractButton*>())
        if (b != ok && (qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b)))
            others.emplace_back(b->objectName(), std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked));
    dlg->show();
    // From the first field, or the first control of a dialog without one
    // (a table aside, where Enter goes from cell to cell).
    QWidget* field = GetParam().Field == kField ? FirstField() : dlg->nextInFocusChain();
    while (field && field != dlg.get()
           && (!field->isVisible() || !field->isEnabled() || (field->focusPolicy() & Qt::TabFocus) != Qt::TabFocus
               || field->focusProxy() || qobject_cast<QAbstractItemView*>(field)))
        field = field->nextInFocusChain();
    ASSERT_TRUE(field && field != dlg.get());
    ShowWithFocusOn(field);
    QSet<QWidget*> visited;
    for (int i = 0; i < 60 && presses->isEmpty(); ++i) {
        QWidget* at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        visited.insert(at);
        QTest::keyClick(at, Qt::Key_Return);
    }
    EXPECT_EQ(presses->count(), 1);
    if (field != ok) {
        EXPECT_GE(visited.size(), 2);
    }
    EXPECT_EQ(opened, 0);
    for (const auto& [name, spy] : others)
        EXPECT_EQ(spy->count(), 0) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, EnterWalksFieldsTest, ::testing::ValuesIn(WalkingCases()), KeyCaseName);

// In a dialog whose Enter walks through its fields, Enter after the last
// field lands on OK, and the next one closes the dialog with OK.
TEST_F(GlobalStateTest, EnterPressesOkAtTheEndOfTheWalk)
{
    TGetTwoStringsDlg dlg;
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    dlg.Edit1->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&dlg] { return QApplication::focusWidget() == dlg.Edit1; }));
    QTest::keyClick(dlg.Edit1, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dlg.Edit2);
    QTest::keyClick(dlg.Edit2, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), dlg.OkBtn);
    EXPECT_EQ(finished.count(), 0);
    QTest::keyClick(dlg.OkBtn, Qt::Key_Return);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), int(mrOk));
}

namespace {

// Answers every question No, Cancel or empty, without a word.
class SilentPrompt : public HeadlessPrompt {
public:
    void Message(const QString&, Kind) override {}
};

// The dialog classes of the cases above.
QSet<QString> CaseClasses()
{
    QSet<QString> classes;
    for (const TKeyCase& c : AllCases())
        classes.insert(QLatin1String(c.Make()->metaObject()->className()));
    return classes;
}

// Items the walk does not choose: they end the program or replace the map
// under it.
bool Skipped(const QString& Name)
{
    return Name == QLatin1String("ExitItem");
}

} // namespace

// Every dialog a menu item (hidden menus and popups included), its key or a
// bar button opens on the sample map is one of the cases above, so that the
// Enter and Escape tests see them all.
TEST_F(MainFormTest, EnterPressesOkCoversEveryDialogOfTheMenusAndBars)
{
    StartOnSampleMap(QSize(800, 600));
    SilentPrompt silent;
    ScopedPrompt quiet(silent);
    TMenuTree& m = *form->Menus;
    QMap<QString, QString> seen; // class -> the item or button that opened it
    QString now;
    const auto note = [&](QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w))
            seen.insert(QLatin1String(d->metaObject()->className()), now);
    };
    ModalDialogRunner() = [&](QDialog& dlg) {
        note(&dlg);
        return int(QDialog::Rejected);
    };
    // A window shown past the runner (a modal loop of its own, a popup) is
    // noted and closed, so that the walk goes on.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        if (QWidget* modal = QApplication::activeModalWidget()) {
            note(modal);
            modal->close();
        }
    });
    closer.start(50);
    const QSet<QWidget*> before = [] {
        const auto list = QApplication::topLevelWidgets();
        return QSet<QWidget*>(list.begin(), list.end());
    }();
    const auto settle = [&] {
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != form.get() && !before.contains(w)) {
                note(w);
                w->hide();
            }
        form->ArrowBtn->click();
    };
    QSet<QString> parents;
    for (const TMenuRow& row : MenuTable())
        parents.insert(QString::fromUtf8(row.Parent));
    int chosen = 0;
    for (const TMenuRow& row : MenuTable()) {
        const QString name = QString::fromUtf8(row.Name);
        if (name.isEmpty() || parents.contains(name) || !row.Handler[0] || Skipped(name))
            continue;
        if (!m.HasHandler(QString::fromUtf8(row.Handler)) || !m.Active(name))
            continue;
        now = name;
        m.Click(name);
        settle();
        ++chosen;
    }
    QList<TSpeedButton*> buttons;
    for (QToolBar* bar : {form->SpeedPanel, form->ToolBar})
        buttons += bar->findChildren<TSpeedButton*>();
    for (TSpeedButton* b : buttons) {
        if (!b->isEnabled() || !m.HasHandler(m.ButtonHandler(b->objectName())))
            continue;
        now = b->objectName();
        b->click();
        settle();
        ++chosen;
    }
    closer.stop();
    ModalDialogRunner() = nullptr;
    EXPECT_GT(chosen, 100);
    // Dialogs that do not stand alone: the point table window needs the
    // main window, and the point chooser's OK asks for an attached table.
    const QSet<QString> alone = {QStringLiteral("TPointsDlg"), QStringLiteral("TGetPntDlg")};
    const QSet<QString> cases = CaseClasses();
    for (auto it = seen.begin(); it != seen.end(); ++it)
        EXPECT_TRUE(cases.contains(it.key()) || alone.contains(it.key())) << it.key().toStdString() << " from " << it.value().toStdString();
    // The walk reached the dialogs the user met.
    for (const char* c : {"TEnvDlg", "TLayerDlg", "TMapCoords"})
        EXPECT_TRUE(seen.contains(QLatin1String(c))) << c;
}

// --- What the map shows while a dialog is open: a change shown before OK is
// taken back on screen by Escape or Cancel; Enter walks over the controls of
// the options and the layer manager without pressing their buttons.

namespace {

constexpr TColor clRed = RGBColor(255, 0, 0);
constexpr TColor clBlue = RGBColor(0, 0, 255);

class DialogScreenTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        Start();
        MapLayers->Add(new T_Layer(1, QStringLiteral("Budynki"), clRed, 0, 1.3, 0, false));
        MapLayers->Add(new T_Layer(2, QStringLiteral("Drogi"), clBlue, 0, 1.3, 0, false));
        // A square on each layer, far apart, the buildings thick enough to
        // show in many pixels.
        Line(1, {{100, 100}, {100, 400}, {400, 400}, {400, 100}, {100, 100}}, clRed);
        Line(2, {{600, 600}, {600, 900}, {900, 900}, {900, 600}, {600, 600}}, clBlue);
        form->ZoomAllObjectsBtnClick();
        form->ValidateObjects();
    }
    void TearDown() override
    {
        ModalDialogRunner() = nullptr;
        FreeMapDialogs();
        MainFormTest::TearDown();
    }
    static void Line(unsigned layer, std::initializer_list<std::pair<double, double>> pts, TColor c)
    {
        auto* line = new T_Line(pts.begin()->first, pts.begin()->second, layer, c, 0, 1.3);
        for (auto [x, y] : pts)
            line->AddPoint(x, y);
        line->SetExtends();
        AddWithoutUndo(line);
    }
    // Pixels of the picture in exactly this colour.
    static int PixelsOf(const QImage& img, TColor c)
    {
        const QRgb want = qRgb(ColorRed(c), ColorGreen(c), ColorBlue(c));
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
        return n;
    }
    QImage Picture() const { return form->Paper->Picture.copy(); }

    // Shown, active, the focus on Target.
    static void Activate(QDialog& Dlg, QWidget* Target)
    {
        Dlg.show();
        Dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Dlg));
        Target->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([Target] { return QApplication::focusWidget() == Target; }));
    }
};

enum class TClose { Escape, Cancel, Ok };

// Closes a dialog as the user would: Escape in Field, or a click on its
// Cancel or OK.
void CloseBy(TClose How, QWidget* Field, QPushButton* Cancel, QPushButton* Ok)
{
    switch (How) {
    case TClose::Escape:
        QTest::keyClick(Field, Qt::Key_Escape);
        break;
    case TClose::Cancel:
        Cancel->click();
        break;
    case TClose::Ok:
        Ok->click();
        break;
    }
}

} // namespace

// Unticking "Budynki" hides its square on the map at once; Escape or Cancel
// bring it back on the map at once, OK keeps it hidden.
TEST_F(DialogScreenTest, LayerManagerEscapeRestoresScreen)
{
    const QImage before = Picture();
    const int red = PixelsOf(before, clRed);
    ASSERT_GT(red, 20);
    ASSERT_GT(PixelsOf(before, clBlue), 20);
    const struct {
        const char* Name;
        TClose Close;
        bool Shown; // the buildings after the dialog
    } cases[] = {
        {"Escape", TClose::Escape, true},
        {"Cancel", TClose::Cancel, true},
        {"OK", TClose::Ok, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        int during = -1;
        ModalDialogRunner() = [&](QDialog& dlg) {
            auto* d = qobject_cast<TLayerDlg*>(&dlg);
            if (!d)
                return int(QDialog::Rejected);
            Activate(*d, d->LayerListLb);
            QListWidgetItem* budynki = d->LayerListLb->item(1);
            EXPECT_EQ(budynki->text(), QStringLiteral("Budynki"));
            budynki->setCheckState(Qt::Unchecked); // as a click on the box does
            during = PixelsOf(Picture(), clRed);
            CloseBy(c.Close, d->LayerListLb, d->CancelBtn, d->OKBtn);
            EXPECT_FALSE(d->isVisible());
            return d->result();
        };
        form->LayerBtnClick();
        EXPECT_EQ(during, 0);
        const QImage after = Picture();
        if (c.Shown) {
            EXPECT_EQ(PixelsOf(after, clRed), red);
            EXPECT_TRUE(after == before);
            EXPECT_TRUE(MapLayers->Items(0)->Showed());
        } else {
            EXPECT_EQ(PixelsOf(after, clRed), 0);
            EXPECT_GT(PixelsOf(after, clBlue), 20);
            EXPECT_FALSE(MapLayers->Items(0)->Showed());
        }
    }
}

// "Warstwy" > "Budynki" > "Edytuj" > "Zielony" > OK > "Tak" paints the
// red square green at once; Escape or "Anuluj" in "Warstwy" paint it red
// again (the picture as before, the map unmodified), OK keeps it green.
TEST_F(DialogScreenTest, LayerManagerCancelTakesBackObjectsOnScreen)
{
    constexpr TColor clGreen = RGBColor(0, 128, 0);
    const QImage before = Picture();
    const int red = PixelsOf(before, clRed);
    ASSERT_GT(red, 20);
    for (const TClose close : {TClose::Escape, TClose::Cancel, TClose::Ok}) {
        SCOPED_TRACE(int(close));
        MapModified = false;
        prompt.ExpectYesNo(QStringLiteral("Zmienić atrybuty"), true);
        int during = -1;
        ModalDialogRunner() = [&](QDialog& dlg) {
            if (auto* e = qobject_cast<TEditLayerDlg*>(&dlg)) {
                e->ColorCbx->setCurrentIndex(3); // "Zielony"
                e->ColorCbxChange();
                e->OKBtn->click();
                return e->result();
            }
            auto* d = qobject_cast<TLayerDlg*>(&dlg);
            if (!d)
                return int(QDialog::Rejected);
            Activate(*d, d->LayerListLb);
            d->SetCurrent(1);
            d->EditBtn->click();
            during = PixelsOf(Picture(), clGreen);
            CloseBy(close, d->LayerListLb, d->CancelBtn, d->OKBtn);
            return d->result();
        };
        form->LayerBtnClick();
        EXPECT_TRUE(prompt.Done());
        EXPECT_GT(during, 20);
        const QImage after = Picture();
        if (close == TClose::Ok) {
            EXPECT_EQ(PixelsOf(after, clRed), 0);
            EXPECT_GT(PixelsOf(after, clGreen), 20);
            EXPECT_TRUE(MapModified);
            EXPECT_EQ(MapLayers->Items(0)->Color, clGreen);
        } else {
            EXPECT_EQ(PixelsOf(after, clGreen), 0);
            EXPECT_EQ(PixelsOf(after, clRed), red);
            EXPECT_FALSE(MapModified);
            EXPECT_EQ(form->ModifiedPanel->text(), QString());
            EXPECT_EQ(MapLayers->Items(0)->Color, clRed);
        }
    }
}

// "Warstwy": Enter from the list walks over "↑", "↓" and the other buttons
// without moving a layer or opening a dialog, and ends by pressing OK.
TEST_F(DialogScreenTest, LayerManagerEnterWalksFields)
{
    int others = 0;
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies;
    ModalDialogRunner() = [&](QDialog& dlg) {
        auto* d = qobject_cast<TLayerDlg*>(&dlg);
        if (!d) {
            ++others;
            return int(QDialog::Rejected);
        }
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b != d->OKBtn)
                spies.emplace_back(b->objectName(), std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked));
        Activate(*d, d->LayerListLb);
        d->SetCurrent(2);
        for (int i = 0; i < 30 && d->isVisible(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
        return d->result();
    };
    form->LayerBtnClick();
    EXPECT_EQ(others, 0);
    for (const auto& [name, spy] : spies)
        EXPECT_EQ(spy->count(), 0) << name.toStdString();
    ASSERT_EQ(MapLayers->Count(), 2);
    EXPECT_EQ(MapLayers->Items(0)->Name, QStringLiteral("Budynki"));
    EXPECT_EQ(MapLayers->Items(1)->Name, QStringLiteral("Drogi"));
    // OK made the current layer the active one.
    EXPECT_EQ(ActiveLayer, 2u);
}

// "Opcje": on every page, thirty Enters from the page's first control never
// open the colour chooser (nor any other), never press "Kolor tła" or
// another button, and close the dialog with OK; the spin box "Autozapis co"
// passes the focus on.
TEST_F(DialogScreenTest, OptionsEnterWalksFields)
{
    const TColor background = Cfg.BackgroundColor;
    const int pages = EnvDlg().TabbedNotebook->count();
    ASSERT_GE(pages, 5);
    for (int page = 0; page < pages; ++page) {
        SCOPED_TRACE(page);
        int others = 0;
        std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies;
        ModalDialogRunner() = [&](QDialog& dlg) {
            auto* d = qobject_cast<TEnvDlg*>(&dlg);
            if (!d) {
                ++others;
                return int(QDialog::Rejected);
            }
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b != d->OKBtn)
                    spies.emplace_back(b->objectName(), std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked));
            d->TabbedNotebook->setCurrentIndex(page);
            QWidget* first = nullptr;
            QWidget* current = d->TabbedNotebook->currentWidget();
            for (QWidget* w = current->nextInFocusChain(); w != current; w = w->nextInFocusChain())
                if (current->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()
                    && !w->focusProxy() && !w->isHidden()) {
                    first = w;
                    break;
                }
            EXPECT_NE(first, nullptr);
            if (!first)
                return int(QDialog::Rejected);
            Activate(*d, first);
            for (int i = 0; i < 30 && d->isVisible(); ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_FALSE(d->isVisible());
            return d->result();
        };
        EXPECT_TRUE(TEnvDlg::Execute(form.get()));
        EXPECT_EQ(others, 0);
        for (const auto& [name, spy] : spies)
            EXPECT_EQ(spy->count(), 0) << name.toStdString();
    }
    EXPECT_EQ(Cfg.BackgroundColor, background);

    // The spin box takes Enter as a line edit does: the focus moves on.
    ModalDialogRunner() = [&](QDialog& dlg) {
        auto* d = qobject_cast<TEnvDlg*>(&dlg);
        EXPECT_NE(d, nullptr);
        if (!d)
            return int(QDialog::Rejected);
        for (int i = 0; i < d->TabbedNotebook->count(); ++i)
            if (d->TabbedNotebook->widget(i)->isAncestorOf(d->Minut))
                d->TabbedNotebook->setCurrentIndex(i);
        d->Autosave->setChecked(true);
        Activate(*d, d->Minut);
        QTest::keyClick(d->Minut, Qt::Key_Return);
        QWidget* now = QApplication::focusWidget();
        EXPECT_TRUE(now && now != d->Minut && !d->Minut->isAncestorOf(now));
        EXPECT_TRUE(d->isVisible());
        d->CancelBtn->click();
        return d->result();
    };
    EXPECT_FALSE(TEnvDlg::Execute(form.get()));
}

// "Granice mapy": a border box ticked and corners typed, then Escape or
// Cancel: the next drawing of the map draws no border; with OK it does.
TEST_F(DialogScreenTest, MapBordersEscapeRestoresScreen)
{
    const QImage before = Picture();
    const struct {
        const char* Name;
        TClose Close;
        bool Border;
    } cases[] = {
        {"Escape", TClose::Escape, false},
        {"Cancel", TClose::Cancel, false},
        {"OK", TClose::Ok, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ModalDialogRunner() = [&](QDialog& dlg) {
            auto* d = qobject_cast<TMapCoords*>(&dlg);
            if (!d)
                return int(QDialog::Rejected);
            Activate(*d, d->LDXEd);
            d->ShowBorder->setChecked(true);
            // Corners inside the picture, away from the squares.
            d->LDXEd->setText(QStringLiteral("450"));
            d->LDYEd->setText(QStringLiteral("450"));
            d->RUXEd->setText(QStringLiteral("550"));
            d->RUYEd->setText(QStringLiteral("550"));
            CloseBy(c.Close, d->LDXEd, d->CancelBtn, d->OKBtn);
            EXPECT_FALSE(d->isVisible());
            return d->result();
        };
        form->Menus->Click(QStringLiteral("Granice1"));
        // Only OK moved the extent; the view stays where it was to compare.
        form->ZoomAllObjectsBtnClick();
        form->ValidateObjects();
        EXPECT_EQ(Picture() != before, c.Border);
        EXPECT_EQ(MapCoords().ShowBorder->isChecked(), c.Border);
        MapCoords().ShowBorder->setChecked(false);
    }
}
