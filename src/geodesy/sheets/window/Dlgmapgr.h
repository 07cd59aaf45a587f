#pragma once
// "Granice mapy" (TMapCoords): the map extent of the document header,
// filled from the drawing or from a sheet designation, insertable as a
// rectangle; its ShowBorder box makes the main window draw the four corners'
// rectangle over the map. Created on first use and kept for the run.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TMapCoords : public QDialog {
    Q_OBJECT
public:
    explicit TMapCoords(QWidget* parent = nullptr);

    QGroupBox* LDGb = nullptr;
    QGroupBox* RUGb = nullptr;
    QLineEdit* LDXEd = nullptr;
    QLineEdit* LDYEd = nullptr;
    QLineEdit* RUXEd = nullptr;
    QLineEdit* RUYEd = nullptr;
    QPushButton* CountBtn = nullptr;
    QCheckBox* ShowBorder = nullptr;
    QPushButton* Button65 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void FormActivate();
    void CountBtnClick();
    void Button65Click();
    void Button2Click();
    // Checks the corners; false (after the error box, with the focus on the
    // field at fault) keeps the dialog open. True sets the map extent.
    bool OKBtnClick();

    // The rectangle to draw over the map: false when ShowBorder is not
    // ticked or a corner is no number.
    bool Border(double& LDX, double& LDY, double& RUX, double& RUY) const;

    // Escape and Cancel also give back the box and the corners the dialog
    // was shown with, so that the next drawing of the map draws no border
    // the user cancelled.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool shownWithBorder_ = false;
};

// The dialog, created on first use; nullptr before that (no border drawn).
TMapCoords& MapCoords();
TMapCoords* MapCoordsIfCreated();
void FreeMapCoords();
