#include "formats/geomap/window/DlgGeomapCd.h"

#include "platform/Color.h"
#include "ui/PrepareDialog.h"
#include "ui/buttons/DialogButtons.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

class TMissingCodeDelegate : public QStyledItemDelegate {
public:
    TMissingCodeDelegate(const TDlgRecodeLines& Dialog, QObject* parent)
        : QStyledItemDelegate(parent)
        , dialog_(Dialog)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QColor fill = dialog_.StringGridRecodeLinesDrawCell(index.row(), index.column());
        if (fill.isValid())
            painter->fillRect(option.rect, fill);
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    const TDlgRecodeLines& dialog_;
};

TDlgRecodeLines* RecodeLinesInstance = nullptr;

} // namespace

TDlgRecodeLines::TDlgRecodeLines(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgRecodeLines"));
    setWindowTitle(QStringLiteral("Tabela przekodowania linii"));
    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QVBoxLayout;
    ChangeCode = new QCheckBox(QStringLiteral("Zmień kod dla inii zamkniętych (5xxx) l <-> otwartych (4xxx)"), this);
    ChangeCode->setObjectName(QStringLiteral("ChangeCode"));
    SkipEmpty = new QCheckBox(QStringLiteral("Gdy brak kodu GeoMap pomiń linię"), this);
    SkipEmpty->setObjectName(QStringLiteral("SkipEmpty"));
    boxes->addWidget(ChangeCode);
    boxes->addWidget(SkipEmpty);
    const TOkCancel okCancel = OkCancelButtons(
        this, {.Ok = QStringLiteral("&OK"), .Cancel = QStringLiteral("&Anuluj"), .Place = TButtonsPlace::Across});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    okCancel.Row->insertLayout(0, boxes);
    layout->addLayout(okCancel.Row);
    StringGridRecodeLines = new QTableWidget(1, 4, this);
    StringGridRecodeLines->setObjectName(QStringLiteral("StringGridRecodeLines"));
    StringGridRecodeLines->verticalHeader()->hide();
    const int widths[] = {123, 64, 64, 64};
    for (int c = 0; c < 4; ++c)
        StringGridRecodeLines->setColumnWidth(c, widths[c]);
    StringGridRecodeLines->setItemDelegate(new TMissingCodeDelegate(*this, StringGridRecodeLines));
    layout->addWidget(StringGridRecodeLines);
    resize(360, 320);
    PrepareDialog(this);
}

QColor TDlgRecodeLines::StringGridRecodeLinesDrawCell(int Row, int Column) const
{
    const int last = StringGridRecodeLines->columnCount() - 1;
    if (Column != last)
        return QColor();
    const QTableWidgetItem* item = StringGridRecodeLines->item(Row, Column);
    if (item && !item->text().isEmpty())
        return QColor();
    return ToQColor(TColor(255));
}

TDlgRecodeLines& DlgRecodeLines()
{
    if (!RecodeLinesInstance)
        RecodeLinesInstance = new TDlgRecodeLines;
    return *RecodeLinesInstance;
}

void FreeDlgRecodeLines()
{
    delete RecodeLinesInstance;
    RecodeLinesInstance = nullptr;
}
