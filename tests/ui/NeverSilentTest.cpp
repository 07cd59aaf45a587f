// Nothing the user can click does nothing: every menu item, shortcut and bar
// button runs its command or says in the hint panel that the command is not
// there yet; the modified panel follows the map; the toolkit's dialogs
// speak Polish and message boxes carry the application's title.
#include "MainFormFixture.h"
#include "PaperEvents.h"

#include "document/Tundo.h"
#include "platform/AppPaths.h"
#include "ui/Menus.h"
#include "ui/tools/Pointer.h"
#include "ui/QtUserPrompt.h"
#include "ui/RecentFiles.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"
#include "ui/panels/ZoomPanel.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>

using namespace paper;

namespace {

class MenuWalkTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        ResetPickServices();
    }
    void TearDown() override
    {
        ResetPickServices();
        MainFormTest::TearDown();
    }

    QString Hint() const { return form->HintPanel->isVisible() ? form->HintPanel->text() : QString(); }
    void ClearHint() const { SetHintPanelText(QString()); }
};

QString Expected(const char* caption)
{
    return QStringLiteral("Polecenie „%1” nie jest jeszcze dostępne.").arg(QString::fromUtf8(caption));
}

// The menus and submenus of the table (they open, they run nothing).
QSet<QString> MenuNames()
{
    QSet<QString> parents;
    for (const TMenuRow& row : MenuTable())
        parents.insert(QString::fromUtf8(row.Parent));
    return parents;
}

} // namespace

// Every command of the tree either has a handler or names itself in the
// hint panel when chosen; nothing is silent.
TEST_F(MenuWalkTest, MenuWalkEveryItemRunsOrSaysItIsNotThereYet)
{
    Start();
    TMenuTree& m = *form->Menus;
    const QSet<QString> menus = MenuNames();
    int said = 0, handled = 0;
    for (const TMenuRow& row : MenuTable()) {
        const QString name = QString::fromUtf8(row.Name);
        if (name.isEmpty() || !row.Parent[0] || menus.contains(name) || QLatin1String(row.Caption) == "-")
            continue;
        if (m.HasHandler(QString::fromUtf8(row.Handler))) {
            ++handled;
            continue;
        }
        // Commands whose item is disabled run nothing, as a disabled item
        // does; none of today's missing ones is.
        ASSERT_TRUE(m.Active(name)) << name.toStdString();
        ClearHint();
        m.Click(name);
        QString caption = QString::fromUtf8(row.Caption);
        caption.remove(QLatin1Char('&'));
        EXPECT_EQ(Hint(), Expected(caption.trimmed().toUtf8().constData())) << name.toStdString();
        ++said;
    }
    EXPECT_GT(handled, 30);
    EXPECT_GT(said, 1);
    // The hint panel gives the caption as the user reads it.
    ClearHint();
    // (a command made unavailable for the check).
    m.SetHandler(QStringLiteral("Zmiabakodusymboli1Click"), [] {}, [] { return false; });
    m.Click(QStringLiteral("Zmiabakodusymboli1"));
    EXPECT_EQ(Hint(), QStringLiteral("Polecenie „Zmiana kodu symboli” nie jest jeszcze dostępne."));
    ClearHint();
    m.Click(QStringLiteral("Afiniczna1"));
    EXPECT_EQ(Hint(), QStringLiteral("Polecenie „Afiniczna” nie jest jeszcze dostępne."));
}

TEST_F(MenuWalkTest, MenuWalkShortcutsOfMissingCommandsSaySo)
{
    Start();
    TMenuTree& m = *form->Menus;
    // The keys of hidden items run their commands: Ctrl+F asks for a point.
    prompt.ExpectInput(QStringLiteral("Podaj nr punktu"), QString(), false);
    m.Carrier(QStringLiteral("FindPtMnItem"))->trigger();
    // A command whose service is missing says so through its key too.
    for (const char* h : {"Szukajpunktunr1Click", "Odwrlini1Click"})
        m.SetHandler(QLatin1String(h), [] {}, [] { return false; });
    const struct {
        const char* item;
        const char* caption;
    } cases[] = {
        {"FindPtMnItem", "Znajdź punkt"},
        {"Odwrlini1", "Odwróć linię"},
    };
    for (const auto& c : cases) {
        QAction* carrier = m.Carrier(QLatin1String(c.item));
        ASSERT_NE(carrier, nullptr) << c.item;
        ClearHint();
        carrier->trigger();
        EXPECT_EQ(Hint(), Expected(c.caption)) << c.item;
    }
    // A disabled item's key still does nothing at all.
    ClearHint();
    m.Carrier(QStringLiteral("PasteMnItem"))->trigger();
    EXPECT_EQ(Hint(), QString());
}

// Every button of the two bars is bound to a handler; those without one
// say so under their tooltip, and a tool whose mode is not built pops back
// up, leaving the tool that was down.
TEST_F(MenuWalkTest, MenuWalkBarButtonsRunOrSaySoAndMissingToolsPopBackUp)
{
    Start();
    TMenuTree& m = *form->Menus;
    // A button whose command is made unavailable for the check.
    m.SetHandler(QStringLiteral("Zmianawarstwy1Click"), [] {}, [] { return false; });
    QList<TSpeedButton*> buttons;
    for (QToolBar* bar : {form->SpeedPanel, form->ToolBar})
        buttons += bar->findChildren<TSpeedButton*>();
    buttons << form->PickCodeBtn << form->KodBtn << form->SelectNextBtn << form->MoverBtn;
    const QStringList bound = m.BoundButtons();
    int said = 0;
    for (TSpeedButton* b : buttons) {
        const QString name = b->objectName();
        ASSERT_TRUE(bound.contains(name)) << name.toStdString();
        if (m.HasHandler(m.ButtonHandler(name)))
            continue;
        form->MarkBtn->click();
        ASSERT_TRUE(form->MarkBtn->Down());
        const int mode = ToolMode;
        ClearHint();
        b->setEnabled(true);
        b->click();
        EXPECT_EQ(Hint(), NotAvailableText(b->toolTip())) << name.toStdString();
        EXPECT_FALSE(Hint().isEmpty());
        // Nothing else changed: the rectangle tool stays the tool.
        EXPECT_TRUE(form->MarkBtn->Down()) << name.toStdString();
        EXPECT_FALSE(b->isCheckable() && b->Down()) << name.toStdString();
        EXPECT_EQ(ToolMode, mode) << name.toStdString();
        ++said;
    }
    EXPECT_GE(said, 1); // ChangeLayerBtn
    // The buttons the user met silent, by their tooltips (a tool button
    // whose command says it is not available, as MeasBtn did before its
    // panel was built).
    m.SetHandler(QStringLiteral("MeasBtnClick"), [] {}, [] { return false; });
    ClearHint();
    form->MeasBtn->click();
    EXPECT_EQ(Hint(), QStringLiteral("Polecenie „Pomiary na mapie” nie jest jeszcze dostępne."));
    // From the pointer, a missing tool gives the pointer back.
    form->ArrowBtn->click();
    form->MeasBtn->click();
    EXPECT_TRUE(form->ArrowBtn->Down());
    EXPECT_FALSE(form->MeasBtn->Down());
    EXPECT_EQ(ToolMode, 0);
}

// Today's commands without a handler. Wiring a command removes it here in
// the same change; a misspelt handler name keeps its item here and shows as
// an unknown name.
TEST_F(MenuWalkTest, MenuWalkPinsTheMissingHandlersAndCatchesMisspeltNames)
{
    Start();
    TMenuTree& m = *form->Menus;
    const QStringList pinned = {
        // Raster (hidden)
        "Afiniczna1", "Helmerta2",
        // Popup menus
        "OnlyActiveLayerMn",
    };
    EXPECT_EQ(m.MissingHandlers(), pinned);
    EXPECT_EQ(m.UnknownHandlers(), QStringList());

    // A handler registered under a misspelt name wires nothing (the right
    // one made unavailable first).
    m.SetHandler(QStringLiteral("Zmiabakodusymboli1Click"), [] {}, [] { return false; });
    m.SetHandler(QStringLiteral("Zmiabakodusymboli1Clik"), [] {});
    EXPECT_TRUE(m.MissingHandlers().contains(QStringLiteral("Zmiabakodusymboli1")));
    EXPECT_EQ(m.UnknownHandlers(), QStringList{QStringLiteral("Zmiabakodusymboli1Clik")});
    // The right name takes the item off the list.
    int runs = 0;
    m.SetHandler(QStringLiteral("Zmiabakodusymboli1Click"), [&] { ++runs; });
    EXPECT_FALSE(m.MissingHandlers().contains(QStringLiteral("Zmiabakodusymboli1")));
    m.Click(QStringLiteral("Zmiabakodusymboli1"));
    EXPECT_EQ(runs, 1);
    // A panel whose service becomes available wires its button.
    bool available = false;
    int shown = 0;
    m.SetHandler(QStringLiteral("MeasBtnClick"), [&] { ++shown; }, [&] { return available; });
    EXPECT_TRUE(m.MissingHandlers().contains(QStringLiteral("MeasBtn")));
    available = true;
    EXPECT_FALSE(m.MissingHandlers().contains(QStringLiteral("MeasBtn")));
    form->MeasBtn->click();
    EXPECT_EQ(shown, 1);
}

// ------------------------------------------------------------ modified panel

namespace {

class ModifiedPanelTest : public MenuWalkTest {
protected:
    void SetUp() override
    {
        MenuWalkTest::SetUp();
        ResetPointer();
    }
    QString Panel() const { return form->ModifiedPanel->text(); }
    Clock clock;
};

} // namespace

TEST_F(ModifiedPanelTest, ModifiedPanelFollowsTheMapAfterDragDeleteUndoSaveAndOpen)
{
    Start();
    form->ValidateObjects();
    AddLine({{100, 100}, {200, 100}});
    AddLine({{100, 200}, {200, 200}});
    form->ValidateObjects();
    MapFileName = QDir(AppPaths::WritableDir()).filePath(QStringLiteral("panel.tvd"));
    EXPECT_EQ(Panel(), QString());

    // A slow drag of the first line changes the map.
    TPaper* p = form->Paper;
    Press(p, {150, 100});
    for (int k = 1; k <= 4; ++k) {
        clock.Advance(0.2);
        Move(p, {150 + 10 * k, 100 + 5 * k}, Qt::LeftButton);
    }
    Release(p, {190, 120});
    ASSERT_TRUE(MapModified);
    EXPECT_EQ(Panel(), QStringLiteral("Zmodyfikowany"));

    ASSERT_TRUE(form->SaveItemClick());
    EXPECT_FALSE(MapModified);
    EXPECT_EQ(Panel(), QString());

    // Undo takes the drag back: the map differs from the file again.
    form->Menus->Click(QStringLiteral("UndoMnItem"));
    EXPECT_TRUE(MapModified);
    EXPECT_EQ(Panel(), QStringLiteral("Zmodyfikowany"));
    ASSERT_TRUE(form->SaveItemClick());
    EXPECT_EQ(Panel(), QString());

    // Select all and delete, from the keyboard's items.
    form->Menus->Click(QStringLiteral("SelectAllMnItem"));
    EXPECT_EQ(Panel(), QString());
    form->Menus->Click(QStringLiteral("DelMnItem"));
    EXPECT_EQ(MapObjects->Count(), 0);
    EXPECT_EQ(Panel(), QStringLiteral("Zmodyfikowany"));

    // Opening the saved map drops the changes.
    prompt.ExpectYesNoCancel(QStringLiteral("zmienił się"), UserPrompt::Answer::No);
    form->OpenMap(MapFileName, false);
    EXPECT_EQ(MapObjects->Count(), 2);
    EXPECT_EQ(Panel(), QString());

    // A change made outside the window's commands shows at the next idle
    // moment or redraw.
    MapModified = true;
    form->ValidateObjects();
    EXPECT_EQ(Panel(), QStringLiteral("Zmodyfikowany"));
}

// The message on opening a map that brings another reference system names
// both systems.
TEST_F(ModifiedPanelTest, OpeningAMapNamesTheReferenceSystems)
{
    Start();
    const QString fixture = SourcePath(QStringLiteral("tests/document/fixtures/map_v50.tvd"));
    ASSERT_TRUE(QFileInfo::exists(fixture));
    Cfg.Strefa65 = 0;
    form->OpenMap(fixture, false);
    EXPECT_EQ(Cfg.Strefa65, 7);
    EXPECT_TRUE(form->HintPanel->isVisible());
    EXPECT_EQ(form->HintPanel->text(), QStringLiteral("Zmieniam ustawienia układu odniesienia z Brak na układ 2000"));

    Cfg.Strefa65 = 3;
    form->OpenMap(fixture, false);
    EXPECT_EQ(form->HintPanel->text(),
              QStringLiteral("Zmieniam ustawienia układu odniesienia z układ 65 - strefa 3 na układ 2000"));
}

// ------------------------------------------------------------ recent files

TEST_F(MenuWalkTest, RecentFilesKeepAbsolutePaths)
{
    Start();
    const QString before = QDir::currentPath();
    const QString dir = AppPaths::WritableDir();
    ASSERT_TRUE(QDir::setCurrent(dir));
    form->MRUManager->Add(QStringLiteral("sub/../mapa.tvd"));
    QDir::setCurrent(before);
    ASSERT_FALSE(form->MRUManager->Items().isEmpty());
    EXPECT_EQ(form->MRUManager->Items().first(), QDir(dir).absoluteFilePath(QStringLiteral("mapa.tvd")));
    // Kept so in the stored list.
    TMRUManager again(nullptr);
    again.Load();
    EXPECT_EQ(again.Items().first(), QDir(dir).absoluteFilePath(QStringLiteral("mapa.tvd")));
}

// ------------------------------------------------------------ Polish dialogs

namespace {

class TranslationTest : public GlobalStateTest {
protected:
    void TearDown() override
    {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        // The start makes Polish the default locale.
        QLocale::setDefault(locale_);
        GlobalStateTest::TearDown();
    }
    QTranslator* translator = nullptr;

private:
    QLocale locale_;
};

// Answers the next message box, noting its title.
QString TitleOfNextBox(const std::function<void()>& show)
{
    QString title;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            box->done(QMessageBox::No);
        }
    });
    timer.start();
    show();
    return title;
}

} // namespace

TEST_F(TranslationTest, TranslationFileDialogSpeaksPolish)
{
    translator = InstallToolkitTranslation();
    ASSERT_NE(translator, nullptr) << "qtbase_pl.qm of qt6-translations-l10n is missing";
    QFileDialog dlg(nullptr, QStringLiteral("Otwórz"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    auto* lookIn = dlg.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_EQ(lookIn->text(), QStringLiteral("Szukaj w:"));
}

TEST_F(TranslationTest, TranslationMessageBoxesCarryTheApplicationTitle)
{
    translator = InstallToolkitTranslation();
    QtUserPrompt p(nullptr);
    EXPECT_EQ(TitleOfNextBox([&] { p.Message(QStringLiteral("x"), UserPrompt::Kind::Error); }),
              QStringLiteral("TTVDView"));
    EXPECT_EQ(TitleOfNextBox([&] { p.AskYesNo(QStringLiteral("x ?")); }), QStringLiteral("TTVDView"));
    EXPECT_EQ(TitleOfNextBox([&] { p.AskYesNoCancel(QStringLiteral("x ?")); }), QStringLiteral("TTVDView"));
}

// ------------------------------------------------------------ pictures

// Every button of the two bars, of the zoom panel and the pointer's floating
// buttons shows its own picture, drawn at the screen's device pixels: at
// ratio 2 the picture has twice the pixels and is not a doubled small one.
TEST_F(MenuWalkTest, ButtonsShowTheirOwnPicturesSharpAtEveryRatio)
{
    Start();
    form->ZoomBtnClick();
    QList<TSpeedButton*> buttons;
    for (QWidget* w : {static_cast<QWidget*>(form->SpeedPanel), static_cast<QWidget*>(form->ToolBar),
                       static_cast<QWidget*>(ZoomPanelDlg(false))})
        buttons += w->findChildren<TSpeedButton*>();
    buttons << form->SelectNextBtn << form->MoverBtn;
    EXPECT_GE(buttons.size(), 34);
    int detailed = 0;
    for (TSpeedButton* b : buttons) {
        const std::string name = b->objectName().toStdString();
        ASSERT_FALSE(b->icon().isNull()) << name;
        const QSize size = b->iconSize();
        EXPECT_TRUE(size == QSize(16, 16) || size == QSize(24, 24)) << name;
        const QImage one = b->icon().pixmap(size, 1.0).toImage();
        const QImage two = b->icon().pixmap(size, 2.0).toImage();
        EXPECT_EQ(one.size(), size) << name;
        ASSERT_EQ(two.size(), size * 2) << name;
        // Something is drawn, and the large picture has detail of its own:
        // some 2x2 block of it is not one colour.
        int drawn = 0;
        bool detail = false;
        for (int y = 0; y + 1 < two.height(); y += 2) {
            for (int x = 0; x + 1 < two.width(); x += 2) {
                const QRgb p = two.pixel(x, y);
                drawn += qAlpha(p) > 0;
                detail = detail || two.pixel(x + 1, y) != p || two.pixel(x, y + 1) != p || two.pixel(x + 1, y + 1) != p;
            }
        }
        EXPECT_GT(drawn, 10) << name;
        EXPECT_EQ(two.devicePixelRatio(), 2.0) << name;
        detailed += detail;
    }
    // Pictures made only of straight lines on the pixel grid may double
    // exactly; those with curves and slants may not.
    EXPECT_GT(detailed, buttons.size() * 2 / 3);
}
