#pragma once
// "Format eksportu/wydruku": the layout of the chosen points' text export.
// Kept for the whole run, so the last layout is offered again.
#include <QDialog>

class QComboBox;
class QGroupBox;
class QPushButton;

class TDlgExport : public QDialog {
    Q_OBJECT
public:
    explicit TDlgExport(QWidget* parent = nullptr);

    QComboBox* Typ = nullptr; // "Nr X Y H", "Nr X Y", "Według specyfikacji"
    QGroupBox* Specyfikacja = nullptr;
    QComboBox* Fmt = nullptr;  // "Format"
    QComboBox* Ctrl = nullptr; // "Kolejność"
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The format and control string of the chosen layout; an empty format
    // becomes "%s %s %s %s" and an empty control "nxyh".
    void Layout(QString& Format, QString& Control) const;
    void TypChange();
};

TDlgExport& DlgExport();
void FreeDlgExport();
