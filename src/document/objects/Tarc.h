#pragma once
// A circular arc or full circle given as the canvas draws arcs: the
// bounding square of the circle and two points whose directions from the
// centre start and end the arc. The arc runs counter-clockwise on the map
// from the direction of point 3 to that of point 4; equal directions mean
// the full circle. Arcs do not stay in a map: whoever receives one (the
// arc tool, the importers, the map reader) turns it into a polyline with
// ToLine and keeps the line.
#include "document/RealPoint.h"
#include "document/objects/Tnode.h"

#include <vector>

class T_Line;
class T_Viewport;
class TTextFile;

class T_Arc : public T_Node {
public:
    // The points are absolute terrain coordinates (the origin is 0, 0);
    // Width0 is kept without its sign.
    T_Arc(double X10, double Y10, double X20, double Y20, double X30, double Y30, double X40, double Y40,
          double Width0, int Code0, unsigned LayerNumber, TColor Color);
    ~T_Arc() override;

    double X1, Y1; // one corner of the circle's bounding square
    double X2, Y2; // the opposite corner
    double X3, Y3; // on the ray that starts the arc
    double X4, Y4; // on the ray that ends the arc
    double Width;  // tenths of a millimetre on paper
    int Code;      // line type

    int TypeTag() const override { return otArc; }

    // Centre, radius (its sign follows the corners) and the azimuths of
    // points 3 and 4 from the centre (radians 0..2 pi, clockwise from
    // north).
    void GetArcData(double& xs, double& ys, double& R, double& az1, double& az2) const;
    // The polyline of the arc, from the direction of point 4 clockwise to
    // that of point 3: 180 steps to the full circle, 360 when the radius
    // is above 200 m; at least 2 points, and a full circle's last point is
    // its first.
    std::vector<T_Real_Point> ArcPoints() const;
    // A new line (the caller owns it) at origin 0, 0 with the arc's layer,
    // colour, code and width and the polyline as its vertices.
    T_Line* ToLine() const;
    // Some polyline point lies in the viewport's window (bounds included).
    bool Visible(const T_Viewport& Viewport) const;

    void Draw(T_Viewport& Viewport, bool Erase) override;
    void DrawShape(T_Viewport& Viewport) override;
    bool VisibleCut(double minxc, double minyc, double maxxc, double maxyc) override;
    bool Selection(T_Viewport& Viewport, int X0, int Y0) override;
    bool Serialize(TTextFile& F, bool Write) override;
    void GetMax(double& minx, double& miny, double& maxx, double& maxy) override;
    // Scales the bounding square about the terrain origin; an arc never
    // stays in a list a paste reaches.
    void PasteScale(double Scal, double A, double B) override;
    // One CIRCLE or ARC entity.
    void ExportDxf(TTextFile& F) override;
    T_Node* Duplicate() override;
};

// Registers the arc with the object factory: the map reader starts from an
// arc of zero points with the active width, line code, layer and colour.
void RegisterArcMaker();
