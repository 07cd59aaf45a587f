// The file dialogs as the program shows them, for a user whose locale is
// not Polish.
#include "support/TestSupport.h"
#include "ui/FileDialog.h"
#include "ui/QtUserPrompt.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <functional>
#include <utime.h>

namespace {

class FileDialogPolish : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        locale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QLocale::setDefault(locale_);
        GlobalStateTest::TearDown();
    }
    QTranslator* translator = nullptr;

private:
    QLocale locale_;
};

// What an open dialog shows once its folder is listed.
struct TListed {
    bool seen = false;
    bool ownDialog = false;
    QStringList titles;
    QStringList rows; // name, size, type, date
    QStringList clipped; // columns narrower than their texts
    int length = 0;      // of all columns
    int room = 0;        // the list's width
};

TListed Look(QFileDialog& Dialog)
{
    TListed l;
    l.seen = true;
    l.ownDialog = Dialog.testOption(QFileDialog::DontUseNativeDialog);
    auto* tree = Dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree || !tree->model())
        return l;
    const QAbstractItemModel* m = tree->model();
    const QModelIndex root = tree->rootIndex();
    QHeaderView* header = tree->header();
    for (int c = 0; c < m->columnCount(root); ++c) {
        const QString title = m->headerData(c, Qt::Horizontal).toString();
        l.titles << title;
        const int wanted
            = std::max(static_cast<const QAbstractItemView*>(tree)->sizeHintForColumn(c), header->sectionSizeHint(c));
        if (header->sectionSize(c) < wanted)
            l.clipped << QStringLiteral("%1 %2 < %3").arg(title).arg(header->sectionSize(c)).arg(wanted);
    }
    for (int r = 0; r < m->rowCount(root); ++r) {
        QStringList row;
        for (int c = 0; c < m->columnCount(root); ++c)
            row << m->index(r, c, root).data().toString();
        l.rows << row.join(QStringLiteral(" | "));
    }
    l.rows.sort();
    l.length = header->length();
    l.room = tree->viewport()->width();
    return l;
}

// Runs Show, which opens a file dialog, and looks at the dialog until it
// lists the rows Expected (sorted) and shows every column whole, or the cap
// has passed; then cancels it. The toolkit lists a folder in a thread of
// its own and learns the files' types after their names.
TListed Listed(const std::function<void()>& Show, const QStringList& Expected)
{
    TListed listed;
    QDeadlineTimer cap(20000);
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        listed = Look(*dialog);
        if ((listed.rows == Expected && listed.clipped.isEmpty() && listed.length <= listed.room)
            || cap.hasExpired())
            dialog->reject();
    });
    timer.start();
    Show();
    return listed;
}

} // namespace

// The open, save and folder dialogs list sizes, types and dates in Polish
// under an English locale, and open wide enough for their columns.
TEST_F(FileDialogPolish, FileDialogPolishWhateverTheLocaleAndWideEnoughForItsColumns)
{
    translator = InstallToolkitTranslation();
    ASSERT_NE(translator, nullptr) << "qtbase_pl.qm of qt6-translations-l10n is missing";
    const QDir dir(home->File(QStringLiteral("mapy")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Operaty"))));
    const QDateTime time(QDate(2026, 12, 15), QTime(13, 29, 10));
    // Text of an extension nobody registered: the type comes from the
    // contents, as with a map.
    const struct {
        const char* name;
        int bytes;
        const char* size;
    } files[] = {
        {"a.tvd", 1, "1 bajt"},
        {"b.tvd", 3, "3 bajty"},
        {"c.tvd", 500, "500 bajtów"},
        {"d.tvd", 2048, "2,00 KiB"},
    };
    const QString folderRow = QStringLiteral("Operaty |  | Katalog | 15.12.2026 13:29");
    QStringList all{folderRow};
    for (const auto& f : files) {
        QFile file(dir.filePath(QLatin1String(f.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(f.bytes, 'a'));
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
        file.close();
        all << QStringLiteral("%1 | %2 | Zwykły dokument tekstowy | 15.12.2026 13:29")
                   .arg(QLatin1String(f.name), QString::fromUtf8(f.size));
    }
    const time_t stamp = time_t(time.toSecsSinceEpoch());
    const utimbuf times{stamp, stamp};
    ASSERT_EQ(::utime(QFile::encodeName(dir.filePath(QStringLiteral("Operaty"))).constData(), &times), 0);
    const QString filter = QStringLiteral("Mapy (*.tvd);;Wszystkie pliki (*.*)");
    QtUserPrompt p(nullptr);
    const struct {
        const char* how;
        std::function<void()> show;
        bool foldersOnly;
    } dialogs[] = {
        {"Otwórz", [&] { p.OpenFileName(QStringLiteral("Otwórz"), filter, dir.path()); }, false},
        {"Zapisz jako", [&] { p.SaveFileName(QStringLiteral("Zapisz jako"), filter, dir.path()); }, false},
        {"import",
         [&] {
             UserPrompt::FileDialogRequest r;
             r.caption = QStringLiteral("Import");
             r.filters = DialogFilters(QStringLiteral("Mapy (*.tvd)|*.tvd|Wszystkie pliki (*.*)|*.*"));
             r.dir = dir.path();
             p.OpenFileDialog(r);
         },
         false},
        {"katalog",
         [&] {
             QString folder = dir.path();
             p.ChooseFolder(QStringLiteral("Wybór katalogu"), folder);
         },
         true},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.how);
        QStringList expected = d.foldersOnly ? QStringList{folderRow} : all;
        expected.sort();
        const TListed l = Listed(d.show, expected);
        ASSERT_TRUE(l.seen) << "no file dialog was shown";
        EXPECT_TRUE(l.ownDialog);
        EXPECT_EQ(l.titles, (QStringList{"Nazwa", "Rozmiar", "Rodzaj", "Data modyfikacji"}));
        EXPECT_EQ(l.rows, expected);
        EXPECT_TRUE(l.clipped.isEmpty()) << l.clipped.join(QStringLiteral(", ")).toStdString();
        EXPECT_LE(l.length, l.room) << "the columns do not fit the list";
    }
    // The dialog's history went to the test's home, not the user's.
    EXPECT_TRUE(QFile::exists(home->File(QStringLiteral("xdg-config/QtProject.conf"))));
}
