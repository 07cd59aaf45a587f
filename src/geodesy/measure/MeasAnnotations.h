#pragma once
// Measuring on the map: the projection of a point onto a line, and the
// annotations the measuring tools draw as ordinary map objects (chainage
// and offset texts, the labelled arc of an angle). Each object is drawn on
// the screen and added to the map; the caller brackets undo.
#include <QString>

class T_Line;
class T_Text;

struct TProjection {
    double Chainage = 0; // along A -> B from A
    double Offset = 0;   // across, positive to the right of A -> B
    double FX = 0, FY = 0; // the foot on the line
};

// False when A and B coincide.
bool ProjectOntoLine(double XA, double YA, double XB, double YB, double XP, double YP, TProjection& P);

// " value " at Q along the line of azimuth Az, justified to the right
// unless Left; double-underlined when asked, else underlined when the value
// is not 0. Turned by 180° in the Kraków system.
T_Text* AddChainageText(double Value, double XQ, double YQ, double Az, bool Left, bool DoubleUnderline);
// |value| midway between Q1 and Q2, written along Q1 -> Q2; nothing
// (nullptr) below 0.001.
T_Text* AddOffsetText(double Value, double X1, double Y1, double X2, double Y2);
// "-distance-" midway between P1 and P2 (the "czołówka"); nothing below
// 0.001.
T_Text* AddDistanceText(double Distance, double X1, double Y1, double X2, double Y2);
// A straight map line of width 1.3 with the active layer and colour.
T_Line* AddAnnotationLine(double X1, double Y1, double X2, double Y2, int LineCode);

// The label of an angle in the user's unit: "%0.4f" in grads, 45°30'15"
// for the D.MMSS value 45.3015 in degrees.
QString AngleLabel(int Jk, double Value);
// The label at the angle's bisector, R from V, and the arc of radius R from
// the right arm P to the left arm L. Nothing when L and P coincide.
void AddAngleAnnotation(double XV, double YV, double XL, double YL, double XP, double YP, double Alpha, double R,
                        const QString& Label);
