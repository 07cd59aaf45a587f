#pragma once
// "Podpowiedź K1": the K-1 code browser. A small tool window above the main
// window that looks up the hint table of the symbol family (k1.db for K-1,
// prm.db for the regulation) by group and description or by a typed code,
// and starts the symbol, line or text the code stands for with the layer,
// colour, line width and text height the table gives for the map scale.
// In "+" mode the start buttons add a button to the custom tool bar instead.
#include "document/tables/DataSet.h"
#include "platform/Color.h"
#include "ui/panels/ToolWindow.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TK1Edit;

// The fields of one hint record the starts need.
struct TK1Record {
    int ID = 0;
    QString KODN, KODL, Opis, Grupa, Tekst, Kolor;
    QString Warstwa_S, Warstwa_L, Warstwa_T;
    int KodLinii = 0;
    int Gr500 = 0, Gr1000 = 0, Gr2000 = 0, Gr5000 = 0;
    int Wys500 = 0, Wys1000 = 0, Wys2000 = 0, Wys5000 = 0;
    int Styl = 0;
};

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
    QString CurrentSymbolCode;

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
// The code of the symbol the browser started last ("" without a browser).
QString K1BrowserSymbolCode();
// Shows the browser; AddButton also switches on its "+" mode.
void ShowK1Browser(bool AddButton);
// The browser turned to the hint table of a family; with Create it is made
// when it does not exist yet, otherwise only an existing one is turned.
void K1BrowserOpenTables(int Family, bool Create);

// Reads a hint record out of any table with the hint fields.
TK1Record ReadK1Record(const ParadoxTable& Table, int Record);
// The hint record of an ID in the family's table; false when none.
bool FindK1RecordByID(int Family, int ID, TK1Record& R);
// The family's hint table file ("k1.db" or "prm.db" in the symbol folder).
QString K1TablePath(int Family);

// What the start buttons do, for the current map scale.
void StartSymbolByCode(const QString& Code1, const QString& Code2, const QString& Layer);
void StartTextByCode(const QString& Text, const QString& Layer, int H500, int H1000, int H2000, int H5000,
                     int Style);
void StartLineByCode(int LineCode, const QString& NumericCode, int W500, int W1000, int W2000, int W5000,
                     const QString& Layer);
// The start's additions (its layer, catalogue entries) are settled: kept
// with the undo step of the first object its tool placed, or taken back
// when it placed none. CodeStartToolChanged settles when Mode is no mode of
// the started tool.
void SettleCodeStart();
void CodeStartToolChanged(unsigned char Mode);
// Colour step then the start of the record's symbol ('s'), line ('l') or
// text ('t'); false when the colour does not read (nothing started).
bool StartK1Record(const TK1Record& R, char Kind);
// "R G B" (blanks or commas between) as a colour; false unless it is three
// whole numbers.
bool ParseK1Colour(const QString& Text, TColor& Color);
// The value of the column for the map scale (1:1000, 1:2000, 1:5000; every
// other scale takes the 1:500 one).
int ValueForScale(int Scale, int V500, int V1000, int V2000, int V5000);
