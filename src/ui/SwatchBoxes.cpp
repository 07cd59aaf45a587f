/*
 * Draws the items of combo boxes that show pictures: a swatch followed by its text, or a line
 * type's preview alone. Both delegates read the image from the item's SwatchRole data and manage
 * without one. FillLineCombo fills a box from LineTypes and pairs each type with the entry of
 * LineTypeBitmaps at the same position.
 */
#include "ui/SwatchBoxes.h"

#include "document/Globals.h"
#include "document/Tltlist.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

void TSwatchDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    painter->save();
    if (opt.state & QStyle::State_Selected)
        painter->fillRect(opt.rect, opt.palette.highlight());
    else
        painter->fillRect(opt.rect, opt.palette.base());
    int x = opt.rect.left();
    const QImage img = index.data(SwatchRole).value<QImage>();
    if (!img.isNull()) {
        painter->drawImage(QPoint(opt.rect.left() + 1, opt.rect.top() + 1), img);
        // One pixel is left before the image and five after it: an image 20 wide in an item
        // starting at 0 covers 1 to 20, and its text begins at 26.
        x = opt.rect.left() + img.width() + 6;
    }
    painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRect(x, opt.rect.top(), opt.rect.right() - x, opt.rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize TSwatchDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    const QImage img = index.data(SwatchRole).value<QImage>();
    s.setHeight(std::max(s.height(), img.height() + 2));
    s.setWidth(s.width() + img.width() + 6);
    return s;
}

void TLinePreviewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QImage img = index.data(SwatchRole).value<QImage>();
    painter->save();
    painter->fillRect(option.rect, option.palette.base());
    if (!img.isNull())
        painter->drawImage(option.rect.topLeft(), img, QRect(0, 0, option.rect.width(), option.rect.height()));
    if (option.state & QStyle::State_Selected) {
        painter->setPen(option.palette.color(QPalette::Highlight));
        // A one-pixel outline reaches a pixel past its rectangle's width and height, so the
        // rectangle is shrunk to keep it inside the item.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

QSize TLinePreviewDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    (void)option;
    const QImage img = index.data(SwatchRole).value<QImage>();
    return img.isNull() ? QSize(100, 14) : img.size();
}

void FillLineCombo(QComboBox* Box, bool SelectFirst)
{
    Box->clear();
    // Refilling keeps the delegate: each new one would stay a child of the box until the box is
    // destroyed.
    if (!qobject_cast<TLinePreviewDelegate*>(Box->itemDelegate()))
        Box->setItemDelegate(new TLinePreviewDelegate(Box));
    if (!LineTypes)
        return;
    int i = 0;
    for (const T_Line_Type* type : *LineTypes) {
        Box->addItem(QString::number(type->Code));
        if (i < LineTypeBitmaps.size())
            Box->setItemData(i, LineTypeBitmaps.at(i), SwatchRole);
        ++i;
    }
    // Qt selects the first item added to an empty box, so having none selected must be set after
    // the loop.
    Box->setCurrentIndex(SelectFirst ? 0 : -1);
}
