#pragma once
// The handlers of the Contour-lines menu.
class TMainForm;

// Registers the contour-line handlers with the form's menu tree.
void InstallContourCommands(TMainForm& Form);
