// The layer panel of the main window: the active layer box and the colour,
// line-style and width boxes that keep the active drawing attributes, and
// the commands that make the layer of the selection active.
#include "document/Globals.h"
#include "document/Tlayer.h"
#include "document/Tltlist.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "platform/UserPrompt.h"
#include "ui/dialogs/LineEditDlg.h"
#include "ui/dialogs/LineTypesDlg.h"
#include "ui/Main.h"
#include "ui/SwatchBoxes.h"
#include "ui/WindowHelpers.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QPainter>

namespace {

// The layer number behind an item of LayerCombo (none for "0").
constexpr int LayerNumberRole = Qt::UserRole + 2;

} // namespace

// Cuts the sub-layer suffix that ValidateLayers appends. The match must have a character before
// it, since the cut starts at the space: in "Drogi podw.12" the marker is at 6, so ten characters
// from 5 go and "Drogi" stays. Ten covers the six of " podw." and up to four digits.
QString TMainForm::ExtractLayerText(const QString& w)
{
    const int p = w.indexOf(QLatin1String("podw."));
    if (p >= 1)
        return QString(w).remove(p - 1, 10);
    return w;
}

QString TMainForm::ActiveLayerName() const
{
    return ExtractLayerText(LayerCombo->currentText());
}

// Rebuilds the layer box from MapLayers and then applies the chosen item through LayerComboChange.
// Item 0 is the fixed "0" entry, so it stays current when no layer in the list has the number
// ActiveLayer.
void TMainForm::ValidateLayers(bool CleanList)
{
    (void)CleanList;
    LayerCombo->clear();
    LayerCombo->addItem(QStringLiteral("0"));
    LayerCombo->setCurrentIndex(0);
    // The index the next item will get, so n - 1 is the last item added. If the active layer is
    // the third and hidden after two shown ones, n is 3 and item 2, the second layer, becomes
    // current.
    int n = 1;
    if (MapLayers) {
        for (const T_Layer* layer : *MapLayers) {
            if (layer->Showed()) {
                QString text = layer->Name;
                if (layer->SubLayer != 0)
                    text += QStringLiteral(" podw.") + QString::number(layer->SubLayer);
                LayerCombo->addItem(text, QVariant());
                // The number goes with the item because the text cannot be relied on to identify a
                // layer; LayerComboChange looks the layer up by it.
                LayerCombo->setItemData(n, layer->Number, LayerNumberRole);
                ++n;
            }
            // A hidden active layer gives way to the shown one before it.
            if (layer->Number == ActiveLayer)
                LayerCombo->setCurrentIndex(n - 1);
        }
    }
    LayerComboChange();
    ModifiedPanel->setText(MapModified ? QStringLiteral("Zmodyfikowany") : QString());
}

// Makes the layer of the current item active and takes over its colour, line code and width,
// moving the three attribute boxes to match.
void TMainForm::LayerComboChange()
{
    const int item = LayerCombo->currentIndex();
    // Covers both the "0" entry and the index -1 of a box without a current item; each resets the
    // attributes to the defaults.
    if (item <= 0) {
        ActiveLayer = 0;
        ActiveColor = 0;
        ActiveLineCode = 0;
        ActiveWidth = LineWidths[0];
        ColorCb->setCurrentIndex(0);
        LineCb->setCurrentIndex(0);
        WidthCb->setCurrentIndex(0);
        return;
    }
    const QVariant number = LayerCombo->itemData(item, LayerNumberRole);
    const T_Layer* layer = MapLayers && number.isValid() ? MapLayers->FindNumber(number.toUInt()) : nullptr;
    // An item without a number, or whose layer is no longer in the list, leaves the active
    // attributes as they were.
    if (!layer)
        return;
    ActiveLayer = layer->Number;
    ActiveColor = layer->Color;
    // The last palette index stands when the loop below finds no equal colour.
    ColorCb->setCurrentIndex(PaletteCount - 1);
    for (int i = 0; i < PaletteCount && i < ColorCb->count(); ++i) {
        if (PaletteColors[std::size_t(i)] == ActiveColor) {
            ColorCb->setCurrentIndex(i);
            break;
        }
    }
    ActiveLineCode = layer->LineCode;
    for (int i = 0; i < LineCb->count(); ++i) {
        bool ok = false;
        // The ok flag keeps an item whose text is not a number from matching code 0, which toInt
        // also returns on failure.
        if (LineCb->itemText(i).toInt(&ok) == ActiveLineCode && ok)
            LineCb->setCurrentIndex(i);
    }
    ActiveWidth = layer->Width;
    for (int i = 0; i < LineWidthCount && i < WidthCb->count(); ++i) {
        if (LineWidths[std::size_t(i)] == ActiveWidth) {
            WidthCb->setCurrentIndex(i);
            break;
        }
    }
}

// Takes the active colour from the box that changed. The last item opens the colour dialog,
// starting from the present colour, and cancelling it keeps that colour; the other items index the
// palette directly.
void TMainForm::ColorCbChange(QComboBox* Sender)
{
    QComboBox* box = Sender ? Sender : ColorCb;
    const int item = box->currentIndex();
    if (item < 0)
        return;
    if (item == box->count() - 1) {
        const QColor c = QColorDialog::getColor(ToQColor(ActiveColor), this);
        if (c.isValid()) {
            ActiveColor = FromQColor(c);
            // The box keeps the colour chosen for its free entry.
            box->setProperty("Tag", QVariant::fromValue<uint>(ActiveColor));
        }
    } else if (item < PaletteCount) {
        ActiveColor = PaletteColors[std::size_t(item)];
    }
}

void TMainForm::LineCbChange()
{
    ActiveLineCode = LineCb->currentText().toInt();
}

void TMainForm::PickCodeBtnClick()
{
    // The dialog's answer is used as an index into LineCb; one outside the box changes nothing.
    const int index = LineTypesDlg().Execute(LineCb->currentIndex());
    if (index < 0 || index >= LineCb->count())
        return;
    LineCb->setCurrentIndex(index);
    // Read here as well, because setCurrentIndex signals no change when the picked item is already
    // current.
    ActiveLineCode = LineCb->currentText().toInt();
}

void TMainForm::WidthCbChange()
{
    const int item = WidthCb->currentIndex();
    if (item >= 0 && item < LineWidthCount)
        ActiveWidth = LineWidths[std::size_t(item)];
}

namespace {

// The layer of the first selected object, nullptr when nothing is selected
// or its layer does not exist.
T_Layer* SelectionLayer()
{
    if (!MapObjects)
        return nullptr;
    for (T_Node* node : *MapObjects) {
        if (node->Selected)
            return LayerByNumber(node->LayerNumber);
    }
    return nullptr;
}

// Selects the first layer item of that base name; false when none shows it.
bool SelectLayerItem(QComboBox* combo, const QString& name)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (TMainForm::ExtractLayerText(combo->itemText(i)) == name) {
            combo->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

} // namespace

// Asks before it switches to the layer of the selection and reports when the box has no item for
// it. UstawPopupMnClick does the same switch without a question or a message.
void TMainForm::InfoBtnClick()
{
    const T_Layer* layer = SelectionLayer();
    if (!layer)
        return;
    if (!ConfirmYesNo(QStringLiteral("Wybrany element leży na warstwie: ") + layer->Name + QLatin1Char('\n')
                      + QStringLiteral("włączyć ją ?")))
        return;
    // SelectLayerItem only moves the box; LayerComboChange then carries the choice into the active
    // attributes.
    if (SelectLayerItem(LayerCombo, layer->Name))
        LayerComboChange();
    else
        ShowError(QStringLiteral("Ta warstwa jest ukryta"));
}

void TMainForm::UstawPopupMnClick()
{
    const T_Layer* layer = SelectionLayer();
    if (layer && SelectLayerItem(LayerCombo, layer->Name))
        LayerComboChange();
}

// Refills the line boxes after the line types change; the dialog's box is included only when
// LineEditDlgLineBox returns one.
void TMainForm::ValidateLines()
{
    if (LineTypes)
        LineTypes->FillBitmaps();
    FillLineCombo(LineCb, true);
    if (QComboBox* box = LineEditDlgLineBox())
        FillLineCombo(box, false);
}
