// A dialog left with OK and nothing changed in it changes nothing: on a
// fresh copy of the sample map, every dialog a command opens and the user
// closes at once with OK leaves the map unmodified (the status bar blank),
// records no undo step, and a save writes what a save before them wrote.
#include "document/Globals.h"
#include "document/io/Storage.h"
#include "document/objects/Tline.h"
#include "document/Tlayer.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "geodesy/parcels/window/Dzdlg.h"
#include "ui/commands/MapCommands.h"
#include "ui/dialogs/Elay_dlg.h"
#include "ui/dialogs/Lay_dlg.h"
#include "ui/MainFormFixture.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

namespace {

// The button that confirms the dialog, by the names the dialogs give it.
QPushButton* OkButtonOf(QDialog& Dlg)
{
    // The first name that belongs to a visible button wins; a hidden match is passed over and the
    // next name is tried. Visibility is asked relative to the dialog, because the runner gets it
    // before it is on screen.
    for (const char* name : {"OKBtn", "OkBtn", "OKButton", "BitBtn1"})
        if (auto* b = Dlg.findChild<QPushButton*>(QLatin1String(name)); b && b->isVisibleTo(&Dlg))
            return b;
    return nullptr;
}

// ConfirmEveryDialog replaces the modal loop, and titles records what passed through it. The
// record matters as much as the click: a command that opened no dialog would otherwise look like
// one that changed nothing.
class ModifiedOnlyWhenChangedTest : public MainFormTest {
protected:
    void TearDown() override
    {
        ModalDialogRunner() = nullptr;
        DzialkaDlg().hide();
        FreeMapDialogs();
        MainFormTest::TearDown();
    }

    // Every dialog shown is confirmed with OK at once; the titles seen.
    void ConfirmEveryDialog()
    {
        ModalDialogRunner() = [this](QDialog& d) {
            titles << d.windowTitle();
            QPushButton* ok = OkButtonOf(d);
            if (!ok) {
                // A non-fatal failure is used because the lambda must return a value. Rejecting
                // the dialog lets the command finish, so the remaining cases still run.
                ADD_FAILURE() << "no OK in " << d.windowTitle().toStdString();
                return int(QDialog::Rejected);
            }
            // The layer manager's "Edytuj" on the current layer, unchanged.
            if (auto* m = dynamic_cast<TLayerDlg*>(&d); m && editInLayers) {
                // The dialog opened by the button is modal too and comes back into this runner,
                // where it is confirmed before the layer manager's own OK is clicked.
                m->SetCurrent(1);
                m->EditBtn->click();
            }
            ok->click();
            return d.result();
        };
    }

    static void SelectLayer(unsigned Number)
    {
        // Objects on other layers are deselected as well, so the selection is exactly the given
        // layer.
        for (T_Node* n : *MapObjects)
            n->Selected = n->LayerNumber == Number;
    }

    QStringList titles;
    bool editInLayers = false;
};

} // namespace

TEST_F(ModifiedOnlyWhenChangedTest, EveryDialogConfirmedUnchangedModifiedOnlyWhenChanged)
{
    StartOnSampleMap(QSize(900, 700));
    ASSERT_GT(MapObjects->Count(), 0);
    const auto saved = [this](const QString& Name) {
        const QString path = home->File(Name);
        EXPECT_TRUE(SaveMapFile(path, MapFileVersion));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    // The reference is a save made by the program, not the sample file itself, so differences in
    // how the sample was written do not count.
    const QByteArray before = saved(QStringLiteral("before.tvd"));

    T_Line* parcel = nullptr;
    // The test on parcel keeps the first match: a line on layer 1 with more than three points.
    for (T_Node* n : *MapObjects)
        if (auto* l = dynamic_cast<T_Line*>(n); l && l->LayerNumber == 1 && l->Count() > 3 && !parcel)
            parcel = l;
    ASSERT_NE(parcel, nullptr);

    // For each case setUp prepares the selection, the active layer or an expected question, and
    // run issues the command.
    const struct {
        const char* name;
        std::function<void()> setUp;
        std::function<void()> run;
        bool editInLayers;
    } cases[] = {
        {"Warstwy (menu)", [] {}, [this] { form->Menus->Click(QStringLiteral("LayerItem")); }, false},
        {"Warstwy (bar)", [] {}, [this] { form->Menus->Run(QStringLiteral("LayerBtnClick")); }, false},
        {"Warstwy, Edytuj, OK, Tak, OK",
         [this] { prompt.ExpectYesNo(QStringLiteral("Zmienić atrybuty"), true); },
         [this] { form->Menus->Run(QStringLiteral("LayerBtnClick")); }, true},
        {"Opcje", [] {}, [this] { form->Menus->Click(QStringLiteral("OptionItem")); }, false},
        {"Skala", [] {}, [this] { form->Menus->Click(QStringLiteral("AttribItem")); }, false},
        {"Granice", [] {}, [this] { form->Menus->Click(QStringLiteral("Granice1")); }, false},
        {"Przesunięcie", [] {}, [this] { form->Menus->Click(QStringLiteral("TranslationMm")); }, false},
        {"Przesunięcie zaznaczonych", [] { SelectLayer(1); },
         [this] { form->Menus->Click(QStringLiteral("TranslateSelectedMn")); }, false},
        {"Zmiana wysokości tekstu", [] {}, [this] { form->Menus->Click(QStringLiteral("Heightext")); }, false},
        {"Zmiana kodu symboli", [] {}, [this] { form->Menus->Click(QStringLiteral("Zmiabakodusymboli1")); }, false},
        {"Zmiana warstwy",
         [] {
             // The selection and the active layer both stand at layer 1, so the command has
             // objects to act on and starts from the layer they already have.
             SelectLayer(1);
             ActiveLayer = 1;
         },
         [this] { form->Menus->Click(QStringLiteral("Zmianawarstwy1")); }, false},
        {"Informacja o linii", [] {}, [parcel] { DzialkaDlg().SetLine(parcel, true, false); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        titles.clear();
        editInLayers = c.editInLayers;
        // Selections made by an earlier case must not leak into this one.
        for (T_Node* n : *MapObjects)
            n->Selected = false;
        // The flag is cleared by hand and the panel refreshed, so a mark seen after the run can
        // only come from this case.
        MapModified = false;
        form->UpdateModifiedPanel();
        // The level is compared with itself before and after, since the cases share one map and
        // one undo list.
        const unsigned level = UndoList->UndoLevel;
        c.setUp();
        ConfirmEveryDialog();
        c.run();
        EXPECT_FALSE(titles.isEmpty()) << "no dialog was shown";
        // This also proves that the question expected by the layer case was really asked.
        EXPECT_TRUE(prompt.Done());
        EXPECT_FALSE(MapModified) << titles.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(form->ModifiedPanel->text(), QString());
        EXPECT_EQ(UndoList->UndoLevel, level) << "an undo step of nothing";
    }

    // What the map holds is what it held, byte for byte.
    for (T_Node* n : *MapObjects)
        n->Selected = false;
    ModalDialogRunner() = nullptr;
    const QList<QByteArray> a = before.split('\n'), b = saved(QStringLiteral("after.tvd")).split('\n');
    // Comparing line by line names the first place that differs. With 100 lines before and 98
    // after, 98 pairs are compared and the size check below reports the rest.
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        EXPECT_EQ(a[i], b[i]) << "line " << i + 1;
    EXPECT_EQ(a.size(), b.size());
}
