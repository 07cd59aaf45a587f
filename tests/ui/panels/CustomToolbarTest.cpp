// The custom tool bar: K-1 buttons from the settings, the browser's "+"
// mode, menu-command buttons and the menu-command chooser.
#include "ui/MainFormFixture.h"
#include "ui/PaperEvents.h"

#include "document/Settings.h"
#include "document/Tlayer.h"
#include "document/Tstlist.h"
#include "document/Utils.h"
#include "document/io/Storage.h"
#include "document/objects/Tsymbol.h"
#include "document/tables/ParadoxTable.h"
#include "platform/AppPaths.h"
#include "document/tables/Zentrix.h"
#include "ui/panels/CustomToolbar.h"
#include "ui/dialogs/DlgMenuItem.h"
#include "ui/tables/K1.h"
#include "ui/Menus.h"
#include "ui/tools/SymbolTools.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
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
    // The shipped data without the shipped panel: a home where no file
    // says anything about the custom tool bar.
    void CopyDataWithoutShippedPanel()
    {
        home->CopyShippedData();
        ASSERT_TRUE(QFile::remove(ShippedCustomToolbarFile()));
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

// No keys anywhere: the panel stays hidden. A value that is no ID still
// shows it.
TEST_F(CustomToolbarTest, CustomToolbarPanelShownOnlyWhenUsed)
{
    CopyDataWithoutShippedPanel();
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
    CopyDataWithoutShippedPanel();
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

// A fresh install (no settings file, no Talvo.ini): the panel the program
// ships with is there on first start, with a boundary line, a building
// outline, a boundary mark, a tree and a text, and its popup's "Dodaj
// przycisk" opens the K-1 browser.
TEST_F(CustomToolbarTest, ShippedCustomPanelOnAFreshInstall)
{
    home->CopyShippedData();
    ASSERT_FALSE(QFileInfo::exists(AppPaths::SettingsFile()));
    ASSERT_FALSE(QFileInfo::exists(TalvoIniFile()));
    Start();
    EXPECT_TRUE(form->CustomPanel->isVisible());
    EXPECT_GT(form->CustomPanel->width(), 0);
    struct Button {
        const char* caption;
        const char* hint;
        int id;
    };
    const Button shipped[] = {
        {"l", "Granica działki ewidencyjnej", 19},
        {"l", "Budynek mieszkalny", 30},
        {"s", "Punkt graniczny stabilizowany", 11},
        {"s", "Drzewo liściaste", 210},
        {"t", "Tekst dodatkowy mały", 251},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        TSpeedButton* b = form->CustomButtons[std::size_t(i)];
        EXPECT_TRUE(Shown(i));
        EXPECT_EQ(b->text(), QString::fromUtf8(shipped[i].caption));
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(shipped[i].hint));
        EXPECT_EQ(b->Tag, shipped[i].id);
        EXPECT_EQ(CustomButtonKind(b), TCustomButtonKind::K1Record);
    }
    EXPECT_EQ(ShownCount(), 5);
    // The symbols show their drawings.
    EXPECT_TRUE(HasInk(form->CustomButtons[2]->icon()));
    EXPECT_TRUE(HasInk(form->CustomButtons[3]->icon()));

    // The line button arms the line tool on the boundary's layer.
    form->CustomButtons[0]->click();
    EXPECT_EQ(ToolMode, int(tmLine));
    EXPECT_EQ(LayerNameByNumber(ActiveLayer), QStringLiteral("EWIDENCJA"));
    SelectArrowTool();

    // The panel's popup: "Dodaj przycisk" shows the browser in "+" mode.
    ASSERT_EQ(form->CustomPanel->contextMenuPolicy(), Qt::CustomContextMenu);
    QAction* add = form->MenuItem(QStringLiteral("Dodajprzycisk1"));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(form->CustomMenuPopup->actions().contains(add));
    prompt.ExpectMessage(QStringLiteral("Wszedłeś w tryb definiowania podręcznego menu"));
    add->trigger();
    TK1Dlg* browser = K1Dlg(false);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_TRUE(browser->TrybPlusBtn->isChecked());
}

// The user's own word wins over the shipped panel: their tervanda.ini with
// NewFormat=1 (its keys, or none at all), a [CustomMenu] section of the
// shared Talvo.ini, or a [CustomMenu] section of tervanda.ini without
// NewFormat (which sends the reading to Talvo.ini).
TEST_F(CustomToolbarTest, ShippedCustomPanelGivesWayToTheUsersSettings)
{
    home->CopyShippedData();
    struct Case {
        const char* name;
        QString own, talvo;
        QList<int> shown;
        int firstTag;
    };
    const QList<Case> cases = {
        {"own keys", QStringLiteral("[CustomMenu]\nNewFormat=1\n(6)=s2\n"), QString(), {6}, 2},
        {"own empty", QStringLiteral("[CustomMenu]\nNewFormat=1\n"), QString(), {}, 0},
        {"talvo keys", QString(), QStringLiteral("[CustomMenu]\n(1)=s2\n"), {1}, 2},
        {"talvo empty", QString(), QStringLiteral("[CustomMenu]\n"), {}, 0},
        {"own without NewFormat", QStringLiteral("[CustomMenu]\n(0)=s1\n"), QString(), {}, 0},
        {"other settings only", QStringLiteral("[Config]\nAutoSave=1\n"), QStringLiteral("[Zentrix]\n"),
         {0, 1, 2, 3, 4}, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(AppPaths::SettingsFile());
        QFile::remove(TalvoIniFile());
        if (!c.own.isEmpty())
            WriteIni(AppPaths::SettingsFile(), c.own);
        if (!c.talvo.isEmpty())
            WriteIni(TalvoIniFile(), c.talvo);
        Start();
        EXPECT_EQ(form->CustomPanel->isVisible(), !c.shown.isEmpty());
        EXPECT_EQ(ShownCount(), c.shown.size());
        for (int n : c.shown)
            EXPECT_TRUE(Shown(n)) << n;
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(form->CustomButtons[std::size_t(c.shown.first())]->Tag, c.firstTag);
        }
        // The next case starts afresh, as the program does.
        form->close();
        scoped.reset();
        form.reset();
        ResetCustomToolbar();
        InitGlobalState();
    }
}

// A map whose catalogue lacks the boundary mark's code (the shipped
// template's catalogue is empty): the button shows the table's drawing,
// takes the type from the open symbol table into the map's catalogue and
// places the mark with one click; the type is saved with the map.
TEST_F(CustomToolbarTest, ShippedCustomPanelPlacesASymbolTheMapLacks)
{
    home->CopyShippedData();
    const QString map = home->File(QStringLiteral("pusta.tvd"));
    ASSERT_TRUE(QFile::copy(BinaryPath(QStringLiteral("bin/MAPY/mapa_zas.tvd")), map));
    Start({map});
    ASSERT_EQ(MapFileName, map);
    ASSERT_EQ(SymbolTypes->FindType(QStringLiteral("202")), nullptr);
    TSpeedButton* mark = form->CustomButtons[2];
    ASSERT_EQ(mark->toolTip(), QStringLiteral("Punkt graniczny stabilizowany"));
    EXPECT_TRUE(HasInk(mark->icon())) << "the table's drawing";

    // The table's own record, read straight from the table file.
    ParadoxTable table;
    ASSERT_TRUE(table.Open(QFileInfo(SymbolsFilePath(form->SymbolTb.TableName)).absolutePath(),
                           form->SymbolTb.TableName));
    const int record = table.Locate(QStringLiteral("Code"), QStringLiteral("202"));
    ASSERT_GE(record, 0);
    const QString desc = table.Value(record, QStringLiteral("Desc")).toString();
    ASSERT_FALSE(desc.isEmpty());

    const int before = MapObjects->Count();
    // No "Brak symbolu o kodzie": the scripted prompt fails on any box.
    mark->click();
    EXPECT_EQ(ToolMode, int(tmSymbol));
    const T_Symbol_Type* type = SymbolTypes->FindType(QStringLiteral("202"));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->Desc, desc);
    EXPECT_EQ(type->Name, table.Value(record, QStringLiteral("Name")).toString());
    // The start alone changes nothing of the map; the placed symbol does.
    EXPECT_FALSE(MapModified);

    const QPoint at(form->Paper->width() / 2, form->Paper->height() / 2);
    paper::Press(form->Paper, at);
    paper::Release(form->Paper, at);
    ASSERT_EQ(MapObjects->Count(), before + 1);
    EXPECT_TRUE(MapModified);
    auto* placed = dynamic_cast<T_Symbol*>(MapObjects->GetItems(MapObjects->Count() - 1));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->Code, QStringLiteral("202"));
    EXPECT_EQ(LayerNameByNumber(placed->LayerNumber), QStringLiteral("EWIDENCJA"));
    // Once in the catalogue, a second click of the button adds no second
    // type of that code.
    const int types = SymbolTypes->Count();
    mark->click();
    EXPECT_EQ(SymbolTypes->Count(), types);
    SelectArrowTool();

    ASSERT_TRUE(form->SaveItemClick());
    T_Map_Document saved;
    ASSERT_TRUE(ReadMapFile(map, saved));
    bool rotate = false;
    double width = 0;
    QString savedDesc;
    ASSERT_TRUE(saved.SymbolTypes->GetDescription(QStringLiteral("202"), savedDesc, rotate, width));
    EXPECT_EQ(savedDesc, desc);
    EXPECT_EQ(saved.Objects->Count(), before + 1);
}
