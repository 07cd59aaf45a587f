#pragma once
// "Edycja warstwy": the attributes of one layer (or, with the name field
// hidden, of several at once) and which of them the user touched. Opening
// a list counts as touching it, as the users know it.
#include "platform/Color.h"
#include "platform/Font.h"
#include "ui/SwatchBoxes.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TEditLayerDlg : public QDialog {
    Q_OBJECT
public:
    explicit TEditLayerDlg(QWidget* parent = nullptr);

    QLabel* NameLabel = nullptr;
    QLineEdit* NameEd = nullptr;
    TDropDownCombo* ColorCbx = nullptr;
    TDropDownCombo* LineCb = nullptr;
    QPushButton* PickCodeBtn = nullptr;
    TDropDownCombo* WidthCb = nullptr;
    QLineEdit* SublayerEd = nullptr;
    QCheckBox* Freeze = nullptr;
    QPushButton* FontBtn = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    TColor LayerColor = 0;
    bool WidthChanged = false;
    bool ColorChanged = false;
    bool LineChanged = false;
    bool FontChanged = false;
    TFont LayerFont;
    bool HideBackground = false;

    // The line list: one entry per line type that has a preview.
    void FillLineList();
    // The name field shown or hidden (group edit hides it).
    void SetNameVisible(bool Visible);

    void FormShow();
    void ColorCbxChange();
    void FontBtnClick();
    void PickCodeBtnClick();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
};

// The one dialog, created on first use and kept.
TEditLayerDlg& EditLayerDlg();
void FreeEditLayerDlg();
