#include "ui/FileDialog.h"

#include "platform/PolishCount.h"
#include "platform/UserPrompt.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

namespace {

// The columns of the toolkit's file list.
enum { kNameColumn, kSizeColumn, kTypeColumn, kDateColumn, kColumns };

const QLocale& Polish()
{
    static const QLocale polish(QLocale::Polish, QLocale::Poland);
    return polish;
}

// A file's size as the list shows it: bytes counted with the noun's
// Polish form, larger sizes in binary units.
QString SizeText(qint64 Bytes)
{
    if (Bytes < 1024)
        return PolishCount(Bytes, QStringLiteral("bajt"), QStringLiteral("bajty"), QStringLiteral("bajtów"));
    return Polish().formattedDataSize(Bytes);
}

// The toolkit's file list with its sizes, dates and folder types said in
// Polish. Sorting still goes by the files' own sizes and times.
class TPolishFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& Index, int Role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (Role != Qt::DisplayRole || !files || !Index.isValid())
            return QIdentityProxyModel::data(Index, Role);
        const QModelIndex at = mapToSource(Index);
        switch (Index.column()) {
        case kSizeColumn:
            return files->isDir(at) ? QString() : SizeText(files->size(at));
        case kTypeColumn:
            if (files->isDir(at))
                return QStringLiteral("Katalog");
            break;
        case kDateColumn: {
            const QDateTime time = files->lastModified(at);
            return time.isValid() ? Polish().toString(time, QLocale::ShortFormat) : QString();
        }
        default:
            break;
        }
        return QIdentityProxyModel::data(Index, Role);
    }
};

// Widens the list's columns to what they show and their titles, never
// narrowing what the user or the last use left, then widens the dialog
// until every column is in view (within its screen).
void FitColumns(QFileDialog& Dialog)
{
    auto* tree = Dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree || !tree->model())
        return;
    QHeaderView* header = tree->header();
    const QAbstractItemView* view = tree;
    for (int column = kSizeColumn; column < kColumns && column < header->count(); ++column) {
        const int wanted = std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column));
        if (header->sectionSize(column) < wanted)
            header->resizeSection(column, wanted);
    }
    if (!Dialog.isVisible())
        return;
    // Room for a vertical scroll bar, so a longer folder keeps them in view.
    const int bar = tree->verticalScrollBar()->isVisible()
                        ? 0
                        : tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
    const int missing = header->length() + bar - tree->viewport()->width();
    if (missing <= 0)
        return;
    int width = Dialog.width() + missing;
    if (const QScreen* screen = Dialog.screen())
        width = std::min(width, screen->availableGeometry().width());
    if (width > Dialog.width())
        Dialog.resize(width, Dialog.height());
}

// Fits the columns when the dialog is first shown, its parts laid out.
class TFitOnShow : public QObject {
public:
    explicit TFitOnShow(QFileDialog& Dialog) : QObject(&Dialog), dialog_(Dialog) {}

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched == &dialog_ && Event->type() == QEvent::Show)
            FitColumns(dialog_);
        return false;
    }

private:
    QFileDialog& dialog_;
};

} // namespace

TFileDialog::TFileDialog(TKind Kind0, const QString& Filter0) : Kind(Kind0), Filter(Filter0)
{
}

QStringList DialogFilters(const QString& Filter)
{
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        // The toolkit reads the patterns from the text's last brackets: the
        // label's own brackets give way to them, shown once.
        QString label = parts.at(i).trimmed();
        if (label.endsWith(QLatin1Char(')'))) {
            const qsizetype open = label.lastIndexOf(QLatin1Char('('));
            if (open > 0)
                label = label.left(open).trimmed();
        }
        out << label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

QString OverwriteQuestion(const QString& FileName)
{
    return QStringLiteral("Plik %1 już istnieje.\nCzy chcesz go zastąpić?").arg(FileName);
}

bool TFileDialog::Execute()
{
    UserPrompt::FileDialogRequest request;
    request.caption = !Title.isEmpty() ? Title
                      : Kind == fdOpen ? QStringLiteral("Otwórz")
                                       : QStringLiteral("Zapisz jako");
    request.filters = DialogFilters(Filter);
    request.filterIndex = FilterIndex;
    request.dir = InitialDir.isEmpty() && !FileName.isEmpty() ? QFileInfo(FileName).absolutePath() : InitialDir;
    request.fileName = FileName;
    for (;;) {
        QString name = Kind == fdOpen ? Prompt().OpenFileDialog(request) : Prompt().SaveFileDialog(request);
        if (name.isEmpty())
            return false;
        if (!DefaultExt.isEmpty() && QFileInfo(name).suffix().isEmpty() && !name.endsWith(QLatin1Char('.')))
            name += QLatin1Char('.') + DefaultExt;
        if (Kind == fdSave && OverwritePrompt && QFileInfo::exists(name)
            && !Prompt().AskYesNo(OverwriteQuestion(name))) {
            request.fileName = name;
            continue;
        }
        FileName = name;
        FilterIndex = request.filterIndex;
        return true;
    }
}

TFileDialog& ImportDialog()
{
    static TFileDialog dialog(TFileDialog::fdOpen,
                              QStringLiteral("Wszystkie pliki (*.*)|*.*|Pliki DXF (*.dxf)|*.dxf|"
                                             "Rastry (*.bmp,*.jpg,*.tif)|*.bmp;*.jpg;*.tif;*.tiff|"
                                             "Pliki JPEG (*.jpg)|*.jpg|Pliki tekstowe (*.txt)|*.txt|"
                                             "Pliki DGN (*.dgn)|*.dgn"));
    return dialog;
}

TFileDialog& ExportDlg()
{
    static TFileDialog dialog = [] {
        TFileDialog d(TFileDialog::fdSave, QStringLiteral("Wszystkie pliki (*.*)|*.*|Pliki DXF (*.dxf)|*.dxf|"
                                                          "Rastry (*.bmp)|*.bmp|Pliki DGN (*.dgn)|*.dgn"));
        d.OverwritePrompt = true;
        return d;
    }();
    return dialog;
}

void PrepareFileDialog(QFileDialog& Dialog)
{
    Dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    auto* files = Dialog.findChild<QFileSystemModel*>();
    auto* tree = Dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!files || !tree)
        return;
    // A new model resets the list's columns: the widths the toolkit chose
    // or the last use left are kept.
    const QByteArray columns = tree->header()->saveState();
    Dialog.setProxyModel(new TPolishFileList(&Dialog));
    tree->header()->restoreState(columns);
    QObject::connect(files, &QFileSystemModel::directoryLoaded, &Dialog, [&Dialog] { FitColumns(Dialog); });
    Dialog.installEventFilter(new TFitOnShow(Dialog));
}
