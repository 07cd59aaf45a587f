#pragma once
// Three small modal dialogs that commands use to ask something simple: two
// labelled values, one choice among options given as one string, and the
// size of a rectangle with paper presets. Each Execute is split into the
// preparation, the modal loop and the reading of the answer, so that the
// answer can be read for any way the dialog ended.
#include "platform/NumberMessage.h"

#include <QDialog>
#include <functional>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class TSpeedButton;

// Modal results of the dialogs' buttons.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrMouse = 6 };

class TGetTwoStringsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TGetTwoStringsDlg(QWidget* parent = nullptr);

    QLabel* Header = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    TSpeedButton* PickSymbolCB = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Shows the dialog modally; on OK str1 and str2 take the two edits and
    // the answer is true, otherwise both stay as they were.
    bool Execute(const QString& Title, const QString& Hdr, const QString& L1, const QString& L2, QString& str1,
                 QString& str2);
    void Prepare(const QString& Title, const QString& Hdr, const QString& L1, const QString& L2, const QString& str1,
                 const QString& str2);
    bool Finish(int ModalResult, QString& str1, QString& str2) const;

    // The symbol-table picker, positioned on Edit2's code; a code chosen
    // goes into Edit2.
    void PickSymbolCBClick();
};

class TDlgWybor : public QDialog {
    Q_OBJECT
public:
    explicit TDlgWybor(QWidget* parent = nullptr);

    QGroupBox* WyborRG = nullptr;
    QComboBox* ComboBox = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* BitBtn1 = nullptr;

    // The index chosen (0-based); -1 for Cancel, an empty list or nothing
    // chosen; -2 for "Przerwij".
    int Execute(const QString& Title, const QString& Wybory);
    // Fills the controls; false when there is nothing to offer.
    bool Prepare(const QString& Title, const QString& Wybory);
    int Finish(int ModalResult) const;
    // The options offered, and the index chosen in the visible control.
    int Count() const { return int(radios_.size()); }
    bool UsesList() const;
    void Choose(int Index);
    int Chosen() const;

private:
    QVBoxLayout* radioLayout_ = nullptr;
    std::vector<QRadioButton*> radios_;
};

class TDlgProstok : public QDialog {
    Q_OBJECT
public:
    explicit TDlgProstok(QWidget* parent = nullptr);

    QLineEdit* dx = nullptr;
    QLineEdit* dy = nullptr;
    QGroupBox* Orientacja = nullptr;
    QRadioButton* Poziomo = nullptr;
    QRadioButton* Pionowo = nullptr;
    QPushButton* MouseBtn = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    // A0 to A5, in that order.
    std::vector<TSpeedButton*> PaperButtons;

    // False for Cancel; otherwise d1 and d2 take the two sizes in
    // millimetres (both -1 for "Pokażę myszką"). A size that is not a number
    // is reported, its field gets the focus, and the dialog stays open.
    bool Execute(double& d1, double& d2);
    bool Finish(int ModalResult, double& d1, double& d2) const;
    // The orientation: 0 "Poziomo", 1 "Pionowo".
    int OrientationIndex() const;
    void SetOrientationIndex(int Index);
    void PaperClick(int Index);
    void OrientacjaClick();

protected:
    void done(int r) override;

private:
    bool Read(const QLineEdit* Edit, double& Value) const;
};


// The dialogs of the program, created on first use and kept.
TGetTwoStringsDlg& GetTwoStringsDlg();
TDlgWybor& DlgWybor();
TDlgProstok& DlgProstok();
// Frees them (the main window at its close).
void FreeSmallDialogs();
