/*
 * Shows the line types as a modal list and turns the selected row into an index. Execute refills
 * the list, places the selection, runs the dialog and keeps the answer in ItemIndex. Fill adds one
 * row per type in the order of LineTypes, so a row number is also a position in that list. A
 * single instance lives in picker, made by LineTypesDlg() when needed.
 */
#include "ui/dialogs/LineTypesDlg.h"

#include "document/Globals.h"
#include "document/Tltlist.h"
#include "ui/ModalDialog.h"
#include "ui/PrepareDialog.h"
#include "ui/buttons/DialogButtons.h"

#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

std::unique_ptr<TLineTypesDlg> picker;

} // namespace

TLineTypesDlg::TLineTypesDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LineTypesDlg"));
    setWindowTitle(QStringLiteral("Tabela linii"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setIconSize(QSize(100, 14));
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(List);
    const TOkCancel okCancel = OkCancelButtons(this, {.Ok = QStringLiteral("&OK"), .OkName = "OkBtn"});
    OkBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    layout->addLayout(okCancel.Row);
    connect(List, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    resize(420, 480);
    PrepareDialog(this);
}

void TLineTypesDlg::Fill()
{
    List->clear();
    if (!LineTypes)
        return;
    // Counts along with the loop to pair each type with its bitmap by position; a type beyond the
    // end of LineTypeBitmaps is listed without an icon.
    int i = 0;
    for (const T_Line_Type* t : *LineTypes) {
        auto* item = new QListWidgetItem(QString::number(t->Code) + QStringLiteral("  ") + t->Name, List);
        if (i < LineTypeBitmaps.size())
            item->setIcon(QPixmap::fromImage(LineTypeBitmaps.at(i)));
        ++i;
    }
}

int TLineTypesDlg::Execute(int Current)
{
    Fill();
    ItemIndex = -1;
    // An index out of range, such as the default -1, falls back to the first row. An empty list
    // has no current row, so even OK then answers -1.
    if (Current >= 0 && Current < List->count())
        List->setCurrentRow(Current);
    else if (List->count() > 0)
        List->setCurrentRow(0);
    if (ShowModal(*this) == QDialog::Accepted)
        ItemIndex = List->currentRow();
    return ItemIndex;
}

TLineTypesDlg& LineTypesDlg()
{
    if (!picker)
        picker = std::make_unique<TLineTypesDlg>();
    return *picker;
}

// References obtained from LineTypesDlg() are dead after this; the next call builds a new picker.
void FreeLineTypesDlg()
{
    picker.reset();
}
