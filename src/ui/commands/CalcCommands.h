#pragma once
// The handlers of the Calculations menu and of the field-survey button.
class TMainForm;

// Registers the handlers with the form's menu tree.
void InstallCalcCommands(TMainForm& Form);
// Frees the kept dialogs and panels of these commands; the main window at
// its end.
void FreeCalcDialogs();
