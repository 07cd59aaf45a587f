#pragma once
// The settings file tervanda.ini: the configuration record Cfg, the fonts of
// three dialogs, the main window's line-lock button and the path of the last
// saved map. LoadSettings runs when the main window is first shown,
// SaveSettings when it closes.
#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/IniFile.h"

#include <QString>
#include <functional>

// Reads AppPaths::SettingsFile() into Cfg and into the windows registered in
// SettingsHooks. Missing keys and values that do not convert, or lie outside
// what the program can work with, give the read defaults; a missing or
// unreadable file gives all of them. Never throws; always true.
bool LoadSettings();
// Writes Cfg and the registered windows' state into the settings file,
// keeping every other section, key and comment of the file. False when the
// file could not be written (the old file is then left as it was).
bool SaveSettings();

// The key's text as a real in the current decimal separator; def when the
// key is missing, empty, not a number or not finite.
double ReadIniReal(const IniFile& file, const QString& section, const QString& key, double def);
// Writes value with "%0.8f" in the current decimal separator.
void WriteIniReal(IniFile& file, const QString& section, const QString& key, double value);
// A font section: Name, Size, Color, Bold, Italic, Underline, Strikeout.
// Reading clears the style, turns "Arial CE" into "Arial" and sets the
// Central European character set.
void ReadIniFont(const IniFile& file, const QString& section, TFont& font);
void WriteIniFont(IniFile& file, const QString& section, const TFont& font);

// Parts of the settings file that belong to windows of the user interface,
// which the document library cannot see. The windows fill these in when they
// are created and clear them when they are destroyed; an empty entry means
// the window does not exist, and then its part of the file is neither read
// nor written (the file keeps what it had).
struct SettingsHooks {
    // [TextDialogFont]: the text dialog's font.
    TFont* TextDialogFont = nullptr;
    // [PrzekrojFont]: the cross-section dialog's font.
    TFont* PrzekrojFont = nullptr;
    // [TabelFont] is read into Cfg.TabelFont; it is written from the table
    // wizard's grid font while the wizard exists.
    const TFont* TabelWizardFont = nullptr;
    // LockLines: the main window's line-lock button.
    std::function<bool()> LockLinesDown;
    std::function<void(bool)> SetLockLinesDown;
};
SettingsHooks& GetSettingsHooks();

// The file that holds the custom tool-bar keys: the settings file when its
// key NewFormat of section [CustomMenu] is "1", else the maker's shared
// Talvo.ini. When neither of them nor the settings file has a [CustomMenu]
// section (a fresh install), the panel the program ships with:
// ShippedCustomToolbarFile(). Load and save leave those keys alone.
IniFile CustomToolbarIni();
// "tervanda.default.ini" among the program's read-only data.
QString ShippedCustomToolbarFile();
