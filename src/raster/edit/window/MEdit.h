#pragma once
// The raster editing commands of the main window's raster menu: the
// rectangle, circle and erase tools armed on the drawing surface, the crop
// by typed corners, the cut to a closed line, the merge, and the format
// and resolution changes. Each redraws the map after a change.
void StartCropRaster();
void StartCropRasterCircle();
// Stays armed after every rectangle until another tool is chosen.
void StartEraseRasterRect();
// "Prostokąt według XY": the corners typed (remembered for the run).
void CropRasterByCoordinates();
void CropRasterToLineCommand();
void MergeRastersCommand();
// "Zmiana formatu ..." and "Zmiana rozdzielczości ...": the dialog filled
// from the raster an image operation takes, its choice through the image
// operations' pipeline; Cancel leaves the raster as it is.
void FormatConversionCommand();
void ResizeCommand();
// The remembered corner texts back to empty (a new window, tests).
void ResetRasterEditCommands();
