#pragma once
// The Edit menu's selection by attribute: which objects each command picks,
// and the one loop that marks them (select all shares it). The loop only
// sets flags; the caller redraws once.
#include "platform/Color.h"

#include <QString>

class T_Node;
class T_Object_List;

enum class TSelectBy {
    Shown,      // every shown object
    Color,      // shown, of the colour
    TextColor,  // shown texts and multi-line texts of the colour
    LineStyle,  // shown lines of the line code
    LineWidth,  // shown lines of exactly the width
    Layer,      // on the layer, shown or not
    Symbol,     // shown symbols of exactly the code
    FreePoints, // shown free points
};

struct TSelectRule {
    TSelectBy By = TSelectBy::Shown;
    TColor Color = clBlack;
    int LineCode = 0;
    double Width = 0;
    unsigned Layer = 0;
    QString Code;
};

// The rule with the active colour, line code, width and layer.
TSelectRule ActiveSelectRule(TSelectBy By);
bool SelectRuleMeets(const TSelectRule& Rule, T_Node& Node);

struct TSelectResult {
    int Selected = 0;  // objects the rule picked
    bool Line = false; // a line among them
};

// Marks every object the rule picks, in list order; with ClearFirst every
// other object loses its mark.
TSelectResult SelectObjectsBy(T_Object_List& List, const TSelectRule& Rule, bool ClearFirst);
