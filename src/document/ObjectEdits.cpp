// Operations of the object list that look objects up by their contents or
// change them in bulk: free points by number, the safe addition of points
// coming from point tables, free points and symbols made from their dialogs'
// fields, multi-line texts, attribute texts and the recoding of line codes.
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "formats/recode/RecodeTable.h"
#include "document/tables/PointTable.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"

#include <cmath>
#include <memory>

namespace {

// Points closer than this in both coordinates are the same surveyed point.
constexpr double SamePointTolerance = 0.001;

// Whether MapObjects already holds the point: its first free point of that
// number lies at (x, y). Later points of the same number are not asked.
bool AlreadyInMap(const QString& Number, double x, double y)
{
    if (!MapObjects)
        return false;
    int index = 0;
    if (!MapObjects->FindPoint(Number, index))
        return false;
    const T_Node* found = MapObjects->GetItems(index);
    return std::fabs(found->X - x) < SamePointTolerance && std::fabs(found->Y - y) < SamePointTolerance;
}

// Millimetres on paper in terrain metres at the map's scale.
double PaperMmToTerrain(double mm)
{
    return MapViewport ? MapViewport->mm2t(mm) : mm / 1000 * 500;
}

// Writes a new point into the main window's point table when it has a
// folder: the table is opened for this one point and closed again (a table
// some other command holds open stays open for it).
void StoreNewPoint(const QString& Number, const QString& Code, double X, double Y, double H)
{
    T_Point_Table* table = HookPointTable();
    if (!table || table->DatabaseName.isEmpty())
        return;
    const bool wasOpen = table->Active();
    if (!wasOpen && !table->Open()) {
        ShowError(QStringLiteral("Błąd podczas otwarcia tabeli !"));
        return;
    }
    // A write that fails says why rather than pass for done; the point
    // stays on the map either way.
    if (!StorePointInTable(*table, Number, Code, X, Y, H))
        ShowError(table->ErrorText());
    if (!wasOpen)
        table->Close();
}

} // namespace

bool T_Object_List::FindPoint(const QString& Number, int& Point_Index) const
{
    for (std::size_t i = 0; i < List.size(); ++i) {
        const T_Node* node = List[i];
        if (node->TypeTag() == otFreePoint && static_cast<const T_Free_Point*>(node)->Number == Number) {
            Point_Index = int(i);
            return true;
        }
    }
    Point_Index = 0;
    return false;
}

void T_Object_List::AddFreePointSafe(const QString& nr, double x, double y)
{
    const QString number = StripSpacesAndTabs(nr);
    if (!MapObjects || AlreadyInMap(number, x, y))
        return;
    auto* fp = new T_Free_Point(number, x, y, 0, QString(), ActiveLayer, ActiveColor);
    DrawOnScreen(*fp, false);
    MapObjects->Add(fp);
}

bool T_Object_List::AddFreePointSafe1(T_Free_Point* fp)
{
    if (!fp || !MapObjects || AlreadyInMap(fp->Number, fp->X, fp->Y))
        return false;
    DrawOnScreen(*fp, false);
    MapObjects->Add(fp);
    return true;
}

T_Free_Point* T_Object_List::AddFreePoint(const TFreeDlgFields& Dlg)
{
    auto* fp = new T_Free_Point(Dlg.NumberEd, Dlg.XEd, Dlg.YEd, Dlg.HeightEd, Dlg.CodeEd, ActiveLayer, Dlg.ColorCb);
    DrawOnScreen(*fp, false);
    Add(fp);
    if (Dlg.ToZentrixCB)
        StoreNewPoint(Dlg.NumberEd, Dlg.CodeEd, Dlg.XEd, Dlg.YEd, Dlg.HeightEd);
    return fp;
}

T_Symbol* T_Object_List::AddSymbol(double Angle, const TSymbolDlgFields& Dlg)
{
    const TUndoStep step;
    const double x = Dlg.XEd, y = Dlg.YEd;
    auto* symbol = new T_Symbol(Dlg.NumberEd, x, y, Angle, Dlg.HeightEd, Dlg.CodeEd, ActiveLayer, Dlg.ColorCb);
    DrawOnScreen(*symbol, false);
    Add(symbol);

    if (!Dlg.NumberEd.isEmpty()) {
        QString there;
        FreePointNumberAt(there, x, y);
        if (there.isEmpty()) {
            auto* fp = new T_Free_Point(symbol->Number, x, y, Dlg.HeightEd, symbol->Code, ActiveLayer, Dlg.ColorCb);
            Add(fp);
            DrawOnScreen(*fp, false);
        }
    }

    const auto addText = [this](double tx, double ty, const TFont& font, const QString& text) {
        auto* t = new T_Text(tx, ty, 0, HideBackgroundOff, font, text, ActiveLayer, ActiveColor);
        DrawOnScreen(*t, false);
        Add(t);
    };
    if (Dlg.NumberCB)
        addText(x + PaperMmToTerrain(Cfg.SymbolNumberDX), y + PaperMmToTerrain(Cfg.SymbolNumberDY),
                Cfg.SymbolNumberFont, Dlg.NumberEd);
    if (Dlg.HeightCB)
        addText(x + PaperMmToTerrain(Cfg.SymbolHeightDX), y + PaperMmToTerrain(Cfg.SymbolHeightDY),
                Cfg.SymbolHeightFont, Dlg.HeightText);
    if (Dlg.OpisCB)
        addText(x, y, Cfg.SymbolNumberFont, Dlg.Opis);

    if (Dlg.ToZentrixCB && !Dlg.NumberEd.isEmpty())
        StoreNewPoint(Dlg.NumberEd, Dlg.CodeEd, x, y, Dlg.HeightEd);
    return symbol;
}

void T_Object_List::AddMemo(double X, double Y, double Angle, double HideBackground, const QStringList& Lines,
                            const TFont& Font, TColor Color)
{
    auto memo = std::make_unique<T_Memo>(Lines, X, Y, Angle, HideBackground, Font, ActiveLayer, Color);
    DrawOnScreen(*memo, false);
    Add(memo.release());
}

bool T_Object_List::SetAttr(const QString& Attr, const QString& Val)
{
    bool any = false;
    for (T_Node* node : List) {
        if (node->TypeTag() != otText)
            continue;
        auto* text = static_cast<T_Text*>(node);
        if (text->AttrName == Attr) {
            text->Text = Val;
            Reshaped(*text);
            any = true;
        }
    }
    return any;
}

int T_Object_List::RecodeSymbols()
{
    // One undo step takes the whole recode back; only what changes is
    // recorded. Symbols find their catalogue type and block again by the
    // new code.
    TUndoStep step;
    int changed = 0;
    for (T_Node* node : List) {
        if (auto* symbol = dynamic_cast<T_Symbol*>(node)) {
            const QString code = RecodeSymbolCode(symbol->Code).left(T_Symbol::CodeLength);
            if (code == symbol->Code)
                continue;
            if (UndoList)
                UndoList->Add(symbol, udModify);
            symbol->Code = code;
            Reshaped(*symbol);
            ++changed;
        }
    }
    return changed;
}

int T_Object_List::RecodeLines()
{
    // One undo step takes the whole recode back; only what changes is
    // recorded.
    TUndoStep step;
    int changed = 0;
    for (T_Node* node : List) {
        if (node->TypeTag() != otLine)
            continue;
        auto* line = static_cast<T_Line*>(node);
        const QString key = line->Name.isEmpty() ? QString::number(line->LineCode) : line->Name;
        bool ok = false;
        const int code = RecodeLineCode(key).toInt(&ok);
        if (!ok || code == line->LineCode)
            continue;
        if (UndoList)
            UndoList->Add(line, udModify);
        line->LineCode = code;
        ++changed;
    }
    return changed;
}
