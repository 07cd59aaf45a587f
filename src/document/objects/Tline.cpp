#include "document/objects/Tline.h"

#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/io/TextFile.h"
#include "document/Tltlist.h"
#include "document/render/LineStyle.h"
#include "document/render/Signatures.h"
#include "document/render/PolygonFill.h"
#include "document/render/PickPixels.h"
#include "document/render/View.h"
#include "platform/DecimalSeparator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

constexpr double Unmeasured = 1e37;

bool ReadIntLine(TTextFile& F, long long& v)
{
    return F.ReadIntLine(v);
}

bool ReadRealLine(TTextFile& F, double& v)
{
    return F.ReadRealLine(v);
}

// Appends Count vertex records to List. Most are taken in runs straight
// from the read buffer; a record the run stops at is read the general way.
bool ReadVertexRecords(TTextFile& F, long long Count, std::vector<T_Line_Point>& List)
{
    constexpr qsizetype Run = 64;
    double pairs[2 * Run];
    for (long long i = 0; i < Count;) {
        const qsizetype wanted = qsizetype(std::min<long long>(Run, Count - i));
        const qsizetype taken = F.ReadMarkedPairs(pairs, wanted);
        for (qsizetype k = 0; k < taken; ++k)
            List.emplace_back(pairs[2 * k], pairs[2 * k + 1]);
        i += taken;
        if (taken < wanted) {
            T_Line_Point p;
            if (!p.Serialize(F, false))
                return false;
            List.push_back(p);
            ++i;
        }
    }
    return true;
}

// Heights are kept in single precision; a value beyond its range keeps the
// largest one of its sign.
float ToSingle(double v)
{
    if (std::isnan(v))
        return T_Line::NoHeight;
    return float(std::clamp(v, -double(std::numeric_limits<float>::max()), double(std::numeric_limits<float>::max())));
}

QPoint CanvasPoint(const T_Viewport& V, const T_Real_Point& P)
{
    return QPoint(V.t2vy(P.Y), V.t2vx(P.X));
}

// Sutherland-Hodgman: the polygon (taken as closed) clipped to the
// rectangle as a whole, so a polygon reaching out of the window keeps its
// true shape inside it.
void ClipPolygon(std::vector<T_Real_Point>& Poly, std::vector<T_Real_Point>& Scratch, double minx, double miny,
                 double maxx, double maxy)
{
    const auto clipEdge = [&](auto inside, auto cross) {
        Scratch.clear();
        const std::size_t n = Poly.size();
        for (std::size_t i = 0; i < n; ++i) {
            const T_Real_Point& cur = Poly[i];
            const T_Real_Point& prev = Poly[(i + n - 1) % n];
            const bool curIn = inside(cur), prevIn = inside(prev);
            if (curIn) {
                if (!prevIn)
                    Scratch.push_back(cross(prev, cur));
                Scratch.push_back(cur);
            } else if (prevIn) {
                Scratch.push_back(cross(prev, cur));
            }
        }
        Poly.swap(Scratch);
    };
    const auto atX = [](const T_Real_Point& a, const T_Real_Point& b, double x) {
        T_Real_Point r = a;
        r.X = x;
        r.Y = a.Y + (b.Y - a.Y) * (x - a.X) / (b.X - a.X);
        return r;
    };
    const auto atY = [](const T_Real_Point& a, const T_Real_Point& b, double y) {
        T_Real_Point r = a;
        r.Y = y;
        r.X = a.X + (b.X - a.X) * (y - a.Y) / (b.Y - a.Y);
        return r;
    };
    clipEdge([&](const T_Real_Point& p) { return p.X >= minx; },
             [&](const T_Real_Point& a, const T_Real_Point& b) { return atX(a, b, minx); });
    if (Poly.empty())
        return;
    clipEdge([&](const T_Real_Point& p) { return p.X <= maxx; },
             [&](const T_Real_Point& a, const T_Real_Point& b) { return atX(a, b, maxx); });
    if (Poly.empty())
        return;
    clipEdge([&](const T_Real_Point& p) { return p.Y >= miny; },
             [&](const T_Real_Point& a, const T_Real_Point& b) { return atY(a, b, miny); });
    if (Poly.empty())
        return;
    clipEdge([&](const T_Real_Point& p) { return p.Y <= maxy; },
             [&](const T_Real_Point& a, const T_Real_Point& b) { return atY(a, b, maxy); });
}

} // namespace

// --- T_Line_Point ---------------------------------------------------------

bool T_Line_Point::Selection(const T_Viewport& Viewport, int X0, int Y0, double a, double b) const
{
    return std::abs((long long)Viewport.t2vx(x + a) - Y0) <= 4 && std::abs((long long)Viewport.t2vy(y + b) - X0) <= 4;
}

bool T_Line_Point::Serialize(TTextFile& F, bool Write)
{
    if (Write) {
        F.WriteBytesLine("1");
        F.WriteRealLine(x);
        F.WriteRealLine(y);
        return !F.Failed();
    }
    // A map holds millions of vertex lines: they are taken as bytes. A
    // coordinate line that is no number is consumed and ends the vertex;
    // only the end of the file fails it. (Where that line was the file's
    // last, failing here or at the next read fails the record alike.)
    if (!F.SkipPastLine("1"))
        return false;
    double v = 0;
    if (!F.ReadRealLine(v))
        return !F.AtEnd();
    x = v;
    if (F.ReadRealLine(v))
        y = v;
    else if (F.AtEnd())
        return false;
    return true;
}

// --- T_Line: construction and vertices ------------------------------------

T_Line::T_Line(double X0, double Y0, unsigned LayerNumber, TColor Color, int LineCode0, double Width0)
    : T_Node(X0, Y0, LayerNumber, Color)
    , LineCode(LineCode0)
    , Width(std::fabs(Width0))
    , BrushColor(Color)
{
    if (Width > 1000)
        Width = 1.3;
}

T_Line::~T_Line() = default;

void T_Line::SetHeight(double h)
{
    ContourHeight = ToSingle(h);
}

void T_Line::AddPoint(double xp, double yp)
{
    const T_Line_Point p(xp - X, yp - Y);
    const bool wasEmpty = VertexList.empty();
    VertexList.push_back(p);
    if (wasEmpty) {
        minx_ = maxx_ = p.x;
        miny_ = maxy_ = p.y;
        extentsValid_ = true;
    } else if (extentsValid_) {
        minx_ = std::min(minx_, p.x);
        maxx_ = std::max(maxx_, p.x);
        miny_ = std::min(miny_, p.y);
        maxy_ = std::max(maxy_, p.y);
    }
}

void T_Line::InsertVertex(int Index, const T_Line_Point& P)
{
    if (Index < 0 || Index > Count())
        throw std::out_of_range("T_Line::InsertVertex: index out of range");
    VertexList.insert(VertexList.begin() + Index, P);
    MarkChanged();
}

void T_Line::SetVertex(int Index, const T_Line_Point& P)
{
    VertexList.at(std::size_t(Index)) = P;
    MarkChanged();
}

void T_Line::DeleteVertex(int Index)
{
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("T_Line::DeleteVertex: index out of range");
    VertexList.erase(VertexList.begin() + Index);
    MarkChanged();
}

void T_Line::ClearVertices()
{
    VertexList.clear();
    MarkChanged();
}

void T_Line::SetVertices(std::vector<T_Line_Point> List)
{
    VertexList = std::move(List);
    MarkChanged();
}

void T_Line::JoinVertices(const std::vector<T_Line_Point>& Part, bool AtEnd)
{
    VertexList.insert(AtEnd ? VertexList.end() : VertexList.begin(), Part.begin(), Part.end());
    MarkChanged();
}

// --- Extents --------------------------------------------------------------

void T_Line::EnsureExtents() const
{
    if (extentsValid_)
        return;
    if (VertexList.empty()) {
        minx_ = miny_ = -Unmeasured;
        maxx_ = maxy_ = Unmeasured;
    } else {
        minx_ = maxx_ = VertexList.front().x;
        miny_ = maxy_ = VertexList.front().y;
        for (const T_Line_Point& p : VertexList) {
            minx_ = std::min(minx_, p.x);
            maxx_ = std::max(maxx_, p.x);
            miny_ = std::min(miny_, p.y);
            maxy_ = std::max(maxy_, p.y);
        }
    }
    extentsValid_ = true;
}

void T_Line::SetExtends()
{
    extentsValid_ = false;
    EnsureExtents();
}

void T_Line::GetExtends(double& minx2, double& miny2, double& maxx2, double& maxy2) const
{
    EnsureExtents();
    minx2 = X + minx_;
    miny2 = Y + miny_;
    maxx2 = X + maxx_;
    maxy2 = Y + maxy_;
}

bool T_Line::inExtends(double x0, double y0, double tolerance) const
{
    EnsureExtents();
    return X + minx_ - tolerance <= x0 && x0 <= X + maxx_ + tolerance && Y + miny_ - tolerance <= y0
        && y0 <= Y + maxy_ + tolerance;
}

bool T_Line::inLineExtends(const T_Line& Line2) const
{
    double x1, y1, x2, y2, ox1, oy1, ox2, oy2;
    GetExtends(x1, y1, x2, y2);
    Line2.GetExtends(ox1, oy1, ox2, oy2);
    if (Line2.inExtends(x1, y1, 0) || Line2.inExtends(x1, y2, 0) || Line2.inExtends(x2, y1, 0)
        || Line2.inExtends(x2, y2, 0))
        return true;
    if (x1 <= ox1 && x2 >= ox2 && y1 >= oy1 && y2 <= oy2)
        return true;
    return y1 <= oy1 && y2 >= oy2 && x1 >= ox1 && x2 <= ox2;
}

void T_Line::GetMax(double& minx, double& miny, double& maxx, double& maxy)
{
    if (VertexList.empty())
        return;
    double a, b, c, d;
    GetExtends(a, b, c, d);
    minx = std::min(minx, a);
    miny = std::min(miny, b);
    maxx = std::max(maxx, c);
    maxy = std::max(maxy, d);
}

// --- Clipping -------------------------------------------------------------

bool T_Line::VisibleCutOne(double minxc, double minyc, double maxxc, double maxyc, T_Real_Point& P1,
                           T_Real_Point& P2)
{
    const auto code = [&](const T_Real_Point& p) {
        int c = 0;
        if (p.X < minxc)
            c |= 1;
        else if (p.X > maxxc)
            c |= 2;
        if (p.Y < minyc)
            c |= 4;
        else if (p.Y > maxyc)
            c |= 8;
        return c;
    };
    bool swapped = false;
    // Each pass puts an outside end on a border; rounding could in theory
    // bounce an end between two borders, so the passes are counted.
    for (int pass = 0; pass < 16; ++pass) {
        int c1 = code(P1);
        const int c2 = code(P2);
        if ((c1 | c2) == 0) {
            if (swapped)
                std::swap(P1, P2);
            return true;
        }
        if (c1 & c2)
            return false;
        if (c1 == 0) {
            std::swap(P1, P2);
            swapped = !swapped;
            c1 = c2;
        }
        if (c1 & 1) {
            P1.Y += (P2.Y - P1.Y) * (minxc - P1.X) / (P2.X - P1.X);
            P1.X = minxc;
        } else if (c1 & 2) {
            P1.Y += (P2.Y - P1.Y) * (maxxc - P1.X) / (P2.X - P1.X);
            P1.X = maxxc;
        } else if (c1 & 4) {
            P1.X += (P2.X - P1.X) * (minyc - P1.Y) / (P2.Y - P1.Y);
            P1.Y = minyc;
        } else {
            P1.X += (P2.X - P1.X) * (maxyc - P1.Y) / (P2.Y - P1.Y);
            P1.Y = maxyc;
        }
    }
    return false;
}

bool T_Line::Visible(const T_Viewport& Viewport, T_Real_Point& P1, T_Real_Point& P2)
{
    return VisibleCutOne(Viewport.minxw(), Viewport.minyw(), Viewport.maxxw(), Viewport.maxyw(), P1, P2);
}

bool T_Line::VisibleCut(double minxc, double minyc, double maxxc, double maxyc)
{
    if (Count() < 2)
        return false;
    double a, b, c, d;
    GetExtends(a, b, c, d);
    if (!RectsOverlap(a, b, c, d, minxc, minyc, maxxc, maxyc))
        return false;
    for (int i = 0; i + 1 < Count(); ++i) {
        T_Real_Point p1 = GetPoint(i), p2 = GetPoint(i + 1);
        if (VisibleCutOne(minxc, minyc, maxxc, maxyc, p1, p2))
            return true;
    }
    return false;
}

// --- Drawing --------------------------------------------------------------

void T_Line::Draw(T_Viewport& Viewport, bool Erase)
{
    if (!Viewport.Canvas)
        return;
    // A line wholly outside the window (and the selection marks around
    // it) leaves nothing on the canvas. Tested first: on a large map most
    // lines end here, and the test reads nothing beyond the object itself.
    double ea, eb, ec, ed;
    GetExtends(ea, eb, ec, ed);
    {
        const double m = Viewport.v2t(8);
        if (!(ea <= Viewport.maxxw() + m && ec >= Viewport.minxw() - m && eb <= Viewport.maxyw() + m
              && ed >= Viewport.minyw() - m))
            return;
    }
    if (Count() < 2 || !Showed())
        return;
    TCanvas& canvas = *Viewport.Canvas;
    TViewportStateGuard guard(Viewport, TViewportStateGuard::Pen);
    canvas.Pen.Style = psSolid;
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Color = Erase ? Viewport.BackgroundColor : PColor;

    PatternRemainder = 0;
    const TSignatureLine signatureLine(Viewport);
    // The type's own pattern, not a copy: nothing changes the catalogue
    // while a line is drawn.
    static const QString noPattern;
    const T_Line_Type* type = LineTypes ? LineTypes->FindLineType(LineCode) : nullptr;
    const QString& pattern = type ? type->Desc : noPattern;
    const int n = Count();
    const bool plainCode = pattern.isEmpty() && SignatureIsPlainLine(LineCode);
    const bool mitred = pattern.isEmpty() && !plainCode;
    const double widthPixels = Width / 10000 / Viewport.PixelSizeX;
    // Zoomed out far enough, a dash pattern is a solid line (or nothing),
    // and its carry from segment to segment does not show.
    const TPatternLook look = Cfg.SymbolicLine
        ? TPatternLook::Dashes
        : PatternLook(pattern, Viewport.PixelSizeX, Viewport.PixelSizeY, Viewport.EnlargeFactor);
    const bool inside = ea >= Viewport.minxw() && ec <= Viewport.maxxw() && eb >= Viewport.minyw()
        && ed <= Viewport.maxyw();
    const TPixelTransform toCanvas(Viewport);
    const auto canvasPoint = [&toCanvas](const T_Real_Point& P) { return toCanvas.Point(P.X, P.Y); };
    if (look != TPatternLook::Blank) {
        TDashBatch batch(canvas);
        // Segments drawn as nothing but themselves share the pen set up
        // for the first of them.
        const bool plain = !Cfg.SymbolicLine && (look == TPatternLook::Solid || plainCode);
        std::optional<TPlainLine> plainLine;
        const T_Line_Point* const v = VertexList.data();
        const double ox = X, oy = Y;
        // A segment that starts where the one before it ended (unclipped)
        // reuses that end's canvas point.
        // Kept as two numbers: a QPoint put together from its halves in
        // memory and read back whole waits for the pixel stores before it.
        T_Real_Point lastEnd{};
        int lastEndColumn = 0, lastEndRow = 0;
        bool haveLastEnd = false;
        if (plain && inside) {
            // Unclipped, every segment starts at the point the one before
            // ended at.
            plainLine.emplace(canvas, widthPixels, Viewport.EnlargeFactor, look == TPatternLook::Solid);
            int ax, ay;
            toCanvas.PointOf(ox + v[0].x, oy + v[0].y, ax, ay);
            if (const TLineRaster* raster = plainLine->Raster()) {
                // Set into the image as each vertex is converted.
                for (int i = 1; i < n; ++i) {
                    int bx, by;
                    toCanvas.PointOf(ox + v[i].x, oy + v[i].y, bx, by);
                    raster->Line(ax, ay, bx, by);
                    ax = bx;
                    ay = by;
                }
            } else {
                for (int i = 1; i < n; ++i) {
                    int bx, by;
                    toCanvas.PointOf(ox + v[i].x, oy + v[i].y, bx, by);
                    plainLine->Segment(QPoint(ax, ay), QPoint(bx, by));
                    ax = bx;
                    ay = by;
                }
            }
        }
        for (int i = 0; i + 1 < n && !(plain && inside); ++i) {
            T_Real_Point p1{ox + v[i].x, oy + v[i].y, ContourHeight};
            T_Real_Point p2{ox + v[i + 1].x, oy + v[i + 1].y, ContourHeight};
            // A line wholly inside the window needs no clipping.
            if (!inside && !Visible(Viewport, p1, p2)) {
                haveLastEnd = false;
                continue;
            }
            int ac, ar, bc, br;
            if (haveLastEnd && p1.X == lastEnd.X && p1.Y == lastEnd.Y) {
                ac = lastEndColumn;
                ar = lastEndRow;
            } else {
                toCanvas.PointOf(p1.X, p1.Y, ac, ar);
            }
            toCanvas.PointOf(p2.X, p2.Y, bc, br);
            lastEnd = p2;
            lastEndColumn = bc;
            lastEndRow = br;
            haveLastEnd = true;
            if (plain) {
                if (!plainLine)
                    plainLine.emplace(canvas, widthPixels, Viewport.EnlargeFactor, look == TPatternLook::Solid);
                if (const TLineRaster* raster = plainLine->Raster())
                    raster->Line(ac, ar, bc, br);
                else
                    plainLine->Segment(QPoint(ac, ar), QPoint(bc, br));
                continue;
            }
            const QPoint a(ac, ar), b(bc, br);
            if (Cfg.SymbolicLine) {
                canvas.Pen.Width = Width >= 5 ? 2 : 1;
                canvas.MoveTo(a.x(), a.y());
                canvas.LineTo(b.x(), b.y());
                continue;
            }
            QPoint prev = a, next = b;
            if (mitred) {
                // The signatures mitre their joins with the neighbours.
                const bool closed = Closed();
                int before = i - 1;
                if (i == 0)
                    before = closed ? n - 2 : -1;
                if (before >= 0) {
                    T_Real_Point q = GetPoint(before), r = p1;
                    Visible(Viewport, q, r);
                    prev = canvasPoint(q);
                }
                if (i + 2 < n) {
                    T_Real_Point q = GetPoint(i + 2), r = p2;
                    Visible(Viewport, r, q);
                    next = canvasPoint(q);
                } else if (closed) {
                    next = canvasPoint(GetPoint(1));
                }
            }
            DrawPatternSegment(prev, a, b, next, LineCode, pattern, widthPixels, Viewport.PixelSizeX,
                               Viewport.PixelSizeY, Viewport.EnlargeFactor, canvas);
        }
    }

    if (Selected) {
        DrawSelection(Viewport, QPoint(Viewport.t2vy(eb), Viewport.t2vx(ea)), QPoint(Viewport.t2vy(ed), Viewport.t2vx(ec)),
                      Erase);
    }

    if (BrushStyle != lfNone) {
        // Reused by every draw: filling allocates only while outlines grow.
        static std::vector<T_Real_Point> poly, scratch;
        static std::vector<QPoint> outline;
        poly.clear();
        for (int i = 0; i < n; ++i)
            poly.push_back(GetPoint(i));
        const double m = Viewport.v2t(2);
        ClipPolygon(poly, scratch, Viewport.minxw() - m, Viewport.minyw() - m, Viewport.maxxw() + m,
                    Viewport.maxyw() + m);
        outline.clear();
        for (const T_Real_Point& p : poly)
            outline.push_back(canvasPoint(p));
        if (!outline.empty()) {
            try {
                FillScreenPolygon(canvas, outline.data(), int(outline.size()),
                                  Erase ? Viewport.BackgroundColor : BrushColor, BrushStyle,
                                  Viewport.MToPixelX(0.00018 / Viewport.EnlargeFactor));
            } catch (...) {
                // A fill that fails leaves the outline drawn.
            }
        }
    }
}

void T_Line::DrawNodes(T_Viewport& Viewport)
{
    if (!Showed() || !Viewport.Canvas)
        return;
    TCanvas& canvas = *Viewport.Canvas;
    TViewportStateGuard guard(Viewport, TViewportStateGuard::Pen);
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Color = PColor;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = psSolid;
    for (int i = 0; i < Count(); ++i) {
        T_Real_Point p = GetPoint(i), q = p;
        if (!Visible(Viewport, p, q))
            continue;
        const QPoint c = CanvasPoint(Viewport, p);
        canvas.Rectangle(c.x() - 2, c.y() - 2, c.x() + 2, c.y() + 2);
    }
}

void T_Line::DrawShape(T_Viewport& Viewport)
{
    if (!Viewport.Canvas)
        return;
    TCanvas& canvas = *Viewport.Canvas;
    TViewportStateGuard guard(Viewport, TViewportStateGuard::Pen);
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = psSolid;
    if (XorMode) {
        canvas.Pen.Mode = pmNotXor;
    } else {
        canvas.Pen.Mode = pmCopy;
        if (Cfg.BackgroundColor == clBlack)
            canvas.Pen.Color = clWhite;
    }
    for (int i = 0; i + 1 < Count(); ++i) {
        T_Real_Point p1 = GetPoint(i), p2 = GetPoint(i + 1);
        if (!Visible(Viewport, p1, p2))
            continue;
        const QPoint a = CanvasPoint(Viewport, p1), b = CanvasPoint(Viewport, p2);
        canvas.MoveTo(a.x(), a.y());
        canvas.LineTo(b.x(), b.y());
    }
}

bool T_Line::Selection(T_Viewport& Viewport, int X0, int Y0)
{
    if (Count() < 2)
        return false;
    const double xt = Viewport.v2tx(Y0), yt = Viewport.v2ty(X0);
    if (!inExtends(xt, yt, Viewport.v2t(PickPixels(Viewport, 4))))
        return false;
    const double tolerance = Viewport.v2t(PickPixels(Viewport, 5));
    for (int i = 0; i + 1 < Count(); ++i) {
        const T_Real_Point p1 = GetPoint(i), p2 = GetPoint(i + 1);
        double x = xt, y = yt;
        if (PointOnSegment(x, y, p1.X, p1.Y, p2.X, p2.Y, tolerance))
            return true;
    }
    return false;
}

// --- Map file -------------------------------------------------------------

bool T_Line::Serialize(TTextFile& F, bool Write)
{
    if (Write) {
        if (Count() < 2)
            return true;
        const int v = MapWriteVersion;
        F.WriteInt(otLine);
        F.WriteInt(LineCode);
        F.WriteRealLine(Width);
        F.WriteRealLine(ContourHeight);
        F.WriteInt(Count());
        if (v >= 40) {
            F.WriteLine(WithoutLineBreaks(Name).left(NameLength));
            F.WriteInt(Typ);
            F.WriteInt(static_cast<std::int32_t>(BrushColor));
            F.WriteInt(BrushStyle);
        }
        for (T_Line_Point& p : VertexList) {
            if (!p.Serialize(F, true))
                return false;
        }
        return T_Node::Serialize(F, true) && !F.Failed();
    }

    const int v = MapReadVersion;
    std::string_view raw;
    long long value = 0;
    if (F.ReadPlainIntLine(value))
        LineCode = static_cast<int>(value);
    else if (!F.ReadRawLine(raw))
        return false;
    else
        LineCode = TTextFile::ToInt(raw, value) ? static_cast<int>(value) : 0;
    if (v <= 40 && LineCode == 354)
        LineCode = 3540;
    double w = 0;
    if (!ReadRealLine(F, w))
        return false;
    Width = w;
    // Older files have no height: the vertex count follows the width.
    if (!F.ReadRawLine(raw))
        return false;
    long long count = 0;
    if (raw.find('.') != std::string_view::npos) {
        // Converted as a number line is: its first '.' is the separator.
        double h = 0;
        if (!TTextFile::NumberLineToReal(raw, h))
            return false;
        ContourHeight = ToSingle(h);
        if (!ReadIntLine(F, count))
            return false;
    } else {
        if (!TTextFile::ToInt(raw, count))
            return false;
    }
    if (v >= 40 && v != 45) {
        // Most lines have no name: an empty one costs no text of its own.
        if (!F.ReadRawLine(raw))
            return false;
        Name = F.DecodeField(raw).left(NameLength);
        long long typ = 0, brushColor = 0, brushStyle = 0;
        if (!ReadIntLine(F, typ) || !ReadIntLine(F, brushColor) || !ReadIntLine(F, brushStyle))
            return false;
        Typ = static_cast<std::int8_t>(typ);
        BrushColor = static_cast<TColor>(brushColor);
        BrushStyle = static_cast<int>(brushStyle);
    }
    // The count only bounds the loop: a line that is read has exactly that
    // many vertices. A count of a usual size gives the list its room at
    // once (a wrong one costs a small block for a moment); a larger one
    // has vertices collected as they are read, so a wrong count costs
    // nothing beyond the file's own size. Either way the line gets a list
    // of exactly its size.
    constexpr long long ReservedAtMost = 4096;
    if (count > 0 && count <= ReservedAtMost) {
        std::vector<T_Line_Point> list;
        list.reserve(std::size_t(count));
        if (!ReadVertexRecords(F, count, list))
            return false;
        SetVertices(std::move(list));
    } else {
        static thread_local std::vector<T_Line_Point> vertices;
        vertices.clear();
        if (!ReadVertexRecords(F, count, vertices))
            return false;
        SetVertices(std::vector<T_Line_Point>(vertices.begin(), vertices.end()));
    }
    // The extents follow on demand (the list measures the line as it
    // takes it).
    return T_Node::Serialize(F, false);
}

// --- Copies, comparison, scaling ------------------------------------------

void T_Line::PasteScale(double Scal, double, double)
{
    for (T_Line_Point& p : VertexList) {
        p.x *= Scal;
        p.y *= Scal;
    }
    SetExtends();
}

T_Node* T_Line::Duplicate()
{
    auto* d = new T_Line(X, Y, LayerNumber, PColor, LineCode, Width);
    // The width is copied as it is, also one the constructor would change.
    d->Width = Width;
    d->ContourHeight = ContourHeight;
    d->BrushColor = BrushColor;
    d->BrushStyle = BrushStyle;
    d->Typ = Typ;
    d->Name = Name;
    d->GroupIndex = CopiedGroupIndex();
    d->VertexList = VertexList;
    d->minx_ = minx_;
    d->miny_ = miny_;
    d->maxx_ = maxx_;
    d->maxy_ = maxy_;
    d->extentsValid_ = extentsValid_;
    return d;
}

bool T_Line::Equals(T_Node* Node)
{
    const auto* other = dynamic_cast<const T_Line*>(Node);
    if (!other)
        return false;
    if (LayerNumber != other->LayerNumber || PColor != other->PColor || LineCode != other->LineCode
        || Width != other->Width || BrushColor != other->BrushColor || BrushStyle != other->BrushStyle
        || Name != other->Name || Count() != other->Count())
        return false;
    const auto near = [](const T_Real_Point& a, const T_Real_Point& b) {
        return std::fabs(a.X - b.X) <= 0.0001 && std::fabs(a.Y - b.Y) <= 0.0001 && std::fabs(a.Z - b.Z) <= 0.0001;
    };
    const int n = Count();
    bool same = true;
    for (int i = 0; i < n && same; ++i)
        same = near(GetPoint(i), other->GetPoint(i));
    if (same)
        return true;
    for (int i = 0; i < n; ++i) {
        if (!near(GetPoint(i), other->GetPoint(n - 1 - i)))
            return false;
    }
    return true;
}

T_Line* T_Line::NewPiece(const T_Real_Point& P) const
{
    auto* piece = new T_Line(P.X, P.Y, LayerNumber, PColor, LineCode, Width);
    piece->Width = Width;
    piece->ContourHeight = ContourHeight;
    piece->BrushColor = BrushColor;
    piece->BrushStyle = BrushStyle;
    piece->Typ = Typ;
    piece->Name = Name;
    piece->AddPoint(P.X, P.Y);
    return piece;
}

void T_Line::SerializeCut(TTextFile& F, double minxc, double minyc, double maxxc, double maxyc)
{
    if (Count() < 2)
        return;
    double a, b, c, d;
    GetExtends(a, b, c, d);
    if (!RectsOverlap(a, b, c, d, minxc, minyc, maxxc, maxyc))
        return;
    std::unique_ptr<T_Line> piece;
    const auto closePiece = [&]() {
        if (!piece)
            return;
        if (piece->BrushStyle != lfNone && !piece->Closed())
            piece->BrushStyle = lfNone;
        const bool ok = piece->Serialize(F, true);
        piece.reset();
        if (!ok)
            throw EAbort{};
    };
    for (int i = 0; i + 1 < Count(); ++i) {
        T_Real_Point p1 = GetPoint(i), p2 = GetPoint(i + 1);
        const T_Real_Point whole = p2;
        if (!VisibleCutOne(minxc, minyc, maxxc, maxyc, p1, p2)) {
            closePiece();
            continue;
        }
        if (!piece)
            piece.reset(NewPiece(p1));
        // A segment that only touches the rectangle adds no vertex, so a
        // line that merely touches the frame leaves no zero-length piece.
        const T_Line_Point last = piece->VertexList.back();
        const T_Line_Point next(p2.X - piece->X, p2.Y - piece->Y);
        if (!(next == last))
            piece->AddPoint(p2.X, p2.Y);
        if (p2.X != whole.X || p2.Y != whole.Y)
            closePiece();
    }
    closePiece();
}

void RegisterLineMaker()
{
    RegisterNodeMaker(otLine, [] {
        return new T_Line(0, 0, ActiveLayer, ActiveColor, ActiveLineCode, ActiveWidth);
    });
}
