#pragma once
// The coordinate grid drawn into the map as objects, so that it is saved,
// printed and exported with the map (unlike the display grid of the
// viewport): at every grid node of the visible window a cross of two short
// lines and a free point, and one node labelled with its coordinates. The
// whole insertion is one undo step.

// Nodes made before the insertion stops.
constexpr long long GridObjectsNodeCap = 100000;
// What the hint panel says when the insertion stops there.
extern const char* const GridObjectsCapText;

// Step and arm length in centimetres of paper (the menu command passes
// Cfg.GridStep and Cfg.GridDim); the window and scale are MapViewport's.
void InsertGridObjects(double GridStep, double GridDim);
// The two label texts of the node (X, Y) whose arms are Arm terrain
// metres long, laid out for the symbol table family.
void GridLabelObjects(double X, double Y, double Arm);
