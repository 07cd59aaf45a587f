#include "document/io/Storage.h"

#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/objects/TBlocks.h"
#include "document/objects/Tarc.h"
#include "document/io/Autosave.h"
#include "document/io/ExchangeFile.h"
#include "document/io/ReportFile.h"
#include "document/io/TextFile.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tltlist.h"
#include "document/objects/Tnode.h"
#include "document/Progress.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "document/render/View.h"
#include "geodesy/core/ReferenceSystems.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/DecimalSeparator.h"
#include "platform/HeapPages.h"
#include "platform/IniFile.h"
#include "platform/PolishCount.h"
#include "platform/UserPrompt.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <fcntl.h>
#include <new>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

std::function<bool(T_Save_Step)> SaveFaultForTests;
QString MapPointTableDir;

namespace {

const char* const CreateError = "Błąd przy tworzeniu pliku, nie mogę zrobić zapisu";
const char* const EmergencyInfo = "Dla bezpieczeństwa mapę zapisano do schowka i pliku tymczasowego: ";
const char* const BackupQuestion =
    "Nie udało się utworzyć kopii zapasowej pliku, może być problem z zapisem, kontynuować?";

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

bool Injected(T_Save_Step step)
{
    return SaveFaultForTests && SaveFaultForTests(step);
}

bool IsRasterOrOle(const T_Node* node)
{
    const int tag = node->TypeTag();
    return tag == otBitMap || tag == otOle;
}

// The viewport's progress: calls the hook only when the value changes.
class T_Progress {
public:
    void Set(int percent)
    {
        if (percent != last_) {
            last_ = percent;
            HookProgressBar(percent);
        }
    }

private:
    int last_ = -1;
};

// While a file is read, the catalogue globals point at the lists being
// filled (the record readers look codes and names up there); afterwards at
// the program's own lists again.
class T_Reading_Lists {
public:
    explicit T_Reading_Lists(T_Map_Document& doc)
        : layers_(MapLayers)
        , blocks_(MapBlocks)
        , symbols_(SymbolTypes)
        , lines_(LineTypes)
    {
        MapLayers = doc.Layers.get();
        MapBlocks = doc.Blocks.get();
        SymbolTypes = doc.SymbolTypes.get();
        LineTypes = doc.LineTypes.get();
    }
    ~T_Reading_Lists()
    {
        MapLayers = layers_;
        MapBlocks = blocks_;
        SymbolTypes = symbols_;
        LineTypes = lines_;
    }
    T_Reading_Lists(const T_Reading_Lists&) = delete;
    T_Reading_Lists& operator=(const T_Reading_Lists&) = delete;

private:
    T_Layer_List* layers_;
    T_Block_List* blocks_;
    T_Symbol_Type_List* symbols_;
    T_Line_Type_List* lines_;
};

template <class T>
void SwapGlobal(T*& global, std::unique_ptr<T>& own)
{
    T* old = global;
    global = own.release();
    own.reset(old);
}

QString WithExtension(const QString& path, const QString& ext)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        return path.left(dot) + ext;
    return path + ext;
}

// The backups of a save: the previous file becomes FileName.BAK; the
// previous .BAK waits as .BA2 (and the previous .BA2 under a hidden name)
// until the new file is in place. Every step is undone when the save fails,
// and no step touches the file being saved.
class T_Backups {
public:
    // named: the path the user saves to; written: the file really written
    // (named with its symbolic links followed).
    T_Backups(const QString& named, const QString& written)
        : named_(named)
        , written_(QFile::encodeName(written))
        , bak_(QFile::encodeName(WithExtension(named, QStringLiteral(".BAK"))))
        , ba2_(QFile::encodeName(WithExtension(named, QStringLiteral(".BA2"))))
    {
    }
    ~T_Backups() = default;
    T_Backups(const T_Backups&) = delete;
    T_Backups& operator=(const T_Backups&) = delete;

    // False when the previous file could not be kept; everything is then
    // as it was before.
    bool Make()
    {
        struct stat st {};
        if (::stat(written_.constData(), &st) != 0 || !S_ISREG(st.st_mode) || SavedUnderBackupName(st))
            return true;
        if (Rotate())
            return true;
        Undo();
        return false;
    }

    void Undo()
    {
        if (madeBak_)
            ::unlink(bak_.constData());
        if (movedBak_)
            ::rename(ba2_.constData(), bak_.constData());
        if (!aside_.isEmpty())
            ::rename(aside_.constData(), ba2_.constData());
        Forget();
    }

    // The new file is in place: the older backups go (the .BA2 only when a
    // .BAK took its place).
    void Commit()
    {
        if (madeBak_ && movedBak_)
            ::unlink(ba2_.constData());
        if (!aside_.isEmpty())
            ::unlink(aside_.constData());
        Forget();
    }

private:
    // A file saved under one of its own backup names (map.BAK, map.BA2) or
    // reached through one of them: rotating would move the target or
    // overwrite another map's backups, so it gets none.
    bool SavedUnderBackupName(const struct stat& target) const
    {
        const QString ext = QFileInfo(named_).suffix();
        if (ext.compare(QLatin1String("BAK"), Qt::CaseInsensitive) == 0
            || ext.compare(QLatin1String("BA2"), Qt::CaseInsensitive) == 0)
            return true;
        for (const QByteArray* name : {&bak_, &ba2_}) {
            struct stat st {};
            if (::stat(name->constData(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino)
                return true;
        }
        return false;
    }

    static bool Movable(const QByteArray& name, bool& exists)
    {
        struct stat st {};
        exists = ::lstat(name.constData(), &st) == 0;
        return !exists || S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
    }

    bool Rotate()
    {
        bool bakExists = false;
        bool ba2Exists = false;
        if (!Movable(bak_, bakExists) || !Movable(ba2_, ba2Exists))
            return false;
        const QFileInfo info(QFile::decodeName(ba2_));
        const QByteArray aside =
            QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".old"));
        // What a save that was killed half-way kept aside: a successful
        // save would have removed it.
        if (struct stat st {}; ::lstat(aside.constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(aside.constData());
        if (bakExists) {
            if (ba2Exists) {
                if (::rename(ba2_.constData(), aside.constData()) != 0)
                    return false;
                aside_ = aside;
            }
            if (::rename(bak_.constData(), ba2_.constData()) != 0)
                return false;
            movedBak_ = true;
        }
        // The previous content under the backup name as a plain file (never
        // a link, so the backup stays when the link's target changes): a
        // second name for the old file, which the new one only replaces; a
        // copy where that is not possible.
        if (::link(written_.constData(), bak_.constData()) == 0
            || CopyFileAtomically(QFile::decodeName(written_), QFile::decodeName(bak_))) {
            madeBak_ = true;
            return true;
        }
        return false;
    }

    void Forget()
    {
        madeBak_ = movedBak_ = false;
        aside_.clear();
    }

    QString named_;
    QByteArray written_, bak_, ba2_;
    QByteArray aside_;
    bool movedBak_ = false;
    bool madeBak_ = false;
};

bool WriteLayersSection(TTextFile& F, int Mode)
{
    QString unused;
    return SerializeLayers(F, Mode, unused);
}

bool WriteCatalogues(TTextFile& F, int BlockMode)
{
    if (MapBlocks) {
        if (!MapBlocks->Serialize(F, BlockMode))
            return false;
    } else {
        F.WriteBytesLine("[BLOCKS]");
    }
    if (SymbolTypes) {
        if (!SymbolTypes->Serialize(F, true))
            return false;
    } else {
        F.WriteBytesLine("[SYMBOLS]");
    }
    if (LineTypes) {
        if (!LineTypes->Serialize(F, true))
            return false;
    } else {
        F.WriteBytesLine("[LINES]");
    }
    return !F.Failed();
}

// The emergency copy of a map that could not be saved where asked: the
// whole map, named after it and the time, in the user's recovery folder,
// synced to the disk; its path goes to the clipboard. Empty when that fails
// too.
QString WriteEmergencyCopy(const QString& FileName)
{
    const QString folder = MakeRecoveryDir();
    if (folder.isEmpty())
        return QString();
    QString base = QFileInfo(FileName).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("mapa");
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path;
    for (int n = 1; path.isEmpty(); ++n) {
        if (n > 1000)
            return QString();
        const QString candidate = QDir(folder).filePath(
            base + QLatin1Char('-') + stamp + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + QStringLiteral(".tvd"));
        struct stat st {};
        if (::lstat(QFile::encodeName(candidate).constData(), &st) != 0)
            path = candidate;
    }
    AtomicFile out(path);
    if (!out.Open())
        return QString();
    MapWriteVersion = MapFileVersion;
    const bool ok = WriteWholeMap(out.Device());
    if (!ok || !out.Commit())
        return QString();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(path);
    return path;
}

void RememberLastSave(const QString& path)
{
    IniFile ini(AppPaths::SettingsFile());
    ini.WriteString(QStringLiteral("Autosave"), QStringLiteral("LastSave"), path);
    ini.UpdateFile();
}

QString CoordinateSystemName(int number)
{
    // The same list the options dialog offers.
    return ReferenceSystemName(number);
}

// The value as the file keeps it: written with four decimals.
double AsWritten(double v)
{
    char text[400];
    const int n = TTextFile::FormatFixed(v, 4, text);
    double back = v;
    std::from_chars(text, text + n, back);
    return back;
}

void ApplyWindow(const T_Map_Header& h)
{
    if (!h.HasWindow || !MapViewport)
        return;
    T_Viewport& v = *MapViewport;
    if (v.Canvas) {
        v.SetNewWindow(h.WindowMinX, h.WindowMinY, h.WindowMaxX, h.WindowMaxY);
        return;
    }
    // Without a drawing surface there is no shape to fit: the window is
    // kept as the file will keep it, when it has an area there (so that
    // writing it and reading it again takes it again).
    const double minx = AsWritten(h.WindowMinX), miny = AsWritten(h.WindowMinY);
    const double maxx = AsWritten(h.WindowMaxX), maxy = AsWritten(h.WindowMaxY);
    if (maxx > minx && maxy > miny)
        v.SetTerrain(minx, miny, maxx, maxy);
}

// After a read: objects on layers the map does not have go to layer 0,
// the records DroppedAfterRead names are dropped.
void TidyReadObjects(T_Map_Document& doc)
{
    std::unordered_set<unsigned> numbers;
    for (const T_Layer* layer : *doc.Layers)
        numbers.insert(layer->Number);
    // One pass over the objects (a million of them lie far apart in
    // memory, so each visit is a fetch from it, asked for ahead); the list
    // is rebuilt only when something is to be dropped.
    constexpr std::ptrdiff_t Ahead = 12;
    const T_Object_List& list = *doc.Objects;
    const auto first = list.begin(), last = list.end();
    unsigned lastKnown = 0;
    bool dropping = false;
    for (auto it = first; it != last; ++it) {
        if (last - it > Ahead) {
            // The object's head, and further in, where a line keeps its
            // vertex list.
            const char* ahead = reinterpret_cast<const char*>(*(it + Ahead));
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 144);
        }
        T_Node* node = *it;
        // Neighbours mostly share a layer: its number is looked up once.
        const unsigned layer = node->LayerNumber;
        if (layer != 0 && layer != lastKnown) {
            if (numbers.count(layer))
                lastKnown = layer;
            else
                node->LayerNumber = 0;
        }
        dropping = dropping || DroppedAfterRead(node);
    }
    if (!dropping)
        return;
    std::vector<T_Node*> empty;
    doc.Objects->TakeOut([](const T_Node* node) { return DroppedAfterRead(node); }, empty, 0);
    for (T_Node* node : empty)
        delete node;
}

} // namespace

bool DroppedAfterRead(const T_Node* node)
{
    if (node->TypeTag() == otLine) {
        if (const auto* line = dynamic_cast<const T_Line*>(node))
            return line->Count() == 0;
    } else if (node->TypeTag() == otText) {
        if (const auto* text = dynamic_cast<const T_Text*>(node))
            return text->Text.isEmpty();
    }
    return false;
}

namespace {

bool IsBlankLine(std::string_view line)
{
    for (const char c : line) {
        if (c != ' ' && c != '\t' && c != '\r')
            return false;
    }
    return true;
}

} // namespace

T_Map_Document::T_Map_Document()
    : Objects(std::make_unique<T_Object_List>())
    , Layers(std::make_unique<T_Layer_List>())
    , Blocks(std::make_unique<T_Block_List>())
    , SymbolTypes(std::make_unique<T_Symbol_Type_List>())
    , LineTypes(std::make_unique<T_Line_Type_List>())
{
}

T_Map_Document::~T_Map_Document() = default;

// ---------------------------------------------------------------- header

bool WriteMapHeader(TTextFile& F)
{
    const int v = MapWriteVersion;
    const T_Viewport* view = MapViewport;
    if (v >= 40) {
        F.WriteBytesLine("[VERSION]");
        F.WriteInt(v);
    }
    F.WriteBytesLine("[PARAMETERS]");
    F.WriteInt(view ? view->Scale : 500);
    F.WriteRealLine(view ? view->minxv : 0);
    F.WriteRealLine(view ? view->minyv : 0);
    F.WriteRealLine(view ? view->maxxv : 0);
    F.WriteRealLine(view ? view->maxyv : 0);
    if (v >= 40) {
        F.WriteRealLine(view ? view->minx : 0);
        F.WriteRealLine(view ? view->miny : 0);
        F.WriteRealLine(view ? view->maxx : 0);
        F.WriteRealLine(view ? view->maxy : 0);
        const auto& dir = DocumentHooks().PointTableDir;
        F.WriteTextLine(dir ? dir() : MapPointTableDir);
    }
    if (v >= 45) {
        F.WriteInt(Cfg.Strefa65);
        F.WriteBytesLine("");
    }
    return !F.Failed();
}

bool ReadMapHeader(TTextFile& F, T_Map_Header& Header)
{
    Header = T_Map_Header{};
    MapReadVersion = 30;
    std::string_view line;
    if (!F.ReadRawLine(line))
        return false;
    if (line == "[VERSION]") {
        long long version = 0;
        if (!F.ReadIntToken(version) || version < 30 || version > INT_MAX)
            return false;
        MapReadVersion = int(version);
        if (!F.SkipPastLine("[PARAMETERS]"))
            return false;
    } else if (line != "[PARAMETERS]" && !F.SkipPastLine("[PARAMETERS]")) {
        return false;
    }
    Header.Version = MapReadVersion;

    long long scale = 0;
    // A scale of 0 or below has no viewport to go with it.
    if (!F.ReadIntLine(scale) || scale <= 0 || scale > INT_MAX)
        return false;
    if (!F.ReadRealLine(Header.minxv) || !F.ReadRealLine(Header.minyv) || !F.ReadRealLine(Header.maxxv)
        || !F.ReadRealLine(Header.maxyv))
        return false;
    Header.Scale = int(scale);

    if (Header.Version >= 40) {
        double w[4];
        for (double& value : w) {
            if (!F.ReadRealLine(value))
                return false;
        }
        if (w[2] > w[0]) {
            Header.HasWindow = true;
            Header.WindowMinX = w[0];
            Header.WindowMinY = w[1];
            Header.WindowMaxX = w[2];
            Header.WindowMaxY = w[3];
        }
        Header.HasPointTableDir = true;
        // The file ending here is cut inside its header.
        if (!F.ReadLine(Header.PointTableDir))
            return false;
    }
    if (Header.Version >= 45) {
        std::string_view system;
        long long n = 0;
        if (!F.ReadRawLine(system))
            return false;
        if (!system.empty() && TTextFile::ToInt(system, n) && n >= INT_MIN && n <= INT_MAX) {
            Header.HasCoordinateSystem = true;
            Header.CoordinateSystem = int(n);
        }
        // From this version on the header has a fixed shape, closed by an
        // empty line: anything else there is a line repeated or lost
        // above it, which has shifted the fields (the extent into the
        // window, a number into the folder) and must not be taken.
        std::string_view empty;
        if (!F.ReadRawLine(empty) || !IsBlankLine(empty))
            return false;
    }
    return true;
}

void ApplyMapHeader(const T_Map_Header& Header)
{
    if (MapViewport) {
        T_Viewport& v = *MapViewport;
        v.minxv = Header.minxv;
        v.minyv = Header.minyv;
        v.maxxv = Header.maxxv;
        v.maxyv = Header.maxyv;
        v.Scale = Header.Scale;
        if (v.Canvas)
            v.Resize();
        ApplyWindow(Header);
    }
    if (Header.HasPointTableDir) {
        MapPointTableDir = Header.PointTableDir;
        if (const auto& h = DocumentHooks().SetPointTableDir)
            h(Header.PointTableDir);
    }
    if (Header.HasCoordinateSystem) {
        const int n = Header.CoordinateSystem;
        if (n == Cfg.Strefa65) {
            HookHintPanelText(QString());
        } else {
            HookHintPanelText(QStringLiteral("Zmieniam ustawienia układu odniesienia z ") + CoordinateSystemName(Cfg.Strefa65)
                              + QStringLiteral(" na ") + CoordinateSystemName(n));
        }
        Cfg.Strefa65 = n;
        if (const auto& h = DocumentHooks().ModifiedPanelText)
            h(CoordinateSystemName(n));
    }
}

bool SerializeMapHeader(TTextFile& F, bool Write)
{
    if (Write)
        return WriteMapHeader(F);
    T_Map_Header header;
    if (!ReadMapHeader(F, header))
        return false;
    ApplyMapHeader(header);
    return true;
}

// ---------------------------------------------------------------- layers

bool LayerHasSelection(const T_Layer& Layer)
{
    if (!MapObjects)
        return false;
    for (const T_Node* node : *MapObjects) {
        if (node->Selected && node->LayerNumber == Layer.Number)
            return true;
    }
    return false;
}

bool SerializeLayers(TTextFile& F, int Mode, QString& LastLine)
{
    if (Mode != 0) {
        F.WriteBytesLine("[LAYERS]");
        if (MapLayers) {
            for (T_Layer* layer : *MapLayers) {
                if (Mode == 2 && !LayerHasSelection(*layer))
                    continue;
                if (!layer->Serialize(F, true))
                    return false;
            }
        }
        return !F.Failed();
    }

    if (!F.SkipPastLine("[LAYERS]") || !MapLayers)
        return false;
    // The file ending before the section does is a cut, not an empty
    // section.
    if (!F.ReadLine(LastLine))
        return false;
    return ReadLayerEntries(F, LastLine);
}

bool ReadLayerEntries(TTextFile& F, QString& line)
{
    while (line == QLatin1String("[Layer]")) {
        auto* layer = new T_Layer(0, QString(), 0, 0, 0, 0, false, nullptr);
        const qint64 zeroed = F.NulBytes();
        if (!layer->Serialize(F, false) || F.NulBytes() > zeroed) {
            // A layer a zeroed part of the file reached is passed over (and
            // counted with that part); any other that cannot be read fails
            // the section.
            delete layer;
            if (F.NulBytes() == zeroed)
                return false;
        } else {
            MapLayers->Add(layer);
        }
        for (;;) {
            if (!F.ReadLine(line))
                return false;
            const T_Header_Line kind = HeaderLineKind(line);
            if (kind == T_Header_Line::Layer)
                break;
            if (F.NulBytes() > 0 && kind > T_Header_Line::Layer) {
                // After a zeroed part the reading goes on where the line
                // says (ReadMapSections).
                F.UnreadLine();
                break;
            }
            if (kind == T_Header_Line::Symbols || kind == T_Header_Line::Blocks)
                break;
        }
    }
    return true;
}

// ---------------------------------------------------------------- objects

T_Node* ReadMapObject(TTextFile& F)
{
    T_Read_Loss loss;
    return ReadMapObject(F, loss);
}

namespace {

// The record's own fields, its type code read: the object, or nullptr.
// Known tells whether a class reads records of the type.
T_Node* ReadRecordFields(TTextFile& F, long long Code, bool& Known)
{
    T_Node* node = Code >= INT_MIN && Code <= INT_MAX ? CreateNodeForRecord(int(Code)) : nullptr;
    Known = node != nullptr;
    if (!node)
        return nullptr;
    bool ok = false;
    try {
        ok = node->Serialize(F, false);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        delete node;
        return nullptr;
    }
    if (node->TypeTag() == otArc) {
        // Arcs do not stay in a map: the record becomes its polyline,
        // which keeps the arc's group and identity. (The tag is asked
        // first: a failed cast costs more than a record's numbers.)
        if (auto* arc = dynamic_cast<T_Arc*>(node)) {
            T_Line* line = arc->ToLine();
            line->GroupIndex = arc->GroupIndex;
            line->NodeID = arc->NodeID;
            line->NodeTime = arc->NodeTime;
            delete arc;
            node = line;
        }
    }
    return node;
}

// Files before version 40 do not frame their records: a line that is no
// type code is only stepped over.
T_Node* ReadUnframedObject(TTextFile& F, T_Read_Loss& Loss)
{
    std::string_view line;
    long long code = 0;
    if (!F.ReadPlainIntLine(code) && (!F.ReadRawLine(line) || !TTextFile::ToInt(line, code)))
        return nullptr;
    bool known = false;
    const qint64 nuls = F.NulBytes();
    T_Node* node = ReadRecordFields(F, code, known);
    if (const qint64 zeroed = F.NulBytes() - nuls; zeroed > 0) {
        // As in a framed record: what a zeroed part left is not taken.
        delete node;
        Loss.Damaged = true;
        Loss.ZeroedRuns.push_back(zeroed);
        return nullptr;
    }
    if (!node && F.AtEnd() && !F.LineTooLong()) {
        // Its fields ran out with the file.
        Loss.Cut = true;
        Loss.CutLine = F.LinesRead();
    } else if (!node) {
        ++Loss.Records;
    }
    return node;
}

} // namespace

T_Node* ReadMapObject(TTextFile& F, T_Read_Loss& Loss)
{
    if (F.AtEnd())
        return nullptr;
    if (MapReadVersion < 40)
        return ReadUnframedObject(F, Loss);

    const long long tildes = F.TildeLines(), quotes = F.BackquoteLines();
    const qint64 nuls = F.NulBytes();
    std::string_view line;
    long long code = 0;
    // Whatever stands where a type code belongs opens a record that is
    // lost; a blank line opens none.
    bool isCode = F.ReadPlainIntLine(code);
    if (!isCode) {
        if (!F.ReadRawLine(line))
            return nullptr;
        isCode = TTextFile::ToInt(line, code);
        if (!isCode && IsBlankLine(line))
            return nullptr;
    }
    T_Node* node = nullptr;
    bool known = false;
    bool ended = false;
    long long skipped = 0;
    if (isCode) {
        F.BeginRecord();
        node = ReadRecordFields(F, code, known);
        ended = F.RecordEndMet();
        skipped = F.RecordLinesSkipped();
        F.EndRecord();
    }
    // The skips inside a record pass over a line or two of an older file;
    // passing over as many lines as a record's common part has after its
    // "`" (whose line was lost, then), they ran into the next record, and
    // past that into one more for every smallest record's lines (a type
    // code, three fields, the common part).
    constexpr long long TrailerLines = 8, LeastRecordLines = 13;
    // (A skip stopped by the record's end stayed in the record.)
    const long long ranInto =
        !ended && skipped >= TrailerLines ? 1 + (skipped - TrailerLines) / LeastRecordLines : 0;
    // Whatever the record gave, the next one starts after its closing line;
    // the lines of a record that failed are never taken for type codes.
    // Its end met inside it was that line already.
    const bool fieldsRead = node && !ended && ranInto == 0;
    if (!ended)
        ended = F.SkipPastLine("~");
    // The file ended inside the record: a record without its closing line
    // may have lost its last fields, and what was written after it is gone.
    const bool cut = !ended && !F.LineTooLong();
    const bool direct = fieldsRead && ended && F.LinesSkipped() == 0;
    // Lines "~" and "`" other than the record's own end and start are
    // those of records it ran into; a text may be one of them, so a record
    // read whole up to its end on the next line is not asked.
    const long long otherEnds = F.TildeLines() - tildes - (ended ? 1 : 0);
    const long long otherStarts = std::max<long long>(0, F.BackquoteLines() - quotes - 1) + ranInto;
    const qint64 zeroed = F.NulBytes() - nuls;
    if (direct && zeroed == 0) {
        // Counted from the "`" without its line end, which may be LF alone.
        const qint64 trailer = F.Position() - F.BackquoteLineEnd() + 1;
        if (trailer > 1 && (Loss.SmallestTrailer == 0 || trailer < Loss.SmallestTrailer))
            Loss.SmallestTrailer = trailer;
        return node;
    }
    if (fieldsRead && ended && zeroed == 0 && otherEnds == 0 && F.LinesSkipped() < TrailerLines) {
        // Lines between the last field and the end, as older files have
        // (a "`" among them too): fewer than the next record would have.
        return node;
    }
    // A record of a type no class reads, framed whole, is no damage.
    const bool whole = ended && zeroed == 0 && otherEnds == 0 && otherStarts == 0;
    if (!(isCode && !known && whole))
        Loss.Damaged = true;
    if (zeroed > 0)
        Loss.ZeroedRuns.push_back(zeroed);
    // The record itself when it failed, ended without its end line or held
    // NUL bytes (a node read then is dropped); the records it ran into. A
    // record the file ends in is said as the cut.
    if (!fieldsRead || !ended || zeroed > 0) {
        delete node;
        node = nullptr;
        if (cut) {
            Loss.Cut = true;
            Loss.CutLine = F.LinesRead();
        } else {
            ++Loss.Records;
        }
    }
    Loss.Records += std::max<long long>(0, otherEnds) + otherStarts;
    return node;
}

namespace {

// The [OBJECTS] section: records up to the end of the file, each appended;
// a record that cannot be read is skipped and counted in Unread. With
// HeaderMet, records read after a zeroed part that may have ended inside
// the header (a block's entity ends as a record does): a line that begins
// a section or an entry of the header ends them, left unread, and
// HeaderMet tells so.
bool ReadObjectsSection(TTextFile& F, T_Object_List& List, T_Read_Loss& Loss, bool* HeaderMet = nullptr)
{
    // The bar follows the bytes read: records differ widely in size, and
    // their count is known only at the end. A stream that cannot tell its
    // size shows only its start and its end.
    const qint64 total = F.BytesLeft();
    TProgressCounter progress{double(total)};
    HookProgressBar(0);
    long long n = 0;
    THugeHeapScope heap;
    while (!F.AtEnd()) {
        if (n % 1024 == 0)
            heap.Grew();
        if (n % 64 == 0 && total > 0)
            progress.Done(double(total - F.BytesLeft()));
        if (HeaderMet) {
            std::string_view line;
            if (F.ReadRawLine(line)) {
                const T_Header_Line kind = HeaderLineKind(line);
                F.UnreadLine();
                if (kind != T_Header_Line::Other && kind != T_Header_Line::RecordEnd) {
                    *HeaderMet = true;
                    break;
                }
            }
        }
        if (T_Node* node = ReadMapObject(F, Loss))
            List.Add(node);
        ++n;
    }
    HookProgressBar(101);
    return !F.LineTooLong();
}

} // namespace

long long T_Read_Loss::Told() const
{
    // Beside the common part a record has at least its type code line and
    // the four lines of a symbol without number, rescale and code, with LF
    // line ends: 2 + 1 + 2 + 1 + 1 bytes. Without a record read whole, the
    // common part's nine lines are taken as a byte and a line end each.
    constexpr qint64 OwnBytes = 7;
    const qint64 least = (SmallestTrailer > 0 ? SmallestTrailer : 18) + OwnBytes;
    long long told = Records;
    // The records wholly inside a zeroed part, and the one it ends in.
    for (const qint64 run : ZeroedRuns)
        told += run / least + 1;
    return told;
}

T_Map_Loss T_Read_Loss::Kind() const
{
    if (!ZeroedRuns.empty())
        return T_Map_Loss::Zeroed;
    return Damaged ? T_Map_Loss::Damaged : T_Map_Loss::Unread;
}

QString UnreadObjectsMessage(long long Count, T_Map_Loss Loss)
{
    // Genitive after "odczytać" and "do".
    const QString objects =
        PolishCount(Count, QStringLiteral("obiektu"), QStringLiteral("obiektów"), QStringLiteral("obiektów"));
    switch (Loss) {
    case T_Map_Loss::Damaged:
        return QStringLiteral("Mapa jest uszkodzona: nie udało się odczytać %1.").arg(objects);
    case T_Map_Loss::Zeroed:
        return QStringLiteral("Mapa jest uszkodzona: część pliku jest wyzerowana, utracono do %1.").arg(objects);
    case T_Map_Loss::Unread:
        break;
    }
    return QStringLiteral("Nie udało się odczytać %1 mapy.").arg(objects);
}

QString MapFilePlace(const QString& FileName, long long Line)
{
    if (FileName.isEmpty())
        return QStringLiteral("Linia %1.").arg(Line);
    return QStringLiteral("Plik: %1, linia %2.").arg(QDir::toNativeSeparators(FileName)).arg(Line);
}

QString MapDamageMessage(const T_Map_Damage& Damage)
{
    if (!Damage.Any())
        return QString();
    const QString file =
        Damage.FileName.isEmpty() ? QString() : QStringLiteral("\nPlik: %1").arg(QDir::toNativeSeparators(Damage.FileName));
    const bool onlyUnread = Damage.Loss == T_Map_Loss::Unread && !Damage.Cut && !Damage.Unended && !Damage.Header.Any()
        && Damage.Controls == 0;
    if (onlyUnread)
        return UnreadObjectsMessage(Damage.UnreadObjects, T_Map_Loss::Unread) + file;

    // Genitive after "odczytać" and "do", accusative after "odczytano" and
    // "pominięto".
    const auto count = [](long long n, const char* one, const char* few, const char* many) {
        return PolishCount(n, QString::fromUtf8(one), QString::fromUtf8(few), QString::fromUtf8(many));
    };
    QStringList parts;
    if (Damage.UnreadObjects > 0) {
        const QString objects = count(Damage.UnreadObjects, "obiektu", "obiektów", "obiektów");
        if (Damage.Loss == T_Map_Loss::Zeroed)
            parts << QStringLiteral("część pliku jest wyzerowana, utracono do %1").arg(objects);
        else
            parts << QStringLiteral("nie udało się odczytać %1").arg(objects);
    }
    if (Damage.Header.Any()) {
        QStringList lost;
        const T_Header_Loss& h = Damage.Header;
        if (h.Layers > 0)
            lost << count(h.Layers, "warstwy", "warstw", "warstw");
        if (h.Blocks > 0)
            lost << count(h.Blocks, "bloku", "bloków", "bloków");
        if (h.Symbols > 0)
            lost << count(h.Symbols, "definicji symbolu", "definicji symboli", "definicji symboli");
        if (h.LineTypes > 0)
            lost << count(h.LineTypes, "typu linii", "typów linii", "typów linii");
        QString list = lost.takeLast();
        if (!lost.isEmpty())
            list = lost.join(QStringLiteral(", ")) + QStringLiteral(" i ") + list;
        parts << QStringLiteral("część nagłówka jest wyzerowana, utracono do %1").arg(list);
    }
    if (Damage.Controls > 0) {
        parts << QStringLiteral("pominięto %1 w tekstach")
                     .arg(count(Damage.Controls, "znak sterujący", "znaki sterujące", "znaków sterujących"));
    }
    if (Damage.Cut) {
        // Nothing counts what was written after the cut.
        parts << QStringLiteral("plik kończy się przedwcześnie w linii %1, wewnątrz obiektu; odczytano %2, "
                                "a wszystko, co zapisano dalej, jest utracone")
                     .arg(Damage.CutLine)
                     .arg(count(Damage.ObjectsRead, "obiekt", "obiekty", "obiektów"));
    } else if (Damage.Unended) {
        parts << QStringLiteral("plik kończy się w linii %1 bez znaku końca linii, więc może być ucięty; odczytano %2")
                     .arg(Damage.UnendedLine)
                     .arg(count(Damage.ObjectsRead, "obiekt", "obiekty", "obiektów"));
    }
    return QStringLiteral("Mapa jest uszkodzona: ") + parts.join(QStringLiteral("; ")) + QLatin1Char('.') + file;
}

void ReportUnreadObjects(const T_Map_Document& Doc)
{
    T_Map_Damage damage = Doc.Damage;
    damage.UnreadObjects = Doc.UnreadObjects;
    damage.Loss = Doc.Loss;
    if (const QString text = MapDamageMessage(damage); !text.isEmpty())
        Prompt().Message(text, UserPrompt::Kind::Warning);
}

bool T_Object_List::Serialize(TTextFile& F, int Mode)
{
    T_Progress progress;
    if (Mode == 0) {
        T_Read_Loss loss;
        return ReadObjectsSection(F, *this, loss);
    }

    F.WriteBytesLine("[OBJECTS]");
    if (Mode == 2) {
        for (T_Node* node : List) {
            if (node->Selected && !node->Serialize(F, true))
                return false;
        }
        return !F.Failed();
    }
    progress.Set(10);
    const std::size_t count = List.size();
    for (std::size_t i = 0; i < count; ++i) {
        T_Node* node = List[i];
        if (IsRasterOrOle(node))
            continue;
        progress.Set(int(double(i) / double(count) * 100));
        if (!node->Serialize(F, true)) {
            progress.Set(101);
            return false;
        }
    }
    for (T_Node* node : List) {
        if (IsRasterOrOle(node) && !node->Serialize(F, true)) {
            progress.Set(101);
            return false;
        }
    }
    progress.Set(101);
    return !F.Failed();
}

bool T_Object_List::SerializeSave(TTextFile& F, double minx, double miny, double maxx, double maxy)
{
    F.WriteBytesLine("[OBJECTS]");
    for (T_Node* node : List)
        node->SerializeCut(F, minx, miny, maxx, maxy);
    return !F.Failed();
}

// ---------------------------------------------------------------- reading

bool ReadMapFile(const QString& FileName, T_Map_Document& Doc)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Nie można otworzyć pliku %1").arg(QDir::toNativeSeparators(FileName)));
        return false;
    }
    Doc.Damage.FileName = FileName;
    return ReadMapStream(file, Doc);
}

namespace {

// The parts of a map file after its [PARAMETERS], in their order.
enum class T_Section { Layers, Blocks, Symbols, LineTypes, Objects };

T_Section SectionOf(T_Header_Line Kind)
{
    switch (Kind) {
    case T_Header_Line::Blocks:
    case T_Header_Line::Block:
        return T_Section::Blocks;
    case T_Header_Line::Symbols:
    case T_Header_Line::Symbol:
        return T_Section::Symbols;
    case T_Header_Line::Lines:
    case T_Header_Line::Line:
        return T_Section::LineTypes;
    case T_Header_Line::Objects:
    case T_Header_Line::RecordEnd:
        return T_Section::Objects;
    default:
        return T_Section::Layers;
    }
}

// A line that begins an entry (or ends a record, after which the next one
// begins): the entries before it in its section may lie in a zeroed part.
bool IsEntryLine(T_Header_Line Kind)
{
    return Kind == T_Header_Line::Layer || Kind == T_Header_Line::Block || Kind == T_Header_Line::Symbol
        || Kind == T_Header_Line::Line || Kind == T_Header_Line::RecordEnd;
}

// After a zeroed part: the next line that begins a section or an entry of
// one at or after the section At, or ends an object record. An entry's line
// is left for its section's reader; a section's tag and a record's end are
// taken. Other at the end of the file.
T_Header_Line ResumeAfterZeroes(TTextFile& F, T_Section At)
{
    std::string_view line;
    while (F.ReadRawLine(line)) {
        const T_Header_Line kind = HeaderLineKind(line);
        if (kind == T_Header_Line::Other || kind == T_Header_Line::Layers || SectionOf(kind) < At)
            continue;
        if (kind == T_Header_Line::Layer && At != T_Section::Layers)
            continue;
        if (kind == T_Header_Line::Layer || kind == T_Header_Line::Block || kind == T_Header_Line::Symbol
            || kind == T_Header_Line::Line)
            F.UnreadLine();
        return kind;
    }
    return T_Header_Line::Other;
}

// The fewest bytes an entry of the section takes (its tag line, and a byte
// and a line end for each of its lines): "[Layer]" and 13 lines (5 before
// version 40, 7 up to 45); "[Block]" and six; "[Symbol]", three texts,
// "True" or "False" and a width; "[Line]" and three.
qint64 LeastEntryBytes(T_Section Section, int Version)
{
    switch (Section) {
    case T_Section::Layers:
        return Version >= 50 ? 35 : Version >= 40 ? 23 : 19;
    case T_Section::Blocks:
        return 18;
    case T_Section::Symbols:
        return 19;
    case T_Section::LineTypes:
        return 11;
    case T_Section::Objects:
        break;
    }
    return 1;
}

// Reads the layers, blocks, symbol and line types and the objects; the
// message of the section that failed, or nullptr. A line too long to be
// read fails the section it is in, whatever the section's reader made of
// the failed read.
//
// In a valid file each section ends at the next one's tag. A zeroed part
// of the file may take tags and entries of several sections: the reader
// that met it goes on to the next entry of its own section, and at the
// first line of a later section or entry the reading goes on there
// (ResumeAfterZeroes). Every section the zeroed part reached, the one it
// began in, those it took whole and the one whose entries it ended among,
// is told as having lost as many entries as the zeroed bytes can have
// held (T_Header_Loss), the objects among them (T_Read_Loss).
const char* ReadMapSections(TTextFile& F, T_Map_Document& Doc)
{
    T_Header_Loss& header = Doc.Damage.Header;
    const int version = Doc.Header.Version;
    T_Read_Loss loss;
    // The entries wholly inside the zeroed bytes and the one they end in;
    // where an entry was being read, that one too and the one its reading
    // can have run into (the zeroed part took line ends with it, and the
    // entry's fields ran on over that many lines more).
    const auto lostTo = [&](T_Section section, qint64 zeroed, bool begun) {
        const long long entries = zeroed / LeastEntryBytes(section, version) + (begun ? 2 : 1);
        switch (section) {
        case T_Section::Layers:
            header.Layers += entries;
            break;
        case T_Section::Blocks:
            header.Blocks += entries;
            break;
        case T_Section::Symbols:
            header.Symbols += entries;
            break;
        case T_Section::LineTypes:
            header.LineTypes += entries;
            break;
        case T_Section::Objects:
            break;
        }
    };
    const auto messageOf = [](T_Section section) {
        switch (section) {
        case T_Section::Layers:
            return MapLayersError;
        case T_Section::Symbols:
            return MapSymbolsError;
        case T_Section::LineTypes:
            return MapLinesError;
        case T_Section::Blocks:
        case T_Section::Objects:
            break;
        }
        return MapObjectsError;
    };

    T_Section at = T_Section::Layers;
    qint64 zeroes = F.NulBytes();
    // A section whose reader stopped at the file's last line, without a
    // line end and no tag: the file was cut in that section (a tag cut
    // short, a field) and ends there.
    const auto cutShort = [&F] { return F.LineUnended() && HeaderLineKind(F.UnendedLine()) == T_Header_Line::Other; };
    QString last;
    if (!SerializeLayers(F, 0, last) || F.LineTooLong() || cutShort())
        return MapLayersError;
    // Where the reading goes next: without damage, the blocks after
    // "[BLOCKS]" and the symbol types after anything else, as always.
    T_Header_Line next = last == QLatin1String("[BLOCKS]") ? T_Header_Line::Blocks : T_Header_Line::Symbols;
    for (;;) {
        // Zeroed bytes that reached the objects: the records they can have
        // held.
        qint64 objectsZeroed = 0;
        if (F.NulBytes() > 0) {
            // A zeroed part was met (now or before): the line the reader
            // stopped at, or the next such line, says where to go on.
            next = ResumeAfterZeroes(F, at);
            if (next == T_Header_Line::Other) {
                // The file ends inside the header, in a zeroed part.
                return messageOf(at);
            }
            if (const qint64 zeroed = F.NulBytes() - zeroes; zeroed > 0) {
                const T_Section to = SectionOf(next);
                for (int s = int(at); s < int(to); ++s)
                    lostTo(T_Section(s), zeroed, s == int(at));
                if (IsEntryLine(next))
                    lostTo(to, zeroed, to == at);
                if (next == T_Header_Line::RecordEnd)
                    objectsZeroed = zeroed;
            }
            zeroes = F.NulBytes();
        }
        const T_Section from = at;
        at = SectionOf(next);
        if (at == T_Section::Objects) {
            if (next != T_Header_Line::RecordEnd) {
                if (!ReadObjectsSection(F, *Doc.Objects, loss))
                    return MapObjectsError;
                break;
            }
            // The records after a record's end where a zeroed part ended
            // are the map's, unless a line of the header comes after them:
            // then they were the entities of a block, lost with it, and
            // the header goes on there.
            T_Read_Loss records = loss;
            if (objectsZeroed > 0)
                records.ZeroedRuns.push_back(objectsZeroed);
            bool headerMet = false;
            if (!ReadObjectsSection(F, *Doc.Objects, records, &headerMet))
                return MapObjectsError;
            if (!headerMet) {
                loss = records;
                break;
            }
            Doc.Objects->RemoveList();
            at = from;
            continue;
        }
        bool read = false;
        if (next == T_Header_Line::Layer) {
            read = F.ReadLine(last) && ReadLayerEntries(F, last);
        } else if (at == T_Section::Blocks) {
            read = MapBlocks->Serialize(F, 0);
        } else if (at == T_Section::Symbols) {
            read = SymbolTypes->Serialize(F, false);
        } else {
            read = LineTypes->Serialize(F, false);
        }
        if (!read || F.LineTooLong() || cutShort())
            return messageOf(at);
        if (F.NulBytes() == 0) {
            next = at == T_Section::Blocks    ? T_Header_Line::Symbols
                : at == T_Section::Symbols ? T_Header_Line::Lines
                                           : T_Header_Line::Objects;
        }
    }
    Doc.UnreadObjects = loss.Told();
    Doc.Loss = loss.Kind();
    Doc.Damage.Cut = loss.Cut;
    Doc.Damage.CutLine = loss.CutLine;
    Doc.Damage.ObjectsRead = Doc.Objects->Count();
    return nullptr;
}

} // namespace

bool ReadMapStream(QIODevice& Device, T_Map_Document& Doc)
{
    DotSeparatorScope dot;
    TTextFile F(&Device);
    F.PassOverControls(true);
    const int oldVersion = MapReadVersion;
    const bool oldModified = MapModified;
    const int oldScale = MapViewport ? MapViewport->Scale : 500;
    const char* failure = MapHeaderError;
    {
        T_Reading_Lists reading(Doc);
        try {
            if (ReadMapHeader(F, Doc.Header) && !F.LineTooLong()) {
                // The catalogue tables are chosen by the scale just read.
                if (MapViewport)
                    MapViewport->Scale = Doc.Header.Scale;
                failure = ReadMapSections(F, Doc);
            }
        } catch (const std::exception&) {
            // Out of memory on a file too large for the machine: the
            // section's message, and the open map stays.
        }
    }
    MapModified = oldModified;
    if (MapViewport)
        MapViewport->Scale = oldScale;
    Doc.Damage.Controls = F.ControlsPassedOver();
    Doc.Damage.UnreadObjects = Doc.UnreadObjects;
    Doc.Damage.Loss = Doc.Loss;
    if (failure) {
        HookProgressBar(101);
        MapReadVersion = oldVersion;
        // A zeroed part is where the damage is, not the line the reading
        // ran on to looking past it.
        const long long line = F.FirstZeroedLine() > 0 ? F.FirstZeroedLine() : F.LinesRead();
        ShowError(Text(failure) + QLatin1Char('\n') + MapFilePlace(Doc.Damage.FileName, std::max<long long>(1, line)));
        return false;
    }
    // Every line of a map ends with its line end, the last one too: a file
    // whose last line has none was cut there, perhaps just after a
    // record's end, and what followed cannot be told.
    if (!Doc.Damage.Cut && LineCutAtEnd(F, F.UnendedLine())) {
        Doc.Damage.Unended = true;
        Doc.Damage.UnendedLine = F.LinesRead();
    }
    return true;
}

void InstallMapDocument(T_Map_Document& Doc)
{
    TidyReadObjects(Doc);
    // The undo steps belong to the map being replaced.
    if (UndoList)
        UndoList->Clear();
    SwapGlobal(MapObjects, Doc.Objects);
    SwapGlobal(MapLayers, Doc.Layers);
    SwapGlobal(MapBlocks, Doc.Blocks);
    SwapGlobal(SymbolTypes, Doc.SymbolTypes);
    SwapGlobal(LineTypes, Doc.LineTypes);
    // Symbols must not keep links to the blocks freed with Doc.
    RelinkBlocks = true;
    ApplyMapHeader(Doc.Header);
}

bool LoadMapFile(const QString& FileName)
{
    // Reading is most of the work; checking what was read against the
    // layers and installing it the rest.
    TProgressStep whole(0, 100);
    T_Map_Document doc;
    bool read = false;
    {
        TProgressStep reading(0, 90);
        read = ReadMapFile(FileName, doc);
    }
    if (!read)
        return false;
    // A save that was killed left its temporary beside the map, as large as
    // the map; the next save would take it, but that may never come.
    AtomicFile::RemoveLeftovers(FileName);
    // Said before the map is shown: a map that lost records must not look
    // whole.
    ReportUnreadObjects(doc);
    const bool modified = MapModified;
    InstallMapDocument(doc);
    MapModified = modified;
    return true;
}

// ---------------------------------------------------------------- writing

bool WriteWholeMap(QIODevice* Device)
{
    try {
        TTextFile F(Device, 1 << 18);
        return WriteMapSections(F, 1, 1, 1) && F.Flush();
    } catch (const std::exception&) {
        return false;
    }
}

bool WriteMapSections(TTextFile& F, int LayerMode, int BlockMode, int ObjectMode)
{
    if (!WriteMapHeader(F) || !WriteLayersSection(F, LayerMode) || !WriteCatalogues(F, BlockMode))
        return false;
    if (MapObjects)
        return MapObjects->Serialize(F, ObjectMode);
    F.WriteBytesLine("[OBJECTS]");
    return !F.Failed();
}

bool SaveMapFile(const QString& FileName, int Version)
{
    MapWriteVersion = Version;
    AtomicFile out(FileName);
    // A read-only map file is refused here, for root too.
    if (Injected(T_Save_Step::CreateFile) || !out.Open()) {
        ShowError(Text(CreateError));
        const QString copy = WriteEmergencyCopy(FileName);
        MapWriteVersion = Version;
        if (!copy.isEmpty())
            ShowMessage(Text(EmergencyInfo) + QDir::toNativeSeparators(copy));
        return false;
    }
    bool ok = WriteWholeMap(out.Device());
    ok = out.Finish() && ok && !Injected(T_Save_Step::WriteData);
    if (!ok) {
        out.Discard();
        ShowError(Text(MapWriteError));
        return false;
    }

    T_Backups backups(QFileInfo(FileName).absoluteFilePath(), out.Target());
    if (!backups.Make() && !Prompt().AskYesNo(Text(BackupQuestion))) {
        out.Discard();
        return false;
    }
    if (Injected(T_Save_Step::ReplaceFile) || !out.Replace()) {
        backups.Undo();
        out.Discard();
        ShowError(Text(MapWriteError));
        return false;
    }
    backups.Commit();

    RememberLastSave(QFileInfo(FileName).absoluteFilePath());
    if (const auto& views = DocumentHooks().SavePrintViews) {
        try {
            views(ReportFilePath(QStringLiteral("widoki.txt"), FileName));
        } catch (...) {
        }
    }
    return true;
}

bool SaveMapWindow(const QString& FileName, int Version, double minx, double miny, double maxx, double maxy)
{
    MapWriteVersion = Version;
    AtomicFile out(FileName);
    if (Injected(T_Save_Step::CreateFile) || !out.Open()) {
        ShowError(Text(MapWriteError));
        return false;
    }
    bool ok = false;
    try {
        TTextFile F(out.Device(), 1 << 18);
        ok = WriteMapHeader(F) && WriteLayersSection(F, 1) && WriteCatalogues(F, 1)
            && (MapObjects ? MapObjects->SerializeSave(F, minx, miny, maxx, maxy) : F.WriteBytesLine("[OBJECTS]"))
            && F.Flush();
    } catch (const EAbort&) {
        // A record that cannot be written abandons the command silently.
        return false;
    } catch (const std::exception&) {
        ok = false;
    }
    ok = out.Finish() && ok && !Injected(T_Save_Step::WriteData) && !Injected(T_Save_Step::ReplaceFile)
        && out.Replace();
    if (!ok) {
        out.Discard();
        ShowError(Text(MapWriteError));
        return false;
    }
    return true;
}
