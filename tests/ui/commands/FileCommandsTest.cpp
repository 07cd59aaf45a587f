#include "ui/MainFormFixture.h"
#include "ui/PaperEvents.h"

#include "document/DocumentHooks.h"
#include "document/io/Autosave.h"
#include "document/io/Storage.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "platform/AppPaths.h"
#include "ui/dialogs/MPasteDlg.h"
#include "ui/tables/Map_dlg.h"
#include "ui/ModalDialog.h"
#include "ui/RecentFiles.h"
#include "ui/picking/PickServices.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include <vector>

namespace {

QString Caption(const QString& name)
{
    return ProgramTitle() + QStringLiteral(" - ") + name;
}

class FileCommandsTest : public MainFormTest {
protected:
    void TearDown() override
    {
        ModalDialogRunner() = nullptr;
        SaveFaultForTests = nullptr;
        MainFormTest::TearDown();
    }

    // A copy of the shipped sample map in the test's home.
    QString Sample(const QString& name = QStringLiteral("sample.tvd")) const
    {
        const QString dst = home->File(name);
        QFile::remove(dst);
        QFile::copy(BinaryPath(QStringLiteral("bin/MAPY/sample.tvd")), dst);
        return dst;
    }

    // Modal dialogs are answered by Answer: it gets the dialog and says
    // what the user pressed.
    void AnswerDialogs(std::function<int(QDialog&)> Answer) { ModalDialogRunner() = std::move(Answer); }

    static int PressOK(QDialog& d)
    {
        if (auto* map = qobject_cast<TMapDlg*>(&d))
            map->OKBtnClick();
        else if (auto* paste = qobject_cast<TMPasteDlg*>(&d))
            paste->OKBtnClick();
        return d.result();
    }
};

} // namespace

// The document states against the commands: caption, modified flag and
// recent files after New, Open, Save and a prototype open, from a map
// that is unnamed or named, modified or not (a modified one is dropped
// with No, or saved under a name when it has none).
TEST_F(FileCommandsTest, FileCommandsStateTable)
{
    enum Command { New, Open, Save, Prototype };
    const QString other = Sample(QStringLiteral("other.tvd"));
    for (const Command command : {New, Open, Save, Prototype}) {
        for (const bool named : {false, true}) {
            for (const bool modified : {false, true}) {
                SCOPED_TRACE(testing::Message() << "command " << command << " named " << named << " modified "
                                                << modified);
                QFile::remove(TMRUManager::StorageFile());
                InitGlobalState();
                const QString map = Sample();
                Start();
                AnswerDialogs(PressOK);
                if (named)
                    form->OpenMap(map, false);
                const QStringList recentBefore = form->MRUManager->Items();
                MapModified = modified;
                const QString savedAs = home->File(QStringLiteral("zapis"));
                QString name;
                QStringList recent = recentBefore;
                switch (command) {
                case New:
                    if (modified)
                        prompt.ExpectYesNoCancel(QStringLiteral("zmienił się. Czy zapisać zmiany ?"),
                                                 UserPrompt::Answer::No);
                    form->NewItemClick();
                    name = QStringLiteral("beznazwy.tvd");
                    EXPECT_EQ(MapObjects->Count(), 0);
                    break;
                case Open:
                    prompt.ExpectOpenFile(other);
                    if (modified)
                        prompt.ExpectYesNoCancel(QStringLiteral("zmienił się"), UserPrompt::Answer::No);
                    form->OpenItemClick();
                    name = other;
                    recent.removeAll(other);
                    recent.prepend(other);
                    break;
                case Save:
                    if (!named)
                        prompt.ExpectSaveFile(savedAs);
                    EXPECT_TRUE(form->SaveItemClick());
                    name = named ? map : savedAs + QStringLiteral(".tvd");
                    if (!named)
                        recent.prepend(name);
                    EXPECT_TRUE(QFileInfo::exists(name));
                    break;
                case Prototype:
                    prompt.ExpectOpenFile(other);
                    if (modified)
                        prompt.ExpectYesNoCancel(QStringLiteral("zmienił się"), UserPrompt::Answer::No);
                    form->NewProtoItemClick();
                    name = QStringLiteral("beznazwy.tvd");
                    EXPECT_GT(MapObjects->Count(), 0);
                    break;
                }
                EXPECT_EQ(MapFileName, name);
                EXPECT_EQ(form->windowTitle(), Caption(name));
                EXPECT_FALSE(MapModified);
                EXPECT_EQ(form->MRUManager->Items(), recent);
                ModalDialogRunner() = nullptr;
                form->hide();
                scoped.reset();
                form.reset();
                ASSERT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
                ASSERT_TRUE(prompt.Done());
            }
        }
    }
}

// Cancel in the New prompt, a cancelled save inside it, and a cancelled
// parameters dialog all leave the map as it was; Yes with a save goes on.
TEST_F(FileCommandsTest, FileCommandsNewStopsOnEveryCancel)
{
    const QString map = Sample();
    Start({map});
    const int objects = MapObjects->Count();
    int dialogs = 0;
    AnswerDialogs([&dialogs](QDialog& d) {
        ++dialogs;
        static_cast<TMapDlg&>(d).CancelBtnClick();
        return d.result();
    });

    MapModified = true;
    prompt.ExpectYesNoCancel(QStringLiteral("zmienił się"), UserPrompt::Answer::Cancel);
    form->NewItemClick();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(MapObjects->Count(), objects);
    EXPECT_TRUE(MapModified);

    // A save that fails stops the New too.
    SaveFaultForTests = [](T_Save_Step s) { return s == T_Save_Step::WriteData; };
    prompt.ExpectYesNoCancel(QStringLiteral("zmienił się"), UserPrompt::Answer::Yes)
        .ExpectMessage(QStringLiteral("Błąd podczas zapisu danych do pliku !"));
    form->NewItemClick();
    SaveFaultForTests = nullptr;
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(MapModified);
    EXPECT_EQ(MapObjects->Count(), objects);

    // Saved, then the parameters dialog cancelled: the map stays, saved,
    // and so do the tables.
    AnswerDialogs([&dialogs](QDialog& d) {
        ++dialogs;
        auto& dlg = static_cast<TMapDlg&>(d);
        dlg.RozporzadzenieRb->click();
        dlg.ScaleCb->setCurrentText(QStringLiteral("5000"));
        dlg.CancelBtnClick();
        return d.result();
    });
    prompt.ExpectYesNoCancel(QStringLiteral("zmienił się"), UserPrompt::Answer::Yes);
    form->NewItemClick();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(form->SymbolTb.TableName, QStringLiteral("SK1_500.DB"));
    EXPECT_EQ(form->LineTb.TableName, QStringLiteral("LK1.DB"));
    EXPECT_FALSE(MapModified);
    EXPECT_EQ(MapObjects->Count(), objects);
    EXPECT_EQ(form->windowTitle(), Caption(map));

    // An unnamed map whose save dialog is cancelled is not dropped.
    form->OpenMap(map, true);
    MapModified = true;
    prompt.ExpectYesNoCancel(QStringLiteral("beznazwy.tvd zmienił się"), UserPrompt::Answer::Yes).ExpectSaveFile(QString());
    form->NewItemClick();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(MapModified);
    EXPECT_EQ(MapObjects->Count(), objects);
}

// The parameters dialog refuses a scale that is no whole positive number
// before anything of the map is touched; the accepted scale and the
// family's tables make the new map.
TEST_F(FileCommandsTest, FileCommandsNewRefusesABadScaleFirst)
{
    const QString map = Sample();
    Start({map});
    const int objects = MapObjects->Count();
    QStringList loaded;
    T_Symbol_Type_List::TableLoader = [&loaded](T_Symbol_Type_List&, const QString& name) { loaded << name; };
    AnswerDialogs([this, objects](QDialog& d) {
        auto& dlg = static_cast<TMapDlg&>(d);
        prompt.ExpectMessage(QStringLiteral("W polu musi być liczba całkowita !"));
        dlg.ScaleCb->setCurrentText(QStringLiteral("1000,5"));
        dlg.OKBtnClick();
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_EQ(MapObjects->Count(), objects);
        prompt.ExpectMessage(QStringLiteral("W polu musi być liczba większa od zera !"));
        dlg.ScaleCb->setCurrentText(QStringLiteral("0"));
        dlg.OKBtnClick();
        EXPECT_EQ(dlg.result(), 0);
        dlg.RozporzadzenieRb->click();
        dlg.ScaleCb->setCurrentText(QStringLiteral("2000"));
        dlg.OKBtnClick();
        return dlg.result();
    });
    form->NewItemClick();
    T_Symbol_Type_List::TableLoader = nullptr;
    EXPECT_EQ(MapObjects->Count(), 0);
    EXPECT_EQ(MapLayers->Count(), 0);
    EXPECT_EQ(MapViewport->Scale, 2000);
    EXPECT_EQ(form->SymbolTb.TableName, QStringLiteral("Srm_2000.DB"));
    EXPECT_EQ(form->LineTb.TableName, QStringLiteral("lrm2000.DB"));
    EXPECT_EQ(loaded, QStringList{QStringLiteral("Srm_2000.DB")});
    EXPECT_EQ(MapFileName, QStringLiteral("beznazwy.tvd"));
    EXPECT_EQ(Cfg.TabelaSymboli, 0);
}

// Open asks before a modified map goes; Cancel keeps it, and a failed
// read keeps the map, its name, its flag and the caption.
TEST_F(FileCommandsTest, FileCommandsOpenAsksAndAFailedOpenKeepsTheMap)
{
    const QString map = Sample();
    const QString other = Sample(QStringLiteral("other.tvd"));
    Start({map});
    const int objects = MapObjects->Count();
    MapModified = true;
    prompt.ExpectOpenFile(other).ExpectYesNoCancel(QStringLiteral("zmienił się"), UserPrompt::Answer::Cancel);
    form->OpenItemClick();
    EXPECT_EQ(MapFileName, map);
    EXPECT_TRUE(MapModified);

    const QString bad = home->File(QStringLiteral("bad.tvd"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[VERSION]\r\n50\r\n[PARAMETERS]\r\n500\r\n0\r\n");
    f.close();
    prompt.ExpectOpenFile(bad)
        .ExpectYesNoCancel(QStringLiteral("zmienił się"), UserPrompt::Answer::No)
        .ExpectMessage(QStringLiteral("Błąd"));
    form->OpenItemClick();
    EXPECT_EQ(MapFileName, map);
    EXPECT_TRUE(MapModified);
    EXPECT_EQ(MapObjects->Count(), objects);
    EXPECT_EQ(form->windowTitle(), Caption(map));
    EXPECT_EQ(form->MRUManager->Items(), QStringList{map});
}

namespace {

// Remembers, with every message, the map the window showed then.
class MapAtMessagePrompt : public ScriptedPrompt {
public:
    void Message(const QString& text, Kind kind) override
    {
        objects.push_back(MapObjects);
        names.push_back(MapFileName);
        ScriptedPrompt::Message(text, kind);
    }
    std::vector<const T_Object_List*> objects;
    QStringList names;
};

} // namespace

// A damaged map opened in the window is said in a box while the window
// still shows the map it had; the records the damage did not touch are
// then the map.
TEST_F(FileCommandsTest, DamagedMapSaysLossBeforeTheMapIsShown)
{
    const QString map = Sample();
    Start({map});
    const T_Object_List* shown = MapObjects;
    const QString damaged = home->File(QStringLiteral("uszkodzona.tvd"));
    ASSERT_TRUE(QFile::copy(SourcePath(QStringLiteral("tests/document/fixtures/damaged/vertex-count-huge.tvd")), damaged));
    MapAtMessagePrompt watching;
    // The box names the file it speaks of.
    watching.ExpectOpenFile(damaged).ExpectMessage(QStringLiteral("Mapa jest uszkodzona: nie udało się odczytać 1 obiektu.\nPlik: ")
                                                   + QDir::toNativeSeparators(damaged));
    {
        ScopedPrompt scoped(watching);
        form->OpenItemClick();
    }
    EXPECT_TRUE(watching.Failures().isEmpty()) << watching.Failures().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(watching.Done());
    ASSERT_EQ(watching.objects.size(), 1u);
    EXPECT_EQ(watching.objects[0], shown);
    EXPECT_EQ(watching.names[0], map);
    EXPECT_EQ(MapFileName, damaged);
    EXPECT_EQ(MapObjects->Count(), 9);
}

// Save, reopen, save: the same bytes. A failed write keeps the flag. The
// old-format copy reopens with the same objects and changes neither the
// caption nor the flag.
TEST_F(FileCommandsTest, FileCommandsSaveRoundTripAndOldFormatCopy)
{
    const QString map = Sample();
    Start({map});
    MapModified = true;
    ASSERT_TRUE(form->SaveItemClick());
    const QByteArray first = ReadBytes(map);
    form->OpenMap(map, false);
    MapModified = true;
    ASSERT_TRUE(form->SaveItemClick());
    EXPECT_EQ(ReadBytes(map), first);
    EXPECT_FALSE(first.isEmpty());

    MapModified = true;
    SaveFaultForTests = [](T_Save_Step s) { return s == T_Save_Step::ReplaceFile; };
    prompt.ExpectMessage(QStringLiteral("Błąd podczas zapisu danych do pliku !"));
    EXPECT_FALSE(form->SaveItemClick());
    SaveFaultForTests = nullptr;
    EXPECT_TRUE(MapModified);
    EXPECT_EQ(ReadBytes(map), first);

    const int objects = MapObjects->Count();
    const QString old = home->File(QStringLiteral("stara"));
    prompt.ExpectSaveFile(old);
    form->Tervanda31Click();
    EXPECT_TRUE(MapModified);
    EXPECT_EQ(MapFileName, map);
    EXPECT_EQ(form->windowTitle(), Caption(map));
    const QByteArray v30 = ReadBytes(old + QStringLiteral(".tvd"));
    EXPECT_TRUE(v30.startsWith("[PARAMETERS]\r\n"));
    T_Map_Document doc;
    ASSERT_TRUE(ReadMapFile(old + QStringLiteral(".tvd"), doc));
    EXPECT_EQ(doc.Header.Version, 30);
    EXPECT_EQ(doc.Objects->Count(), objects);

    // Reopened, the copy is the open map under its own name.
    prompt.ExpectYesNoCancel(QStringLiteral("zmienił się"), UserPrompt::Answer::No);
    form->OpenMap(old + QStringLiteral(".tvd"), false);
    EXPECT_EQ(MapObjects->Count(), objects);
    EXPECT_EQ(form->windowTitle(), Caption(old + QStringLiteral(".tvd")));
}

// Insert map: one undo step, the new objects selected and drawn at once,
// the paste options' choice kept for the next merge.
TEST_F(FileCommandsTest, FileCommandsInsertMapIsOneStepAndRedraws)
{
    Start();
    // A map whose line crosses the window now shown.
    const T_Viewport& v = *MapViewport;
    MapLayers->Add(new T_Layer(1, QStringLiteral("Wstawiona"), 0, 0, 1.3, 0, false, nullptr));
    auto* line = new T_Line(v.minx, v.miny, 1, 0, 0, 5);
    line->AddPoint(v.minx, v.miny);
    line->AddPoint(v.maxx, v.maxy);
    MapObjects->Add(line);
    const QString path = home->File(QStringLiteral("wstaw.tvd"));
    ASSERT_TRUE(SaveMapFile(path, MapFileVersion));
    MapObjects->RemoveList();
    ClearLayerList();
    UndoList->Clear();
    form->ValidateObjects();
    EXPECT_EQ(DrawnPixels(form->Paper->Picture), 0);

    AnswerDialogs([](QDialog& d) {
        auto& dlg = static_cast<TMPasteDlg&>(d);
        dlg.InsertedTableRb->setChecked(true);
        dlg.OKBtnClick();
        return dlg.result();
    });
    prompt.ExpectOpenFile(path);
    form->InsetItemClick();
    ASSERT_EQ(MapObjects->Count(), 1);
    EXPECT_TRUE(MapObjects->GetItems(0)->Selected);
    EXPECT_EQ(MapLayers->Count(), 1);
    EXPECT_GT(DrawnPixels(form->Paper->Picture), 50);
    EXPECT_TRUE(form->CopyMnItem->isEnabled());
    EXPECT_TRUE(SymbolTypes->OverrideCut);
    EXPECT_TRUE(MapModified);
    // The undo takes the inserted map's layer back with its objects.
    form->UndoButtonClick();
    EXPECT_EQ(MapObjects->Count(), 0);
    EXPECT_EQ(MapLayers->Count(), 0);
    EXPECT_EQ(form->LayerCombo->findText(QStringLiteral("Wstawiona")), -1);
}

// A file that cannot be read, or is no map, is named in its message and
// the command stops there: no placement dialog, nothing merged, an undo
// step that holds nothing.
TEST_F(FileCommandsTest, FileCommandsInsertOfWhatIsNoMapSaysSoAndStops)
{
    Start();
    const QString text = home->File(QStringLiteral("notatki.tvd"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("To nie jest mapa.\r\nAni tu.\r\n");
    }
    const QString empty = home->File(QStringLiteral("pusta.tvd"));
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        QString path;
        QString message;
    };
    const Case cases[] = {
        {home->File(QStringLiteral("brak.tvd")), QStringLiteral("Nie można otworzyć pliku")},
        {text, QStringLiteral("czy to jest plik tvd?")},
        {empty, QStringLiteral("czy to jest plik tvd?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const int objects = MapObjects->Count();
        const int layers = MapLayers->Count();
        int dialogs = 0;
        AnswerDialogs([&dialogs](QDialog& d) {
            ++dialogs;
            return PressOK(d);
        });
        prompt.ExpectOpenFile(c.path);
        prompt.ExpectMessage(c.message);
        form->InsetItemClick();
        EXPECT_EQ(dialogs, 0);
        EXPECT_TRUE(prompt.Done());
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(MapObjects->Count(), objects);
        EXPECT_EQ(MapLayers->Count(), layers);
    }
}

// The recent files survive the window, and choosing one opens its map.
TEST_F(FileCommandsTest, FileCommandsRecentFilesOpenAndPersist)
{
    const QString a = Sample(QStringLiteral("a.tvd"));
    const QString b = Sample(QStringLiteral("b.tvd"));
    Start({a});
    form->OpenMap(b, false);
    EXPECT_EQ(form->MRUManager->Items(), (QStringList{b, a}));
    form->hide();
    scoped.reset();
    form.reset();

    Start();
    EXPECT_EQ(form->MRUManager->Items(), (QStringList{b, a}));
    QAction* second = form->FileMenu->findChild<QAction*>(QStringLiteral("MRUItem2"));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->text().endsWith(QStringLiteral(" ") + a));
    second->trigger();
    EXPECT_EQ(MapFileName, a);
    EXPECT_GT(MapObjects->Count(), 0);
    EXPECT_EQ(form->MRUManager->Items(), (QStringList{a, b}));
}

// The print command shows the one print dialog, kept between showings;
// the two printer-settings commands reach the system's dialogs.
TEST_F(FileCommandsTest, FileCommandsPrintAndPrinterSettings)
{
    Start();
    QStringList titles;
    QList<QDialog*> dialogs;
    AnswerDialogs([&](QDialog& d) {
        titles << d.windowTitle();
        dialogs << &d;
        return int(QDialog::Rejected);
    });
    form->PrintItemClick();
    form->PrintItemClick();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Drukowanie"), QStringLiteral("Drukowanie")}));
    ASSERT_EQ(dialogs.size(), 2);
    EXPECT_EQ(dialogs[0], dialogs[1]);
    EXPECT_EQ(dialogs[0]->parent(), form.get());
    EXPECT_TRUE(dialogs[0]->windowState() & Qt::WindowMaximized);
    prompt.ExpectPrinterSetup(false).ExpectPrinterProperties();
    form->PrinterSetupItemClick();
    form->Ustawieniadrukarki21Click();
    EXPECT_TRUE(prompt.Done());
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
}

// The map scale command: OK sets the scale with the lower-left corner
// kept and offers the text rescale; Cancel changes nothing.
TEST_F(FileCommandsTest, FileCommandsMapScaleCommand)
{
    const QString map = Sample();
    Start({map});
    const int scale = MapViewport->Scale;
    const double minx = MapViewport->minx, miny = MapViewport->miny;
    QStringList asked;
    DocumentHooks().ChooseOption = [&asked](const QString& title, const QString&) {
        asked << title;
        return 0;
    };
    AnswerDialogs([](QDialog& d) {
        auto& dlg = static_cast<TMapDlg&>(d);
        dlg.CancelBtnClick();
        return dlg.result();
    });
    form->AttribItemClick();
    EXPECT_EQ(MapViewport->Scale, scale);
    EXPECT_TRUE(asked.isEmpty());

    // A type the map brought, which no table has, outlives the reload.
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("ZMAPY"), QStringLiteral("z mapy"), QStringLiteral("C 0 0 2"),
                                       false, 1));
    const int other = scale == 1000 ? 2000 : 1000;
    AnswerDialogs([other](QDialog& d) {
        auto& dlg = static_cast<TMapDlg&>(d);
        dlg.ScaleCb->setCurrentText(QString::number(other));
        dlg.OKBtnClick();
        return dlg.result();
    });
    form->AttribItemClick();
    DocumentHooks().ChooseOption = nullptr;
    EXPECT_EQ(MapViewport->Scale, other);
    EXPECT_NEAR(MapViewport->minx, minx, 1e-6);
    EXPECT_NEAR(MapViewport->miny, miny, 1e-6);
    EXPECT_EQ(MapViewport->EnlargeFactor, 1);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Czy przeskalować wysokości tekstów?")});
    EXPECT_EQ(form->SymbolTb.TableName, QStringLiteral("SK1_%1.DB").arg(other));
    ASSERT_NE(SymbolTypes->FindType(QStringLiteral("ZMAPY")), nullptr);
    EXPECT_EQ(SymbolTypes->FindType(QStringLiteral("ZMAPY"))->Desc, QStringLiteral("C 0 0 2"));
}

// Placing merged objects: their north-west corner goes to the typed
// point and their size follows the ratio of the scales; "bez zmiany" only
// unselects.
TEST_F(FileCommandsTest, FileCommandsPasteOptionsPlaceTheSelection)
{
    Start();
    MapViewport->Scale = 500;
    auto* other = new T_Line(1000, 1000, 0, 0, 0, 1.3);
    other->AddPoint(1000, 1000);
    other->AddPoint(1001, 1001);
    MapObjects->Add(other);
    auto* line = new T_Line(10, 20, 0, 0, 0, 1.3);
    line->AddPoint(10, 20);
    line->AddPoint(12, 26);
    line->Selected = true;
    MapObjects->Add(line);

    TMPasteDlg& dlg = form->MPasteDialog();
    dlg.SetInsertItemIndex(4);
    EXPECT_TRUE(dlg.XYGB->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.TransGroup->isVisibleTo(&dlg));
    dlg.CustomScaleRB->click();
    EXPECT_TRUE(dlg.CustomScaleEd->isEnabled());
    dlg.CustomScaleEd->setText(QStringLiteral("250"));
    dlg.XEdit->setText(QStringLiteral("100"));
    dlg.YEdit->setText(QStringLiteral("200"));
    ASSERT_TRUE(dlg.DoPaste());
    EXPECT_FALSE(line->Selected);
    ASSERT_EQ(line->Count(), 2);
    EXPECT_DOUBLE_EQ(line->GetPoint(0).X, 96);
    EXPECT_DOUBLE_EQ(line->GetPoint(0).Y, 200);
    EXPECT_DOUBLE_EQ(line->GetPoint(1).X, 100);
    EXPECT_DOUBLE_EQ(line->GetPoint(1).Y, 212);
    EXPECT_DOUBLE_EQ(other->GetPoint(0).X, 1000);

    line->Selected = true;
    dlg.SetInsertItemIndex(1);
    ASSERT_TRUE(dlg.DoPaste());
    EXPECT_FALSE(line->Selected);
    EXPECT_DOUBLE_EQ(line->GetPoint(0).X, 96);

    // Shown with the mouse: a rectangle of the selection's size follows it
    // and the click puts the upper left corner (north-west) there.
    line->Selected = true;
    dlg.CustomScaleEd->setText(QStringLiteral("500"));
    dlg.SetInsertItemIndex(0);
    ASSERT_TRUE(dlg.DoPaste());
    EXPECT_EQ(ToolMode, tmPlaceRect);
    const T_Real_Point at{MapViewport->v2tx(100), MapViewport->v2ty(200), 0};
    paper::Press(form->Paper, {200, 100});
    paper::Release(form->Paper, {200, 100});
    const double pixel = MapViewport->PixelSizeX * MapViewport->Scale;
    EXPECT_NEAR(line->GetPoint(1).X, at.X, pixel);
    EXPECT_NEAR(line->GetPoint(0).Y, at.Y, pixel);
    EXPECT_NEAR(line->GetPoint(1).X - line->GetPoint(0).X, 4, 1e-9);
}

// Save as names the map anew; Cancel changes nothing. Deleting a map file
// asks first and leaves the open map alone.
TEST_F(FileCommandsTest, FileCommandsSaveAsAndDeleteAFile)
{
    const QString map = Sample();
    Start({map});
    MapModified = true;
    prompt.ExpectSaveFile(QString());
    form->SaveAsClick();
    EXPECT_TRUE(MapModified);
    EXPECT_EQ(MapFileName, map);

    const QString copy = home->File(QStringLiteral("kopia.tvd"));
    prompt.ExpectSaveFile(copy);
    form->SaveAsClick();
    EXPECT_FALSE(MapModified);
    EXPECT_EQ(MapFileName, copy);
    EXPECT_EQ(form->windowTitle(), Caption(copy));
    EXPECT_EQ(form->MRUManager->Items(), (QStringList{copy, map}));
    const int objects = MapObjects->Count();
    T_Map_Document doc;
    ASSERT_TRUE(ReadMapFile(copy, doc));
    EXPECT_EQ(doc.Objects->Count(), objects);

    prompt.ExpectOpenFile(map).ExpectYesNo(QStringLiteral("Usunąć plik ") + map + QStringLiteral(" ?"), false);
    form->Usumap1Click();
    EXPECT_TRUE(QFileInfo::exists(map));
    prompt.ExpectOpenFile(map).ExpectYesNo(QStringLiteral("Usunąć plik"), true);
    form->Usumap1Click();
    EXPECT_FALSE(QFileInfo::exists(map));
    EXPECT_EQ(MapObjects->Count(), objects);
    EXPECT_EQ(MapFileName, copy);
}

// A map named relative to the folder the program was started in (on the
// command line, in the open and save dialogs) stays the file it named once
// the current folder has moved, as the point table's folder or a macro
// moves it: leaving with "Tak" saves that file, autosave writes beside it
// and the recent list names it; nothing goes to the recovery folder.
TEST_F(FileCommandsTest, RelativeMapPathNamesTheOpenedFileAfterTheFolderMoves)
{
    const QString start = QDir::currentPath();
    const QString work = home->File(QStringLiteral("praca"));
    const QString elsewhere = home->File(QStringLiteral("inny"));
    ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("/maps")));
    ASSERT_TRUE(QDir().mkpath(elsewhere + QStringLiteral("/maps")));
    const QString map = work + QStringLiteral("/maps/s2.tvd");
    ASSERT_TRUE(QFile::copy(Sample(), map));
    // A file of the same name where the relative name would lead later.
    const QString decoy = elsewhere + QStringLiteral("/maps/s2.tvd");
    ASSERT_TRUE(QFile::copy(map, decoy));
    const QByteArray decoyBytes = ReadBytes(decoy);
    struct TRestore {
        QString dir;
        ~TRestore() { QDir::setCurrent(dir); }
    } restore{start};

    ASSERT_TRUE(QDir::setCurrent(work));
    Start({QStringLiteral("maps/s2.tvd")});
    ASSERT_TRUE(QDir::setCurrent(elsewhere));
    EXPECT_EQ(MapFileName, map);
    EXPECT_EQ(form->windowTitle(), Caption(map));
    EXPECT_EQ(form->MRUManager->Items(), QStringList{map});
    EXPECT_EQ(AutosavePath(MapFileName, QStringLiteral("autosave.tvd")), work + QStringLiteral("/maps/autosave.tvd"));
    const int objects = MapObjects->Count();
    T_Object_List::AddFreePointSafe(QStringLiteral("R1"), 5000, 5000);
    ASSERT_EQ(MapObjects->Count(), objects + 1);
    MapModified = true;
    prompt.ExpectYesNoCancel(QStringLiteral("zmienił się"), UserPrompt::Answer::Yes);
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(MapModified);
    T_Map_Document doc;
    ASSERT_TRUE(ReadMapFile(map, doc));
    EXPECT_EQ(doc.Objects->Count(), objects + 1);
    EXPECT_EQ(ReadBytes(decoy), decoyBytes);
    EXPECT_TRUE(QDir(AppPaths::RecoveryDir()).entryList(QDir::Files).isEmpty());

    // The recent list kept for the next run names the file; the dialogs'
    // relative names are made absolute too.
    form->hide();
    scoped.reset();
    form.reset();
    ASSERT_TRUE(QDir::setCurrent(work));
    Start();
    EXPECT_EQ(form->MRUManager->Items(), QStringList{map});
    prompt.ExpectOpenFile(QStringLiteral("maps/s2.tvd"));
    form->OpenItemClick();
    EXPECT_EQ(MapFileName, map);
    prompt.ExpectSaveFile(QStringLiteral("maps/kopia"));
    form->SaveAsClick();
    const QString copy = work + QStringLiteral("/maps/kopia.tvd");
    EXPECT_EQ(MapFileName, copy);
    ASSERT_TRUE(QDir::setCurrent(elsewhere));
    EXPECT_EQ(form->MRUManager->Items(), (QStringList{copy, map}));
    prompt.ExpectOpenFile(QStringLiteral("maps/s2.tvd"));
    form->OpenItemClick();
    EXPECT_EQ(MapFileName, decoy);
    ASSERT_EQ(form->MRUManager->Items(), (QStringList{decoy, copy, map}));
    QAction* third = form->FileMenu->findChild<QAction*>(QStringLiteral("MRUItem3"));
    ASSERT_NE(third, nullptr);
    third->trigger();
    EXPECT_EQ(MapFileName, map);
    T_Object_List::AddFreePointSafe(QStringLiteral("R2"), 5010, 5010);
    MapModified = true;
    EXPECT_TRUE(form->SaveItemClick());
    T_Map_Document saved;
    ASSERT_TRUE(ReadMapFile(map, saved));
    EXPECT_EQ(saved.Objects->Count(), objects + 2);
    EXPECT_EQ(ReadBytes(decoy), decoyBytes);
    EXPECT_TRUE(QDir(AppPaths::RecoveryDir()).entryList(QDir::Files).isEmpty());
}
