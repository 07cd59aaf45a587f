#pragma once
// The main window's file dialogs as the commands use them: a filter in the
// "Text|patterns|Text|patterns" form with the chosen filter's index (from
// 1), a default extension added to a name typed without one, and for the
// export dialog a question before a file is overwritten. They go through
// the prompt, so tests answer them; the process's current folder is never
// changed.
#include <QString>
#include <QStringList>

class TFileDialog {
public:
    enum TKind { fdOpen, fdSave };
    explicit TFileDialog(TKind Kind0, const QString& Filter0 = QString());

    TKind Kind;
    QString Title;
    QString Filter;
    int FilterIndex = 1;
    QString DefaultExt; // without the dot
    QString InitialDir;
    QString FileName; // proposed on entry, chosen after OK
    bool OverwritePrompt = false;

    // True with FileName set when the user chose a file. Answering No to
    // the overwrite question shows the dialog again.
    bool Execute();
};

// The filter as the toolkit's dialog takes it, one entry per pair; "*.*"
// matches every file (names without a dot too).
QStringList DialogFilters(const QString& Filter);

// The question asked before a file is overwritten.
QString OverwriteQuestion(const QString& FileName);

class QFileDialog;

// Makes the toolkit's file dialog the one the program shows: the toolkit's
// own, never the desktop's; its list in Polish whatever the locale (the
// toolkit writes dates and sizes in the system's locale and has no Polish
// for a folder's type); and wide enough for its columns, which widen to
// what they show each time a folder is listed. Called before the dialog
// is shown.
void PrepareFileDialog(QFileDialog& Dialog);

// The main window's import (open) and export (save) dialogs, kept for the
// whole run so the filter index and folder chosen carry to the next use.
TFileDialog& ImportDialog();
TFileDialog& ExportDlg();
