#pragma once
// Where the companion point program Zentrix keeps its tables. Zentrix
// records its folder in the user's registry (our stand-in: a QSettings INI
// file) or, in older installations, in the maker's shared settings file
// Talvo.ini; both live in AppPaths::SharedConfigDir().
#include <QString>

// The Zentrix folder: the value "Path" of the registry key
// "Software\Zentrix"; when that is missing or empty, the key "Path" of
// section [Zentrix] of Talvo.ini; when neither gives one, the user's data
// folder (AppPaths::UserDataDir(), made when missing): a folder that is
// there on this system, offered where nothing names another.
QString ZentrixDirectory();

// The QSettings file standing for the registry key "Software\Zentrix" of the
// current user (value "Path" in its [General] group).
QString ZentrixRegistryFile();

// The maker's shared settings file Talvo.ini (found without regard to
// letter case; the path where it would be when it does not exist).
QString TalvoIniFile();
