#pragma once
// The handlers of the Edit menu that carry logic of their own: selection by
// attribute, finding texts and points, reversing lines.
#include "document/ObjectSelection.h"

class TMainForm;

// Registers the handlers with the form's menu tree.
void InstallEditCommands(TMainForm& Form);

// The selection family's loop: with ClearFirst every other selection goes;
// the objects the rule picks are marked and the map drawn once. With Panel
// the line tools apply to the lines selected.
void SelectObjectsLike(TMainForm& Form, const TSelectRule& Rule, bool ClearFirst, bool Panel);
