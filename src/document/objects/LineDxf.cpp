// The DXF output of lines. Sizes the K-1 standard gives on paper are held
// in metres (or millimetres for widths) on paper and multiplied by the map
// scale. Points are (north, east); DXF x is the east.
#include "document/objects/DxfContext.h"
#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/tables/PointTable.h"
#include "document/io/TextFile.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/render/View.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

// Coordinates are metres on the ground in map order. XY is the place where they are swapped into
// DXF order, so everything before it can work with plain azimuths.
struct Pt {
    double x; // north
    double y; // east
    bool operator==(const Pt&) const = default;
};

// The point d metres from p on azimuth a, which runs from north towards east. A negative d goes
// the opposite way, and a + Pi / 2 is the right-hand side of someone walking along a.
Pt Move(Pt p, double d, double a)
{
    return {p.x + d * std::cos(a), p.y + d * std::sin(a)};
}

double Az(Pt a, Pt b)
{
    return AzimuthOfSegment(a.x, a.y, b.x, b.y);
}

double Dist(Pt a, Pt b)
{
    return PointDistance(a.x, a.y, b.x, b.y);
}

// A step of a chain that would not carry it forward (a scale of 0, a
// value that is no number) draws nothing instead of looping.
bool UsableStep(double s)
{
    return std::isfinite(s) && s > 0;
}

// Writes one line as DXF entities. Write turns the vertices into absolute points and picks a
// drawing by line code: Standard for the plain line, the segment methods for symbols, or both.
// Those methods work on one segment at a time and end in the small group-code helpers. The writer
// holds references only, so line, file and context must outlive it; chain spacing lives in the
// context and so carries over from one line to the next.
class LineWriter {
public:
    LineWriter(T_Line& line, TTextFile& f, DxfExportContext& ctx)
        : L(line)
        , F(f)
        , C(ctx)
        , Scale(MapViewport ? MapViewport->Scale : 500)
    {
    }

    void Write();

private:
    T_Line& L;
    TTextFile& F;
    DxfExportContext& C;
    double Scale;

    void Code(const char* c) { F.WriteBytesLine(c); }
    void Real(double v, int decimals = 4) { WriteDxfFixed(F, v, decimals); }
    void XY(const char* cx, const char* cy, Pt p)
    {
        Code(cx);
        Real(p.y);
        Code(cy);
        Real(p.x);
    }
    // The qualified call runs the base class's part only. An unqualified one would enter
    // T_Line::ExportDxf again and start another writer.
    void Common() { L.T_Node::ExportDxf(F); }
    void LineTypeGroup()
    {
        if (L.LineCode == 0)
            return;
        const QString& name = C.LineTypeName(L.LineCode);
        if (name.isEmpty())
            return; // a code recoded to nothing: no nameless line type
        Code("  6");
        F.WriteLine(name);
    }
    // The line's own height wins for all its vertices. Otherwise the free point within 0.01 m of
    // the vertex gives it, and a vertex with no such point gets 0.
    double VertexHeight(Pt p)
    {
        if (L.Height() != T_Line::NoHeight)
            return L.Height();
        const T_Free_Point* fp = C.FreePointAt(p.x, p.y);
        return fp ? fp->Height : 0;
    }
    void Height(const char* c, Pt p)
    {
        Code(c);
        // With DXF3D off the look-up is skipped altogether.
        if (Cfg.DXF3D)
            Real(VertexHeight(p));
        else
            Code("0");
    }
    // With height false the vertex lies at elevation 0 even in a 3D export; the symbol polylines
    // use it this way.
    void Vertex(Pt p, bool height)
    {
        Code("  0");
        Code("VERTEX");
        Code("  8");
        Code("0");
        XY(" 10", " 20", p);
        if (height)
            Height(" 30", p);
        else {
            Code(" 30");
            Code("0");
        }
    }
    void SeqEnd()
    {
        Code(" 0");
        Code("SEQEND");
    }

    void Standard(const std::vector<Pt>& pts);
    // Two-point polyline of width w (mm on paper); type 1 is "2", 2 is "4".
    void WidePolyline(Pt a, Pt b, double w, int type);
    void DoubleLine(Pt p0, Pt p1, Pt p2, Pt p3, double r, double w, int type);
    void OffsetLine(Pt p0, Pt p1, Pt p2, Pt p3, double r, double wCentre, double wOffset, int type);
    void HatchedDoubleLine(Pt p0, Pt p1, Pt p2, Pt p3, double r, double w);
    void Dots(Pt p1, Pt p2, double t, double s);
    void Ticks(Pt p1, Pt p2, double q, double s);
    void HalfCircleChain(Pt p1, Pt p2, double u, double h);
    void HalfCircle(Pt c, Pt from, Pt to, double h);
    void TriangleChain(Pt p1, Pt p2, bool filled);

    // Distance from a corner to the mitred offset point, for an offset of h and an angle a between
    // the two segments: h / sin(a / 2). Straight on (a = Pi) gives h, a right angle about 1.41 h.
    double Mitre(double h, double a)
    {
        const double s = std::sin(a / 2);
        double len = s == 0 ? 0 : h / s;
        // Sharp corners would throw the point far away, so the length stops at 10 h. Comparing as
        // float leaves alone a length that exceeds the limit by rounding noise only.
        if (!std::isfinite(len) || float(len) > float(10 * h))
            len = 10 * h;
        return len;
    }
};

// Draws the line itself with its own width and line type, either as separate LINE entities or as a
// single POLYLINE, depending on Cfg.DXFNormalLine.
void LineWriter::Standard(const std::vector<Pt>& pts)
{
    const bool lineHeight = Cfg.DXF3D && L.Height() != T_Line::NoHeight;
    if (Cfg.DXFNormalLine) {
        for (std::size_t i = 1; i < pts.size(); ++i) {
            Code("  0");
            Code("LINE");
            Common();
            LineTypeGroup();
            Code("370");
            // Group 370 takes hundredths of a millimetre while Width is in tenths on paper: 2.5
            // becomes 25. The polyline below needs metres on the ground instead: 2.5 / 10000 * 500
            // = 0.125.
            F.WriteInt((long long)std::trunc(L.Width * 10));
            XY(" 10", " 20", pts[i - 1]);
            Height(" 30", pts[i - 1]);
            XY(" 11", " 21", pts[i]);
            Height(" 31", pts[i]);
        }
        return;
    }
    Code("  0");
    Code("POLYLINE");
    Common();
    Code(" 66");
    Code("1");
    Code(" 70");
    Code("0");
    const double w = L.Width / 10000 * Scale;
    Code(" 40");
    Real(w, 6);
    Code(" 41");
    Real(w, 6);
    Code(" 30");
    // Only a height of the line's own goes into the header; heights found from free points differ
    // by vertex and are written there.
    if (lineHeight)
        Real(L.Height());
    else
        Code("0");
    LineTypeGroup();
    for (const Pt& p : pts)
        Vertex(p, true);
    SeqEnd();
}

void LineWriter::WidePolyline(Pt a, Pt b, double w, int type)
{
    Code("  0");
    Code("POLYLINE");
    Common();
    if (type == 1) {
        Code("  6");
        Code("2");
    } else if (type == 2) {
        Code("  6");
        Code("4");
    }
    Code(" 66");
    Code("1");
    Code(" 70");
    Code("0");
    // Millimetres on paper to metres on the ground: 0.18 at 1:500 gives 0.09.
    const double width = w / 1000 * Scale;
    Code(" 40");
    Real(width, 6);
    Code(" 41");
    Real(width, 6);
    Code(" 30");
    Code("0");
    Vertex(a, false);
    Vertex(b, false);
    SeqEnd();
}

// Draws segment p1-p2 as two lines r apart on paper, centred on it. p0 and p3 are the neighbouring
// vertices, needed so that the sides meet those of the next segments on the corner's bisector.
void LineWriter::DoubleLine(Pt p0, Pt p1, Pt p2, Pt p3, double r, double w, int type)
{
    const double h = Scale * r / 2;
    double startDir, startLen, endDir, endLen;
    // Equal points mean there is no neighbour, or a repeated vertex; the end is then cut square to
    // the segment.
    if (p0 == p1) {
        startDir = Az(p1, p2) + Pi / 2;
        startLen = h;
    } else {
        startDir = (Az(p1, p0) + Az(p1, p2)) / 2;
        startLen = Mitre(h, AngleAtPoint(p1.x, p1.y, p2.x, p2.y, p0.x, p0.y));
    }
    if (p2 == p3) {
        // Minus here, plus at the start: this azimuth looks back along the segment, so both give
        // the same side. Going north, 0 + 90 and 180 - 90 degrees are both east.
        endDir = Az(p2, p1) - Pi / 2;
        endLen = h;
    } else {
        endDir = (Az(p2, p1) + Az(p2, p3)) / 2;
        endLen = Mitre(h, AngleAtPoint(p2.x, p2.y, p3.x, p3.y, p1.x, p1.y));
    }
    const Pt sp = Move(p1, startLen, startDir), sm = Move(p1, -startLen, startDir);
    const Pt ep = Move(p2, endLen, endDir), em = Move(p2, -endLen, endDir);
    // The mean of two azimuths may point along either half of the bisector, so sp and ep can fall
    // on opposite sides. Both pairings are tried, and the one whose two lines differ less in
    // azimuth, being the more nearly parallel, is drawn.
    const double p = std::fabs(Az(sp, ep) - Az(sm, em));
    const double c = std::fabs(Az(sp, em) - Az(sm, ep));
    if (c <= p) {
        WidePolyline(sp, em, w, type);
        WidePolyline(sm, ep, w, type);
    } else {
        WidePolyline(sp, ep, w, type);
        WidePolyline(sm, em, w, type);
    }
}

// Draws the segment itself plus one parallel line at half of r to one side, the right-hand one at
// open ends. Only the offset line takes the line type; the centre is written with type 0.
void LineWriter::OffsetLine(Pt p0, Pt p1, Pt p2, Pt p3, double r, double wCentre, double wOffset, int type)
{
    const double h = Scale * r / 2;
    double startDir, startLen, endDir, endLen;
    if (p0 == p1) {
        startDir = Az(p1, p2) + Pi / 2;
        startLen = h;
    } else {
        const double a = AngleAtPoint(p1.x, p1.y, p2.x, p2.y, p0.x, p0.y);
        // Adding half the corner angle to the segment's own azimuth, rather than averaging two
        // azimuths, keeps the side known, so no pairing test as in DoubleLine is needed.
        startDir = Az(p1, p2) + a / 2;
        startLen = Mitre(h, a);
    }
    if (p2 == p3) {
        endDir = Az(p2, p1) - Pi / 2;
        endLen = h;
    } else {
        const double b = AngleAtPoint(p2.x, p2.y, p3.x, p3.y, p1.x, p1.y);
        endDir = Az(p2, p1) - b / 2;
        endLen = Mitre(h, b);
    }
    WidePolyline(Move(p1, startLen, startDir), Move(p2, endLen, endDir), wOffset, type);
    WidePolyline(p1, p2, wCentre, 0);
}

void LineWriter::HatchedDoubleLine(Pt p0, Pt p1, Pt p2, Pt p3, double r, double w)
{
    DoubleLine(p0, p1, p2, p3, r, w, 0);
    const double d = Scale * r;
    // Half the length of a stroke at 45 degrees that just spans the spacing d: the full stroke is
    // 1.41 d, and its extent across the line is d.
    const double D = std::sqrt(2 * d * d) / 2;
    const double az = Az(p1, p2);
    const double a1 = az + 3 * Pi / 4;
    const double S = 0.01 * Scale;
    const double e = 0.001 * Scale;
    DxfChainState& st = C.Hatch;
    if (!(p1.x == st.EndX && p1.y == st.EndY))
        st.Remainder = 0;
    // Strokes stop 2 e short of the end, so the remainder can exceed the step. At 1:500 (S = 5, e
    // = 0.5) a 16 m segment has strokes at 5 and 10 and leaves 6; the chain then restarts instead
    // of beginning before p1.
    if (S - st.Remainder <= e)
        st.Remainder = 0;
    if (UsableStep(S)) {
        double pos = S - st.Remainder;
        const double len = Dist(p1, p2);
        const double lim = len - 2 * e;
        st.Remainder += lim;
        // Strokes go in pairs e apart. At 1:500 a fresh 12 m segment gets pairs at 5 and 10 m and
        // leaves 2, so a segment that continues it starts at 3 m.
        while (pos < lim) {
            const Pt pt = Move(p1, pos, az);
            WidePolyline(Move(pt, -D, a1), Move(pt, D, a1), w, 0);
            const Pt pt2 = Move(pt, e, az);
            WidePolyline(Move(pt2, -D, a1), Move(pt2, D, a1), w, 0);
            st.Remainder = Dist(pt, p2);
            pos += S;
        }
    }
    st.EndX = p2.x;
    st.EndY = p2.y;
}

// Marks every s along p1 to p2; a segment that starts where the chain's
// last one ended carries on the step it had begun.
namespace {

// Calls Mark with each point and the segment's azimuth. With a step of 7.5, a fresh 20 m segment
// is marked at 7.5 and 15 and leaves 5, so the next one starts at 2.5. The end must match exactly,
// and may belong to an earlier line of the same export.
template <class F>
void WalkChain(DxfChainState& st, Pt p1, Pt p2, double s, F&& Mark)
{
    if (!(p1.x == st.EndX && p1.y == st.EndY))
        st.Remainder = 0;
    if (UsableStep(s)) {
        const double az = Az(p1, p2);
        const double len = Dist(p1, p2);
        double pos = s - st.Remainder;
        // Holds if no mark fits: short segments add up until a step is full. Otherwise the loop
        // replaces it with the distance from the last mark to the end.
        st.Remainder += len;
        // A mark falling exactly on the end is left to the next segment, which then draws it at
        // position 0; this avoids drawing it twice at a vertex.
        while (pos < len) {
            const Pt pt = Move(p1, pos, az);
            Mark(pt, az);
            st.Remainder = Dist(pt, p2);
            pos += s;
        }
    }
    st.EndX = p2.x;
    st.EndY = p2.y;
}

} // namespace

void LineWriter::Dots(Pt p1, Pt p2, double t, double s)
{
    WalkChain(C.Dots, p1, p2, s, [&](Pt pt, double) {
        double radius = t / 2;
        // Nine concentric rings stand in for a filled dot, with radii from t / 2 down to t / 10 in
        // steps of t / 20.
        for (int k = 0; k < 9; ++k) {
            Code("  0");
            Code("CIRCLE");
            Common();
            XY(" 10", " 20", pt);
            Code(" 40");
            Real(radius);
            radius -= t / 20;
        }
    });
}

void LineWriter::Ticks(Pt p1, Pt p2, double q, double s)
{
    WalkChain(C.Ticks, p1, p2, s, [&](Pt pt, double az) {
        Code("  0");
        Code("LINE");
        Common();
        XY(" 10", " 20", Move(pt, -q / 2, az + Pi / 2));
        XY(" 11", " 21", Move(pt, q / 2, az + Pi / 2));
    });
}

// DXF arcs run counterclockwise, so the order of from and to picks the side. On a segment going
// north, p1 to p2 gives -90 to 90 degrees, the east half; swapping them gives the west half.
void LineWriter::HalfCircle(Pt c, Pt from, Pt to, double h)
{
    const double a1 = Az(c, from), a2 = Az(c, to);
    Code("  0");
    Code(a1 == a2 ? "CIRCLE" : "ARC");
    Common();
    XY(" 10", " 20", c);
    Code(" 40");
    Real(h);
    if (a1 == a2)
        return;
    Code(" 50");
    // Azimuths run clockwise from north and DXF angles counterclockwise from east, hence Pi / 2 -
    // a, turned into degrees.
    Real(57.29577951308 * (Pi / 2 - a1), 5);
    Code(" 51");
    Real(57.29577951308 * (Pi / 2 - a2), 5);
}

void LineWriter::HalfCircleChain(Pt p1, Pt p2, double u, double h)
{
    if (!UsableStep(u))
        return;
    const double az = Az(p1, p2);
    const double limit = Dist(p1, p2) - u / 3;
    double pos = u / 2;
    // The pattern repeats every six places: two arcs on the right, a gap, two on the left, a gap.
    // It starts anew in each segment, unlike the dots and ticks.
    for (int k = 0; pos < limit; ++k, pos += u) {
        const Pt c = Move(p1, pos, az);
        switch (k % 6) {
        case 0:
        case 1:
            HalfCircle(c, p1, p2, h);
            break;
        case 3:
        case 4:
            HalfCircle(c, p2, p1, h);
            break;
        default:
            break;
        }
    }
}

// Triangles with base b on the line and apex k to its right, followed by a gap of 6 b. At 1:1000
// the base is 1.5 m and the period 10.5 m, so a 20 m segment gets two, at 0 and 10.5.
void LineWriter::TriangleChain(Pt p1, Pt p2, bool filled)
{
    const double b = 0.0015 * Scale;
    const double k = 0.002 * Scale;
    if (!UsableStep(b))
        return;
    const double az = Az(p1, p2);
    const double len = Dist(p1, p2);
    double t = 0;
    Pt start = p1;
    // Draws a triangle only where its whole base fits before p2.
    while (Dist(p1, start) < len - b) {
        t += b;
        const Pt end = Move(p1, t, az);
        const Pt mid{(start.x + end.x) / 2, (start.y + end.y) / 2};
        const Pt apex = Move(mid, k, az + Pi / 2);
        if (filled) {
            Code("  0");
            Code("SOLID");
            Common();
            XY(" 10", " 20", start);
            XY(" 11", " 21", apex);
            // SOLID joins its corners in the order 1, 2, 4, 3, so repeating the start as the third
            // corner yields the triangle start, apex, end.
            XY(" 12", " 22", start);
            XY(" 13", " 23", end);
        } else {
            Code("  0");
            Code("POLYLINE");
            Common();
            const double w = L.Width / 10000 * Scale;
            Code(" 40");
            Real(w, 6);
            Code(" 41");
            Real(w, 6);
            Code(" 70");
            Code("1");
            Code(" 66");
            Code("1");
            Vertex(start, false);
            Vertex(apex, false);
            Vertex(end, false);
            SeqEnd();
        }
        t += 6 * b;
        start = Move(p1, t, az);
    }
}

// Codes with a symbol of their own either replace the plain line or, where Standard is called
// first, add marks to it. Sizes are chosen by the whole-number scale, and a scale not named in a
// case takes that case's default.
void LineWriter::Write()
{
    const int n = L.Count();
    if (n < 2)
        return;
    std::vector<Pt> pts;
    pts.reserve(std::size_t(n));
    for (const T_Line_Point& v : L.Vertices())
        pts.push_back({L.X + v.x, L.Y + v.y});
    const int s = int(Scale);
    const bool s1000_5000 = s == 1000 || s == 2000 || s == 5000;

    // Each segment with the points before and after it (the segment's own
    // ends where there is none).
    auto forSegments = [&](auto&& f) {
        for (std::size_t i = 1; i < pts.size(); ++i) {
            // Neighbours do not wrap round, so a line closed on itself still gets square ends
            // where it begins and ends.
            const Pt p0 = i >= 2 ? pts[i - 2] : pts[0];
            const Pt p3 = i + 1 < pts.size() ? pts[i + 1] : pts[i];
            f(p0, pts[i - 1], pts[i], p3);
        }
    };

    switch (L.LineCode) {
    case 903: {
        const double u = (s == 5000 ? 0.00075 : 0.001) * Scale;
        const double h = (s == 5000 ? 0.00025 : 0.0005) * Scale;
        forSegments([&](Pt, Pt p1, Pt p2, Pt) { HalfCircleChain(p1, p2, u, h); });
        return;
    }
    case 450:
    case 3045:
    case 3449: {
        const double r = s1000_5000 ? 0.0007 : 0.001, w = s1000_5000 ? 0.13 : 0.18;
        forSegments([&](Pt p0, Pt p1, Pt p2, Pt p3) { HatchedDoubleLine(p0, p1, p2, p3, r, w); });
        return;
    }
    case 850:
    case 952: {
        double r = 0.001, w = 0.18;
        if (s == 1000 || s == 2000)
            r = 0.0007, w = 0.13;
        else if (s == 5000)
            r = 0.0006, w = 0.13;
        const int type = L.LineCode == 952 ? 1 : 0;
        forSegments([&](Pt p0, Pt p1, Pt p2, Pt p3) { DoubleLine(p0, p1, p2, p3, r, w, type); });
        return;
    }
    case 354:
    case 3354:
    case 3067: {
        double r, w;
        if (L.LineCode == 3067)
            r = s == 500 ? 0.0007 : 0.001, w = 0.18;
        else
            r = 0.0006, w = s1000_5000 ? 0.13 : 0.18;
        forSegments([&](Pt p0, Pt p1, Pt p2, Pt p3) { DoubleLine(p0, p1, p2, p3, r, w, 0); });
        return;
    }
    case 3128: {
        const double r = s == 500 ? 0.001 : 0.0008;
        forSegments([&](Pt p0, Pt p1, Pt p2, Pt p3) {
            DoubleLine(p0, p1, p2, p3, r, 0.13, 0);
            // The tick length equals the spacing of the double line, so ticks reach from one side
            // to the other: 0.5 m at 1:500, every 0.4 m.
            Ticks(p1, p2, r * Scale, 0.0008 * Scale);
        });
        return;
    }
    case 1392: {
        double wc = 0.5, wo = 0.18;
        if (s == 1000)
            wc = 0.35, wo = 0.18;
        else if (s == 2000)
            wc = 0.35, wo = 0.13;
        else if (s == 5000)
            wc = 0.25, wo = 0.13;
        forSegments([&](Pt p0, Pt p1, Pt p2, Pt p3) { OffsetLine(p0, p1, p2, p3, 0.002, wc, wo, 1); });
        return;
    }
    case 1008:
    case 1303: {
        const double r = s1000_5000 ? 0.0007 : 0.001;
        const int type = L.LineCode == 1303 ? 2 : 1;
        forSegments([&](Pt p0, Pt p1, Pt p2, Pt p3) { OffsetLine(p0, p1, p2, p3, r, 0.18, 0.18, type); });
        return;
    }
    case 901:
    case 3901:
    case 9010: {
        double t = 0.0007, sp = 0.015;
        if (s == 1000)
            sp = 0.01;
        else if (s == 2000)
            t = 0.0005, sp = 0.008;
        else if (s == 5000)
            t = 0.0004, sp = 0.005;
        Standard(pts);
        forSegments([&](Pt, Pt p1, Pt p2, Pt) { Dots(p1, p2, t * Scale, sp * Scale); });
        return;
    }
    case 3066: {
        const double sp = s == 1000 ? 0.005 : 0.007;
        Standard(pts);
        forSegments([&](Pt, Pt p1, Pt p2, Pt) { Dots(p1, p2, 0.0007 * Scale, sp * Scale); });
        return;
    }
    case 7955:
    case 7956: {
        Standard(pts);
        const bool filled = L.LineCode == 7955;
        forSegments([&](Pt, Pt p1, Pt p2, Pt) { TriangleChain(p1, p2, filled); });
        return;
    }
    default:
        Standard(pts);
        return;
    }
}

} // namespace

// Within an export the shared context lets chains run on from line to line.
void T_Line::ExportDxf(TTextFile& F)
{
    if (DxfExportContext* ctx = CurrentDxfExport()) {
        LineWriter(*this, F, *ctx).Write();
        return;
    }
    // The scope must stay alive until Write returns, since the writer refers to its context.
    DxfExportScope scope;
    LineWriter(*this, F, scope.Context()).Write();
}
