#include "formats/attributes/window/DEditAttr.h"

#include "ui/PrepareDialog.h"
#include "ui/buttons/DialogButtons.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TDlgEditAttr::TDlgEditAttr(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgEditAttr"));
    setWindowTitle(QStringLiteral("Edycja atrybutów GML"));
    auto* layout = new QVBoxLayout(this);
    ValueListEditor = new QTableWidget(0, 2, this);
    ValueListEditor->setObjectName(QStringLiteral("ValueListEditor"));
    ValueListEditor->setHorizontalHeaderLabels({QStringLiteral("Atrybut"), QStringLiteral("Wartość")});
    ValueListEditor->verticalHeader()->hide();
    ValueListEditor->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(ValueListEditor);
    const TOkCancel okCancel = OkCancelButtons(this, {.Cancel = QStringLiteral("&Anuluj")});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    layout->addLayout(okCancel.Row);
    resize(360, 300);
    PrepareDialog(this);
}

namespace {
TDlgEditAttr* EditAttrInstance = nullptr;
}

TDlgEditAttr& DlgEditAttr()
{
    if (!EditAttrInstance)
        EditAttrInstance = new TDlgEditAttr;
    return *EditAttrInstance;
}

void FreeDlgEditAttr()
{
    delete EditAttrInstance;
    EditAttrInstance = nullptr;
}
