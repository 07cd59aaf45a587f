#pragma once
// "Lista Obiektów": the chooser of a Zentrix object, a folder holding a
// point table. It lists the folders below the Zentrix folder that hold
// one, opens one through a file dialog, makes a new empty table, finds an
// object by name and keeps the 25 folders used last in the user's
// settings.
#include <QDialog>
#include <QStringList>

class QAction;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolButton;

class TObjectListDlg : public QDialog {
    Q_OBJECT
public:
    explicit TObjectListDlg(QWidget* parent = nullptr);

    static constexpr int RecentCount = 25;

    QLineEdit* ZentrixDirEd = nullptr; // "Katalog Zentrix:"
    QToolButton* DirBtn = nullptr;
    QListWidget* DirList = nullptr;
    QPushButton* OpenDlgBtn = nullptr; // "Otwórz przy pomocy dialogu"
    QPushButton* NewTableBtn = nullptr; // "Utwórz nową tabelę punktów w bieżącym katalogu"
    QPushButton* SearchBtn = nullptr; // "Szukaj obiektu"
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QMenuBar* MenuBar = nullptr;
    QMenu* RecentMenu = nullptr; // "Ostatnio używane"
    QAction* ClearRecent = nullptr; // "Wyczyść listę"
    QAction* CopyName = nullptr;    // "Nazwa katalogu do schowka"

    // The folder chosen by the last showing; empty when none.
    QString Chosen;

    // Lists the objects below the folder of ZentrixDirEd.
    void FillList();
    void DirBtnClick();
    void OpenDlgBtnClick();
    void NewTableBtnClick();
    void SearchBtnClick();
    void OKBtnClick();
    void ClearRecentClick();
    void CopyNameClick();
    // The list of folders used last, newest first.
    static QStringList Recent();
    static void NoteRecent(const QString& Dir);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Choose(const QString& Dir);
    void FillRecentMenu();
    QString CurrentFolder() const;
    QString lastSearch_;
    // The hint panel says that OK found no object in the list.
    bool saidNothingFound_ = false;
};

TObjectListDlg& ObjectListDlg();
void FreeObjectListDlg();

// Shows the chooser modally: Dir becomes the chosen table folder, empty
// when nothing was chosen.
void SelectPointTableDir(QString& Dir);
