/*
 * Lets the user pick how exported points are laid out and turns the choice into a format string
 * and a control string. The index of Typ drives everything: 0 and 1 stand for fixed layouts, 2
 * opens the group with the two editable boxes. TypChange shows or hides that group, and Layout
 * reads the result after the dialog closes. The single instance keeps the controls as they were
 * left.
 */
#include "geodesy/points/window/DlgExport.h"

#include "ui/PrepareDialog.h"
#include "ui/buttons/DialogButtons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

std::unique_ptr<TDlgExport> g_dlgExport;

// Builds a box that suggests entries but accepts any text. Adding items makes the first one
// current, so the index and text are cleared to start blank, a state Layout replaces with its
// defaults.
QComboBox* EditableCombo(QWidget* parent, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    c->setCurrentIndex(-1);
    c->setEditText(QString());
    c->setMinimumContentsLength(30);
    return c;
}

} // namespace

TDlgExport::TDlgExport(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgExport"));
    setWindowTitle(QStringLiteral("Format eksportu/wydruku"));
    Typ = new QComboBox(this);
    Typ->addItems({QStringLiteral("Nr X Y H"), QStringLiteral("Nr X Y"), QStringLiteral("Według specyfikacji")});
    Specyfikacja = new QGroupBox(QStringLiteral("Specyfikacja"), this);
    // The two boxes are not linked: picking a format does not change the order in Ctrl, so both
    // have to be set to suit each other.
    Fmt = EditableCombo(Specyfikacja,
                        {QStringLiteral("%12s %12s %12s %12s"), QStringLiteral("%12s %12s %12s"),
                         QStringLiteral("%12s %12s %12s %12s %12s"), QStringLiteral("%s,%s,%s,%s"),
                         QStringLiteral("%s,%s,%s"), QStringLiteral("|%12s|%12s|%12s|%12s|"),
                         QStringLiteral("|%12s|%12s|%12s|"), QStringLiteral("1111%s %12s %12s 80 T"),
                         QStringLiteral("%-5.5s       %10.10s  %10.10s     %9.9s"),
                         QStringLiteral("%12s %12s %12s %12s %12s 80 N"),
                         QStringLiteral("%12s %12s %12s %12s %12s 80 T")});
    Ctrl = EditableCombo(Specyfikacja, {QStringLiteral("nxyh"), QStringLiteral("nxy"), QStringLiteral("nyxh"),
                                        QStringLiteral("nyx"), QStringLiteral("nxyhk"), QStringLiteral("nxyxy")});
    auto* formatRows = new QFormLayout(Specyfikacja);
    formatRows->addRow(QStringLiteral("Format"), Fmt);
    formatRows->addRow(QStringLiteral("Kolejność"), Ctrl);

    const TOkCancel okCancel = OkCancelButtons(this);
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;

    auto* root = new QVBoxLayout(this);
    auto* typ = new QFormLayout;
    typ->addRow(QStringLiteral("Format eksportu"), Typ);
    root->addLayout(typ);
    root->addWidget(Specyfikacja);
    root->addLayout(okCancel.Row);

    connect(Typ, &QComboBox::currentIndexChanged, this, [this] { TypChange(); });
    // Typ took index 0 when its items were added, before the signal was connected, so the group is
    // hidden by this direct call.
    TypChange();
    PrepareDialog(this);
}

// Index 2 is the third entry of Typ. Layout tests the same number, so reordering the entries means
// changing both places.
void TDlgExport::TypChange()
{
    Specyfikacja->setVisible(Typ->currentIndex() == 2);
}

// In the fixed layouts each %s goes with one control letter: three with \"nxy\", four with
// \"nxyh\". The default branch serves index 0 and also -1, when nothing is current.
void TDlgExport::Layout(QString& Format, QString& Control) const
{
    switch (Typ->currentIndex()) {
    case 1:
        Format = QStringLiteral("%s %s %s");
        Control = QStringLiteral("nxy");
        break;
    case 2:
        Format = Fmt->currentText();
        Control = Ctrl->currentText();
        break;
    default:
        Format = QStringLiteral("%s %s %s %s");
        Control = QStringLiteral("nxyh");
        break;
    }
    // The two fallbacks work separately: a blank format with the order \"nyxh\" gives \"%s %s %s
    // %s\" and keeps \"nyxh\". A text of spaces is not empty and passes as it is.
    if (Format.isEmpty())
        Format = QStringLiteral("%s %s %s %s");
    if (Control.isEmpty())
        Control = QStringLiteral("nxyh");
}

// Created without a parent, so the pointer above is its sole owner.
TDlgExport& DlgExport()
{
    if (!g_dlgExport)
        g_dlgExport = std::make_unique<TDlgExport>();
    return *g_dlgExport;
}

void FreeDlgExport()
{
    g_dlgExport.reset();
}
