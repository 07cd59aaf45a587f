#pragma once
// How the boxes of the layer panel draw their items: the colour and width
// boxes a swatch followed by the item's text, the line-style box the line
// type's preview alone. The swatch or preview is the item's
// SwatchRole data (a QImage).
#include "ui/SwatchBoxes.h"

#include <QStyledItemDelegate>

// The layer number behind an item of LayerCombo (none for "0").
constexpr int LayerNumberRole = Qt::UserRole + 2;

class QComboBox;

// The line types of LineTypes by code, each with its preview; item 0
// selected or none.
void FillLineCombo(QComboBox* Box, bool SelectFirst);

class TLinePreviewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
