#pragma once
// The handlers of the Raster menu.
class TMainForm;

// Registers the handlers with the form's menu tree and fills the tool
// modes of these commands.
void InstallRasterCommands(TMainForm& Form);
// Frees the kept dialogs and panels of these commands and forgets the
// calibration; the main window at its end.
void FreeRasterDialogs();
