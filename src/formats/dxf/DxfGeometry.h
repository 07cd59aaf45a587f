#pragma once
// 3-D points and 4 x 4 matrices of the DXF import. Points are row vectors:
// p is transformed as p x M, the fourth row holds the translation, and the
// product A x B applies A first. An absent matrix stands for the identity.
#include <array>
#include <optional>

struct Point3D {
    double x = 0, y = 0, z = 0;
};

struct Matrix {
    std::array<std::array<double, 4>, 4> val{};
};

using OptMatrix = std::optional<Matrix>;

Point3D make_point3d(double x, double y, double z);
// All three coordinates exactly equal.
bool points_equal(const Point3D& a, const Point3D& b);
Point3D vector_sub(const Point3D& a, const Point3D& b);
Point3D vector_add(const Point3D& a, const Point3D& b);
// v / |v|; a zero vector stays zero.
Point3D normalize(const Point3D& v);
double point_distance3d(const Point3D& a, const Point3D& b);
Point3D vector_scale(const Point3D& v, double s);
Point3D cross_product(const Point3D& a, const Point3D& b);

Matrix identity_matrix();
Matrix translation_matrix(const Point3D& p);
Matrix scale_matrix(const Point3D& s);
// A counter-clockwise turn for c = cos r, s = sin(-r) as the INSERT builds it.
Matrix rotation_z_matrix(double c, double s);
// Rows 0, 1, 2 are the three axes.
Matrix axes_matrix(const Point3D& ax, const Point3D& ay, const Point3D& az);
Matrix matrix_multiply(const Matrix& a, const Matrix& b);
// The entity's own transform first, then the parent's.
OptMatrix combine_transforms(const OptMatrix& m1, const OptMatrix& m2);
Point3D transform_point(const OptMatrix& M, const Point3D& p);

double deg_to_rad(double x);

// The object-to-world matrix of the DXF arbitrary axis algorithm for the
// extrusion direction N; none when N is exactly (0, 0, 1).
OptMatrix ocs_to_wcs_matrix(const Point3D& N);
