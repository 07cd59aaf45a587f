#pragma once
// The handlers of the About menu: the about box and the symbol test sheet.
class TMainForm;

void InstallAboutCommands(TMainForm& Form);

// The symbol test sheet: one symbol of every catalogue type, in rows of
// twelve 16 mm apart on paper, in one undo step.
void PlaceSymbolTestSheet();
