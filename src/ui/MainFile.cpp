// The file commands of the main window: a new map, opening, saving, the
// old-format copy, inserting a map, the clipboard exchange of objects,
// printing, the recent files and the choice of the catalogue tables.
#include "geodesy/tin/Trian.h"
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/Progress.h"
#include "document/io/MapInsert.h"
#include "document/io/Storage.h"
#include "document/objects/TBlocks.h"
#include "document/Tlayer.h"
#include "document/Tltlist.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"
#include "print/window/Pri_dlg.h"
#include "ui/picking/Cursors.h"
#include "ui/dialogs/Env_dlg.h"
#include "ui/PrepareDialog.h"
#include "ui/Menus.h"
#include "ui/dialogs/MPasteDlg.h"
#include "ui/Main.h"
#include "ui/tables/Map_dlg.h"
#include "ui/ModalDialog.h"
#include "ui/RecentFiles.h"
#include "ui/tables/K1.h"
#include "ui/tables/TableChoice.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace {

const QString kUnnamed = QStringLiteral("beznazwy.tvd");
const QString kMapFilter = QStringLiteral("Mapy (*.tvd);;Wszystkie pliki (*.*)");

// The name a save dialog gave, with the map extension when it has none,
// made absolute: the current folder follows the point table's, and the map
// must keep naming the file it was saved to.
QString WithMapExtension(const QString& name)
{
    return QFileInfo(QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".tvd") : name).absoluteFilePath();
}

struct TBusy {
    TBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusy() { QApplication::restoreOverrideCursor(); }
};

} // namespace

void TMainForm::CreateFileCommands()
{
    MRUManager = new TMRUManager(FileMenu, this);
    MRUManager->OnClick = [this](const QString& name) { MRUManagerClick(name); };
    MRUManager->Load();
}

TMapDlg& TMainForm::MapDialog()
{
    if (!MapDlg)
        MapDlg = new TMapDlg(this);
    return *MapDlg;
}

TMPasteDlg& TMainForm::MPasteDialog()
{
    if (!MPasteDlg)
        MPasteDlg = new TMPasteDlg(this);
    return *MPasteDlg;
}

bool TMainForm::ConfirmDropMap()
{
    if (!MapModified)
        return true;
    switch (Prompt().AskYesNoCancel(MapFileName + QStringLiteral(" zmienił się. Czy zapisać zmiany ?"))) {
    case UserPrompt::Answer::No:
        return true;
    case UserPrompt::Answer::Cancel:
    case UserPrompt::Answer::Abort: // not offered here
        return false;
    case UserPrompt::Answer::Yes:
        break;
    }
    // A save that was cancelled or failed keeps the map.
    return SaveItemClick();
}

void TMainForm::NewItemClick()
{
    if (!ConfirmDropMap())
        return;
    TMapDlg& dlg = MapDialog();
    if (ShowModal(dlg) != QDialog::Accepted)
        return;
    // The dialog's OK let only a whole positive scale through; it is read
    // before anything of the map goes.
    int scale = 0;
    if (!dlg.Scale(scale))
        return;
    if (SymbolTypes) {
        SymbolTypes->RemoveList();
        SymbolTypes->Load(SymbolTb.TableName);
    }
    if (MapBlocks)
        MapBlocks->RemoveList();
    ClearLayerList();
    if (MapObjects)
        MapObjects->RemoveList();
    if (UndoList)
        UndoList->Clear();
    if (Triangulation)
        Triangulation->Clear();
    SthSelected(false);
    if (MapViewport) {
        MapViewport->Scale = scale;
        MapViewport->SetWindow(0, 0, 1);
    }
    MapModified = false;
    MapFileName = kUnnamed;
    setWindowTitle(ProgramTitle() + QStringLiteral(" - ") + MapFileName);
    ValidateLayers(true);
    ValidateLines();
    ValidateObjects();
}

void TMainForm::OpenItemClick()
{
    OpenMap(QString(), false);
}

bool TMainForm::OpenMap(const QString& fname0, bool NewMap)
{
    QString fname = fname0;
    if (fname.isEmpty()) {
        fname = Prompt().OpenFileName(QStringLiteral("Otwórz"), kMapFilter, QString());
        if (fname.isEmpty())
            return false;
    }
    // Absolute before anything is read: the map's header may move the
    // current folder to its point table's, and the map must keep naming
    // the file it came from (saves, autosave, the recent list).
    fname = QFileInfo(fname).absoluteFilePath();
    // Replacing a modified map asks first.
    if (!ConfirmDropMap())
        return false;
    // The dialogs just closed leave the window before the reading starts,
    // not painted over it until the map is shown. Only painting: no input
    // and no macro reaches the program meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    SelectArrowTool();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    UndoList->UndoOff();
    bool opened = false;
    {
        // The bar follows the whole open: the reading, the steps after it
        // and the first drawing of the map, in the parts of the time they
        // take on a large map.
        TProgressStep whole(0, 100);
        {
            TProgressStep reading(0, 55);
            // The file is read into lists of its own and replaces the open
            // map only when all of it was read: a failed open leaves the
            // map, its name and its modified flag as they were.
            opened = LoadMapFile(fname);
        }
        if (opened) {
            {
                TProgressStep afterLoad(55, 60);
                UndoList->Clear();
                if (Triangulation)
                    Triangulation->Clear();
                SthSelected(false);
                MapModified = false;
                MapFileName = NewMap ? kUnnamed : fname;
                setWindowTitle(ProgramTitle() + QStringLiteral(" - ") + MapFileName);
                ValidateLines();
                HookProgressBar(50);
                ValidateLayers(true);
            }
            TProgressStep drawing(60, 100);
            ValidateObjects();
        }
    }
    if (opened && MapFileName != kUnnamed)
        MRUManager->Add(MapFileName);
    QApplication::restoreOverrideCursor();
    UndoList->UndoOn();
    return opened;
}

bool TMainForm::SaveItemClick()
{
    QString name = MapFileName;
    const bool unnamed = name == kUnnamed;
    if (unnamed) {
        name = Prompt().SaveFileName(QStringLiteral("Zapisz jako"), kMapFilter, QString());
        if (name.isEmpty())
            return false;
        name = WithMapExtension(name);
    }
    bool saved = false;
    {
        TBusy busy;
        saved = SaveMapFile(name, MapFileVersion);
    }
    // A failed save keeps the map marked as changed.
    if (!saved)
        return false;
    MapModified = false;
    ModifiedPanel->clear();
    if (unnamed) {
        MapFileName = name;
        setWindowTitle(ProgramTitle() + QStringLiteral(" - ") + MapFileName);
        MRUManager->Add(MapFileName);
    }
    return true;
}

void TMainForm::SaveAsClick()
{
    QString name = Prompt().SaveFileName(QStringLiteral("Zapisz jako"), kMapFilter, MapFileName);
    if (name.isEmpty())
        return;
    name = WithMapExtension(name);
    bool saved = false;
    {
        TBusy busy;
        saved = SaveMapFile(name, MapFileVersion);
    }
    if (!saved)
        return;
    MapModified = false;
    MapFileName = name;
    setWindowTitle(ProgramTitle() + QStringLiteral(" - ") + MapFileName);
    ModifiedPanel->clear();
    MRUManager->Add(MapFileName);
}

void TMainForm::Tervanda31Click()
{
    QString name = Prompt().SaveFileName(QStringLiteral("Zapisz jako"), kMapFilter, QString());
    if (name.isEmpty())
        return;
    TBusy busy;
    // A copy: the open map keeps its name, caption and modified flag.
    SaveMapFile(WithMapExtension(name), 30);
}

void TMainForm::InsetItemClick()
{
    const QString name = Prompt().OpenFileName(QStringLiteral("Otwórz"), kMapFilter, QString());
    if (name.isEmpty() || !UndoList || !MapObjects)
        return;
    const int before = MapObjects->Count();
    const int layersBefore = MapLayers ? MapLayers->Count() : 0;
    // The layers, blocks and catalogue entries the map brings go with the
    // insertion's undo.
    TUndoWhole whole;
    UndoList->BeginUndo();
    const bool read = InsertMapFile(name, false, QString());
    UndoList->EndUndo();
    const bool inserted = MapObjects->Count() > before;
    // A file that could not be read has had its message: there is nothing
    // to place. What a damaged map gave before it failed is still shown.
    if (!read && !inserted && (!MapLayers || MapLayers->Count() == layersBefore))
        return;
    if (read)
        ShowModal(MPasteDialog());
    ValidateLayers(true);
    ValidateLines();
    // The inserted objects are shown at once, selected.
    ValidateObjects();
    if (inserted)
        SthSelected(true);
}

TPrintDlg& TMainForm::PrintDialog()
{
    if (!PrintDlg) {
        TPrintDlgServices s;
        s.PrepareDialog = [](QWidget* Form) { PrepareDialog(Form); };
        s.DrawBorder = [this](T_Viewport& Viewport) { DrawBorder(Viewport); };
        s.GridBtnDown = [this] { return GridBtn && GridBtn->isChecked(); };
        s.Grid65BtnDown = [this] { return Grid65Btn && Grid65Btn->isChecked(); };
        // The options dialog as the main window opens it.
        s.EnvDialog = [this] { return TEnvDlg::Execute(PrintDlg); };
        s.ShowOnMap = [this](T_Node&) {
            ValidateObjects();
            UpdateModifiedPanel();
        };
        s.PanCursor = [] { return ScreenCursor(9); };
        PrintDlg = new TPrintDlg(this, std::move(s));
    }
    return *PrintDlg;
}

void TMainForm::PrintItemClick()
{
    ShowModal(PrintDialog());
}

void TMainForm::PrinterSetupItemClick()
{
    Prompt().PrinterSetupDialog();
}

void TMainForm::Ustawieniadrukarki21Click()
{
    Prompt().PrinterProperties();
}

void TMainForm::MRUManagerClick(const QString& RecentName)
{
    OpenMap(RecentName, false);
}

void TMainForm::MRUFileList1MRUItemClick(const QString& AFilename)
{
    const QString name = Prompt().OpenFileName(QStringLiteral("Otwórz"), kMapFilter, AFilename);
    if (!name.isEmpty())
        OpenMap(name, false);
}

void TMainForm::NewProtoItemClick()
{
    OpenMap(QString(), true);
}

void TMainForm::Usumap1Click()
{
    const QString name = Prompt().OpenFileName(QStringLiteral("Otwórz"), kMapFilter, QString());
    if (name.isEmpty())
        return;
    if (Prompt().AskYesNo(QStringLiteral("Usunąć plik ") + name + QStringLiteral(" ?")))
        QFile::remove(name);
}

void TMainForm::CopyMnItemClick()
{
    CopyMapObjects(QString(), false);
}

void TMainForm::CutMnItemClick()
{
    if (CutMapObjects())
        SthSelected(false);
}

void TMainForm::PasteMnItemClick()
{
    PasteMapObjects();
    SthSelected(true);
    ValidateLayers(true);
    ValidateLines();
    // Objects merged from the clipboard's file are drawn only by a redraw.
    ValidateObjects();
}

void TMainForm::AttribItemClick()
{
    if (!MapViewport)
        return;
    TMapDlg& dlg = MapDialog();
    const int oldScale = MapViewport->Scale;
    dlg.ScaleCb->setCurrentText(QString::number(oldScale));
    if (ShowModal(dlg) != QDialog::Accepted)
        return;
    int scale = 0;
    // OK on the same scale changes nothing: the map keeps its own symbol
    // definitions and its texts, and nothing is asked.
    if (!dlg.Scale(scale) || scale == oldScale)
        return;
    if (SymbolTypes)
        SymbolTypes->Reload(SymbolTb.TableName);
    MapViewport->Scale = scale;
    MapViewport->SetWindow(MapViewport->minx, MapViewport->miny, 1);
    RescaleTextHeights(oldScale, scale);
    ValidateLines();
    ValidateObjects();
}

void TMainForm::OpenSymbolTables(int TabelaSymboli)
{
    const int scale = MapViewport ? MapViewport->Scale : 500;
    SymbolTb.TableName = SymbolTableName(TabelaSymboli, scale);
    if (SymbolTypes)
        SymbolTypes->Reload(SymbolTb.TableName);
    LineTb.TableName = LineTableName(TabelaSymboli, scale);
    if (LineTypes) {
        LineTypes->RemoveList();
        QString error;
        if (!LineTb.TableName.isEmpty() && !LineTypes->Load(LineTb.TableName, &error))
            ShowError(error);
    }
    K1BrowserOpenTables(TabelaSymboli, false);
}
