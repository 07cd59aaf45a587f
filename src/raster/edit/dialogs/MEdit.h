#pragma once
// The raster editing commands of the main window's raster menu: the
// rectangle, circle and erase tools armed on the drawing surface, the crop
// by typed corners, the cut to a closed line and the merge. Each redraws
// the map after a change.
void StartCropRaster();
void StartCropRasterCircle();
// Stays armed after every rectangle until another tool is chosen.
void StartEraseRasterRect();
// "Prostokąt według XY": the corners typed (remembered for the run).
void CropRasterByCoordinates();
void CropRasterToLineCommand();
void MergeRastersCommand();
// The remembered corner texts back to empty (a new window, tests).
void ResetRasterEditCommands();
