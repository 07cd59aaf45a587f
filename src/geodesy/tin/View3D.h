#pragma once
// The three-dimensional picture of the terrain model: the points turned and
// projected, the triangles painted from the back to the front.
#include "geodesy/tin/Trian.h"

#include <QImage>
#include <QRect>

#include <vector>

// 10 degrees as the view's turn buttons step.
constexpr double View3DStep = 0.174532925208822;

// The view's turn: pi and -pi/4 as stored at the start, 10-degree steps.
struct TView3DAngles {
    double alfa_horiz = 3.1415926537588;
    double alfa_vert = -0.7853981634397;
    void Up() { alfa_vert += View3DStep; }
    void Down() { alfa_vert -= View3DStep; }
    void Left() { alfa_horiz -= View3DStep; }
    void Right() { alfa_horiz += View3DStep; }
};

struct TProjected {
    double p0, p1, p2;
};

// Every model point turned by alfa_horiz about the vertical axis and tilted
// by alfa_vert, heights exaggerated by skalaH, about the model's centre.
std::vector<TProjected> ProjectModel(const TTriangulation& Model, double alfa_horiz, double alfa_vert, double skalaH);

// Orders the triangles by the mean depth of their vertices as a selection
// sort does (each position takes the first smallest of the rest, swapped
// in), through an indexed heap.
void SortTrianglesByDepth(std::vector<TTriangle>& Triangles, const std::vector<TProjected>& P);

// The picture: the image cleared to white, the window fitted to the
// projection (the map scale given), the model's triangles reordered and
// painted with a black outline and a white fill.
void Render3D(QImage& Image, TTriangulation& Model, double alfa_horiz, double alfa_vert, double skalaH, int Scale);

// Where the printed picture goes on a page whose clip rectangle ends at
// column ClipRight: (10, 10) to (R - 20, B).
QRect PrintRect3D(int PictureWidth, int PictureHeight, int ClipRight);

// Writes the picture as a BMP file through the atomic writer; false with
// the reason in Error.
bool SaveBmp3D(const QImage& Picture, const QString& FileName, QString& Error);
