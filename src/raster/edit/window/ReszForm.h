#pragma once
// "Zmiana rozdzielczości": the new pixel size of a raster's picture, the
// interpolation with its filter and the target format.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TResizeForm : public QDialog {
    Q_OBJECT
public:
    explicit TResizeForm(QWidget* Parent = nullptr);

    QLineEdit* WidthFld = nullptr;
    QLineEdit* HeightFld = nullptr;
    QCheckBox* InterpolatedCB = nullptr;
    QLabel* FilterLbl = nullptr;
    QComboBox* FilterCB = nullptr;
    QLabel* DestFormatLbl = nullptr;
    QComboBox* DestFormatCB = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Filter and target format can be chosen only with interpolation.
    void InterpolatedCBClick();
};
