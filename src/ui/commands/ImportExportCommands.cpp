#include "ui/commands/ImportExportCommands.h"

#include "formats/dxf/DxfReader.h"
#include "formats/dxf/DxfWriter.h"
#include "formats/dgn/DgnExport.h"
#include "formats/dgn/DgnImport.h"
#include "formats/recode/dialogs/RecodeDlg.h"
#include "formats/recode/dialogs/RecodeParamsDlg.h"
#include "ui/Cursors.h"
#include "ui/FileDialog.h"
#include "ui/Main.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/SmallDialogs.h"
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

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <QCoreApplication>
// The map window as a picture.
#include "platform/AtomicFile.h"
#include "ui/Paper.h"
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace {

// The import dialog's filter chosen for one command; entry 1 comes back
// however the command ends.
class FilterFor {
public:
    FilterFor(TFileDialog& Dialog, int Index)
        : dialog_(Dialog)
    {
        dialog_.FilterIndex = Index;
    }
    ~FilterFor() { dialog_.FilterIndex = 1; }
    FilterFor(const FilterFor&) = delete;
    FilterFor& operator=(const FilterFor&) = delete;

private:
    TFileDialog& dialog_;
};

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

} // namespace

void DXF1Click(TMainForm& Form)
{
    TFileDialog& dialog = ImportDialog();
    FilterFor dxf(dialog, 2);
    if (!dialog.Execute())
        return;
    if (!RecodeParamsDlg().Execute(QStringLiteral("DxfSym.tkd"), QStringLiteral("DxfLin.tkd")))
        return;
    {
        PaperHourglass hourglass(Form);
        // Unrecognised line types: the recode editor, pre-filled, without
        // waiting.
        ImportDxf(dialog.FileName, [](const QStringList& Names) { RecodeDlg().ShowLineTypeNames(Names); });
    }
    Form.ValidateLayers(false);
    Form.ValidateObjects();
}

void DXFMnClick(TMainForm& Form)
{
    TFileDialog& dialog = ExportDlg();
    FilterFor dxf(dialog, 2);
    // The extension goes back with the filter, however the command ends.
    struct DefaultExtFor {
        TFileDialog& d;
        QString previous;
        ~DefaultExtFor() { d.DefaultExt = previous; }
    } ext{dialog, dialog.DefaultExt};
    dialog.DefaultExt = QStringLiteral("dxf");
    if (!dialog.Execute())
        return;
    if (!RecodeParamsDlg().Execute(QStringLiteral("Num2Lit.tkd"), QStringLiteral("Lin2Lit.tkd")))
        return;
    PaperHourglass hourglass(Form);
    // A failed write keeps the earlier file and says so itself.
    ExportMapToDxf(dialog.FileName, dxfAll);
}

// GEO-MAP and TANGO: File > Import "&GEOMAP" and "T&ANGO", the hidden
// exports "&GEO-MAP" and "&TANGO".
void GEOMAP1Click(TMainForm& Form)
{
    TFileDialog& dialog = ImportDialog();
    if (!dialog.Execute())
        return;
    if (!RecodeParamsDlg().Execute(QStringLiteral("Gmap2num.tkd"), QStringLiteral("Gmap2lin.tkd")))
        return;
    {
        PaperHourglass hourglass(Form);
        ImportGeoMap(dialog.FileName);
    }
    Form.ValidateLayers(false);
    Form.ValidateObjects();
}

void TANGO1Click(TMainForm& Form)
{
    TFileDialog& dialog = ImportDialog();
    if (!dialog.Execute())
        return;
    // The export writes line codes through Lin2Lit.tkd; its inverse brings
    // them back, where no table would read every named line type as 0.
    if (!RecodeParamsDlg().Execute(QStringLiteral("Lit2Num.tkd"), QStringLiteral("Lit2Lin.tkd")))
        return;
    {
        PaperHourglass hourglass(Form);
        ImportTango(dialog.FileName);
    }
    // The new layers and objects are shown, as after the other imports.
    Form.ValidateLayers(false);
    Form.ValidateObjects();
}

void GEOMAPMnClick(TMainForm& Form)
{
    TFileDialog& dialog = ExportDlg();
    if (!dialog.Execute())
        return;
    if (!RecodeParamsDlg().Execute(QStringLiteral("Sym2Gmap.tkd"), QStringLiteral("Lin2Gmap.tkd")))
        return;
    PaperHourglass hourglass(Form);
    ExportGeoMap(dialog.FileName);
}

void TANGOMnClick(TMainForm& Form)
{
    TFileDialog& dialog = ExportDlg();
    struct DefaultExtFor {
        TFileDialog& d;
        ~DefaultExtFor() { d.DefaultExt.clear(); }
    } ext{dialog};
    dialog.DefaultExt = QStringLiteral("tng");
    if (!dialog.Execute())
        return;
    if (!RecodeParamsDlg().Execute(QStringLiteral("Num2Lit.tkd"), QStringLiteral("Lin2Lit.tkd")))
        return;
    PaperHourglass hourglass(Form);
    ExportTango(dialog.FileName);
}

// SHP, SWING and SWDE ------------------------------------------------------

namespace {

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

} // namespace

void SWDE1Click(TMainForm& Form)
{
    TFileDialog& dialog = ImportDialog();
    if (!dialog.Execute())
        return;
    {
        PaperHourglass hourglass(Form);
        // The codes go through the recode tables of the last import that
        // asked for them.
        ImportSwde(dialog.FileName);
    }
    Form.ValidateLayers(false);
    Form.ValidateObjects();
}

void SHPArcInfo2Click(TMainForm& Form)
{
    TFileDialog& dialog = ImportDialog();
    FilterFor all(dialog, 1);
    if (!dialog.Execute())
        return;
    {
        ScreenWaitCursor hourglass;
        ImportShp(dialog.FileName);
    }
    Form.ValidateLayers(false);
    Form.ValidateObjects();
}

void SwingMnClick(TMainForm&)
{
    TFileDialog& dialog = ExportDlg();
    if (!dialog.Execute())
        return;
    ScreenWaitCursor hourglass;
    ExportSwing(dialog.FileName);
}

void ExportSWDEMnClick(TMainForm&)
{
    TFileDialog& dialog = ExportDlg();
    if (!dialog.Execute())
        return;
    ScreenWaitCursor hourglass;
    ExportSwde(dialog.FileName);
}

void SHPMnClick(TMainForm&)
{
    TFileDialog& dialog = ExportDlg();
    if (!dialog.Execute())
        return;
    ScreenWaitCursor hourglass;
    std::vector<T_Node*> objects;
    if (MapObjects)
        objects.assign(MapObjects->begin(), MapObjects->end());
    ExportShp(dialog.FileName, objects);
}

// DGN exchange.
void DGNMicrostattion1Click(TMainForm& Form)
{
    TFileDialog& dialog = ImportDialog();
    FilterFor dgn(dialog, 6);
    if (!dialog.Execute())
        return;
    if (!RecodeParamsDlg().Execute(QString(), QString()))
        return;
    {
        PaperHourglass hourglass(Form);
        // A file that cannot be read says so itself and leaves the map.
        if (!ImportDgn(dialog.FileName))
            return;
    }
    Form.ValidateLayers(false);
    Form.ValidateObjects();
}

void DGNMnClick(TMainForm& Form)
{
    TFileDialog& dialog = ExportDlg();
    FilterFor dgn(dialog, 4);
    struct DefaultExtFor {
        TFileDialog& d;
        QString previous;
        ~DefaultExtFor() { d.DefaultExt = previous; }
    } ext{dialog, dialog.DefaultExt};
    dialog.DefaultExt = QStringLiteral("dgn");
    if (!dialog.Execute())
        return;
    if (!RecodeParamsDlg().Execute(QString(), QString()))
        return;
    QString x = QStringLiteral("0"), y = QStringLiteral("0");
    TGetTwoStringsDlg& origin = GetTwoStringsDlg();
    origin.Prepare(QStringLiteral("Parametry eksportu DGN"), QStringLiteral("Podaj współrzędne Global Origin (GO)"),
                   QStringLiteral("X"), QStringLiteral("Y"), x, y);
    if (!origin.Finish(ShowModal(origin), x, y))
        return;
    double ox = 0, oy = 0;
    if (!ReadTypedReal(x, ox) || !ReadTypedReal(y, oy)) {
        ShowError(QStringLiteral("Nieprawidłowa liczba rzeczywista (może wprowadziłeś . zamiast ,)"));
        return;
    }
    PaperHourglass hourglass(Form);
    // A missing seed or a failed write says so itself and leaves no file.
    ExportDgn(dialog.FileName, ox, oy);
}

// EWMAPA and the point files -------------------------------------------------

void EwmapaMnClick(TMainForm& Form)
{
    TFileDialog& dialog = ExportDlg();
    if (!dialog.Execute())
        return;
    QString lines = QStringLiteral("LINIE"), texts = QStringLiteral("TEKSTY");
    TGetTwoStringsDlg& names = GetTwoStringsDlg();
    names.Prepare(QStringLiteral("Eksport EWMAPA"), QStringLiteral("Podaj nazwy warstw"), QStringLiteral("Dla linii"),
                  QStringLiteral("Dla tekstów"), lines, texts);
    if (!names.Finish(ShowModal(names), lines, texts))
        return;
    if (!RecodeParamsDlg().Execute(QStringLiteral("Num2Lit.tkd"), QStringLiteral("Lin2Num.tkd")))
        return;
    PaperHourglass hourglass(Form);
    // A failed write keeps the earlier file and says so itself.
    ExportEwmapa(dialog.FileName, lines, texts, false, 0);
}

void EWMAPAMn1Click(TMainForm& Form)
{
    TFileDialog& dialog = ExportDlg();
    if (!dialog.Execute())
        return;
    if (!RecodeParamsDlg().Execute(QStringLiteral("Num2Lit.tkd"), QStringLiteral("Lin2Num.tkd")))
        return;
    {
        PaperHourglass hourglass(Form);
        if (!ExportEwmapa(dialog.FileName, QString(), QString(), true, 0))
            return;
    }
    const QFileInfo info(dialog.FileName);
    const QString list = info.dir().filePath(info.completeBaseName() + QStringLiteral(".wrs"));
    if (WriteEwmapaLayerList(list))
        ShowMessage(QStringLiteral("Listę warstw zapisałem w pliku ") + list);
}

void EWMAPA1Click(TMainForm& Form)
{
    TFileDialog& dialog = ImportDialog();
    if (!dialog.Execute())
        return;
    if (!RecodeParamsDlg().Execute(QStringLiteral("Lit2Num.tkd"), QString()))
        return;
    {
        PaperHourglass hourglass(Form);
        ImportEwmapa(dialog.FileName);
    }
    Form.ValidateLayers(false);
    Form.ValidateObjects();
}

// The point and boundary imports: a file, then the import; each ends with
// the map and the layer list shown afresh.
void PointFileImport(TMainForm& Form, const std::function<void(const QString&)>& Import)
{
    TFileDialog& dialog = ImportDialog();
    if (!dialog.Execute())
        return;
    Import(dialog.FileName);
    Form.ValidateLayers(false);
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
    TFileDialog& dialog = ExportDlg();
    FilterFor bmp(dialog, 3);
    struct DefaultExtFor {
        TFileDialog& d;
        ~DefaultExtFor() { d.DefaultExt.clear(); }
    } ext{dialog};
    dialog.DefaultExt = QStringLiteral("bmp");
    if (!dialog.Execute())
        return;
    ScreenWaitCursor hourglass;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The picture as drawn, one device pixel for one pixel of the file.
    QImage picture = Form.Paper->Picture;
    picture.setDevicePixelRatio(1);
    if (!picture.save(&buffer, "BMP") || !WriteFileAtomically(dialog.FileName, bytes))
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
