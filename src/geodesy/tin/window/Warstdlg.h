#pragma once
// "Tworzenie warstwic": the contour wizard. Created on first use and kept;
// it stays on top of the main window and does not block it.
#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TWarstwice : public QDialog {
    Q_OBJECT
public:
    explicit TWarstwice(QWidget* parent = nullptr);

    QPushButton* BitBtn1 = nullptr;
    QCheckBox* UseSelectedCB = nullptr;
    QLabel* UseLabel = nullptr;
    QCheckBox* NoZeroH = nullptr;
    QCheckBox* ShowTrian = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* OneContourBtn = nullptr;
    QLineEdit* Ciecie = nullptr;
    QCheckBox* Pogrub = nullptr;
    QCheckBox* MakePol = nullptr;
    QCheckBox* MakeCwierc = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QCheckBox* Interpolacja = nullptr;
    QLineEdit* SmoothFactor = nullptr;
    QPushButton* OKBtn = nullptr;

    // The single contour's height as last typed.
    QString SingleHeight = QStringLiteral("0");

    // The point chooser: fills the chosen entries (point numbers first) and
    // answers true for OK.
    std::function<bool(QStringList& Entries)> ChoosePoints;
    // The three-dimensional view of the model, shown modally.
    std::function<void()> Show3D;
    // Shows what the commands drew on the map's picture.
    std::function<void()> Refresh;

    void BitBtn1Click();     // "Wybór punktów"
    void BitBtn2Click();     // "Utwórz warstwice"
    void OneContourBtnClick(); // "Tylko 1"
    void BitBtn3Click();     // "Wygładź warstwice"
    void ShowTrianClick();
    void SpeedButton1Click(); // "DTM 3D"
    // UseSelectedCB and UseLabel follow the map's selection.
    void UpdateSelectionControls();

protected:
    void showEvent(QShowEvent* event) override;
};

// The wizard of the run (created on first use).
TWarstwice& Warstwice();
// Reads a number as the user writes it; false with a message when it does
// not read.
bool ReadUserNumber(const QString& Text, double& Value);
