/*
 * Builds a modal form over one dataset and keeps its controls and the current record in step. Text
 * columns go through binding_, which ties a line edit to a column; the bits of Styl go through the
 * style buttons instead, read in DataSource1DataChange and written back in NachylenieRBClick. The
 * table has to be opened before a record can be located by its ID. After that the dataset's
 * notifications drive the display, so a move with the navigator refreshes the form by itself. The
 * close button posts the record and accepts the dialog only when the post succeeds.
 */
#include "ui/tables/K1_edit.h"

#include "platform/UserPrompt.h"
#include "ui/tables/DBControls.h"
#include "ui/dialogs/LineTypesDlg.h"
#include "ui/MapWindow.h"
#include "ui/PrepareDialog.h"
#include "ui/buttons/DialogButtons.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The parent owns the field, so the destructor has nothing to free for it.
QLineEdit* NewEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

// The order matters here: the controls are made first, then bound to their columns, and only then
// are the dataset's handlers set, because DataSource1DataChange uses the style buttons and the
// navigator.
TK1Edit::TK1Edit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("K1Edit"));
    setWindowTitle(QStringLiteral("Edycja podpowiedzi K1"));
    setModal(true);
    binding_ = new TDBBinding(Ms);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QFormLayout;
    EditKODN = NewEdit(this, "EditKODN");
    EditKODL = NewEdit(this, "EditKODL");
    EditOpis = NewEdit(this, "EditOpis");
    EditGrupa = NewEdit(this, "EditGrupa");
    EditKolor = NewEdit(this, "EditKolor");
    top->addRow(QStringLiteral("Kod num."), EditKODN);
    top->addRow(QStringLiteral("Kod literowy"), EditKODL);
    top->addRow(QStringLiteral("Opis"), EditOpis);
    top->addRow(QStringLiteral("Grupa"), EditGrupa);
    top->addRow(QStringLiteral("RGB:"), EditKolor);
    layout->addLayout(top);

    auto* lines = new QGroupBox(QStringLiteral("Linie"), this);
    auto* lg = new QGridLayout(lines);
    EditKodLinii = NewEdit(lines, "EditKodLinii");
    PickCodeBtn = NamedToolButton(lines, "PickCodeBtn", QStringLiteral("..."), QStringLiteral("Tabela linii"));
    lg->addWidget(new QLabel(QStringLiteral("Typ linii:"), lines), 0, 0);
    lg->addWidget(EditKodLinii, 0, 1);
    lg->addWidget(PickCodeBtn, 0, 2);
    lg->addWidget(new QLabel(QStringLiteral("Grubość dla skal:"), lines), 1, 0, 1, 5);
    EditGr = NewEdit(lines, "EditGr");
    EditGr2 = NewEdit(lines, "EditGr2");
    EditGr3 = NewEdit(lines, "EditGr3");
    EditGr4 = NewEdit(lines, "EditGr4");
    const char* scales[] = {"500", "1000", "2000", "5000"};
    // The labels and the fields are paired by index: i = 2 puts "2000" above EditGr3, which is
    // bound to Gr2000 further down. A change of order here has to be made in the Bind calls too.
    QLineEdit* gr[] = {EditGr, EditGr2, EditGr3, EditGr4};
    for (int i = 0; i < 4; ++i) {
        lg->addWidget(new QLabel(QLatin1String(scales[i]), lines), 2, i);
        lg->addWidget(gr[i], 3, i);
    }
    layout->addWidget(lines);

    auto* texts = new QGroupBox(QStringLiteral("Teksty:"), this);
    auto* tg = new QGridLayout(texts);
    tg->addWidget(new QLabel(QStringLiteral("Wysokość dla skal:"), texts), 0, 0, 1, 4);
    EditWys = NewEdit(texts, "EditWys");
    EditWys2 = NewEdit(texts, "EditWys2");
    EditWys3 = NewEdit(texts, "EditWys3");
    EditWys4 = NewEdit(texts, "EditWys4");
    // Paired with the same scale labels as the widths, so EditWys4 stands under "5000" and is
    // bound to Wys5000.
    QLineEdit* wys[] = {EditWys, EditWys2, EditWys3, EditWys4};
    for (int i = 0; i < 4; ++i) {
        tg->addWidget(new QLabel(QLatin1String(scales[i]), texts), 1, i);
        tg->addWidget(wys[i], 2, i);
    }
    EditTekst = NewEdit(texts, "EditTekst");
    tg->addWidget(new QLabel(QStringLiteral("Tekst"), texts), 3, 0);
    tg->addWidget(EditTekst, 3, 1, 1, 3);
    NachylenieRB0 = new QRadioButton(QStringLiteral("poziomy"), texts);
    NachylenieRB0->setObjectName(QStringLiteral("NachylenieRB0"));
    NachylenieRB1 = new QRadioButton(QStringLiteral("pod kątem"), texts);
    NachylenieRB1->setObjectName(QStringLiteral("NachylenieRB1"));
    // The group holds the two radio buttons alone, so one excludes the other, while the check
    // boxes combine freely with either.
    auto* group = new QButtonGroup(texts);
    group->addButton(NachylenieRB0, 0);
    group->addButton(NachylenieRB1, 1);
    ItalicCB = new QCheckBox(QStringLiteral("Pochylony"), texts);
    ItalicCB->setObjectName(QStringLiteral("ItalicCB"));
    UnderlineCB = new QCheckBox(QStringLiteral("Podkreślony"), texts);
    UnderlineCB->setObjectName(QStringLiteral("UnderlineCB"));
    tg->addWidget(NachylenieRB0, 4, 0);
    tg->addWidget(NachylenieRB1, 4, 1);
    tg->addWidget(ItalicCB, 4, 2);
    tg->addWidget(UnderlineCB, 4, 3);
    layout->addWidget(texts);

    auto* layers = new QGroupBox(QStringLiteral("Warstwy:"), this);
    auto* wl = new QFormLayout(layers);
    EditWarstwa_S = NewEdit(layers, "EditWarstwa_S");
    EditWarstwa_L = NewEdit(layers, "EditWarstwa_L");
    EditWarstwa_T = NewEdit(layers, "EditWarstwa_T");
    wl->addRow(QStringLiteral("Symbolu:"), EditWarstwa_S);
    wl->addRow(QStringLiteral("Linii:"), EditWarstwa_L);
    wl->addRow(QStringLiteral("Tekstu:"), EditWarstwa_T);
    layout->addWidget(layers);

    using N = TDBNavigator;
    DBNavigator = new TDBNavigator(
        Ms, {N::nbFirst, N::nbPrior, N::nbNext, N::nbLast, N::nbInsert, N::nbDelete, N::nbPost, N::nbCancel}, this);
    layout->addWidget(DBNavigator);
    // Closing stores the record, and a record that cannot be stored keeps
    // the editor open, for Escape too.
    const TCloseButton close = CloseButton(
        this, {.Text = QStringLiteral("&Zamknij"), .Name = "BitBtn1", .OnClick = [this] { BitBtn1Click(); }});
    BitBtn1 = close.Button;
    layout->addLayout(close.Row);

    // Styl has no binding: one number stands behind four buttons, so it is unpacked and packed by
    // hand in the two style methods.
    binding_->Bind(EditKODN, QStringLiteral("KODN"));
    binding_->Bind(EditKODL, QStringLiteral("KODL"));
    binding_->Bind(EditOpis, QStringLiteral("Opis"));
    binding_->Bind(EditGrupa, QStringLiteral("Grupa"));
    binding_->Bind(EditKolor, QStringLiteral("Kolor"));
    binding_->Bind(EditKodLinii, QStringLiteral("KodLinii"));
    binding_->Bind(EditGr, QStringLiteral("Gr500"));
    binding_->Bind(EditGr2, QStringLiteral("Gr1000"));
    binding_->Bind(EditGr3, QStringLiteral("Gr2000"));
    binding_->Bind(EditGr4, QStringLiteral("Gr5000"));
    binding_->Bind(EditWys, QStringLiteral("Wys500"));
    binding_->Bind(EditWys2, QStringLiteral("Wys1000"));
    binding_->Bind(EditWys3, QStringLiteral("Wys2000"));
    binding_->Bind(EditWys4, QStringLiteral("Wys5000"));
    binding_->Bind(EditTekst, QStringLiteral("Tekst"));
    binding_->Bind(EditWarstwa_S, QStringLiteral("Warstwa_S"));
    binding_->Bind(EditWarstwa_L, QStringLiteral("Warstwa_L"));
    binding_->Bind(EditWarstwa_T, QStringLiteral("Warstwa_T"));

    PrepareDialog(this);

    Ms.OnDataChange = [this] { DataSource1DataChange(); };
    Ms.OnStateChange = [this] { DBNavigator->UpdateButtons(); };
    // One handler serves all four buttons, as it rebuilds every style bit from their present state
    // and need not know which was clicked.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(NachylenieRB0), static_cast<QAbstractButton*>(NachylenieRB1),
                               static_cast<QAbstractButton*>(ItalicCB), static_cast<QAbstractButton*>(UnderlineCB)})
        connect(b, &QAbstractButton::clicked, this, &TK1Edit::NachylenieRBClick);
    connect(PickCodeBtn, &QToolButton::clicked, this, &TK1Edit::PickCodeBtnClick);
}

TK1Edit::~TK1Edit()
{
    // Ms is a member and outlives this body, so its handlers are cleared before binding_ is
    // deleted; a late notification would otherwise reach a deleted binding.
    Ms.OnDataChange = nullptr;
    Ms.OnStateChange = nullptr;
    delete binding_;
}

bool TK1Edit::OpenTable(const QString& Path)
{
    return OpenTableForEditing(Ms, Path);
}

// Searches the rows for the ID and moves there. The result is false both when no row has it and
// when the dataset refuses the move, so true means the wanted record is current.
bool TK1Edit::LocateID(int ID)
{
    const int row = Ms.FindRow([ID](const ParadoxTable& t, int r) { return t.Value(r, QStringLiteral("ID")).toInt() == ID; });
    return row >= 0 && Ms.MoveTo(row);
}

void TK1Edit::DataSource1DataChange()
{
    binding_->Refresh();
    // The style controls follow the record without running their click
    // handler: looking at a record never changes it.
    if (Ms.State() == TDataSet::dsBrowse) {
        // Styl 9, for example, is 8 + 1: it checks NachylenieRB1 and ItalicCB and leaves
        // UnderlineCB clear. Styl 0 selects NachylenieRB0 with both boxes clear.
        const int styl = Ms.Field(QStringLiteral("Styl")).toInt();
        const QSignalBlocker b0(NachylenieRB0), b1(NachylenieRB1), b2(ItalicCB), b3(UnderlineCB);
        NachylenieRB1->setChecked((styl & 8) != 0);
        NachylenieRB0->setChecked((styl & 8) == 0);
        ItalicCB->setChecked((styl & 1) != 0);
        UnderlineCB->setChecked((styl & 2) != 0);
    }
    DBNavigator->UpdateButtons();
}

// Starts from the stored number and changes only bits 8, 1 and 2, so other bits in Styl survive.
// With Styl 20 (16 + 4), choosing the oblique entry with both boxes clear gives 28.
void TK1Edit::NachylenieRBClick()
{
    int styl = Ms.Field(QStringLiteral("Styl")).toInt();
    styl = NachylenieRB1->isChecked() ? (styl | 8) : (styl & ~8);
    styl = ItalicCB->isChecked() ? (styl | 1) : (styl & ~1);
    styl = UnderlineCB->isChecked() ? (styl | 2) : (styl & ~2);
    Ms.SetField(QStringLiteral("Styl"), styl);
}

// Takes the line code from the main window's line list, so it does nothing without that window or
// its list. The picker opens at the line now chosen there.
void TK1Edit::PickCodeBtnClick()
{
    if (!MainForm || !MainForm->LineCb)
        return;
    const int index = LineTypesDlg().Execute(MainForm->LineCb->currentIndex());
    // A negative index means nothing was picked; the upper bound keeps itemText within the list.
    if (index < 0 || index >= MainForm->LineCb->count())
        return;
    // The field takes the number written in the entry, not the entry's position in the list. Text
    // that is no whole number would give 0.
    Ms.SetField(QStringLiteral("KodLinii"), MainForm->LineCb->itemText(index).trimmed().toInt());
}

void TK1Edit::BitBtn1Click()
{
    // Edit comes before Post so that closing takes the same path whether the record was changed or
    // only looked at.
    Ms.Edit();
    if (!Ms.Post()) {
        ShowError(Ms.ErrorText());
        return;
    }
    accept();
}
