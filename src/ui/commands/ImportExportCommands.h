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

// SHP, SWING and SWDE: File > Import > "&SWDE" and "S&HP (ArcInfo)"; the
// hidden File > Export > "&SWING", "SWD&E" and "SHP (ArcInfo)".
void SWDE1Click(TMainForm& Form);
void SHPArcInfo2Click(TMainForm& Form);
void SwingMnClick(TMainForm& Form);
void ExportSWDEMnClick(TMainForm& Form);
void SHPMnClick(TMainForm& Form);

// GEO-MAP and TANGO: File > Import "&GEOMAP" and "T&ANGO" (the map
// refreshed afterwards), the hidden exports "&GEO-MAP" and "&TANGO" (the
// extension "tng" proposed, none afterwards).
void GEOMAP1Click(TMainForm& Form);
void TANGO1Click(TMainForm& Form);
void GEOMAPMnClick(TMainForm& Form);
void TANGOMnClick(TMainForm& Form);
