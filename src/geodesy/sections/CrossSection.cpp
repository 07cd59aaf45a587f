/*
 * Computes a terrain profile from numbered map points and adds it to the map as lines, texts and
 * symbols. Start stores the chosen numbers, Prepare builds the point table and the drawing's size,
 * OverlayRect places an overlaid section, and DrawSection adds the objects. Distances along the
 * section and heights above the datum are multiplied by the map scale and divided by the section's
 * own scale. The base line links one section to the next: its height of -1000 marks it, and its
 * name holds the axis distance that a later overlay reads. The state lives in one shared instance,
 * so a following section continues from the values the last one left.
 */
#include "geodesy/sections/CrossSection.h"

#include "document/DocumentHooks.h"
#include "document/io/Format.h"
#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/LineReduction.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "document/render/View.h"
#include "geodesy/core/Reductions.h"
#include "platform/UserPrompt.h"

#include <cmath>
#include <memory>

namespace {

// The extents are set before the node is drawn and listed. From here on the map's list holds the
// node, so callers must not delete it.
void AddToMap(T_Node* Node)
{
    Node->SetExtends();
    DrawOnScreen(*Node, false);
    MapObjects->Add(Node);
}

QString Printf(const char* Format, double Value)
{
    return QString::asprintf(Format, Value);
}

// The base line of an earlier section that "Nałóż na poprz." continues:
// the first selected one, else the first one.
T_Line* FindBaseLine()
{
    T_Line* first = nullptr;
    for (T_Node* node : *MapObjects) {
        if (node->TypeTag() != otLine)
            continue;
        auto* line = static_cast<T_Line*>(node);
        // DrawSection gives this height to the base line, and it is the only mark by which a
        // section is recognised on the map.
        if (line->Height() != -1000)
            continue;
        if (line->Selected)
            return line;
        if (!first)
            first = line;
    }
    return first;
}

// Both CrossSection and ResetCrossSection reach the one instance through this reference to its
// owner, which may be empty.
std::unique_ptr<TCrossSection>& Instance()
{
    static std::unique_ptr<TCrossSection> section;
    return section;
}

} // namespace

// DrawDescriptionRow compares a row's kind with these very texts, so a changed spelling has to be
// changed there too.
const QStringList& SectionRowKinds()
{
    static const QStringList kinds{
        QStringLiteral("Pusty"),
        QStringLiteral("Odległość"),
        QStringLiteral("Wysokość"),
        QStringLiteral("Wysokość nad pp."),
        QStringLiteral("Hektometraż"),
        QStringLiteral("Czołówka"),
        QStringLiteral("Czołówka (pionowo)"),
        QStringLiteral("Czołówka skośna"),
        QStringLiteral("Nachylenie (promile)"),
        QStringLiteral("Nachylenie (stopnie)"),
        QStringLiteral("Numer pkt."),
        QStringLiteral("Kody punktów"),
        QStringLiteral("Nic (odstęp)"),
    };
    return kinds;
}

TCrossSection::TCrossSection()
{
    przekrojFont.Name = QStringLiteral("Arial");
}

// Emptying the point table makes the next Prepare build it from the new numbers. The first number
// becomes the axis point until NrOsi is set otherwise.
void TCrossSection::Start(const QStringList& Numbers, bool Overlay, double X, double Y)
{
    numbers_ = Numbers;
    OverlaySection = Overlay;
    SectionOriginX = X;
    SectionOriginY = Y;
    SectionPoints.clear();
    NrOsi = Numbers.isEmpty() ? QString() : Numbers.first();
}

double TCrossSection::Scale() const
{
    // Without a viewport the map is taken as 1:500.
    return MapViewport ? MapViewport->Scale : 500;
}

// Converts millimetres on paper to map metres: 10 mm at 1:500 is 10 / 1000 * 500 = 5 m.
double TCrossSection::Mm2t(double mm) const
{
    return mm / 1000 * Scale();
}

// The conversion depends on the place of the drawing, so DrawSection must store TopX_ and LeftY_
// before anything calls this. SectionArea depends on them as well.
double TCrossSection::PlaneDistance(double D) const
{
    return TerrainToPlaneDistance(Cfg.Strefa65, D, TopX_, LeftY_);
}

// Collects the points first and measures afterwards, because projection needs both ends of the
// line before the first distance. False means that no number was found on the map.
bool TCrossSection::BuildPoints()
{
    SectionPoints.clear();
    // The points first: the projection line runs from the first point found
    // to the point of the last number, and when that number names no point,
    // to the last point found.
    std::vector<std::pair<const T_Free_Point*, QString>> found;
    for (const QString& number : numbers_) {
        // The limit counts points found, so numbers missing from the map do not use it up.
        if (int(found.size()) >= MaxSectionPoints)
            break;
        int index = 0;
        if (!MapObjects->FindPoint(number, index))
            continue;
        found.emplace_back(static_cast<const T_Free_Point*>(MapObjects->GetItems(index)), number);
    }
    if (found.empty())
        return false;
    const double sx = found.front().first->X, sy = found.front().first->Y;
    const double ex = found.back().first->X, ey = found.back().first->Y;
    // When the first and last points coincide there is no line to project onto, and the points
    // keep their own positions.
    const bool project = Rzutowanie && (sx != ex || sy != ey);
    double px = 0, py = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const T_Free_Point& p = *found[i].first;
        double x = p.X, y = p.Y;
        // Replaces x and y by the foot on the line, so the distances below run along the line and
        // not between the points themselves.
        if (project)
            FootOfPerpendicular(x, y, sx, sy, ex, ey);
        TSectionPoint e;
        e.Number = found[i].second.left(20);
        e.Code = p.Code.left(12);
        e.Height = p.Height;
        // Distances accumulate from point to point: legs of 30 m and 20 m give 0, 30 and 50. Each
        // leg starts at the previous position, projected if projection is on.
        e.Distance = i == 0 ? 0 : SectionPoints.back().Distance + TerrainDistance(Cfg.Strefa65, px, py, x, y);
        SectionPoints.push_back(e);
        px = x;
        py = y;
    }
    return true;
}

// Checks the scales first, since they are divisors below, then fills the point table only if it is
// empty, so a table already present is kept.
bool TCrossSection::Prepare(bool Overlay)
{
    if (HorizontalScale <= 0 || VerticalScale <= 0) {
        ShowError(QStringLiteral("Skala przekroju musi być większa od zera"));
        return false;
    }
    if (!MapObjects)
        return false;
    if (SectionPoints.empty() && !BuildPoints()) {
        ShowError(QStringLiteral("Żaden z wybranych numerów nie jest punktem na mapie"));
        return false;
    }
    // Starts below any real height, so sections lying under zero also find their highest point.
    double maxH = -1e32;
    for (const TSectionPoint& p : SectionPoints)
        maxH = std::max(maxH, p.Height);
    // A flat section still gets a metre of height.
    if (maxH == DatumLevel)
        maxH = DatumLevel + 1;
    // With the map at 1:500 and a vertical scale of 200, a summit 10 m above the datum gives 10 *
    // 500 / 200 = 25 m of drawing height.
    const double s = Scale();
    DrawHeight = (maxH - DatumLevel) * s / VerticalScale;
    DrawWidth = s * SectionPoints.back().Distance / HorizontalScale;
    // The first point serves as the axis when NrOsi matches no number in the table.
    AxisDistance = SectionPoints.front().Distance;
    for (const TSectionPoint& p : SectionPoints) {
        if (p.Number == NrOsi) {
            AxisDistance = p.Distance;
            break;
        }
    }
    if (Overlay) {
        T_Line* base = FindBaseLine();
        if (!base || base->Count() < 2) {
            ShowError(QStringLiteral("Na tym rysunku nie ma innego przekroju"));
            return false;
        }
        // The first vertex is the left end of the earlier base line. Its name moves the origin
        // from there to the axis: "40.000" at map scale 500 and horizontal scale 1000 adds 500 *
        // 40 / 1000 = 20 m. An empty name means the axis is at the left end.
        const T_Real_Point first = base->GetPoint(0);
        SectionOriginX = first.X;
        SectionOriginY = first.Y;
        NextRowsX = SectionOriginX;
        OverlaySection = true;
        // The axis points of both sections line up.
        if (!base->Name.isEmpty())
            SectionOriginY += s * ParseReal(base->Name) / HorizontalScale;
    }
    return true;
}

// Needs the sizes computed by Prepare. The rectangle is shifted left by the scaled axis distance,
// so that the axis point, not the first point, falls on SectionOriginY.
void TCrossSection::OverlayRect(double& TopX, double& LeftY, double& BottomX, double& RightY) const
{
    const double h = Scale() * AxisDistance / HorizontalScale;
    TopX = SectionOriginX + DrawHeight;
    LeftY = SectionOriginY - h;
    BottomX = SectionOriginX;
    RightY = SectionOriginY + DrawWidth - h;
}

void TCrossSection::AddSectionText(const QString& Text, double X, double Y, double Angle, bool Centred)
{
    // An empty text (a slope over no distance, a point without a code) has
    // no place in a map.
    if (Text.isEmpty())
        return;
    // Works on a copy, so the active colour does not get into the font kept for the section.
    TFont font = przekrojFont;
    font.Color = ActiveColor;
    auto* text = new T_Text(X, Y, Angle, HideBackgroundOff, font, Text, ActiveLayer, ActiveColor);
    if (Centred)
        text->HorizJust = 1;
    AddToMap(text);
}

// Vertices must not be empty. The loop adds the first vertex too, although its coordinates were
// already given to the constructor; Closed repeats it at the end.
void TCrossSection::AddSectionLine(const std::vector<std::pair<double, double>>& Vertices, bool Closed)
{
    auto* line = new T_Line(Vertices.front().first, Vertices.front().second, ActiveLayer, ActiveColor,
                            ActiveLineCode, ActiveWidth);
    for (const auto& [x, y] : Vertices)
        line->AddPoint(x, y);
    if (Closed)
        line->AddPoint(Vertices.front().first, Vertices.front().second);
    AddToMap(line);
}

void TCrossSection::DrawSection(double TopX, double LeftY, double BottomX, double RightY)
{
    // Without points or with a scale of zero nothing is drawn, which protects the divisions below
    // and the calls to front and back.
    if (!MapObjects || SectionPoints.empty() || HorizontalScale <= 0 || VerticalScale <= 0)
        return;
    TopX_ = TopX;
    LeftY_ = LeftY;
    const double s = Scale();
    {
        // The block ends the undo step before the question about the next section, so a section
        // drawn from NextSection is undone separately.
        TUndoStep step;
        // Profile and the verticals from its vertices down to the datum.
        auto* profile = new T_Line(BottomX, LeftY, ActiveLayer, ActiveColor, ActiveLineCode, ActiveWidth);
        // The profile enters the map only once it has all its vertices, after the numbers and
        // verticals. Until then this owner frees it if something throws.
        std::unique_ptr<T_Line> profileOwner(profile);
        for (const TSectionPoint& p : SectionPoints) {
            // At map scale 500, 100 m of plane distance at horizontal scale 1000 becomes 50 m to
            // the right, and 10 m above the datum at vertical scale 200 becomes 25 m up.
            const double y = LeftY + PlaneDistance(p.Distance) * s / HorizontalScale;
            const double x = BottomX + (p.Height - DatumLevel) * s / VerticalScale;
            profile->AddPoint(x, y);
            if (AddNumbers)
                AddSectionText(p.Number, x, y, 0);
            AddSectionLine({{x, y}, {BottomX, y}});
        }
        AddToMap(profileOwner.release());

        // The base line carries the axis distance for a later overlay.
        auto* base = new T_Line(BottomX, LeftY, ActiveLayer, ActiveColor, ActiveLineCode, ActiveWidth);
        base->AddPoint(BottomX, LeftY);
        base->AddPoint(BottomX, RightY);
        base->SetHeight(-1000);
        // An axis at the first point leaves the name empty, which Prepare reads as no shift.
        // Otherwise the distance is stored with three decimals for ParseReal.
        if (AxisDistance != 0) {
            QString name = Printf("%0.3f", AxisDistance);
            const int comma = name.indexOf(QLatin1Char(','));
            if (comma >= 0)
                name[comma] = QLatin1Char('.');
            base->Name = name.left(30);
        }
        AddToMap(base);

        const QString datum = FormatCoord(DatumLevel);
        // Moved left by its own width, so the datum's text ends where the base line begins.
        AddSectionText(datum, BottomX, LeftY - TextWidthOnMap(przekrojFont, int(s), datum), 0);

        // An overlaid section puts its rows where the previous drawing's rows ended, unless
        // Prepare has just set NextRowsX to the base line. Other sections start at their own
        // datum.
        double rowTop = OverlaySection ? NextRowsX : BottomX;
        for (const TSectionRow& row : Rows) {
            DrawDescriptionRow(row.Odstep, row.Wysokosc, row.Rodzaj, rowTop, LeftY);
            // Rows stack downwards as X falls. The space is taken off here for every kind, so a
            // row that draws nothing still leaves its gap: 10 + 10 mm at 1:500 lowers the next row
            // by 10 m.
            rowTop -= Mm2t(row.Odstep + row.Wysokosc);
        }
        NextRowsX = rowTop;
        ToolMode = 0;
    }

    // The area stays in the hint panel while the question is open.
    HookHintPanelText(QStringLiteral("Pole przekroju") + Printf(" = %0.2f", SectionArea()));
    if (NextSection && Prompt().AskYesNo(QStringLiteral("Czy chcesz nałożyć nastepny przekrój?"))) {
        HookHintPanelText(QString());
        NextSection(BottomX, LeftY);
    }
    HookHintPanelText(QString());
}

// Builds a temporary outline that never enters the map, with heights as X and distances as Y,
// brought down to the datum at both ends. The absolute value makes the result independent of the
// direction in which the outline runs.
double TCrossSection::SectionArea() const
{
    if (SectionPoints.empty())
        return 0;
    T_Line area(0, 0, 0, clBlack, 0, 0);
    area.AddPoint(DatumLevel, SectionPoints.front().Distance);
    for (const TSectionPoint& p : SectionPoints)
        area.AddPoint(p.Height, PlaneDistance(p.Distance));
    area.AddPoint(DatumLevel, SectionPoints.back().Distance);
    return std::fabs(ReducedLineAreaUnrounded(area));
}

// Draws the frame, then the title to the left of it, then one entry for each point or for each
// segment between neighbours, depending on the kind. TopX is the top of the gap, not of the frame.
void TCrossSection::DrawDescriptionRow(int Odstep, int Wysokosc, const QString& Kind, double TopX, double LeftY)
{
    if (Kind == QStringLiteral("Nic (odstęp)") || SectionPoints.empty())
        return;
    const double s = Scale();
    const double rt = TopX - Mm2t(Odstep);
    const double rh = Mm2t(Wysokosc);
    const double w = s * (PlaneDistance(SectionPoints.back().Distance) - PlaneDistance(SectionPoints.front().Distance))
                     / HorizontalScale;
    AddSectionLine({{rt, LeftY}, {rt, LeftY + w}, {rt - rh, LeftY + w}, {rt - rh, LeftY}}, true);

    // Vertical texts are centred in the row's height, while horizontal ones hang 0.2 mm below its
    // top edge.
    const double verticalX = rt - rh / 2, verticalAngle = SlantRight ? 270 : 90;
    const double horizontalX = rt - Mm2t(0.2);
    auto at = [&](int i) { return LeftY + s * SectionPoints[std::size_t(i)].Distance / HorizontalScale; };
    // Reads point i + 1, so it may be called only where a next point exists.
    auto middle = [&](int i) {
        const double d0 = SectionPoints[std::size_t(i)].Distance, d1 = SectionPoints[std::size_t(i) + 1].Distance;
        return LeftY + s * (d0 + (d1 - d0) / 2) / HorizontalScale;
    };
    auto separator = [&](int i) { AddSectionLine({{rt, at(i)}, {rt - rh, at(i)}}); };
    auto vertical = [&](const QString& text, double y) { AddSectionText(text, verticalX, y, verticalAngle, true); };
    auto horizontal = [&](const QString& text, double y) { AddSectionText(text, horizontalX, y, 0, true); };

    QString title = Kind;
    // "Pusty" stops here, after the frame, and so gives an empty box; "Nic (odstęp)" has already
    // returned without one.
    if (Kind == QStringLiteral("Pusty"))
        return;
    if (Kind == QStringLiteral("Odległość"))
        title += QStringLiteral(" (skala 1:") + QString::number(HorizontalScale) + QLatin1Char(')');
    else if (Kind == QStringLiteral("Wysokość"))
        title += QStringLiteral(" (skala 1:") + QString::number(VerticalScale) + QLatin1Char(')');
    // The title is set to the left of the frame, and the extra "0.00" in the measured text leaves
    // a gap before it.
    AddSectionText(title, rt, LeftY - TextWidthOnMap(przekrojFont, int(s), title + QStringLiteral("0.00")), 0);

    const int n = int(SectionPoints.size());
    // The full hundreds are marked once for the whole row; the loop below adds only the last
    // digits at each point.
    if (Kind == QStringLiteral("Hektometraż"))
        DrawHectometreMarks(rt, LeftY, HectometreStart, SectionPoints.back().Distance, rh);
    for (int i = 0; i < n; ++i) {
        const TSectionPoint& p = SectionPoints[std::size_t(i)];
        const bool segment = i + 1 < n;
        const double dd = segment ? SectionPoints[std::size_t(i) + 1].Distance - p.Distance : 0;
        const double dh = segment ? SectionPoints[std::size_t(i) + 1].Height - p.Height : 0;
        if (Kind == QStringLiteral("Odległość")) {
            // Counted from the axis point, so points before it get negative distances.
            vertical(FormatCoord(p.Distance - AxisDistance), at(i));
        } else if (Kind == QStringLiteral("Wysokość")) {
            vertical(FormatHeight(p.Height), at(i));
        } else if (Kind == QStringLiteral("Wysokość nad pp.")) {
            vertical(FormatHeight(p.Height - DatumLevel), at(i));
        } else if (Kind == QStringLiteral("Hektometraż")) {
            // Chainage of this point, where the axis point has HectometreStart.
            const double c = HectometreStart + p.Distance - AxisDistance;
            // Only the last two characters are shown: 1234 gives "34". For -120 the cut loses the
            // sign and leaves "20", so it is put back as "-20"; -5 keeps its own sign.
            QString text = Printf("%6.0f", c).right(2);
            if (c < -0.01 && !text.startsWith(QLatin1Char('-')))
                text.prepend(QLatin1Char('-'));
            vertical(text, at(i));
            separator(i);
        } else if (Kind == QStringLiteral("Numer pkt.")) {
            vertical(p.Number, at(i));
        } else if (Kind == QStringLiteral("Kody punktów")) {
            vertical(p.Code, at(i));
            separator(i);
        } else if (Kind == QStringLiteral("Czołówka") || Kind == QStringLiteral("Czołówka (pionowo)")
                   || Kind == QStringLiteral("Czołówka skośna") || Kind == QStringLiteral("Nachylenie (promile)")
                   || Kind == QStringLiteral("Nachylenie (stopnie)")) {
            // These kinds describe the stretch to the next point, so the last point has no entry,
            // and middle(i) would read past the end.
            if (!segment)
                continue;
            // The line stands at the start of the segment and the value at its middle. A rise of 1
            // m over 50 m reads 1 * 1000 / 50 = 20.0 per mille; with no distance the text is empty
            // and AddSectionText drops it. Degrees come from an angle in radians times
            // 57.29577951308.
            separator(i);
            if (Kind == QStringLiteral("Czołówka"))
                horizontal(FormatCoord(dd), middle(i));
            else if (Kind == QStringLiteral("Czołówka (pionowo)"))
                vertical(FormatCoord(dd), middle(i));
            else if (Kind == QStringLiteral("Czołówka skośna"))
                horizontal(FormatCoord(std::sqrt(dd * dd + dh * dh)), middle(i));
            else if (Kind == QStringLiteral("Nachylenie (promile)"))
                horizontal(dd == 0 ? QString() : Printf("%0.1f", dh * 1000 / dd), middle(i));
            else
                horizontal(Printf("%0.1f", VectorAngle(dh, dd) * 57.29577951308), middle(i));
        }
    }
}

// Start is the chainage of the axis point, so the section's left end has Start - AxisDistance, and
// marks are placed relative to that.
void TCrossSection::DrawHectometreMarks(double TopX, double LeftY, double Start, double LastDistance,
                                        double RowHeight)
{
    const double s = Scale();
    const double c0 = Start - AxisDistance;
    // trunc rounds towards zero. From 250 it gives 200, which lies before the section, so 100 is
    // added and the first mark is 300. From -250 it gives -200, already inside. A start at exactly
    // 200 also moves on to 300.
    double l = 100 * std::trunc(c0 / 100);
    if (c0 >= 0)
        l += 100;
    // A chainage in the millions would make a mark every pixel; the section
    // itself bounds the count.
    for (; l < c0 + LastDistance; l += 100) {
        // With the left end at 250 and the last distance 200, marks fall at 300 and 400. The first
        // is 50 m along, which is 25 m on the map at map scale 500 and horizontal scale 1000.
        const double y = LeftY + (l - c0) * s / HorizontalScale;
        AddSectionLine({{TopX, y}, {TopX - (RowHeight + Mm2t(1)), y}});
        // Labels are in kilometres, so 300 m reads "0.3". The tick ends 1 mm below the row, where
        // the symbol sits, and the label is 3 mm lower.
        AddSectionText(Printf("%0.1f", l / 1000), TopX - (RowHeight + Mm2t(4)), y, 0);
        AddToMap(new T_Symbol(QString(), TopX - (RowHeight + Mm2t(1)), y, 0, 0, QStringLiteral("HEKT"), ActiveLayer,
                              ActiveColor));
    }
}

// Created on first use. The reference stays valid until ResetCrossSection.
TCrossSection& CrossSection()
{
    auto& section = Instance();
    if (!section)
        section = std::make_unique<TCrossSection>();
    return *section;
}

void ResetCrossSection()
{
    // The next call of CrossSection starts with default options, no points and no rows, so
    // references taken earlier must not be used again.
    Instance().reset();
}
