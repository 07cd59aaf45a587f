#pragma once
// "Edycja linii": the colour, line style and width of a line. One flag per
// attribute tells the caller what the user touched since the dialog was
// last shown, so that only that is applied.
#include "platform/Color.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class T_Line;
class TSpeedButton;

class TLineEditDlg : public QDialog {
    Q_OBJECT
public:
    explicit TLineEditDlg(QWidget* parent = nullptr);

    QLabel* ColorLb = nullptr;
    QComboBox* ColorCbx = nullptr;
    QLabel* StyleLb = nullptr;
    QComboBox* LineCb = nullptr;
    TSpeedButton* PickCodeBtn = nullptr;
    QLabel* WidthLb = nullptr;
    QComboBox* WidthCb = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    // Says that a command of the dialog is not available yet.
    QLabel* HintLabel = nullptr;

    TColor LineColor = 0;
    T_Line* LinePtr = nullptr;
    bool LineColorChanged = false;
    bool LineWidthChanged = false;
    bool LineStyleChanged = false;

    void FormActivate();
    void ColorCbxChange();
    void LineCbChange();
    void WidthCbChange();
    void PickCodeBtnClick();
    void Button1Click();
    void WidthLbDblClick();
    void StyleLbDblClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The line information dialog of the parcel feature (its SetLine with both
// flags set), when the program has it.
std::function<void(T_Line& Line)>& LineInfoDialogHook();

// Created on first use and kept; the main window fills its line box with
// its own (nullptr before the dialog exists).
TLineEditDlg& LineEditDlg();
QComboBox* LineEditDlgLineBox();
void FreeLineEditDlg();
