#pragma once
// The field-survey calculations as map tools: each arms the two-point pick
// with snapping, asks the measured values, proposes the computed point in
// the free-point dialog, adds it on OK and, with "Zapis do Zentrix" ticked,
// logs the calculation into the measurement tables.
#include <QString>

// What the user typed last into each calculation's dialog, kept for the run.
struct TCalcInputs {
    QString OffsetRunning = QStringLiteral("0"), Offset = QStringLiteral("0");
    QString PolarDirection = QStringLiteral("0"), PolarDistance = QStringLiteral("0");
    QString LinearDist1 = QStringLiteral("0"), LinearDist2 = QStringLiteral("0");
    QString Angle1 = QStringLiteral("0"), Angle2 = QStringLiteral("0");
    QString TraverseAngle = QStringLiteral("0"), TraverseSide = QStringLiteral("0");
};
TCalcInputs& CalcInputs();

// Start operations: the hint, and the pick armed for the calculation below.
void StartOffsetsCalc();
void StartPolarCalc();
void StartLinearIntersection();
void StartAngularIntersection();
void StartTraverseCalc();
void StartLineIntersectionCalc();
void StartDistanceSum();

// The calculations the picks call, with the first and the second pick.
void OffsetsCalc(double X1, double Y1, double X2, double Y2);
void PolarCalc(double X1, double Y1, double X2, double Y2);
void LinearIntersectionCalc(double X1, double Y1, double X2, double Y2);
void AngularIntersectionCalc(double X1, double Y1, double X2, double Y2);
void TraverseCalc(double X1, double Y1, double X2, double Y2);
// The line intersection: the base line first, then cutting lines until
// another tool is chosen.
void LineIntersectionPick(double X1, double Y1, double X2, double Y2);
void DistanceSumPick(double X1, double Y1, double X2, double Y2);
// The running sum of the distance tool.
double DistanceSum();

// The construction line of the calculation in progress (none: nullptr);
// the two picks, then each traverse point. For tests and redraws.
class T_Line;
const T_Line* ConstructionLine();
// The line intersection ends: its base line leaves the screen.
void EndLineIntersection();
// Forgets the line intersection's base line (erased) and frees what the
// tools hold; the main window at its end.
void ResetFieldCalcTools();
