/*
 * Tests the dialog that turns chosen free points into symbols and puts numbers, heights,
 * coordinates, codes or a free text beside them. The fixture fixes the scale, offsets and font
 * sizes, so the expected positions can be worked out by hand. On registers the user's part for a
 * dialog class, and one shared runner hands each modal dialog to the part registered for it,
 * including dialogs opened from inside another. The first test walks a table of cases and compares
 * the objects made; the others enter from the menu and go through the symbol picker and the text
 * options.
 */
#include "MainFormFixture.h"

#include "document/objects/Tfreept.h"
#include "document/Tlayer.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "geodesy/points/window/PntToPntDlg.h"
#include "platform/DecimalSeparator.h"
#include "ui/dialogs/Env_dlg.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SymbolTypesDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <functional>
#include <map>

namespace {

class PntToPntDlgTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        separator = GetDecimalSeparator();
        SetDecimalSeparator(QLatin1Char('.'));
        Start();
        // One millimetre of paper is one metre of terrain.
        MapViewport->Scale = 1000;
        Cfg.ndigXY = 2;
        Cfg.ndigH = 2;
        // At this scale an offset of 2 is 2 map units, so the number of the point at (100, 200)
        // lands at (102, 203). The offset pairs and the sizes 9, 7 and 6 all differ, which makes a
        // mix-up of settings visible in the results.
        Cfg.SymbolNumberDX = 2;
        Cfg.SymbolNumberDY = 3;
        Cfg.SymbolNumberFont.Size = 9;
        Cfg.SymbolNumberFont.Underline = false;
        // Numbers, coordinates and free texts are expected to carry this 180. Heights and codes
        // are expected with 182, which is not set here.
        Cfg.SymbolNumberFontHide = 180;
        Cfg.SymbolHeightDX = -2;
        Cfg.SymbolHeightDY = 1;
        Cfg.SymbolHeightFont.Size = 7;
        Cfg.FreeNumberDX = 4;
        Cfg.FreeNumberDY = 5;
        Cfg.FreeCodeDX = 1;
        Cfg.FreeCodeDY = -1;
        Cfg.FreeCodeFont.Size = 6;
        ActiveLayer = 0;
    }
    void TearDown() override
    {
        ModalDialogRunner() = nullptr;
        SetDecimalSeparator(separator);
        MainFormTest::TearDown();
    }
    template <class D>
    void On(std::function<int(D&)> Play)
    {
        // The key is the exact class, which makes the static_cast valid. Registering a class again
        // replaces its earlier part.
        plays[&D::staticMetaObject] = [Play](QDialog& d) { return Play(static_cast<D&>(d)); };
        if (ModalDialogRunner())
            return;
        // Installed once per test. It looks into plays when a dialog opens, so a part registered
        // later, even while another dialog is running, is still found.
        ModalDialogRunner() = [this](QDialog& d) {
            const auto it = plays.find(d.metaObject());
            if (it == plays.end()) {
                ADD_FAILURE() << "unexpected dialog " << d.metaObject()->className();
                return int(QDialog::Rejected);
            }
            ++shown[d.metaObject()->className()];
            // The dialogs are reused, so a result left from an earlier showing must not pass for
            // this one.
            d.setResult(0);
            d.show();
            // Copied before the call: a part may register a new one for its own class, which would
            // otherwise destroy the function while it runs.
            const auto play = it->second;
            // The caller receives what the part returns, so a part that presses a button has to
            // return d.result() itself.
            const int r = play(d);
            d.hide();
            return r;
        };
    }

    QChar separator;
    std::map<const QMetaObject*, std::function<int(QDialog&)>> plays;
    // Showings per class name; tests check it to be sure that the expectations inside a part ran
    // at all.
    std::map<QString, int> shown;
};

// What one made object should be.
struct TMade {
    // Decides which class the object is cast to and which of the fields below are compared.
    int Tag;
    QStringList Lines; // the text, or the memo's lines, or the symbol's code
    // The position with the offset already included, not that of the point.
    double X, Y;
    int FontSize;      // 0 for symbols
    bool Underline;
    double Hide;
    bool Leader;       // a memo with its leader at the point
};

struct TCase {
    const char* Name;
    bool Symbols;
    // True gives each point a symbol of its own code, false gives all of them Code.
    bool ByCode;
    const char* Code;
    // 0 adds nothing, 1 the number, 2 the height, 3 the coordinates, 4 the point's code, 5 the
    // free text.
    int Desc; // item of "Dodaj opis:"
    const char* Text;
    bool Leader;
    std::vector<TMade> Made; // after the two points, in order
};

} // namespace

// Point 1 at (100, 200), height 5.5, code K1; point 2 at (110, 210) with
// neither height nor code.
TEST_F(PntToPntDlgTest, PntToPntMakesTheSymbolsAndDescriptionsOfEachCase)
{
    // Point 2 shows what happens to missing data: it gets no symbol by code, no code text, and no
    // height text without a leader, yet with a leader its height is written as "0.00". A leader
    // turns a text into an underlined memo. Free text stands on the point itself without a leader,
    // and at the number's offset (2, 3) with one.
    const TCase cases[] = {
        {"by point code", true, true, "", 0, "", false, {{otSymbol, {"K1"}, 100, 200, 0, false, 0, false}}},
        {"one code, numbers",
         true,
         false,
         "S9",
         1,
         "",
         false,
         {{otSymbol, {"S9"}, 100, 200, 0, false, 0, false},
          {otText, {"1"}, 102, 203, 9, false, 180, false},
          {otSymbol, {"S9"}, 110, 210, 0, false, 0, false},
          {otText, {"2"}, 112, 213, 9, false, 180, false}}},
        {"height without leader", false, false, "", 2, "", false, {{otText, {"5.50"}, 98, 201, 7, false, 182, false}}},
        {"height with leader",
         false,
         false,
         "",
         2,
         "",
         true,
         {{otMemo, {"5.50"}, 98, 201, 7, true, 182, true}, {otMemo, {"0.00"}, 108, 211, 7, true, 182, true}}},
        {"coordinates",
         false,
         false,
         "",
         3,
         "",
         false,
         {{otMemo, {"100.00", "200.00"}, 95, 204, 9, false, 180, false},
          {otMemo, {"110.00", "210.00"}, 105, 214, 9, false, 180, false}}},
        {"code", false, false, "", 4, "", false, {{otText, {"K1"}, 101, 199, 6, false, 182, false}}},
        {"free text",
         false,
         false,
         "",
         5,
         "Studnia",
         false,
         {{otText, {"Studnia"}, 100, 200, 9, false, 180, false}, {otText, {"Studnia"}, 110, 210, 9, false, 180, false}}},
        {"free text with leader",
         false,
         false,
         "",
         5,
         "Studnia",
         true,
         {{otMemo, {"Studnia"}, 102, 203, 9, true, 180, true}, {otMemo, {"Studnia"}, 112, 213, 9, true, 180, true}}},
        {"empty free text", false, false, "", 5, "", false, {}},
        {"nothing", false, false, "", 0, "", true, {}},
    };
    for (const TCase& c : cases) {
        MapObjects->RemoveList();
        UndoList->Clear();
        // These two points and the text below take places 0 to 2, so the made objects start at
        // index 3.
        MapObjects->Add(new T_Free_Point("1", 100, 200, 5.5, "K1", 0, clBlack));
        MapObjects->Add(new T_Free_Point("2", 110, 210, 0, "", 0, clBlack));
        // Selected before: it must not stay selected.
        auto* before = new T_Text(0, 0, 0, 182, Cfg.SymbolNumberFont, "x", 0, clBlack);
        before->Selected = true;
        MapObjects->Add(before);
        // Cleared again after the three objects are in, so the single Undo at the end can only
        // meet what the dialog recorded.
        UndoList->Clear();
        On<TPntToPntDlg>([&](TPntToPntDlg& d) {
            d.NormConvRB->setChecked(c.ByCode);
            d.CodeConvRB->setChecked(!c.ByCode);
            d.CodeEd->setEditText(QString::fromLatin1(c.Code));
            d.DodajOpisCB->setCurrentIndex(c.Desc);
            d.Opis->setText(QString::fromUtf8(c.Text));
            d.OdnosnikCB->setChecked(c.Leader);
            // All entries are taken out and put in again, so the choice does not depend on what
            // the dialog kept from the case before.
            d.ExAllBtn->click();
            d.SpeedButton1->click();
            d.IncAllBtn->click();
            d.OKBtn->click();
            return d.result();
        });
        // The mode is set on the dialog before it is shown; the played part does not choose it.
        PntToPntDlg().symbole = c.Symbols;
        ASSERT_EQ(ShowModal(PntToPntDlg()), int(QDialog::Accepted)) << c.Name;
        // Stops the test on a wrong count, since the loop below reads objects by index from 3 on.
        ASSERT_EQ(MapObjects->Count(), 3 + int(c.Made.size())) << c.Name;
        EXPECT_FALSE(before->Selected) << c.Name;
        for (std::size_t i = 0; i < c.Made.size(); ++i) {
            const TMade& m = c.Made[i];
            T_Node* n = MapObjects->GetItems(3 + int(i));
            const std::string why = std::string(c.Name) + " object " + std::to_string(i);
            // Must stop the test on a mismatch, because the static_casts below rely on the tag.
            ASSERT_EQ(n->TypeTag(), m.Tag) << why;
            EXPECT_DOUBLE_EQ(n->X, m.X) << why;
            EXPECT_DOUBLE_EQ(n->Y, m.Y) << why;
            // Only the descriptions end selected.
            EXPECT_EQ(n->Selected, m.Tag != otSymbol) << why;
            if (m.Tag == otSymbol) {
                auto* s = static_cast<T_Symbol*>(n);
                EXPECT_EQ(QStringList{s->Code}, m.Lines) << why;
                // A symbol takes over the height and number of its point. An X of 100 identifies
                // point 1, as symbols get no offset.
                EXPECT_DOUBLE_EQ(s->Height, s->X == 100 ? 5.5 : 0) << why;
                EXPECT_EQ(s->Number, s->X == 100 ? "1" : "2") << why;
            } else if (m.Tag == otText) {
                auto* t = static_cast<T_Text*>(n);
                EXPECT_EQ(QStringList{t->Text}, m.Lines) << why;
                EXPECT_EQ(t->Font.Size, m.FontSize) << why;
                EXPECT_EQ(t->Font.Underline, m.Underline) << why;
                EXPECT_DOUBLE_EQ(t->HideBackground, m.Hide) << why;
                EXPECT_DOUBLE_EQ(t->Angle, 0) << why;
            } else {
                auto* t = static_cast<T_Memo*>(n);
                EXPECT_EQ(t->VerseList, m.Lines) << why;
                EXPECT_EQ(t->Font.Size, m.FontSize) << why;
                EXPECT_EQ(t->Font.Underline, m.Underline) << why;
                EXPECT_DOUBLE_EQ(t->HideBackground, m.Hide) << why;
                EXPECT_EQ(t->MaOdnosnik(), m.Leader) << why;
                if (m.Leader) {
                    // The leader starts at the point, not at the memo. 98 and 102 are point 1's X
                    // moved by -2 and 2; the other memos with a leader, at 108 and 112, belong to
                    // point 2 at 110.
                    EXPECT_DOUBLE_EQ(t->xo, m.X == 98 || m.X == 102 ? 100 : 110) << why;
                    EXPECT_DOUBLE_EQ(t->yo, m.X == 98 || m.X == 102 ? 200 : 210) << why;
                }
            }
        }
        // The config's own font is never touched by the underlining.
        EXPECT_FALSE(Cfg.SymbolNumberFont.Underline);
        // One Undo takes it all back.
        UndoList->Undo();
        EXPECT_EQ(MapObjects->Count(), 3) << c.Name;
    }
}

TEST_F(PntToPntDlgTest, PntToPntOpensFromTheMenuInBothModesOverTheShownPoints)
{
    MapLayers->Add(new T_Layer(1, QStringLiteral("Ukryta"), clBlack, 0, 1.3, 0, false));
    // Hides the layer of point 2, which is why only 1 and 3 may be offered below.
    MapLayers->FindNumber(1)->Hide();
    MapObjects->Add(new T_Free_Point("1", 100, 200, 0, "", 0, clBlack));
    MapObjects->Add(new T_Free_Point("2", 110, 210, 0, "", 1, clBlack));
    MapObjects->Add(new T_Free_Point("3", 120, 220, 0, "", 0, clBlack));
    struct Mode {
        const char* Handler;
        const char* Caption;
        bool Symbols;
    };
    const Mode modes[] = {{"Zanumerowanie1Click", "Dodanie numerów do punktów swobodnych", false},
                          {"Zmiananasymbole1Click", "Zamiana na symbole", true}};
    for (const Mode& m : modes) {
        On<TPntToPntDlg>([&](TPntToPntDlg& d) {
            EXPECT_EQ(d.windowTitle(), QString::fromUtf8(m.Caption));
            // isHidden tells whether the group itself was hidden, independently of whether its
            // parents are on the screen.
            EXPECT_EQ(d.SymboleGroup->isHidden(), !m.Symbols);
            QStringList numbers;
            // Both lists are joined and sorted, because only the set of offered points matters
            // here and not which list holds them.
            for (const TPointEntry& e : d.Lists.SrcList)
                numbers << e.Number;
            for (const TPointEntry& e : d.Lists.DstList)
                numbers << e.Number;
            numbers.sort();
            EXPECT_EQ(numbers, QStringList({"1", "3"}));
            d.CancelBtn->click();
            return d.result();
        });
        form->Menus->Run(QString::fromLatin1(m.Handler));
    }
    // One showing for each mode. Without this count, a handler that opened nothing would pass, as
    // its expectations would not run.
    EXPECT_EQ(shown["TPntToPntDlg"], 2);
}

TEST_F(PntToPntDlgTest, PntToPntPicksTheCodeFromTheSymbolTableAndOpensTheTextOptions)
{
    SymbolTypes->Add(new T_Symbol_Type("111", "Punkt osnowy", "punkt 0,0", false, 1.3));
    SymbolTypes->Add(new T_Symbol_Type("140", "Punkt roboczy", "punkt 0,0", false, 1.3));
    On<TPntToPntDlg>([&](TPntToPntDlg& d) {
        d.CodeConvRB->setChecked(true);
        EXPECT_TRUE(d.CodeEd->isEnabled());
        EXPECT_TRUE(d.PickCodeBtn->isEnabled());
        // Registered while the outer dialog is still being played; the runner finds it when
        // PickCodeBtn opens the picker.
        On<TSymbolTypesDlg>([&](TSymbolTypesDlg& p) {
            EXPECT_GT(p.StringGrid->rowCount(), 1);
            p.StringGrid->setCurrentCell(1, 0);
            p.OkBtn->click();
            return p.result();
        });
        d.PickCodeBtn->click();
        EXPECT_FALSE(d.CodeEd->currentText().isEmpty());
        // The picker outlives its showing, so its grid can still be read to find the code that was
        // taken from row 1.
        EXPECT_EQ(d.CodeEd->currentText(), SymbolTypesDlg().StringGrid->item(1, 0)->text());
        // Cancel in the picker keeps the code.
        const QString kept = d.CodeEd->currentText();
        On<TSymbolTypesDlg>([&](TSymbolTypesDlg& p) {
            p.CancelBtn->click();
            return p.result();
        });
        d.PickCodeBtn->click();
        EXPECT_EQ(d.CodeEd->currentText(), kept);
        On<TEnvDlg>([&](TEnvDlg& e) {
            EXPECT_EQ(e.TabbedNotebook->tabText(e.TabbedNotebook->currentIndex()), "Teksty");
            // Leaves the options by a fixed result without pressing a button, since only the tab
            // it opens on matters.
            return int(QDialog::Rejected);
        });
        d.OpcjeBtn->click();
        d.NormConvRB->setChecked(true);
        EXPECT_FALSE(d.CodeEd->isEnabled());
        EXPECT_FALSE(d.PickCodeBtn->isEnabled());
        // The text field and the leader box follow the description.
        d.DodajOpisCB->setCurrentIndex(0);
        EXPECT_TRUE(d.OdnosnikCB->isHidden());
        EXPECT_TRUE(d.Opis->isHidden());
        d.DodajOpisCB->setCurrentIndex(5);
        EXPECT_FALSE(d.OdnosnikCB->isHidden());
        EXPECT_FALSE(d.Opis->isHidden());
        d.CancelBtn->click();
        return d.result();
    });
    PntToPntDlg().symbole = true;
    ShowModal(PntToPntDlg());
    EXPECT_EQ(shown["TEnvDlg"], 1);
    // Once for the accepted pick and once for the cancelled one.
    EXPECT_EQ(shown["TSymbolTypesDlg"], 2);
}
