#pragma once
// "Parametry mapy": the map scale and the symbol-table family. Every change
// of either aims the main window's symbol and line tables (and the K-1
// browser) at the tables that fit; the caller reloads the catalogue after
// OK. Cancel puts the tables back as they were when the dialog opened.
#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

class TMapDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMapDlg(QWidget* parent = nullptr);

    QComboBox* ScaleCb = nullptr;
    QGroupBox* TabelaSymboli = nullptr;
    QRadioButton* K1Rb = nullptr;
    QRadioButton* RozporzadzenieRb = nullptr;
    QPushButton* SymbolBtn = nullptr;
    QPushButton* LineBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The family chosen: 0 "K1", 1 "Rozporządzenie ministra".
    int Family() const;
    void SetFamily(int Family);
    // The scale box as a whole positive number; false when it is not one.
    bool Scale(int& Value) const;

    void FormActivate();
    void ScaleCbChange();
    void OKBtnClick();
    void CancelBtnClick();
    // Cancel, Esc and closing the window alike.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString oldSymbolTable_, oldLineTable_;
    int oldFamily_ = 0;
};
