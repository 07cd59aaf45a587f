#pragma once
// "Edycja podpowiedzi K1": the record editor of the K-1 hint table the
// code browser uses. The text style is edited through a radio group and two
// check boxes standing for the bits of Styl (8 oblique, 1 italic,
// 2 underline).
#include "document/tables/DataSet.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TDBBinding;
class TDBNavigator;

class TK1Edit : public QDialog {
    Q_OBJECT
public:
    explicit TK1Edit(QWidget* parent = nullptr);
    ~TK1Edit() override;

    TDataSet Ms;

    QLineEdit* EditKODN = nullptr;
    QLineEdit* EditKODL = nullptr;
    QLineEdit* EditOpis = nullptr;
    QLineEdit* EditGrupa = nullptr;
    QLineEdit* EditKolor = nullptr;
    QLineEdit* EditKodLinii = nullptr;
    QToolButton* PickCodeBtn = nullptr;
    QLineEdit* EditGr = nullptr;
    QLineEdit* EditGr2 = nullptr;
    QLineEdit* EditGr3 = nullptr;
    QLineEdit* EditGr4 = nullptr;
    QLineEdit* EditWys = nullptr;
    QLineEdit* EditWys2 = nullptr;
    QLineEdit* EditWys3 = nullptr;
    QLineEdit* EditWys4 = nullptr;
    QLineEdit* EditTekst = nullptr;
    // NachylenieRB: entry 0 "poziomy", entry 1 "pod kątem".
    QRadioButton* NachylenieRB0 = nullptr;
    QRadioButton* NachylenieRB1 = nullptr;
    QCheckBox* ItalicCB = nullptr;
    QCheckBox* UnderlineCB = nullptr;
    QLineEdit* EditWarstwa_S = nullptr;
    QLineEdit* EditWarstwa_L = nullptr;
    QLineEdit* EditWarstwa_T = nullptr;
    TDBNavigator* DBNavigator = nullptr;
    QPushButton* BitBtn1 = nullptr;

    // Opens the hint table (a shipped read-only table is copied to the
    // user's data folder first); false, with a message, when it cannot.
    bool OpenTable(const QString& Path);
    // Makes the record of that ID current.
    bool LocateID(int ID);

    void DataSource1DataChange();
    void NachylenieRBClick();
    void PickCodeBtnClick();
    void BitBtn1Click();

private:
    TDBBinding* binding_ = nullptr;
};
