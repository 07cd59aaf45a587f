#pragma once
// The handlers of the Topology menu.
class TMainForm;

// Registers the handlers with the form's menu tree.
void InstallTopologyCommands(TMainForm& Form);
// Lets go of the parcel dialogs and of the services given to the checks.
void FreeTopologyDialogs();
