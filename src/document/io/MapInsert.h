#pragma once
// Merging another map file into the open map (Insert map, paste, the
// sheet cut and the companion program's cut-out), and the clipboard
// exchange of map objects: a copy writes the selection to a temporary map
// file and puts that file's path on the clipboard as text; a paste merges
// the file named there.
#include <QString>

class QIODevice;

// Merges a map file: its layers are matched to the open map's by name and
// sub-layer or added with the next free numbers, its blocks, symbol and
// line types merged (the catalogues' OverrideCut decides who wins), its
// objects appended (recorded as insertions) and left as the only selected
// ones. A group of the file that the open map already uses gets a new
// number. The caller brackets the call with BeginUndo/EndUndo. False, after
// an error box, when the file cannot be opened, is no regular file or no map
// (nothing is merged then) or cannot be read to the end (what was merged
// stays). With Refused given, a file refused before anything was merged
// gets no box: what was wrong with it goes there. Freeze locks the added
// layers; Prefix (when not empty) goes in front of the added layers' names
// and gives the file's layer-0 objects a layer of their own.
bool InsertMapFile(const QString& FileName, bool Freeze, const QString& Prefix, QString* Refused = nullptr);
// InsertMapFile on an open device.
bool InsertMapStream(QIODevice& Device, bool Freeze, const QString& Prefix, QString* Refused = nullptr);

// Writes the selected objects (All: every object) with the layers, blocks
// and catalogues they need to FileName (a new temporary file when empty)
// and puts its path on the clipboard. False when the file could not be
// written; the clipboard then keeps its text.
bool CopyMapObjects(const QString& FileName, bool All);
// A copy of the selection, then the selection removed as one undo step;
// nothing is removed when the copy failed.
bool CutMapObjects();
// Duplicates of ClipboardObjects, else the map file named on the clipboard,
// merged as one undo step and left selected.
void PasteMapObjects();

// Removes the temporary files the copies made (at the end of the program).
void RemoveClipboardFiles();
