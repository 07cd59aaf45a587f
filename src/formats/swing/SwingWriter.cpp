/*
 * Turns the open map's objects into SWING text records, each opened by an "R" line and closed by
 * "X;". ExportSwing hands WriteMapSwing to WriteExchangeFile; WriteMapSwing writes the header,
 * picks a writer by each object's type tag in list order, and ends with the trailer. The writers
 * share the helpers for point and text lines, and the text height depends on the scale of
 * MapViewport at that moment, so neither the list nor the scale should change during an export.
 */
#include "formats/swing/SwingWriter.h"

#include "document/Geometry.h"
#include "document/io/ExchangeFile.h"
#include "document/Globals.h"
#include "document/objects/Tarc.h"
#include "document/io/TextFile.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/render/View.h"
#include "formats/core/AppendFixed.h"

#include <cmath>

namespace {

QString PointRecord(double X, double Y)
{
    return QStringLiteral("P,G,%1,%2,;").arg(FixedText(X, 3), FixedText(Y, 3));
}

QString PointRecordWithHeight(double X, double Y, double H)
{
    return QStringLiteral("P,G,%1,%2,%3;").arg(FixedText(X, 3), FixedText(Y, 3), FixedText(H, 3));
}

// The text record: angle in radians, the height on the ground in metres
// from the font's points at the map's scale, the background flag.
QString TextRecord(double AngleDegrees, const TFont& Font, TColor Color, double HideBackground)
{
    // Without a viewport the scale is taken as 500. At that scale a font size of 10 gives 10 /
    // 2830 * 500 = 1.766784, and an angle of 90 degrees is written as 1.570796.
    const int scale = MapViewport ? MapViewport->Scale : 500;
    return QStringLiteral("I,,,%1,STANDARD,%2,,%3,%4,1;")
        .arg(FixedText(AngleDegrees / 57.29577951308, 6), FixedText(Font.Size / 2830.0 * scale, 6), SwingColor(Color),
             QString::number(HideBackground == HideBackgroundOn ? 0 : 1));
}

void WriteFreePoint(TTextFile& F, const T_Free_Point& P)
{
    F.WriteLine(QStringLiteral("RP,,,,,;"));
    F.WriteLine(PointRecordWithHeight(P.X, P.Y, P.Height));
    F.WriteLine(QStringLiteral("X;"));
}

void WriteSymbol(TTextFile& F, const T_Symbol& S)
{
    F.WriteTextLine(QStringLiteral("RP,%1,,,,;").arg(S.Code));
    F.WriteLine(PointRecordWithHeight(S.X, S.Y, S.Height));
    // The values go through one arg call, which fills all the markers in a single pass, so a "%2"
    // inside the code is not taken for a marker.
    F.WriteTextLine(QStringLiteral("S,,,%1,,,%2,%3,;").arg(S.Code, FixedText(S.Angle, 6), SwingColor(S.Color())));
    F.WriteLine(QStringLiteral("X;"));
}

void WriteLineObject(TTextFile& F, const T_Line& L)
{
    F.WriteLine(QStringLiteral("RL,%1,,,,;").arg(SwingLineCode(L.LineCode)));
    F.WriteLine(QStringLiteral("GL;"));
    const int n = L.Count();
    for (int i = 0; i < n; ++i) {
        const T_Real_Point p = L.GetPoint(i);
        F.WriteLine(PointRecord(p.X, p.Y));
        // "OL;" stands between two vertices and not after the last one: three points give P, OL,
        // P, OL, P.
        if (i + 1 < n)
            F.WriteLine(QStringLiteral("OL;"));
    }
    F.WriteLine(QStringLiteral("GX;"));
    F.WriteLine(QStringLiteral("X;"));
}

void WriteArc(TTextFile& F, const T_Arc& A)
{
    // The corners and the points 3 and 4 are offsets from the arc's own X and Y. The centre is the
    // middle of the corners, and the radius is half their extent in X alone: X1 = -5, X2 = 5 and X
    // = 100 give the centre 100 and the radius 5.
    const double xs = (A.X1 + A.X2) / 2 + A.X, ys = (A.Y1 + A.Y2) / 2 + A.Y;
    const double r = std::fabs(A.X2 - A.X1) / 2;
    const double x3 = A.X3 + A.X, y3 = A.Y3 + A.Y, x4 = A.X4 + A.X, y4 = A.Y4 + A.Y;
    // Only the directions of the points 3 and 4 count. The ends written are computed on the circle
    // from these angles, so the two points need not lie on it. The cosine goes with X and the sine
    // with Y.
    const double a3 = AzimuthOfSegment(xs, ys, x3, y3), a4 = AzimuthOfSegment(xs, ys, x4, y4);
    const double sweep = AngleAtPoint(xs, ys, x4, y4, x3, y3);
    // Equal directions are a full circle, the larger of the two arcs.
    const bool large = sweep > M_PI || sweep < 1e-5;
    F.WriteLine(QStringLiteral("RL,%1,,,,;").arg(SwingLineCode(A.Code)));
    F.WriteLine(QStringLiteral("GL;"));
    F.WriteLine(PointRecord(xs + r * std::cos(a3), ys + r * std::sin(a3)));
    F.WriteLine(QStringLiteral("%1,G,%2,%3,;").arg(large ? QStringLiteral("OASD") : QStringLiteral("OASM"),
                                                   FixedText(xs, 3), FixedText(ys, 3)));
    // The end is moved off the start, so that a full circle's two ends
    // never coincide for the reader.
    F.WriteLine(QStringLiteral("P,G,%1,%2,;").arg(FixedText(xs + r * std::cos(a4) + 0.0001, 4),
                                                  FixedText(ys + r * std::sin(a4), 3)));
    F.WriteLine(QStringLiteral("GX;"));
    F.WriteLine(QStringLiteral("X;"));
}

void WriteText(TTextFile& F, const T_Text& T)
{
    F.WriteLine(QStringLiteral("RT,,,,,;"));
    F.WriteLine(PointRecord(T.X, T.Y));
    F.WriteLine(TextRecord(T.Angle, T.Font, T.Color(), T.HideBackground));
    // The text is appended last and without a closing ";", so its value runs to the end of the
    // line.
    F.WriteTextLine(QStringLiteral("D,TXT,D,") + T.Text);
    F.WriteLine(QStringLiteral("X;"));
}

void WriteMemo(TTextFile& F, const T_Memo& M)
{
    F.WriteLine(QStringLiteral("RT,,,,,;"));
    F.WriteLine(PointRecord(M.X, M.Y));
    F.WriteLine(TextRecord(M.Angle, M.Font, M.Color(), M.HideBackground));
    // Each verse becomes a "D,TXT" line of its own inside the one record, in the order of the
    // list; a memo without verses keeps its record but has no such line.
    for (const QString& line : M.VerseList)
        F.WriteTextLine(QStringLiteral("D,TXT,D,") + line);
    F.WriteLine(QStringLiteral("X;"));
}

} // namespace

QString SwingLineCode(int Code)
{
    return QString::number(Code);
}

QString SwingColor(TColor)
{
    return QString();
}

bool WriteMapSwing(TTextFile& F)
{
    static const char* const header[] = {"SWING.w.1.01.KORDABPOL(C)1993", "KOMP:00;ASCII:05;TABKONW:00", "SWING;", "SS;",
                                         "TS,SG;", "SX;", "SG;", "A;", "AKE,R;", "AKZ,P;", "AKK,N;", "X;"};
    for (const char* line : header)
        F.WriteLine(QLatin1String(line));
    const qint64 framed = F.BytesWritten();
    if (MapObjects) {
        for (T_Node* node : *MapObjects) {
            // The static casts below rely on the tag alone, so a tag must always belong to the
            // class it is cast to.
            switch (node->TypeTag()) {
            case otFreePoint:
                WriteFreePoint(F, *static_cast<T_Free_Point*>(node));
                break;
            case otSymbol:
                WriteSymbol(F, *static_cast<T_Symbol*>(node));
                break;
            case otLine:
                WriteLineObject(F, *static_cast<T_Line*>(node));
                break;
            case otArc:
                WriteArc(F, *static_cast<T_Arc*>(node));
                break;
            case otText:
                // An attribute whose value is hidden is no text of the map.
                if (!static_cast<T_Text*>(node)->isAttr())
                    WriteText(F, *static_cast<T_Text*>(node));
                break;
            case otMemo:
                WriteMemo(F, *static_cast<T_Memo*>(node));
                break;
            default:
                break;
            }
        }
    }
    // Measured before the trailer, since the frame is written even for an empty map. A map holding
    // only skipped objects gives false as well.
    const bool wrote = F.BytesWritten() > framed;
    F.WriteLine(QStringLiteral("SX;"));
    F.WriteLine(QStringLiteral("SWINGX;"));
    return wrote;
}

bool ExportSwing(const QString& FileName, QString* Error)
{
    return WriteExchangeFile(FileName, QStringLiteral("SWING"), &WriteMapSwing,
                             QStringLiteral("mapa nie zawiera punktów, symboli, linii, łuków ani tekstów"), Error);
}
