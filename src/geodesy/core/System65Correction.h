#pragma once
// The correction polynomials of the 1965 system: a near-identity polynomial
// of degree 16 (12 in zone 5) applied to plane coordinates, direction 1 to
// coordinates just computed by the forward polynomial, direction 2 to given
// coordinates before the inverse one. It moves points by up to a few
// decimetres.
//
// The coefficients are data, read from a text file (InitSystem65Correction
// reads the shipped one from the data folder). A set is applied only when
// every coefficient of both its triangles is present: a partial set would
// move points by an unknown amount, so without it the plane coordinates stay
// as the degree-5 polynomials give them.
//
// File format, one item a line, '#' starts a comment:
//   set <direction 1|2> <zone 1-5> <degree n <= 16> <k> <Xc> <Yc> <X0> <Y0>
//   A <i> <j> <value>        coefficient of u^i v^j of X' (i + j <= n)
//   B <i> <j> <value>        the same for Y'
// with u = (X - Xc) * k, v = (Y - Yc) * k, X' = X0 + sum A[i][j] u^i v^j,
// Y' = Y0 + sum B[i][j] u^i v^j. Coefficient lines belong to the set line
// above them.
#include <QByteArray>
#include <QString>

constexpr int System65CorrectionMaxDegree = 16;

struct System65CorrectionSet {
    bool Defined = false;
    int Degree = 0;
    long double K = 0, Xc = 0, Yc = 0, X0 = 0, Y0 = 0;
    long double A[System65CorrectionMaxDegree + 1][System65CorrectionMaxDegree + 1] = {};
    long double B[System65CorrectionMaxDegree + 1][System65CorrectionMaxDegree + 1] = {};
    bool GivenA[System65CorrectionMaxDegree + 1][System65CorrectionMaxDegree + 1] = {};
    bool GivenB[System65CorrectionMaxDegree + 1][System65CorrectionMaxDegree + 1] = {};

    // Every coefficient with i + j <= Degree of both triangles is given.
    bool Complete() const;
};

struct System65CorrectionTable {
    // [direction - 1][zone - 1]
    System65CorrectionSet Sets[2][5];
};

// Corrects X, Y in place with the set of (Zone, Dir) when that set is
// complete; true when applied. Otherwise (no such set, a partial one, a
// zone outside 1 to 5, a direction other than 1 or 2) X and Y are unchanged.
bool System65Correction(double& X, double& Y, int Zone, int Dir);
bool System65CorrectionAvailable(int Zone, int Dir);

// The polynomial of one set, whatever its completeness (extended-precision
// sums; powers by repeated multiplication).
void EvaluateSystem65Correction(const System65CorrectionSet& Set, double& X, double& Y);

// Parses a coefficient file; false with a message naming the line on any
// fault (the table is then unspecified).
bool ParseSystem65Correction(const QByteArray& Text, System65CorrectionTable& Table, QString* Error);
// Reads a file and, on success only, makes it the table in use.
bool LoadSystem65Correction(const QString& FileName, QString* Error = nullptr);
// Installs a table (a copy) or, with nullptr, none.
void SetSystem65Correction(const System65CorrectionTable* Table);
// The set in use for (Zone, Dir), or nullptr.
const System65CorrectionSet* System65CorrectionSetOf(int Zone, int Dir);

// The name of the shipped file in the data folder.
QString System65CorrectionFileName();
// Start-up: loads the shipped file from the data folder. A missing file
// leaves no correction; a damaged one says so and leaves none.
void InitSystem65Correction();
