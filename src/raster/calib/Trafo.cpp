/*
 * Fits two least-squares transformations to pairs of source and target points and applies either
 * to a single point. FitTransformation centres the points in use on their means, solves the
 * Helmert and affine parts from the same sums, then runs the pairs back through HelmertPoint and
 * AffinePoint to get the mean errors. Both point functions read a TTransformRec that a successful
 * fit has filled.
 */
#include "raster/calib/Trafo.h"

#include "document/Geometry.h"

#include <algorithm>
#include <cmath>

void ClearTransformTab(TransformTab& Tab)
{
    Tab.fill(TTransformEl{});
}

// Turns and scales the offset from the source centroid, then adds the target centroid. x and y
// come by value, so the outputs may be the caller's own input variables.
void HelmertPoint(double& Xout, double& Yout, const TTransformRec& Rec, double x, double y)
{
    Xout = Rec.xt + Rec.v * (x - Rec.xp) - Rec.u * (y - Rec.yp);
    Yout = Rec.yt + Rec.u * (x - Rec.xp) + Rec.v * (y - Rec.yp);
}

void AffinePoint(double& Xout, double& Yout, const TTransformRec& Rec, double x, double y)
{
    Xout = Rec.a0 + Rec.a1 * x + Rec.a2 * y;
    Yout = Rec.b0 + Rec.b2 * x + Rec.b1 * y;
}

bool FitTransformation(const TransformTab& Tab, int Count, TTransformRec& Rec, double X, double Y)
{
    Count = std::clamp(Count, 0, TransformTabSize);
    int n = 0;
    double mxp = 0, myp = 0, mxw = 0, myw = 0;
    for (int i = 0; i < Count; ++i) {
        const TTransformEl& e = Tab[std::size_t(i)];
        if (e.excluded)
            continue;
        ++n;
        mxp += e.xp;
        myp += e.yp;
        mxw += e.xw;
        myw += e.yw;
    }
    if (n < 2)
        return false;
    mxp /= n;
    myp /= n;
    mxw /= n;
    myw /= n;

    // Centred sums keep the normal equations well conditioned for
    // coordinates of millions of metres.
    double Saa = 0, Sbb = 0, Sab = 0, Sac = 0, Sbc = 0, Sbd = 0, Sad = 0, Sv = 0, Su = 0, Sq = 0;
    for (int i = 0; i < Count; ++i) {
        const TTransformEl& e = Tab[std::size_t(i)];
        if (e.excluded)
            continue;
        const double a = e.xp - mxp, b = e.yp - myp, c = e.xw - mxw, d = e.yw - myw;
        Saa += a * a;
        Sbb += b * b;
        Sab += a * b;
        Sac += a * c;
        Sbc += b * c;
        Sbd += b * d;
        Sad += a * d;
        // Sv and Su give the turn and scale. Source (0,0), (10,0) with target (5,5), (5,15) gives
        // Sv = 50, Su = 0, Sq = 50, so u = 1 and v = 0: a quarter turn at scale 1.
        Sv += a * d - b * c;
        Su += a * c + b * d;
        Sq += a * a + b * b;
    }
    if (Sq == 0)
        return false;

    TTransformRec r;
    r.u = Sv / Sq;
    r.v = Su / Sq;
    // A determinant that is rounding noise beside its terms means collinear
    // points: the affine part is then left degenerate rather than wild.
    const double D = Saa * Sbb - Sab * Sab;
    if (D == 0 || std::fabs(D) <= 1e-12 * Saa * Sbb) {
        r.a1 = r.a2 = r.b1 = r.b2 = 0;
    } else {
        r.a1 = (Sac * Sbb - Sbc * Sab) / D;
        r.a2 = (Sbc * Saa - Sac * Sab) / D;
        r.b1 = (Sbd * Saa - Sad * Sab) / D;
        r.b2 = (Sad * Sbb - Sbd * Sab) / D;
    }
    r.a0 = mxw - r.a1 * mxp - r.a2 * myp;
    r.b0 = myw - r.b1 * myp - r.b2 * mxp;
    r.dxa = r.a1 * X + r.a0 + r.a2 * Y - X;
    r.dya = r.b1 * Y + r.b0 + r.b2 * X - Y;
    r.xp = mxp;
    r.yp = myp;
    r.xt = mxw;
    r.yt = myw;
    r.fi0 = VectorAngle(r.u, r.v);
    r.q0 = std::sqrt(r.u * r.u + r.v * r.v);
    double hx, hy;
    HelmertPoint(hx, hy, r, X, Y);
    r.dx0 = hx - X;
    r.dy0 = hy - Y;

    double eh = 0, ea = 0;
    for (int i = 0; i < Count; ++i) {
        const TTransformEl& e = Tab[std::size_t(i)];
        if (e.excluded)
            continue;
        double tx, ty;
        HelmertPoint(tx, ty, r, e.xp, e.yp);
        eh += (e.xw - tx) * (e.xw - tx) + (e.yw - ty) * (e.yw - ty);
        AffinePoint(tx, ty, r, e.xp, e.yp);
        ea += (e.xw - tx) * (e.xw - tx) + (e.yw - ty) * (e.yw - ty);
    }
    // Each point brings two equations against four unknowns here and six in the affine fit. Three
    // points thus divide eh by 2, while maffin stays 0 until there are four.
    r.mhelm = n > 2 ? std::sqrt(eh / (2 * n - 4)) : 0;
    r.maffin = n > 3 ? std::sqrt(ea / (2 * n - 6)) : 0;
    Rec = r;
    return true;
}
