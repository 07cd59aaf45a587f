#pragma once
// "Podpowiedź K1": the K-1 code browser. A small tool window above the main
// window that looks up the hint table of the symbol family (k1.db for K-1,
// prm.db for the regulation) by group and description or by a typed code,
// and starts the symbol, line or text the code stands for with the layer,
// colour, line width and text height the table gives for the map scale.
// In "+" mode the start buttons add a button to the custom tool bar instead.
#include "document/tables/DataSet.h"
#include "ui/panels/ToolWindow.h"
#include "ui/tools/CodeStart.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TK1Edit;

class TK1Dlg : public TToolWindow {
    Q_OBJECT
public:
    explicit TK1Dlg(QWidget* parent = nullptr);
    ~TK1Dlg() override;

    QComboBox* GrupaCB = nullptr;
    QLineEdit* Kod = nullptr;
    QComboBox* K1CB = nullptr;
    QPushButton* SymbolBtn = nullptr;
    QPushButton* LineBtn = nullptr;
    QPushButton* TextBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QToolButton* TrybPlusBtn = nullptr;

    // The hint table: all records of the family, shown by group.
    TDataSet K1;
    QString k1tabname;
    QString CurrentLineCode;

    // Turns the window to the hint table of a family (0 K-1, 1 regulation).
    void OpenTables(int TypTabeli);
    void GrupaCBChange();
    void KodExit();
    void SymbolBtnClick(QPushButton* Sender);
    void EditBtnClick();
    void TrybPlusBtnClick();
    // The current record, false when there is none.
    bool CurrentRecord(TK1Record& R) const;
    // Makes the hint record of that ID current (the group shown becomes
    // "WSZYSTKIE" when needed); false when the table has none.
    bool ShowRecordID(int ID);

    TK1Edit* K1Edit = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fillGroups();
    void fillDescriptions();
    bool filling_ = false;
};

// The window, created on first use (Create) and kept; nullptr when it does
// not exist and Create is false.
TK1Dlg* K1Dlg(bool Create);
void FreeK1Dlg();
// Shows the browser; AddButton also switches on its "+" mode.
void ShowK1Browser(bool AddButton);
// The browser turned to the hint table of a family; with Create it is made
// when it does not exist yet, otherwise only an existing one is turned.
void K1BrowserOpenTables(int Family, bool Create);
