/*
 * Ends every way of choosing a point table folder in one place: a list row, the file dialog, a new
 * table and a recent entry all call Choose, which stores the path in Chosen, records it in the
 * settings and accepts the dialog. FillList produces the rows by walking the folders below the
 * typed root and keeping those HoldsPointTable accepts. Each showing clears Chosen and walks the
 * disk again, so Chosen is to be read after the dialog returns Accepted. One shared instance is
 * built on first request and keeps the typed folder and the last search text until it is freed.
 */
#include "geodesy/points/window/ObjectListDlg.h"

#include "document/tables/Zentrix.h"
#include "geodesy/points/ZentrixTable.h"
#include "platform/AppPaths.h"
#include "platform/UserPrompt.h"
#include "ui/ModalDialog.h"
#include "ui/PrepareDialog.h"
#include "ui/RecentFiles.h"
#include "ui/WindowHelpers.h"
#include "ui/buttons/DialogButtons.h"

#include <QAction>
#include <QBoxLayout>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Owns the dialog, which has no parent widget; it has to be released through FreeObjectListDlg
// while the QApplication still exists.
std::unique_ptr<TObjectListDlg> g_objectListDlg;

// Objects lie a few levels below the Zentrix folder; the walk stops there
// so that a folder aimed at a whole disk does not hang the dialog.
constexpr int MaxDepth = 4;
// Counted over the whole walk, because the depth limit alone does not bound a wide tree.
constexpr int MaxFolders = 20000;

// ClearRecentClick removes this whole group, so any other setting stored under it would go too.
const QString RecentGroup = QStringLiteral("ZentrixObjects");

// Tests a folder before its subfolders, so a parent precedes its children in Out. Depth is 0 for
// the root; with MaxDepth 4 the folder root/a/b/c/d is still tested, but nothing below it. Visited
// is one counter shared by all the recursive calls.
void FindObjects(const QString& Dir, int Depth, QStringList& Out, int& Visited)
{
    // The 20000th folder is still tested, the next is not. The calls left over return here at
    // once, and what was found so far stays in Out.
    if (++Visited > MaxFolders)
        return;
    // A match does not end the descent, so objects nested inside another object are listed as
    // well.
    if (HoldsPointTable(Dir))
        Out << QDir::cleanPath(Dir);
    if (Depth >= MaxDepth)
        return;
    QDir d(Dir);
    // Leaving out symbolic links keeps the walk from going round in a circle or out of the tree.
    // Siblings come in name order regardless of case.
    const QStringList subs = d.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QString& s : subs)
        FindObjects(d.filePath(s), Depth + 1, Out, Visited);
}

} // namespace

TObjectListDlg::TObjectListDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ObjectListDlg"));
    setWindowTitle(QStringLiteral("Lista Obiektów"));
    MenuBar = new QMenuBar(this);
    RecentMenu = MenuBar->addMenu(QStringLiteral("Ostatnio używane"));

    ZentrixDirEd = new QLineEdit(this);
    DirBtn = NamedToolButton(this, "DirBtn", QStringLiteral("..."));
    DirList = new QListWidget(this);
    DirList->setMinimumSize(380, 240);
    OpenDlgBtn = NamedButton(this, "OpenDlgBtn", QStringLiteral("Otwórz przy pomocy dialogu"));
    NewTableBtn = NamedButton(this, "NewTableBtn", QStringLiteral("Utwórz nową tabelę punktów w bieżącym katalogu"));
    SearchBtn = NamedButton(this, "SearchBtn", QStringLiteral("Szukaj obiektu"));
    const TOkCancel okCancel =
        OkCancelButtons(this, {.Place = TButtonsPlace::Bottom, .OnOk = [this] { OKBtnClick(); }});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;

    auto* dirRow = new QHBoxLayout;
    dirRow->addWidget(new QLabel(QStringLiteral("Katalog Zentrix:"), this));
    dirRow->addWidget(ZentrixDirEd, 1);
    dirRow->addWidget(DirBtn);
    // The layout returned with OK and Cancel is reused: the three commands are inserted ahead of
    // both, and body then takes the layout over.
    QBoxLayout* side = okCancel.Row;
    side->insertWidget(0, OpenDlgBtn);
    side->insertWidget(1, NewTableBtn);
    side->insertWidget(2, SearchBtn);
    auto* body = new QHBoxLayout;
    body->addWidget(DirList, 1);
    body->addLayout(side);
    auto* root = new QVBoxLayout(this);
    root->setMenuBar(MenuBar);
    root->addLayout(dirRow);
    root->addLayout(body);

    ZentrixDirEd->setText(ZentrixDirectory());
    // editingFinished comes on Enter or loss of focus, so the disk is not walked for every typed
    // letter.
    connect(ZentrixDirEd, &QLineEdit::editingFinished, this, [this] { FillList(); });
    connect(DirBtn, &QToolButton::clicked, this, [this] { DirBtnClick(); });
    connect(OpenDlgBtn, &QPushButton::clicked, this, [this] { OpenDlgBtnClick(); });
    connect(NewTableBtn, &QPushButton::clicked, this, [this] { NewTableBtnClick(); });
    connect(SearchBtn, &QPushButton::clicked, this, [this] { SearchBtnClick(); });
    connect(DirList, &QListWidget::itemDoubleClicked, this, [this] { OKBtnClick(); });
    // NoteRecent changes only the settings, so the menu is rebuilt from them whenever it opens.
    connect(RecentMenu, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });
    // Also gives ClearRecent and CopyName their first actions; until this call both are null.
    FillRecentMenu();
    PrepareDialog(this);
}

void TObjectListDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Without this a cancelled showing would leave the folder of the previous one in Chosen.
    Chosen.clear();
    FillList();
}

void TObjectListDlg::FillList()
{
    // Cleared before the folder check, so a root that is empty or does not exist leaves an empty
    // list rather than old rows.
    DirList->clear();
    QStringList found;
    int visited = 0;
    const QString root = AppPaths::NormalizeSeparators(ZentrixDirEd->text());
    if (!root.isEmpty() && QFileInfo(root).isDir())
        FindObjects(root, 0, found, visited);
    DirList->addItems(found);
    // A current row lets OK work at once; OKBtnClick treats a missing current item as nothing
    // found.
    if (DirList->count() > 0)
        DirList->setCurrentRow(0);
}

// The selected object's folder, or the typed root when no row is current. Both the new table and
// the clipboard command act on it.
QString TObjectListDlg::CurrentFolder() const
{
    if (const QListWidgetItem* item = DirList->currentItem())
        return item->text();
    return AppPaths::NormalizeSeparators(ZentrixDirEd->text());
}

void TObjectListDlg::DirBtnClick()
{
    QString dir = ZentrixDirEd->text();
    if (!Prompt().ChooseFolder(QStringLiteral("Katalog Zentrix:"), dir))
        return;
    ZentrixDirEd->setText(dir);
    // setText does not emit editingFinished, so the list has to be refilled here.
    FillList();
}

void TObjectListDlg::Choose(const QString& Dir)
{
    // Cleaned before it is recorded, so that NoteRecent compares like with like: D:/a/../b and
    // D:/b become the same entry.
    Chosen = QDir::cleanPath(Dir);
    NoteRecent(Chosen);
    // Something was found after all: the panel no longer says otherwise.
    if (saidNothingFound_)
        SetHintPanelText(QString());
    saidNothingFound_ = false;
    // Comes last, because the code that showed the dialog reads Chosen as soon as it returns.
    accept();
}

void TObjectListDlg::OpenDlgBtnClick()
{
    // The name is given in three spellings because file filters can be case-sensitive, depending
    // on the platform.
    const QString file = Prompt().OpenFileName(QStringLiteral("Otwórz przy pomocy dialogu"),
                                               QStringLiteral("points.db (points.db POINTS.DB Points.db);;*.db (*.db *.DB)"),
                                               AppPaths::NormalizeSeparators(ZentrixDirEd->text()));
    if (file.isEmpty())
        return;
    const QString dir = QFileInfo(file).absolutePath();
    // The second filter admits any .db file, and only the file's folder is used, so that folder
    // must prove to hold a point table.
    if (!HoldsPointTable(dir)) {
        ShowError(QStringLiteral("W katalogu ") + dir + QStringLiteral(" nie ma tabeli punktów"));
        return;
    }
    Choose(dir);
}

void TObjectListDlg::NewTableBtnClick()
{
    const QString dir = CurrentFolder();
    QString error;
    // A failure leaves the dialog open with its list unchanged, so another folder can be tried.
    if (!CreatePointTable(dir, error)) {
        ShowError(error);
        return;
    }
    Choose(dir);
}

void TObjectListDlg::SearchBtnClick()
{
    QString name = lastSearch_;
    if (!Prompt().InputQuery(QStringLiteral("Szukaj obiektu"), QStringLiteral("Nazwa obiektu (lub wzorzec z *)"), name)
        || name.isEmpty())
        return;
    lastSearch_ = name;
    // A plain name is searched as a part: "dom" becomes "*dom*". A name with * or ? is used as
    // typed.
    const QString pattern = name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')) ? name
                                                                                                : QLatin1Char('*') + name + QLatin1Char('*');
    // The unanchored conversion lets a pattern match anywhere in the name, so "ab*" also finds
    // "xab1".
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern, QRegularExpression::UnanchoredWildcardConversion),
                                QRegularExpression::CaseInsensitiveOption);
    // Starts after the current row and wraps, so repeating a search steps through the matches.
    // With 5 rows and row 3 current the order is 4, 0, 1, 2, 3. With no current row (-1) it starts
    // at 0, and an empty list never reaches the modulo.
    const int from = DirList->currentRow() + 1;
    for (int k = 0; k < DirList->count(); ++k) {
        const int row = (from + k) % DirList->count();
        // Only the last part of the path is compared, so the names of parent folders do not match.
        if (re.match(QFileInfo(DirList->item(row)->text()).fileName()).hasMatch()) {
            DirList->setCurrentRow(row);
            return;
        }
    }
    ShowMessage(QStringLiteral("Nie znaleziono obiektu ") + name);
}

void TObjectListDlg::OKBtnClick()
{
    const QListWidgetItem* item = DirList->currentItem();
    if (!item) {
        // The dialog stays open for another folder or a table of its own.
        SetHintPanelText(QStringLiteral("Nie znaleziono obiektów (katalogów z tabelą punktów) w katalogu ")
                         + AppPaths::NormalizeSeparators(ZentrixDirEd->text()));
        // Marks the hint as this dialog's own, so that Choose clears the panel only when this text
        // was put there.
        saidNothingFound_ = true;
        return;
    }
    Choose(item->text());
}

QStringList TObjectListDlg::Recent()
{
    QSettings settings(TMRUManager::StorageFile(), QSettings::IniFormat);
    QStringList list = settings.value(RecentGroup + QStringLiteral("/Folders")).toStringList();
    // Empty entries would become blank menu items that choose an empty path.
    list.removeAll(QString());
    return list.mid(0, RecentCount);
}

// Moves the folder to the front: noting C in A, B, C gives C, A, B. A new folder in a full list
// makes 26 entries, and the cut to RecentCount drops the oldest.
void TObjectListDlg::NoteRecent(const QString& Dir)
{
    QStringList list = Recent();
    list.removeAll(Dir);
    list.prepend(Dir);
    QSettings settings(TMRUManager::StorageFile(), QSettings::IniFormat);
    settings.setValue(RecentGroup + QStringLiteral("/Folders"), list.mid(0, RecentCount));
}

void TObjectListDlg::ClearRecentClick()
{
    QSettings settings(TMRUManager::StorageFile(), QSettings::IniFormat);
    settings.remove(RecentGroup);
    FillRecentMenu();
}

void TObjectListDlg::CopyNameClick()
{
    QGuiApplication::clipboard()->setText(QDir::toNativeSeparators(CurrentFolder()));
}

void TObjectListDlg::FillRecentMenu()
{
    // clear() deletes the actions the menu owns, so ClearRecent and CopyName are valid only until
    // the next fill and are assigned anew below.
    RecentMenu->clear();
    for (const QString& dir : Recent()) {
        QAction* a = RecentMenu->addAction(dir);
        // dir is captured by value, since the loop's reference ends with the temporary list.
        connect(a, &QAction::triggered, this, [this, dir] { Choose(dir); });
    }
    RecentMenu->addSeparator();
    ClearRecent = RecentMenu->addAction(QStringLiteral("Wyczyść listę"));
    connect(ClearRecent, &QAction::triggered, this, [this] { ClearRecentClick(); });
    CopyName = RecentMenu->addAction(QStringLiteral("Nazwa katalogu do schowka"));
    connect(CopyName, &QAction::triggered, this, [this] { CopyNameClick(); });
}

TObjectListDlg& ObjectListDlg()
{
    if (!g_objectListDlg)
        g_objectListDlg = std::make_unique<TObjectListDlg>();
    return *g_objectListDlg;
}

void FreeObjectListDlg()
{
    g_objectListDlg.reset();
}

void SelectPointTableDir(QString& Dir)
{
    TObjectListDlg& d = ObjectListDlg();
    Dir = ShowModal(d) == QDialog::Accepted ? d.Chosen : QString();
}
