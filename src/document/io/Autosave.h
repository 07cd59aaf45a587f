#pragma once
// The periodic copy of a modified map ("Autozapis co N minut do NAME" of
// the options): while the map has unsaved changes, every N minutes the
// whole map is written to the autosave file, so a crash or a power cut
// costs at most N minutes of work. The copy never replaces the map itself
// and leaves the map's name and modified flag alone.
#include <QString>
#include <functional>

// The user's recovery folder (AppPaths::RecoveryDir), created private to
// the user when it is missing; empty when it cannot be made.
QString MakeRecoveryDir();

// Where the copy of the map kept in MapFile goes: Name (relative names
// inside the map's folder) when that folder exists and is writable, else
// Name's file name in the recovery folder. A map without a file (a new,
// unnamed one) has its copy in the recovery folder. Never the map's own
// file, links followed: a name that would be it becomes "BASE-1.EXT" in
// the recovery folder.
QString AutosavePath(const QString& MapFile, const QString& Name);

// Writes every section of the open map to Path through the atomic writer:
// no backups, no messages, no change of the open map, its name or its
// modified flag. False when anything failed (Path is then as it was).
bool WriteMapCopy(const QString& Path);

// Decides when the copy is due and writes it. Tick() is called often (a
// timer of a few seconds); the clock gives milliseconds and only its
// differences count.
class T_Autosave {
public:
    using T_Clock = std::function<long long()>;
    // Without a clock a monotonic one is used.
    explicit T_Autosave(T_Clock Clock = {});

    enum class T_Result {
        Idle,         // nothing due
        Written,      // the copy was written to LastTarget()
        Failed,       // the copy could not be written, first time running
        StillFailing, // failed again; already told
    };
    // Reads Cfg (AutoSave, AutosaveInterval, autosavename), MapModified and
    // MapFileName each time, so a change in the options counts at once.
    // The interval runs from the moment the map was first seen modified,
    // and again from each attempt; a saved map starts it afresh.
    T_Result Tick();
    const QString& LastTarget() const { return lastTarget_; }

private:
    T_Clock clock_;
    long long since_ = -1;
    bool failing_ = false;
    QString lastTarget_;
};
