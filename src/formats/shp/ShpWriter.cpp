/*
 * Writes the line objects of a map as a shapefile through shapelib, whose file calls are
 * redirected to temporaries. ExportShp() opens one temporary for each extension, publishes them to
 * the hooks through a thread-local pointer and calls WriteShapefile(). The hooks keep the first
 * error of each file in its TShapeFile, and ExportShp() reads these after the shapelib handles are
 * closed, since closing still writes. Then the temporaries are finished, and only if that succeeds
 * do they start to replace their targets.
 */
#include "formats/shp/ShpWriter.h"

#include "formats/shp/ShapeHandles.h"
#include "document/io/ExchangeFile.h"
#include "document/objects/Tline.h"
#include "document/objects/Tnode.h"
#include "platform/AtomicFile.h"
#include "platform/UserPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <shapefil.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The order of these entries is the field order in the table. WriteShapefile() writes the record
// number to field 0, so "IDG" must stay first. A dBASE field name holds at most 10 characters.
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

// Lower case with the dot: ShapefileBaseName() skips the dot with ext + 1 and compares with a
// lowered suffix.
const char* const kExtensions[] = {".shp", ".shx", ".dbf"};

// shapelib writes the table's header and last record, and the shape
// headers, only when a file is closed, and its close says nothing of how
// that went. Its file calls therefore go to the atomic writers'
// temporaries through these hooks, which remember the first failure of
// each file; nothing takes its place unless all three files went through
// without one.
struct TShapeFile {
    QByteArray Name; // as shapelib asks for it
    // Not owned; the AtomicFile belongs to the outs of ExportShp().
    AtomicFile* Out = nullptr;
    int Fd = -1;     // the temporary, opened for reading too
    // The errno of the first failure, 0 while there is none. Once set, reads and writes of this
    // file return 0 at once.
    int Error = 0;
};

// One opening of a file, with a position of its own. It points into the vector of ExportShp(),
// which must not grow or go away while shapelib holds a handle.
struct TShapeHandle {
    TShapeFile* File;
    qint64 Pos = 0;
};

// shapelib's hooks carry no context: the files of the one export running
// on this thread.
thread_local std::vector<TShapeFile>* g_shapeFiles = nullptr;
// Receives the first message of shapelib; later ones do not replace it.
thread_local QByteArray* g_shapeComplaint = nullptr;

// An error of 0 is stored as EIO, because 0 in the field means that nothing failed.
void NoteShapeError(TShapeFile& File, int Error)
{
    if (!File.Error)
        File.Error = Error ? Error : EIO;
}

// Stands in for fopen: it finds the file by its export name and gives a new handle at position 0.
// A name outside the list gets nullptr, like a file that cannot be opened.
SAFile ShapeOpen(const char* Name, const char* Access)
{
    if (!g_shapeFiles)
        return nullptr;
    for (TShapeFile& file : *g_shapeFiles) {
        if (file.Name != Name)
            continue;
        // A "w" mode empties the file, as fopen would; other modes keep its contents. If the
        // truncation fails a handle is still returned, but the noted error makes its writes return
        // 0.
        if (Access[0] == 'w' && ::ftruncate(file.Fd, 0) != 0)
            NoteShapeError(file, errno);
        return reinterpret_cast<SAFile>(new TShapeHandle{&file});
    }
    return nullptr;
}

TShapeHandle& Handle(SAFile File)
{
    return *reinterpret_cast<TShapeHandle*>(File);
}

// Answers like fread, in whole items: with Size 4 and 10 bytes read it returns 2, while the
// position moves on by 10. pread takes an explicit offset, so handles on the same descriptor do
// not disturb each other.
SAOffset ShapeRead(void* Data, SAOffset Size, SAOffset Count, SAFile File)
{
    TShapeHandle& h = Handle(File);
    if (Size == 0 || h.File->Error)
        return 0;
    const size_t wanted = size_t(Size * Count);
    size_t done = 0;
    while (done < wanted) {
        const ssize_t n = ::pread(h.File->Fd, static_cast<char*>(Data) + done, wanted - done, off_t(h.Pos) + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            NoteShapeError(*h.File, errno);
        // Zero is the end of the file and is not noted as an error; shapelib sees it from the
        // smaller count.
        if (n <= 0)
            break;
        done += size_t(n);
    }
    h.Pos += qint64(done);
    return SAOffset(done / Size);
}

SAOffset ShapeWrite(void* Data, SAOffset Size, SAOffset Count, SAFile File)
{
    TShapeHandle& h = Handle(File);
    if (Size == 0 || h.File->Error)
        return 0;
    const size_t wanted = size_t(Size * Count);
    size_t done = 0;
    while (done < wanted) {
        const ssize_t n = ::pwrite(h.File->Fd, static_cast<const char*>(Data) + done, wanted - done,
                                   off_t(h.Pos) + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so it is recorded as a full disk. Without the
            // break the loop would never end.
            NoteShapeError(*h.File, n < 0 ? errno : ENOSPC);
            break;
        }
        done += size_t(n);
    }
    h.Pos += qint64(done);
    return SAOffset(done / Size);
}

SAOffset ShapeSeek(SAFile File, SAOffset Offset, int Whence)
{
    TShapeHandle& h = Handle(File);
    // The offset is unsigned in shapelib's interface; a step back comes as
    // its two's complement.
    const qint64 step = qint64(Offset);
    qint64 base = 0;
    if (Whence == SEEK_CUR) {
        base = h.Pos;
    } else if (Whence == SEEK_END) {
        struct stat st {};
        if (::fstat(h.File->Fd, &st) != 0) {
            NoteShapeError(*h.File, errno);
            return SAOffset(-1);
        }
        base = st.st_size;
    }
    // A position before the start is refused and the old one kept: from 100, a step of -8 gives
    // 92, a step of -101 gives -1. A position past the end is allowed.
    if (base + step < 0)
        return SAOffset(-1);
    h.Pos = base + step;
    return 0;
}

SAOffset ShapeTell(SAFile File)
{
    return SAOffset(Handle(File).Pos);
}

// Nothing is buffered here, as ShapeWrite() passes the data straight to pwrite; only an earlier
// failure is left to report.
int ShapeFlush(SAFile File)
{
    return Handle(File).File->Error ? EOF : 0;
}

// Frees the handle but leaves the descriptor open, as it belongs to the TShapeFile and is closed
// by ExportShp(). The error is read before the delete.
int ShapeClose(SAFile File)
{
    TShapeHandle* h = &Handle(File);
    const bool failed = h->File->Error != 0;
    delete h;
    return failed ? EOF : 0;
}

// The code page file that shapelib removes beside a new table is no file
// of this export: what is beside the target stays.
int ShapeRemove(const char*)
{
    return 0;
}

void ShapeComplaint(const char* Message)
{
    if (g_shapeComplaint && g_shapeComplaint->isEmpty() && Message)
        *g_shapeComplaint = QByteArray(Message).trimmed();
}

SAHooks ShapeHooks()
{
    SAHooks hooks;
    // The defaults come first so that members not replaced below are set as well.
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = ShapeOpen;
    hooks.FRead = ShapeRead;
    hooks.FWrite = ShapeWrite;
    hooks.FSeek = ShapeSeek;
    hooks.FTell = ShapeTell;
    hooks.FFlush = ShapeFlush;
    hooks.FClose = ShapeClose;
    hooks.Remove = ShapeRemove;
    hooks.Error = ShapeComplaint;
    return hooks;
}

// Writes the shapefile of the lines under Name (the .shp's name as the
// hooks know it); false when shapelib refuses anything.
bool WriteShapefile(const QByteArray& Name, const std::vector<T_Node*>& Objects)
{
    SAHooks hooks = ShapeHooks();
    // Both handles are closed when the function returns, by whichever path, and that is when the
    // headers are written. A true result therefore does not cover the closing; the caller has to
    // check the errors of the files too.
    std::unique_ptr<SHPInfo, ShpCloser> shp(SHPCreateLL(Name.constData(), SHPT_ARC, &hooks));
    std::unique_ptr<DBFInfo, DbfCloser> dbf(DBFCreateLL(Name.constData(), "LDID/87", &hooks));
    if (!shp || !dbf)
        return false;
    for (const Column& c : kColumns) {
        if (DBFAddField(dbf.get(), c.name, c.type, c.width, 0) < 0)
            return false;
    }
    std::vector<double> xs, ys;
    int record = 0;
    for (T_Node* node : Objects) {
        // Null entries and other objects take no record number, so shape n and table row n stay
        // the same line.
        if (!node || node->TypeTag() != otLine)
            continue;
        const T_Line& line = *static_cast<const T_Line*>(node);
        xs.clear();
        ys.clear();
        for (int i = 0; i < line.Count(); ++i) {
            const T_Real_Point p = line.GetPoint(i);
            // The axes are swapped here; ImportShp() swaps them back when it adds its points.
            xs.push_back(p.Y);
            ys.push_back(p.X);
        }
        // shapelib copies the coordinates into the object, so both vectors can be reused for the
        // next line.
        std::unique_ptr<SHPObject, ObjectDestroyer> shape(
            SHPCreateSimpleObject(SHPT_ARC, int(xs.size()), xs.data(), ys.data(), nullptr));
        // The index -1 appends the shape as a new record.
        if (!shape || SHPWriteObject(shp.get(), -1, shape.get()) < 0)
            return false;
        // IDG counts from 1 while records count from 0: the first line is record 0 with IDG 1.
        if (!DBFWriteIntegerAttribute(dbf.get(), record, 0, record + 1))
            return false;
        ++record;
    }
    return true;
}

} // namespace

// For "mapa.SHP" the suffix is "shp", so 3 + 1 characters are cut and "mapa" is left. An unknown
// suffix stays: "mapa.v2" later becomes "mapa.v2.shp".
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
    if (std::none_of(Objects.begin(), Objects.end(), [](const T_Node* n) { return n && n->TypeTag() == otLine; }))
        return NothingToWrite(base + QStringLiteral(".shp"), QStringLiteral("mapa nie zawiera linii"), Error);
    QString why;
    bool ok = true;
    // The three temporaries lie beside their targets; shapelib reads back
    // what it wrote, so each gets a descriptor that reads too.
    std::vector<std::unique_ptr<AtomicFile>> outs;
    std::vector<TShapeFile> files;
    files.reserve(std::size(kExtensions));
    for (const char* ext : kExtensions) {
        auto out = std::make_unique<AtomicFile>(base + QLatin1String(ext));
        if (!out->Open()) {
            ok = false;
            why = out->ErrorString();
            break;
        }
        TShapeFile file;
        // shapelib knows the files only by these fixed names and derives the .shx and .dbf names
        // from the "export.shp" passed below, so the stems must agree. The real target name never
        // reaches it.
        file.Name = QByteArray("export") + ext;
        file.Out = out.get();
        // Opening the descriptor's entry in /proc gives a second descriptor on the same file with
        // an access mode of its own, which dup could not do. This works on Linux.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(out->Descriptor());
        file.Fd = ::open(self.constData(), O_RDWR | O_CLOEXEC);
        if (file.Fd < 0) {
            ok = false;
            why = out->Target() + QStringLiteral(": ") + qt_error_string(errno);
            break;
        }
        files.push_back(file);
        outs.push_back(std::move(out));
    }
    if (ok) {
        QByteArray complaint;
        g_shapeFiles = &files;
        g_shapeComplaint = &complaint;
        const bool written = WriteShapefile("export.shp", Objects);
        // Cleared at once, since both point to local variables; without them ShapeOpen() finds no
        // file.
        g_shapeFiles = nullptr;
        g_shapeComplaint = nullptr;
        // A system error comes before shapelib's own complaint, as it names the file and the
        // cause. It also fails the export when WriteShapefile() answered true, for instance after
        // a failed write during closing.
        for (const TShapeFile& file : files) {
            if (file.Error && why.isEmpty())
                why = file.Out->Target() + QStringLiteral(": ") + qt_error_string(file.Error);
        }
        ok = written && why.isEmpty();
        if (!ok && why.isEmpty())
            why = complaint.isEmpty() ? QStringLiteral("biblioteka shapelib nie utworzyła pliku")
                                      : QString::fromLocal8Bit(complaint);
    }
    // Closed on success and on failure alike, and before the temporaries are finished.
    for (TShapeFile& file : files) {
        if (file.Fd >= 0)
            ::close(file.Fd);
        file.Fd = -1;
    }
    // All three complete before any takes its place.
    for (auto& out : outs) {
        // A failure here clears ok, which skips the remaining Finish() calls and the whole
        // replacing loop below.
        if (ok && !out->Finish()) {
            ok = false;
            why = out->ErrorString();
        }
    }
    for (auto& out : outs) {
        if (ok && !out->Replace()) {
            ok = false;
            why = out->ErrorString();
        }
    }
    if (ok)
        return true;
    // After an early break outs holds just the temporaries opened before the failure.
    for (auto& out : outs)
        out->Discard();
    // Ensures that the message and Error give a reason even when the failing step supplied no
    // text.
    if (why.isEmpty())
        why = QStringLiteral("nieznany błąd zapisu");
    if (Error)
        *Error = why;
    ShowError(QStringLiteral("Nie można utworzyć pliku SHP %1: %2")
                  .arg(QDir::toNativeSeparators(base + QStringLiteral(".shp")), why));
    return false;
}
