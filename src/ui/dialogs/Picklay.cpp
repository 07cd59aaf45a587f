/*
 * Asks for a layer and hands back its number. Execute puts the default into the name field and
 * runs the modal loop, and showing the dialog rebuilds the list from MapLayers. ListLayerNumber
 * carries the choice between the handlers: a picked row sets it, an edit of the name puts it back
 * to -1, and Execute then looks the typed name up. Execute must set the default number before the
 * dialog is shown, because FormActivate reads it.
 */
#include "ui/dialogs/Picklay.h"

#include "document/Globals.h"
#include "document/Tlayer.h"
#include "platform/UserPrompt.h"
#include "ui/MapWindow.h"
#include "ui/ModalDialog.h"
#include "ui/PrepareDialog.h"
#include "ui/WindowHelpers.h"
#include "ui/buttons/DialogButtons.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {
// Has no parent widget, so FreePickLayerDlg has to destroy it while the QApplication still exists.
std::unique_ptr<TPickLayerDlg> g_pickLayerDlg;
// Each row keeps its layer number under this role, since the row's text shows only a name and a
// sub-layer.
constexpr int NumberRole = Qt::UserRole;
} // namespace

TPickLayerDlg::TPickLayerDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PickLayerDlg"));
    setWindowTitle(QStringLiteral("Wybór warstwy"));
    // CustomizeWindowHint drops the default title bar buttons, which leaves a title without a
    // close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    setFont(f);
    auto* h = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    Name = new QLineEdit(QStringLiteral("0"), this);
    Name->setObjectName(QStringLiteral("Name"));
    FindSB = NamedButton(this, "FindSB", QStringLiteral("?"));
    FindSB->setToolTip(QStringLiteral("Szukaj warstwy o podanej nazwie"));
    top->addWidget(Name, 1);
    top->addWidget(FindSB);
    left->addLayout(top);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    left->addWidget(List);
    h->addLayout(left, 1);
    const TOkCancel okCancel =
        OkCancelButtons(this, {.Cancel = QStringLiteral("&Anuluj"), .Place = TButtonsPlace::Top});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    QBoxLayout* right = okCancel.Row;
    AttrBox = new QGroupBox(this);
    AttrBox->setObjectName(QStringLiteral("AttrBox"));
    auto* ab = new QVBoxLayout(AttrBox);
    Attrib = new QCheckBox(AttrBox);
    Attrib->setObjectName(QStringLiteral("Attrib"));
    ab->addWidget(Attrib);
    ab->addWidget(new QLabel(QStringLiteral("Dostosuj\r\natrybuty\r\nobiektu do\r\nwarstwy").remove(QLatin1Char('\r')),
                             AttrBox));
    // Nothing in this class shows the box again; code that wants the Attrib answer has to show it.
    AttrBox->hide();
    right->insertWidget(right->indexOf(CancelBtn) + 1, AttrBox);
    h->addLayout(right);

    connect(List, &QListWidget::itemClicked, this, [this] { ListClick(); });
    // Fires for setText from code as well as for typing, which is why ListClick sets the number
    // after the name.
    connect(Name, &QLineEdit::textChanged, this, [this] { ListLayerNumber = -1; });
    connect(FindSB, &QPushButton::clicked, this, [this] { FindSBClick(); });
    PrepareDialog(this);
}

void TPickLayerDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TPickLayerDlg::FormActivate()
{
    // The dialog is reused, so rows and choice of the last showing are dropped first. Row 0 is the
    // fixed layer "0".
    List->clear();
    auto* zero = new QListWidgetItem(QStringLiteral("0"), List);
    zero->setData(NumberRole, 0u);
    ListLayerNumber = -1;
    if (!MapLayers)
        return;
    for (const T_Layer* l : *MapLayers) {
        QString text = l->Name;
        if (l->SubLayer != 0)
            text += QStringLiteral(" podw.") + QString::number(l->SubLayer);
        auto* item = new QListWidgetItem(text, List);
        item->setData(NumberRole, l->Number);
        // A default of 0 preselects nothing, and of several rows with the same number the first
        // wins. With default 7 and a layer 7 in the list, OK without an edit gives 7 and no name
        // lookup.
        if (DefaultLayerNumber != 0 && l->Number == DefaultLayerNumber && ListLayerNumber == -1) {
            List->setCurrentItem(item);
            ListLayerNumber = int(l->Number);
        }
    }
}

void TPickLayerDlg::ListClick()
{
    QListWidgetItem* item = List->currentItem();
    if (!item)
        return;
    // The name first: its change would otherwise undo the list's choice.
    Name->setText(LayerBaseName(item->text()));
    ListLayerNumber = int(item->data(NumberRole).toUInt());
}

void TPickLayerDlg::FindSBClick()
{
    QString text;
    if (!Prompt().InputQuery(QStringLiteral("Szukanie warstwy"), QStringLiteral("Podaj nazwę warstwy lub jej fragment"),
                             text))
        return;
    // Starts at 1 to pass over the fixed "0" row. The match is case-sensitive, and an empty search
    // text matches each row.
    for (int i = 1; i < List->count(); ++i) {
        QListWidgetItem* item = List->item(i);
        if (!item->text().contains(text))
            continue;
        List->setCurrentItem(item);
        if (!Prompt().AskYesNo(QStringLiteral("Znaleziono ") + item->text() + QStringLiteral(" szukać dalej?"))) {
            // Selecting a row from code emits no itemClicked, so the choice has to be taken over
            // here.
            ListClick();
            return;
        }
    }
    ShowMessage(QStringLiteral("Nie znaleziono"));
}

bool TPickLayerDlg::Execute(const QString& Default, unsigned DefaultNr, unsigned& LayerNumber)
{
    Name->setText(Default);
    DefaultLayerNumber = DefaultNr;
    if (ShowModal(*this) != QDialog::Accepted)
        return false;
    const QString name = Name->text();
    if (name.isEmpty())
        return false;
    // A number from the list is used as it is, because the name field holds only what
    // LayerBaseName left of the row's text.
    const int found = ListLayerNumber == -1 ? FindOrAddLayer(name, false, 0) : ListLayerNumber;
    if (found != -1) {
        LayerNumber = unsigned(found);
        return true;
    }
    // A refusal returns false and leaves LayerNumber as it was, like a cancelled dialog or an
    // empty name.
    if (!ConfirmYesNo(QStringLiteral("Warstwa") + QStringLiteral(" [") + name + QStringLiteral("] ") +
                      QStringLiteral("nie istnieje, utworzyć?")))
        return false;
    LayerNumber = unsigned(FindOrAddLayer(name, true, 0));
    if (MainForm)
        MainForm->ValidateLayers(true);
    return true;
}

TPickLayerDlg& PickLayerDlg()
{
    if (!g_pickLayerDlg)
        g_pickLayerDlg = std::make_unique<TPickLayerDlg>();
    return *g_pickLayerDlg;
}

void FreePickLayerDlg()
{
    g_pickLayerDlg.reset();
}
