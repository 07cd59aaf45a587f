#pragma once
// "Wektoryzacja rastra - Opcje": the tracing values (pixels) and the
// clean-up values (metres) of a vectorisation, asked before each run. The
// dialog is made on first use with the main window as owner and kept, so
// its values last until the program ends.
#include "raster/vectorize/Vectorize.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

class TDlgOpcjeVect : public QDialog {
    Q_OBJECT
public:
    explicit TDlgOpcjeVect(QWidget* parent = nullptr);

    QLabel* UstawieniaLabel = nullptr;
    QSlider* DevFactor = nullptr;
    QLabel* DevLabel = nullptr;
    QLineEdit* MinPolylineLength = nullptr;
    QLineEdit* MaxPolylineLength = nullptr;
    QLineEdit* MaxSpotArea = nullptr;
    QSlider* MergeFactor = nullptr;
    QLineEdit* MaxGapSize = nullptr;
    QCheckBox* FirstGeneralizationCB = nullptr;
    QCheckBox* UsunKrotkieCB = nullptr;
    QLineEdit* UsunKrotkieVal = nullptr;
    QCheckBox* GeneralizationCB = nullptr;
    QLineEdit* GeneralizationVal = nullptr;
    QCheckBox* PerpCB = nullptr;
    QLineEdit* PerpDegrees = nullptr;
    QLineEdit* PerpVal = nullptr;
    QCheckBox* ShortLinesCB = nullptr;
    QLineEdit* ShortLinesVal = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The values as the controls hold them.
    TVectOptions Options() const;
    void DevFactorChange();
    void FormActivate();

protected:
    void showEvent(QShowEvent* event) override;
};

// The program's dialog, made on first use.
TDlgOpcjeVect& DlgOpcjeVect();
void FreeDlgOpcjeVect();
