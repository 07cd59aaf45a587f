#pragma once
// "Wybór warstwy": a layer picked from the list or typed by name (with
// " podw." and a sub-layer number); a missing layer is created after a
// question.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class TPickLayerDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPickLayerDlg(QWidget* parent = nullptr);

    QLineEdit* Name = nullptr;
    QListWidget* List = nullptr;
    QPushButton* FindSB = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QGroupBox* AttrBox = nullptr;
    QCheckBox* Attrib = nullptr;

    // The number picked from the list, -1 when the name was typed.
    int ListLayerNumber = -1;
    unsigned DefaultLayerNumber = 0;

    // Shows the dialog with Default in the name field and DefaultNr
    // preselected; true with the layer's number in LayerNumber.
    bool Execute(const QString& Default, unsigned DefaultNr, unsigned& LayerNumber);

    void FormActivate();
    void ListClick();
    void FindSBClick();

protected:
    void showEvent(QShowEvent* event) override;
};

TPickLayerDlg& PickLayerDlg();
void FreePickLayerDlg();
