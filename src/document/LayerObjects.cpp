#include "document/LayerObjects.h"

#include "document/Globals.h"
#include "document/LineReduction.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"

#include <cmath>

QHash<unsigned, int> CountObjectsPerLayer()
{
    QHash<unsigned, int> counts;
    if (!MapObjects)
        return counts;
    // Maps keep long runs of one layer: the last bucket is kept at hand.
    unsigned last = 0;
    int run = 0;
    bool any = false;
    for (const T_Node* node : *MapObjects) {
        if (any && node->LayerNumber == last) {
            ++run;
            continue;
        }
        if (any)
            counts[last] += run;
        last = node->LayerNumber;
        run = 1;
        any = true;
    }
    if (any)
        counts[last] += run;
    return counts;
}

int CountLayerObjects(unsigned Number)
{
    int n = 0;
    if (MapObjects)
        for (const T_Node* node : *MapObjects)
            n += node->LayerNumber == Number;
    return n;
}

double LayerLineLength(unsigned Number)
{
    double sum = 0;
    if (MapObjects)
        for (T_Node* node : *MapObjects)
            if (node->LayerNumber == Number && node->TypeTag() == otLine)
                sum += ReducedLineLength(static_cast<const T_Line&>(*node));
    return sum;
}

double LayerClosedArea(unsigned Number)
{
    double sum = 0;
    if (MapObjects)
        for (T_Node* node : *MapObjects)
            if (node->LayerNumber == Number && node->TypeTag() == otLine) {
                const auto& line = static_cast<const T_Line&>(*node);
                if (line.Closed())
                    sum += std::fabs(ReducedLineAreaUnrounded(line));
            }
    return sum;
}

int RemoveLayerObjects(unsigned Number, bool ToLayerZero)
{
    if (!MapObjects)
        return 0;
    return MapObjects->RemoveWhere([Number, ToLayerZero](T_Node& node) {
        if (node.LayerNumber != Number)
            return false;
        if (ToLayerZero)
            node.LayerNumber = 0;
        return true;
    });
}

void AssignFontKeepUnderline(TFont& Font, const TFont& Source)
{
    const bool underlined = Font.Underline;
    Font = Source;
    if (underlined)
        Font.Underline = true;
}

void ApplyLayersAttributes(const QHash<unsigned, const T_Layer*>& Layers, bool Fonts)
{
    if (!MapObjects || Layers.isEmpty())
        return;
    const TColor white = RGBColor(255, 255, 255);
    for (T_Node* node : *MapObjects) {
        const auto it = Layers.constFind(node->LayerNumber);
        if (it == Layers.constEnd())
            continue;
        const T_Layer& layer = **it;
        if (UndoList)
            UndoList->Add(node, udModify);
        DrawOnScreen(*node, true);
        const bool colour = layer.Color != white;
        if (colour)
            node->SetColor(layer.Color);
        if (node->TypeTag() == otLine) {
            auto& line = static_cast<T_Line&>(*node);
            if (layer.Width != -1)
                line.Width = layer.Width;
            if (layer.LineCode != -1)
                line.LineCode = layer.LineCode;
            if (colour)
                line.BrushColor = layer.Color;
        } else if (Fonts && node->TypeTag() == otText) {
            auto& text = static_cast<T_Text&>(*node);
            AssignFontKeepUnderline(text.Font, layer.LayerFont);
            text.HideBackground = layer.HideBackground ? HideBackgroundOn : HideBackgroundOff;
        } else if (Fonts && node->TypeTag() == otMemo) {
            auto& memo = static_cast<T_Memo&>(*node);
            AssignFontKeepUnderline(memo.Font, layer.LayerFont);
            memo.HideBackground = layer.HideBackground ? HideBackgroundOn : HideBackgroundOff;
        }
        T_Object_List::Reshaped(*node);
        DrawOnScreen(*node, false);
        MapModified = true;
    }
}

void ApplyLayerAttributes(const T_Layer& Layer, bool Fonts)
{
    ApplyLayersAttributes({{Layer.Number, &Layer}}, Fonts);
}

void EditLayerObjects(const T_Layer& Layer, bool Colour, bool Width, bool Line, bool Font)
{
    if (!MapObjects)
        return;
    const auto fontOf = [&Layer](TFont& f, bool Leader) {
        const bool underlined = f.Underline;
        f = Layer.LayerFont;
        if (underlined && Leader)
            f.Underline = true;
    };
    for (T_Node* node : *MapObjects) {
        if (node->LayerNumber != Layer.Number)
            continue;
        if (UndoList)
            UndoList->Add(node, udModify);
        DrawOnScreen(*node, true);
        if (Colour)
            node->SetColor(Layer.Color);
        if (node->TypeTag() == otLine) {
            auto& line = static_cast<T_Line&>(*node);
            if (Colour)
                line.BrushColor = Layer.Color;
            if (Width)
                line.Width = Layer.Width;
            if (Line)
                line.LineCode = Layer.LineCode;
        } else if (Font && node->TypeTag() == otText) {
            auto& text = static_cast<T_Text&>(*node);
            fontOf(text.Font, text.MaOdnosnik());
            text.HideBackground = Layer.HideBackground ? HideBackgroundOn : HideBackgroundOff;
        } else if (Font && node->TypeTag() == otMemo) {
            auto& memo = static_cast<T_Memo&>(*node);
            fontOf(memo.Font, memo.MaOdnosnik());
            memo.HideBackground = Layer.HideBackground ? HideBackgroundOn : HideBackgroundOff;
        }
        T_Object_List::Reshaped(*node);
        DrawOnScreen(*node, false);
        MapModified = true;
    }
}

void SortObjectsByLayers(const std::vector<unsigned>& Order)
{
    if (!MapObjects)
        return;
    // Counting sort: each object's bucket is its layer's place in Order;
    // layers not listed share the last bucket.
    QHash<unsigned, int> place;
    place.reserve(qsizetype(Order.size()));
    for (std::size_t i = 0; i < Order.size(); ++i)
        if (!place.contains(Order[i]))
            place.insert(Order[i], int(i));
    const int others = int(Order.size());
    std::vector<int> bucketOf;
    bucketOf.reserve(std::size_t(MapObjects->Count()));
    std::vector<std::size_t> start(std::size_t(others) + 2, 0);
    unsigned lastLayer = 0;
    int lastBucket = -1;
    for (const T_Node* node : *MapObjects) {
        if (lastBucket < 0 || node->LayerNumber != lastLayer) {
            lastLayer = node->LayerNumber;
            const auto it = place.constFind(lastLayer);
            lastBucket = it == place.constEnd() ? others : *it;
        }
        bucketOf.push_back(lastBucket);
        ++start[std::size_t(lastBucket) + 1];
    }
    for (std::size_t b = 1; b < start.size(); ++b)
        start[b] += start[b - 1];
    std::vector<T_Node*> order(bucketOf.size());
    std::size_t i = 0;
    for (T_Node* node : *MapObjects)
        order[start[std::size_t(bucketOf[i++])]++] = node;
    MapObjects->Reorder(std::move(order));
    MapModified = true;
}
