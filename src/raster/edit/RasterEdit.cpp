#include "raster/edit/RasterEdit.h"

#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/RealPoint.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "platform/UserPrompt.h"
#include "raster/Bitmap.h"
#include "raster/TBmap.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>

const char* const NoRasterHere = "Nie ma żadnego rastra w tym prostokącie";

namespace {

bool IsEditableRaster(const T_Node* Node)
{
    return Node && Node->TypeTag() == otBitMap && Node->Editable();
}

bool OverlapsRect(const T_BitMap& r, double minx, double miny, double maxx, double maxy)
{
    return RectsOverlap(r.bminx(), r.bminy(), r.bmaxx(), r.bmaxy(), minx, miny, maxx, maxy);
}

void Normalise(double& minx, double& miny, double& maxx, double& maxy)
{
    if (minx > maxx)
        std::swap(minx, maxx);
    if (miny > maxy)
        std::swap(miny, maxy);
}

void SayNoRaster()
{
    ShowError(QString::fromUtf8(NoRasterHere));
}

// The new raster takes the old one's place in the map inside the caller's
// undo step; the old object goes (the undo copy keeps its picture).
void Replace(T_BitMap* Old, T_BitMap* New)
{
    MapObjects->Remove(Old);
    New->BitmapChanged = true;
    New->Typ = Old->Typ;
    New->Status = Old->Status;
    MapObjects->Add(New);
    delete Old;
    MapModified = true;
}

QRgb Opaque(QRgb c)
{
    return c | 0xff000000u;
}

int Distance2(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

// Bits a .. b (inclusive) of a 1-bit row set to v.
void FillBits(std::uint8_t* row, int a, int b, bool v)
{
    const int ba = a >> 3, bb = b >> 3;
    const std::uint8_t first = std::uint8_t(0xffu >> (a & 7));
    const std::uint8_t last = std::uint8_t(0xffu << (7 - (b & 7)));
    auto put = [v](std::uint8_t& byte, std::uint8_t mask) { byte = v ? std::uint8_t(byte | mask) : std::uint8_t(byte & ~mask); };
    if (ba == bb) {
        put(row[ba], std::uint8_t(first & last));
        return;
    }
    put(row[ba], first);
    if (bb > ba + 1)
        std::memset(row + ba + 1, v ? 0xff : 0x00, std::size_t(bb - ba - 1));
    put(row[bb], last);
}

// Pixels a .. b (inclusive) of one row set to the stored value.
void FillRow(TBitmap& Bitmap, std::uint8_t* row, int r, int a, int b, std::uint32_t Value)
{
    switch (Bitmap.BitsPerPixel()) {
    case 1:
        FillBits(row, a, b, Value & 1u);
        break;
    case 8:
        std::memset(row + a, int(Value & 0xffu), std::size_t(b - a + 1));
        break;
    case 16:
        for (int c = a; c <= b; ++c) {
            row[2 * c] = std::uint8_t(Value);
            row[2 * c + 1] = std::uint8_t(Value >> 8);
        }
        break;
    case 24:
        // White and black are runs of one byte.
        if ((Value & 0xffu) == ((Value >> 8) & 0xffu) && (Value & 0xffu) == ((Value >> 16) & 0xffu)) {
            std::memset(row + 3 * qsizetype(a), int(Value & 0xffu), std::size_t(b - a + 1) * 3);
            break;
        }
        for (int c = a; c <= b; ++c) {
            std::uint8_t* p = row + 3 * qsizetype(c);
            p[0] = std::uint8_t(Value);
            p[1] = std::uint8_t(Value >> 8);
            p[2] = std::uint8_t(Value >> 16);
        }
        break;
    case 32:
        for (int c = a; c <= b; ++c) {
            std::uint8_t* p = row + 4 * qsizetype(c);
            p[0] = std::uint8_t(Value);
            p[1] = std::uint8_t(Value >> 8);
            p[2] = std::uint8_t(Value >> 16);
            p[3] = 0;
        }
        break;
    default:
        for (int c = a; c <= b; ++c)
            Bitmap.SetRawPixel(c, r, Value);
        break;
    }
}

// Pixel rows or columns of a raster between two terrain coordinates along
// one axis, both ends included, kept inside the picture.
void PixelSpan(double Corner, double a, double b, double Extent, int Pixels, int& first, int& last)
{
    const int p = RoundInt(Pixels * std::fabs(Corner - a) / Extent);
    const int q = RoundInt(Pixels * std::fabs(Corner - b) / Extent);
    first = std::clamp(std::min(p, q), 0, Pixels - 1);
    last = std::clamp(std::max(p, q), 0, Pixels - 1);
}

// Pixels of the picture outside the polygon (picture pixel coordinates,
// even-odd rule, a pixel counted by its centre) set to the value.
void WhitenOutside(TBitmap& Bitmap, const std::vector<QPointF>& Polygon, std::uint32_t Value)
{
    struct Edge {
        double y0, y1, x0, slope;
    };
    std::vector<Edge> edges;
    const std::size_t n = Polygon.size();
    edges.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        QPointF a = Polygon[i], b = Polygon[(i + 1) % n];
        if (a.y() == b.y())
            continue;
        if (a.y() > b.y())
            std::swap(a, b);
        edges.push_back({a.y(), b.y(), a.x(), (b.x() - a.x()) / (b.y() - a.y())});
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.y0 < r.y0; });
    const int W = Bitmap.Width(), H = Bitmap.Height();
    std::vector<const Edge*> active;
    std::vector<double> xs;
    std::size_t next = 0;
    for (int row = 0; row < H; ++row) {
        const double y = row + 0.5;
        while (next < edges.size() && edges[next].y0 <= y)
            active.push_back(&edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge* e) { return e->y1 <= y; }),
                     active.end());
        xs.clear();
        for (const Edge* e : active)
            if (e->y0 <= y)
                xs.push_back(e->x0 + (y - e->y0) * e->slope);
        std::sort(xs.begin(), xs.end());
        std::uint8_t* line = Bitmap.ScanLineForWrite(row);
        // Columns [from, ...) up to the next inside span are outside.
        int from = 0;
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            // Centres c + 0.5 in [xa, xb).
            const double fa = std::ceil(xs[k] - 0.5), fb = std::ceil(xs[k + 1] - 0.5);
            const int a = int(std::clamp(fa, 0.0, double(W)));
            const int b = int(std::clamp(fb, 0.0, double(W)));
            if (a > from)
                FillRow(Bitmap, line, row, from, a - 1, Value);
            from = std::max(from, b);
        }
        if (from < W)
            FillRow(Bitmap, line, row, from, W - 1, Value);
    }
}

} // namespace

std::uint32_t NearestPixelValue(const TBitmap& Bitmap, QRgb Colour)
{
    Colour = Opaque(Colour);
    switch (Bitmap.BitsPerPixel()) {
    case 16:
        if (Bitmap.PixelFormat() == TPixelFormat::pf16bit)
            return std::uint32_t((qRed(Colour) >> 3) << 11 | (qGreen(Colour) >> 2) << 5 | (qBlue(Colour) >> 3));
        return std::uint32_t((qRed(Colour) >> 3) << 10 | (qGreen(Colour) >> 3) << 5 | (qBlue(Colour) >> 3));
    case 24:
    case 32:
        return Colour & 0xffffffu;
    default:
        break;
    }
    const std::vector<QRgb>& pal = Bitmap.Palette();
    std::uint32_t best = 0;
    int bestDistance = INT_MAX;
    for (std::size_t i = 0; i < pal.size(); ++i) {
        const int d = Distance2(Opaque(pal[i]), Colour);
        if (d < bestDistance) {
            bestDistance = d;
            best = std::uint32_t(i);
        }
    }
    return best;
}

void FillPixels(TBitmap& Bitmap, const QRect& Rect, std::uint32_t Value)
{
    const QRect r = Rect.intersected(QRect(0, 0, Bitmap.Width(), Bitmap.Height()));
    if (r.isEmpty())
        return;
    for (int row = r.top(); row <= r.bottom(); ++row)
        FillRow(Bitmap, Bitmap.ScanLineForWrite(row), row, r.left(), r.right(), Value);
}

void PaintPixelLine(TBitmap& Bitmap, QPoint A, QPoint B, int Width, std::uint32_t Value)
{
    if (Bitmap.Empty())
        return;
    const double r = std::max(Width, 1) / 2.0;
    // An odd pen runs through the end pixels' centres, an even one along
    // their corners, so that a stroke is Width pixels across either way.
    const double o = Width % 2 == 0 ? 0.0 : 0.5;
    const double ax = A.x() + o, ay = A.y() + o, bx = B.x() + o, by = B.y() + o;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    const int W = Bitmap.Width(), H = Bitmap.Height();
    const int top = std::max(0, int(std::floor(std::min(ay, by) - r - 1)));
    const int bottom = std::min(H - 1, int(std::ceil(std::max(ay, by) + r + 1)));
    const int left = std::max(0, int(std::floor(std::min(ax, bx) - r - 1)));
    const int right = std::min(W - 1, int(std::ceil(std::max(ax, bx) + r + 1)));
    // A width of one covers the pixels the segment passes (half a pixel
    // and a little each side).
    const double reach = Width <= 1 ? 0.5 * std::sqrt(2.0) : r;
    for (int row = top; row <= bottom; ++row) {
        const double py = row + 0.5;
        int first = -1, last = -2;
        for (int col = left; col <= right; ++col) {
            const double px = col + 0.5;
            double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double qx = ax + t * dx - px, qy = ay + t * dy - py;
            if (qx * qx + qy * qy <= reach * reach) {
                if (first < 0)
                    first = col;
                last = col;
            } else if (first >= 0) {
                break;
            }
        }
        if (first >= 0)
            FillRow(Bitmap, Bitmap.ScanLineForWrite(row), row, first, last, Value);
    }
}

void CutCircleBitmap(const TBitmap& Src, TBitmap& Dst, int cx, int cy, int r)
{
    Dst = TBitmap();
    if (r <= 0 || Src.Empty() || !Dst.Create(2 * r, 2 * r, Src.Depth(), Src.Palette()))
        return;
    const std::uint32_t white = NearestPixelValue(Src, qRgb(255, 255, 255));
    FillPixels(Dst, QRect(0, 0, 2 * r, 2 * r), white);
    const TBitmap part = Src.Copy(QRect(cx - r, cy - r, 2 * r, 2 * r));
    // Where the part lies in Dst (it is clamped to Src).
    const int ox = std::max(0, r - cx), oy = std::max(0, r - cy);
    const double rr = double(r) * r;
    for (int y = 0; y < part.Height(); ++y) {
        const double dy = r - (y + oy);
        for (int x = 0; x < part.Width(); ++x) {
            const double dx = r - (x + ox);
            if (dx * dx + dy * dy <= rr)
                Dst.SetRawPixel(x + ox, y + oy, part.RawPixel(x, y));
        }
    }
}

T_BitMap* SaveRasterForUndo(T_BitMap*& Raster, bool InBatch)
{
    if (!Raster)
        return nullptr;
    if (!Cfg.UndoBitmaps) {
        if (UndoList)
            UndoList->Add(Raster, udModify);
        return Raster;
    }
    // The copy is made whole now, in memory of its own, while the
    // question can still be put.
    auto* picture = new TBitmap;
    const TBitmap* old = Raster->IBitmap;
    bool copied = true;
    if (old && !old->Empty()) {
        copied = picture->Create(old->Width(), old->Height(), old->Depth(), old->Palette());
        for (int row = 0; copied && row < old->Height(); ++row)
            std::memcpy(picture->ScanLineForWrite(row), old->ScanLine(row), std::size_t(old->RowBytes()));
        if (!copied)
            *picture = *old; // shared until it is written
    }
    auto* copy = new T_BitMap(Raster->X, Raster->Y, Raster->Wys, Raster->Szer, picture, Raster->LayerNumber,
                              Raster->Color());
    if (!InBatch && UndoList)
        UndoList->BeginUndo();
    Replace(Raster, copy);
    if (!InBatch && UndoList)
        UndoList->EndUndo();
    Raster = copy;
    if (copied)
        return Raster;
    if (!Prompt().AskYesNo(QStringLiteral("Brak pamięci dla tej operacji, usunąć stare kroki operacji Cofnij?")))
        return nullptr;
    // The undo copies held the bytes the picture shares: once they are
    // gone the picture owns them and writing needs no more memory.
    if (UndoList)
        UndoList->ClearNoUndo();
    try {
        picture->ScanLineForWrite(0);
        return Raster;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

TRasterEditResult CropRaster(double minx, double miny, double maxx, double maxy)
{
    Normalise(minx, miny, maxx, maxy);
    T_BitMap* raster = nullptr;
    for (T_Node* node : *MapObjects) {
        if (IsEditableRaster(node) && OverlapsRect(static_cast<T_BitMap&>(*node), minx, miny, maxx, maxy)) {
            raster = static_cast<T_BitMap*>(node);
            break;
        }
    }
    T_BitMap* piece = raster ? CopyRasterPiece(*raster, minx, miny, maxx, maxy) : nullptr;
    if (!piece) {
        SayNoRaster();
        return TRasterEditResult::Unchanged;
    }
    TUndoStep step;
    Replace(raster, piece);
    return TRasterEditResult::Changed;
}

TRasterEditResult CropRasterCircle(double minx, double miny, double maxx, double maxy)
{
    Normalise(minx, miny, maxx, maxy);
    const double r = std::min(maxx - minx, maxy - miny) / 2;
    const double xc = (minx + maxx) / 2, yc = (miny + maxy) / 2;
    T_BitMap* raster = nullptr;
    for (T_Node* node : *MapObjects) {
        if (!IsEditableRaster(node))
            continue;
        auto* b = static_cast<T_BitMap*>(node);
        if (b->bminx() <= xc && xc <= b->bmaxx() && b->bminy() <= yc && yc <= b->bmaxy()) {
            raster = b;
            break;
        }
    }
    const TBitmap* whole = raster ? raster->IBitmap : nullptr;
    if (!whole || whole->Empty() || !(raster->Wys > 0) || !(raster->Szer > 0) || !(r > 0)) {
        SayNoRaster();
        return TRasterEditResult::Unchanged;
    }
    const double H = whole->Height(), W = whole->Width();
    const int row = RoundInt(H * std::fabs(raster->X - xc) / raster->Wys);
    const int col = RoundInt(W * std::fabs(yc - raster->Y) / raster->Szer);
    const int rp = std::min(RoundInt(H * r / raster->Wys), 1 << 15);
    auto* picture = new TBitmap;
    CutCircleBitmap(*whole, *picture, col, row, rp);
    if (picture->Empty()) {
        delete picture;
        ShowError(QStringLiteral("Brak pamięci dla tej operacji"));
        return TRasterEditResult::Unchanged;
    }
    const double cornerX = Cfg.DirectionX ? xc - r : xc + r;
    const double cornerY = Cfg.DirectionY ? yc + r : yc - r;
    auto* circle = new T_BitMap(cornerX, cornerY, 2 * r, 2 * r, picture, raster->LayerNumber, raster->Color());
    TUndoStep step;
    Replace(raster, circle);
    return TRasterEditResult::Changed;
}

TRasterEditResult EraseRasterRect(double minx, double miny, double maxx, double maxy)
{
    Normalise(minx, miny, maxx, maxy);
    bool erased = false, refused = false;
    {
        TUndoStep step;
        for (int i = MapObjects->Count() - 1; i >= 0; --i) {
            T_Node* node = MapObjects->GetItems(i);
            if (!IsEditableRaster(node) || !OverlapsRect(static_cast<T_BitMap&>(*node), minx, miny, maxx, maxy))
                continue;
            auto* raster = static_cast<T_BitMap*>(node);
            if (!SaveRasterForUndo(raster, true)) {
                refused = true;
                break;
            }
            TBitmap* picture = raster->IBitmap;
            if (!picture || picture->Empty() || !(raster->Wys > 0) || !(raster->Szer > 0))
                continue;
            const double a = std::max(minx, raster->bminx()), b = std::min(maxx, raster->bmaxx());
            const double c = std::max(miny, raster->bminy()), d = std::min(maxy, raster->bmaxy());
            int top, bottom, left, right;
            PixelSpan(raster->X, a, b, raster->Wys, picture->Height(), top, bottom);
            PixelSpan(raster->Y, c, d, raster->Szer, picture->Width(), left, right);
            FillPixels(*picture, QRect(QPoint(left, top), QPoint(right, bottom)),
                       NearestPixelValue(*picture, qRgb(255, 255, 255)));
            raster->BitmapChanged = true;
            MapModified = true;
            erased = true;
        }
    }
    if (!erased) {
        if (!refused)
            SayNoRaster();
        return TRasterEditResult::Unchanged;
    }
    return TRasterEditResult::Changed;
}

TRasterEditResult CropRasterToLine()
{
    const T_Line* line = nullptr;
    for (T_Node* node : *MapObjects) {
        if (node->Showed() && node->Selected && node->TypeTag() == otLine && static_cast<T_Line*>(node)->Closed()) {
            line = static_cast<T_Line*>(node);
            break;
        }
    }
    if (!line) {
        ShowError(QStringLiteral("Najpierw zaznacz domkniętą linię"));
        return TRasterEditResult::Unchanged;
    }
    std::vector<T_Real_Point> polygon;
    polygon.reserve(std::size_t(line->Count()));
    for (int i = 0; i < line->Count(); ++i)
        polygon.push_back(line->GetPoint(i));
    return CropRasterToPolygon(polygon);
}

TRasterEditResult CropRasterToPolygon(const std::vector<T_Real_Point>& Polygon)
{
    T_BitMap* raster = nullptr;
    for (T_Node* node : *MapObjects) {
        if (IsEditableRaster(node)) {
            raster = static_cast<T_BitMap*>(node);
            break;
        }
    }
    if (!raster || Polygon.size() < 3) {
        SayNoRaster();
        return TRasterEditResult::Unchanged;
    }
    double minx = 1e300, miny = 1e300, maxx = -1e300, maxy = -1e300;
    for (const T_Real_Point& p : Polygon) {
        minx = std::min(minx, p.X);
        maxx = std::max(maxx, p.X);
        miny = std::min(miny, p.Y);
        maxy = std::max(maxy, p.Y);
    }
    // A line beside the raster leaves the raster as it is.
    T_BitMap* piece = CopyRasterPiece(*raster, minx, miny, maxx, maxy);
    if (!piece) {
        SayNoRaster();
        return TRasterEditResult::Unchanged;
    }
    TBitmap* picture = piece->IBitmap;
    if (picture && !picture->Empty() && piece->Wys > 0 && piece->Szer > 0) {
        // The polygon in the piece's own pixels (continuous: a vertex at a
        // pixel's corner is at whole numbers).
        const double H = picture->Height(), W = picture->Width();
        std::vector<QPointF> pixels;
        pixels.reserve(Polygon.size());
        for (const T_Real_Point& p : Polygon)
            pixels.emplace_back(W * std::fabs(p.Y - piece->Y) / piece->Szer, H * std::fabs(piece->X - p.X) / piece->Wys);
        WhitenOutside(*picture, pixels, NearestPixelValue(*picture, qRgb(255, 255, 255)));
    }
    TUndoStep step;
    Replace(raster, piece);
    return TRasterEditResult::Changed;
}

namespace {

// A picture combined into the merged one at (left, top), stretched to
// w x h pixels: each destination pixel takes the AND of its colour and
// the colour of the source pixel under its centre.
void AndInto(TBitmap& Dst, const TBitmap& Src, int left, int top, int w, int h)
{
    const QRect area = QRect(left, top, w, h).intersected(QRect(0, 0, Dst.Width(), Dst.Height()));
    if (area.isEmpty() || Src.Empty())
        return;
    std::vector<int> cols(std::size_t(area.width()));
    for (int x = area.left(); x <= area.right(); ++x)
        cols[std::size_t(x - area.left())] =
            std::min(Src.Width() - 1, int((x - left + 0.5) * Src.Width() / double(w)));
    const bool sameSize = w == Src.Width() && h == Src.Height();
    const int db = Dst.BitsPerPixel(), sb = Src.BitsPerPixel();
    std::unordered_map<QRgb, std::uint32_t> nearest;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int sy = std::min(Src.Height() - 1, int((y - top + 0.5) * Src.Height() / double(h)));
        std::uint8_t* d = Dst.ScanLineForWrite(y);
        const std::uint8_t* s = Src.ScanLine(sy);
        if (sameSize && db == sb && (db == 24 || db == 32)) {
            // Colours ANDed byte by byte.
            const int bpp = db / 8;
            std::uint8_t* dp = d + qsizetype(area.left()) * bpp;
            const std::uint8_t* sp = s + qsizetype(area.left() - left) * bpp;
            const qsizetype n = qsizetype(area.width()) * bpp;
            for (qsizetype i = 0; i < n; ++i)
                dp[i] &= sp[i];
            continue;
        }
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = Dst.Pixel(x, y) & Src.Pixel(cols[std::size_t(x - area.left())], sy);
            if (db > 8) {
                Dst.SetRawPixel(x, y, NearestPixelValue(Dst, c));
                continue;
            }
            auto it = nearest.find(c);
            if (it == nearest.end())
                it = nearest.emplace(c, NearestPixelValue(Dst, c)).first;
            Dst.SetRawPixel(x, y, it->second);
        }
    }
}

} // namespace

TRasterEditResult MergeRasters()
{
    double minX = 1e37, maxX = -1e37, minY = 1e37, maxY = -1e37;
    double Rc = 0, Rr = 0;
    int count = 0;
    std::vector<T_BitMap*> rasters;
    for (T_Node* node : *MapObjects) {
        if (!IsEditableRaster(node))
            continue;
        auto* b = static_cast<T_BitMap*>(node);
        if (!b->IBitmap || b->IBitmap->Empty() || !(b->Wys > 0) || !(b->Szer > 0))
            continue;
        rasters.push_back(b);
        minX = std::min(minX, b->bminx());
        maxX = std::max(maxX, b->bmaxx());
        minY = std::min(minY, b->bminy());
        maxY = std::max(maxY, b->bmaxy());
        if (b->Rozdzielczosc() > Rc) {
            Rc = b->Rozdzielczosc();
            Rr = b->IBitmap->Height() / b->Wys;
        }
        ++count;
    }
    if (count < 2) {
        ShowError(QStringLiteral("Muszą być widoczne co najmniej 2 rastry!"));
        return TRasterEditResult::Unchanged;
    }
    const T_BitMap& last = *rasters.back();
    const double w = std::nearbyint((maxY - minY) * Rc), h = std::nearbyint((maxX - minX) * Rr);
    auto* picture = new TBitmap;
    // Far-apart rasters ask for a huge picture: refused before anything of
    // its size is taken.
    if (!(w >= 1 && h >= 1 && w <= INT_MAX / 32 && h <= INT_MAX / 32)
        || !picture->Create(int(w), int(h), last.IBitmap->Depth(), last.IBitmap->Palette())) {
        delete picture;
        ShowError(QStringLiteral("Brak pamięci na sklejony raster (%1 × %2 pikseli)").arg(w, 0, 'f', 0).arg(h, 0, 'f', 0));
        return TRasterEditResult::Unchanged;
    }
    FillPixels(*picture, QRect(0, 0, int(w), int(h)), NearestPixelValue(*picture, qRgb(255, 255, 255)));
    // The merged raster's corner, on the side the axes put the corner.
    const double cornerX = Cfg.DirectionX ? minX : maxX;
    const double cornerY = Cfg.DirectionY ? maxY : minY;
    for (T_BitMap* b : rasters) {
        const int top = RoundInt(std::fabs(b->X - cornerX) * Rr);
        const int left = RoundInt(std::fabs(b->Y - cornerY) * Rc);
        const TBitmap& src = *b->IBitmap;
        int sw = src.Width(), sh = src.Height();
        if (b->Rozdzielczosc() != Rc) {
            sw = RoundInt(src.Width() * Rc / b->Rozdzielczosc());
            sh = RoundInt(src.Height() * Rr / (src.Height() / b->Wys));
        }
        AndInto(*picture, src, left, top, sw, sh);
    }
    auto* merged = new T_BitMap(cornerX, cornerY, maxX - minX, maxY - minY, picture, last.LayerNumber, clWhite);
    merged->BitmapChanged = true;
    TUndoStep step;
    for (auto it = rasters.rbegin(); it != rasters.rend(); ++it) {
        MapObjects->Remove(*it);
        delete *it;
    }
    MapObjects->Add(merged);
    MapModified = true;
    return TRasterEditResult::Changed;
}
