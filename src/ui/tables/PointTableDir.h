#pragma once
// The connection to a Zentrix point table: its folder on the main window's
// point table, and the main window's caption.
#include <QString>

// Connects the main window's point table to Dir (closed first); an empty
// Dir disconnects it. Without a table the program's MAPY folder becomes the
// current folder when it exists; with one, and Cfg.ChangeZentrixDir set,
// Dir becomes the current folder and the folder the file dialogs open in.
// A folder that cannot be entered is passed over in silence.
void SetPointTableDir(const QString& Dir);
// The main window's caption: the program's title and the open map's name.
void RefreshMainTitle();
