#include "document/Tlayer.h"

#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "formats/recode/RecodeTable.h"
#include "document/io/TextFile.h"
#include "document/Utils.h"
#include "formats/core/AciColors.h"

#include <climits>

namespace {
const QString SubLayerSuffix = QStringLiteral(" podw.");
}

T_Layer::T_Layer(unsigned Number0, const QString& Name0, TColor Color0, int LineCode0, double Width0,
                 unsigned Sublayer0, bool Freezed0, const TFont* LFont)
    : Freezed(Freezed0)
    , Number(Number0)
    , SubLayer(Sublayer0)
    , Name(Name0)
    , Color(Color0)
    , LineCode(LineCode0)
    , Width(Width0)
{
    if (LFont) {
        LayerFont = *LFont;
    } else {
        LayerFont = TFont{};
        LayerFont.Name = QStringLiteral("Arial");
        LayerFont.Size = 8;
        LayerFont.Charset = DefaultCharsetValue;
    }
}

namespace {

bool ReadInt(TTextFile& F, long long lo, long long hi, long long& v)
{
    return F.ReadIntLine(v) && v >= lo && v <= hi;
}

bool ReadBool(TTextFile& F)
{
    std::string_view line;
    return F.ReadRawLine(line) && line == "True";
}

} // namespace

bool T_Layer::Serialize(TTextFile& F, bool Write)
{
    if (Write) {
        const int v = MapWriteVersion;
        F.WriteBytesLine("[Layer]");
        F.WriteInt(Number);
        F.WriteTextLine(Name);
        F.WriteInt(static_cast<std::int32_t>(Color));
        F.WriteInt(LineCode);
        F.WriteRealLine(Width);
        if (v >= 40) {
            F.WriteInt(SubLayer);
            F.WriteInt((Visible ? 1 : 0) | (Freezed ? 2 : 0));
            F.WriteTextLine(LayerFont.Name);
            F.WriteInt(LayerFont.Size);
            F.WriteBytesLine(LayerFont.Bold ? "True" : "False");
            F.WriteBytesLine(LayerFont.Italic ? "True" : "False");
            F.WriteBytesLine(LayerFont.Underline ? "True" : "False");
            F.WriteBytesLine(LayerFont.StrikeOut ? "True" : "False");
            F.WriteInt(HideBackground ? 1 : 0);
        }
        return !F.Failed();
    }

    const int v = MapReadVersion;
    long long number = 0, color = 0, code = 0;
    double width = 0;
    if (!ReadInt(F, 0, UINT_MAX, number))
        return false;
    Number = unsigned(number);
    F.ReadText(Name);
    if (!ReadInt(F, INT_MIN, UINT_MAX, color) || !ReadInt(F, INT_MIN, INT_MAX, code) || !F.ReadRealLine(width))
        return false;
    Color = TColor(color);
    LineCode = int(code);
    Width = width;
    if (v >= 40) {
        long long sub = 0, flags = 0;
        if (!ReadInt(F, 0, UINT_MAX, sub))
            return false;
        SubLayer = unsigned(sub);
        // A flags line that is no number hides the layer.
        if (!F.ReadIntLine(flags))
            flags = 0;
        Visible = (flags & 1) != 0;
        Freezed = (flags & 2) != 0;
    }
    if (v >= 50) {
        long long size = 0;
        F.ReadText(LayerFont.Name);
        if (!ReadInt(F, INT_MIN, INT_MAX, size))
            return false;
        LayerFont.Size = int(size);
        LayerFont.Bold = ReadBool(F);
        LayerFont.Italic = ReadBool(F);
        LayerFont.Underline = ReadBool(F);
        LayerFont.StrikeOut = ReadBool(F);
        std::string_view hide;
        HideBackground = F.ReadRawLine(hide) && hide == "1";
    }
    return true;
}

bool T_Layer::SerializeCut(TTextFile& F, bool Write)
{
    if (Write) {
        Serialize(F, true);
        return true;
    }
    // A record that cannot be read is not needed either; it maps nothing.
    if (!Serialize(F, false)) {
        PasteNumber = 0;
        return false;
    }
    PasteNumber = Number;
    if (MapLayers) {
        for (T_Layer* layer : *MapLayers) {
            if (layer != this && layer->Name == Name && layer->SubLayer == SubLayer) {
                layer->PasteNumber = Number;
                return false;
            }
        }
    }
    return true;
}

T_Layer_List::~T_Layer_List()
{
    Clear();
}

T_Layer* T_Layer_List::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return layers_[std::size_t(Index)];
}

int T_Layer_List::Add(T_Layer* Layer)
{
    layers_.push_back(Layer);
    return Count() - 1;
}

void T_Layer_List::Insert(int Index, T_Layer* Layer)
{
    if (Index < 0)
        Index = 0;
    if (Index > Count())
        Index = Count();
    layers_.insert(layers_.begin() + Index, Layer);
}

T_Layer* T_Layer_List::Extract(int Index)
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    T_Layer* layer = layers_[std::size_t(Index)];
    layers_.erase(layers_.begin() + Index);
    return layer;
}

void T_Layer_List::Delete(int Index)
{
    delete Extract(Index);
}

void T_Layer_List::Clear()
{
    while (!layers_.empty()) {
        delete layers_.back();
        layers_.pop_back();
    }
}

T_Layer* T_Layer_List::FindNumber(unsigned Number) const
{
    for (T_Layer* layer : layers_) {
        if (layer->Number == Number)
            return layer;
    }
    return nullptr;
}

QString DxfLayerName(const QString& Name, unsigned Number)
{
    // The export declares the Windows-1250 code page, so a layer keeps its
    // Polish letters ("Działki" stays "Działki" for every reader); every
    // other character goes through the name filter of block and line-type
    // names.
    static const QString polish = QStringLiteral("ĄĆĘŁŃÓŚŹŻąćęłńóśźż");
    const QString recoded = RecodeLayerName(Name);
    QString name;
    for (QChar c : recoded) {
        if (name.size() == 31)
            break;
        name += polish.contains(c) ? QString(c) : DxfSafeName(QString(c));
    }
    return name.isEmpty() ? QString::number(qulonglong(Number) + 1000) : name;
}

void T_Layer::ExportDXF(TTextFile& F) const
{
    F.WriteBytesLine("  0");
    F.WriteBytesLine("LAYER");
    F.WriteBytesLine("  2");
    F.WriteLine(DxfLayerName(Name, Number));
    F.WriteBytesLine(" 70");
    F.WriteBytesLine("0");
    F.WriteBytesLine(" 62");
    int index = 7;
    if (Cfg.DXFNormalLine) {
        index = ColorToDxfIndex(Color);
        if (index <= 0)
            index = 7;
    }
    F.WriteInt(index);
    // A code that a recode table maps to nothing leaves the layer with the
    // plain line type rather than a nameless one.
    QString lineType;
    if (Cfg.DXFNormalLine && LineCode != 0)
        lineType = DxfSafeName(RecodeLineCode(QString::number(LineCode)));
    if (lineType.isEmpty())
        lineType = QStringLiteral("CONTINUOUS");
    F.WriteBytesLine("  6");
    F.WriteLine(lineType);
}

T_Layer* LayerByNumber(unsigned Number)
{
    if (Number == 0)
        return DefaultLayer;
    return MapLayers ? MapLayers->FindNumber(Number) : nullptr;
}

QString LayerNameByNumber(unsigned Number)
{
    if (Number == 0)
        return QStringLiteral("0");
    const T_Layer* layer = MapLayers ? MapLayers->FindNumber(Number) : nullptr;
    return layer ? layer->Name : QString();
}

QString LayerBaseName(const QString& Name)
{
    const qsizetype at = Name.indexOf(SubLayerSuffix);
    return at < 0 ? Name : Name.left(at);
}

unsigned SubLayerOfName(const QString& Name)
{
    const qsizetype at = Name.indexOf(SubLayerSuffix);
    if (at < 0)
        return 0;
    const QString rest = Name.mid(at + SubLayerSuffix.size(), 100);
    bool ok = false;
    const qlonglong n = rest.trimmed().toLongLong(&ok);
    if (!ok || n < 0 || n > qlonglong(UINT_MAX))
        return 0;
    return unsigned(n);
}

int FindOrAddLayer(const QString& Name, bool Create, TColor Color)
{
    if (Name == QLatin1String("0"))
        return 0;
    const QString base = LayerBaseName(Name);
    const QString upper = base.toUpper();
    const unsigned sub = SubLayerOfName(Name);
    unsigned highest = 0;
    if (MapLayers) {
        for (const T_Layer* layer : *MapLayers) {
            if (layer->Name.toUpper() == upper && layer->SubLayer == sub)
                return int(layer->Number);
            if (layer->Number > highest)
                highest = layer->Number;
        }
    }
    // The result is an int: a list already holding the highest number that
    // fits has no number left for a new layer.
    if (!Create || !MapLayers || highest >= unsigned(INT_MAX))
        return -1;
    const unsigned number = highest + 1;
    MapLayers->Add(new T_Layer(number, base, Color, 0, 1.3, sub, false, nullptr));
    return int(number);
}

void ClearLayerList()
{
    if (MapLayers)
        MapLayers->Clear();
}
