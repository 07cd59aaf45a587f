// The custom tool bar: K-1 buttons from the settings, the browser's "+"
// mode, menu-command buttons and the menu-command chooser.
#include "MainFormFixture.h"

#include "document/Settings.h"
#include "document/Tlayer.h"
#include "platform/AppPaths.h"
#include "document/tables/Zentrix.h"
#include "ui/CustomToolbar.h"
#include "ui/DlgMenuItem.h"
#include "ui/K1.h"
#include "ui/Menus.h"
#include "ui/TextDlg.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace {

class CustomToolbarTest : public MainFormTest {
protected:
    void WriteIni(const QString& path, const QString& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8().replace("\n", "\r\n"));
    }
    bool Shown(int n) const
    {
        TSpeedButton* b = form->CustomButtons[std::size_t(n)];
        for (QAction* a : form->CustomPanel->actions()) {
            if (form->CustomPanel->widgetForAction(a) == b)
                return a->isVisible();
        }
        return false;
    }
    int ShownCount() const
    {
        int n = 0;
        for (int i = 0; i < int(form->CustomButtons.size()); ++i)
            n += Shown(i) ? 1 : 0;
        return n;
    }
    static bool HasInk(const QIcon& icon)
    {
        const QImage image = icon.pixmap(QSize(16, 20)).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255) && qAlpha(image.pixel(x, y)) > 0)
                    return true;
        return false;
    }
};

} // namespace

// "(3)" = t77 in the program's own settings: the fourth button shows "t",
// the record's description as its hint and the drawing of its symbol; a
// click on a K-1 button starts what its record and letter stand for.
TEST_F(CustomToolbarTest, CustomToolbarK1ButtonFromTheSettings)
{
    home->CopyShippedData();
    WriteIni(AppPaths::SettingsFile(), QStringLiteral("[CustomMenu]\nNewFormat=1\n(3)=t77\n(5)=t30\n(7)=sxx\n(9)=s99999\n"));
    Start();
    EXPECT_TRUE(form->CustomPanel->isVisible());
    TSpeedButton* b = form->CustomButtons[3];
    EXPECT_TRUE(Shown(3));
    EXPECT_EQ(b->text(), QStringLiteral("t"));
    EXPECT_EQ(b->toolTip(), QStringLiteral("Studnia"));
    EXPECT_EQ(b->Tag, 77);
    EXPECT_TRUE(HasInk(b->icon())) << "the well's symbol";
    EXPECT_EQ(CustomButtonKind(b), TCustomButtonKind::K1Record);
    // Not an ID, and an ID without a record: placeholders.
    EXPECT_FALSE(Shown(7));
    EXPECT_FALSE(Shown(9));
    EXPECT_EQ(ShownCount(), 2);

    // Record 30 writes "m" 2.5 mm high at 1:500 on the building layer.
    TextDlg().TextEd->clear();
    TextDlg().TekstFont.Size = 30;
    form->CustomButtons[5]->click();
    EXPECT_EQ(TextDlg().TextEd->text(), QStringLiteral("m"));
    EXPECT_EQ(TextDlg().TekstFont.Size, 10);
    EXPECT_EQ(LayerNameByNumber(ActiveLayer), QStringLiteral("BUDYNKI"));
}

// Without NewFormat=1 the keys come from the shared Talvo.ini.
TEST_F(CustomToolbarTest, CustomToolbarKeysFromTalvoWithoutNewFormat)
{
    home->CopyShippedData();
    WriteIni(AppPaths::SettingsFile(), QStringLiteral("[CustomMenu]\n(0)=s1\n"));
    WriteIni(TalvoIniFile(), QStringLiteral("[CustomMenu]\n(1)=s2\n"));
    Start();
    EXPECT_FALSE(Shown(0));
    EXPECT_TRUE(Shown(1));
    EXPECT_EQ(form->CustomButtons[1]->toolTip(), QStringLiteral("Punkt osnowy podstawowej wysokościowej"));
}

// No keys: the panel stays hidden. A value that is no ID still shows it.
TEST_F(CustomToolbarTest, CustomToolbarPanelShownOnlyWhenUsed)
{
    home->CopyShippedData();
    Start();
    EXPECT_FALSE(form->CustomPanel->isVisible());
    WriteIni(AppPaths::SettingsFile(), QStringLiteral("[CustomMenu]\nNewFormat=1\n(0)=s?\n"));
    ReadCustomToolbar();
    EXPECT_TRUE(form->CustomPanel->isVisible());
    EXPECT_EQ(ShownCount(), 0);
}

// "+" mode: every start button adds the current record's button to the
// next hidden placeholder, until all 18 are in use.
TEST_F(CustomToolbarTest, CustomToolbarPlusModeFillsUpToEighteen)
{
    home->CopyShippedData();
    Start();
    prompt.ExpectMessage(QStringLiteral("Wszedłeś w tryb definiowania podręcznego menu"));
    form->Menus->Click(QStringLiteral("Dodajprzycisk1"));
    TK1Dlg* b = K1Dlg(false);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->TrybPlusBtn->isChecked());
    b->Kod->setText(QStringLiteral("KRZEW"));
    b->KodExit();
    const int mode = ToolMode;
    for (int i = 0; i < 20; ++i)
        (i % 2 ? b->LineBtn : b->SymbolBtn)->click();
    EXPECT_EQ(ShownCount(), 18);
    EXPECT_EQ(ToolMode, mode) << "nothing started in + mode";
    EXPECT_EQ(form->CustomButtons[0]->text(), QStringLiteral("s"));
    EXPECT_EQ(form->CustomButtons[1]->text(), QStringLiteral("l"));
    EXPECT_EQ(form->CustomButtons[17]->Tag, 213);
    EXPECT_TRUE(form->CustomPanel->isVisible());
}

// Menu captions: the top-level one exactly as defined, the command's with
// or without "&"; commands of hidden menus are not offered.
TEST_F(CustomToolbarTest, CustomToolbarMenuCaptions)
{
    Start();
    QAction* topology = MainMenuByCaption(QStringLiteral("&Topologia"));
    ASSERT_NE(topology, nullptr);
    EXPECT_EQ(MainMenuByCaption(QStringLiteral("Topologia")), nullptr);
    QAction* item = FindMenuItemByCaption(topology, QStringLiteral("Kontrola &domknięcia"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(FindMenuItemByCaption(topology, QStringLiteral("Kontrola domknięcia")), item);
    EXPECT_EQ(FindMenuItemByCaption(topology, QStringLiteral("Kontrola")), nullptr);
    EXPECT_EQ(FindMenuItemByCaption(MainMenuByCaption(QStringLiteral("&Mapa")), QStringLiteral("&Warstwy")), nullptr);

    TSpeedButton* b = form->CustomButtons[2];
    EXPECT_FALSE(SetupMenuItemButton(b, nullptr, QStringLiteral("Topologia"), QStringLiteral("Kontrola domknięcia")));
    ASSERT_TRUE(SetupMenuItemButton(b, nullptr, QStringLiteral("&Topologia"), QStringLiteral("Kontrola domknięcia")));
    EXPECT_EQ(b->text(), QStringLiteral("K"));
    EXPECT_EQ(b->toolTip(), QStringLiteral("Kontrola domknięcia"));
    EXPECT_TRUE(Shown(2));
    int runs = 0;
    QObject::connect(item, &QAction::triggered, [&runs] { ++runs; });
    // The closure check runs over the empty map and says it is done.
    prompt.ExpectMessage("Koniec kontroli");
    b->click();
    EXPECT_EQ(runs, 1);

    // A mirror runs its source button.
    TSpeedButton* mirror = form->CustomButtons[4];
    ASSERT_TRUE(SetupMirrorButton(mirror, nullptr, form->objectName(), QStringLiteral("RefreshBtn")));
    EXPECT_EQ(CustomButtonKind(mirror), TCustomButtonKind::Mirror);
    EXPECT_FALSE(SetupMirrorButton(form->CustomButtons[6], nullptr, form->objectName(), QStringLiteral("NoSuchBtn")));
}

// The chooser lists the top-level menus without "&" and the enabled
// commands of the one chosen.
TEST_F(CustomToolbarTest, CustomToolbarPickMenuItemDialog)
{
    Start();
    TDlgPickMenuItem dlg(form.get());
    ASSERT_GT(dlg.FormList->count(), 3);
    EXPECT_GE(dlg.FormList->findText(QStringLiteral("Topologia")), 0);
    EXPECT_LT(dlg.FormList->findText(QStringLiteral("&Topologia")), 0);
    dlg.FormList->setCurrentIndex(dlg.FormList->findText(QStringLiteral("Topologia")));
    EXPECT_EQ(dlg.ButtonList->itemText(0), QStringLiteral("Kontrola domknięcia"));
    EXPECT_EQ(dlg.ChosenItem(), FindMenuItemByCaption(MainMenuByCaption(QStringLiteral("&Topologia")),
                                                      QStringLiteral("Kontrola domknięcia")));
}
