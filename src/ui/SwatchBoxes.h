#pragma once
// The lists of the colour, width and line-style boxes: an item's swatch is
// its SwatchRole data (a QImage), drawn before its text, or in the
// line-style boxes the line type's preview alone; and the list that says
// when it is opened.
#include <QComboBox>
#include <QStyledItemDelegate>
#include <functional>

constexpr int SwatchRole = Qt::UserRole + 1;

class TSwatchDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A fixed list that says when it is opened.
class TDropDownCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override
    {
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
    }
};

// The line-style boxes draw an item as its line type's preview alone.
class TLinePreviewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The line types of LineTypes by code, each with its preview; item 0
// selected or none.
void FillLineCombo(QComboBox* Box, bool SelectFirst);
