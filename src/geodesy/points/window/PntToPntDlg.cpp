/*
 * Builds a dialog on the shared two-list chooser and turns its controls into one call of
 * PointsToSymbols. The constructor makes the pieces in a fixed order and connects them. Each
 * showing then passes through showEvent to FormActivate, which adapts the window to symbole and
 * refills Lists. OK hands Lists.Chosen() and Choices() to the computation, leaves the outcome in
 * Made and closes the dialog. The single instance stays in g_pntToPntDlg until FreePntToPntDlg
 * drops it.
 */
#include "geodesy/points/window/PntToPntDlg.h"

#include "document/Globals.h"
#include "document/Tstlist.h"
#include "ui/dialogs/Env_dlg.h"
#include "ui/MapWindow.h"
#include "ui/PrepareDialog.h"
#include "ui/dialogs/SymbolTypesDlg.h"
#include "ui/buttons/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<TPntToPntDlg> g_pntToPntDlg;

} // namespace

TPntToPntDlg::TPntToPntDlg(QWidget* parent)
    : TPointChooserDlg(parent, true)
{
    setObjectName(QStringLiteral("PntToPntDlg"));
    setWindowTitle(QStringLiteral("Zamiana na symbole"));
    Lists.ShownOnly = true;
    // The list models keep references into Lists, which MakeLists reaches through the virtual
    // ChooserLists(); the call therefore belongs in this constructor and not in the base one.
    MakeLists(QStringLiteral("Punkty swobodne:"), QStringLiteral("Wybrane punkty:"));
    // The base eventFilter compares against the viewports, so the filter goes on them rather than
    // on the list views; without it the save and read popup would not open.
    for (QListView* l : {SrcList, DstList})
        l->viewport()->installEventFilter(this);

    MakeButtons(true);

    SymboleGroup = new QGroupBox(QStringLiteral("Sposób zmiany"), this);
    SymboleGroup->setObjectName(QStringLiteral("SymboleGroup"));
    CodeConvRB = new QRadioButton(QStringLiteral("Na symbol nr:"), SymboleGroup);
    CodeConvRB->setObjectName(QStringLiteral("CodeConvRB"));
    CodeConvRB->setChecked(true);
    CodeEd = new QComboBox(SymboleGroup);
    CodeEd->setObjectName(QStringLiteral("CodeEd"));
    CodeEd->setEditable(true);
    CodeEd->setInsertPolicy(QComboBox::NoInsert);
    if (SymbolTypes) {
        for (const T_Symbol_Type* t : *SymbolTypes)
            CodeEd->addItem(t->Code);
    }
    // Adding the first item to an empty combo box makes that item current; -1 leaves the edit
    // field blank until a code is typed or picked.
    CodeEd->setCurrentIndex(-1);
    PickCodeBtn = MakeButton(SymboleGroup, "PickCodeBtn", QStringLiteral("..."), QStringLiteral("Tabela symboli"));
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
    // Choices() casts the positions 0 to 5 straight to TPointDescription, so an added or moved
    // entry has to keep matching that enumeration.
    DodajOpisCB->addItems({QStringLiteral("------"), QStringLiteral("Numer"), QStringLiteral("Wysokość H"),
                           QStringLiteral("Współrzędne XY"), QStringLiteral("Kod"), QStringLiteral("Dowolny opis")});
    DodajOpisCB->setCurrentIndex(0);
    OpisLabel = new QLabel(QStringLiteral("Tekst:"), OpisGroup);
    Opis = new QLineEdit(OpisGroup);
    Opis->setObjectName(QStringLiteral("Opis"));
    OpisLabel->setBuddy(Opis);
    OdnosnikCB = new QCheckBox(QStringLiteral("Na odnośniku"), OpisGroup);
    OdnosnikCB->setObjectName(QStringLiteral("OdnosnikCB"));
    OpcjeBtn = NamedButton(OpisGroup, "OpcjeBtn", QStringLiteral("O&pcje"));
    auto* opis = new QGridLayout(OpisGroup);
    opis->addWidget(DodajOpisCB, 0, 0, 1, 2);
    opis->addWidget(OpisLabel, 1, 0);
    opis->addWidget(Opis, 1, 1);
    opis->addWidget(OdnosnikCB, 2, 0, 1, 2);
    opis->addWidget(OpcjeBtn, 3, 0);

    const TOkCancel okCancel = OkCancelButtons(this, {.OnOk = [this] { OKBtnClick(); }});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;

    // Has to come before ConnectChooser(), which connects the two menu actions made here.
    MakePopupMenu();

    auto* side = new QVBoxLayout;
    side->addWidget(SymboleGroup);
    side->addWidget(OpisGroup);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(MakeGrid());
    top->addLayout(side);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(okCancel.Row);

    ConnectChooser();
    connect(ZaznBtn, &QToolButton::clicked, this, [this] { ZaznBtnClick(); });
    // The radio buttons exclude each other within their group, so checking NormConvRB toggles this
    // one too and a single connection covers both directions.
    connect(CodeConvRB, &QRadioButton::toggled, this, [this] { CodeConvRBClick(); });
    connect(DodajOpisCB, &QComboBox::currentIndexChanged, this, [this] { DodajOpisCBChange(); });
    connect(PickCodeBtn, &QToolButton::clicked, this, [this] { PickCodeBtnClick(); });
    connect(OpcjeBtn, &QPushButton::clicked, this, [this] { OpcjeBtnClick(); });
    // The first check mark and index were set before the connections existed, so both handlers run
    // once by hand to bring enabling and visibility into line.
    CodeConvRBClick();
    DodajOpisCBChange();
    PrepareDialog(this);
}

void TPntToPntDlg::FormActivate()
{
    setWindowTitle(symbole ? QStringLiteral("Zamiana na symbole") : QStringLiteral("Dodanie numerów do punktów swobodnych"));
    SymboleGroup->setVisible(symbole);
    // Cleared at each showing, so after a cancel the opener does not find the result of an earlier
    // OK.
    Made = TPointsToSymbolsResult();
    Lists.Fill();
    ListsChanged(nullptr, -1);
}

TPointsToSymbols TPntToPntDlg::Choices() const
{
    TPointsToSymbols how;
    how.Symbols = symbole;
    how.ByPointCode = NormConvRB->isChecked();
    how.SymbolCode = CodeEd->currentText();
    // With nothing selected the index is -1, which the clamp turns into 0, the "------" entry.
    how.Description = TPointDescription(std::clamp(DodajOpisCB->currentIndex(), 0, 5));
    how.Text = Opis->text();
    how.Leader = OdnosnikCB->isChecked();
    return how;
}

void TPntToPntDlg::OKBtnClick()
{
    // The selection goes through the main window, which also greys the
    // commands that need one; the new descriptions become the selection.
    if (MainForm)
        MainForm->UnselectObjects();
    Made = PointsToSymbols(Lists.Chosen(), Choices());
    if (MainForm) {
        if (!Made.Descriptions.empty())
            MainForm->SthSelected(true);
        MainForm->UpdateModifiedPanel();
    }
    accept();
}

void TPntToPntDlg::CodeConvRBClick()
{
    const bool byNumber = CodeConvRB->isChecked();
    CodeEd->setEnabled(byNumber);
    PickCodeBtn->setEnabled(byNumber);
    QPalette p = CodeEd->palette();
    p.setColor(QPalette::Text, byNumber ? Qt::black : Qt::gray);
    CodeEd->setPalette(p);
}

// Index 0 or -1 hides the leader box, 1 and above show it. Hidden fields keep their contents, and
// Choices() still copies them.
void TPntToPntDlg::DodajOpisCBChange()
{
    const int i = DodajOpisCB->currentIndex();
    const bool text = i == int(TPointDescription::Text);
    OpisLabel->setVisible(text);
    Opis->setVisible(text);
    OdnosnikCB->setVisible(i > 0);
}

void TPntToPntDlg::PickCodeBtnClick()
{
    const QString code = PickSymbolType(CodeEd->currentText());
    if (!code.isEmpty())
        CodeEd->setEditText(code);
}

void TPntToPntDlg::OpcjeBtnClick()
{
    TEnvDlg& env = EnvDlg();
    // Stays -1 when no tab carries the caption. The '&' shortcut marks are taken out of a copy of
    // each tab text, since they would spoil the comparison.
    int page = -1;
    for (int i = 0; i < env.TabbedNotebook->count(); ++i)
        if (env.TabbedNotebook->tabText(i).remove(QLatin1Char('&')) == QStringLiteral("Teksty"))
            page = i;
    TEnvDlg::Execute(this, page);
}

void TPntToPntDlg::ZaznBtnClick()
{
    AppendMarkedInMapOrder(Lists);
    ListsChanged(SrcList, 0);
}

TPntToPntDlg& PntToPntDlg()
{
    // The main window is the Qt parent while the unique_ptr owns the dialog as well, so
    // FreePntToPntDlg() has to run before that window is destroyed, or the dialog would be deleted
    // twice.
    if (!g_pntToPntDlg)
        g_pntToPntDlg = std::make_unique<TPntToPntDlg>(MainForm);
    return *g_pntToPntDlg;
}

void FreePntToPntDlg()
{
    g_pntToPntDlg.reset();
}
