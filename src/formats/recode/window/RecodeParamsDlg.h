#pragma once
// "Parametry zamiany kodów": before an import or export the user confirms
// the three recoding tables (symbols, lines, layer names). Only OK loads
// them; after Cancel the tables of the last OK stay and the command stops.
//
// A command calls, after its own file dialog:
//
//     if (!RecodeParamsDlg().Execute("DxfSym.tkd", "DxfLin.tkd"))
//         return;
//
// and its converter then reads the tables through RecodeSymbolCode,
// RecodeLineCode and RecodeLayerName (formats/recode/RecodeTable.h).
#include <QDialog>

#include "formats/recode/RecodeTable.h"
#include "ui/FileDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TRecodeParamsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TRecodeParamsDlg(QWidget* parent = nullptr);

    QLineEdit* SymbolTable = nullptr;
    QLineEdit* LineTable = nullptr;
    QLineEdit* LayerTable = nullptr;
    QPushButton* SymbolSearchBtn = nullptr; // "Szukaj..."
    QPushButton* LineSearchBtn = nullptr;
    QPushButton* LayerSearchBtn = nullptr;
    QPushButton* SymbolEditBtn = nullptr; // "Edytuj..."
    QPushButton* LineEditBtn = nullptr;
    QPushButton* LayerEditBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    // Default extension "tkd", the tables' filter, the SYMBOLE folder.
    TFileDialog OpenDialog;

    // The proposed symbol and line tables (names in SYMBOLE; empty: none)
    // in their edits, the layer edit as the last use left it; modal. True
    // for OK, with the tables loaded.
    bool Execute(const QString& SymFName, const QString& LineFName);

    // OK: the three tables emptied, then loaded from the files named;
    // a missing file is reported and its table stays empty.
    void OKBtnClick();
    // "Szukaj...": the open dialog's choice into the edit.
    void SearchClick(QLineEdit* Edit);
    // "Edytuj...": the editor on the edit's file.
    void EditClick(QLineEdit* Edit);
    // SymbolList from the named file (nothing for an empty name).
    void LoadSymbolTab(const QString& Name);

private:
    void LoadTable(TRecodeTable& List, const QString& Text);
};

// The one dialog of the program, created on first use and kept.
TRecodeParamsDlg& RecodeParamsDlg();
void FreeRecodeParamsDlg();
