#pragma once
// The handlers of the Topology menu.
class TMainForm;

// Registers the handlers with the form's menu tree.
void InstallTopologyCommands(TMainForm& Form);
