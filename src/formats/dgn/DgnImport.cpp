#include "formats/dgn/DgnImport.h"

#include "document/Globals.h"
#include "document/io/ExchangeFile.h"
#include "document/objects/TBlocks.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Transform.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "formats/recode/RecodeTable.h"
#include "platform/Cp1250.h"
#include "platform/DecimalSeparator.h"
#include "platform/UserPrompt.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int StrokePoints = 90;

// The state of one import.
struct TImportState {
    int blockCounter = 1;
    // Layer numbers of the levels met (-2: not looked up yet); the recode
    // table does not change during an import.
    int layers[64];
    TImportState() { std::fill(std::begin(layers), std::end(layers), -2); }
};
TImportState* state = nullptr;

// A line style whose recoded name is no integer ends the import.
struct TDgnAbort {
    QString Message;
};

struct ElementDeleter {
    DGNHandle h;
    void operator()(TDgnElement* e) const { DGNFreeElement(h, e); }
};
using ElementPtr = std::unique_ptr<TDgnElement, ElementDeleter>;

bool Convertible(int Type) { return (Type >= 1 && Type <= 4) || Type == 6 || Type == 7 || (Type >= 11 && Type <= 35); }

unsigned LayerOfLevel(int Level)
{
    Level &= 0x3f;
    if (state && state->layers[Level] != -2)
        return unsigned(std::max(state->layers[Level], 0));
    const int n = FindOrAddLayer(RecodeLayerName(QString::number(Level)), true, clBlack);
    if (state)
        state->layers[Level] = n;
    return unsigned(std::max(n, 0));
}

TColor ColorOf(DGNHandle h, int Index)
{
    int r = 0, g = 0, b = 0;
    if (!DGNLookupColor(h, Index, r, g, b))
        return clBlack;
    const TColor c = TColor(r + g * 256 + b * 65536);
    return c == clWhite ? clBlack : c;
}

void ConvertCell(DGNHandle h, const TDgnElement& e, TDgnTarget& List, unsigned Layer, TColor Color, int Group,
                 ElementPtr& Next)
{
    QString name = RecodeSymbolCode(cp1250::decode(e.name));
    if (name.isEmpty()) {
        const int n = state ? state->blockCounter++ : 1;
        name = QStringLiteral("BL%1").arg(n);
    }
    auto symbol = std::make_unique<T_Symbol>(QString(), e.origin_y, e.origin_x, e.rotation / 57.29577951308, 0, name,
                                             Layer, Color);
    // A scale of 0 would divide the block by nothing.
    symbol->ReScaleX = e.xscale == 0 || !std::isfinite(e.xscale) ? 1 : e.xscale;
    symbol->ReScaleY = e.yscale == 0 || !std::isfinite(e.yscale) ? 1 : e.yscale;
    symbol->GroupIndex = Group;
    // The placement the block is drawn back to, kept before the symbol is
    // handed over: a symbol beyond every coordinate system is passed over
    // and freed there.
    const double x = symbol->X, y = symbol->Y, scaleX = symbol->ReScaleX, scaleY = symbol->ReScaleY,
                 angle = symbol->Angle;

    std::vector<T_Node*> elements;
    TDgnTarget cell;
    cell.List = &elements;
    try {
        Next.reset(ReadDgnElements(h, cell, true));
    } catch (...) {
        for (T_Node* n : elements)
            delete n;
        throw;
    }
    // A cell the end of the file (or damage) cut is no cell: neither its
    // symbol nor a block of the part read comes back. Its length, words
    // after the header's first 19, tells where it ends (the largest count
    // may stand for more).
    const qint64 end = e.totlength < 65535 ? e.offset + 38 + 2 * qint64(e.totlength) : -1;
    if (h->fault.kind != TDgnFault::None && (end < 0 || h->fault.offset < end)) {
        for (T_Node* n : elements)
            delete n;
        return;
    }
    List.Add(symbol.release());
    if (!MapBlocks || MapBlocks->GetBlock(name)) {
        for (T_Node* n : elements)
            delete n;
        return;
    }
    TranslateObjects(elements, false, -x, -y);
    ScaleObjects(elements, false, true, 1 / scaleX, 1 / scaleY);
    if (angle != 0)
        RotateObjects(elements, false, true, -angle, 0, 0);
    auto* block = new T_Block(name, 0, 0, std::move(elements));
    if (MapBlocks->Add(block) < 0)
        delete block;
}

// One element; a cell leaves the element that ended it in Next.
void ConvertOne(DGNHandle h, const TDgnElement& e, TDgnTarget& List, int& Group, ElementPtr& Next)
{
    const unsigned layer = LayerOfLevel(e.level);
    if (!e.complex)
        Group = 0;
    else if (Group == 0)
        Group = T_Node::RandomGroupIndex();
    const TColor color = ColorOf(h, e.color);
    const bool hole = (e.properties & 0x8000) != 0;
    bool filled = false;
    TColor fill = clBlack;
    if ((e.type == DGNT_SHAPE || e.type == DGNT_ELLIPSE) && !hole) {
        int index = 0;
        if (DGNGetShapeFillInfo(h, &e, index)) {
            filled = true;
            int r = 0, g = 0, b = 0;
            DGNLookupColor(h, index, r, g, b);
            fill = TColor(r + g * 256 + b * 65536);
        }
    }
    switch (e.stype) {
    case DGNST_MULTIPOINT: {
        const QString code = RecodeLineCode(QString::number(e.style));
        bool ok = false;
        const int lineCode = code.trimmed().toInt(&ok);
        if (!ok)
            throw TDgnAbort{QStringLiteral("„%1” nie jest prawidłową liczbą całkowitą").arg(code)};
        auto line = std::make_unique<T_Line>(0, 0, layer, color, lineCode, WidthFromDgnWeight(e.weight));
        if (e.type == DGNT_CURVE) {
            TDgnPoint pts[StrokePoints];
            if (DGNStrokeCurve(h, &e, StrokePoints, pts)) {
                for (const TDgnPoint& p : pts)
                    line->AddPoint(p.y, p.x);
            }
        } else {
            for (const TDgnPoint& p : e.vertices)
                line->AddPoint(p.y, p.x);
        }
        if (e.type == DGNT_SHAPE && filled)
            line->BrushColor = fill;
        line->GroupIndex = Group;
        List.Add(line.release());
        break;
    }
    case DGNST_ARC: {
        TDgnPoint pts[StrokePoints];
        if (!DGNStrokeArc(h, &e, StrokePoints, pts))
            break;
        bool ok = false;
        const int lineCode = RecodeLineCode(QString::number(e.style)).trimmed().toInt(&ok);
        if (!ok)
            break;
        auto line = std::make_unique<T_Line>(0, 0, layer, color, lineCode, WidthFromDgnWeight(e.weight));
        for (const TDgnPoint& p : pts)
            line->AddPoint(p.y, p.x);
        if (e.type == DGNT_ELLIPSE && filled)
            line->BrushColor = fill;
        line->GroupIndex = Group;
        List.Add(line.release());
        break;
    }
    case DGNST_TEXT: {
        const QString characters = cp1250::decode(e.text);
        // Control characters are no letters of any text written on a map:
        // the element is damaged.
        if (HasC0ControlCharacters(characters)) {
            PassOverLine();
            break;
        }
        TFont font = Cfg.SymbolNumberFont;
        const int scale = MapViewport && MapViewport->Scale > 0 ? MapViewport->Scale : 500;
        const double size = std::nearbyint(e.height_mult / scale * 1000 * 4);
        font.Size = std::isfinite(size) && size >= 1 ? int(std::min(size, 1e6)) : 1;
        font.Italic = true;
        auto* text = new T_Text(e.origin_y, e.origin_x, e.rotation, HideBackgroundOff, font, characters, layer, color);
        text->VertJust = 2;
        text->GroupIndex = Group;
        List.Add(text);
        break;
    }
    case DGNST_CELL_HEADER:
        ConvertCell(h, e, List, layer, color, Group, Next);
        break;
    default:
        break;
    }
}

} // namespace

void TDgnTarget::Add(T_Node* Node)
{
    if (List)
        List->push_back(Node);
    else if (Map && WildExtent(*Node)) {
        PassOverLine();
        delete Node;
    } else if (Map)
        Map->Add(Node);
    else
        delete Node;
}

double WidthFromDgnWeight(int Weight)
{
    switch (Weight) {
    case 0: return 1.8;
    case 1: return 2.5;
    case 2: return 3.5;
    case 3: return 5;
    default: return 1.3;
    }
}

void ConvertDgnElement(DGNHandle Handle, TDgnElement* Element, TDgnTarget& List)
{
    int group = 0;
    ElementPtr owned(nullptr, ElementDeleter{Handle});
    const TDgnElement* current = Element;
    while (current) {
        ElementPtr next(nullptr, ElementDeleter{Handle});
        ConvertOne(Handle, *current, List, group, next);
        // The element that ended a cell is converted next, when it is one
        // this import converts at all.
        while (next && (next->deleted || !Convertible(next->type)))
            next.reset();
        owned = std::move(next);
        current = owned.get();
    }
}

TDgnElement* ReadDgnElements(DGNHandle Handle, TDgnTarget& List, bool InCell)
{
    // The components of a complex chain or shape wait for the last of
    // them: a chain the end of the file (or damage) cuts comes back not at
    // all, as a cell does not.
    std::vector<T_Node*> chain;
    TDgnTarget chainTarget;
    chainTarget.List = &chain;
    int chainLeft = 0;
    const auto flush = [&] {
        for (T_Node* n : chain)
            List.Add(n);
        chain.clear();
        chainLeft = 0;
    };
    struct Dropper {
        std::vector<T_Node*>& nodes;
        ~Dropper()
        {
            for (T_Node* n : nodes)
                delete n;
        }
    } dropper{chain};
    try {
        while (TDgnElement* raw = DGNReadElement(Handle)) {
            ElementPtr e(raw, ElementDeleter{Handle});
            // Past damage (in this element or before it) nothing is whole.
            if (Handle->fault.kind != TDgnFault::None)
                return nullptr;
            if (e->deleted)
                continue;
            if (InCell && (!e->complex || e->stype == DGNST_COMPLEX_HEADER || e->stype == DGNST_CELL_HEADER)) {
                flush();
                return e.release();
            }
            const bool component = chainLeft > 0 && e->complex;
            if (!component)
                flush();
            if (Convertible(e->type))
                ConvertDgnElement(Handle, e.get(), component ? chainTarget : List);
            if (component && --chainLeft == 0)
                flush();
            if (e->stype == DGNST_COMPLEX_HEADER)
                chainLeft = std::max(e->numelems, 0);
        }
    } catch (...) {
        // What was converted stays.
        flush();
        throw;
    }
    // At the end-of-design marker a chain keeps the components the file
    // gives it.
    if (Handle->fault.kind == TDgnFault::None)
        flush();
    return nullptr;
}

QString DgnFaultText(const TDgnFault& Fault)
{
    switch (Fault.kind) {
    case TDgnFault::NoEndMarker:
        return QStringLiteral("kończy się w bajcie %1 bez znacznika końca rysunku").arg(Fault.offset);
    case TDgnFault::ElementCut:
        if (Fault.size == 0)
            return QStringLiteral("element w bajcie %1 urywa się w swoim nagłówku").arg(Fault.offset);
        return QStringLiteral("element w bajcie %1 urywa się po %2 z %3 bajtów")
            .arg(Fault.offset)
            .arg(Fault.present)
            .arg(Fault.size);
    case TDgnFault::TooShort:
        return QStringLiteral("uszkodzony element w bajcie %1: krótszy, niż wymaga jego rodzaj").arg(Fault.offset);
    case TDgnFault::BodyPastEnd:
        return QStringLiteral("uszkodzony element w bajcie %1: jego zawartość wykracza poza jego długość")
            .arg(Fault.offset);
    case TDgnFault::None:
        break;
    }
    return QString();
}

bool ImportDgn(const QString& FileName)
{
    DotSeparatorScope separator;
    QString why;
    DGNHandle h = DGNOpen(FileName, 0, &why);
    if (!h) {
        ShowError(QStringLiteral("Nie można odczytać pliku DGN %1: %2").arg(QDir::toNativeSeparators(FileName), why));
        return false;
    }
    struct Closer {
        DGNHandle h;
        ~Closer() { DGNClose(h); }
    } closer{h};
    TImportScope scope(FileName);
    // The control element opens every design file; a file with nothing
    // after it has nothing to import, and one cut before anything whole
    // says so.
    delete DGNReadElement(h);
    const qint64 first = h->next;
    TDgnElement* probe = DGNReadElement(h);
    if (!probe || h->fault.kind != TDgnFault::None) {
        delete probe;
        if (h->fault.kind == TDgnFault::None) {
            ShowError(QStringLiteral("Plik DGN %1 nie zawiera żadnego elementu").arg(FileName));
            return false;
        }
        ImportEndedEarly(DgnFaultText(h->fault));
        return NothingRead(FileName);
    }
    delete probe;
    h->next = first;

    TImportState s;
    state = &s;
    struct StateReset {
        ~StateReset() { state = nullptr; }
    } reset;
    TUndoStep undo;
    TDgnTarget map;
    map.Map = MapObjects;
    const int before = MapObjects->Count();
    bool aborted = false;
    try {
        ReadDgnElements(h, map, false);
    } catch (const TDgnAbort& a) {
        // What was converted stays in the map.
        ShowError(a.Message);
        aborted = true;
    }
    if (!aborted && h->fault.kind != TDgnFault::None)
        ImportEndedEarly(DgnFaultText(h->fault));
    if (MapObjects->Count() == before)
        return aborted ? false : NothingRead(FileName);
    scope.TellPassedOver();
    MapModified = true;
    return true;
}
