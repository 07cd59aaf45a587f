/*
 * Turns a list of free points into symbols and text descriptions on the map, and moves the points
 * selected on the map between the two lists of a chooser. For a conversion, the offset and font
 * are worked out once for the kind of description, then each point gives its lines of text, which
 * decide whether a text, a memo or nothing is made. The new objects go into the global MapObjects
 * on the active layer, and the source points are only read. Both map operations do nothing when
 * there is no map.
 */
#include "geodesy/points/PointsToSymbols.h"

#include "document/io/Format.h"
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "geodesy/points/PointChooser.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Millimetres on paper in terrain metres at the map's scale.
double PaperMm(double Mm)
{
    // With no viewport the scale is taken as 1:500, so 2 mm on paper gives 2 / 1000 * 500 = 1
    // metre of terrain.
    return MapViewport ? MapViewport->mm2t(Mm) : Mm / 1000 * 500;
}

// Where and how one kind of description is written: the offset (terrain
// metres, added to X and Y), the font and the background code.
struct TPlace {
    double DX = 0, DY = 0;
    TFont Font;
    double Hide = HideBackgroundOff;
};

// Leader matters for Text alone; the other kinds have the same place with and without it. None
// keeps the default place, which goes unused because LinesOf gives no lines for it.
TPlace PlaceOf(TPointDescription Kind, bool Leader)
{
    TPlace p;
    switch (Kind) {
    case TPointDescription::Number:
        p = {PaperMm(Cfg.SymbolNumberDX), PaperMm(Cfg.SymbolNumberDY), Cfg.SymbolNumberFont, Cfg.SymbolNumberFontHide};
        break;
    case TPointDescription::Height:
        p = {PaperMm(Cfg.SymbolHeightDX), PaperMm(Cfg.SymbolHeightDY), Cfg.SymbolHeightFont, HideBackgroundOff};
        break;
    // The offsets trade axes here: FreeNumberDY is taken off X and FreeNumberDX is added to Y. At
    // 1:500, a DX of 2 and a DY of 3 give -1.5 m in X and +1 m in Y.
    case TPointDescription::XY:
        // Below and to the right of the point.
        p = {-PaperMm(Cfg.FreeNumberDY), PaperMm(Cfg.FreeNumberDX), Cfg.SymbolNumberFont, Cfg.SymbolNumberFontHide};
        break;
    case TPointDescription::Code:
        p = {PaperMm(Cfg.FreeCodeDX), PaperMm(Cfg.FreeCodeDY), Cfg.FreeCodeFont, HideBackgroundOff};
        break;
    case TPointDescription::Text:
        // On the point itself, unless a leader leads to it.
        p = {Leader ? PaperMm(Cfg.SymbolNumberDX) : 0.0, Leader ? PaperMm(Cfg.SymbolNumberDY) : 0.0,
             Cfg.SymbolNumberFont, Cfg.SymbolNumberFontHide};
        break;
    case TPointDescription::None:
        break;
    }
    return p;
}

// The lines of the description of one point; empty for none.
QStringList LinesOf(const T_Free_Point& P, const TPointsToSymbols& How)
{
    switch (How.Description) {
    case TPointDescription::Number:
        return {P.Number};
    case TPointDescription::Height:
        // A height of exactly 0 counts as not given and makes no description, except with a
        // leader, where the zero is written out.
        if (P.Height == 0 && !How.Leader)
            return {};
        return {FormatHeight(P.Height)};
    case TPointDescription::XY:
        return {FormatCoord(P.X), FormatCoord(P.Y)};
    case TPointDescription::Code:
        return P.Code.isEmpty() ? QStringList() : QStringList{P.Code};
    case TPointDescription::Text:
        return How.Text.isEmpty() ? QStringList() : QStringList{How.Text};
    case TPointDescription::None:
        break;
    }
    return {};
}

} // namespace

TPointsToSymbolsResult PointsToSymbols(const std::vector<T_Free_Point*>& Points, const TPointsToSymbols& How)
{
    TPointsToSymbolsResult result;
    if (!MapObjects)
        return result;
    // Opened only after the check for a map, and kept until the return so that every object added
    // below belongs to the same step.
    const TUndoStep step;
    MapObjects->UnselectAll();
    const TPlace place = PlaceOf(How.Description, How.Leader);
    // A copy, so that only the notes with a leader are underlined; place.Font stays as configured
    // for the other two branches.
    TFont leaderFont = place.Font;
    leaderFont.Underline = true;
    for (const T_Free_Point* p : Points) {
        if (How.Symbols) {
            // A point without a code of its own gets no symbol in ByPointCode mode, but its
            // description is still made below.
            const QString code = How.ByPointCode ? p->Code : How.SymbolCode;
            if (!code.isEmpty()) {
                auto* s = new T_Symbol(p->Number, p->X, p->Y, 0, p->Height, code, ActiveLayer, ActiveColor);
                MapObjects->Add(s);
                ++result.Symbols;
            }
        }
        const QStringList lines = LinesOf(*p, How);
        if (lines.isEmpty())
            continue;
        const double x = p->X + place.DX, y = p->Y + place.DY;
        T_Node* made = nullptr;
        if (How.Leader) {
            auto* m = new T_Memo(lines, x, y, 0, place.Hide, leaderFont, ActiveLayer, ActiveColor);
            // The text lies at the offset x, y while xo, yo hold the point's own place, so the
            // leader runs between the two.
            m->xo = p->X;
            m->yo = p->Y;
            made = m;
        } else if (lines.size() > 1) {
            // Only XY gives two lines, which need a memo; a single line becomes a plain text
            // object.
            made = new T_Memo(lines, x, y, 0, place.Hide, place.Font, ActiveLayer, ActiveColor);
        } else {
            made = new T_Text(x, y, 0, place.Hide, place.Font, lines.front(), ActiveLayer, ActiveColor);
        }
        // Set before drawing, so the object is drawn as selected. The symbols above are not
        // marked, which leaves the descriptions alone as the selection.
        made->Selected = true;
        DrawOnScreen(*made, false);
        MapObjects->Add(made);
        result.Descriptions.push_back(made);
    }
    return result;
}

// The match is exact, including case. Description is left untouched when the name is not found,
// and no name stands for None.
bool PointDescriptionByName(const QString& Name, TPointDescription& Description)
{
    static const std::pair<const char*, TPointDescription> names[] = {
        {"numer", TPointDescription::Number}, {"wysokosc", TPointDescription::Height},
        {"xy", TPointDescription::XY},        {"kod", TPointDescription::Code},
        {"opis", TPointDescription::Text},
    };
    for (const auto& [name, kind] : names) {
        if (Name == QLatin1String(name)) {
            Description = kind;
            return true;
        }
    }
    return false;
}

int AppendMarkedInMapOrder(TPointChooser& Lists)
{
    if (!MapObjects)
        return 0;
    std::unordered_map<const T_Node*, int> at;
    int i = 0;
    for (const T_Node* n : *MapObjects) {
        if (n->TypeTag() == otFreePoint && n->Selected)
            at.emplace(n, i);
        // Counts every object, not just the free points, so the positions have gaps but still rise
        // in map order.
        ++i;
    }
    std::vector<std::pair<int, std::size_t>> marked;
    for (std::size_t k = 0; k < Lists.SrcList.size(); ++k) {
        const TPointEntry& e = Lists.SrcList[k];
        // Looked up by address before e.Point is followed, so a null pointer or a point no longer
        // on the map is never dereferenced. The number must also still agree with the one in the
        // list.
        const auto it = at.find(e.Point);
        if (it != at.end() && e.Point->Number == e.Number)
            marked.emplace_back(it->second, k);
    }
    // Pairs sort by map position first. With SrcList A, B and the map holding B at 2 and A at 5,
    // the pairs (5,0), (2,1) become (2,1), (5,0), and DstList receives B, then A.
    std::sort(marked.begin(), marked.end());
    std::vector<char> take(Lists.SrcList.size(), 0);
    for (const auto& m : marked) {
        take[m.second] = 1;
        Lists.DstList.push_back(Lists.SrcList[m.second]);
    }
    // Entries are taken out only now, because the indices in marked refer to SrcList as it was
    // before any removal.
    TPointEntries kept;
    for (std::size_t k = 0; k < Lists.SrcList.size(); ++k)
        if (!take[k])
            kept.push_back(std::move(Lists.SrcList[k]));
    Lists.SrcList = std::move(kept);
    return int(marked.size());
}
