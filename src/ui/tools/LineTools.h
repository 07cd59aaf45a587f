#pragma once
// The line tools as one piece for the main window: the line-drawing tool
// with its popup commands, the vertex editing tool, the arc tool and the
// dialogs they keep.

void InstallLineTools();
// Forgets the tools' state and frees their dialogs (the window's close).
void FreeLineTools();
