// Enter and Escape in the dialogs: Enter on the focused OK presses it;
// Enter in a single-line field either presses the default button or walks
// on to the next control, as the dialog sets itself up; Escape presses
// Cancel (or the dialog's Close) and the dialog closes.
#include "formats/attributes/dialogs/DEditAttr.h"
#include "formats/attributes/dialogs/GmlDlg.h"
#include "formats/geomap/dialogs/DlgGeomapCd.h"
#include "formats/recode/dialogs/RecodeDlg.h"
#include "formats/recode/dialogs/RecodeParamsDlg.h"
#include "geodesy/calc/dialogs/Free_dlg.h"
#include "geodesy/parcels/dialogs/Dzdlg.h"
#include "geodesy/parcels/dialogs/dzexp_dlg.h"
#include "geodesy/points/dialogs/DlgExport.h"
#include "geodesy/points/dialogs/DlgPrzesiewanie.h"
#include "geodesy/points/dialogs/ObjectListDlg.h"
#include "geodesy/points/dialogs/PktDlg.h"
#include "geodesy/points/dialogs/PntExportDlg.h"
#include "geodesy/points/dialogs/PntToPntDlg.h"
#include "geodesy/sheets/dialogs/Dlgmapgr.h"
#include "geodesy/tin/dialogs/Dlg3D.h"
#include "geodesy/tin/dialogs/Warstdlg.h"
#include "platform/UserPrompt.h"
#include "print/dialogs/DSaveToBmp.h"
#include "raster/calib/dialogs/Calibdlg.h"
#include "raster/edit/dialogs/Bmp_dlg.h"
#include "raster/edit/dialogs/FrmtForm.h"
#include "raster/edit/dialogs/ReszForm.h"
#include "raster/vectorize/dialogs/dlgvect.h"
#include "support/TestSupport.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/BlockListDlg.h"
#include "ui/dialogs/DlgMenuItem.h"
#include "ui/dialogs/Elay_dlg.h"
#include "ui/dialogs/Env_dlg.h"
#include "ui/dialogs/FontDlg.h"
#include "ui/dialogs/Lay_dlg.h"
#include "ui/dialogs/LineEditDlg.h"
#include "ui/dialogs/LineTypesDlg.h"
#include "ui/tools/LpopDlg.h"
#include "ui/dialogs/MPasteDlg.h"
#include "ui/dialogs/Map_dlg.h"
#include "ui/dialogs/MemoDlg.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/Picklay.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/dialogs/SymbolDlg.h"
#include "ui/dialogs/SymbolTypesDlg.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/dialogs/Vart_dlg.h"
#include "ui/dialogs/Wypelnienie.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <ostream>
#include <gtest/gtest.h>

namespace {

// What Enter does in a single-line field of the dialog.
enum class TFieldEnter { PressesDefault, WalksOn };

struct TKeyCase {
    const char* Name;
    std::function<std::unique_ptr<QDialog>()> Make;
    const char* Default; // object name of the button Enter presses; nullptr: none
    const char* Cancel;  // object name of the button Escape presses; nullptr: Escape rejects
    TFieldEnter FieldEnter;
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

const TKeyCase kKeyCases[] = {
    // The dialogs without the Enter walk through their fields: Enter means OK.
    {"TextDlg", Make<TTextDlg>(), "OKBtn", "CancelBtn", kPresses},
    {"MemoDlg", Make<TMemoDlg>(), "OKBtn", "CancelBtn", kPresses},
    {"MPasteDlg", Make<TMPasteDlg>(), "OKBtn", "CancelBtn", kPresses},
    {"DlgPickMenuItem", Make<TDlgPickMenuItem>(), "OKBtn", "CancelBtn", kPresses},
    {"LineEditDlg", Make<TLineEditDlg>(), "OKBtn", "CancelBtn", kPresses},
    {"EditLayerDlg", Make<TEditLayerDlg>(), "OKBtn", "CancelBtn", kPresses},
    {"ResizeForm", Make<TResizeForm>(), "OkBtn", "CancelBtn", kPresses},
    {"DzialkaDlg", Make<TDzialkaDlg>(), "OKBtn", "CancelBtn", kPresses},
    {"RecodeParamsDlg", Make<TRecodeParamsDlg>(), "OKBtn", "CancelBtn", kPresses},
    {"CalibListDlg", Make<TCalibListDlg>(), "OKBtn", "CancelBtn", kPresses},
    {"DlgOpcjeVect", Make<TDlgOpcjeVect>(), "OKBtn", "CancelBtn", kPresses},
    {"DlgSaveToBmp", Make<TDlgSaveToBmp>(), "OkBtn", "CancelBtn", kPresses},
    // The dialogs whose Enter walks through their fields.
    {"GetTwoStringsDlg", Make<TGetTwoStringsDlg>(), "OkBtn", "CancelBtn", kWalks},
    {"DlgWybor", Make<TDlgWybor>(), "OkBtn", "CancelBtn", kWalks},
    {"DlgProstok", Make<TDlgProstok>(), "OkBtn", "CancelBtn", kWalks},
    {"SymbolDlg", Make<TSymbolDlg>(), "OKBtn", "CancelBtn", kWalks},
    {"DlgWypelnienie", Make<TDlgWypelnienie>(), "OKBtn", "CancelBtn", kWalks},
    {"MapDlg", Make<TMapDlg>(), "OKBtn", "CancelBtn", kWalks},
    {"LineTypesDlg", Make<TLineTypesDlg>(), "OkBtn", "CancelBtn", kWalks},
    {"LpopDlg", Make<TLpopDlg>(), "OKBtn", "CancelBtn", kWalks},
    {"VarTextDlg", Make<TVarTextDlg>(), "OKBtn", "CancelBtn", kWalks},
    {"PickLayerDlg", Make<TPickLayerDlg>(), "OKBtn", "CancelBtn", kWalks},
    {"EnvDlg", Make<TEnvDlg>(), "OKBtn", "CancelBtn", kWalks},
    {"LayerDlg", Make<TLayerDlg>(), "OKBtn", "CancelBtn", kWalks},
    {"SymbolTypesDlg", Make<TSymbolTypesDlg>(), "OkBtn", "CancelBtn", kWalks},
    {"FontDlg", Make<TFontDlg>(), "OKBtn", "CancelBtn", kWalks},
    {"FreeDlg", Make<TFreeDlg>(), "OKBtn", "CancelBtn", kWalks},
    {"DlgExport", Make<TDlgExport>(), "OKBtn", "CancelBtn", kWalks},
    {"DlgPrzesiewanie", Make<TDlgPrzesiewanie>(), "OKBtn", "CancelBtn", kWalks},
    {"PntExportDlg", Make<TPntExportDlg>(), "OKBtn", "CancelBtn", kWalks},
    {"ObjectListDlg", Make<TObjectListDlg>(), "OKBtn", "CancelBtn", kWalks},
    {"PktDlg", Make<TPktDlg>(), "OKBtn", "CloseBtn", kWalks},
    {"PntToPntDlg", Make<TPntToPntDlg>(), "OKBtn", "CancelBtn", kWalks},
    {"MapCoords", Make<TMapCoords>(), "OKBtn", "CancelBtn", kWalks},
    {"DzExportDlg", Make<TDzExportDlg>(), "OKBtn", "CancelBtn", kWalks},
    {"RecodeDlg", Make<TRecodeDlg>(), "BitBtn1", "BitBtn3", kWalks},
    {"DlgRecodeLines", Make<TDlgRecodeLines>(), "OKBtn", "CancelBtn", kWalks},
    {"GMLDlg", Make<TGMLDlg>(), "OKBtn", "CancelBtn", kWalks},
    {"DlgEditAttr", Make<TDlgEditAttr>(), "OKBtn", "CancelBtn", kWalks},
    {"FormatConversionForm", Make<TFormatConversionForm>(), "OkBtn", "BitBtn1", kWalks},
    {"BmpDlg", Make<TBmpDlg>(), "OKBtn", "CancelBtn", kWalks},
    // OK alone, or a Close button alone.
    {"AboutBox", Make<TAboutBox>(), "OKButton", nullptr, kPresses},
    {"BlockListDlg", Make<TBlockListDlg>(), nullptr, nullptr, kWalks},
    {"Dlg3D", Make<TDlg3D>(), nullptr, nullptr, kWalks},
    {"Warstwice", Make<TWarstwice>(), nullptr, nullptr, kWalks},
};

class EnterPressesOkTest : public GlobalStateTest, public ::testing::WithParamInterface<TKeyCase> {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        // A dialog a button opens is closed at once.
        ModalDialogRunner() = [](QDialog&) { return int(QDialog::Rejected); };
        dlg = GetParam().Make();
        ok = Button(GetParam().Default);
        cancel = Button(GetParam().Cancel);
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
    // types into, one of a combo or spin box aside.
    QLineEdit* FirstField() const
    {
        for (QWidget* w = dlg->nextInFocusChain(); w && w != dlg.get(); w = w->nextInFocusChain()) {
            auto* edit = qobject_cast<QLineEdit*>(w);
            if (edit && edit->isVisible() && edit->isEnabled() && !edit->isReadOnly()
                && (edit->focusPolicy() & Qt::TabFocus) && !qobject_cast<QComboBox*>(edit->parentWidget())
                && !qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
                return edit;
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
};

std::string KeyCaseName(const ::testing::TestParamInfo<TKeyCase>& info)
{
    return info.param.Name;
}

} // namespace

TEST_P(EnterPressesOkTest, OnTheFocusedButtonWhichIsTheDefault)
{
    if (!ok)
        GTEST_SKIP() << "no OK";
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
    if (!ok)
        GTEST_SKIP() << "no OK";
    const auto presses = CountOkPresses();
    QSignalSpy finished(dlg.get(), &QDialog::finished);
    dlg->show();
    QLineEdit* field = FirstField();
    if (!field)
        GTEST_SKIP() << "no single-line field";
    ShowWithFocusOn(field);
    QTest::keyClick(field, Qt::Key_Return);
    if (GetParam().FieldEnter == TFieldEnter::PressesDefault) {
        EXPECT_EQ(presses->count(), 1);
    } else {
        EXPECT_EQ(presses->count(), 0);
        EXPECT_EQ(finished.count(), 0);
        EXPECT_NE(QApplication::focusWidget(), field);
    }
}

TEST_P(EnterPressesOkTest, EscapeCancels)
{
    std::unique_ptr<QSignalSpy> cancels;
    if (cancel)
        cancels = std::make_unique<QSignalSpy>(cancel, &QAbstractButton::clicked);
    QSignalSpy finished(dlg.get(), &QDialog::finished);
    dlg->show();
    QLineEdit* field = FirstField();
    ShowWithFocusOn(field);
    QTest::keyClick(field ? static_cast<QWidget*>(field) : static_cast<QWidget*>(dlg.get()), Qt::Key_Escape);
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

INSTANTIATE_TEST_SUITE_P(Dialogs, EnterPressesOkTest, ::testing::ValuesIn(kKeyCases), KeyCaseName);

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
