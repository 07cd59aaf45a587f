/*
 * Carries plane points between local grids and the national systems by evaluating fixed
 * polynomials. The routines tied to the 1965 system pick a coefficient table for their direction
 * and share one complex Horner evaluation, while the pair between Krakow and the 2000 system uses
 * real second-order polynomials written out in place. Opposite directions have their own
 * coefficients, so a round trip comes back close to the start, not exactly onto it.
 */
#include "geodesy/core/LocalSystems.h"

namespace {

// z = (X - Xi) * s + i (Y - Yi) * s; w = a4 z^4 + ... + a0 by Horner;
// the result is (Re w + Xo, Im w + Yo).
struct ComplexTransform {
    // The scale s keeps z near unit size, so that its powers stay small: for Warsaw8To65_ a point
    // 55 km from (xi, yi) has a z of length about 1. The linear coefficient brings metres back, as
    // 54982.30 * 1.81843788e-05 is about 0.9998.
    double xi, yi, s;
    double a[5][2];
    double xo, yo;
};

constexpr ComplexTransform Warsaw8To65_ = {
    -1842.61381, -9483.65276, 1.81843788142297e-05,
    {
        {-0.054191747666407, -0.0123723893531243}, // a0
        {54982.3018964264, 375.010218070956}, // a1
        {-1.68452311036343, 0.438218895438575}, // a2
        {0.266405085621886, 0.0684420246242408}, // a3
        {0.0364317081931616, -0.0199333304380028}, // a4
    },
    5719435.1836, 4560072.00643,
};
constexpr ComplexTransform Warsaw9To65_ = {
    -1091.63793, 1284.89655, 2.8684390384993e-05,
    {
        {-0.00156803293927984, -0.0102142291014706}, // a0
        {34856.4324693305, 237.381787622804}, // a1
        {-0.495621779639346, 0.132059484214224}, // a2
        {0.229734901604121, 0.272853185303606}, // a3
        {-0.0852816294448183, -0.271304398024448}, // a4
    },
    5720112.62709, 4570843.75398,
};
// The centres are those of Warsaw8To65_ with input and output swapped, but s and the coefficients
// differ slightly. A centre changed in one table has to be changed in its partner too.
constexpr ComplexTransform System65ToWarsaw8_ = {
    5719435.1836, 4560072.00643, 1.81871590573957e-05,
    {
        {0.0542831787750892, 0.0120042466808813}, // a0
        {54991.2439637898, -375.071207651465}, // a1
        {1.67548360313169, -0.472672228846565}, // a2
        {-0.268122466779359, -0.0612177886055516}, // a3
        {-0.0357817910333897, 0.0211686302832859}, // a4
    },
    -1842.61381, -9483.65276,
};
constexpr ComplexTransform System65ToWarsaw9_ = {
    5720112.62709, 4570843.75398, 2.86887228202585e-05,
    {
        {0.00163771199816032, 0.010204720865166}, // a0
        {34861.0194895757, -237.413025869405}, // a1
        {0.49288109805116, -0.142172821052764}, // a2
        {-0.237088442704323, -0.266533376936279}, // a3
        {0.0944717687530856, 0.268253855094477}, // a4
    },
    -1091.63793, 1284.89655,
};
// Here 20 km make one unit of z. The linear coefficient times s is about -0.9994 - 0.0394i, and
// its negative real part is what turns both axes round.
constexpr ComplexTransform System65ToKrakow_ = {
    5403753.614184258, 4557547.720304683, 5e-05,
    {
        {-0.003442949, 0.025095877}, // a0
        {-19988.03649961, -787.466284294}, // a1
        {-0.169095306, 0.219150942}, // a2
        {0.016261637, -0.01319496}, // a3
        {-0.054854651, 0.010956698}, // a4
    },
    -30499.582446294, 291170.645544327,
};
constexpr ComplexTransform KrakowTo65_ = {
    -30499.582446294, 291170.645544327, 5e-05,
    {
        {-0.002451885, 0.025207622}, // a0
        {-19980.957931998, 787.187411196}, // a1
        {-0.142013088, 0.237426081}, // a2
        {-0.013977786, 0.015577072}, // a3
        {-0.05160323, 0.021457184}, // a4
    },
    5403753.614184258, 4557547.720304683,
};

void Apply(const ComplexTransform& t, double X, double Y, double& oX, double& oY)
{
    // At the centre itself z is 0 and only a0 and the output offset remain: Warsaw8To65 takes
    // (-1842.61381, -9483.65276) to about (5719435.1294, 4560071.9941).
    const double zr = (X - t.xi) * t.s, zi = (Y - t.yi) * t.s;
    double wr = t.a[4][0], wi = t.a[4][1];
    for (int k = 3; k >= 0; --k) {
        // Both parts of the product need the old wr and wi, so neither may be overwritten until r
        // and i are known.
        const double r = wr * zr - wi * zi;
        const double i = wr * zi + wi * zr;
        wr = r + t.a[k][0];
        wi = i + t.a[k][1];
    }
    oX = wr + t.xo;
    oY = wi + t.yo;
}

} // namespace

void Warsaw8To65(double X, double Y, double& oX, double& oY)
{
    Apply(Warsaw8To65_, X, Y, oX, oY);
}

void Warsaw9To65(double X, double Y, double& oX, double& oY)
{
    Apply(Warsaw9To65_, X, Y, oX, oY);
}

void System65ToWarsaw8(double X, double Y, double& oX, double& oY)
{
    Apply(System65ToWarsaw8_, X, Y, oX, oY);
}

void System65ToWarsaw9(double X, double Y, double& oX, double& oY)
{
    Apply(System65ToWarsaw9_, X, Y, oX, oY);
}

void System65ToKrakow(double X, double Y, double& oX, double& oY)
{
    Apply(System65ToKrakow_, X, Y, oX, oY);
}

void KrakowTo65(double X, double Y, double& oX, double& oY)
{
    Apply(KrakowTo65_, X, Y, oX, oY);
}

void System2000ToKrakow(double X2000, double Y2000, double& X, double& Y)
{
    // Offsets from a central point keep the squared terms small and precise. The linear terms form
    // a turn of about 180 degrees less 2.3 with a scale near 1.00006; the dx * dy term of x
    // reaches about -0.18 m at 10 km on both axes.
    const double dx = X2000 - 5546593.135, dy = Y2000 - 7428523.5957619;
    const double x = -30441.92173307571424523 - 0.999238831112797 * dx + 0.040552798698992 * dy
        - 1.79373803212077e-09 * dx * dy + 8.17930699051973e-12 * dx * dx + 8.23924531799838e-11 * dy * dy;
    const double y = 289030.9640839562016197 - 0.0405533815784912 * dx - 0.999238725183983 * dy
        - 3.95006285976627e-11 * dx * dy + 8.85994881201426e-10 * dx * dx - 9.62263012910464e-10 * dy * dy;
    X = x;
    Y = y;
}

void KrakowLocalTo2000(double X, double Y, double& X2000, double& Y2000)
{
    // These centres differ from the constants of System2000ToKrakow by about 16 mm and 86 mm, and
    // the constants below make up for it: the Krakow image of (5546593.135, 7428523.5958) returns
    // to that point well within a millimetre.
    const double dx = X + 30441.9376190476, dy = Y - 289030.878571429;
    const double x = 5546593.154339735684971 - 0.999116145001792 * dx - 0.0405478239231928 * dy
        - 1.78758424056985e-09 * dx * dy + 1.16743446233638e-10 * dx * dx - 2.93683383577532e-11 * dy * dy;
    const double y = 7428523.680554861526161 + 0.0405484068171915 * dx - 0.999116250713227 * dy
        + 1.83035468184418e-10 * dx * dy + 8.8039253534285e-10 * dx * dx - 9.60253551298488e-10 * dy * dy;
    X2000 = x;
    Y2000 = y;
}
