/*
 * Browses a code table in a tool window and starts drawing with the chosen record. The group box
 * filters K1, the description box moves within the filtered rows, and a typed code jumps to its
 * record. K1 holds the position and the boxes mirror it; filling_ is set while code changes them,
 * so that their signals do not act on K1 again. The free functions at the end manage the single
 * window that the rest of the program shares.
 */
#include "ui/tables/K1.h"

#include "document/Globals.h"
#include "platform/UserPrompt.h"
#include "ui/panels/CustomToolbar.h"
#include "ui/tables/K1_edit.h"
#include "ui/MapWindow.h"
#include "ui/ModalDialog.h"
#include "ui/PrepareDialog.h"
#include "ui/WindowHelpers.h"
#include "ui/buttons/DialogButtons.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QPointer>

namespace {

// Becomes null by itself when the window is destroyed, also by its parent, so K1Dlg can tell that
// a new one is needed.
QPointer<TK1Dlg> browser;

// The descriptions are long and the box is narrow: the list drops down two
// and a half times as wide as the box.
class TK1CodeCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override
    {
        // Worked out at each opening because the box can be resized: 200 pixels give a list of at
        // least 500.
        view()->setMinimumWidth(qRound(width() * 2.5));
        QComboBox::showPopup();
    }
};

// Only the caption; the entry's data is "*", which GrupaCBChange tests.
const QString AllGroups = QStringLiteral("WSZYSTKIE");

} // namespace

TK1Dlg::TK1Dlg(QWidget* parent) : TToolWindow(QStringLiteral("K1Dlg"), parent)
{
    setObjectName(QStringLiteral("K1Dlg"));
    setWindowTitle(QStringLiteral("Podpowiedź K1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    GrupaCB = new QComboBox(this);
    GrupaCB->setObjectName(QStringLiteral("GrupaCB"));
    GrupaCB->setToolTip(QStringLiteral("Wybór grupy kodów"));
    GrupaCB->setMaxVisibleItems(20);
    layout->addWidget(GrupaCB);
    auto* row = new QHBoxLayout;
    Kod = new QLineEdit(this);
    Kod->setObjectName(QStringLiteral("Kod"));
    Kod->setToolTip(QStringLiteral("Ręczny wpis kodu"));
    Kod->setMaximumWidth(70);
    K1CB = new TK1CodeCombo(this);
    K1CB->setObjectName(QStringLiteral("K1CB"));
    K1CB->setMaxVisibleItems(16);
    K1CB->setMinimumWidth(200);
    row->addWidget(Kod);
    row->addWidget(K1CB, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](QPushButton*& b, const char* name, const QString& text, const QString& hint) {
        b = NamedButton(this, name, text, hint);
        buttons->addWidget(b);
    };
    button(SymbolBtn, "SymbolBtn", QStringLiteral("symbol"), QStringLiteral("Kreślenie symbolu"));
    button(LineBtn, "LineBtn", QStringLiteral("linia"), QStringLiteral("Kreślenie llinii"));
    button(TextBtn, "TextBtn", QStringLiteral("opis"), QStringLiteral("Wpisanie tekstu"));
    button(EditBtn, "EditBtn", QStringLiteral("edycja"), QStringLiteral("Edycja danych"));
    TrybPlusBtn = NamedToolButton(this, "TrybPlusBtn", QStringLiteral("+"),
                                  QStringLiteral("Przejście w tryb tworzenia\nmenu prodręcznego"));
    TrybPlusBtn->setCheckable(true);
    buttons->addWidget(TrybPlusBtn);
    layout->addLayout(buttons);

    PrepareDialog(this);

    connect(GrupaCB, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            GrupaCBChange();
    });
    connect(K1CB, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is also the row number in the filtered K1, because fillDescriptions adds one
        // item per row in order. An emptied box reports -1.
        if (!filling_ && index >= 0)
            K1.MoveTo(index);
    });
    connect(Kod, &QLineEdit::editingFinished, this, &TK1Dlg::KodExit);
    for (QPushButton* b : {SymbolBtn, LineBtn, TextBtn})
        connect(b, &QPushButton::clicked, this, [this, b] { SymbolBtnClick(b); });
    connect(EditBtn, &QPushButton::clicked, this, &TK1Dlg::EditBtnClick);
    connect(TrybPlusBtn, &QToolButton::clicked, this, &TK1Dlg::TrybPlusBtnClick);

    // Comes last because it fills the boxes created above.
    OpenTables(Cfg.TabelaSymboli);
}

TK1Dlg::~TK1Dlg()
{
    // The symbol code is kept outside the window and would otherwise outlive it.
    SetK1BrowserSymbolCode(QString());
}

void TK1Dlg::OpenTables(int TypTabeli)
{
    k1tabname = TypTabeli == 1 ? QStringLiteral("PRM") : QStringLiteral("K1");
    // The map dialog turns a hidden browser too: a table that does not open
    // is reported when the browser is shown, not from the map dialog.
    K1.OpenFile(K1TablePath(TypTabeli));
    fillGroups();
    GrupaCBChange();
}

void TK1Dlg::fillGroups()
{
    // The chosen group is remembered by its data and selected again after the refill; if the new
    // table lacks it, the choice falls back to all groups.
    const QString keep = GrupaCB->currentData().toString();
    filling_ = true;
    GrupaCB->clear();
    GrupaCB->addItem(AllGroups, QStringLiteral("*"));
    for (const QString& g : K1.DistinctValues(QStringLiteral("Grupa")))
        GrupaCB->addItem(g, g);
    const int index = GrupaCB->findData(keep);
    GrupaCB->setCurrentIndex(index < 0 ? 0 : index);
    filling_ = false;
}

void TK1Dlg::fillDescriptions()
{
    filling_ = true;
    K1CB->clear();
    for (int row = 0; row < K1.RecordCount(); ++row)
        K1CB->addItem(K1.Table().Value(K1.RowRecord(row), QStringLiteral("Opis")).toString());
    K1CB->setCurrentIndex(K1.RecNo());
    filling_ = false;
}

void TK1Dlg::GrupaCBChange()
{
    // The filter reads the table OpenTables chose, whatever the family in
    // the configuration is meanwhile.
    const QString group = GrupaCB->currentData().toString();
    if (group.isEmpty() || group == QLatin1String("*"))
        K1.SetFilter(nullptr);
    else
        K1.SetFieldFilter(QStringLiteral("Grupa"), group);
    fillDescriptions();
}

// Searches the whole table, not just the filtered rows, so a code from another group is found as
// well. The first match wins: "ab" matches a KODN of "ab" or a KODL of "AB".
void TK1Dlg::KodExit()
{
    const QString typed = Kod->text().trimmed();
    if (typed.isEmpty())
        return;
    const QString upper = typed.toUpper();
    const ParadoxTable& t = K1.Table();
    int found = -1;
    for (int r = 0; r < t.RecordCount() && found < 0; ++r) {
        if (t.Value(r, QStringLiteral("KODN")).toString().trimmed() == typed
            || t.Value(r, QStringLiteral("KODL")).toString().trimmed() == upper)
            found = r;
    }
    if (found < 0) {
        // Cleared first: the message box takes the focus, and the field
        // would be left (and looked up) once more.
        Kod->clear();
        ShowError(QStringLiteral("Nie znaleziono kodu ") + upper);
        // Put back so the user can correct it; setText does not raise editingFinished.
        Kod->setText(typed);
        return;
    }
    const QString group = t.Value(found, QStringLiteral("Grupa")).toString();
    const int index = GrupaCB->findData(group);
    // The group is switched silently and GrupaCBChange is then called once by hand, so the filter
    // is applied even when the index did not change.
    filling_ = true;
    GrupaCB->setCurrentIndex(index < 0 ? 0 : index);
    filling_ = false;
    GrupaCBChange();
    // found is a record number of the table, not a filtered row. If the filter hides that record,
    // all groups are shown and the move is repeated.
    if (!K1.MoveToRecord(found)) {
        filling_ = true;
        GrupaCB->setCurrentIndex(0);
        filling_ = false;
        GrupaCBChange();
        K1.MoveToRecord(found);
    }
    filling_ = true;
    K1CB->setCurrentIndex(K1.RecNo());
    filling_ = false;
    // An empty field makes the next editingFinished return at once, without another search.
    Kod->clear();
    Kod->setFocus();
}

bool TK1Dlg::CurrentRecord(TK1Record& R) const
{
    const int r = K1.Record();
    if (r < 0)
        return false;
    R = ReadK1Record(K1.Table(), r);
    return true;
}

// ID is looked up regardless of the filter. When it is absent, the group and position stay as they
// were; when the filter hides it, the view switches to all groups.
bool TK1Dlg::ShowRecordID(int ID)
{
    const int r = K1.Table().Locate(QStringLiteral("ID"), ID);
    if (r < 0)
        return false;
    if (!K1.MoveToRecord(r)) {
        filling_ = true;
        GrupaCB->setCurrentIndex(0);
        filling_ = false;
        GrupaCBChange();
        K1.MoveToRecord(r);
    }
    filling_ = true;
    K1CB->setCurrentIndex(K1.RecNo());
    filling_ = false;
    return true;
}

void TK1Dlg::SymbolBtnClick(QPushButton* Sender)
{
    // Both codes are dropped first, so a click that ends early leaves no earlier choice in force.
    CurrentLineCode.clear();
    SetK1BrowserSymbolCode(QString());
    TK1Record r;
    if (!CurrentRecord(r))
        return;
    const char kind = Sender == LineBtn ? 'l' : Sender == TextBtn ? 't' : 's';
    // In this mode the click stores the record's ID and kind as a custom button and starts no
    // drawing.
    if (TrybPlusBtn->isChecked()) {
        AddCustomK1Button(r.ID, QLatin1Char(kind));
        return;
    }
    if (!StartK1Record(r, kind))
        return;
    // Set only once the drawing has started; a text sets neither code.
    if (kind == 's')
        SetK1BrowserSymbolCode(r.KODN);
    else if (kind == 'l')
        CurrentLineCode = r.KODN;
}

void TK1Dlg::EditBtnClick()
{
    TK1Record current;
    const bool hasRecord = CurrentRecord(current);
    // Created on first use, then kept and reused as a child of this window.
    if (!K1Edit)
        K1Edit = new TK1Edit(this);
    // Taken from the table this window has open, since the configured family may have changed
    // meanwhile.
    const int family = k1tabname == QLatin1String("PRM") ? 1 : 0;
    if (!K1Edit->OpenTable(K1TablePath(family)))
        return;
    if (hasRecord)
        K1Edit->LocateID(current.ID);
    ShowModal(*K1Edit);
    // Changes still pending when the editor closes are posted here. A failure is reported and the
    // reload goes on.
    if (K1Edit->Ms.Active() && !K1Edit->Ms.Post())
        ShowError(K1Edit->Ms.ErrorText());
    // The editor may have written a copy of its own: read the table again
    // from where the program finds it now, so new groups appear.
    const QString keepGroup = GrupaCB->currentData().toString();
    K1.OpenFile(K1TablePath(family));
    fillGroups();
    const int index = GrupaCB->findData(keepGroup);
    filling_ = true;
    GrupaCB->setCurrentIndex(index < 0 ? 0 : index);
    filling_ = false;
    GrupaCBChange();
    // Found again by ID, because record numbers may differ after the editing.
    if (hasRecord)
        ShowRecordID(current.ID);
}

void TK1Dlg::TrybPlusBtnClick()
{
    if (TrybPlusBtn->isChecked())
        ShowMessage(QStringLiteral("Wszedłeś w tryb definiowania podręcznego menu:\nUstaw symbol który chcesz dodać i\n"
                                   "kliknij w przycisk symbol, linia lub tekst\n\nNa koniec wyłącz przycisk +"));
}

void TK1Dlg::closeEvent(QCloseEvent* event)
{
    // Closing the window drops the chosen codes, just as a new click does.
    CurrentLineCode.clear();
    SetK1BrowserSymbolCode(QString());
    TToolWindow::closeEvent(event);
}

// Null when there is no window and Create is false.
TK1Dlg* K1Dlg(bool Create)
{
    if (!browser && Create)
        browser = new TK1Dlg(MainForm);
    return browser;
}

void FreeK1Dlg()
{
    // Deleting null does nothing, so this may be called with no window open.
    delete browser.data();
}

void ShowK1Browser(bool AddButton)
{
    TK1Dlg* dlg = K1Dlg(true);
    // Tries again a table that failed to open earlier without a message. If it fails once more the
    // error is shown, and the window still appears.
    if (!dlg->K1.Active())
        dlg->OpenTables(dlg->k1tabname == QLatin1String("PRM") ? 1 : 0);
    if (!dlg->K1.Active())
        ShowError(dlg->K1.ErrorText());
    ShowWindow(*dlg);
    if (AddButton) {
        dlg->TrybPlusBtn->setChecked(true);
        // setChecked does not raise clicked, so the handler that shows the instructions is called
        // directly.
        dlg->TrybPlusBtnClick();
    }
}

void K1BrowserOpenTables(int Family, bool Create)
{
    // With Create false and no window this does nothing; a window created later opens the
    // configured family.
    if (TK1Dlg* dlg = K1Dlg(Create))
        dlg->OpenTables(Family);
}
