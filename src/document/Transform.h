#pragma once
// Moving, scaling and rotating every object of a list of map objects (a
// block's entities, an imported drawing, a sheet frame, a copy turned for
// printing), each kind with its own geometry: which coordinates are
// absolute, which relative to the origin, which sizes and angles follow.
//
// With RecordUndo every object is recorded (udModify) before it changes;
// the caller brackets the call with BeginUndo and EndUndo. Nothing is
// redrawn.
#include <functional>
#include <vector>

class T_Node;

void TranslateObjects(const std::vector<T_Node*>& List, bool RecordUndo, double dx, double dy);
// About the terrain origin 0, 0. ScaleFonts: text heights follow fx.
void ScaleObjects(const std::vector<T_Node*>& List, bool RecordUndo, bool ScaleFonts, double fx, double fy);
// Turns (X, Y) by Angle radians about (CX, CY); a positive angle turns
// counter-clockwise as the map is shown (north up, east to the right).
void RotatePoint(double& X, double& Y, double Angle, double CX, double CY);
// AllTextAngles: horizontal texts turn too (otherwise they stay
// horizontal). With RecordUndo a list holding rasters, OLE documents or
// rich-text notes, which only move, gets a warning once.
void RotateObjects(const std::vector<T_Node*>& List, bool RecordUndo, bool AllTextAngles, double Angle, double CX,
                   double CY);

// The geometry of an object class beyond its origin, for classes whose
// own module registers it (symbols: their scale factors and angle; arcs:
// their box and end points; rasters, OLE documents, rich text: their
// size). A class without an entry is a point: only its origin follows.
struct T_Transform_Ops {
    // After the origin was scaled.
    std::function<void(T_Node& Node, double fx, double fy)> Scale;
    // After the origin was rotated (when OwnsOrigin is false).
    std::function<void(T_Node& Node, double Angle, double CX, double CY)> Rotate;
    // Rotate turns the whole object, origin included (arcs).
    bool OwnsOrigin = false;
};
void RegisterTransformOps(int TypeTag, T_Transform_Ops Ops);
