/*
 * Lays out the size fields, the interpolation switch and the two lists that depend on it. The
 * lists are read by position, so the order of their entries is part of the contract with the
 * caller. The caller fills in the present size and format before showing the dialog and checks the
 * typed numbers itself, since the fields accept any text.
 */
#include "raster/edit/window/ReszForm.h"

#include "ui/FormTranslate.h"
#include "ui/buttons/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TResizeForm::TResizeForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("ResizeForm"));
    setWindowTitle(QStringLiteral("Zmiana rozdzielczości"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto field = [&](const char* Name, const QString& Caption, int Row) {
        auto* e = new QLineEdit(QStringLiteral("100"), this);
        e->setObjectName(QLatin1String(Name));
        auto* label = new QLabel(Caption, this);
        // The buddy link makes the "&" letter of the caption move the focus to the field.
        label->setBuddy(e);
        grid->addWidget(label, Row, 0);
        grid->addWidget(e, Row, 1);
        grid->addWidget(new QLabel(QStringLiteral("pixli"), this), Row, 2);
        return e;
    };
    WidthFld = field("WidthFld", QStringLiteral("&Szerokość"), 0);
    HeightFld = field("HeightFld", QStringLiteral("&Wysokość"), 1);
    layout->addLayout(grid);
    InterpolatedCB = new QCheckBox(QStringLiteral("&Interpolacja"), this);
    InterpolatedCB->setObjectName(QStringLiteral("InterpolatedCB"));
    layout->addWidget(InterpolatedCB);
    FilterCB = new QComboBox(this);
    FilterCB->setObjectName(QStringLiteral("FilterCB"));
    // The position in this list is passed on as the filter number, so a new entry belongs at the
    // end.
    FilterCB->addItems({QStringLiteral("Tójkatnay"), QStringLiteral("Hermite'a"), QStringLiteral("Bella"),
                        QStringLiteral("B-Spline"), QStringLiteral("Lanczos3"), QStringLiteral("Mitchella")});
    FilterLbl = new QLabel(QStringLiteral("&Filtr"), this);
    FilterLbl->setObjectName(QStringLiteral("FilterLbl"));
    FilterLbl->setBuddy(FilterCB);
    DestFormatCB = new QComboBox(this);
    DestFormatCB->setObjectName(QStringLiteral("DestFormatCB"));
    // Positions 0 to 5 match the format codes of the format dialog: "Kolor 16" is 3 here and
    // there.
    DestFormatCB->addItems({QStringLiteral("Mono"), QStringLiteral("Szary 16"), QStringLiteral("Szary 256"),
                            QStringLiteral("Kolor 16"), QStringLiteral("Kolor 256"), QStringLiteral("True Color")});
    // No format is preselected; left at -1, the resize keeps the present one.
    DestFormatCB->setCurrentIndex(-1);
    DestFormatLbl = new QLabel(QStringLiteral("&Format docelowy"), this);
    DestFormatLbl->setObjectName(QStringLiteral("DestFormatLbl"));
    DestFormatLbl->setBuddy(DestFormatCB);
    layout->addWidget(FilterLbl);
    layout->addWidget(FilterCB);
    layout->addWidget(DestFormatLbl);
    layout->addWidget(DestFormatCB);
    const TOkCancel okCancel = OkCancelButtons(this, {.OkName = "OkBtn", .Place = TButtonsPlace::Across});
    OkBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    layout->addLayout(okCancel.Row);
    // Connected once the four dependent widgets exist, because the handler uses them all.
    connect(InterpolatedCB, &QCheckBox::toggled, this, [this] { InterpolatedCBClick(); });

    FilterCB->setCurrentIndex(0);
    // The box starts unchecked and no toggled signal has been sent, so the lists are disabled here
    // by hand.
    InterpolatedCBClick();
    // The texts only, without the Enter walk of PrepareDialog: Enter here
    // presses OK.
    TranslateForm(this);
}

void TResizeForm::InterpolatedCBClick()
{
    const bool on = InterpolatedCB->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(FilterCB), static_cast<QWidget*>(FilterLbl),
                       static_cast<QWidget*>(DestFormatCB), static_cast<QWidget*>(DestFormatLbl)})
        w->setEnabled(on);
}
