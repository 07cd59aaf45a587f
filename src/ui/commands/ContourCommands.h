#pragma once
// The handlers of the Contour-lines menu.
class TMainForm;

// Registers the contour-line handlers with the form's menu tree.
void InstallContourCommands(TMainForm& Form);

// Przekroje: the cross-section command.
void InstallSectionCommands(TMainForm& Form);
// Frees the cross-section dialog (the main window at its end).
void FreeSectionDialogs();
