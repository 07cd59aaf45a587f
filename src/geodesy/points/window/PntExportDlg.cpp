/*
 * Connects the chooser's widgets with Chooser, which holds the lists themselves. Each command
 * changes Chooser first and then calls ListsChanged, so that the widgets follow. Dragging in the
 * chosen list is recognised in eventFilter from a press and a release, and ends in MoveChosen. The
 * single instance keeps Chooser between showings, and FormActivate refills it.
 */
#include "geodesy/points/window/PntExportDlg.h"

#include "ui/PrepareDialog.h"
#include "ui/buttons/DialogButtons.h"

#include <QGridLayout>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<TPntExportDlg> g_pntExportDlg;

} // namespace

TPntExportDlg::TPntExportDlg(QWidget* parent)
    : TPointChooserDlg(parent, false)
{
    setObjectName(QStringLiteral("PntExportDlg"));
    setWindowTitle(QStringLiteral("Wybór punktów"));
    MakeLists(QStringLiteral("Punkty swobodne:"), QStringLiteral("Wybrane punkty:"));
    // Mouse events of an item view arrive at its viewport, so the filter sits there and not on the
    // list.
    DstList->viewport()->installEventFilter(this);
    DstList->setContextMenuPolicy(Qt::DefaultContextMenu);

    MakeButtons(true);
    const TOkCancel okCancel = OkCancelButtons(this);
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;

    MakePopupMenu();

    auto* root = new QVBoxLayout(this);
    root->addLayout(MakeGrid());
    root->addLayout(okCancel.Row);

    ConnectChooser();
    connect(ZaznBtn, &QToolButton::clicked, this, [this] { ZaznBtnClick(); });
    PrepareDialog(this);
}

bool TPntExportDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DstList->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* e = static_cast<QMouseEvent*>(event);
            // Stays -1 for another button or a press beside the items, so the release that follows
            // moves nothing.
            dragRow_ = e->button() == Qt::LeftButton ? DstList->indexAt(e->position().toPoint()).row() : -1;
        } else if (event->type() == QEvent::MouseButtonRelease && dragRow_ >= 0) {
            const auto* e = static_cast<QMouseEvent*>(event);
            const QModelIndex at = DstList->indexAt(e->position().toPoint());
            // A release with no item under it counts as the end of the list: with 5 rows, a drag
            // from row 1 into the empty area gives MoveChosen(1, 4).
            const int to = at.isValid() ? at.row() : int(Chooser.DstList.size()) - 1;
            const int from = dragRow_;
            dragRow_ = -1;
            // Equal rows mean a plain click, which goes on to the list as usual.
            if (to != from) {
                MoveChosen(from, to);
                return true;
            }
        }
    }
    // The popup over the chosen list.
    return TPointChooserDlg::eventFilter(watched, event);
}

void TPntExportDlg::FormActivate()
{
    Chooser.Fill();
    ListsChanged(nullptr, -1);
}

void TPntExportDlg::ZaznBtnClick()
{
    Chooser.SelectMarked();
    ListsChanged(SrcList, 0);
}

void TPntExportDlg::MoveChosen(int From, int To)
{
    Chooser.MoveChosen(From, To);
    // Keeps the moved row selected. The inner max holds the upper bound at 0 for an empty list,
    // since std::clamp needs a low bound not above the high one; with 3 rows, To = 7 selects row
    // 2.
    ListsChanged(DstList, std::clamp(To, 0, std::max(0, int(Chooser.DstList.size()) - 1)));
}

TPntExportDlg& PntExportDlg()
{
    if (!g_pntExportDlg)
        g_pntExportDlg = std::make_unique<TPntExportDlg>();
    return *g_pntExportDlg;
}

void FreePntExportDlg()
{
    g_pntExportDlg.reset();
}
