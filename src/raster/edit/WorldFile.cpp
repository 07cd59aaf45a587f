/*
 * Turns a raster's placement into world file text and saves it beside the picture. SaveRasterBmp
 * drives the rest: it encodes and writes the BMP, then takes the text from WorldFileLines and the
 * two other names from ChangeFileExt. The first failure ends the run, and files written before it
 * stay on disk.
 */
#include "raster/edit/WorldFile.h"

#include "document/Globals.h"
#include "platform/AtomicFile.h"
#include "raster/Bitmap.h"
#include "raster/TBmap.h"

#include <QFileInfo>
#include <algorithm>

namespace {

QString Real(double v)
{
    // QString::number ignores the locale, so the decimal mark is a dot whatever the system uses.
    return QString::number(v, 'f', 8);
}

} // namespace

QStringList WorldFileLines(const T_BitMap& Raster)
{
    const TBitmap* picture = Raster.IBitmap;
    // Without a picture both counts are 0, and the tests below then give zero pixel sizes instead
    // of dividing by zero.
    const int w = picture ? picture->Width() : 0;
    const int h = picture ? picture->Height() : 0;
    // Columns run eastwards and rows southwards, each axis turned where
    // the map's axes are (the Kraków system).
    const double east = w > 0 ? (Cfg.DirectionY ? -1 : 1) * Raster.Szer / w : 0;
    const double north = h > 0 ? (Cfg.DirectionX ? 1 : -1) * Raster.Wys / h : 0;
    return {Real(east),
            QStringLiteral("0.0000"),
            QStringLiteral("0.0000"),
            Real(north),
            Real(Raster.Y + east / 2),
            Real(Raster.X + north / 2)};
}

QString BmpFileName(const QString& FileName)
{
    // Any suffix counts, so "map.tif" keeps its name.
    return QFileInfo(FileName).suffix().isEmpty() ? FileName + QStringLiteral(".bmp") : FileName;
}

QString ChangeFileExt(const QString& FileName, const QString& Ext)
{
    const qsizetype slash = std::max(FileName.lastIndexOf(QLatin1Char('/')), FileName.lastIndexOf(QLatin1Char('\\')));
    // A dot before the last slash belongs to a folder: "a.b/map" becomes "a.b/map.bpw".
    const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? FileName.left(dot) : FileName) + Ext;
}

bool SaveRasterBmp(const T_BitMap& Raster, const QString& FileName, QString* FailedFile, QString* Reason)
{
    QString why;
    auto failed = [&](const QString& name) {
        if (FailedFile)
            *FailedFile = name;
        if (Reason)
            *Reason = why;
        return false;
    };
    // Encoded before any file is touched, so a picture that fails here leaves the disk as it was.
    const QByteArray bytes = Raster.IBitmap ? Raster.IBitmap->SaveToBytes() : QByteArray();
    if (bytes.isEmpty()) {
        why = QStringLiteral("the picture could not be encoded as BMP");
        return failed(FileName);
    }
    if (!WriteFileAtomically(FileName, bytes, &why))
        return failed(FileName);
    const QString bpw = ChangeFileExt(FileName, QStringLiteral(".bpw"));
    const QByteArray world = (WorldFileLines(Raster).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
    if (!WriteFileAtomically(bpw, world, &why))
        return failed(bpw);
    // Copied from the .bpw just written whole; the rename replaces an
    // older .tfw only once the copy is complete.
    const QString tfw = ChangeFileExt(FileName, QStringLiteral(".tfw"));
    if (!CopyFileAtomically(bpw, tfw, &why))
        return failed(tfw);
    return true;
}
