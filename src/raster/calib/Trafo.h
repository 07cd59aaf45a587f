#pragma once
// The control-point table of raster calibration and its least-squares fits:
// a Helmert (shift, rotation, one scale) and an affine (six-parameter)
// transformation from source positions (where points lie now) to target
// positions (their true coordinates), terrain metres, X the northing.

#include <array>

struct TTransformEl {
    double xp = 0; // source X
    double yp = 0; // source Y
    double xw = 0; // target X
    double yw = 0; // target Y
    double mp = 0; // residual length of the chosen fit
    double dx = 0; // target X minus the transformed X
    double dy = 0;
    bool excluded = false;
};

constexpr int TransformTabSize = 1024;
using TransformTab = std::array<TTransformEl, TransformTabSize>;

struct TTransformRec {
    // Shift of the reference point under the Helmert transformation.
    double dx0 = 0, dy0 = 0;
    double fi0 = 0; // rotation, radians
    double q0 = 0;  // scale
    double xp = 0, yp = 0; // centroid of the source points used
    double xt = 0, yt = 0; // centroid of the target points used
    double u = 0; // q0 sin fi0
    double v = 0; // q0 cos fi0
    // Affine: X = a0 + a1 x + a2 y, Y = b0 + b2 x + b1 y.
    double a1 = 0, a2 = 0, a0 = 0;
    double b1 = 0, b2 = 0, b0 = 0;
    double dxa = 0, dya = 0; // shift of the reference point, affine
    double mhelm = 0;        // mean error of the Helmert fit
    double maffin = 0;       // mean error of the affine fit
};

void ClearTransformTab(TransformTab& Tab);

// Fits entries 0 .. Count - 1 not excluded; (X, Y) is the reference point
// whose shifts go into dx0/dy0 and dxa/dya. False, with Rec untouched, for
// fewer than two points in use or all source points at one place. The
// Helmert mean error divides by 2n - 4 and the affine one by 2n - 6, each
// 0 when the points leave no redundancy. Collinear source points leave the
// affine part mapping everything onto the target centroid.
bool FitTransformation(const TransformTab& Tab, int Count, TTransformRec& Rec, double X, double Y);

void HelmertPoint(double& Xout, double& Yout, const TTransformRec& Rec, double x, double y);
void AffinePoint(double& Xout, double& Yout, const TTransformRec& Rec, double x, double y);
