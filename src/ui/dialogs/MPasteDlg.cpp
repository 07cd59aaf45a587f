/*
 * Asks how a merged map is to be inserted and then scales and moves the selected objects
 * accordingly. DoPaste measures the selected and the other objects, reads the numbers, and shifts
 * the selection so that its upper left corner lies at the origin. PlacePastedObjects then scales
 * the positions about that origin and moves them to the target, either directly or from the mouse
 * callback. X grows upwards and Y to the right, so an upper left corner is the largest X with the
 * smallest Y. The Selected flag marks what still has to be placed.
 */
#include "ui/dialogs/MPasteDlg.h"

#include "document/Globals.h"
#include "document/objects/TBlocks.h"
#include "document/Tltlist.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/render/View.h"
#include "ui/MapWindow.h"
#include "ui/FormTranslate.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"
#include "ui/buttons/DialogButtons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Without a viewport 500 stands in, so the label, the scale field and the scale factor agree on
// one number even then.
int CurrentScale()
{
    return MapViewport ? MapViewport->Scale : 500;
}

bool ReadReal(const QLineEdit* edit, double& value)
{
    return ReadTypedReal(edit->text(), value);
}

// Accepts whole numbers above zero only: an empty field, "1:500", "0" and "-5" all give false. The
// callers divide by the result, so zero must not pass.
bool ReadWhole(const QLineEdit* edit, int& value)
{
    bool ok = false;
    value = edit->text().trimmed().toInt(&ok);
    return ok && value > 0;
}

} // namespace

TMPasteDlg::TMPasteDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MPasteDlg"));
    setWindowTitle(QStringLiteral("Parametry wstawienia mapy"));
    auto* layout = new QVBoxLayout(this);

    auto* scale = new QGroupBox(QStringLiteral("Skala mapy wstawianej"), this);
    scale->setObjectName(QStringLiteral("ScaleGB"));
    auto* scaleRow = new QHBoxLayout(scale);
    DefaultScaleRB = new QRadioButton(QStringLiteral("Domyślna"), scale);
    DefaultScaleRB->setObjectName(QStringLiteral("DefaultScaleRB"));
    CustomScaleRB = new QRadioButton(QStringLiteral("1 :"), scale);
    CustomScaleRB->setObjectName(QStringLiteral("CustomScaleRB"));
    CustomScaleEd = new QLineEdit(scale);
    CustomScaleEd->setObjectName(QStringLiteral("CustomScaleEd"));
    DefaultScaleRB->setChecked(true);
    CustomScaleEd->setEnabled(false);
    scaleRow->addWidget(DefaultScaleRB);
    scaleRow->addWidget(CustomScaleRB);
    scaleRow->addWidget(CustomScaleEd);
    layout->addWidget(scale);

    InsertRB = new QGroupBox(QStringLiteral("Miejsce wstawienia"), this);
    InsertRB->setObjectName(QStringLiteral("InsertRB"));
    auto* places = new QVBoxLayout(InsertRB);
    InsertItems = new QButtonGroup(this);
    const QStringList items = {QStringLiteral("pokażę myszką"), QStringLiteral("bez zmiany wspolrzędnych"),
                               QStringLiteral("wpasuj lewe górne narożniki"),
                               QStringLiteral("wpasuj narożniki z przesunięciem:"),
                               QStringLiteral("wstaw lewy górny nar. w podane XY")};
    // The position in the list becomes the button id, and InsertRBClick and DoPaste compare
    // against these ids. Reordering the texts therefore means changing the numbers there too.
    for (int i = 0; i < items.size(); ++i) {
        auto* rb = new QRadioButton(items[i], InsertRB);
        InsertItems->addButton(rb, i);
        places->addWidget(rb);
    }
    InsertItems->button(0)->setChecked(true);
    layout->addWidget(InsertRB);

    TransGroup = new QGroupBox(this);
    TransGroup->setObjectName(QStringLiteral("TransGroup"));
    auto* trans = new QHBoxLayout(TransGroup);
    dxedit = new QLineEdit(QStringLiteral("0"), TransGroup);
    dxedit->setObjectName(QStringLiteral("dxedit"));
    dyedit = new QLineEdit(QStringLiteral("0"), TransGroup);
    dyedit->setObjectName(QStringLiteral("dyedit"));
    trans->addWidget(new QLabel(QStringLiteral("w pionie:"), TransGroup));
    trans->addWidget(dxedit);
    trans->addWidget(new QLabel(QStringLiteral("mm    w poziomie:"), TransGroup));
    trans->addWidget(dyedit);
    trans->addWidget(new QLabel(QStringLiteral("mm"), TransGroup));
    // Matches the initial choice 0: this group belongs to item 3 and XYGB to item 4, and
    // InsertRBClick shows them when their item is picked.
    TransGroup->setVisible(false);
    layout->addWidget(TransGroup);

    XYGB = new QGroupBox(this);
    XYGB->setObjectName(QStringLiteral("XYGB"));
    auto* xy = new QHBoxLayout(XYGB);
    XEdit = new QLineEdit(QStringLiteral("0"), XYGB);
    XEdit->setObjectName(QStringLiteral("XEdit"));
    YEdit = new QLineEdit(QStringLiteral("0"), XYGB);
    YEdit->setObjectName(QStringLiteral("YEdit"));
    xy->addWidget(new QLabel(QStringLiteral("X:"), XYGB));
    xy->addWidget(XEdit);
    xy->addWidget(new QLabel(QStringLiteral("Y:"), XYGB));
    xy->addWidget(YEdit);
    XYGB->setVisible(false);
    layout->addWidget(XYGB);

    SymboleRB = new QGroupBox(QStringLiteral("Tabelę symboli przyjąć z mapy:"), this);
    SymboleRB->setObjectName(QStringLiteral("SymboleRB"));
    auto* tables = new QHBoxLayout(SymboleRB);
    MainTableRb = new QRadioButton(QStringLiteral("głównej"), SymboleRB);
    InsertedTableRb = new QRadioButton(QStringLiteral("wstawianej"), SymboleRB);
    MainTableRb->setChecked(true);
    tables->addWidget(MainTableRb);
    tables->addWidget(InsertedTableRb);
    layout->addWidget(SymboleRB);

    Freeze = new QCheckBox(QStringLiteral("Zablokuj dla edycji wstawiane warstwy"), this);
    Freeze->setObjectName(QStringLiteral("Freeze"));
    layout->addWidget(Freeze);
    auto* prefixRow = new QHBoxLayout;
    AddPrefix = new QCheckBox(QStringLiteral("Dodaj prefix do wstawianych warstw:"), this);
    AddPrefix->setObjectName(QStringLiteral("AddPrefix"));
    Prefix = new QLineEdit(QStringLiteral("#"), this);
    Prefix->setObjectName(QStringLiteral("Prefix"));
    prefixRow->addWidget(AddPrefix);
    prefixRow->addWidget(Prefix);
    layout->addLayout(prefixRow);

    const TOkCancel okCancel =
        OkCancelButtons(this, {.Place = TButtonsPlace::Across, .OnOk = [this] { OKBtnClick(); }});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    layout->addLayout(okCancel.Row);

    connect(DefaultScaleRB, &QRadioButton::clicked, this, [this] { DefaultScaleRBClick(); });
    connect(CustomScaleRB, &QRadioButton::clicked, this, [this] { CustomScaleRBClick(); });
    connect(InsertItems, &QButtonGroup::idClicked, this, [this] { InsertRBClick(); });

    CustomScaleEd->setText(QString::number(CurrentScale()));
    // The texts only, without the Enter walk of PrepareDialog: Enter here
    // presses OK.
    TranslateForm(this);
}

int TMPasteDlg::InsertItemIndex() const
{
    return InsertItems->checkedId();
}

void TMPasteDlg::SetInsertItemIndex(int Index)
{
    if (QAbstractButton* b = InsertItems->button(Index))
        b->setChecked(true);
    // Checking a button from code does not raise idClicked, so the groups are brought into line
    // here. An index without a button leaves the choice as it was.
    InsertRBClick();
}

void TMPasteDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TMPasteDlg::FormActivate()
{
    // The map scale can differ from one showing to the next, so the label is renewed each time.
    // The number in CustomScaleEd is left alone.
    DefaultScaleRB->setText(QStringLiteral("Domyślna (1:%1)").arg(CurrentScale()));
}

void TMPasteDlg::CustomScaleRBClick()
{
    CustomScaleEd->setEnabled(true);
    QPalette pal = CustomScaleEd->palette();
    pal.setColor(QPalette::Text, Qt::black);
    CustomScaleEd->setPalette(pal);
}

// Only greys the field out; its number stays. DoPaste overwrites it with the current scale if this
// choice is still set.
void TMPasteDlg::DefaultScaleRBClick()
{
    CustomScaleEd->setEnabled(false);
    QPalette pal = CustomScaleEd->palette();
    pal.setColor(QPalette::Text, QColor(128, 128, 128));
    CustomScaleEd->setPalette(pal);
}

void TMPasteDlg::InsertRBClick()
{
    const int item = InsertItemIndex();
    TransGroup->setVisible(item == 3);
    XYGB->setVisible(item == 4);
}

void TMPasteDlg::OKBtnClick()
{
    // The choice governs the next merge, not the one just made.
    const bool inserted = InsertedTableRb->isChecked();
    // The flag is written for false as well, so choosing the main table cancels an earlier choice
    // of the inserted one. Lists that do not exist are skipped.
    if (SymbolTypes)
        SymbolTypes->OverrideCut = inserted;
    if (LineTypes)
        LineTypes->OverrideCut = inserted;
    if (MapBlocks)
        MapBlocks->OverrideCut = inserted;
    accept();
}

// Takes the selected objects as the inserted map and the rest as the existing one. False also when
// there is no object list.
bool TMPasteDlg::DoPaste()
{
    if (!MapObjects)
        return false;
    double sminx = 1e37, sminy = 1e37, smaxx = -1e37, smaxy = -1e37;
    double ominx = 1e37, ominy = 1e37, omaxx = -1e37, omaxy = -1e37;
    bool others = false;
    for (T_Node* node : *MapObjects) {
        if (node->Selected) {
            node->GetMax(sminx, sminy, smaxx, smaxy);
        } else {
            node->GetMax(ominx, ominy, omaxx, omaxy);
            others = true;
        }
    }
    // With nothing but the selection on the map, its own extent serves as the reference, so at
    // factor 1 fitting the corners puts it back where it was.
    if (!others) {
        ominx = sminx;
        ominy = sminy;
        omaxx = smaxx;
        omaxy = smaxy;
    }
    const int item = InsertItemIndex();
    // Keeping the coordinates only deselects and redraws. It returns before the fields are read,
    // so a bad number in one of them cannot stop it.
    if (item == 1) {
        for (T_Node* node : *MapObjects) {
            if (!node->Selected)
                continue;
            node->Selected = false;
            DrawOnScreen(*node, false);
        }
        SelectArrowTool();
        return true;
    }
    // Every number is read before anything moves.
    if (DefaultScaleRB->isChecked())
        CustomScaleEd->setText(QString::number(CurrentScale()));
    // With the default scale the field now holds the current one. It has to be written there
    // because PlacePastedObjects reads the scale from the field again.
    int c = 0;
    double dx = 0, dy = 0, x = 0, y = 0;
    // The offsets and the coordinates are checked only for the item that uses them, so a wrong
    // entry in a hidden group does not block the paste.
    if (!ReadWhole(CustomScaleEd, c) || (item == 3 && (!ReadReal(dxedit, dx) || !ReadReal(dyedit, dy)))
        || (item == 4 && (!ReadReal(XEdit, x) || !ReadReal(YEdit, y))))
        return false;
    // Brings the upper left corner to the origin, where scaling leaves it in place. A selection
    // with X 100 to 300 and Y 50 to 90 moves to X -200 to 0 and Y 0 to 40.
    for (T_Node* node : *MapObjects) {
        if (node->Selected)
            node->MoveBy(-smaxx, -sminy);
    }
    // An inserted map of 1:500 on a map of 1:1000 gives 1000 / 500 = 2. The cast keeps the
    // fraction when the inserted scale number is the larger one.
    const double f = double(CurrentScale()) / c;
    switch (item) {
    // The placing is left to the callback, which needs this dialog, its scale field and the
    // selection as they are now; they must last until it runs.
    case 0:
        // A rectangle of the pasted size follows the mouse; the click puts
        // the selection's upper left corner there.
        StartPlaceRectangle([this](double X, double Y, double, double) { PlacePastedObjects(X, Y); }, false,
                            (smaxx - sminx) * f, (smaxy - sminy) * f);
        break;
    case 2:
        PlacePastedObjects(omaxx, ominy);
        break;
    // The offsets are millimetres on the printed map: 20 mm at 1:500 is 20 / 1000 * 500 = 10 map
    // units. A positive dx goes up, a positive dy to the right.
    case 3:
        PlacePastedObjects(omaxx + dx / 1000 * CurrentScale(), ominy + dy / 1000 * CurrentScale());
        break;
    case 4:
        PlacePastedObjects(x, y);
        break;
    default:
        break;
    }
    return true;
}

// Expects the selection's upper left corner at the origin, as DoPaste leaves it; X and Y are where
// that corner goes. If the scale field no longer holds a valid number, nothing moves and the
// objects stay selected.
void TMPasteDlg::PlacePastedObjects(double X, double Y)
{
    int c = 0;
    if (!MapObjects || !ReadWhole(CustomScaleEd, c))
        return;
    const double f = double(CurrentScale()) / c;
    for (T_Node* node : *MapObjects) {
        if (!node->Selected)
            continue;
        // Scaling has to come before the move, or the target would be scaled too. With factor 2
        // and target (1000, 500), a node at (-200, 40) goes to (-400, 80) and then to (600, 580).
        node->X *= f;
        node->Y *= f;
        node->MoveBy(X, Y);
        node->PasteScale(f, X, Y);
        // Marks the object as placed, so a further call does not scale and move it again.
        node->Selected = false;
    }
    if (MainForm)
        MainForm->ValidateObjects();
    SelectArrowTool();
}
