#pragma once
// Where the program finds its read-only data (SYMBOLE, LINIE, Polish.ini,
// templates) and where it writes its settings. Maps, settings and tables
// spell these names in any letter case and with either separator
// ("SYMBOLE\\SK1_500.DB", "lk1"), so every look-up here ignores letter case
// and takes '\\' and '/' alike.
#include <QString>

namespace AppPaths {

// Folder of the running executable.
QString ProgramDir();
// Read-only data: $TERVANDA_HOME when set, else the executable's folder when
// it holds our data, else the installed share folder.
QString DataDir();
// Settings and other files the program writes: $TERVANDA_HOME when set, else
// the executable's folder when writable, else $XDG_CONFIG_HOME/tervanda.
QString WritableDir();

// The existing file or folder under base whose relative path matches
// relPath without regard to letter case ('\\' or '/' between parts);
// empty when there is none. An exact match is preferred.
QString FindCaseInsensitive(const QString& base, const QString& relPath);

// FindCaseInsensitive under DataDir(); when nothing exists, the path where
// the file would be (for messages and for creating it).
QString DataFile(const QString& relPath);
// The same under WritableDir().
QString WritableFile(const QString& relPath);

// The settings file "tervanda.ini".
QString SettingsFile();

// Settings shared with the maker's other programs (the companion point
// program keeps its folder there): stands for the user's registry and the
// Windows folder. $TERVANDA_HOME when set, else $XDG_CONFIG_HOME (by default
// ~/.config). Not created here: only read by this program.
QString SharedConfigDir();

// The user's own data folder: $XDG_DATA_HOME/tervanda (by default
// ~/.local/share/tervanda). Not created here.
QString UserDataDir();

// Where the emergency copies of maps that could not be saved go:
// UserDataDir()/recovery. Not created here.
QString RecoveryDir();

// Turns '\\' into '/' so paths from map files and tables open here.
QString NormalizeSeparators(const QString& path);

} // namespace AppPaths
