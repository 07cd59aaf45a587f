#pragma once
// The handlers of the Map menu and of the bar buttons that open the same
// dialogs (options, layers).
class TMainForm;

// Registers the handlers with the form's menu tree.
void InstallMapCommands(TMainForm& Form);
// Frees the kept dialogs of these commands (the options, layer, layer-edit,
// layer-pick and font dialogs); the main window at its end.
void FreeMapDialogs();
