// The window's autosave: the settings' defaults reach it, a copy that cannot
// be written is told once in the hint panel, and nothing is copied while a
// command is busy.
#include "MainFormFixture.h"

#include "document/io/Autosave.h"
#include "platform/AppPaths.h"
#include "ui/AutosaveTimer.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace {

constexpr long long Minute = 60 * 1000;

} // namespace

TEST_F(MainFormTest, AutosaveFromTheWindowTellsAFailureOnce)
{
    home->CopyShippedData();
    Start();
    // A fresh install: ticked, every 10 minutes, to autosave.tvd.
    EXPECT_TRUE(Cfg.AutoSave);
    EXPECT_EQ(Cfg.AutosaveInterval, 10);
    EXPECT_EQ(Cfg.autosavename, QStringLiteral("autosave.tvd"));

    auto* timer = form->findChild<TAutosaveTimer*>();
    ASSERT_NE(timer, nullptr);
    long long now = 0;
    timer->Autosave = T_Autosave([&now] { return now; });

    // The new map has no folder: its copy goes to the recovery folder, where
    // a folder of that name stands in the way.
    const QString target = QDir(AppPaths::RecoveryDir()).filePath(QStringLiteral("autosave.tvd"));
    ASSERT_TRUE(QDir().mkpath(target));
    MapModified = true;
    timer->Tick();
    now += 10 * Minute;
    timer->Tick();
    EXPECT_TRUE(form->HintPanel->isVisible());
    EXPECT_TRUE(form->HintPanel->text().startsWith(QStringLiteral("Autozapis nie powiódł się")))
        << form->HintPanel->text().toStdString();
    EXPECT_TRUE(form->HintPanel->text().contains(target));

    // Told once: the user's next step clears the panel and it stays clear.
    SetHintPanelText(QString());
    now += 10 * Minute;
    timer->Tick();
    EXPECT_FALSE(form->HintPanel->isVisible());

    // Written once the way is free.
    ASSERT_TRUE(QDir(target).removeRecursively());
    now += 10 * Minute;
    timer->Tick();
    EXPECT_TRUE(QFileInfo(target).isFile());
    EXPECT_TRUE(MapModified);

    // A command in progress (busy cursor) or a modal box: the copy waits
    // for the next tick after it.
    ASSERT_TRUE(QFile::remove(target));
    now += 10 * Minute;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    timer->Tick();
    QApplication::restoreOverrideCursor();
    EXPECT_FALSE(QFileInfo::exists(target));
    timer->Tick();
    EXPECT_TRUE(QFileInfo::exists(target));
}
