/*
 * Does the vector and matrix arithmetic that carries DXF points from an entity's own plane to
 * world coordinates. Builders start from the identity and fill in a scale, turn, shift or set of
 * axes; products chain them, and a point is finally sent through the result. The functions share
 * no state, and an absent matrix passes through as the identity, so plain drawings skip the
 * multiplication.
 */
#include "formats/dxf/DxfGeometry.h"

#include <cmath>

Point3D make_point3d(double x, double y, double z)
{
    return Point3D{x, y, z};
}

bool points_equal(const Point3D& a, const Point3D& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

Point3D vector_sub(const Point3D& a, const Point3D& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Point3D vector_add(const Point3D& a, const Point3D& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Point3D normalize(const Point3D& v)
{
    double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Dividing by 1 returns a zero vector unchanged, and also one whose squared length overflows
    // or is NaN, so the result is not always of unit length.
    if (len == 0 || !std::isfinite(len))
        len = 1;
    return {v.x / len, v.y / len, v.z / len};
}

double point_distance3d(const Point3D& a, const Point3D& b)
{
    const Point3D d = vector_sub(a, b);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

Point3D vector_scale(const Point3D& v, double s)
{
    return {v.x * s, v.y * s, v.z * s};
}

Point3D cross_product(const Point3D& a, const Point3D& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Matrix identity_matrix()
{
    Matrix m;
    for (int i = 0; i < 4; ++i)
        m.val[i][i] = 1;
    return m;
}

Matrix translation_matrix(const Point3D& p)
{
    Matrix m = identity_matrix();
    m.val[3][0] = p.x;
    m.val[3][1] = p.y;
    m.val[3][2] = p.z;
    return m;
}

Matrix scale_matrix(const Point3D& s)
{
    Matrix m = identity_matrix();
    m.val[0][0] = s.x;
    m.val[1][1] = s.y;
    m.val[2][2] = s.z;
    return m;
}

Matrix rotation_z_matrix(double c, double s)
{
    Matrix m = identity_matrix();
    // With c = 0 and s = -1, a quarter turn, (1, 0) becomes (0, 1).
    m.val[0][0] = c;
    m.val[0][1] = -s;
    m.val[1][0] = s;
    m.val[1][1] = c;
    return m;
}

Matrix axes_matrix(const Point3D& ax, const Point3D& ay, const Point3D& az)
{
    Matrix m = identity_matrix();
    const Point3D rows[3] = {ax, ay, az};
    for (int i = 0; i < 3; ++i) {
        m.val[i][0] = rows[i].x;
        m.val[i][1] = rows[i].y;
        m.val[i][2] = rows[i].z;
    }
    return m;
}

Matrix matrix_multiply(const Matrix& a, const Matrix& b)
{
    Matrix m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.val[i][k] * b.val[k][j];
            m.val[i][j] = s;
        }
    return m;
}

OptMatrix combine_transforms(const OptMatrix& m1, const OptMatrix& m2)
{
    if (!m2)
        return m1;
    if (!m1)
        return m2;
    return matrix_multiply(*m1, *m2);
}

Point3D transform_point(const OptMatrix& M, const Point3D& p)
{
    if (!M)
        return p;
    const auto& v = M->val;
    // The fourth column is not read: the builders here leave it at 0, 0, 0, 1, so no division by w
    // is needed.
    return {p.x * v[0][0] + p.y * v[1][0] + p.z * v[2][0] + v[3][0],
            p.x * v[0][1] + p.y * v[1][1] + p.z * v[2][1] + v[3][1],
            p.x * v[0][2] + p.y * v[1][2] + p.z * v[2][2] + v[3][2]};
}

double deg_to_rad(double x)
{
    return x / 57.295779513082320877;
}

OptMatrix ocs_to_wcs_matrix(const Point3D& N)
{
    if (N.x == 0 && N.y == 0 && N.z == 1)
        return std::nullopt;
    Point3D Ax;
    // Near the Z axis a cross product with Z would almost vanish, so Y takes its place. N = (0, 0,
    // -1) gives Ax = (-1, 0, 0) and Ay = (0, 1, 0), so (2, 3, 0) lands on (-2, 3, 0).
    if (std::fabs(N.x) < 1.0 / 64 && std::fabs(N.y) < 1.0 / 64)
        Ax = normalize(cross_product({0, 1, 0}, N));
    else
        Ax = normalize(cross_product({0, 0, 1}, N));
    const Point3D Ay = normalize(cross_product(N, Ax));
    // N goes in as given, so callers must normalize it first or heights get scaled.
    return axes_matrix(Ax, Ay, N);
}
