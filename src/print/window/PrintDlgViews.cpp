// The print dialog's print views and raster print types.
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/Utils.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"
#include "print/window/DSaveToBmp.h"
#include "print/MapBitmap.h"
#include "print/window/Pri_dlg.h"
#include "print/Printer.h"
#include "print/RasterPrint.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {
// Qt separates the filters with a double semicolon and offers the first one by default.
const QString ViewsFilter = QStringLiteral("Pliki widoków (*.txt);;Wszystkie pliki (*)");
}

// Adds the view items to the dialog's menu, connects the raster and PDF commands, and registers
// two callbacks outside the dialog. Those callbacks hold pointers into it, so each one set here
// needs its counterpart in RemoveViewsHook.
void TPrintDlg::InstallViewsAndRaster()
{
    FormPopup->addSeparator();
    auto item = [this](const char* Name, const QString& Text) {
        QAction* a = FormPopup->addAction(Text);
        a->setObjectName(QLatin1String(Name));
        return a;
    };
    DefineViewItem = item("DefineViewItem", QStringLiteral("Definiuj &Widok"));
    RestoreViewItem = item("RestoreViewItem", QStringLiteral("&Przywróć widok"));
    SaveViewsItem = item("SaveViewsItem", QStringLiteral("Zapis widoków po pliku"));
    LoadViewsItem = item("LoadViewsItem", QStringLiteral("Odczyt widoków z pliku"));
    connect(DefineViewItem, &QAction::triggered, this, [this] { DefineView(); });
    connect(RestoreViewItem, &QAction::triggered, this, [this] { RestoreView(-1); });
    connect(SaveViewsItem, &QAction::triggered, this, [this] { SaveViewsClick(); });
    connect(LoadViewsItem, &QAction::triggered, this, [this] { LoadViews(); });
    // The map save writes the views beside the map while the dialog lives.
    DocumentHooks().SavePrintViews = [this](const QString& FileName) { SaveView(FileName); };

    connect(RasterBtn, &QPushButton::clicked, this, [this] { Drukrastrowy1Click(ptRaster); });
    // The tool button and the menu action below start the same ptRasterDib print, while RasterBtn
    // uses ptRaster.
    connect(SBPrintSafe, &QToolButton::clicked, this, [this] { Drukrastrowy1Click(ptRasterDib); });
    connect(Drukrastrowy2, &QAction::triggered, this, [this] { Drukrastrowy1Click(ptRasterDib); });
    connect(PdfBtn, &QPushButton::clicked, this, [this] { Drukrastrowy1Click(ptPdf); });
    // A child of the dialog, so the pointer captured below stays valid until the children are
    // deleted, which happens after the destructor has cleared the asker.
    auto* options = new TDlgSaveToBmp(this);
    SetBitmapOptionsAsker([options](bool ForPrint, double& HeightMM, double& WidthMM) {
        return options->AskBitmapOptions(ForPrint, HeightMM, WidthMM);
    });
}

void TPrintDlg::RemoveViewsHook()
{
    DocumentHooks().SavePrintViews = nullptr;
    SetBitmapOptionsAsker(nullptr);
}

// Chooses between one page and the page grid as PrintBtnClick does, but passes on the print type
// of the command that called it.
void TPrintDlg::Drukrastrowy1Click(int PrintType)
{
    // The colour depth decides black and white here; Mono is not copied.
    if (PageRB->isChecked())
        PrintPage(PrintType);
    else
        PrintPageGrid(PrintType);
}

void TPrintDlg::DefineView()
{
    // Checked before the name is asked for, so the user does not type one in vain.
    if (views_.ViewsCntr() >= MaxPrintViews) {
        ShowMessage(PrintViewsFullMessage);
        return;
    }
    // The suggested name is the present number of views: "0" for the first, "2" for the third.
    QString name = QString::number(views_.ViewsCntr());
    if (!Prompt().InputQuery(QStringLiteral("Definiuję Widok"), QStringLiteral("Podaj nazwę widoku"), name))
        return;
    TPrintView v;
    v.Name = name;
    // Origin and angle come from the fields as they stand now, not from options_, which may date
    // from the last read.
    v.X = ParseReal(XEd->text());
    v.Y = ParseReal(YEd->text());
    v.Rotation = ParseReal(RotationEd->text());
    if (MapViewport) {
        v.minx = MapViewport->minx;
        v.miny = MapViewport->miny;
        v.maxx = MapViewport->maxx;
        v.maxy = MapViewport->maxy;
    }
    // The page orientation is kept with the view because RestoreView sets the printer back to it.
    v.Portrait = Printer().pageLayout().orientation() == QPageLayout::Portrait;
    views_.Add(v);
}

// With a negative Index a single view is taken directly, and from two views on the user chooses.
// No views, no chooser or a cancelled choice leave everything as it was.
void TPrintDlg::RestoreView(int Index)
{
    const int count = views_.ViewsCntr();
    if (count == 0)
        return;
    if (Index < 0) {
        Index = 0;
        if (count >= 2) {
            const auto& choose = DocumentHooks().ChooseOption;
            if (!choose)
                return;
            // The names are joined in list order, so the position chosen serves directly as the
            // index.
            Index = choose(QStringLiteral("Wybierz zapamiętany widok"), views_.Names().join(QLatin1Char(';')));
            if (Index < 0)
                return;
        }
    }
    // Covers an index given by the caller: with 3 views only 0 to 2 go on.
    if (Index >= count)
        return;
    const TPrintView& v = views_.View(Index);
    Preview().PreviewViewport().SetNewWindow(v.minx, v.miny, v.maxx, v.maxy);
    // The origin gets three decimals, so 12.5 becomes "12.500". It goes through options_ and
    // WriteOrigin, which also updates the last accepted texts.
    Options().XText = QString::asprintf("%0.3f", v.X);
    Options().YText = QString::asprintf("%0.3f", v.Y);
    WriteOrigin();
    RotationEd->setText(QString::asprintf("%0.4f", v.Rotation));
    // This changes the shared printer, so later prints use the orientation too. It is set before
    // the redraw, like the angle field, so that the preview is drawn with the restored values.
    Printer().setPageOrientation(v.Portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    RedrawPreview();
}

bool TPrintDlg::SaveView(const QString& FileName, QString* Error)
{
    return views_.SaveView(FileName, Error);
}

void TPrintDlg::SaveViewsClick()
{
    const QString name = Prompt().SaveFileName(QStringLiteral("Zapis widoków po pliku"), ViewsFilter, QString());
    // An empty name means that the file dialog was cancelled.
    if (name.isEmpty())
        return;
    QString error;
    if (!SaveView(name, &error))
        ShowError(QStringLiteral("Nie można zapisać pliku ") + name + QStringLiteral(": ") + error);
}

void TPrintDlg::LoadViews()
{
    const QString name = Prompt().OpenFileName(QStringLiteral("Odczyt widoków z pliku"), ViewsFilter, QString());
    if (name.isEmpty())
        return;
    QString error;
    // Only the Bad result is reported. Loading does not touch the preview; a view takes effect
    // when RestoreView picks it.
    if (views_.LoadViews(name, &error) == TPrintViews::TLoad::Bad)
        ShowError(error);
}
