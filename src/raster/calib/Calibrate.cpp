/*
 * Applies a finished calibration fit to a raster: the pixels are resampled into a new picture that
 * is handed to the raster, and a Helmert fit also changes its corner and extent. ApplyCalibration
 * chooses the path by type; the turn and the affine mapping work on a copy through the resampling
 * functions, while the piecewise path stretches grid cells here, converting both source and target
 * points with CalibTerrainToPixel. A turn or affine mapping that fails leaves the raster
 * untouched. The remaining functions read point pairs from text and compute and print their
 * residuals.
 */
#include "raster/calib/Calibrate.h"

#include "raster/Bitmap.h"
#include "raster/TBmap.h"
#include "raster/calib/Resample.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// Copies the source rectangle of From stretched onto the destination
// rectangle of To, nearest pixel, each clipped to its picture.
void StretchRect(const TBitmap& From, QRect S, TBitmap& To, QRect D)
{
    if (S.width() <= 0 || S.height() <= 0 || D.width() <= 0 || D.height() <= 0)
        return;
    const QRect clip = D.intersected(QRect(0, 0, To.Width(), To.Height()));
    // The ratios use the whole destination, not the clipped part, so a cell hanging over the edge
    // keeps its scale. With 10 source rows onto 5, sy is 2 and the first row takes source row
    // floor(0.5 * 2) = 1.
    const double sx = double(S.width()) / D.width(), sy = double(S.height()) / D.height();
    for (int y = clip.top(); y <= clip.bottom(); ++y) {
        const int v = S.top() + int(std::floor((y - D.top() + 0.5) * sy));
        if (v < 0 || v >= From.Height())
            continue;
        for (int x = clip.left(); x <= clip.right(); ++x) {
            const int h = S.left() + int(std::floor((x - D.left() + 0.5) * sx));
            if (h >= 0 && h < From.Width())
                To.SetRawPixel(x, y, From.RawPixel(h, v));
        }
    }
}

// The corners may come in either order. The far edge is left out, so neighbouring cells meet
// without overlapping: columns 100 and 250 give 100 to 249, width 150. Equal columns or rows give
// an empty rectangle, which StretchRect skips.
QRect Spanned(QPoint a, QPoint b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1));
}

} // namespace

// Columns follow Y and rows run against X: with X = 1000, Wys = 500 and 2000 rows, x = 900 lies at
// row 2000 * 100 / 500 = 400. Without a picture or an extent the result is pixel (0, 0); points
// off the raster give pixels outside it.
QPoint CalibTerrainToPixel(const T_BitMap& Raster, double x, double y)
{
    const TBitmap* b = Raster.Bitmap();
    if (!b || b->Empty() || Raster.Szer == 0 || Raster.Wys == 0)
        return QPoint();
    return QPoint(RoundInt(b->Width() * (y - Raster.Y) / Raster.Szer),
                  RoundInt(b->Height() * (Raster.X - x) / Raster.Wys));
}

bool FitBitmapPiecewise(T_BitMap& Raster, const TransformTab& Tab, int Count)
{
    Count = std::clamp(Count, 0, TransformTabSize);
    const TBitmap* b = Raster.Bitmap();
    if (!b || b->Empty() || Count < 2)
        return false;
    // The row length a is the run of exactly equal target X at the start. Targets 100, 100, 100,
    // 200, 200, 200 give a = 3, so two rows and two cells between them; entries of an incomplete
    // last row are not used.
    int a = 1;
    while (a < Count && Tab[std::size_t(a)].xw == Tab[std::size_t(a - 1)].xw)
        ++a;
    if (a == 1)
        return false;
    // Cells are read from an untouched copy, because a target cell may cover pixels that a later
    // cell still needs as source. Pixels outside every target cell keep their old value, as out
    // starts as a copy too.
    const TBitmap source = *b;
    auto* out = new TBitmap(*b);
    for (int r = 0; r <= Count / a - 2; ++r) {
        for (int k = 0; k <= a - 2; ++k) {
            const TTransformEl& s = Tab[std::size_t(r * a + k)];
            // The entry one row on and one column on is the opposite corner of the cell, so s and
            // t span it: with a = 3 the first cell uses entries 0 and 4.
            const TTransformEl& t = Tab[std::size_t((r + 1) * a + k + 1)];
            StretchRect(source, Spanned(CalibTerrainToPixel(Raster, s.xp, s.yp), CalibTerrainToPixel(Raster, t.xp, t.yp)),
                        *out, Spanned(CalibTerrainToPixel(Raster, s.xw, s.yw), CalibTerrainToPixel(Raster, t.xw, t.yw)));
        }
    }
    Raster.ExchangeBitmap(out);
    return true;
}

bool ApplyCalibration(T_BitMap& Raster, const TTransformRec& Rec, TCalibType Type, bool Safe,
                      const TransformTab& Tab, int Count)
{
    const TBitmap* b = Raster.Bitmap();
    if (!b || b->Empty())
        return false;
    switch (Type) {
    case ctHelmert: {
        if (Rec.fi0 != 0) {
            auto* turned = new TBitmap(*b);
            // The source centroid, measured from the corner down and right;
            // signed, so that a centroid off the raster still turns about
            // itself.
            const double dX = Raster.X - Rec.xp, dY = Rec.yp - Raster.Y;
            bool ok = !Safe && RotateBitmapFast(*turned, dX, dY, Raster.Szer, Raster.Wys, -Rec.fi0);
            if (!ok)
                ok = RotateBitmapSafe(*turned, dX, dY, Raster.Szer, Raster.Wys, -Rec.fi0);
            if (!ok) {
                delete turned;
                return false;
            }
            Raster.ExchangeBitmap(turned);
        }
        // This must follow the turn, which needs the old corner and extent. The corner's distance
        // from the source centroid is scaled and laid off from the target centroid: X = 1000, xp =
        // 900, q0 = 2 and xt = 950 give 1150.
        Raster.Szer *= Rec.q0;
        Raster.Wys *= Rec.q0;
        Raster.X = Rec.xp + (Raster.X - Rec.xp) * Rec.q0 + Rec.xt - Rec.xp;
        Raster.Y = Rec.yp + (Raster.Y - Rec.yp) * Rec.q0 + Rec.yt - Rec.yp;
        Raster.BitmapChanged = true;
        return true;
    }
    case ctAffine: {
        auto* mapped = new TBitmap(*b);
        if (!TransformBitmapAffine(Rec, *mapped, Raster.X, Raster.Y, Raster.Szer, Raster.Wys)) {
            delete mapped;
            return false;
        }
        Raster.ExchangeBitmap(mapped);
        return true;
    }
    case ctPiecewise:
        FitBitmapPiecewise(Raster, Tab, Count);
        return true;
    }
    return false;
}

// Residuals are target minus mapped source, so dx = 3 and dy = 4 give mp = 5.
void FillResiduals(TransformTab& Tab, int Count, const TTransformRec& Rec, bool Helmert)
{
    Count = std::clamp(Count, 0, TransformTabSize);
    for (int i = 0; i < Count; ++i) {
        TTransformEl& e = Tab[std::size_t(i)];
        double x, y;
        if (Helmert)
            HelmertPoint(x, y, Rec, e.xp, e.yp);
        else
            AffinePoint(x, y, Rec, e.xp, e.yp);
        e.dx = e.xw - x;
        e.dy = e.yw - y;
        e.mp = std::sqrt(e.dx * e.dx + e.dy * e.dy);
    }
}

QString CalibListLine(int i, const TTransformEl& El)
{
    QString s = QString::asprintf("%d  [%5.2f]  %5.2f %5.2f %10.2f,%10.2f", i + 1, El.mp, El.dx, El.dy, El.xw, El.yw);
    if (El.excluded)
        s += QStringLiteral(" *");
    return s;
}

bool ReadCalibPairs(const QString& FileName, TransformTab& Tab, int& Count, QString& Error)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Nie można otworzyć pliku %1").arg(FileName);
        return false;
    }
    // Pairs collect in a local table, so an error on any line leaves the caller's Tab and Count
    // unchanged.
    TransformTab tab;
    ClearTransformTab(tab);
    int n = 0, lineNo = 0;
    // Commas separate words just as blanks do, so a number written with a decimal comma falls
    // apart into two words.
    static const QRegularExpression blanks(QStringLiteral("[\\s,;]+"));
    while (!f.atEnd()) {
        // Skipped lines are counted too, so the number in a message matches the line in the file.
        ++lineNo;
        const QString line = QString::fromLatin1(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList w = line.split(blanks, Qt::SkipEmptyParts);
        double v[4];
        bool ok = (w.size() == 4 || (w.size() == 5 && w[4].compare(QLatin1String("x"), Qt::CaseInsensitive) == 0));
        for (int k = 0; ok && k < 4; ++k) {
            v[k] = w[k].toDouble(&ok);
            // Words such as "nan" and "inf" can convert successfully, so finiteness is tested
            // separately.
            ok = ok && std::isfinite(v[k]);
        }
        if (!ok) {
            Error = QStringLiteral("Błędna linia %1: %2").arg(lineNo).arg(line);
            return false;
        }
        if (n == TransformTabSize) {
            Error = QStringLiteral("Więcej niż %1 par punktów").arg(TransformTabSize);
            return false;
        }
        TTransformEl& e = tab[std::size_t(n++)];
        e.xp = v[0];
        e.yp = v[1];
        e.xw = v[2];
        e.yw = v[3];
        e.excluded = w.size() == 5;
    }
    // A file without pairs also ends here, as a success with Count 0.
    Tab = tab;
    Count = n;
    return true;
}
