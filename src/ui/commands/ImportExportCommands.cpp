#include "ui/commands/ImportExportCommands.h"

#include "formats/dxf/DxfReader.h"
#include "formats/dxf/DxfWriter.h"
#include "formats/dgn/DgnExport.h"
#include "formats/dgn/DgnImport.h"
#include "formats/recode/window/RecodeDlg.h"
#include "formats/recode/window/RecodeParamsDlg.h"
#include "ui/picking/Cursors.h"
#include "ui/FileDialog.h"
#include "ui/Main.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "platform/UserPrompt.h"
#include "formats/geomap/GeoMapReader.h"
#include "formats/geomap/GeoMapWriter.h"
#include "formats/tango/TangoReader.h"
#include "formats/tango/TangoWriter.h"
#include "formats/shp/ShpReader.h"
#include "formats/shp/ShpWriter.h"
#include "formats/swde/SwdeReader.h"
#include "formats/swde/SwdeWriter.h"
#include "formats/swing/SwingWriter.h"
// EWMAPA and the point files.
#include "formats/ewmapa/EwmapaPointReader.h"
#include "formats/ewmapa/EwmapaReader.h"
#include "formats/ewmapa/EwmapaWriter.h"
#include "formats/pointfiles/EwaReader.h"
#include "formats/pointfiles/P89Reader.h"
#include "formats/pointfiles/TextPointReader.h"

#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <QCoreApplication>
// The map window as a picture.
#include "platform/AtomicFile.h"
#include "platform/NumberMessage.h"
#include "ui/Paper.h"
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace {

// The hourglass on the drawing surface for a long import; the surface's
// cursor comes back however the import ends.
class PaperHourglass {
public:
    explicit PaperHourglass(TMainForm& Form)
        : form_(Form)
        , previous_(Form.PaperCursor())
    {
        form_.SetPaperCursor(crHourGlass);
        // The dialogs disappear before the work starts; clicks and keys
        // wait.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~PaperHourglass() { form_.SetPaperCursor(previous_); }
    PaperHourglass(const PaperHourglass&) = delete;
    PaperHourglass& operator=(const PaperHourglass&) = delete;

private:
    TMainForm& form_;
    int previous_;
};

// The hourglass over the whole program for an exchange that keeps the
// window busy; the cursor comes back however the work ends.
class ScreenWaitCursor {
public:
    ScreenWaitCursor()
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~ScreenWaitCursor() { QApplication::restoreOverrideCursor(); }
    ScreenWaitCursor(const ScreenWaitCursor&) = delete;
    ScreenWaitCursor& operator=(const ScreenWaitCursor&) = delete;
};

// How one exchange command runs: the file dialog's filter (0: as it is)
// and default extension, the recoding tables the parameters dialog
// proposes (none asked when AskTables is false), and which hourglass shows
// while it works.
struct TExchangeSteps {
    int Filter = 0;
    const char* Extension = nullptr;
    bool AskTables = true;
    QString Sym {}, Lin {};
    bool ScreenCursor = false; // the whole program's, else the map's
};

// The file chosen for an exchange; the dialog's filter and default
// extension come back however the command ends. False when cancelled.
class TExchangeFile {
public:
    TExchangeFile(TFileDialog& Dialog, const TExchangeSteps& Steps)
        : dialog_(Dialog)
        , extension_(Dialog.DefaultExt)
    {
        if (Steps.Filter)
            dialog_.FilterIndex = Steps.Filter;
        if (Steps.Extension)
            dialog_.DefaultExt = QLatin1String(Steps.Extension);
        // Without a folder of its own or an earlier file, the dialog starts
        // beside the open map, where its exchange files usually lie.
        if (dialog_.InitialDir.isEmpty() && dialog_.FileName.isEmpty() && !MapFileName.isEmpty()) {
            dialog_.InitialDir = QFileInfo(MapFileName).absolutePath();
            besideMap_ = true;
        }
    }
    ~TExchangeFile()
    {
        dialog_.FilterIndex = 1;
        dialog_.DefaultExt = extension_;
        if (besideMap_)
            dialog_.InitialDir.clear();
    }
    TExchangeFile(const TExchangeFile&) = delete;
    TExchangeFile& operator=(const TExchangeFile&) = delete;
    bool Chosen() { return dialog_.Execute(); }
    const QString& Name() const { return dialog_.FileName; }

private:
    TFileDialog& dialog_;
    QString extension_;
    bool besideMap_ = false;
};

bool TablesAccepted(const TExchangeSteps& Steps)
{
    return !Steps.AskTables || RecodeParamsDlg().Execute(Steps.Sym, Steps.Lin);
}

// Runs Work under the hourglass the steps name.
template <class Work>
void UnderHourglass(TMainForm& Form, const TExchangeSteps& Steps, Work&& work)
{
    if (Steps.ScreenCursor) {
        ScreenWaitCursor hourglass;
        work();
    } else {
        PaperHourglass hourglass(Form);
        work();
    }
}

// File > Import of one format: the file, the tables, the import; then the
// new layers and objects are shown (a file that cannot be read says so
// itself and leaves the map as it was).
template <class Import>
void RunImport(TMainForm& Form, const TExchangeSteps& Steps, Import&& import)
{
    TExchangeFile file(ImportDialog(), Steps);
    if (!file.Chosen() || !TablesAccepted(Steps))
        return;
    {
        // The layers, blocks and catalogue entries the file brought go
        // with the import's undo.
        TUndoWhole whole;
        UnderHourglass(Form, Steps, [&] { import(file.Name()); });
    }
    Form.ValidateLayers(false);
    Form.ValidateLines();
    Form.ValidateObjects();
}

// File > Export of one format: the file, the tables, the export (a failed
// write keeps the earlier file and says so itself).
template <class Export>
void RunExport(TMainForm& Form, const TExchangeSteps& Steps, Export&& exportTo)
{
    TExchangeFile file(ExportDlg(), Steps);
    if (!file.Chosen() || !TablesAccepted(Steps))
        return;
    UnderHourglass(Form, Steps, [&] { exportTo(file.Name()); });
}

} // namespace

void DXF1Click(TMainForm& Form)
{
    RunImport(Form, {.Filter = 2, .Sym = QStringLiteral("DxfSym.tkd"), .Lin = QStringLiteral("DxfLin.tkd")},
              [](const QString& File) {
                  // Unrecognised line types: the recode editor, pre-filled,
                  // without waiting.
                  ImportDxf(File, [](const QStringList& Names) { RecodeDlg().ShowLineTypeNames(Names); });
              });
}

void DXFMnClick(TMainForm& Form)
{
    RunExport(Form,
              {.Filter = 2, .Extension = "dxf", .Sym = QStringLiteral("Num2Lit.tkd"), .Lin = QStringLiteral("Lin2Lit.tkd")},
              [](const QString& File) { ExportMapToDxf(File, dxfAll); });
}

// GEO-MAP and TANGO: File > Import "&GEOMAP" and "T&ANGO", the hidden
// exports "&GEO-MAP" and "&TANGO".
void GEOMAP1Click(TMainForm& Form)
{
    RunImport(Form, {.Sym = QStringLiteral("Gmap2num.tkd"), .Lin = QStringLiteral("Gmap2lin.tkd")},
              [](const QString& File) { ImportGeoMap(File); });
}

void TANGO1Click(TMainForm& Form)
{
    // The export writes line codes through Lin2Lit.tkd; its inverse brings
    // them back, where no table would read every named line type as 0.
    RunImport(Form, {.Sym = QStringLiteral("Lit2Num.tkd"), .Lin = QStringLiteral("Lit2Lin.tkd")},
              [](const QString& File) { ImportTango(File); });
}

void GEOMAPMnClick(TMainForm& Form)
{
    RunExport(Form, {.Sym = QStringLiteral("Sym2Gmap.tkd"), .Lin = QStringLiteral("Lin2Gmap.tkd")},
              [](const QString& File) { ExportGeoMap(File); });
}

void TANGOMnClick(TMainForm& Form)
{
    RunExport(Form, {.Extension = "tng", .Sym = QStringLiteral("Num2Lit.tkd"), .Lin = QStringLiteral("Lin2Lit.tkd")},
              [](const QString& File) { ExportTango(File); });
}

// SHP, SWING and SWDE ------------------------------------------------------

void SWDE1Click(TMainForm& Form)
{
    // The codes go through the recode tables of the last import that asked
    // for them.
    RunImport(Form, {.AskTables = false}, [](const QString& File) { ImportSwde(File); });
}

void SHPArcInfo2Click(TMainForm& Form)
{
    RunImport(Form, {.Filter = 1, .AskTables = false, .ScreenCursor = true},
              [](const QString& File) { ImportShp(File); });
}

void SwingMnClick(TMainForm& Form)
{
    RunExport(Form, {.AskTables = false, .ScreenCursor = true}, [](const QString& File) { ExportSwing(File); });
}

void ExportSWDEMnClick(TMainForm& Form)
{
    RunExport(Form, {.AskTables = false, .ScreenCursor = true}, [](const QString& File) { ExportSwde(File); });
}

void SHPMnClick(TMainForm& Form)
{
    RunExport(Form, {.AskTables = false, .ScreenCursor = true}, [](const QString& File) {
        std::vector<T_Node*> objects;
        if (MapObjects)
            objects.assign(MapObjects->begin(), MapObjects->end());
        ExportShp(File, objects);
    });
}

// DGN exchange.
void DGNMicrostattion1Click(TMainForm& Form)
{
    RunImport(Form, {.Filter = 6}, [](const QString& File) { ImportDgn(File); });
}

void DGNMnClick(TMainForm& Form)
{
    const TExchangeSteps steps{.Filter = 4, .Extension = "dgn"};
    TExchangeFile file(ExportDlg(), steps);
    if (!file.Chosen() || !TablesAccepted(steps))
        return;
    QString x = QStringLiteral("0"), y = QStringLiteral("0");
    TGetTwoStringsDlg& origin = GetTwoStringsDlg();
    origin.Prepare(QStringLiteral("Parametry eksportu DGN"), QStringLiteral("Podaj współrzędne Global Origin (GO)"),
                   QStringLiteral("X"), QStringLiteral("Y"), x, y);
    if (!origin.Finish(ShowModal(origin), x, y))
        return;
    double ox = 0, oy = 0;
    if (!ReadTypedReal(x, ox) || !ReadTypedReal(y, oy)) {
        ShowError(BadRealNumberMessage());
        return;
    }
    // A missing seed or a failed write says so itself and leaves no file.
    UnderHourglass(Form, steps, [&] { ExportDgn(file.Name(), ox, oy); });
}

// EWMAPA and the point files -------------------------------------------------

const TExchangeSteps EwmapaExport{.Sym = QStringLiteral("Num2Lit.tkd"), .Lin = QStringLiteral("Lin2Num.tkd")};

void EwmapaMnClick(TMainForm& Form)
{
    TExchangeFile file(ExportDlg(), EwmapaExport);
    if (!file.Chosen())
        return;
    QString lines = QStringLiteral("LINIE"), texts = QStringLiteral("TEKSTY");
    TGetTwoStringsDlg& names = GetTwoStringsDlg();
    names.Prepare(QStringLiteral("Eksport EWMAPA"), QStringLiteral("Podaj nazwy warstw"), QStringLiteral("Dla linii"),
                  QStringLiteral("Dla tekstów"), lines, texts);
    if (!names.Finish(ShowModal(names), lines, texts) || !TablesAccepted(EwmapaExport))
        return;
    // A failed write keeps the earlier file and says so itself.
    UnderHourglass(Form, EwmapaExport, [&] { ExportEwmapa(file.Name(), lines, texts, false, 0); });
}

void EWMAPAMn1Click(TMainForm& Form)
{
    TExchangeFile file(ExportDlg(), EwmapaExport);
    if (!file.Chosen() || !TablesAccepted(EwmapaExport))
        return;
    bool written = false;
    UnderHourglass(Form, EwmapaExport,
                   [&] { written = ExportEwmapa(file.Name(), QString(), QString(), true, 0); });
    if (!written)
        return;
    const QFileInfo info(file.Name());
    const QString list = info.dir().filePath(info.completeBaseName() + QStringLiteral(".wrs"));
    if (WriteEwmapaLayerList(list))
        ShowMessage(QStringLiteral("Listę warstw zapisałem w pliku ") + list);
}

void EWMAPA1Click(TMainForm& Form)
{
    RunImport(Form, {.Sym = QStringLiteral("Lit2Num.tkd")}, [](const QString& File) { ImportEwmapa(File); });
}

// The point and boundary imports: a file, then the import (no tables, no
// hourglass but the text import's own); each ends with the map and the
// layer list shown afresh.
template <class Import>
void PointFileImport(TMainForm& Form, Import&& import)
{
    TExchangeFile file(ImportDialog(), {.AskTables = false});
    if (!file.Chosen())
        return;
    {
        TUndoWhole whole;
        import(file.Name());
    }
    Form.ValidateLayers(false);
    Form.ValidateLines();
    Form.ValidateObjects();
}

void InstallEwmapaCommands(TMainForm& Form, TMenuTree& Menus)
{
    TMainForm* form = &Form;
    Menus.SetHandler(QStringLiteral("EwmapaMnClick"), [form] { EwmapaMnClick(*form); });
    Menus.SetHandler(QStringLiteral("EWMAPAMn1Click"), [form] { EWMAPAMn1Click(*form); });
    Menus.SetHandler(QStringLiteral("EWMAPA1Click"), [form] { EWMAPA1Click(*form); });
    Menus.SetHandler(QStringLiteral("EMAPApunkty1Click"),
                     [form] { PointFileImport(*form, [](const QString& F) { ImportEwmapaPoints(F); }); });
    Menus.SetHandler(QStringLiteral("EWMAPAdziaki1Click"),
                     [form] { PointFileImport(*form, [](const QString& F) { ImportEwmapaParcels(F); }); });
    Menus.SetHandler(QStringLiteral("TekstowyXYH1Click"), [form] {
        PointFileImport(*form, [](const QString& F) {
            ScreenWaitCursor hourglass;
            ImportTextPoints(F, QStringLiteral("nxyhk"));
        });
    });
    Menus.SetHandler(QStringLiteral("P89punkty1Click"),
                     [form] { PointFileImport(*form, [](const QString& F) { ImportP89Points(F); }); });
    Menus.SetHandler(QStringLiteral("EWA1Click"), [form] {
        PointFileImport(*form, [form](const QString& F) { ImportEwaBoundaries(F, form->GetPointTb); });
    });
}

// The map window as a picture: to a BMP file and to the clipboard ------------

void BMP1Click(TMainForm& Form)
{
    TExchangeFile file(ExportDlg(), {.Filter = 3, .Extension = "bmp"});
    if (!file.Chosen())
        return;
    ScreenWaitCursor hourglass;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The picture as drawn, one device pixel for one pixel of the file.
    QImage picture = Form.Paper->Picture;
    picture.setDevicePixelRatio(1);
    if (!picture.save(&buffer, "BMP") || !WriteFileAtomically(file.Name(), bytes))
        ShowError(QStringLiteral("Błąd podczas zapisu danych do pliku !"));
}

void Kopiujdoschowka1Click(TMainForm& Form)
{
    QImage picture = Form.Paper->Picture;
    picture.setDevicePixelRatio(1);
    QGuiApplication::clipboard()->setImage(picture);
}

void InstallImportExportCommands(TMainForm& Form, TMenuTree& Menus)
{
    // The map window as a picture.
    Menus.SetHandler(QStringLiteral("BMP1Click"), [&Form] { BMP1Click(Form); });
    Menus.SetHandler(QStringLiteral("Kopiujdoschowka1Click"), [&Form] { Kopiujdoschowka1Click(Form); });
    Menus.SetHandler(QStringLiteral("DGNMicrostattion1Click"), [&Form] { DGNMicrostattion1Click(Form); });
    Menus.SetHandler(QStringLiteral("DGNMnClick"), [&Form] { DGNMnClick(Form); });
    Menus.SetHandler(QStringLiteral("GEOMAP1Click"), [&Form] { GEOMAP1Click(Form); });
    Menus.SetHandler(QStringLiteral("TANGO1Click"), [&Form] { TANGO1Click(Form); });
    Menus.SetHandler(QStringLiteral("GEOMAPMnClick"), [&Form] { GEOMAPMnClick(Form); });
    Menus.SetHandler(QStringLiteral("TANGOMnClick"), [&Form] { TANGOMnClick(Form); });
    Menus.SetHandler(QStringLiteral("DXF1Click"), [&Form] { DXF1Click(Form); });
    Menus.SetHandler(QStringLiteral("DXFMnClick"), [&Form] { DXFMnClick(Form); });
    // SHP, SWING and SWDE.
    Menus.SetHandler(QStringLiteral("SWDE1Click"), [&Form] { SWDE1Click(Form); });
    Menus.SetHandler(QStringLiteral("SHPArcInfo2Click"), [&Form] { SHPArcInfo2Click(Form); });
    Menus.SetHandler(QStringLiteral("SwingMnClick"), [&Form] { SwingMnClick(Form); });
    Menus.SetHandler(QStringLiteral("ExportSWDEMnClick"), [&Form] { ExportSWDEMnClick(Form); });
    Menus.SetHandler(QStringLiteral("SHPMnClick"), [&Form] { SHPMnClick(Form); });
    // EWMAPA and the point files.
    InstallEwmapaCommands(Form, Menus);
}
