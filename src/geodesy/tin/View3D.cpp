#include "geodesy/tin/View3D.h"

#include "document/render/Canvas.h"
#include "document/render/View.h"
#include "platform/AtomicFile.h"

#include <QBuffer>

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

std::vector<TProjected> ProjectModel(const TTriangulation& Model, double alfa_horiz, double alfa_vert, double skalaH)
{
    std::vector<TProjected> out;
    const auto& pts = Model.Punkty;
    if (pts.empty())
        return out;
    double minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y, minZ = pts[0].z, maxZ = pts[0].z;
    for (const TTrianPoint& p : pts) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    const double cX = minX + (maxX - minX) / 2, cY = minY + (maxY - minY) / 2, cZ = minZ + (maxZ - minZ) / 2;
    const double ch = std::cos(alfa_horiz), sh = std::sin(alfa_horiz);
    const double cv = std::cos(alfa_vert), sv = std::sin(alfa_vert);
    out.reserve(pts.size());
    for (const TTrianPoint& p : pts) {
        const double a = p.y - cY, b = -p.z * skalaH - cZ, c = p.x - cX;
        const double a1 = a * ch + c * sh, b1 = b, c1 = -a * sh + c * ch;
        out.push_back({a1, b1 * cv - c1 * sv, b1 * sv + c1 * cv});
    }
    return out;
}

void SortTrianglesByDepth(std::vector<TTriangle>& Triangles, const std::vector<TProjected>& P)
{
    const size_t n = Triangles.size();
    std::vector<double> depth(n);
    for (size_t i = 0; i < n; ++i) {
        const TTriangle& t = Triangles[i];
        depth[i] = (P[size_t(t[0])].p2 + P[size_t(t[1])].p2 + P[size_t(t[2])].p2) / 3;
    }
    // Heap of the positions still to be placed, ordered by (depth of the
    // triangle there, position); where[] finds a position in the heap.
    std::vector<size_t> heap(n), where(n);
    for (size_t i = 0; i < n; ++i)
        heap[i] = where[i] = i;
    auto less = [&](size_t a, size_t b) { return depth[a] < depth[b] || (depth[a] == depth[b] && a < b); };
    size_t size = n;
    auto place = [&](size_t h, size_t pos) {
        heap[h] = pos;
        where[pos] = h;
    };
    auto siftDown = [&](size_t h) {
        const size_t pos = heap[h];
        for (;;) {
            size_t c = 2 * h + 1;
            if (c >= size)
                break;
            if (c + 1 < size && less(heap[c + 1], heap[c]))
                ++c;
            if (!less(heap[c], pos))
                break;
            place(h, heap[c]);
            h = c;
        }
        place(h, pos);
    };
    auto siftUp = [&](size_t h) {
        const size_t pos = heap[h];
        while (h > 0) {
            const size_t parent = (h - 1) / 2;
            if (!less(pos, heap[parent]))
                break;
            place(h, heap[parent]);
            h = parent;
        }
        place(h, pos);
    };
    for (size_t h = n / 2; h-- > 0;)
        siftDown(h);
    for (size_t i = 0; i + 1 < n; ++i) {
        // The first smallest of positions i..n-1 is the heap's top.
        const size_t m = heap[0];
        // Take it out.
        place(0, heap[--size]);
        if (size > 0)
            siftDown(0);
        if (m == i)
            continue;
        // Position i, still in the heap, swaps with m: the triangle there
        // moves to position m, keeping its depth under the later position.
        std::swap(Triangles[i], Triangles[m]);
        std::swap(depth[i], depth[m]);
        const size_t h = where[i];
        heap[h] = m;
        where[m] = h;
        siftDown(h);
        siftUp(where[m]);
    }
}

void Render3D(QImage& Image, TTriangulation& Model, double alfa_horiz, double alfa_vert, double skalaH, int Scale)
{
    Image.fill(Qt::white);
    const std::vector<TProjected> P = ProjectModel(Model, alfa_horiz, alfa_vert, skalaH);
    if (P.empty() || Image.isNull())
        return;
    double min0 = P[0].p0, max0 = P[0].p0, min1 = P[0].p1, max1 = P[0].p1;
    for (const TProjected& p : P) {
        min0 = std::min(min0, p.p0);
        max0 = std::max(max0, p.p0);
        min1 = std::min(min1, p.p1);
        max1 = std::max(max1, p.p1);
    }
    const double dpi = Image.logicalDpiX() > 0 ? Image.logicalDpiX() : 96;
    T_Viewport view(dpi, dpi, clWhite);
    view.Scale = Scale;
    // Screen places of the points, with the view on the picture. Columns
    // run with -p0 (east on the right as the model is first seen, from the
    // south) and rows with p1 (heights up): the view's terrain Y, its
    // columns, takes -p0 and its terrain X, its rows counted from the
    // bottom, takes -p1. So the window is fitted to the picture's width
    // and height alike, and the drawing centred in the side it does not
    // fill.
    std::vector<QPoint> at(P.size());
    {
        TCanvas canvas(&Image);
        view.Canvas = &canvas;
        view.Resize();
        // A fresh view has no window yet to fit from.
        view.SetWindow(-max1, -max0, 1);
        view.Resize();
        if (view.SetNewWindow(-max1, -max0, -min1, -min0)) {
            view.Resize();
            const double spareX = (view.maxx - view.minx) - (max1 - min1);
            const double spareY = (view.maxy - view.miny) - (max0 - min0);
            view.SetWindow(view.minx - spareX / 2, view.miny - spareY / 2, view.EnlargeFactor);
        }
        for (size_t i = 0; i < P.size(); ++i)
            at[i] = QPoint(view.t2vy(-P[i].p0), view.t2vx(-P[i].p1));
        view.Canvas = nullptr;
    }
    SortTrianglesByDepth(Model.Trojkaty, P);
    QPainter painter(&Image);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::white);
    QPolygon poly(3);
    for (const TTriangle& t : Model.Trojkaty) {
        for (int k = 0; k < 3; ++k)
            poly[k] = at[size_t(t[size_t(k)])];
        painter.drawPolygon(poly);
    }
}

QRect PrintRect3D(int PictureWidth, int PictureHeight, int ClipRight)
{
    const int R = ClipRight;
    const int B = PictureWidth > 0 ? int(std::nearbyint(double(PictureHeight) * (R - 40) / PictureWidth)) : 10;
    return QRect(QPoint(10, 10), QPoint(R - 20, B));
}

bool SaveBmp3D(const QImage& Picture, const QString& FileName, QString& Error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!Picture.save(&buffer, "BMP")) {
        Error = QStringLiteral("Nie można zapisać obrazu");
        return false;
    }
    AtomicFile file(FileName);
    if (!file.Open() || !file.Write(bytes) || !file.Commit()) {
        Error = file.ErrorString();
        return false;
    }
    return true;
}
