#pragma once
// The point information tool of the measurement panel: each click on a free
// point, a symbol or a line vertex (else on the snapped or clicked place)
// shows the point's number, coordinates, height and code with its latitude
// and longitude in the point dialog, and in the hint panel the distance and
// azimuth from the previous pick and the angle at it from the one before.
#include <QString>
#include <Qt>

// What one click picked; Number, Code and H stay empty or 0 unless an
// object supplies them.
struct TPointInfoPick {
    double X = 0, Y = 0, H = 0;
    QString Number, Code;
};

// What the tool reports for a pick.
struct TPointInfoReport {
    QString Hint;    // "Odległość = ...  Az = ...  Kąt = ..."
    QString BLLabel; // "B = ... L = ..." in D.MMSS, empty without a system
};

// Presses the point snap button and arms the click pick with
// PointInfoClick; the tool stays armed until another one is chosen.
void StartPointInfo();
void PointInfoClick(int X, int Y, Qt::MouseButton Button);

// The pick of a click at Paper's pixel (column X, row Y) with the point
// snap down or up; false when there is none (snap down, nothing snapped).
bool PointInfoPickAt(int X, int Y, bool Snap, TPointInfoPick& Pick);
// The report of a pick against the previous picks, which it then shifts.
TPointInfoReport PointInfoReportFor(const TPointInfoPick& Pick);
// Latitude and longitude (D.MMSS) of a map point in the reference system
// of the setting (Cfg.Strefa65); empty when the setting has none or the
// point does not convert.
QString PointInfoBLLabel(int Setting, double X, double Y, double H);
// The previous picks go back to (0, 0), as at program start.
void ResetPointInfo();
