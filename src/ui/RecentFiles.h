#pragma once
// The recent-files list of the File menu: the maps last opened or saved
// under a name, newest first, kept in the user's settings (section "menu")
// and listed at the end of the File menu as "1 name", "2 name", ...
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;

class TMRUManager : public QObject {
    Q_OBJECT
public:
    static constexpr int Capacity = 10;

    // Entries go to the end of Menu; choosing one calls OnClick.
    TMRUManager(QMenu* Menu, QObject* parent = nullptr);
    ~TMRUManager() override;

    // The file that keeps the list (a QSettings INI file in the user's
    // configuration folder).
    static QString StorageFile();

    const QStringList& Items() const { return items_; }
    // Puts the name first, made absolute (removing an earlier entry of it),
    // and stores the list.
    void Add(const QString& FileName);
    void Remove(const QString& FileName);
    // Reads the stored list and rebuilds the menu entries.
    void Load();

    std::function<void(const QString& RecentName)> OnClick;

private:
    void Store() const;
    void RebuildMenu();

    QMenu* menu_;
    QStringList items_;
    QList<QAction*> actions_;
};
