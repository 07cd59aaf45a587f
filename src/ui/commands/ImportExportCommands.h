#pragma once
// The handlers of File > Import and the hidden Export menu: each asks for
// its file, confirms the recoding tables where the format uses them, and
// calls its format's importer or exporter.
class TMainForm;
class TMenuTree;

// Registers the handlers of the commands built so far with the menu tree.
void InstallImportExportCommands(TMainForm& Form, TMenuTree& Menus);

// File > Import > "&DXF".
void DXF1Click(TMainForm& Form);
// The hidden File > Export > "&DXF": the whole map with the recoding
// tables confirmed.
void DXFMnClick(TMainForm& Form);

// File > Import > "D&GN (Microstation)" and the hidden File > Export >
// "DG&N": no recoding tables proposed; the export asks for the global
// origin.
void DGNMicrostattion1Click(TMainForm& Form);
void DGNMnClick(TMainForm& Form);
