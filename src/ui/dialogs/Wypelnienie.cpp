/*
 * Builds one dialog on demand and hands the same instance to each caller until it is freed. The
 * constructor lays out two spacing fields, a code field with a picker button beside it, and the
 * OK/Cancel row. What the user typed stays in the fields from one call of DlgWypelnienie to the
 * next, and is lost with FreeDlgWypelnienie.
 */
#include "ui/dialogs/Wypelnienie.h"

#include "ui/PrepareDialog.h"
#include "ui/dialogs/SymbolTypesDlg.h"
#include "ui/buttons/DialogButtons.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {
// Sole owner: the dialog is made without a Qt parent, so no window deletes it. A widget must not
// outlive QApplication, so FreeDlgWypelnienie has to run before the application object goes.
std::unique_ptr<TDlgWypelnienie> g_dlgWypelnienie;
}

TDlgWypelnienie::TDlgWypelnienie(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgWypelnienie"));
    setWindowTitle(QStringLiteral("Wypełnienie symbolem"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Rozmieszczenie symboli:"), this));
    auto* form = new QFormLayout;
    rpoz = new QLineEdit(this);
    rpoz->setObjectName(QStringLiteral("rpoz"));
    rpion = new QLineEdit(this);
    rpion->setObjectName(QStringLiteral("rpion"));
    code = new QLineEdit(this);
    code->setObjectName(QStringLiteral("code"));
    SpeedButton1 = NamedToolButton(this, "SpeedButton1", QStringLiteral("..."), QStringLiteral("Wybierz kod"));
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(code, 1);
    codeRow->addWidget(SpeedButton1);
    form->addRow(QStringLiteral("Odstęp poziomy (m):"), rpoz);
    form->addRow(QStringLiteral("Odstęp pionowy (m):"), rpion);
    form->addRow(QStringLiteral("Kod symbolu:"), codeRow);
    v->addLayout(form);
    const TOkCancel okCancel = OkCancelButtons(this, {.Cancel = QStringLiteral("&Anuluj")});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    v->addLayout(okCancel.Row);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    PrepareDialog(this);
}

void TDlgWypelnienie::SpeedButton1Click()
{
    const QString chosen = PickSymbolType(code->text());
    // An empty result leaves the typed code as it was.
    if (!chosen.isEmpty())
        code->setText(chosen);
}

// The reference is good only until FreeDlgWypelnienie; a call after that builds a new dialog with
// empty fields.
TDlgWypelnienie& DlgWypelnienie()
{
    if (!g_dlgWypelnienie)
        g_dlgWypelnienie = std::make_unique<TDlgWypelnienie>();
    return *g_dlgWypelnienie;
}

void FreeDlgWypelnienie()
{
    g_dlgWypelnienie.reset();
}
