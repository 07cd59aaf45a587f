#include "geodesy/measure/MeasAnnotations.h"

#include "document/io/Format.h"
#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/objects/Tarc.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "platform/DecimalSeparator.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double RadToDeg = 57.29577951308;
// The Kraków local system draws X downwards: texts turn over.
constexpr int KrakowSystem = 9;

T_Text* NewText(double X, double Y, double AngleDeg, const QString& S)
{
    return new T_Text(X, Y, AngleDeg, HideBackgroundOff, Cfg.SymbolNumberFont, S, ActiveLayer, ActiveColor);
}

void Place(T_Node* Node)
{
    if (MapViewport)
        Node->Draw(*MapViewport, false);
    MapObjects->Add(Node);
}

} // namespace

bool ProjectOntoLine(double XA, double YA, double XB, double YB, double XP, double YP, TProjection& P)
{
    const double d = PointDistance(XA, YA, XB, YB);
    if (d == 0)
        return false;
    const double c = (XB - XA) / d, s = (YB - YA) / d;
    P.Chainage = (XP - XA) * c + (YP - YA) * s;
    P.FX = XA + P.Chainage * c;
    P.FY = YA + P.Chainage * s;
    P.Offset = (YP - YA) * c - (XP - XA) * s;
    return true;
}

T_Text* AddChainageText(double Value, double XQ, double YQ, double Az, bool Left, bool DoubleUnderline)
{
    if (Cfg.Strefa65 == KrakowSystem)
        Az += std::numbers::pi;
    T_Text* t = NewText(XQ, YQ, -Az * RadToDeg, QStringLiteral(" %1 ").arg(FormatCoord(Value)));
    t->VertJust = 1;
    if (!Left)
        t->HorizJust = 2;
    MapObjects->Add(t);
    if (DoubleUnderline)
        t->Podkresl2();
    else if (Value != 0)
        t->Font.Underline = true;
    if (MapViewport)
        t->Draw(*MapViewport, false);
    return t;
}

T_Text* AddOffsetText(double Value, double X1, double Y1, double X2, double Y2)
{
    if (std::fabs(Value) < 0.001)
        return nullptr;
    double az = AzimuthOfSegment(X1, Y1, X2, Y2);
    if (Cfg.Strefa65 == KrakowSystem)
        az += std::numbers::pi;
    T_Text* t =
        NewText((X1 + X2) / 2, (Y1 + Y2) / 2, (std::numbers::pi / 2 - az) * RadToDeg, FormatCoord(std::fabs(Value)));
    t->VertJust = 2;
    t->HorizJust = 1;
    Place(t);
    return t;
}

T_Text* AddDistanceText(double Distance, double X1, double Y1, double X2, double Y2)
{
    if (Distance < 0.001)
        return nullptr;
    const double az = AzimuthOfSegment(X1, Y1, X2, Y2);
    T_Text* t = NewText((X1 + X2) / 2, (Y1 + Y2) / 2, (std::numbers::pi / 2 - az) * RadToDeg,
                        QStringLiteral("-%1-").arg(FormatCoord(Distance)));
    t->HorizJust = 1;
    t->VertJust = 2;
    Place(t);
    return t;
}

T_Line* AddAnnotationLine(double X1, double Y1, double X2, double Y2, int LineCode)
{
    auto* line = new T_Line(X1, Y1, ActiveLayer, ActiveColor, LineCode, 1.3);
    line->AddPoint(X1, Y1);
    line->AddPoint(X2, Y2);
    Place(line);
    return line;
}

QString AngleLabel(int Jk, double Value)
{
    QString s = FormatDecimals(4, Value);
    if (Jk != 0)
        return s;
    const int p = int(s.indexOf(GetDecimalSeparator()));
    if (p < 0)
        return s;
    s[p] = QChar(0x00B0);
    return s.left(p + 3) + QLatin1Char('\'') + s.mid(p + 3) + QLatin1Char('"');
}

void AddAngleAnnotation(double XV, double YV, double XL, double YL, double XP, double YP, double Alpha, double R,
                        const QString& Label)
{
    if (XL == XP && YL == YP)
        return;
    if (!Label.isEmpty()) {
        double h = AzimuthOfSegment(XV, YV, XL, YL) + Alpha / 2;
        if (h >= 2 * std::numbers::pi)
            h -= 2 * std::numbers::pi;
        double r = R;
        bool right = false;
        if (h > std::numbers::pi) {
            h -= std::numbers::pi;
            r = -r;
            right = true;
        }
        T_Text* t = NewText(XV + r * std::cos(h), YV + r * std::sin(h), (std::numbers::pi / 2 - h) * RadToDeg, Label);
        t->VertJust = 1;
        if (right)
            t->HorizJust = 2;
        Place(t);
    }
    T_Arc arc(XV - R, YV - R, XV + R, YV + R, XP, YP, XL, YL, 1.3, 0, ActiveLayer, ActiveColor);
    Place(arc.ToLine());
}
