/*
 * Drives the layer picker's Execute with a scripted user and checks the layer number it hands
 * back, the layer it may create, its list and its search. Execute opens a modal dialog, and the
 * function set in ModalDialogRunner stands in for the user: it fills fields, clicks buttons and
 * returns the dialog's result. Questions raised meanwhile are answered from the expectations in
 * prompt, so these have to be queued before Execute is called. Every test starts from the
 * fixture's three layers.
 */
#include "ui/MainFormFixture.h"

#include "document/Tlayer.h"
#include "ui/commands/MapCommands.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/Picklay.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <functional>

namespace {

class PickLayerTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        Start();
        MapLayers->Add(new T_Layer(1, QStringLiteral("Budynki"), RGBColor(255, 0, 0), 0, 1.3, 0, false));
        MapLayers->Add(new T_Layer(2, QStringLiteral("Drogi"), clBlack, 0, 1.3, 0, false));
        // Shares its name with layer 1 and differs by sub-layer 2, so the name alone cannot tell
        // them apart. The gap between 2 and 5 matters too: a layer made later gets 6, which a
        // number taken from the count (3) could not give.
        MapLayers->Add(new T_Layer(5, QStringLiteral("Budynki"), RGBColor(0, 0, 255), 0, 1.3, 2, false));
    }
    void TearDown() override
    {
        ModalDialogRunner() = nullptr;
        FreeMapDialogs();
        MainFormTest::TearDown();
    }
    static int Row(TPickLayerDlg& d, const QString& text)
    {
        for (int i = 0; i < d.List->count(); ++i)
            if (d.List->item(i)->text() == text)
                return i;
        return -1;
    }
    static void Click(TPickLayerDlg& d, const QString& text)
    {
        // A text that is not in the list gives row -1, which leaves no current row. Moving the row
        // is not a click, so ListClick is called by hand.
        d.List->setCurrentRow(Row(d, text));
        d.ListClick();
    }
};

} // namespace

TEST_F(PickLayerTest, PickLayerExecute)
{
    struct Case {
        const char* name;
        std::function<void(TPickLayerDlg&)> play; // then OK
        bool cancel;
        const char* question; // the creation question, empty for none
        bool yes;
        bool result;
        int number;
    };
    // The order counts, because the layers are kept from one case to the next. No comes before Yes
    // for "Drogi podw.3": once Yes has made that layer, the same name would be found and no
    // question asked.
    const Case cases[] = {
        {"typed 0", [](TPickLayerDlg& d) { d.Name->setText(QStringLiteral("0")); }, false, "", false, true, 0},
        {"typed existing sub-layer",
         [](TPickLayerDlg& d) { d.Name->setText(QStringLiteral("Budynki podw.2")); }, false, "", false, true, 5},
        {"typed name, letter case ignored", [](TPickLayerDlg& d) { d.Name->setText(QStringLiteral("drogi")); }, false,
         "", false, true, 2},
        {"sub-layer only with 0, No",
         [](TPickLayerDlg& d) { d.Name->setText(QStringLiteral("Drogi podw.3")); }, false,
         "Warstwa [Drogi podw.3] nie istnieje, utworzyć?", false, false, -1},
        {"sub-layer only with 0, Yes",
         [](TPickLayerDlg& d) { d.Name->setText(QStringLiteral("Drogi podw.3")); }, false,
         "Warstwa [Drogi podw.3] nie istnieje, utworzyć?", true, true, 6},
        {"list pick", [](TPickLayerDlg& d) { Click(d, QStringLiteral("Budynki podw.2")); }, false, "", false, true, 5},
        {"list pick then typed",
         [](TPickLayerDlg& d) {
             // The pick alone would give 5; the name typed afterwards has to win and give 2.
             Click(d, QStringLiteral("Budynki podw.2"));
             d.Name->setText(QStringLiteral("Drogi"));
         },
         false, "", false, true, 2},
        {"list pick of 0", [](TPickLayerDlg& d) { Click(d, QStringLiteral("0")); }, false, "", false, true, 0},
        {"empty name", [](TPickLayerDlg& d) { d.Name->clear(); }, false, "", false, false, -1},
        {"cancel", [](TPickLayerDlg& d) { Click(d, QStringLiteral("Drogi")); }, true, "", false, false, -1},
    };
    for (const Case& c : cases) {
        TPickLayerDlg& d = PickLayerDlg();
        // The runner is replaced on each pass, since it refers to the current case; it is called
        // while Execute runs.
        ModalDialogRunner() = [&c](QDialog& dlg) {
            auto* p = qobject_cast<TPickLayerDlg*>(&dlg);
            c.play(*p);
            (c.cancel ? p->CancelBtn : p->OKBtn)->click();
            return dlg.result();
        };
        if (*c.question)
            prompt.ExpectYesNo(QString::fromUtf8(c.question), c.yes);
        // 99 is no layer's number here, so finding it unchanged proves that a failed Execute does
        // not write to number. The -1 in the table is therefore never compared.
        unsigned number = 99;
        EXPECT_EQ(d.Execute(QStringLiteral("Budynki"), 0, number), c.result) << c.name;
        if (c.result)
            EXPECT_EQ(int(number), c.number) << c.name;
        else
            EXPECT_EQ(number, 99u) << c.name;
        EXPECT_TRUE(prompt.Done()) << c.name;
    }
    // Yes made the layer: the base name with the sub-layer typed.
    const T_Layer* made = MapLayers->FindNumber(6);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Name, QStringLiteral("Drogi"));
    EXPECT_EQ(made->SubLayer, 3u);
    // Three layers from SetUp and the one made by Yes: the No case and the others added nothing.
    EXPECT_EQ(MapLayers->Count(), 4);
}

// The list: "0" first, names with their sub-layer, the default number
// preselected; a click puts the base name into the field.
TEST_F(PickLayerTest, PickLayerListAndDefault)
{
    TPickLayerDlg& d = PickLayerDlg();
    ModalDialogRunner() = [](QDialog& dlg) {
        auto* p = qobject_cast<TPickLayerDlg*>(&dlg);
        QStringList texts;
        for (int i = 0; i < p->List->count(); ++i)
            texts << p->List->item(i)->text();
        EXPECT_EQ(texts, (QStringList{QStringLiteral("0"), QStringLiteral("Budynki"), QStringLiteral("Drogi"),
                                      QStringLiteral("Budynki podw.2")}));
        EXPECT_EQ(p->List->currentRow(), 3);
        // The layer's own number, not its row: row 3 holds layer 5.
        EXPECT_EQ(p->ListLayerNumber, 5);
        // Row 3 is current already, so it is ListClick that fills the field. The field then reads
        // "Budynki", which also names layer 1, yet Execute still has to return 5.
        p->List->setCurrentRow(3);
        p->ListClick();
        EXPECT_EQ(p->Name->text(), QStringLiteral("Budynki"));
        p->OKBtn->click();
        return dlg.result();
    };
    unsigned number = 0;
    EXPECT_TRUE(d.Execute(QString(), 5, number));
    EXPECT_EQ(number, 5u);
}

// Find: the first hit asked about, No picks it; a search that runs out says
// so.
TEST_F(PickLayerTest, PickLayerFind)
{
    TPickLayerDlg& d = PickLayerDlg();
    // "ki" is in "Budynki" and "Budynki podw.2" but not in "Drogi", so Yes at the first hit leads
    // straight to the second, where No stops the search and picks layer 5. "Rzeki" matches
    // nothing.
    prompt.ExpectInput(QStringLiteral("Podaj nazwę warstwy lub jej fragment"), QStringLiteral("ki"))
        .ExpectYesNo(QStringLiteral("Znaleziono Budynki szukać dalej?"), true)
        .ExpectYesNo(QStringLiteral("Znaleziono Budynki podw.2 szukać dalej?"), false)
        .ExpectInput(QStringLiteral("Szukanie warstwy"), QStringLiteral("Rzeki"))
        .ExpectMessage(QStringLiteral("Nie znaleziono"));
    ModalDialogRunner() = [](QDialog& dlg) {
        auto* p = qobject_cast<TPickLayerDlg*>(&dlg);
        p->FindSB->click();
        EXPECT_EQ(p->ListLayerNumber, 5);
        // The failed second search must leave the earlier pick alone, so OK still returns 5.
        p->FindSB->click();
        p->OKBtn->click();
        return dlg.result();
    };
    unsigned number = 0;
    EXPECT_TRUE(d.Execute(QStringLiteral("x"), 0, number));
    EXPECT_EQ(number, 5u);
}
