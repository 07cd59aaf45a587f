/*
 * Builds six radio buttons and translates between them and the format codes 0 to 5. The code is
 * the button's id in group_, so the constructor, SetSourceFormat and DestFormat have to keep to
 * one numbering. A caller sets the source format before showing the dialog and reads DestFormat
 * after OK.
 */
#include "raster/edit/window/FrmtForm.h"

#include "ui/PrepareDialog.h"
#include "ui/buttons/DialogButtons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFormatConversionForm::TFormatConversionForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormatConversionForm"));
    setWindowTitle(QStringLiteral("Wybierz format"));
    auto* layout = new QVBoxLayout(this);
    group_ = new QButtonGroup(this);
    auto radio = [&](const char* Name, const QString& Caption, int Code) {
        auto* b = new QRadioButton(Caption, this);
        b->setObjectName(QLatin1String(Name));
        // The explicit id is what DestFormat later returns; left to itself Qt would hand out
        // negative ids.
        group_->addButton(b, Code);
        layout->addWidget(b);
        return b;
    };
    BlackWhiteRB = radio("BlackWhiteRB", QStringLiteral("Monochromatyczny"), 0);
    Gray16RB = radio("Gray16RB", QStringLiteral("16 &Odcieni szarości"), 1);
    Gray256RB = radio("Gray256RB", QStringLiteral("256 O&dcieni szarości"), 2);
    Color16RB = radio("Color16RB", QStringLiteral("16 &Kolorów"), 3);
    Color256RB = radio("Color256RB", QStringLiteral("256 Ko&lorów"), 4);
    TrueColorRB = radio("TrueColorRB", QStringLiteral("&True Color"), 5);
    DitherCB = new QCheckBox(QStringLiteral("Symulacja kolorów &Floyd Steinberg"), this);
    DitherCB->setObjectName(QStringLiteral("DitherCB"));
    QuantizeCB = new QCheckBox(QStringLiteral("&Kwantowanie kolorów"), this);
    QuantizeCB->setObjectName(QStringLiteral("QuantizeCB"));
    layout->addWidget(DitherCB);
    layout->addWidget(QuantizeCB);
    const TOkCancel okCancel =
        OkCancelButtons(this, {.OkName = "OkBtn", .CancelName = "BitBtn1", .Place = TButtonsPlace::Across});
    OkBtn = okCancel.Ok;
    BitBtn1 = okCancel.Cancel;
    layout->addLayout(okCancel.Row);
    PrepareDialog(this);
}

void TFormatConversionForm::SetSourceFormat(int Format)
{
    // Dropping bit 7 turns 0x83 into 3, which disables "16 Kolorów". A code outside 0 to 5 leaves
    // the buttons as they were.
    Format &= ~0x80;
    if (Format < 0 || Format > 5)
        return;
    for (QAbstractButton* b : group_->buttons())
        b->setEnabled(group_->id(b) != Format);
}

int TFormatConversionForm::DestFormat() const
{
    // checkedId is -1 while nothing is chosen, as when the dialog opens, and that ends as 5 just
    // like id 5 itself.
    const int id = group_->checkedId();
    return id >= 0 && id <= 4 ? id : 5;
}
