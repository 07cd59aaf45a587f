#include "formats/attributes/window/GmlDlg.h"

#include "ui/PrepareDialog.h"
#include "ui/buttons/DialogButtons.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TGMLDlg::TGMLDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("GMLDlg"));
    setWindowTitle(QStringLiteral("Eksport GML - wybór danych do eksportu"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto set = [&](int row, const char* name, const QString& caption, QCheckBox*& box, QLineEdit*& edit,
                   const char* editName) {
        box = new QCheckBox(caption, this);
        box->setObjectName(QLatin1String(name));
        box->setChecked(true);
        grid->addWidget(box, row, 0);
        auto* label = new QLabel(QStringLiteral("Nr zbioru danych \nprzestrzennych:"), this);
        grid->addWidget(label, row, 1);
        edit = new QLineEdit(QStringLiteral("0"), this);
        edit->setObjectName(QLatin1String(editName));
        grid->addWidget(edit, row, 2);
    };
    set(0, "GesutCB", QStringLiteral("GESUT"), GesutCB, GesutEd, "GesutEd");
    set(1, "BdotCB", QStringLiteral("BDOT"), BdotCB, BdotEd, "BdotEd");
    set(2, "EgibCB", QStringLiteral("EGiB"), EgibCB, EgibEd, "EgibEd");
    layout->addLayout(grid);
    OtherCB = new QCheckBox(QStringLiteral("Inne, spoza rozporządzenia"), this);
    OtherCB->setObjectName(QStringLiteral("OtherCB"));
    layout->addWidget(OtherCB);
    DefinedCB = new QCheckBox(QStringLiteral("Tylko zdefiniowane etykiety"), this);
    DefinedCB->setObjectName(QStringLiteral("DefinedCB"));
    layout->addWidget(DefinedCB);
    auto* since = new QHBoxLayout;
    SinceDateCB = new QCheckBox(QStringLiteral("Eksportuj tylko nowe dane od daty:"), this);
    SinceDateCB->setObjectName(QStringLiteral("SinceDateCB"));
    DateTimePicker = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    DateTimePicker->setObjectName(QStringLiteral("DateTimePicker"));
    DateTimePicker->setDisplayFormat(QStringLiteral("dd-MM-yyyy HH:mm"));
    DateTimePicker->setEnabled(false);
    since->addWidget(SinceDateCB);
    since->addWidget(DateTimePicker);
    layout->addLayout(since);
    connect(SinceDateCB, &QCheckBox::toggled, DateTimePicker, &QWidget::setEnabled);
    const TOkCancel okCancel = OkCancelButtons(this, {.Cancel = QStringLiteral("&Anuluj")});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    layout->addLayout(okCancel.Row);
    PrepareDialog(this);
}

namespace {
TGMLDlg* GmlInstance = nullptr;
}

TGMLDlg& GMLDlg()
{
    if (!GmlInstance)
        GmlInstance = new TGMLDlg;
    return *GmlInstance;
}

void FreeGMLDlg()
{
    delete GmlInstance;
    GmlInstance = nullptr;
}
