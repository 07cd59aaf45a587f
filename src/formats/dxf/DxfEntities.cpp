/*
 * Builds the in-memory entities of a DXF drawing from values already read. Constructors chain from
 * the general entity to the special one: the base stores position, colour and the object-to-world
 * matrix, then the derived body overrides what differs for its kind. Coordinates are stored as
 * given, with the matrix kept beside them for later use. Block names are upper-cased both in
 * blocks and in inserts, so the two can be matched whatever their case in the drawing.
 */
#include "formats/dxf/DxfEntities.h"

#include "formats/core/AciColors.h"

#include <cmath>
#include <utility>

// Replaces axis and matrix together so that they stay in step; a derived constructor may call it
// again to override the axis its base set.
void DXF_Entity::init_OCS_WCS_matrix(const Point3D& OCSaxis)
{
    OCS_axis = OCSaxis;
    OCS_WCS = ocs_to_wcs_matrix(OCSaxis);
}

// Keeps the raw index in colinx and derives the display colour from it. For example -16711680
// negates to 0xFF0000, which gives red 255, green 0, blue 0; an index of 0 gives black.
void DXF_Entity::setcolour_index(int col)
{
    colinx = col;
    if (col > 0) {
        colour = DxfIndexToColor(col);
    } else {
        // A true colour is read as its negative; a layer switched off has a
        // negative index, taken the same way.
        const unsigned rgb = unsigned(-(long long)col) & 0xFFFFFFu;
        colour = RGBColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
    }
    // Applies to both branches, so an indexed white and a true-colour white both turn black.
    if (colour == clWhite)
        colour = clBlack;
}

Point_::Point_(const Point3D& OCSaxis, const Point3D& p, int col)
    : p1(p)
{
    setcolour_index(col);
    init_OCS_WCS_matrix(OCSaxis);
}

// An alignment point equal to the origin counts as absent and the insertion point takes its place.
// The angle is stored as passed, without conversion.
Text_::Text_(const Point3D& OCSaxis, const Point3D& p, const Point3D& ap, const QString& ss, double height,
             double angle0, int col, int ha, int va)
    : Point_(OCSaxis, p, col)
    , h(height)
    , angle(angle0)
    , textstr(ss)
    , align_pt(points_equal(ap, Point3D{}) ? p : ap)
    , hor_align(ha)
    , vert_align(va)
{
}

// The base gets p twice because ap is a direction here, not a point. A direction of (0, 1) gives
// 90 degrees and overrides angle0.
MText_::MText_(const Point3D& OCSaxis, const Point3D& p, const Point3D& ap, const QString& ss, double height,
               double angle0, int col, int alignment, int drawdirection)
    : Text_(OCSaxis, p, p, ss, height, angle0, col, 0, 0)
{
    (void)drawdirection;
    // Group 11 is the direction of the text's x axis; without it group 50
    // gives the turn in degrees, as CAD programs write and read it.
    angle = (ap.x != 0 || ap.y != 0) ? std::atan2(ap.y, ap.x) * 57.29577951308 : angle0;
    // Alignment runs row by row through a 3 by 3 grid: the column gives hor_align, the row
    // vert_align. So 6 gives 2 and 1, and a value outside 1 to 9 gives 0 and 0.
    switch (alignment) {
    case 1: case 4: case 7: hor_align = 0; break;
    case 2: case 5: case 8: hor_align = 1; break;
    case 3: case 6: case 9: hor_align = 2; break;
    default: hor_align = 0;
    }
    if (alignment >= 1 && alignment <= 3)
        vert_align = 0;
    else if (alignment >= 4 && alignment <= 6)
        vert_align = 1;
    else if (alignment >= 7 && alignment <= 9)
        vert_align = 2;
    else
        vert_align = 0;
    align_pt = p;
}

// The tag goes to the base as the text, while ss is kept in namestr. Bit 1 of flag70 makes the
// attribute invisible.
Attrib_::Attrib_(const Point3D& OCSaxis, const Point3D& p, const Point3D& ap, const QString& ss, const QString& tag,
                 int flag70, int flag72, double height, double angle0, int col)
    : Text_(OCSaxis, p, ap, tag, height, angle0, col, flag72, 0)
    , tagstr(tag)
    , namestr(ss)
    , visible((flag70 & 1) == 0)
{
}

Attdef_::Attdef_(const Point3D& OCSaxis, const Point3D& p, const Point3D& ap, const QString& ss,
                 const QString& tag, const QString& prompt, int flag70, int flag72, double height, int col)
    : Attrib_(OCSaxis, p, ap, ss, tag, flag70, flag72, height, 0, col)
    , promptstr(prompt)
{
    // The base constructor has put the tag here; a definition carries ss instead.
    textstr = ss;
}

Insert_::Insert_(const Point3D& OCSaxis, const Point3D& p, const Point3D& s_f, double rot, int col, bool visible0,
                 std::vector<std::unique_ptr<Attrib_>> atts, const QString& block)
    : Point_(OCSaxis, p, col)
    , visible(visible0)
    , attribs(std::move(atts))
    , blockname(block.toUpper())
    , scale(s_f)
    , insert_rotation(deg_to_rad(rot))
{
    // Attributes beyond MaxAttribs are destroyed here, since the vector owns them.
    if (attribs.size() > std::size_t(MaxAttribs))
        attribs.resize(std::size_t(MaxAttribs));
}

Line_::Line_(const Point3D& p_1, const Point3D& p_2, int col, const QString& ltype, int lineweight0)
    : Point_(Point3D{0, 0, 1}, p_1, col)
    , p2(p_2)
    , lineweight(lineweight0)
    , linetype(ltype)
{
}

// The first two points become the inherited p1 and p2, so p3 to p7 take indices 2 to 6.
Dim_::Dim_(const Point3D (&p)[7], const QString& text, double angle0, int dimflags0, int col)
    : Line_(p[0], p[1], col, QString(), 0)
    , p3(p[2])
    , p4(p[3])
    , p5(p[4])
    , p6(p[5])
    , p7(p[6])
    , dimtext(text)
    , dimflags(dimflags0)
    , angle(angle0)
{
}

Circle_::Circle_(const Point3D& OCSaxis, const Point3D& p_1, double radius_, int col, int lineweight0)
    : Point_(OCSaxis, p_1, col)
    , radius(radius_)
    , lineweight(lineweight0)
{
}

Arc_::Arc_(const Point3D& OCSaxis, const Point3D& p_1, double radius_, double sa, double ea, int col,
           int lineweight0)
    : Circle_(OCSaxis, p_1, radius_, col, lineweight0)
    , angle1(deg_to_rad(sa))
    , angle2(deg_to_rad(ea))
{
}

Ellipse_::Ellipse_(const Point3D& OCSaxis, const Point3D& p_1, const Point3D& p_2, double ratio_, double sa,
                   double ea, int col, int lineweight0)
    : Arc_(OCSaxis, p_1, ratio_, sa, ea, col, lineweight0)
    , ratio(ratio_)
    , endpoint(p_2)
    , param1(sa)
    , param2(ea)
{
}

Polyline_::Polyline_(const Point3D& OCSaxis, std::vector<Point3D> points, std::vector<double> bulges, int col,
                     bool closed_, int lineweight0, double elev)
    : closed(closed_)
    , polypoints(std::move(points))
    , bulgetab(std::move(bulges))
    , elevation(elev)
    , lineweight(lineweight0)
{
    init_OCS_WCS_matrix(OCSaxis);
    // An open polyline that ends where it starts becomes a closed one without the repeated vertex:
    // A, B, C, A is stored as A, B, C. The bulge list is cut to match, and the bulge of C now
    // belongs to the closing segment back to A.
    if (!closed_ && polypoints.size() > 1 && points_equal(polypoints.front(), polypoints.back())) {
        closed = true;
        polypoints.pop_back();
        if (bulgetab.size() > polypoints.size())
            bulgetab.resize(polypoints.size());
    }
    setcolour_index(col);
}

Face3D_::Face3D_(std::vector<Point3D> points, int col, bool closed_)
    : Polyline_(Point3D{0, 0, 1}, std::move(points), {}, col, closed_, 0, 0)
{
}

namespace {
// A DXF solid lists its corners in zigzag order, so the last two are swapped to get an outline:
// (0,0), (1,0), (0,1), (1,1) becomes (0,0), (1,0), (1,1), (0,1). Three points pass unchanged.
std::vector<Point3D> SolidOrder(std::vector<Point3D> points)
{
    if (points.size() == 4)
        std::swap(points[2], points[3]);
    return points;
}
} // namespace

Solid_::Solid_(const Point3D& OCSaxis, std::vector<Point3D> points, int col, double t)
    : Face3D_(SolidOrder(std::move(points)), col, true)
    , thickness(t)
{
    filled = col != 0;
    // Must follow the base constructor, which has set the matrix for the axis (0, 0, 1).
    init_OCS_WCS_matrix(OCSaxis);
}

// Bit 1 of closebits closes the mesh in M and bit 32 in N, so 33 closes both.
Polygon_mesh_::Polygon_mesh_(std::vector<Point3D> points, int Mc, int Nc, int closebits, int col)
    : Polyline_(Point3D{0, 0, 1}, std::move(points), {}, col, false, 0, 0)
    , M(Mc)
    , N(Nc)
    , closeM((closebits & 1) != 0)
    , closeN((closebits & 32) != 0)
{
}

Polyface_mesh_::Polyface_mesh_(std::vector<Point3D> points, std::vector<polyface> faces, int col)
    : Polyline_(Point3D{0, 0, 1}, std::move(points), {}, col, false, 0, 0)
    , facelist(std::move(faces))
{
}

Block_::Block_(const QString& bname, const Point3D& refpoint)
    : name(bname.toUpper())
    , basepoint(refpoint)
{
    // The matrix here is a shift that brings the base point to the origin: with (10, 5, 0) it
    // moves by (-10, -5, 0). A base point at the origin leaves the inherited matrix as it is.
    if (!points_equal(refpoint, Point3D{}))
        OCS_WCS = translation_matrix(vector_scale(refpoint, -1));
}
