/*
 * Asks for the corners of a rectangle in four text fields. Nothing is checked here: the caller
 * reads the raw texts after OK and does the parsing and the range test itself.
 */
#include "geodesy/points/window/DlgPrzesiewanie.h"

#include "ui/MapWindow.h"
#include "ui/PrepareDialog.h"
#include "ui/buttons/DialogButtons.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

std::unique_ptr<TDlgPrzesiewanie> g_dlgPrzesiewanie;

} // namespace

TDlgPrzesiewanie::TDlgPrzesiewanie(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgPrzesiewanie"));
    setWindowTitle(QStringLiteral("Przesiewanie punktów prostokątem"));
    auto* grid = new QGridLayout;
    // Each logical column takes two grid columns, label then field. Y2 at row 1, column 1 gets its
    // label in grid column 2 and its field in 3.
    const auto edit = [&](int row, int column, const char* name, const QString& label) {
        auto* e = new QLineEdit(QStringLiteral("0"), this);
        e->setObjectName(QLatin1String(name));
        auto* l = new QLabel(label, this);
        l->setBuddy(e);
        grid->addWidget(l, row, column * 2);
        grid->addWidget(e, row, column * 2 + 1);
        return e;
    };
    X1 = edit(0, 0, "X1", QStringLiteral("Xmin"));
    Y1 = edit(0, 1, "Y1", QStringLiteral("Ymin"));
    X2 = edit(1, 0, "X2", QStringLiteral("Xmax"));
    Y2 = edit(1, 1, "Y2", QStringLiteral("Ymax"));
    const TOkCancel okCancel = OkCancelButtons(this);
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    auto* root = new QVBoxLayout(this);
    root->addLayout(grid);
    root->addLayout(okCancel.Row);
    PrepareDialog(this);
}

TDlgPrzesiewanie& DlgPrzesiewanie()
{
    if (!g_dlgPrzesiewanie)
        g_dlgPrzesiewanie = std::make_unique<TDlgPrzesiewanie>(MainForm);
    return *g_dlgPrzesiewanie;
}

// Has to run before the main window, the dialog's parent, is destroyed, since that would delete
// the dialog as well.
void FreeDlgPrzesiewanie()
{
    g_dlgPrzesiewanie.reset();
}
