#include "formats/shp/ShpWriter.h"

#include "document/objects/Tline.h"
#include "document/objects/Tnode.h"
#include "platform/AtomicFile.h"
#include "platform/UserPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <shapefil.h>

#include <array>
#include <memory>

namespace {

struct Column {
    const char* name;
    DBFFieldType type;
    int width;
};

// The attribute table the receiving land-registry programs expect.
constexpr std::array<Column, 43> kColumns{{
    {"IDG", FTInteger, 11},     {"Nr", FTString, 32},       {"KODK1", FTString, 32},    {"IDW", FTString, 50},
    {"IDP", FTString, 50},      {"IDWOJ", FTInteger, 3},    {"IDPOW", FTInteger, 4},    {"IDGMI", FTInteger, 4},
    {"IDMIA", FTInteger, 9},    {"IDOUL", FTInteger, 9},    {"IDUNR", FTInteger, 9},    {"OUL", FTString, 250},
    {"OBR", FTString, 250},     {"DNR", FTString, 250},     {"UNR", FTString, 50},      {"ROKBUDOW", FTInteger, 4},
    {"IDSTA", FTInteger, 5},    {"IDZRD", FTInteger, 5},    {"IDMAT", FTInteger, 5},    {"IDWYH", FTInteger, 19},
    {"IDWYV", FTInteger, 19},   {"IDSRED", FTInteger, 4},   {"RAG", FTInteger, 19},     {"RAD", FTInteger, 19},
    {"GPOS", FTInteger, 19},    {"IDFUN", FTString, 25},    {"IDOBU", FTInteger, 4},    {"IDPRZ", FTInteger, 4},
    {"KODK1CYF", FTInteger, 5}, {"KODK1LIT", FTString, 3},  {"KODG7CYF", FTInteger, 3}, {"KODG7LIT", FTString, 3},
    {"KERG", FTString, 50},     {"IDNAZ", FTInteger, 5},    {"KATOBR", FTInteger, 19},  {"LIC", FTInteger, 4},
    {"DATAUO", FTDouble, 32},   {"DATAOM", FTDouble, 32},   {"DLUGOSC", FTInteger, 19}, {"UWAGI", FTString, 250},
    {"IDOWL", FTInteger, 5},    {"IDOAD", FTInteger, 5},    {"IDSIEC", FTString, 2},
}};

const char* const kExtensions[] = {".shp", ".shx", ".dbf"};

// shapelib's complaints go nowhere: the export says itself what failed.
void QuietError(const char*) {}

SAHooks QuietHooks()
{
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.Error = QuietError;
    return hooks;
}

struct ShpCloser {
    void operator()(SHPInfo* h) const { SHPClose(h); }
};
struct DbfCloser {
    void operator()(DBFInfo* h) const { DBFClose(h); }
};
struct ObjectDestroyer {
    void operator()(SHPObject* o) const { SHPDestroyObject(o); }
};

// Writes the shapefile of the lines under Base (a path without
// extension); false when shapelib refuses.
bool WriteShapefile(const QString& Base, const std::vector<T_Node*>& Objects)
{
    SAHooks hooks = QuietHooks();
    const QByteArray name = QFile::encodeName(Base + QStringLiteral(".shp"));
    std::unique_ptr<SHPInfo, ShpCloser> shp(SHPCreateLL(name.constData(), SHPT_ARC, &hooks));
    std::unique_ptr<DBFInfo, DbfCloser> dbf(DBFCreateLL(name.constData(), "LDID/87", &hooks));
    if (!shp || !dbf)
        return false;
    for (const Column& c : kColumns) {
        if (DBFAddField(dbf.get(), c.name, c.type, c.width, 0) < 0)
            return false;
    }
    std::vector<double> xs, ys;
    int record = 0;
    for (T_Node* node : Objects) {
        if (!node || node->TypeTag() != otLine)
            continue;
        const T_Line& line = *static_cast<const T_Line*>(node);
        xs.clear();
        ys.clear();
        for (int i = 0; i < line.Count(); ++i) {
            const T_Real_Point p = line.GetPoint(i);
            xs.push_back(p.Y);
            ys.push_back(p.X);
        }
        std::unique_ptr<SHPObject, ObjectDestroyer> shape(
            SHPCreateSimpleObject(SHPT_ARC, int(xs.size()), xs.data(), ys.data(), nullptr));
        if (!shape || SHPWriteObject(shp.get(), -1, shape.get()) < 0)
            return false;
        if (!DBFWriteIntegerAttribute(dbf.get(), record, 0, record + 1))
            return false;
        ++record;
    }
    return true;
}

} // namespace

QString ShapefileBaseName(const QString& FileName)
{
    const QString suffix = QFileInfo(FileName).suffix().toLower();
    for (const char* ext : kExtensions) {
        if (suffix == QLatin1String(ext + 1))
            return FileName.left(FileName.size() - suffix.size() - 1);
    }
    return FileName;
}

bool ExportShp(const QString& FileName, const std::vector<T_Node*>& Objects, QString* Error)
{
    const QString base = ShapefileBaseName(FileName);
    QString why;
    bool ok = false;
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        why = scratch.errorString();
    } else if (!WriteShapefile(scratch.filePath(QStringLiteral("map")), Objects)) {
        why = QStringLiteral("biblioteka shapelib nie utworzyła pliku");
    } else {
        // All three complete before any takes its place.
        std::vector<std::unique_ptr<AtomicFile>> outs;
        ok = true;
        for (const char* ext : kExtensions) {
            QFile in(scratch.filePath(QStringLiteral("map") + QLatin1String(ext)));
            auto out = std::make_unique<AtomicFile>(base + QLatin1String(ext));
            ok = in.open(QIODevice::ReadOnly) && out->Open();
            while (ok && !in.atEnd()) {
                const QByteArray piece = in.read(1 << 20);
                ok = !piece.isEmpty() && out->Write(piece);
            }
            ok = ok && out->Finish();
            if (!ok) {
                why = out->ErrorString().isEmpty() ? in.errorString() : out->ErrorString();
                break;
            }
            outs.push_back(std::move(out));
        }
        for (auto& out : outs) {
            if (ok && !out->Replace()) {
                ok = false;
                why = out->ErrorString();
            }
        }
    }
    if (ok)
        return true;
    if (Error)
        *Error = why;
    ShowError(QStringLiteral("Nie można utworzyć pliku SHP %1%2")
                  .arg(QDir::toNativeSeparators(base + QStringLiteral(".shp")),
                       why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    return false;
}
