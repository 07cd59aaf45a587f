/*
 * Runs the modal picker for one symbol type and hands back its code as a string. A single picker
 * is built on first use and kept until FreeSymbolTypesDlg, so its current row survives from one
 * showing to the next. PickSymbolType is the full path: it relists the catalogue, moves to the
 * caller's code and then shows the dialog. Execute lists nothing itself, so the rows must be
 * filled before it runs.
 */
#include "ui/dialogs/SymbolTypesDlg.h"

#include "document/Globals.h"
#include "document/Tstlist.h"
#include "document/render/Canvas.h"
#include "document/render/SymbolDef.h"
#include "document/render/View.h"
#include "ui/ModalDialog.h"
#include "ui/PrepareDialog.h"
#include "ui/buttons/DialogButtons.h"

#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

namespace {

std::unique_ptr<TSymbolTypesDlg> picker;

constexpr int PreviewSize = 40;

// The type drawn in black, centred, at the scale a 96 dpi screen shows it.
QImage SymbolPreview(const QString& Code)
{
    // A new QImage holds undefined pixels, so the white fill has to come before any drawing.
    QImage image(PreviewSize, PreviewSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    const T_Viewport view(96, 96, clWhite);
    TCanvas canvas(&image);
    canvas.Pen.Color = clBlack;
    DrawCatalogueSymbolAt(canvas, PreviewSize / 2, PreviewSize / 2, Code, 0, view.PixelSizeX, view.PixelSizeY, 1,
                          clWhite);
    return image;
}

} // namespace

TSymbolTypesDlg::TSymbolTypesDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SymbolTypesDlg"));
    setWindowTitle(QStringLiteral("Tabela symboli"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    StringGrid = new QTableWidget(0, 3, this);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->setHorizontalHeaderLabels({QStringLiteral("Kod"), QStringLiteral("Symbol"), QStringLiteral("Nazwa")});
    StringGrid->verticalHeader()->hide();
    // The row is 4 pixels taller than the 40-pixel drawing, so neighbouring symbols do not touch.
    StringGrid->verticalHeader()->setDefaultSectionSize(PreviewSize + 4);
    StringGrid->setColumnWidth(1, PreviewSize + 8);
    StringGrid->horizontalHeader()->setStretchLastSection(true);
    StringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setIconSize(QSize(PreviewSize, PreviewSize));
    layout->addWidget(StringGrid);
    const TOkCancel okCancel = OkCancelButtons(this, {.Ok = QStringLiteral("&OK"), .OkName = "OkBtn"});
    OkBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    layout->addLayout(okCancel.Row);
    connect(StringGrid, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
    resize(360, 480);
    PrepareDialog(this);
}

void TSymbolTypesDlg::Fill()
{
    // Read before the rows are dropped, because emptying the table also loses its current cell.
    const int row = StringGrid->currentRow();
    StringGrid->setRowCount(0);
    if (!SymbolTypes)
        return;
    StringGrid->setRowCount(SymbolTypes->Count());
    for (int i = 0; i < SymbolTypes->Count(); ++i) {
        const T_Symbol_Type* t = SymbolTypes->GetItems(i);
        StringGrid->setItem(i, 0, new QTableWidgetItem(t->Code));
        auto* drawing = new QTableWidgetItem;
        drawing->setData(Qt::DecorationRole, SymbolPreview(t->Code));
        StringGrid->setItem(i, 1, drawing);
        StringGrid->setItem(i, 2, new QTableWidgetItem(t->Name));
    }
    // A row past the end of a shortened catalogue, or -1 when there was none, falls back to the
    // first row. With row 7 remembered and 5 types left, row 0 becomes current.
    if (StringGrid->rowCount() > 0)
        StringGrid->setCurrentCell(row >= 0 && row < StringGrid->rowCount() ? row : 0, 0);
}

QString TSymbolTypesDlg::CurrentCode() const
{
    // Without a current row the index is -1, for which item() gives nullptr, hence the test below.
    const QTableWidgetItem* item = StringGrid->item(StringGrid->currentRow(), 0);
    return item ? item->text() : QString();
}

QString TSymbolTypesDlg::Execute()
{
    // Cleared first, so that Cancel returns an empty code and not the choice of an earlier run.
    Code.clear();
    if (ShowModal(*this) == QDialog::Accepted)
        Code = CurrentCode();
    return Code;
}

TSymbolTypesDlg& SymbolTypesDlg()
{
    if (!picker) {
        picker = std::make_unique<TSymbolTypesDlg>();
        picker->Fill();
    }
    return *picker;
}

TSymbolTypesDlg* SymbolTypesDlgIfCreated()
{
    return picker.get();
}

void FreeSymbolTypesDlg()
{
    picker.reset();
}

void SelectSymbolGridRow(TSymbolTypesDlg* Picker, const QString& Code)
{
    if (!Picker)
        return;
    QTableWidget* grid = Picker->StringGrid;
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QTableWidgetItem* item = grid->item(row, 0);
        if (item && item->text() == Code) {
            grid->setCurrentCell(row, 0);
            grid->scrollToItem(item);
            return;
        }
    }
}

QString PickSymbolType(const QString& Current)
{
    TSymbolTypesDlg& dlg = SymbolTypesDlg();
    // The order matters: Fill rebuilds the rows and restores the previous position, and only then
    // can the search find Current. A code missing from the catalogue leaves that previous row
    // selected.
    dlg.Fill();
    if (!Current.isEmpty())
        SelectSymbolGridRow(&dlg, Current);
    return dlg.Execute();
}
