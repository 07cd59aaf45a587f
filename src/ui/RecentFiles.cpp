/*
 * Keeps a list of recently used file names, newest first, in an INI file and as numbered menu
 * entries. Load fills items_ from the file, while Add and Remove change it, store it and rebuild
 * the menu from it. Choosing an entry only passes its name to OnClick; the order changes when Add
 * is called.
 */
#include "ui/RecentFiles.h"

#include "platform/AppPaths.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

TMRUManager::TMRUManager(QMenu* Menu, QObject* parent) : QObject(parent), menu_(Menu)
{
}

TMRUManager::~TMRUManager() = default;

QString TMRUManager::StorageFile()
{
    return QDir(AppPaths::SharedConfigDir()).filePath(QStringLiteral("tervanda/tvdview.ini"));
}

void TMRUManager::Load()
{
    QSettings settings(StorageFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("menu"));
    // A missing, negative or unreadable count reads nothing, and one that is too large stops at
    // Capacity.
    const int count = std::clamp(settings.value(QStringLiteral("Count"), 0).toInt(), 0, Capacity);
    items_.clear();
    for (int i = 0; i < count; ++i) {
        const QString name = settings.value(QStringLiteral("Item%1").arg(i)).toString();
        if (!name.isEmpty() && !items_.contains(name))
            items_.append(name);
    }
    settings.endGroup();
    RebuildMenu();
}

void TMRUManager::Store() const
{
    QSettings settings(StorageFile(), QSettings::IniFormat);
    // The whole group goes first: after shrinking from 5 names to 4, the old Item4 would otherwise
    // stay in the file.
    settings.remove(QStringLiteral("menu"));
    settings.beginGroup(QStringLiteral("menu"));
    settings.setValue(QStringLiteral("Count"), int(items_.size()));
    for (int i = 0; i < items_.size(); ++i)
        settings.setValue(QStringLiteral("Item%1").arg(i), items_[i]);
    settings.endGroup();
    settings.sync();
}

void TMRUManager::Add(const QString& FileName0)
{
    if (FileName0.isEmpty())
        return;
    // A name relative to the folder the program was started in would open
    // another file, or none, once the folder changed.
    const QString FileName = QFileInfo(FileName0).absoluteFilePath();
    // Removing before prepending moves a known name to the front instead of doubling it: A, B, C
    // becomes C, A, B when C is added.
    items_.removeAll(FileName);
    items_.prepend(FileName);
    while (items_.size() > Capacity)
        items_.removeLast();
    Store();
    RebuildMenu();
}

void TMRUManager::Remove(const QString& FileName)
{
    // The name must equal the stored absolute one exactly.
    if (items_.removeAll(FileName) == 0)
        return;
    Store();
    RebuildMenu();
}

void TMRUManager::RebuildMenu()
{
    // Only the actions made here are deleted; the menu's other entries stay.
    for (QAction* a : actions_) {
        if (menu_)
            menu_->removeAction(a);
        delete a;
    }
    actions_.clear();
    if (!menu_)
        return;
    if (!items_.isEmpty()) {
        QAction* separator = menu_->addSeparator();
        actions_.append(separator);
    }
    for (int i = 0; i < items_.size(); ++i) {
        const QString name = items_[i];
        // The path is filled in last, so a %1 inside it is not taken for a placeholder.
        QAction* a = menu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(name)));
        a->setObjectName(QStringLiteral("MRUItem%1").arg(i + 1));
        connect(a, &QAction::triggered, this, [this, name] {
            if (OnClick)
                OnClick(name);
        });
        actions_.append(a);
    }
}
