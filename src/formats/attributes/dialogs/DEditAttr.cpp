#include "formats/attributes/dialogs/DEditAttr.h"

#include "ui/PrepareDialog.h"
#include "ui/buttons/DialogButtons.h"

#include <QHBoxLayout>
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
    auto* buttons = new QHBoxLayout;
    const TOkCancel okCancel = OkCancelButtons(this, QStringLiteral("OK"), QStringLiteral("&Anuluj"));
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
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
