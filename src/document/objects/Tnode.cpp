#include "document/objects/Tnode.h"

#include "document/DocumentHooks.h"
#include "document/objects/DxfContext.h"
#include "document/Globals.h"
#include "document/io/TextFile.h"
#include "document/Utils.h"
#include "platform/Cp1250.h"
#include "platform/DecimalSeparator.h"
#include "document/Tlayer.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "formats/core/AciColors.h"
#include "formats/core/AppendFixed.h"

#include <QDateTime>
#include <charconv>
#include <climits>
#include <chrono>
#include <cstring>
#include <cmath>
#include <map>
#include <random>
#include <vector>
#include <algorithm>

namespace {

std::mt19937& Generator()
{
    static std::mt19937 gen(static_cast<std::mt19937::result_type>(
        std::chrono::system_clock::now().time_since_epoch().count()));
    return gen;
}

std::map<int, T_Node_Maker>& Makers()
{
    static std::map<int, T_Node_Maker> makers;
    return makers;
}

bool g_drawingSelection = false;
// Objects made for a record to be read take no time stamp or identity.
bool g_unstamped = false;

// ParseReal of a record's time stamp. The objects of a map made or imported
// together share their stamp, and its twenty digits take long to convert,
// so the last stamp's conversion is kept for the next record (the value
// depends on the bytes alone).
double ParseTimeStamp(std::string_view Text)
{
    struct Last {
        char bytes[32];
        std::size_t size = sizeof bytes + 1;
        double value = 0;
    };
    static thread_local Last last;
    if (Text.size() == last.size && std::memcmp(Text.data(), last.bytes, Text.size()) == 0)
        return last.value;
    const double value = ParseReal(Text);
    if (Text.size() <= sizeof last.bytes) {
        std::memcpy(last.bytes, Text.data(), Text.size());
        last.size = Text.size();
        last.value = value;
    }
    return value;
}

} // namespace

int RandomNodeID()
{
    return std::uniform_int_distribution<int>(0, 2147483646)(Generator());
}

double CurrentNodeTime()
{
    // Local wall-clock time, as the stamp has always been written. Asking
    // for the local time zone costs microseconds, and every new object (a
    // million on an import) takes a stamp, so the offset is looked up again
    // only after a minute.
    using namespace std::chrono;
    static qint64 offsetMs = 0;
    static qint64 offsetCheckedMs = 0;
    static bool offsetKnown = false;
    const qint64 utcMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    if (!offsetKnown || utcMs - offsetCheckedMs > 60000 || utcMs < offsetCheckedMs) {
        offsetKnown = true;
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc()) * 1000;
        offsetCheckedMs = utcMs;
    }
    constexpr double DaysFrom1899To1970 = 25569.0;
    return DaysFrom1899To1970 + double(utcMs + offsetMs) / 86400000.0;
}

void RegisterNodeMaker(int TypeTag, T_Node_Maker Maker)
{
    Makers()[TypeTag] = std::move(Maker);
}

T_Node* CreateNodeByTag(int TypeTag)
{
    const auto it = Makers().find(TypeTag);
    if (it == Makers().end() || !it->second)
        return nullptr;
    return it->second();
}

T_Node* CreateNodeForRecord(int TypeTag)
{
    struct Unstamped {
        Unstamped() { g_unstamped = true; }
        ~Unstamped() { g_unstamped = false; }
    } unstamped;
    return CreateNodeByTag(TypeTag);
}

T_Node::T_Node(double X0, double Y0, unsigned LayerNumber0, TColor Color0)
    : X(X0)
    , Y(Y0)
    , NodeTime(g_unstamped ? 0 : CurrentNodeTime())
    , PColor(Color0)
    , LayerNumber(LayerNumber0)
    , NodeID(g_unstamped ? 0 : RandomNodeID())
{
}

T_Node::~T_Node() = default;

void T_Node::DrawNodes(T_Viewport& Viewport)
{
    if (!Showed() || !Viewport.Canvas)
        return;
    const int col = Viewport.t2vy(Y);
    const int row = Viewport.t2vx(X);
    Viewport.Canvas->Rectangle(col - 2, row - 2, col + 2, row + 2);
}

bool T_Node::Selection(T_Viewport&, int, int)
{
    return false;
}

bool T_Node::Serialize(TTextFile& F, bool Write)
{
    if (Write) {
        const int v = MapWriteVersion;
        if (v >= 40)
            F.WriteBytesLine("`");
        F.WriteRealLine(X);
        F.WriteRealLine(Y);
        F.WriteInt(LayerNumber);
        F.WriteInt(static_cast<std::int32_t>(PColor));
        if (v >= 40)
            F.WriteInt(GroupIndex);
        if (v >= 45) {
            F.WriteInt(NodeID);
            // In the separator of the user, not the file's '.'.
            char time[400];
            const int n = TTextFile::FormatFixed(NodeTime, 15, time);
            const QChar sep = GetDecimalSeparator();
            if (char* dot = static_cast<char*>(std::memchr(time, '.', std::size_t(n))); dot && sep != QLatin1Char('.'))
                F.WriteLine(QString::fromLatin1(time, n).replace(QLatin1Char('.'), sep));
            else
                F.WriteBytesLine(std::string_view(time, std::size_t(n)));
        }
        if (v >= 40)
            F.WriteBytesLine("~");
        return !F.Failed();
    }

    const int v = MapReadVersion;
    if (v >= 40 && !F.SkipPastLine("`"))
        return false;
    double x = 0, y = 0;
    long long layer = 0, color = 0, group = 0;
    // Layer numbers and colours are written unsigned and signed, so both
    // readings of 32 bits are taken.
    if (!F.ReadRealLine(x) || !F.ReadRealLine(y) || !F.ReadIntLine(layer) || !F.ReadIntLine(color)
        || layer < INT_MIN || layer > qint64(UINT_MAX) || color < INT_MIN || color > qint64(UINT_MAX))
        return false;
    if (v >= 40 && (!F.ReadIntLine(group) || group < INT_MIN || group > INT_MAX))
        return false;
    X = x;
    Y = y;
    LayerNumber = static_cast<unsigned>(layer);
    PColor = static_cast<TColor>(color);
    if (v >= 40)
        GroupIndex = static_cast<std::int32_t>(group);
    if (v < 45) {
        NodeID = RandomNodeID();
        NodeTime = CurrentNodeTime();
    } else {
        long long id = 0;
        if (!F.ReadIntLine(id) || id < INT_MIN || id > INT_MAX)
            return false;
        NodeID = id == 0 ? RandomNodeID() : static_cast<int>(id);
        std::string_view time;
        // A time stamp is written with its fraction: a whole number in its
        // place (but the 0 of no time) is an identity or a group of the
        // lines before it, repeated or shifted.
        long long whole = 0;
        if (!F.ReadRawLine(time) || (TTextFile::ToInt(time, whole) && whole != 0))
            return false;
        NodeTime = ParseTimeStamp(time);
    }
    return true;
}

void T_Node::PasteScale(double, double, double)
{
}

void T_Node::MoveBy(double dx, double dy)
{
    X += dx;
    Y += dy;
    T_Object_List::Reshaped(*this);
}

namespace {

// Colours of the program's palette keep fixed DXF indices; any other colour
// takes the nearest index of the palette.
struct DxfFixedColor {
    TColor Color;
    int Index;
};
constexpr DxfFixedColor DxfFixedColors[] = {
    {RGBColor(255, 0, 0), 1},    {RGBColor(255, 255, 0), 2},  {RGBColor(0, 128, 0), 3},
    {RGBColor(0, 255, 255), 4},  {RGBColor(0, 0, 255), 5},    {RGBColor(191, 28, 232), 6},
    {RGBColor(128, 128, 128), 9}, {RGBColor(255, 145, 0), 30}, {RGBColor(128, 0, 0), 28},
    {RGBColor(247, 211, 13), 52}, {RGBColor(128, 51, 0), 34},
};

int DxfColorIndex(TColor Color)
{
    const TColor rgb = Color & 0xFFFFFF;
    for (const DxfFixedColor& f : DxfFixedColors) {
        if (f.Color == rgb)
            return f.Index;
    }
    return ColorToDxfIndex(rgb);
}

// The DXF layer of an object: the first layer of the list with its number
// (by the number + 1000 when it has no name), "0" when none has it.
QString DxfEntityLayerName(unsigned LayerNumber)
{
    // The entity names its layer exactly as the layer table does (a nameless
    // layer, or one whose name a recode table maps to nothing, by its number
    // + 1000), so no entity points at a layer the table lacks.
    const T_Layer* layer = MapLayers ? MapLayers->FindNumber(LayerNumber) : nullptr;
    return layer ? DxfLayerName(layer->Name, LayerNumber) : DxfLayerName(QStringLiteral("0"), LayerNumber);
}

} // namespace

// As every exchange file writes a real: no minus sign on a value that
// rounds to zero, 0 for one that is not finite.
void WriteDxfFixed(TTextFile& F, double Value, int Decimals)
{
    std::string text;
    AppendFixed(text, Value, Decimals);
    F.WriteBytesLine(text);
}

void T_Node::ExportDxf(TTextFile& F)
{
    F.WriteBytesLine("  8");
    // An export names each layer once, not at every entity.
    if (DxfExportContext* ctx = CurrentDxfExport())
        F.WriteBytesLine(ctx->LayerName(LayerNumber, DxfEntityLayerName));
    else
        F.WriteLine(DxfEntityLayerName(LayerNumber));
    const int index = DxfColorIndex(PColor);
    F.WriteBytesLine(" 62");
    F.WriteInt(index);
    if (Cfg.DXFTrueColor && index > 0) {
        F.WriteBytesLine("420");
        F.WriteInt((long long)ColorRed(PColor) * 65536 + ColorGreen(PColor) * 256 + ColorBlue(PColor));
    }
}

bool T_Node::Equals(T_Node* Node)
{
    if (!Node)
        return false;
    return std::fabs(X - Node->X) <= 0.0001 && std::fabs(Y - Node->Y) <= 0.0001
        && LayerNumber == Node->LayerNumber && PColor == Node->PColor;
}

void T_Node::SerializeCut(TTextFile& F, double minxc, double minyc, double maxxc, double maxyc)
{
    if (!VisibleCut(minxc, minyc, maxxc, maxyc))
        return;
    if (!Serialize(F, true))
        throw EAbort{};
}

void T_Node::DrawSelection(T_Viewport& Viewport, QPoint P1, QPoint P2, bool Erase)
{
    if (g_drawingSelection || HookPrinterPrinting() || !Viewport.Canvas)
        return;
    struct Guard {
        Guard() { g_drawingSelection = true; }
        ~Guard() { g_drawingSelection = false; }
    } guard;

    {
        TViewportStateGuard keep(Viewport, TViewportStateGuard::Pen | TViewportStateGuard::Brush);
        TCanvas& c = *Viewport.Canvas;
        c.Pen.Mode = pmCopy;
        if (Erase) {
            c.Brush.Color = Viewport.BackgroundColor;
            c.Pen.Color = Viewport.BackgroundColor;
        } else {
            c.Brush.Color = RGBColor(255, 0, 255);
            c.Pen.Color = clBlack;
        }
        c.Brush.Style = bsSolid;
        c.Rectangle(P1.x() - 5, P1.y() - 5, P1.x(), P1.y());
        c.Rectangle(P2.x() + 6, P1.y() - 5, P2.x() + 1, P1.y());
        c.Rectangle(P1.x() - 5, P2.y() + 6, P1.x(), P2.y() + 1);
        c.Rectangle(P2.x() + 6, P2.y() + 6, P2.x() + 1, P2.y() + 1);
    }

    if (Erase) {
        Draw(Viewport, true);
    } else {
        const TColor old = PColor;
        PColor = RGBColor(255, 0, 255);
        try {
            Draw(Viewport, false);
        } catch (...) {
            PColor = old;
            throw;
        }
        PColor = old;
    }
}

bool T_Node::Showed() const
{
    if (LayerNumber == 0)
        return true;
    if (!HookOtherVisible(LayerNumber))
        return false;
    if (const T_Layer* layer = MapLayers ? MapLayers->FindNumber(LayerNumber) : nullptr)
        return layer->Showed();
    return true;
}

bool T_Node::Editable() const
{
    if (TypeTag() == otBitMap && HookHideRasterBtnDown())
        return false;
    if (LayerNumber == 0)
        return true;
    if (!HookOtherVisible(LayerNumber))
        return false;
    if (const T_Layer* layer = MapLayers ? MapLayers->FindNumber(LayerNumber) : nullptr)
        return layer->Showed() && !layer->Freezed;
    return true;
}

QString T_Node::GetGesutType()
{
    const auto& h = DocumentHooks().AttrBracketValue;
    return h ? h(*this, QStringLiteral("__GESUT_TYPE"), QString()) : QString();
}

void T_Node::Modify()
{
    NodeTime = CurrentNodeTime();
    NodeID = RandomNodeID();
    MapModified = true;
}

void T_Node::AddToList(T_Node* PNd)
{
    if (!PNd)
        return;
    // A node may hang in one chain once; anything else would make the
    // chain a loop.
    std::vector<const T_Node*> chain;
    T_Node* last = this;
    chain.push_back(last);
    while (last->Next) {
        last = last->Next;
        chain.push_back(last);
    }
    for (const T_Node* p = PNd; p; p = p->Next) {
        if (std::find(chain.begin(), chain.end(), p) != chain.end())
            return;
    }
    last->Next = PNd;
    PNd->AttachTo(*this);
}

int T_Node::RandomGroupIndex()
{
    // 0 means "in no group", so it is never handed out.
    return std::uniform_int_distribution<int>(1, 32766)(Generator());
}

int T_Node::NewGroupIndex(std::unordered_set<int>& Used)
{
    // Random first, as new groups always were; a map that uses most small
    // numbers gets the lowest free one above them.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const int g = RandomGroupIndex();
        if (Used.insert(g).second)
            return g;
    }
    for (int g = 1; g < INT_MAX; ++g) {
        if (Used.insert(g).second)
            return g;
    }
    return 0;
}

int T_Node::CopiedGroupIndex() const
{
    if (GroupIndex == 0)
        return 0;
    const qint64 sum = qint64(GroupIndex) + GroupOffset;
    if (sum > INT_MAX)
        return int(sum - INT_MAX);
    if (sum < INT_MIN)
        return int(sum - INT_MIN);
    return int(sum);
}

int T_Node::NewGroupIndex()
{
    if (MapObjects)
        return NewGroupIndex(MapObjects->GroupsInUse());
    std::unordered_set<int> none;
    return NewGroupIndex(none);
}

void T_Node::SetSelectedGroupIndex(int Value)
{
    if (!UndoList || !MapObjects)
        return;
    UndoList->BeginUndo();
    for (T_Node* node : *MapObjects) {
        if (!node->Selected)
            continue;
        UndoList->Add(node, udModify);
        node->GroupIndex = Value;
    }
    UndoList->EndUndo();
}

void T_Node::GroupSelectedObjects()
{
    SetSelectedGroupIndex(NewGroupIndex());
}

void T_Node::UngroupSelectedObjects()
{
    SetSelectedGroupIndex(0);
}
