// The conversion of DXF entities into map objects. DXF x is the map's Y
// (east) and DXF y its X (north); angles stay counter-clockwise.
#include "formats/dxf/DxfConvert.h"

#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/LineGeometry.h"
#include "document/objects/TBlocks.h"
#include "document/objects/Tarc.h"
#include "document/objects/Tfreept.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/io/ExchangeFile.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/TextDxf.h"
#include "document/objects/Ttext.h"
#include "document/render/View.h"
#include "formats/core/AciColors.h"
#include "formats/dxf/DxfEntities.h"
#include "formats/recode/RecodeTable.h"
#include "platform/Cp1250.h"
#include "platform/UserPrompt.h"

#include <QDir>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

namespace {

constexpr double RadToDeg = 57.295779513082320877;
constexpr double BackgroundOff = 182;

T_Real_Point ToMap(const Point3D& p)
{
    return T_Real_Point{p.y, p.x, p.z};
}

int MapScale()
{
    return MapViewport && MapViewport->Scale > 0 ? MapViewport->Scale : 500;
}

// Line weights of DXF are 1/100 mm, map widths 1/10 mm. A negative weight
// (-1 by layer, -2 by block, -3 the default) is no width: the map layer's
// width stands in for it.
double WidthOfWeight(int lineweight)
{
    if (lineweight > 0)
        return lineweight / 10.0;
    if (lineweight < 0) {
        if (const T_Layer* layer = LayerByNumber(ActiveLayer))
            return layer->Width > 0 ? layer->Width : 0;
    }
    return 0;
}

// A T_Arc on the circle (centre xs, ys, radius R; map coordinates) from the
// direction of S counter-clockwise to that of E; equal directions give the
// full circle.
T_Arc MakeArc(double xs, double ys, double R, const T_Real_Point& S, const T_Real_Point& E, double Width,
              unsigned Layer, TColor Colour)
{
    return T_Arc(xs - R, ys - R, xs + R, ys + R, S.X, S.Y, E.X, E.Y, Width, 0, Layer, Colour);
}

QString PrepareText(const QString& text)
{
    return strip_text_codes(text);
}

} // namespace

// ------------------------------------------------------------------ helpers

namespace {
TDxfLeftOut* CurrentLeftOut = nullptr;
} // namespace

TDxfLeftOut::TDxfLeftOut()
    : outer_(CurrentLeftOut)
{
    CurrentLeftOut = this;
}

TDxfLeftOut::~TDxfLeftOut()
{
    CurrentLeftOut = outer_;
}

void TDxfLeftOut::Add(const QString& Kind, long long Count)
{
    if (Count <= 0)
        return;
    const auto it = index_.constFind(Kind);
    if (it != index_.constEnd()) {
        counts_[std::size_t(*it)] += Count;
        return;
    }
    index_.insert(Kind, kinds_.size());
    kinds_.append(Kind);
    counts_.push_back(Count);
}

QString TDxfLeftOut::List() const
{
    // A damaged file may name any number of kinds: the message names the
    // first ones and counts the rest.
    constexpr qsizetype Named = 20;
    QStringList parts;
    long long others = 0;
    for (qsizetype i = 0; i < kinds_.size(); ++i) {
        if (i < Named)
            parts << QString::number(counts_[std::size_t(i)]) + QLatin1Char(' ') + kinds_.at(i);
        else
            others += counts_[std::size_t(i)];
    }
    if (others > 0)
        parts << QStringLiteral("inne: %1").arg(others);
    return parts.join(QStringLiteral(", "));
}

QString TDxfLeftOut::Text(const QString& FileName) const
{
    return QStringLiteral("Rysunek %1 zawiera elementy, których import nie przenosi na mapę; pominięto: %2.")
        .arg(QDir::toNativeSeparators(FileName), List());
}

void DxfLeaveOut(const QString& Kind, long long Count)
{
    if (CurrentLeftOut)
        CurrentLeftOut->Add(Kind, Count);
}

QStringList& DxfUnrecognisedLineTypes()
{
    static QStringList list;
    return list;
}

void AddUnrecognisedLineType(const QString& Name)
{
    QStringList& list = DxfUnrecognisedLineTypes();
    const auto less = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    const auto it = std::lower_bound(list.begin(), list.end(), Name, less);
    if (it != list.end() && it->compare(Name, Qt::CaseInsensitive) == 0)
        return;
    list.insert(it, Name);
}

int linetype_to_code(const QString& Name)
{
    const QString t = RecodeLineCode(Name);
    if (t.isEmpty() || t == QLatin1String("BYBLOCK"))
        return 0;
    if (t == QLatin1String("DASHED") || t == QLatin1String("DASHED2") || t == QLatin1String("DOTTED"))
        return 1;
    if (t.toUpper() == QLatin1String("CONTINUOUS"))
        return 0;
    bool ok = false;
    const int code = t.toInt(&ok);
    if (ok)
        return code;
    AddUnrecognisedLineType(t);
    return 0;
}

int width_to_lineweight(double W)
{
    const double v = std::nearbyint(W * 100000.0 / MapScale());
    if (!std::isfinite(v) || std::fabs(v) > 2147483647.0)
        return 0;
    return int(v);
}

int DxfFontSize(double h, double ReScale)
{
    const double v = std::nearbyint(h * ReScale / MapScale() * 1000 * 4);
    if (!std::isfinite(v) || v < 1)
        return 1;
    return v > 100000 ? 100000 : int(v);
}

void report_skipped_entity()
{
    if (!Prompt().AskOkAbort(
            QStringLiteral("Wystąpił błąd odczytu DXF, jeden z elementów rysunku będzie pominięty ")))
        throw TDxfAbort{};
}

namespace {

struct UnicodeCode {
    const char* code;
    const char16_t* text;
};

const UnicodeCode UnicodeCodes[] = {
    {"00A0", u" "},  {"0105", u"ą"}, {"0104", u"Ą"}, {"0107", u"ć"},      {"0106", u"Ć"},    {"0119", u"ę"},
    {"0118", u"Ę"},  {"0144", u"ń"}, {"0143", u"Ń"}, {"0142", u"ł"},      {"0141", u"Ł"},    {"00F3", u"ó"},
    {"00D3", u"Ó"},  {"015B", u"ś"}, {"015A", u"Ś"}, {"017C", u"ż"},      {"017B", u"Ż"},    {"017A", u"ź"},
    {"0179", u"Ź"},  {"2248", u"~"}, {"2220", u" kąt "}, {"2104", u" CL "}, {"00B2", u"2"}, {"00B3", u"3"},
    {"2082", u"2"},  {"2260", u"<>"},
};

// Removes every occurrence of the two-character code together with the
// text up to its next ";" (only the code where no ";" follows).
void RemoveDelimitedCode(QString& s, const QString& code)
{
    int i = 0;
    while ((i = s.indexOf(code, i)) >= 0) {
        const int semi = s.indexOf(QLatin1Char(';'), i + 2);
        s.remove(i, semi >= 0 ? semi - i + 1 : 2);
    }
}

void PercentCodes(QString& s)
{
    static const struct {
        char ch;
        const char* with;
    } simple[] = {{'P', "+/-"}, {'D', " deg"}, {'C', " fi"}, {'U', ""}, {'O', ""},
                  {'p', "+/-"}, {'d', " deg"}, {'c', " fi"}, {'u', ""}, {'o', ""}};
    for (int round = 0; round < 1000; ++round) {
        const int i = s.indexOf(QLatin1String("%%"));
        if (i < 0)
            return;
        const QChar c = i + 2 < s.size() ? s.at(i + 2) : QChar();
        bool done = false;
        for (const auto& e : simple) {
            if (c == QLatin1Char(e.ch)) {
                s.replace(QLatin1String("%%") + QLatin1Char(e.ch), QString::fromLatin1(e.with));
                done = true;
                break;
            }
        }
        if (done)
            continue;
        if (c == QLatin1Char('0') || c == QLatin1Char('1') || c == QLatin1Char('2')) {
            const QString digits = s.mid(i + 2, 3);
            bool ok = digits.size() == 3;
            for (QChar d : digits)
                ok = ok && d.isDigit() && d.unicode() < 128;
            if (ok) {
                const int code = digits.toInt();
                const QString with = code < 256 ? QString(cp1250::toUnicode((unsigned char)code)) : QString();
                s.replace(QLatin1String("%%") + digits, with);
                continue;
            }
        }
        s.remove(QLatin1String("%%"));
    }
}

// The backslash codes; false when the text is to be returned as it stands.
void BackslashCodes(QString& s)
{
    int pos = 0;
    for (int round = 0; round < 10000; ++round) {
        const int i = s.indexOf(QLatin1Char('\\'), pos);
        if (i < 0 || i + 1 >= s.size())
            return;
        const QChar c = s.at(i + 1);
        const char ch = c.unicode() < 128 ? char(c.unicode()) : 0;
        switch (ch) {
        case 'p': {
            const int semi = s.indexOf(QLatin1Char(';'));
            if (semi > i)
                s.remove(0, semi + 1);
            else
                s.remove(i, 2);
            pos = std::min<int>(pos, int(s.size()));
            break;
        }
        case 'A': case 'a': case 'C': case 'c': case 'F': case 'f': case 'H': case 'h':
        case 'Q': case 'q': case 'T': case 't': case 'W': case 'w':
            RemoveDelimitedCode(s, s.mid(i, 2));
            break;
        case 'L': case 'O': {
            s.remove(i, 2);
            const int j = s.indexOf(QLatin1Char('\\') + QChar(c.toLower()), i);
            if (j >= 0)
                s.remove(j, 2);
            break;
        }
        case 'S': {
            const int semi = s.indexOf(QLatin1Char(';'), i + 2);
            if (semi < 0) {
                s.remove(i, 2);
                break;
            }
            QString stacked = s.mid(i + 2, semi - i - 2);
            stacked.replace(QLatin1Char('#'), QLatin1Char('/')).replace(QLatin1Char('^'), QLatin1Char('/'));
            s.replace(i, semi - i + 1, stacked);
            pos = i + int(stacked.size());
            break;
        }
        case 'U': {
            if (i + 2 >= s.size() || s.at(i + 2) != QLatin1Char('+')) {
                s.remove(i, 2);
                break;
            }
            // Writers differ in the letter case of the hexadecimal digits.
            const QString code = s.mid(i + 3, 4).toUpper();
            QString with;
            for (const UnicodeCode& u : UnicodeCodes) {
                if (code == QLatin1String(u.code)) {
                    with = QString::fromUtf16(u.text);
                    break;
                }
            }
            const QString pattern = QStringLiteral("\\U+") + code;
            int j = i;
            while ((j = s.indexOf(pattern, j, Qt::CaseInsensitive)) >= 0) {
                s.replace(j, pattern.size(), with);
                j += int(with.size());
            }
            break;
        }
        case '~':
            s.replace(QLatin1String("\\~"), QLatin1String(" "));
            break;
        case 'l': case 'o':
            s.remove(QLatin1String("\\l"));
            s.remove(QLatin1String("\\o"));
            break;
        case '\\':
            s.replace(QLatin1String("\\\\"), QLatin1String("\\"));
            pos = i + 1;
            break;
        case 'P':
            pos = i + 2;
            break;
        default:
            return;
        }
    }
}

} // namespace

QString strip_text_codes(const QString& Text)
{
    if (Text.contains(QLatin1String("Xref")) || Text.contains(QLatin1String(".dwg")))
        return Text;
    QString s = Text;
    if (s.startsWith(QLatin1String("\\A0;")) || s.startsWith(QLatin1String("\\A1;"))
        || s.startsWith(QLatin1String("\\A2;")))
        s.remove(0, 4);
    PercentCodes(s);
    BackslashCodes(s);
    s.replace(QLatin1String("\\P"), QLatin1String("\r"));
    s.remove(QLatin1Char('}'));
    s.remove(QLatin1Char('{'));
    return s;
}

std::vector<T_Real_Point> bulge_arc_to_line(const Point3D& P1, const Point3D& P2, double Bulge)
{
    std::vector<T_Real_Point> out;
    const double dx = P2.x - P1.x, dy = P2.y - P1.y;
    const double c = std::hypot(dx, dy);
    if (Bulge == 0 || !(c > 0) || !std::isfinite(Bulge) || !std::isfinite(c))
        return out;
    // The centre lies on the chord's perpendicular bisector, at (c / 2)
    // cot(theta / 2) to the left of the chord, theta = 4 atan(b) the signed
    // included angle.
    const double k = (1 - Bulge * Bulge) / (2 * Bulge) * 0.5;
    const double cx = (P1.x + P2.x) / 2 - dy * k;
    const double cy = (P1.y + P2.y) / 2 + dx * k;
    const double R = std::hypot(P1.x - cx, P1.y - cy);
    if (!std::isfinite(R) || !(R > 0))
        return out;
    // The map arc runs counter-clockwise from point 3 to point 4 and lists
    // its points the other way round.
    const T_Real_Point A = ToMap(P1), B = ToMap(P2);
    const bool ccw = Bulge > 0;
    const T_Arc arc = MakeArc(cy, cx, R, ccw ? A : B, ccw ? B : A, 0, 0, clBlack);
    std::vector<T_Real_Point> pts = arc.ArcPoints();
    if (ccw)
        std::reverse(pts.begin(), pts.end());
    if (pts.size() < 2)
        return out;
    pts.front() = T_Real_Point{A.X, A.Y, P1.z};
    pts.back() = T_Real_Point{B.X, B.Y, P2.z};
    return pts;
}

// ------------------------------------------------------------ the target

void TDxfTarget::Add(T_Node* Node)
{
    if (!Node)
        return;
    if (Block) {
        Block->push_back(Node);
        return;
    }
    if (WildExtent(*Node)) {
        PassOverLine();
        delete Node;
        return;
    }
    MapObjects->Add(Node);
}

// ------------------------------------------------------------ entities

T_Node* DXF_Entity::ToTervanda(TDxfTarget&, const OptMatrix&, double, double)
{
    return nullptr;
}

T_Node* Point_::ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double, double)
{
    // A POINT's location is a world point; its extrusion only tells which
    // way its thickness goes.
    const T_Real_Point p = ToMap(transform_point(OCS, p1));
    auto* node = new T_Free_Point(QString(), p.X, p.Y, p.Z, QString(), ActiveLayer, colour);
    Target.Add(node);
    return node;
}

T_Node* Line_::ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double, double)
{
    const OptMatrix M = combine_transforms(OCS_WCS, OCS);
    std::unique_ptr<T_Line> line(new T_Line(0, 0, ActiveLayer, colour, linetype_to_code(linetype),
                                            WidthOfWeight(lineweight)));
    line->Name = linetype.left(T_Line::NameLength);
    for (const Point3D& q : {p1, p2}) {
        const T_Real_Point p = ToMap(transform_point(M, q));
        line->AddPoint(p.X, p.Y);
    }
    T_Line* made = line.release();
    Target.Add(made);
    return made;
}

T_Node* Polyline_::ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double, double)
{
    if (polypoints.empty())
        return nullptr;
    const OptMatrix M = combine_transforms(OCS_WCS, OCS);
    if (lineweight > 500)
        lineweight = 0;
    int code = linetype_to_code(linetype);
    if (!mlinetype.isEmpty()) {
        bool ok = false;
        code = RecodeLineCode(mlinetype).toInt(&ok);
        if (!ok)
            code = 354;
    }
    std::unique_ptr<T_Line> line(new T_Line(0, 0, ActiveLayer, colour, code, WidthOfWeight(lineweight)));
    line->Name = linetype.left(T_Line::NameLength);
    std::vector<T_Line_Point> v;
    v.reserve(polypoints.size() + (closed ? 1 : 0));
    const std::size_t n = polypoints.size();
    const auto world = [&](std::size_t i) {
        Point3D q = polypoints[i];
        if (q.z == 0)
            q.z = elevation;
        return transform_point(M, q);
    };
    Point3D current = world(0);
    for (std::size_t i = 0; i < n; ++i) {
        const T_Real_Point p = ToMap(current);
        // An arc that ended on this vertex has put it there already.
        if (v.empty() || v.back().x != p.X || v.back().y != p.Y)
            v.emplace_back(p.X, p.Y);
        const bool hasNext = i + 1 < n || (closed && n > 1);
        const Point3D next = hasNext ? world(i + 1 < n ? i + 1 : 0) : current;
        const double b = i < bulgetab.size() ? bulgetab[i] : 0;
        if (b != 0 && hasNext) {
            const std::vector<T_Real_Point> arc = bulge_arc_to_line(current, next, b);
            for (std::size_t k = 1; k < arc.size(); ++k)
                v.emplace_back(arc[k].X, arc[k].Y);
        }
        current = next;
    }
    if (closed && !v.empty()) {
        if (v.back().x != v.front().x || v.back().y != v.front().y)
            v.push_back(v.front());
        else if (v.size() == 1)
            v.push_back(v.front());
    }
    line->SetVertices(std::move(v));
    if (filled) {
        line->BrushColor = colour;
        line->BrushStyle = lfSolid;
    }
    T_Line* made = line.release();
    Target.Add(made);
    return made;
}

T_Node* Polyface_mesh_::ToTervanda(TDxfTarget&, const OptMatrix&, double, double)
{
    DxfLeaveOut(QStringLiteral("POLYLINE (siatka ścian)"));
    return nullptr;
}

T_Node* Circle_::ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double ReScale, double)
{
    const T_Real_Point c = ToMap(transform_point(combine_transforms(OCS_WCS, OCS), p1));
    const double R = radius * ReScale;
    if (!(R > 0) || !std::isfinite(R))
        return nullptr;
    const T_Real_Point s{c.X + R, c.Y, 0};
    const T_Arc arc = MakeArc(c.X, c.Y, R, s, s, WidthOfWeight(lineweight), ActiveLayer, colour);
    T_Line* line = arc.ToLine();
    Target.Add(line);
    return line;
}

T_Node* Arc_::ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double, double)
{
    if (angle1 == angle2)
        return nullptr;
    const OptMatrix M = combine_transforms(OCS_WCS, OCS);
    const Point3D c3 = transform_point(M, p1);
    Point3D s3 = transform_point(M, Point3D{p1.x + radius * std::cos(angle1), p1.y + radius * std::sin(angle1), p1.z});
    Point3D e3 = transform_point(M, Point3D{p1.x + radius * std::cos(angle2), p1.y + radius * std::sin(angle2), p1.z});
    // A mirrored object system turns the arc the other way round.
    if (M && OCS_axis.z < 0)
        std::swap(s3, e3);
    const T_Real_Point c = ToMap(c3), s = ToMap(s3), e = ToMap(e3);
    const double R = std::hypot(s.X - c.X, s.Y - c.Y);
    if (!(R > 0) || !std::isfinite(R))
        return nullptr;
    const T_Arc arc = MakeArc(c.X, c.Y, R, s, e, WidthOfWeight(lineweight), ActiveLayer, colour);
    T_Line* line = arc.ToLine();
    if (!line || line->Count() < 2) {
        delete line;
        return nullptr;
    }
    Target.Add(line);
    return line;
}

T_Node* Ellipse_::ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double, double)
{
    if (angle1 == angle2)
        return nullptr;
    const double major = std::sqrt(endpoint.x * endpoint.x + endpoint.y * endpoint.y + endpoint.z * endpoint.z);
    if (!(major > 0) || !std::isfinite(major) || !std::isfinite(ratio) || !std::isfinite(param1)
        || !std::isfinite(param2))
        return nullptr;
    constexpr double FullTurn = 2 * M_PI;
    double sweep = std::fmod(param2 - param1, FullTurn);
    if (sweep <= 0)
        sweep += FullTurn;
    const bool full = std::fabs(sweep - FullTurn) <= 1e-9 || param2 - param1 >= FullTurn;
    // The centre and the major axis are world points and vectors.
    const bool flat = OCS_axis.x == 0 && OCS_axis.y == 0;
    T_Line* line = nullptr;
    if (full && flat) {
        const T_Real_Point c = ToMap(transform_point(OCS, p1));
        const double az = AzimuthOfSegment(0, 0, endpoint.y, endpoint.x);
        line = EllipseToLine(c.X, c.Y, major, major * ratio, az);
        line->LineCode = 0;
    } else {
        // The minor axis lies across the major one in the entity's plane:
        // the parameters run counter-clockwise seen from the extrusion
        // direction, so clockwise in the map for an extrusion of -z.
        const Point3D axis = points_equal(OCS_axis, Point3D{}) ? Point3D{0, 0, 1} : OCS_axis;
        const Point3D minor = vector_scale(normalize(cross_product(axis, endpoint)), major * ratio);
        if (full)
            sweep = FullTurn;
        // At most 10 degrees of parameter a segment, as a whole ellipse.
        const int n = std::max(1, int(std::ceil(sweep / (FullTurn / 36) - 1e-9)));
        line = new T_Line(0, 0, ActiveLayer, colour, 0, 0);
        std::vector<T_Line_Point> v;
        v.reserve(std::size_t(n) + 1);
        for (int k = 0; k <= n; ++k) {
            const double t = param1 + sweep * k / n;
            const Point3D q =
                vector_add(p1, vector_add(vector_scale(endpoint, std::cos(t)), vector_scale(minor, std::sin(t))));
            const T_Real_Point p = ToMap(transform_point(OCS, q));
            v.emplace_back(p.X, p.Y);
        }
        // A whole ellipse ends exactly where it began.
        if (full)
            v.back() = v.front();
        line->SetVertices(std::move(v));
    }
    // The ellipse keeps its own colour and weight, as every other entity.
    line->PColor = colour;
    line->Width = WidthOfWeight(lineweight);
    line->LayerNumber = ActiveLayer;
    Target.Add(line);
    return line;
}

namespace {

T_Text* MakeText(const Text_& t, const Point3D& at, const QString& text, double angle, double ReScale, int hj, int vj)
{
    TFont font = Cfg.SymbolNumberFont;
    font.Size = DxfFontSize(t.h, ReScale);
    const T_Real_Point p = ToMap(at);
    auto* node = new T_Text(p.X, p.Y, angle, BackgroundOff, font, text, ActiveLayer, t.colour);
    node->HorizJust = std::int8_t(hj);
    node->VertJust = std::int8_t(vj);
    return node;
}

} // namespace

T_Node* Text_::ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double ReScale, double Rotation)
{
    if (textstr.isEmpty())
        return nullptr;
    const QString text = PrepareText(textstr);
    if (text.isEmpty())
        return nullptr;
    const OptMatrix M = combine_transforms(OCS_WCS, OCS);
    const bool aligned = (hor_align == 1 || hor_align == 2 || vert_align != 0) && align_pt.x != 0;
    const Point3D at = transform_point(M, aligned ? align_pt : p1);
    const int hj = hor_align >= 0 && hor_align < 3 ? hor_align : 0;
    int vj = 2;
    if (vert_align == 3)
        vj = 0;
    else if (vert_align == 2)
        vj = 1;
    T_Text* node = MakeText(*this, at, text, angle + Rotation, ReScale, hj, vj);
    // A top, middle or bottom alignment point lies on the letters, inside
    // the font cell the map's text hangs from: the anchor goes back across
    // the text by what the export takes off, so that a text stands where
    // its writer put it and one written by this program returns to its own
    // anchor. The baseline keeps its point.
    if (aligned && vert_align >= 1 && vert_align <= 3)
        node->MoveXY(node->X, node->Y, DxfTextAnchorDrop(vj, h * ReScale), 0);
    Target.Add(node);
    return node;
}

T_Node* MText_::ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double ReScale, double Rotation)
{
    const QString text = PrepareText(textstr);
    if (text.isEmpty())
        return nullptr;
    QStringList lines = text.split(QLatin1Char('\r'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return nullptr;
    // An MTEXT's insertion point is a world point.
    const Point3D at = transform_point(OCS, p1);
    if (lines.size() == 1) {
        T_Text* node = MakeText(*this, at, lines.front(), angle + Rotation, ReScale, hor_align, vert_align);
        Target.Add(node);
        return node;
    }
    TFont font = Cfg.SymbolNumberFont;
    font.Size = DxfFontSize(h, ReScale);
    const T_Real_Point p = ToMap(at);
    auto* memo = new T_Memo(lines, p.X, p.Y, angle + Rotation, BackgroundOff, font, ActiveLayer, colour);
    memo->TxtJust = hor_align;
    if (vert_align > 0)
        memo->MoveVertJust(vert_align);
    Target.Add(memo);
    return memo;
}

T_Node* Attrib_::ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double ReScale, double Rotation)
{
    if (!visible)
        return nullptr;
    return Text_::ToTervanda(Target, OCS, ReScale, Rotation);
}

T_Node* Insert_::ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double, double)
{
    if (!visible)
        return nullptr;
    // The insertion point lies in the insert's plane, the grid of copies
    // too; the block's x axis, turned by the rotation in that plane, gives
    // the symbol's angle in the map, and a plane seen from below mirrors
    // the block.
    const OptMatrix M = combine_transforms(OCS_WCS, OCS);
    const double c = std::cos(insert_rotation), s = std::sin(insert_rotation);
    double angle = insert_rotation;
    if (OCS_WCS) {
        const Point3D o = transform_point(M, p1);
        const Point3D d = vector_sub(transform_point(M, Point3D{p1.x + c, p1.y + s, p1.z}), o);
        if (d.x != 0 || d.y != 0)
            angle = std::atan2(d.y, d.x);
    }
    const bool mirrored = OCS_WCS && OCS_axis.z < 0;
    // Copies on one place are one.
    const long long cols = column_spacing != 0 ? std::max(columns, 1) : 1;
    const long long rowCount = row_spacing != 0 ? std::max(rows, 1) : 1;
    const long long total = cols * rowCount;
    long long placed = 0;
    T_Symbol* first = nullptr;
    for (long long row = 0; row < rowCount && placed < MaxCopies; ++row) {
        for (long long col = 0; col < cols && placed < MaxCopies; ++col, ++placed) {
            const double dx = col * column_spacing, dy = row * row_spacing;
            const Point3D at = transform_point(M, Point3D{p1.x + dx * c - dy * s, p1.y + dx * s + dy * c, p1.z});
            // The insertion point's z is the symbol's height, as the export
            // writes it (and as a POINT's z is a free point's).
            auto* symbol = new T_Symbol(QString(), at.y, at.x, angle, at.z, RecodeSymbolCode(blockname), ActiveLayer,
                                        colour);
            symbol->ReScaleX = mirrored ? -scale.y : scale.y;
            symbol->ReScaleY = scale.x;
            Target.Add(symbol);
            if (!first)
                first = symbol;
        }
    }
    DxfLeaveOut(QStringLiteral("INSERT (kopie)"), total - placed);
    // The attributes stand where the drawing has them, once.
    for (const auto& a : attribs)
        a->ToTervanda(Target, std::nullopt, 1, 0);
    return first;
}

// ------------------------------------------------------------ dimensions

namespace {

// Adds the tick strokes at both ends of a linear dimension line (map
// coordinates), each 2 mm long on paper.
T_Line* DimensionLine(const T_Real_Point& P0, const T_Real_Point& P1, TColor colour)
{
    auto* line = new T_Line(0, 0, ActiveLayer, colour, 0, 1.3);
    const double alpha = AzimuthOfSegment(P0.X, P0.Y, P1.X, P1.Y);
    const double d = MapViewport ? MapViewport->mm2t(1) : MapScale() / 1000.0;
    const double dX = d * std::cos(alpha - M_PI / 4), dY = d * std::sin(alpha - M_PI / 4);
    line->AddPoint(P0.X - dX, P0.Y - dY);
    line->AddPoint(P0.X + dX, P0.Y + dY);
    line->AddPoint(P0.X, P0.Y);
    line->AddPoint(P1.X, P1.Y);
    line->AddPoint(P1.X + dX, P1.Y + dY);
    line->AddPoint(P1.X - dX, P1.Y - dY);
    return line;
}

// The line of the arc centred on V (map) from the direction of S
// counter-clockwise to that of E.
T_Line* DimensionArc(const T_Real_Point& V, double R, const T_Real_Point& S, const T_Real_Point& E,
                     TColor colour)
{
    if (!(R > 0) || !std::isfinite(R))
        return nullptr;
    const T_Arc arc = MakeArc(V.X, V.Y, R, S, E, 0, ActiveLayer, colour);
    T_Line* line = arc.ToLine();
    if (line && line->Count() < 2) {
        delete line;
        return nullptr;
    }
    return line;
}

double Dot(double ax, double ay, double bx, double by)
{
    return ax * bx + ay * by;
}

} // namespace

T_Node* Dim_::ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double, double Rotation)
{
    const int type = dimflags & 15;
    if (type != 0 && type != 1 && type != 2 && type != 5) {
        DxfLeaveOut(QStringLiteral("DIMENSION"));
        return nullptr;
    }
    const OptMatrix M = combine_transforms(OCS_WCS, OCS);
    // DXF coordinates: x east, y north.
    const Point3D D = transform_point(M, p1), T = transform_point(M, p2), E1 = transform_point(M, p4),
                  E2 = transform_point(M, p5), P6 = transform_point(M, p6), P7 = transform_point(M, p7);
    QString deftext;
    double textAngle = 0;
    T_Line* line = nullptr;
    if (type == 0 || type == 1) {
        Point3D A, B;
        if (type == 0) {
            const double a = angle + Rotation;
            double nx, ny;
            if (a == 0) {
                nx = 0;
                ny = 1;
            } else if (a == 90) {
                nx = 1;
                ny = 0;
            } else {
                nx = std::cos((a - 90) / RadToDeg);
                ny = std::sin((a - 90) / RadToDeg);
            }
            const double k1 = Dot(D.x - E1.x, D.y - E1.y, nx, ny), k2 = Dot(D.x - E2.x, D.y - E2.y, nx, ny);
            A = Point3D{E1.x + nx * k1, E1.y + ny * k1, E1.z};
            B = Point3D{E2.x + nx * k2, E2.y + ny * k2, E2.z};
            textAngle = a;
        } else {
            const double ex = E2.x - E1.x, ey = E2.y - E1.y;
            const double len2 = ex * ex + ey * ey;
            if (len2 == 0)
                return nullptr;
            const double t = Dot(D.x - E1.x, D.y - E1.y, ex, ey) / len2;
            const double ox = D.x - (E1.x + ex * t), oy = D.y - (E1.y + ey * t);
            A = Point3D{E1.x + ox, E1.y + oy, E1.z};
            B = Point3D{E2.x + ox, E2.y + oy, E2.z};
            textAngle = std::atan2(ey, ex) * RadToDeg;
        }
        deftext = QString::asprintf("%0.2f", std::hypot(B.x - A.x, B.y - A.y));
        line = DimensionLine(ToMap(A), ToMap(B), colour);
    } else {
        T_Real_Point V;
        double R;
        T_Real_Point S, E;
        const T_Real_Point d = ToMap(D);
        if (type == 2) {
            double vx, vy;
            // Two parallel lines have no vertex: nothing is drawn.
            if (!IntersectInfiniteLines(vx, vy, E1.y, E1.x, E2.y, E2.x, P6.y, P6.x, D.y, D.x))
                return nullptr;
            V = T_Real_Point{vx, vy, 0};
            const T_Real_Point p7 = ToMap(P7);
            R = std::hypot(p7.X - V.X, p7.Y - V.Y);
            const T_Real_Point mid = ToMap(Point3D{(E1.x + E2.x) / 2, (E1.y + E2.y) / 2, 0});
            const double a = AzimuthOfSegment(V.X, V.Y, d.X, d.Y);
            const double b = AzimuthOfSegment(V.X, V.Y, mid.X, mid.Y);
            const double c = AzimuthOfSegment(V.X, V.Y, p7.X, p7.Y);
            if (a < c && c < b) {
                S = mid;
                E = d;
            } else {
                S = d;
                E = mid;
            }
            deftext = QString::asprintf("%0.4f", RadiansToAngle(0, std::fabs(b - a)));
        } else {
            V = ToMap(P6);
            R = std::hypot(d.X - V.X, d.Y - V.Y);
            S = ToMap(E1);
            E = ToMap(E2);
            // The angle between the two legs, as the angle of two lines
            // is written.
            const double ax = E1.x - P6.x, ay = E1.y - P6.y, bx = E2.x - P6.x, by = E2.y - P6.y;
            const double between = std::atan2(std::fabs(ax * by - ay * bx), Dot(ax, ay, bx, by));
            if (std::isfinite(between) && (ax != 0 || ay != 0) && (bx != 0 || by != 0))
                deftext = QString::asprintf("%0.4f", RadiansToAngle(0, between));
        }
        line = DimensionArc(V, R, S, E, colour);
        if (!line)
            return nullptr;
    }
    Target.Add(line);
    // "<>" in a dimension's text stands for the measured value.
    QString raw = dimtext;
    if (!deftext.isEmpty())
        raw.replace(QLatin1String("<>"), deftext);
    QString text = PrepareText(raw);
    if (text.isEmpty())
        text = deftext;
    if (text.isEmpty())
        return line;
    const T_Real_Point t = ToMap(T);
    auto* node = new T_Text(t.X, t.Y, textAngle, BackgroundOff, Cfg.SymbolNumberFont, text, ActiveLayer, colour);
    node->HorizJust = 1;
    Target.Add(node);
    return node;
}

// ------------------------------------------------------------ blocks

T_Node* Block_::ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double, double)
{
    return ExplodeToTervanda(Target, OCS, 1, 0);
}

T_Node* Block_::ExplodeToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double ReScale, double Rotation)
{
    const OptMatrix M = combine_transforms(OCS_WCS, OCS);
    for (const auto& e : entities) {
        if (e->is_attdef())
            continue;
        try {
            e->ToTervanda(Target, M, ReScale, Rotation);
        } catch (const TDxfAbort&) {
            throw;
        } catch (const std::exception&) {
            report_skipped_entity();
        }
    }
    return nullptr;
}

void Block_::DefineTervanda(const OptMatrix& OCS)
{
    const OptMatrix M = combine_transforms(OCS_WCS, OCS);
    std::vector<T_Node*> made;
    TDxfTarget target;
    target.Block = &made;
    const auto freeMade = [&made] {
        for (T_Node* n : made)
            delete n;
        made.clear();
    };
    try {
        for (const auto& e : entities) {
            if (e->is_attdef())
                continue;
            try {
                // An insert places itself through M as well.
                e->ToTervanda(target, M, 1, 0);
            } catch (const TDxfAbort&) {
                throw;
            } catch (const std::exception&) {
                report_skipped_entity();
            }
        }
    } catch (...) {
        freeMade();
        throw;
    }
    // The block lists its objects last first.
    std::reverse(made.begin(), made.end());
    const Point3D base = transform_point(M, basepoint);
    auto* block = new T_Block(RecodeSymbolCode(name), base.y, base.x, std::move(made));
    made.clear();
    if (MapBlocks->Add(block) < 0)
        delete block;
}

// ------------------------------------------------------------ layers

unsigned DXF_Layer::resolveMapLayer(bool)
{
    if (mapLayer_ >= 0)
        return unsigned(mapLayer_);
    const QString name = RecodeLayerName(layer_name);
    int n = name.isEmpty() ? 0 : FindOrAddLayer(name, false, clBlack);
    if (n < 0) {
        const TColor c = layer_colinx > 0 ? DxfIndexToColor(layer_colinx) : clBlack;
        n = FindOrAddLayer(name, true, c);
        if (T_Layer* layer = n > 0 ? LayerByNumber(unsigned(n)) : nullptr) {
            layer->Color = c;
            layer->LineCode = linetype_to_code(Linetype);
            // A negative weight (by layer, by block, default) is no width.
            if (Lineweight > 0)
                layer->Width = Lineweight / 10.0;
        }
    }
    mapLayer_ = n < 0 ? 0 : n;
    return unsigned(mapLayer_);
}

bool DXF_Layer::ToTervanda()
{
    resolveMapLayer(true);
    return true;
}

bool DXF_Layer::add_entity_to_layer(std::unique_ptr<DXF_Entity> entity)
{
    if (!entity)
        return false;
    ActiveLayer = resolveMapLayer(false);
    if (!entity->is_block()) {
        if (std::abs(entity->colinx) == 256)
            entity->setcolour_index(layer_colinx);
        if (Lineweight > 0) {
            if (int* lw = entity->lineweight_field(); lw && *lw <= 0)
                *lw = Lineweight;
        }
    }
    TDxfTarget target;
    try {
        entity->ToTervanda(target, std::nullopt, 1, 0);
    } catch (const TDxfAbort&) {
        throw;
    } catch (const std::exception&) {
        report_skipped_entity();
    }
    return true;
}
