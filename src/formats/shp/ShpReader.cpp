#include "formats/shp/ShpReader.h"

#include "formats/shp/ShapeHandles.h"
#include "document/Globals.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/io/ExchangeFile.h"
#include "platform/PolishCount.h"
#include "platform/UserPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <shapefil.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// shapelib's last complaint, for the message of a file it refuses.
QByteArray& LastComplaint()
{
    static QByteArray complaint;
    return complaint;
}

void QuietError(const char* Message)
{
    LastComplaint() = Message ? QByteArray(Message) : QByteArray();
}

quint32 BigEndian32(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The .shx beside the .shp, spelt as shapelib looks for it.
QString IndexFileOf(const QString& ShpName)
{
    const QString base = ShpName.left(ShpName.size() - QFileInfo(ShpName).suffix().size());
    const QString lower = base + QStringLiteral("shx");
    return QFile::exists(lower) || !QFile::exists(base + QStringLiteral("SHX")) ? lower : base + QStringLiteral("SHX");
}

// The records the index promises: true for each record that lies wholly
// inside the .shp. shapelib sizes its buffers by the counts and lengths of
// the headers, so a header that claims more than the files hold is refused
// here, before shapelib reads it; a .shp shorter than its header says, its
// index whole, was cut: Cut then says where (Lost the records it took),
// and the records the index finds whole in it are read.
bool CheckFiles(const QString& ShpName, std::vector<bool>& Inside, QString& Why, QString& Cut, qint64& Lost)
{
    QFile shp(ShpName), shx(IndexFileOf(ShpName));
    for (QFile* f : {&shp, &shx})
        if (!f->open(QIODevice::ReadOnly)) {
            Why = QDir::toNativeSeparators(f->fileName()) + QStringLiteral(": ") + f->errorString();
            return false;
        }
    const qint64 shpSize = shp.size(), shxSize = shx.size();
    const QByteArray shpHeader = shp.read(100), shxHeader = shx.read(100);
    const auto shortHeader = [&Why](const QFile& File, qint64 Size) {
        Why = QStringLiteral("plik %1 ma %2 B, mniej niż sam nagłówek (100 B)")
                  .arg(QDir::toNativeSeparators(File.fileName()))
                  .arg(Size);
        return false;
    };
    if (shpHeader.size() < 100)
        return shortHeader(shp, shpSize);
    if (shxHeader.size() < 100)
        return shortHeader(shx, shxSize);
    const qint64 shpDeclared = qint64(BigEndian32(reinterpret_cast<const uchar*>(shpHeader.constData()) + 24)) * 2;
    const qint64 shxDeclared = qint64(BigEndian32(reinterpret_cast<const uchar*>(shxHeader.constData()) + 24)) * 2;
    const auto wrongLength = [&Why](const QFile& File, qint64 Declared, qint64 Size) {
        Why = QStringLiteral("nagłówek pliku %1 podaje długość %2 B, a plik ma %3 B")
                  .arg(QDir::toNativeSeparators(File.fileName()))
                  .arg(Declared)
                  .arg(Size);
        return false;
    };
    if (shxDeclared > shxSize || shxDeclared < 100)
        return wrongLength(shx, shxDeclared, shxSize);
    const qint64 records = (shxDeclared - 100) / 8;
    const QByteArray index = shx.read(records * 8);
    if (index.size() < records * 8) {
        Why = QDir::toNativeSeparators(shx.fileName()) + QStringLiteral(": ") + shx.errorString();
        return false;
    }
    Inside.assign(std::size_t(records), false);
    const uchar* p = reinterpret_cast<const uchar*>(index.constData());
    qint64 beyond = 0;
    for (qint64 i = 0; i < records; ++i, p += 8) {
        const qint64 offset = qint64(BigEndian32(p)) * 2, length = qint64(BigEndian32(p + 4)) * 2;
        Inside[std::size_t(i)] = offset >= 100 && offset + 8 + length <= shpSize;
        // Within what the header declares, past where the file ends: lost
        // to the cut.
        if (!Inside[std::size_t(i)] && offset >= 100 && offset + 8 + length <= shpDeclared)
            ++beyond;
    }
    if (shpDeclared > shpSize) {
        // Records past the end that the index places inside the declared
        // length: the file was cut. Without them the header is wrong.
        if (beyond == 0)
            return wrongLength(shp, shpDeclared, shpSize);
        Cut = QStringLiteral("ma %1 z %2 B, brak w nim %3 z %4")
                  .arg(shpSize)
                  .arg(shpDeclared)
                  .arg(beyond)
                  .arg(PolishCount(records, QStringLiteral("rekordu"), QStringLiteral("rekordów"),
                                   QStringLiteral("rekordów")));
        // The records the cut took are told as the early end, not as
        // records that could not be read.
        Lost = beyond;
    }
    return true;
}

bool Accepted(int Type)
{
    switch (Type) {
    case SHPT_ARC:
    case SHPT_POLYGON:
    case SHPT_ARCZ:
    case SHPT_POLYGONZ:
    case SHPT_ARCM:
    case SHPT_POLYGONM:
        return true;
    default:
        return false;
    }
}

} // namespace

bool ImportShp(const QString& FileName)
{
    std::vector<bool> inside;
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.Error = QuietError;
    std::unique_ptr<SHPInfo, ShpCloser> shp;
    QString why, cut;
    qint64 lostToCut = 0;
    if (CheckFiles(FileName, inside, why, cut, lostToCut)) {
        LastComplaint().clear();
        shp.reset(SHPOpenLL(QFile::encodeName(FileName).constData(), "rb", &hooks));
        if (!shp)
            why = LastComplaint().isEmpty() ? QStringLiteral("biblioteka shapelib nie odczytała jego nagłówka")
                                            : QString::fromLocal8Bit(LastComplaint());
    }
    if (!shp) {
        ShowError(QStringLiteral("Nie można otworzyć pliku SHP %1: %2").arg(QDir::toNativeSeparators(FileName), why));
        return false;
    }
    int count = 0, type = 0;
    double lower[4], upper[4];
    SHPGetInfo(shp.get(), &count, &type, lower, upper);

    TUndoStep undo;
    TImportScope scope(FileName);
    if (!cut.isEmpty())
        ImportEndedEarly(cut);
    // The layer named after the file, made with the first line: a file of
    // no line leaves the map as it was.
    std::optional<unsigned> layer;
    const auto layerOfFile = [&layer, &FileName] {
        if (!layer) {
            const QString layerName = QFileInfo(FileName).fileName().section(QLatin1Char('.'), 0, 0);
            const int found = FindOrAddLayer(layerName, true, 0);
            layer = found < 0 ? 0u : unsigned(found);
        }
        return *layer;
    };
    int unreadable = 0, lines = 0;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<SHPObject, ObjectDestroyer> shape;
        if (std::size_t(i) < inside.size() && inside[std::size_t(i)])
            shape.reset(SHPReadObject(shp.get(), i));
        if (!shape) {
            ++unreadable;
            continue;
        }
        if (!Accepted(shape->nSHPType))
            continue;
        // Each part is a line of its own: a polygon's outer ring and each
        // of its holes, each polygon of a multipolygon, each string of a
        // multi-line. Joined, they would draw sides that bound nothing.
        const int parts = std::max(1, shape->nParts);
        for (int p = 0; p < parts; ++p) {
            const int first = shape->nParts > 0 ? std::clamp(shape->panPartStart[p], 0, shape->nVertices) : 0;
            const int end = p + 1 < shape->nParts ? std::clamp(shape->panPartStart[p + 1], first, shape->nVertices)
                                                  : shape->nVertices;
            if (end <= first)
                continue;
            auto line = std::make_unique<T_Line>(0, 0, 0, ActiveColor, 0, 1.3);
            for (int v = first; v < end; ++v) {
                // A vertex of no coordinate system is passed over.
                if (WildPoint(shape->padfY[v], shape->padfX[v]))
                    PassOverLine();
                else
                    line->AddPoint(shape->padfY[v], shape->padfX[v]);
            }
            if (line->Count() == 0)
                continue;
            line->LayerNumber = layerOfFile();
            MapObjects->Add(line.release());
            ++lines;
        }
    }
    unreadable -= int(std::min<qint64>(lostToCut, unreadable));
    QString told;
    if (unreadable > 0)
        told = QStringLiteral("Nie udało się odczytać %1 pliku SHP %2.")
                   .arg(PolishCount(unreadable, QStringLiteral("obiektu"), QStringLiteral("obiektów"),
                                    QStringLiteral("obiektów")),
                        QDir::toNativeSeparators(FileName));
    if (lines == 0) {
        ShowError(told.isEmpty() ? NothingReadText(FileName) : told + QStringLiteral("\r\n") + NothingReadText(FileName));
        return false;
    }
    if (!told.isEmpty())
        ShowError(told);
    scope.TellPassedOver();
    return true;
}
