#include "ui/SwatchBoxes.h"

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
