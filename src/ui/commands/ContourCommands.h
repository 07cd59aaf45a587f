#pragma once
// The handlers of the contour-lines menu (Warstwice).
class TMainForm;

// Przekroje: the cross-section command.
void InstallSectionCommands(TMainForm& Form);
// Frees the cross-section dialog (the main window at its end).
void FreeSectionDialogs();
