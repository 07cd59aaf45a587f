/*
 * Lets the user choose a map scale and a table family, and applies each valid choice at once to
 * the main window's table names and to the K-1 browser. FormActivate remembers the names and the
 * family when the dialog is shown, and reject puts them back. OKBtnClick checks the scale, applies
 * the choice once more and accepts. The chosen scale and family are not written to Cfg here; they
 * stay in the controls, to be read through Scale and Family.
 */
#include "ui/tables/Map_dlg.h"

#include "document/Globals.h"
#include "platform/UserPrompt.h"
#include "ui/dialogs/LineTypesDlg.h"
#include "ui/MapWindow.h"
#include "ui/PrepareDialog.h"
#include "ui/dialogs/SymbolTypesDlg.h"
#include "ui/tables/K1.h"
#include "ui/tables/TableChoice.h"
#include "ui/buttons/DialogButtons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TMapDlg::TMapDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MapDlg"));
    setWindowTitle(QStringLiteral("Parametry mapy"));
    setFont(QFont(QStringLiteral("Arial CE")));

    auto* layout = new QVBoxLayout(this);
    auto* scaleRow = new QHBoxLayout;
    auto* scaleLabel = new QLabel(QStringLiteral("Skala 1:"), this);
    scaleLabel->setObjectName(QStringLiteral("Label1"));
    ScaleCb = new QComboBox(this);
    ScaleCb->setObjectName(QStringLiteral("ScaleCb"));
    ScaleCb->setEditable(true);
    ScaleCb->addItems({QStringLiteral("100"), QStringLiteral("250"), QStringLiteral("500"), QStringLiteral("1000"),
                       QStringLiteral("2000"), QStringLiteral("5000")});
    ScaleCb->setCurrentText(QStringLiteral("500"));
    scaleRow->addWidget(scaleLabel);
    scaleRow->addWidget(ScaleCb);
    layout->addLayout(scaleRow);

    TabelaSymboli = new QGroupBox(QStringLiteral("Tabela symboli w.g."), this);
    TabelaSymboli->setObjectName(QStringLiteral("TabelaSymboli"));
    auto* families = new QVBoxLayout(TabelaSymboli);
    K1Rb = new QRadioButton(QStringLiteral("K1"), TabelaSymboli);
    RozporzadzenieRb = new QRadioButton(QStringLiteral("Rozporządzenie ministra"), TabelaSymboli);
    K1Rb->setChecked(true);
    families->addWidget(K1Rb);
    families->addWidget(RozporzadzenieRb);
    layout->addWidget(TabelaSymboli);

    auto* types = new QGroupBox(QStringLiteral("Definicje typów:"), this);
    types->setObjectName(QStringLiteral("GroupBox1"));
    auto* typesRow = new QHBoxLayout(types);
    // The type definitions are looked at in the pickers; nothing chosen
    // there changes the map's parameters.
    SymbolBtn = NamedButton(types, "SymbolBtn", QStringLiteral("Symbole..."));
    LineBtn = NamedButton(types, "LineBtn", QStringLiteral("Linie..."));
    typesRow->addWidget(SymbolBtn);
    typesRow->addWidget(LineBtn);
    connect(SymbolBtn, &QPushButton::clicked, this, [] { PickSymbolType(); });
    connect(LineBtn, &QPushButton::clicked, this, [] { LineTypesDlg().Execute(); });
    layout->addWidget(types);

    const TOkCancel okCancel = OkCancelButtons(this, {.Ok = QStringLiteral("&OK"),
                                                      .Place = TButtonsPlace::Across,
                                                      .OnOk = [this] { OKBtnClick(); },
                                                      .OnCancel = [this] { CancelBtnClick(); }});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    layout->addLayout(okCancel.Row);

    // Connected only after the defaults are set, so building the dialog does not touch the tables.
    // The radio buttons use clicked, which setChecked does not emit, so SetFamily selects a family
    // without applying it.
    connect(ScaleCb, &QComboBox::currentTextChanged, this, [this] { ScaleCbChange(); });
    connect(K1Rb, &QRadioButton::clicked, this, [this] { ScaleCbChange(); });
    connect(RozporzadzenieRb, &QRadioButton::clicked, this, [this] { ScaleCbChange(); });

    PrepareDialog(this);
}

int TMapDlg::Family() const
{
    return RozporzadzenieRb->isChecked() ? 1 : 0;
}

// Any number but 1 selects K1, so one of the two buttons is checked whatever the settings hold.
void TMapDlg::SetFamily(int Family)
{
    (Family == 1 ? RozporzadzenieRb : K1Rb)->setChecked(true);
}

// Value is written only on success. " 1000 " gives 1000, while an empty box, "0", "-5" and "500.5"
// are refused.
bool TMapDlg::Scale(int& Value) const
{
    bool ok = false;
    const int v = ScaleCb->currentText().trimmed().toInt(&ok);
    if (!ok || v <= 0)
        return false;
    Value = v;
    return true;
}

// The starting state is taken when the dialog is shown and not when it is built, so a dialog
// opened again goes back to the tables of that moment.
void TMapDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TMapDlg::FormActivate()
{
    if (MainForm) {
        oldSymbolTable_ = MainForm->SymbolTb.TableName;
        oldLineTable_ = MainForm->LineTb.TableName;
    }
    oldFamily_ = Cfg.TabelaSymboli;
    SetFamily(Cfg.TabelaSymboli);
    OKBtn->setFocus();
}

// Runs on each change of the text, so half-typed scales pass through too: on the way to 1000 the
// values 1, 10 and 100 select the 1:500 tables, and the last zero brings the 1:1000 ones.
void TMapDlg::ScaleCbChange()
{
    if (ScaleCb->currentText().isEmpty())
        return;
    // A scale that is no whole number changes nothing here; OK refuses it.
    int scale = 0;
    if (!Scale(scale))
        return;
    const int family = Family();
    if (MainForm) {
        MainForm->SymbolTb.TableName = SymbolTableName(family, scale);
        MainForm->LineTb.TableName = LineTableName(family, scale);
    }
    // The browser is created here if need be; reject passes false, so a cancel turns an existing
    // browser back but never makes one.
    K1BrowserOpenTables(family, true);
}

void TMapDlg::OKBtnClick()
{
    int scale = 0;
    if (!Scale(scale)) {
        // Tells the two errors apart: "0" is a whole number but not above zero, while "abc" is not
        // a number at all.
        bool whole = false;
        ScaleCb->currentText().trimmed().toInt(&whole);
        ShowError(whole ? QStringLiteral("W polu musi być liczba większa od zera !")
                        : QStringLiteral("W polu musi być liczba całkowita !"));
        ScaleCb->setFocus();
        return;
    }
    // Applied again because a user who presses OK without touching anything has caused no change
    // signal, and the tables must still fit the values shown.
    ScaleCbChange();
    accept();
}

void TMapDlg::CancelBtnClick()
{
    reject();
}

void TMapDlg::reject()
{
    // Nothing the dialog aimed elsewhere outlives its cancel.
    if (MainForm) {
        MainForm->SymbolTb.TableName = oldSymbolTable_;
        MainForm->LineTb.TableName = oldLineTable_;
    }
    K1BrowserOpenTables(oldFamily_, false);
    QDialog::reject();
}
