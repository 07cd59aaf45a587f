#pragma once
// The handlers of the Points menu: the point table, the point chooser's
// exports and the point deletion.
class TMainForm;

// Registers the handlers with the form's menu tree.
void InstallPointsCommands(TMainForm& Form);
// Frees the kept dialogs of these commands; the main window at its end.
void FreePointsDialogs();
