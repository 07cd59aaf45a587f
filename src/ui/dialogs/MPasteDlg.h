#pragma once
// "Parametry wstawienia mapy": the options of a map merge: the scale and
// place of the inserted map and whose symbol table wins. Its OK records
// the symbol-table choice for the next merge.
#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TMPasteDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMPasteDlg(QWidget* parent = nullptr);

    QRadioButton* DefaultScaleRB = nullptr;
    QRadioButton* CustomScaleRB = nullptr;
    QLineEdit* CustomScaleEd = nullptr;
    QGroupBox* InsertRB = nullptr;
    QButtonGroup* InsertItems = nullptr;
    QGroupBox* TransGroup = nullptr;
    QLineEdit* dxedit = nullptr;
    QLineEdit* dyedit = nullptr;
    QGroupBox* XYGB = nullptr;
    QLineEdit* XEdit = nullptr;
    QLineEdit* YEdit = nullptr;
    QGroupBox* SymboleRB = nullptr;
    QRadioButton* MainTableRb = nullptr;
    QRadioButton* InsertedTableRb = nullptr;
    QCheckBox* Freeze = nullptr;
    QCheckBox* AddPrefix = nullptr;
    QLineEdit* Prefix = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    int InsertItemIndex() const;
    void SetInsertItemIndex(int Index);

    void FormActivate();
    void CustomScaleRBClick();
    void DefaultScaleRBClick();
    void InsertRBClick();
    void OKBtnClick();
    // Places the selected (freshly merged) objects as the options say;
    // false when a field is not a number.
    bool DoPaste();
    void PlacePastedObjects(double X, double Y);

protected:
    void showEvent(QShowEvent* event) override;
};
