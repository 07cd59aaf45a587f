#pragma once
// "Wybierz format": the colour format a raster's picture is converted to,
// with the quantising and dithering switches.
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QRadioButton;

class TFormatConversionForm : public QDialog {
    Q_OBJECT
public:
    explicit TFormatConversionForm(QWidget* Parent = nullptr);

    QRadioButton* BlackWhiteRB = nullptr;
    QRadioButton* Gray16RB = nullptr;
    QRadioButton* Gray256RB = nullptr;
    QRadioButton* Color16RB = nullptr;
    QRadioButton* Color256RB = nullptr;
    QRadioButton* TrueColorRB = nullptr;
    QCheckBox* DitherCB = nullptr;
    QCheckBox* QuantizeCB = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* BitBtn1 = nullptr;

    // The present format (bit 7 ignored): its button cannot be chosen.
    void SetSourceFormat(int Format);
    // The chosen format; true colour when no other is chosen.
    int DestFormat() const;

private:
    QButtonGroup* group_ = nullptr;
};
