#include "document/io/MapInsert.h"

#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/io/Storage.h"
#include "document/objects/TBlocks.h"
#include "document/io/TextFile.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tltlist.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "platform/AtomicFile.h"
#include "platform/DecimalSeparator.h"
#include "platform/UserPrompt.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QSet>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <exception>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

QStringList& ClipboardFiles()
{
    static QStringList files;
    return files;
}

void ShowFailure(const char* utf8)
{
    ShowError(QString::fromUtf8(utf8));
}

// A file that is refused before anything of it is merged: said in Refused
// when the caller takes it there, else in a box.
void Refuse(QString* Refused, const QString& Text)
{
    if (Refused)
        *Refused = Text;
    else
        ShowError(Text);
}

// Opens FileName for reading when it is a regular file. A FIFO would block
// the window until some writer came, a device might never end: neither is
// opened for reading (the check on the open descriptor also catches a file
// swapped for one after the first look).
bool OpenRegularFile(QFile& File, const QString& FileName)
{
    const QByteArray name = QFile::encodeName(FileName);
    struct stat st {};
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0
        || !File.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}


// Restores the version of the open map once the inserted file is read.
struct ReadVersionScope {
    int saved = MapReadVersion;
    ~ReadVersionScope() { MapReadVersion = saved; }
};

void ClearPasteNumbers()
{
    if (!MapLayers)
        return;
    for (T_Layer* layer : *MapLayers)
        layer->PasteNumber = 0;
}

T_Layer* SameLayer(const T_Layer& read)
{
    for (T_Layer* layer : *MapLayers) {
        if (layer != &read && layer->Name == read.Name && layer->SubLayer == read.SubLayer)
            return layer;
    }
    return nullptr;
}

// The number for a layer added after the highest number n: n + 1, or,
// when n is the largest number there is, the lowest one no layer has
// (layer 0 stays the default layer's).
unsigned NextLayerNumber(unsigned n)
{
    if (n < UINT_MAX)
        return n + 1;
    std::unordered_map<unsigned, bool> taken;
    for (const T_Layer* layer : *MapLayers)
        taken[layer->Number] = true;
    unsigned free = 1;
    while (taken.count(free))
        ++free;
    return free;
}

// The file's objects appended to the map: layers mapped, selection moved
// to them, clashing groups renumbered.
void PlaceInsertedObjects(std::size_t oldCount, const std::vector<T_Node*>& added,
                          const std::unordered_map<unsigned, T_Layer*>& layerOf, unsigned target)
{
    // One pass over the objects that were there: the groups they use, and
    // their selection cleared (without redrawing).
    std::unordered_set<int> used;
    std::size_t i = 0;
    for (T_Node* node : *MapObjects) {
        if (i++ >= oldCount)
            break;
        node->Selected = false;
        used.insert(node->GroupIndex);
    }
    std::unordered_set<int> clashing;
    for (T_Node* node : added) {
        if (node->GroupIndex != 0 && used.count(node->GroupIndex))
            clashing.insert(node->GroupIndex);
    }
    // The inserted groups that keep their numbers are taken as well.
    for (T_Node* node : added)
        used.insert(node->GroupIndex);
    std::unordered_map<int, int> renumbered;
    for (T_Node* node : added) {
        node->Selected = true;
        if (node->LayerNumber != 0) {
            const auto it = layerOf.find(node->LayerNumber);
            if (it != layerOf.end()) {
                node->LayerNumber = it->second->Number;
                it->second->Used = true;
            } else {
                // A layer the file does not describe: not some unrelated
                // layer of the open map that happens to bear its number.
                node->LayerNumber = target;
            }
        } else {
            node->LayerNumber = target;
        }
        const int g = node->GroupIndex;
        if (g == 0 || !clashing.count(g))
            continue;
        auto it = renumbered.find(g);
        if (it == renumbered.end()) {
            const int fresh = T_Node::NewGroupIndex(used);
            if (fresh == 0)
                continue;
            MapObjects->NoteGroup(fresh);
            it = renumbered.emplace(g, fresh).first;
        }
        node->GroupIndex = it->second;
    }
}

bool MergeMapStream(TTextFile& F, bool Freeze, const QString& Prefix, QString* Refused)
{
    const auto noMap = [&] { Refuse(Refused, QString::fromUtf8(MapHeaderError)); };
    // Texts as an open reads them.
    F.PassOverControls(true);
    // A file that is empty, has no version a map can have or no layer
    // section is no map: nothing of it is merged.
    std::string_view first;
    if (!F.ReadRawLine(first)) {
        noMap();
        return false;
    }
    MapReadVersion = 30;
    const bool atLayers = first == "[LAYERS]";
    if (first == "[VERSION]") {
        long long version = 0;
        if (!F.ReadIntToken(version) || version < 30 || version > INT_MAX) {
            noMap();
            return false;
        }
        MapReadVersion = int(version);
    }
    // The inserted map's parameters are not taken over.
    if (!atLayers && !F.SkipPastLine("[LAYERS]")) {
        noMap();
        return false;
    }

    unsigned n = 0;
    for (const T_Layer* layer : *MapLayers)
        n = std::max(n, layer->Number);
    unsigned target = 0;
    if (!Prefix.isEmpty()) {
        target = NextLayerNumber(n);
        n = std::max(n, target);
        MapLayers->Add(new T_Layer(target, Prefix + QLatin1Char('0'), 0, 0, 1.3, 0, false, nullptr));
    }

    // The file's layer numbers and the open map's layers they land on.
    std::unordered_map<unsigned, T_Layer*> layerOf;
    QString line;
    F.ReadText(line);
    while (line == QLatin1String("[Layer]")) {
        auto layer = std::make_unique<T_Layer>(0, QString(), 0, 0, 0, 0, false, nullptr);
        const bool needed = layer->SerializeCut(F, false);
        const unsigned fileNumber = layer->Number;
        const bool readable = needed || layer->PasteNumber != 0;
        if (readable && (needed || !Prefix.isEmpty())) {
            layer->Number = NextLayerNumber(n);
            n = std::max(n, layer->Number);
            if (Freeze)
                layer->Freezed = true;
            layer->Name = Prefix + layer->Name;
            layerOf[fileNumber] = layer.get();
            MapLayers->Add(layer.release());
        } else if (readable) {
            if (T_Layer* existing = SameLayer(*layer))
                layerOf[fileNumber] = existing;
        }
        for (;;) {
            if (!F.ReadLine(line))
                return false;
            if (line == QLatin1String("[SYMBOLS]") || line == QLatin1String("[BLOCKS]")
                || line == QLatin1String("[Layer]"))
                break;
        }
    }

    if (line == QLatin1String("[BLOCKS]") && !MapBlocks->SerializeCut(F, 0)) {
        ShowFailure(MapObjectsError);
        return false;
    }
    if (!SymbolTypes->SerializeCut(F, false)) {
        ShowFailure(MapSymbolsError);
        return false;
    }
    if (!LineTypes->SerializeCut(F, false)) {
        ShowFailure(MapLinesError);
        return false;
    }

    const std::size_t oldCount = std::size_t(MapObjects->Count());
    std::vector<T_Node*> added;
    // Counted as a whole map's open counts them, and said once the objects
    // that were read are in place.
    T_Read_Loss loss;
    const auto sayLoss = [&loss, &F, &added] {
        T_Map_Damage damage;
        damage.UnreadObjects = loss.Told();
        damage.Loss = loss.Kind();
        damage.Cut = loss.Cut;
        damage.CutLine = loss.CutLine;
        damage.ObjectsRead = qint64(added.size());
        damage.Controls = F.ControlsPassedOver();
        if (const QString text = MapDamageMessage(damage); !text.isEmpty())
            Prompt().Message(text, UserPrompt::Kind::Warning);
    };
    try {
        while (!F.AtEnd()) {
            T_Node* node = ReadMapObject(F, loss);
            if (!node)
                continue;
            if (DroppedAfterRead(node)) {
                delete node;
                continue;
            }
            MapObjects->Add(node);
            added.push_back(node);
        }
    } catch (const std::exception&) {
        PlaceInsertedObjects(oldCount, added, layerOf, target);
        ShowFailure(MapObjectsError);
        return false;
    }
    PlaceInsertedObjects(oldCount, added, layerOf, target);
    sayLoss();
    return true;
}

// Writes what a copy needs: the layers holding a selected object, the
// blocks selected symbols use (All: every layer and block), all catalogue
// types, and the selected objects (All: every object).
bool WriteCopy(TTextFile& F, bool All)
{
    if (All)
        return WriteMapSections(F, 1, 1, 1);
    // The layers and block names in use are gathered in one pass: asking
    // for each layer and block whether a selected object uses it would
    // visit the whole map every time.
    std::unordered_map<unsigned, bool> layers;
    QSet<QString> codes;
    for (const T_Node* node : *MapObjects) {
        if (!node->Selected)
            continue;
        layers[node->LayerNumber] = true;
        if (const QString* code = node->SymbolCode())
            codes.insert(*code);
    }
    if (!WriteMapHeader(F))
        return false;
    F.WriteBytesLine("[LAYERS]");
    for (T_Layer* layer : *MapLayers) {
        if (layers.count(layer->Number) && !layer->Serialize(F, true))
            return false;
    }
    F.WriteBytesLine("[BLOCKS]");
    for (T_Block* block : *MapBlocks) {
        if (codes.contains(block->Name) && !block->Serialize(F, 2))
            return false;
    }
    if (!SymbolTypes->Serialize(F, true) || !LineTypes->Serialize(F, true))
        return false;
    return MapObjects->Serialize(F, 2);
}

} // namespace

bool InsertMapFile(const QString& FileName, bool Freeze, const QString& Prefix, QString* Refused)
{
    QFile file;
    if (!OpenRegularFile(file, FileName)) {
        Refuse(Refused, QStringLiteral("Nie można otworzyć pliku %1").arg(QDir::toNativeSeparators(FileName)));
        return false;
    }
    QString noMap;
    const bool ok = InsertMapStream(file, Freeze, Prefix, Refused ? &noMap : nullptr);
    file.close();
    if (!noMap.isEmpty())
        *Refused = QDir::toNativeSeparators(FileName) + QStringLiteral(": ") + noMap;
    return ok;
}

bool InsertMapStream(QIODevice& Device, bool Freeze, const QString& Prefix, QString* Refused)
{
    if (!MapObjects || !MapLayers || !MapBlocks || !SymbolTypes || !LineTypes)
        return false;
    DotSeparatorScope dot;
    ReadVersionScope version;
    bool ok = false;
    try {
        TTextFile F(&Device);
        ok = MergeMapStream(F, Freeze, Prefix, Refused);
    } catch (const std::exception&) {
        ShowFailure(MapLayersError);
        ok = false;
    }
    ClearPasteNumbers();
    return ok;
}

bool CopyMapObjects(const QString& FileName0, bool All)
{
    if (!MapObjects || !MapLayers || !MapBlocks || !SymbolTypes || !LineTypes)
        return false;
    if (ClipboardObjects)
        ClipboardObjects->RemoveList();
    const bool temporary = FileName0.isEmpty();
    QString fileName = FileName0;
    if (SaveFaultForTests && SaveFaultForTests(T_Save_Step::CreateFile))
        return false;
    if (temporary) {
        fileName = TempBitmapFileName();
        ClipboardFiles().append(fileName);
    }
    bool ok = false;
    try {
        AtomicFile file(fileName);
        if (!file.Open())
            return false;
        DotSeparatorScope dot;
        MapWriteVersion = MapFileVersion;
        {
            TTextFile F(file.Device(), 1 << 18);
            ok = WriteCopy(F, All) && F.Flush();
        }
        ok = ok && file.Commit();
        if (!ok)
            ShowFailure(MapWriteError);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        if (temporary)
            QFile::remove(fileName);
        return false;
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(fileName);
    return true;
}

bool CutMapObjects()
{
    if (!CopyMapObjects(QString(), false))
        return false;
    MapObjects->RemoveSelectedNode();
    return true;
}

void PasteMapObjects()
{
    if (!MapObjects || !UndoList)
        return;
    // A map file pasted by its name brings its layers and blocks with it;
    // they go with the paste's undo.
    TUndoWhole whole;
    MapObjects->UnselectAll();
    if (const auto& h = DocumentHooks().SthSelected)
        h(false);
    UndoList->BeginUndo();
    GroupOffset = int(QRandomGenerator::global()->bounded(1000));
    if (ClipboardObjects) {
        // Every group of the clipboard becomes a group of its own that no
        // object of the map has: an offset alone may land on one in use,
        // and the pointer would then take both groups as one.
        std::unordered_set<int>& used = MapObjects->GroupsInUse();
        std::unordered_map<int, int> renumbered;
        for (T_Node* node : *ClipboardObjects) {
            T_Node* copy = node->Duplicate();
            if (!copy)
                continue;
            if (copy->GroupIndex != 0) {
                auto it = renumbered.find(node->GroupIndex);
                if (it == renumbered.end())
                    it = renumbered.emplace(node->GroupIndex, T_Node::NewGroupIndex(used)).first;
                copy->GroupIndex = it->second;
            }
            copy->Selected = true;
            if (!LayerByNumber(copy->LayerNumber))
                copy->LayerNumber = ActiveLayer;
            DrawOnScreen(*copy, false);
            MapObjects->Add(copy);
        }
    }
    if ((!ClipboardObjects || ClipboardObjects->Count() == 0)
        && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        try {
            const QString path = QGuiApplication::clipboard()->text();
            if (!path.isEmpty() && QFileInfo(path).isFile())
                InsertMapFile(path, false, QString());
        } catch (...) {
        }
    }
    UndoList->EndUndo();
}

void RemoveClipboardFiles()
{
    for (const QString& path : ClipboardFiles())
        QFile::remove(path);
    ClipboardFiles().clear();
}
