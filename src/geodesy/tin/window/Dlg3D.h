#pragma once
// "Trójwymiarowy model terenu": the terrain model turned in 10-degree steps,
// its heights exaggerated; printed or saved as a BMP file.
#include "geodesy/tin/View3D.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QLineEdit;
class QPushButton;

class TDlg3D : public QDialog {
    Q_OBJECT
public:
    explicit TDlg3D(QWidget* parent = nullptr);

    TView3DAngles Angles;
    double skalaH = 10;
    QImage Picture;

    QLabel* PrintImg = nullptr;
    QLineEdit* SkalaHEd = nullptr;
    QPushButton* SpeedButton1 = nullptr; // top
    QPushButton* SpeedButton2 = nullptr; // bottom
    QPushButton* SpeedButton3 = nullptr; // left
    QPushButton* SpeedButton4 = nullptr; // right
    QPushButton* PrintBtn = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* CloseBtn = nullptr;

    // Reads the exaggeration (a message and no redraw when it is no
    // number) and draws the model again.
    void Redraw3D();
    void PrintBtnClick();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// The view of the run (created on first use).
TDlg3D& Dlg3D();
