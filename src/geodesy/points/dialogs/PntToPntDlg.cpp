/*
 * Moves free points between a source list and a chosen list and, on OK, hands the chosen ones with
 * the dialog's settings to PointsToSymbols. The list commands share one path: read the selected
 * rows or ask for a text, let the chooser in Lists change its two lists, then call ListsChanged so
 * that the models, arrows and focus catch up. The models read the lists in place, so a change
 * without that call leaves the views stale. showEvent starts each use through FormActivate, which
 * needs symbole set beforehand, and the outcome stays in Made until the next showing.
 */
#include "geodesy/points/dialogs/PntToPntDlg.h"

#include "document/Globals.h"
#include "document/Tstlist.h"
#include "geodesy/points/dialogs/PntExportDlg.h"
#include "platform/UserPrompt.h"
#include "ui/Env_dlg.h"
#include "ui/FileDialog.h"
#include "ui/Main.h"
#include "ui/PrepareDialog.h"
#include "ui/SymbolTypesDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {

// Owns the one dialog beside its Qt parent, the main window. It has to be released before that
// window deletes its children, or the pointer would be left to delete the dialog a second time.
std::unique_ptr<TPntToPntDlg> g_pntToPntDlg;

QToolButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    b->setMinimumWidth(40);
    return b;
}

// Extended selection lets Ctrl and Shift mark several rows, which SelectedRows then collects.
// Uniform item sizes let the view measure one row for all, so the model must keep its rows at one
// height.
QListView* MakeList(QWidget* parent, const char* name, QAbstractItemModel* model)
{
    auto* list = new QListView(parent);
    list->setObjectName(QLatin1String(name));
    list->setModel(model);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setUniformItemSizes(true);
    list->setMinimumSize(140, 260);
    return list;
}

} // namespace

TPntToPntDlg::TPntToPntDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PntToPntDlg"));
    setWindowTitle(QStringLiteral("Zamiana na symbole"));
    Lists.ShownOnly = true;
    // The models hold references to the chooser's own lists, not copies, so Lists has to stay the
    // same object for as long as they are in use.
    srcModel_ = new TPointListModel(Lists.SrcList, this);
    dstModel_ = new TPointListModel(Lists.DstList, this);

    SrcLabel = new QLabel(QStringLiteral("Punkty swobodne:"), this);
    DstLabel = new QLabel(QStringLiteral("Wybrane punkty:"), this);
    SrcList = MakeList(this, "SrcList", srcModel_);
    DstList = MakeList(this, "DstList", dstModel_);
    // The viewport, not the list view itself, receives the mouse events of a scroll area, so the
    // filter for the context menu is installed there.
    for (QListView* l : {SrcList, DstList})
        l->viewport()->installEventFilter(this);

    IncludeBtn = MakeButton(this, "IncludeBtn", QStringLiteral(">"), QString());
    IncAllBtn = MakeButton(this, "IncAllBtn", QStringLiteral(">>"), QString());
    ExcludeBtn = MakeButton(this, "ExcludeBtn", QStringLiteral("<"), QString());
    ExAllBtn = MakeButton(this, "ExAllBtn", QStringLiteral("<<"), QString());
    PrzedzialBtn = MakeButton(this, "PrzedzialBtn", QStringLiteral("1-7 "), QStringLiteral("Wybór przedziałem"));
    WzorzecBtn = MakeButton(this, "WzorzecBtn", QStringLiteral("12*"), QStringLiteral("Wybór wg. wzorca"));
    KodBtn = MakeButton(this, "KodBtn", QStringLiteral("kod"), QStringLiteral("Wybór wg. kodu punktu"));
    ZaznBtn = MakeButton(this, "ZaznBtn", QStringLiteral("X"), QStringLiteral("Wybierz zaznaczone na mapie"));
    SpeedButton1 = MakeButton(this, "SpeedButton1", QStringLiteral("Sortuj"), QStringLiteral("Sortuj"));
    SpeedButton2 = MakeButton(this, "SpeedButton2", QStringLiteral("Sortuj"), QStringLiteral("Sortuj"));

    SymboleGroup = new QGroupBox(QStringLiteral("Sposób zmiany"), this);
    SymboleGroup->setObjectName(QStringLiteral("SymboleGroup"));
    CodeConvRB = new QRadioButton(QStringLiteral("Na symbol nr:"), SymboleGroup);
    CodeConvRB->setObjectName(QStringLiteral("CodeConvRB"));
    CodeConvRB->setChecked(true);
    CodeEd = new QComboBox(SymboleGroup);
    CodeEd->setObjectName(QStringLiteral("CodeEd"));
    CodeEd->setEditable(true);
    // Typed codes are used through the edit text and do not become new entries of the list.
    CodeEd->setInsertPolicy(QComboBox::NoInsert);
    // Without a symbol table the box stays empty, but a code can still be typed.
    if (SymbolTypes) {
        for (const T_Symbol_Type* t : *SymbolTypes)
            CodeEd->addItem(t->Code);
    }
    // Adding to an empty combo box makes the first entry current. Going back to -1 leaves the
    // field blank, so no code is preset.
    CodeEd->setCurrentIndex(-1);
    PickCodeBtn = MakeButton(SymboleGroup, "PickCodeBtn", QStringLiteral("..."), QStringLiteral("Tabela symboli"));
    // Both radio buttons have SymboleGroup as parent, which makes them exclude each other. The
    // toggled signal of CodeConvRB therefore reports a change in either direction, and NormConvRB
    // needs no connection.
    NormConvRB = new QRadioButton(QStringLiteral("Wg. kodu punktu"), SymboleGroup);
    NormConvRB->setObjectName(QStringLiteral("NormConvRB"));
    auto* symbols = new QGridLayout(SymboleGroup);
    symbols->addWidget(CodeConvRB, 0, 0);
    symbols->addWidget(CodeEd, 0, 1);
    symbols->addWidget(PickCodeBtn, 0, 2);
    symbols->addWidget(NormConvRB, 1, 0, 1, 3);

    OpisGroup = new QGroupBox(QStringLiteral("Dodaj opis:"), this);
    DodajOpisCB = new QComboBox(OpisGroup);
    DodajOpisCB->setObjectName(QStringLiteral("DodajOpisCB"));
    // The position of an entry is its meaning: Choices casts the index to TPointDescription, so
    // the entries must keep the order of that enumeration, and the clamp there must follow a
    // change in their number.
    DodajOpisCB->addItems({QStringLiteral("------"), QStringLiteral("Numer"), QStringLiteral("Wysokość H"),
                           QStringLiteral("Współrzędne XY"), QStringLiteral("Kod"), QStringLiteral("Dowolny opis")});
    DodajOpisCB->setCurrentIndex(0);
    OpisLabel = new QLabel(QStringLiteral("Tekst:"), OpisGroup);
    Opis = new QLineEdit(OpisGroup);
    Opis->setObjectName(QStringLiteral("Opis"));
    OpisLabel->setBuddy(Opis);
    OdnosnikCB = new QCheckBox(QStringLiteral("Na odnośniku"), OpisGroup);
    OdnosnikCB->setObjectName(QStringLiteral("OdnosnikCB"));
    OpcjeBtn = new QPushButton(QStringLiteral("O&pcje"), OpisGroup);
    OpcjeBtn->setObjectName(QStringLiteral("OpcjeBtn"));
    // Push buttons in a dialog are auto-default and would answer Enter while focused. Switched off
    // here and on CancelBtn, Enter keeps going to OKBtn.
    OpcjeBtn->setAutoDefault(false);
    auto* opis = new QGridLayout(OpisGroup);
    opis->addWidget(DodajOpisCB, 0, 0, 1, 2);
    opis->addWidget(OpisLabel, 1, 0);
    opis->addWidget(Opis, 1, 1);
    opis->addWidget(OdnosnikCB, 2, 0, 1, 2);
    opis->addWidget(OpcjeBtn, 3, 0);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Anuluj"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);

    PopupMenu = new QMenu(this);
    ZapisWyboru = PopupMenu->addAction(QStringLiteral("Zapis wyboru do pliku"));
    OdczytWyboru = PopupMenu->addAction(QStringLiteral("Odczyt wyboru z pliku"));

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QToolButton* b : {IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn})
        middle->addWidget(b);
    middle->addSpacing(12);
    for (QToolButton* b : {PrzedzialBtn, WzorzecBtn, KodBtn, ZaznBtn})
        middle->addWidget(b);
    middle->addStretch();
    auto* grid = new QGridLayout;
    grid->addWidget(SrcLabel, 0, 0);
    grid->addWidget(DstLabel, 0, 2);
    grid->addWidget(SrcList, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(DstList, 1, 2);
    grid->addWidget(SpeedButton1, 2, 0);
    grid->addWidget(SpeedButton2, 2, 2);
    auto* side = new QVBoxLayout;
    side->addWidget(SymboleGroup);
    side->addWidget(OpisGroup);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(grid);
    top->addLayout(side);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(buttons);

    connect(IncludeBtn, &QToolButton::clicked, this, [this] { IncludeBtnClick(); });
    connect(IncAllBtn, &QToolButton::clicked, this, [this] { IncAllBtnClick(); });
    connect(ExcludeBtn, &QToolButton::clicked, this, [this] { ExcludeBtnClick(); });
    connect(ExAllBtn, &QToolButton::clicked, this, [this] { ExAllBtnClick(); });
    connect(PrzedzialBtn, &QToolButton::clicked, this, [this] { PrzedzialBtnClick(); });
    connect(WzorzecBtn, &QToolButton::clicked, this, [this] { WzorzecBtnClick(); });
    connect(KodBtn, &QToolButton::clicked, this, [this] { KodBtnClick(); });
    connect(ZaznBtn, &QToolButton::clicked, this, [this] { ZaznBtnClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(ZapisWyboru, &QAction::triggered, this, [this] { ZapisWyboruClick(); });
    connect(OdczytWyboru, &QAction::triggered, this, [this] { OdczytWyboruClick(); });
    // A double click runs the same handler as the arrow button, so it acts on the whole selection
    // and not on a row passed by the signal.
    connect(SrcList, &QListView::doubleClicked, this, [this] { IncludeBtnClick(); });
    connect(DstList, &QListView::doubleClicked, this, [this] { ExcludeBtnClick(); });
    connect(CodeConvRB, &QRadioButton::toggled, this, [this] { CodeConvRBClick(); });
    connect(DodajOpisCB, &QComboBox::currentIndexChanged, this, [this] { DodajOpisCBChange(); });
    connect(PickCodeBtn, &QToolButton::clicked, this, [this] { PickCodeBtnClick(); });
    connect(OpcjeBtn, &QPushButton::clicked, this, [this] { OpcjeBtnClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The initial radio button and description were set before the signals were connected, so both
    // handlers run once by hand to bring the dependent fields into line.
    CodeConvRBClick();
    DodajOpisCBChange();
    PrepareDialog(this);
}

// Refilling here rather than in the constructor matters because the dialog is kept between uses
// while the map may change.
void TPntToPntDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// Shows the save and load menu over either list. popup returns at once and the chosen action
// arrives later through its triggered signal; returning true keeps the view from handling the
// event as well.
bool TPntToPntDlg::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == SrcList->viewport() || watched == DstList->viewport()) && event->type() == QEvent::ContextMenu) {
        PopupMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Sets the dialog up for the current value of symbole. Choices reads the flag again at OK, so
// changing it while the dialog is open would leave the title and the symbol group out of step with
// what is made.
void TPntToPntDlg::FormActivate()
{
    setWindowTitle(symbole ? QStringLiteral("Zamiana na symbole") : QStringLiteral("Dodanie numerów do punktów swobodnych"));
    SymboleGroup->setVisible(symbole);
    // Emptied first, so that a cancelled showing does not report the objects of an earlier OK.
    Made = TPointsToSymbolsResult();
    Lists.Fill();
    ListsChanged(nullptr, -1);
}

// Collects every control whatever the mode: SymbolCode is filled even when ByPointCode is set, and
// Text and Leader even when their fields are hidden. Which of them count is left to the receiver.
TPointsToSymbols TPntToPntDlg::Choices() const
{
    TPointsToSymbols how;
    how.Symbols = symbole;
    how.ByPointCode = NormConvRB->isChecked();
    how.SymbolCode = CodeEd->currentText();
    // A combo box with no current entry reports -1, which the clamp turns into 0, the \"------\"
    // entry.
    how.Description = TPointDescription(std::clamp(DodajOpisCB->currentIndex(), 0, 5));
    how.Text = Opis->text();
    how.Leader = OdnosnikCB->isChecked();
    return how;
}

// Makes the objects before accept, so Made is complete when the modal call returns to the opener.
// The old selection is dropped first; clearing it after PointsToSymbols would also take away the
// new descriptions.
void TPntToPntDlg::OKBtnClick()
{
    // The selection goes through the main window, which also greys the
    // commands that need one; the new descriptions become the selection.
    if (MainForm)
        MainForm->UnselectObjects();
    Made = PointsToSymbols(Lists.Chosen(), Choices());
    if (MainForm) {
        // With no description made there is nothing new to select, so the selection commands are
        // not switched on.
        if (!Made.Descriptions.empty())
            MainForm->SthSelected(true);
        MainForm->UpdateModifiedPanel();
    }
    accept();
}

// Code entry is usable only while a single symbol number applies to all the points.
void TPntToPntDlg::CodeConvRBClick()
{
    const bool byNumber = CodeConvRB->isChecked();
    CodeEd->setEnabled(byNumber);
    PickCodeBtn->setEnabled(byNumber);
    QPalette p = CodeEd->palette();
    // setColor without a colour group covers the active, inactive and disabled states together, so
    // grey must be set for the disabled field and black put back on return.
    p.setColor(QPalette::Text, byNumber ? Qt::black : Qt::gray);
    CodeEd->setPalette(p);
}

// Shows only the fields the chosen description needs: the text for the free description, the
// leader box for any entry after the first. Index 0 hides both, and hidden fields keep their
// values for the next time.
void TPntToPntDlg::DodajOpisCBChange()
{
    const int i = DodajOpisCB->currentIndex();
    const bool text = i == int(TPointDescription::Text);
    OpisLabel->setVisible(text);
    Opis->setVisible(text);
    OdnosnikCB->setVisible(i > 0);
}

// An empty result leaves the present code alone. Only the edit text is set, which is enough
// because Choices reads currentText and not the index.
void TPntToPntDlg::PickCodeBtnClick()
{
    const QString code = PickSymbolType(CodeEd->currentText());
    if (!code.isEmpty())
        CodeEd->setEditText(code);
}

// Finds the options page by its caption, so the lookup does not depend on the order of the tabs.
// If no caption matches, page stays -1.
void TPntToPntDlg::OpcjeBtnClick()
{
    TEnvDlg& env = EnvDlg();
    int page = -1;
    for (int i = 0; i < env.TabbedNotebook->count(); ++i)
        if (env.TabbedNotebook->tabText(i).remove(QLatin1Char('&')) == QStringLiteral("Teksty"))
            page = i;
    TEnvDlg::Execute(this, page);
}

// Qt returns the selected indexes in no promised order. Rows picked as 7, 2, 5 come back as 2, 5,
// 7, and the callers rely on front() being the topmost one.
std::vector<int> TPntToPntDlg::SelectedRows(QListView* List) const
{
    std::vector<int> rows;
    for (const QModelIndex& i : List->selectionModel()->selectedIndexes())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Brings the views up to date after any change of the lists. Left is the list that lost entries;
// null means that only the contents and arrows are refreshed and the focus stays where it is.
void TPntToPntDlg::ListsChanged(QListView* Left, int FirstRow)
{
    // The reset also drops the selection, so callers must read the selected rows before they
    // change the lists.
    srcModel_->Reset();
    dstModel_->Reset();
    const bool src = !Lists.SrcList.empty(), dst = !Lists.DstList.empty();
    IncludeBtn->setEnabled(src);
    IncAllBtn->setEnabled(src);
    ExcludeBtn->setEnabled(dst);
    ExAllBtn->setEnabled(dst);
    if (!Left)
        return;
    Left->setFocus();
    const int n = Left->model()->rowCount();
    if (n == 0)
        return;
    // Selects the row that moved up into the gap, so repeated clicks walk down the list. With 10
    // rows, moving rows 3 and 4 leaves 8 and selects row 3; moving rows 8 and 9 also leaves 8,
    // where row 8 no longer exists, so row 7 is taken.
    const int row = FirstRow >= 0 && FirstRow < n ? FirstRow : n - 1;
    Left->selectionModel()->setCurrentIndex(Left->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

// With nothing selected the click does nothing, which also guards the call of front() below.
void TPntToPntDlg::IncludeBtnClick()
{
    const std::vector<int> rows = SelectedRows(SrcList);
    if (rows.empty())
        return;
    Lists.Include(rows);
    ListsChanged(SrcList, rows.front());
}

// Row 0 is only a wish here: if the source list ends up empty, ListsChanged gives it the focus and
// selects nothing.
void TPntToPntDlg::IncAllBtnClick()
{
    Lists.IncludeAll();
    ListsChanged(SrcList, 0);
}

// Mirror of IncludeBtnClick: the focus stays on the chosen list, the one that loses entries.
void TPntToPntDlg::ExcludeBtnClick()
{
    const std::vector<int> rows = SelectedRows(DstList);
    if (rows.empty())
        return;
    Lists.Exclude(rows);
    ListsChanged(DstList, rows.front());
}

void TPntToPntDlg::ExAllBtnClick()
{
    Lists.ExcludeAll();
    ListsChanged(DstList, 0);
}

// Offers the last range as the starting text. Cancel or an empty answer leaves both the lists and
// the remembered range untouched.
void TPntToPntDlg::PrzedzialBtnClick()
{
    QString answer = Lists.LastRange;
    if (!Prompt().InputQuery(QStringLiteral("Wybór punktów od do"),
                             QStringLiteral("Podaj przedział np: 1 10,30 60 lub 2,7,35"), answer)
        || answer.isEmpty())
        return;
    Lists.LastRange = answer;
    Lists.SelectRange(answer, true);
    ListsChanged(SrcList, 0);
}

// Same course as the range, but the answer is kept in LastPattern, so each prompt offers its own
// last text.
void TPntToPntDlg::WzorzecBtnClick()
{
    QString answer = Lists.LastPattern;
    if (!Prompt().InputQuery(QStringLiteral("Wybór punktów wg. wzorca"), QStringLiteral("Podaj wzorzec np: 12* lub *a"),
                             answer)
        || answer.isEmpty())
        return;
    Lists.LastPattern = answer;
    Lists.SelectPattern(answer);
    ListsChanged(SrcList, 0);
}

// The code has its own remembered answer in LastCode, apart from the number pattern.
void TPntToPntDlg::KodBtnClick()
{
    QString answer = Lists.LastCode;
    if (!Prompt().InputQuery(QStringLiteral("Wybór punktów wg. kodu punktu"),
                             QStringLiteral("Podaj kod (lub wzorzec z *)"), answer)
        || answer.isEmpty())
        return;
    Lists.LastCode = answer;
    Lists.SelectCode(answer);
    ListsChanged(SrcList, 0);
}

void TPntToPntDlg::ZaznBtnClick()
{
    AppendMarkedInMapOrder(Lists);
    ListsChanged(SrcList, 0);
}

// Sorting is done in place and row numbers then stand for other entries, so the old selection is
// dropped and no new row is chosen.
void TPntToPntDlg::SpeedButton1Click()
{
    TPointChooser::Sort(Lists.SrcList);
    ListsChanged(nullptr, -1);
}

// The order in which the points were chosen is lost, since the chosen list itself is rearranged.
void TPntToPntDlg::SpeedButton2Click()
{
    TPointChooser::Sort(Lists.DstList);
    ListsChanged(nullptr, -1);
}

// Cancelling the file dialog ends the command silently; a failed write shows the file name with
// the reason the chooser gave.
void TPntToPntDlg::ZapisWyboruClick()
{
    TFileDialog& d = ExportDlg();
    if (!d.Execute())
        return;
    QString error;
    if (!Lists.SaveSelection(d.FileName, error))
        ShowError(QStringLiteral("Błąd zapisu pliku ") + d.FileName + QStringLiteral(": ") + error);
}

void TPntToPntDlg::OdczytWyboruClick()
{
    TFileDialog& d = ImportDialog();
    if (!d.Execute())
        return;
    QString error;
    if (!Lists.LoadSelection(d.FileName, error))
        ShowError(QStringLiteral("Błąd odczytu pliku ") + d.FileName + QStringLiteral(": ") + error);
    // Runs after a failed load too, so the views match whatever the lists hold by then.
    ListsChanged(nullptr, -1);
}

// Creates the dialog on the first call, with the main window of that moment as parent. Later calls
// return the same object with its settings.
TPntToPntDlg& PntToPntDlg()
{
    if (!g_pntToPntDlg)
        g_pntToPntDlg = std::make_unique<TPntToPntDlg>(MainForm);
    return *g_pntToPntDlg;
}

// Deleting the dialog also takes it off its parent's list of children. A later PntToPntDlg() would
// build a new one with default settings.
void FreePntToPntDlg()
{
    g_pntToPntDlg.reset();
}
