/*
 * Picks objects by one attribute and marks them. ActiveSelectRule copies the active settings into
 * a rule, SelectRuleMeets tests one object against the field that By names, and SelectObjectsBy
 * runs that test down the list. Settings changed later do not reach a rule already made.
 */
#include "document/ObjectSelection.h"

#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"

TSelectRule ActiveSelectRule(TSelectBy By)
{
    // Code stays empty here, so a Symbol rule needs it filled in by the caller before use.
    TSelectRule r;
    r.By = By;
    r.Color = ActiveColor;
    r.LineCode = ActiveLineCode;
    r.Width = ActiveWidth;
    r.Layer = ActiveLayer;
    return r;
}

bool SelectRuleMeets(const TSelectRule& Rule, T_Node& Node)
{
    // The layer rule alone looks past hidden layers; the tag is read before
    // the layer test, which costs more.
    if (Rule.By == TSelectBy::Layer)
        return Node.LayerNumber == Rule.Layer;
    const int tag = Node.TypeTag();
    switch (Rule.By) {
    case TSelectBy::Shown:
        break;
    case TSelectBy::Color:
        if (Node.PColor != Rule.Color)
            return false;
        break;
    case TSelectBy::TextColor:
        if ((tag != otText && tag != otMemo) || Node.PColor != Rule.Color)
            return false;
        break;
    case TSelectBy::LineStyle:
    case TSelectBy::LineWidth: {
        if (tag != otLine)
            return false;
        // The cast relies on the tag test just above and must stay behind it.
        const auto* line = static_cast<const T_Line*>(&Node);
        if (Rule.By == TSelectBy::LineStyle ? line->LineCode != Rule.LineCode : line->Width != Rule.Width)
            return false;
        break;
    }
    case TSelectBy::Symbol:
        if (tag != otSymbol || static_cast<const T_Symbol*>(&Node)->Code != Rule.Code)
            return false;
        break;
    case TSelectBy::FreePoints:
        if (tag != otFreePoint)
            return false;
        break;
    case TSelectBy::Layer:
        break;
    }
    return Node.Showed();
}

TSelectResult SelectObjectsBy(T_Object_List& List, const TSelectRule& Rule, bool ClearFirst)
{
    TSelectResult result;
    for (T_Node* node : List) {
        if (SelectRuleMeets(Rule, *node)) {
            node->Selected = true;
            // Objects that were already marked count too, so this is the number of matches, not of
            // new marks.
            ++result.Selected;
            result.Line = result.Line || node->TypeTag() == otLine;
        } else if (ClearFirst) {
            node->Selected = false;
        }
    }
    return result;
}
