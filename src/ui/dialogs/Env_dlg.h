#pragma once
// "Opcje": the program configuration Cfg on five pages. Every control is
// filled from Cfg when the dialog is shown and written back on OK, after
// every field has been checked, so that a refused value leaves Cfg as it
// was. Fonts are edited in working copies that only OK stores; the
// background colour is the exception the users know: the colour chosen
// goes into Cfg at once and reaches the view at the next OK.
#include "platform/Color.h"
#include "platform/Font.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

// A height in millimetres as a font size (four times the height, rounded);
// 8 for text that does not read or a height not above 0.
int MillimetreTextToFontSize(const QString& Text);

class TEnvDlg : public QDialog {
    Q_OBJECT
public:
    explicit TEnvDlg(QWidget* parent = nullptr);

    // Shows the one options dialog modally over parent (any window may
    // call it); Page, when not -1, is the page shown first. True on OK.
    static bool Execute(QWidget* parent = nullptr, int Page = -1);

    // The name of reference system nr ("Nieznany" outside the list).
    static QString UkladStr(int nr);

    QTabWidget* TabbedNotebook = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Page 0 "Opcje".
    QCheckBox* RefreshSymbols = nullptr;
    QCheckBox* Autosave = nullptr;
    QSpinBox* Minut = nullptr;
    QLineEdit* AutosaveName = nullptr;
    QLineEdit* PrinterCalibXEd = nullptr;
    QLineEdit* PrinterCalibYEd = nullptr;
    QCheckBox* Mono = nullptr;
    QCheckBox* DontUsePrinterCalib = nullptr;
    QCheckBox* PrzesuwMapy = nullptr;
    QCheckBox* ZoomDirection = nullptr;
    QCheckBox* FullScreenCursor = nullptr;
    QCheckBox* ChangeActiveLayer = nullptr;
    QCheckBox* ChangeLayerFont = nullptr;
    QPushButton* BitBtn1 = nullptr;
    // Page 1 "Jednostki".
    QComboBox* NrStrefy = nullptr;
    QGroupBox* TabelaSymboli = nullptr;
    QRadioButton* TabelaK1 = nullptr;
    QRadioButton* TabelaRozp = nullptr;
    QLineEdit* GridStepEd = nullptr;
    QLineEdit* GridDimEd = nullptr;
    QCheckBox* GridOpis = nullptr;
    QLineEdit* SnapGridStepEd = nullptr;
    QGroupBox* JK = nullptr;
    QRadioButton* JKStopnie = nullptr;
    QRadioButton* JKGrady = nullptr;
    QLineEdit* KatalogMap = nullptr;
    QPushButton* Button1 = nullptr;
    QCheckBox* ChangeZentrixDir = nullptr;
    // Page 2 "Wydajność".
    QSpinBox* MinTextHeight = nullptr;
    QCheckBox* TextOnlyVect = nullptr;
    QCheckBox* SymbolicLinesCB = nullptr;
    QCheckBox* TransparentBMP = nullptr;
    QCheckBox* BitmapPyramid = nullptr;
    QCheckBox* UndoBitmaps = nullptr;
    QCheckBox* ShowSnap = nullptr;
    // Page 3 "Punkty swobodne".
    QCheckBox* FreeNumberCb = nullptr;
    QLineEdit* FreeNumberDXEd = nullptr;
    QLineEdit* FreeNumberDYEd = nullptr;
    QPushButton* FreeNumberFontBtn = nullptr;
    QCheckBox* FreeCodeCb = nullptr;
    QLineEdit* FreeCodeDXEd = nullptr;
    QLineEdit* FreeCodeDYEd = nullptr;
    QPushButton* FreeCodeFontBtn = nullptr;
    QCheckBox* FreeHCb = nullptr;
    QLineEdit* FreeHDXEd = nullptr;
    QLineEdit* FreeHDYEd = nullptr;
    QPushButton* FreeHFontBtn = nullptr;
    QCheckBox* FreePointCb = nullptr;
    QCheckBox* FreeCircleCb = nullptr;
    QLineEdit* FreeRadiusEd = nullptr;
    // Page 4 "Teksty".
    QComboBox* SymbolNumberFontSize = nullptr;
    QPushButton* SymbolNumberFontBtn = nullptr;
    QLineEdit* SymbolNumberDXEd = nullptr;
    QLineEdit* SymbolNumberDYEd = nullptr;
    QComboBox* SymbolHeightFontSize = nullptr;
    QPushButton* SymbolHeightFontBtn = nullptr;
    QLineEdit* SymbolHeightDXEd = nullptr;
    QLineEdit* SymbolHeightDYEd = nullptr;
    QSpinBox* ndigXY = nullptr;
    QSpinBox* ndigH = nullptr;
    QGroupBox* jedn_pol = nullptr;
    QRadioButton* JednMetry = nullptr;
    QRadioButton* JednAry = nullptr;
    QRadioButton* JednHektary = nullptr;

    // Working copies that OK stores.
    TFont SymbolNumberFont;
    TFont SymbolHeightFont;
    bool SymbolNumberFontHide = false;
    TFont FreeNumberFont;
    TFont FreeCodeFont;
    TFont FreeHFont;

    // Reopens the symbol and line tables of a family (the main window's
    // OpenSymbolTables unless replaced).
    std::function<void(int TabelaSymboli)> OpenSymbolTables;

    void FormShow();
    // Checks and stores; false (the dialog stays open) on a refused value.
    bool OKBtnClick();
    void FreeNumberCbClick();
    void FreeCodeCbClick();
    void FreeHCbClick();
    void FreeCircleCbClick();
    void FreeNumberFontBtnClick();
    void FreeCodeFontBtnClick();
    void FreeHFontBtnClick();
    void SymbolNumberFontBtnClick();
    void SymbolHeightFontBtnClick();
    void SymbolNumberFontSizeChange();
    void SymbolHeightFontSizeChange();
    void BitBtn1Click();
    void Button1Click();

private:
    QWidget* PageOpcje();
    QWidget* PageJednostki();
    QWidget* PageWydajnosc();
    QWidget* PagePunkty();
    QWidget* PageTeksty();
    bool Refuse(const QString& Message, int Page, QWidget* Field);
    TColor lastColor_ = clWhite;
};

// The one options dialog, created on first use and kept.
TEnvDlg& EnvDlg();
void FreeEnvDlg();
