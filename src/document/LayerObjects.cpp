/*
 * Works on the global MapObjects list by layer number: counts and measures a layer's objects,
 * removes them, restyles them and sorts the list. Restyling takes one path: ApplyLayersAttributes
 * and EditLayerObjects turn layers into TLayerLook values, and GiveLook compares, records, changes
 * and redraws one object at a time. While MapObjects is null, the queries give zero or an empty
 * hash and the other map operations do nothing.
 */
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
#include <functional>
#include <optional>

// Adds whole runs to the hash instead of single objects. Layers 3, 3, 3, 5, 3 cost three updates
// (3 by three, 5 by one, 3 by one) and give 3: 4 and 5: 1.
QHash<unsigned, int> CountObjectsPerLayer()
{
    QHash<unsigned, int> counts;
    if (!MapObjects)
        return counts;
    // Maps keep long runs of one layer: the last bucket is kept at hand.
    unsigned last = 0;
    int run = 0;
    // Tells "no run yet" from a run on layer 0, which last = 0 alone could not.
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
    // The final run has no change of layer after it to store it; an empty map has no run to add.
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

// Absolute values are summed, so areas of opposite sign do not cancel out; a polygon lying inside
// another of the same layer adds its area as well.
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
    // The predicate both selects and edits: the layer number is compared first, then set to 0
    // before true hands the object over for removal.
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
    // Read before the assignment overwrites it. The flag is only ever added: an underlined Source
    // underlines Font too.
    const bool underlined = Font.Underline;
    Font = Source;
    if (underlined)
        Font.Underline = true;
}

namespace {

// What a layer gives its objects; each part only when set.
struct TLayerLook {
    // An empty part means "leave as it is", so white or -1 can still be given as real values.
    std::optional<TColor> Colour;
    std::optional<double> Width;
    std::optional<int> LineCode;
    // Turns a text's font into the layer's (the flag: the text leads).
    std::function<void(TFont&, bool)> Font;
    // Must be set whenever Font is, since GiveLook dereferences it after checking Font alone.
    std::optional<double> HideBackground;
};

// The object with the look: recorded, changed and drawn anew only when the
// look changes something, so that giving an object what it has is no
// change of the map.
void GiveLook(T_Node& Node, const TLayerLook& Look)
{
    const auto fontDiffers = [&Look](const TFont& f, bool leader, double hide) {
        if (!Look.Font)
            return false;
        // Tried on a copy, because the result depends on the font's present underline: a font
        // differing from the layer's only by a kept underline counts as unchanged.
        TFont wanted = f;
        Look.Font(wanted, leader);
        return !(wanted == f) || hide != *Look.HideBackground;
    };
    bool differs = Look.Colour && Node.Color() != *Look.Colour;
    if (Node.TypeTag() == otLine) {
        const auto& line = static_cast<const T_Line&>(Node);
        differs = differs || (Look.Colour && line.BrushColor != *Look.Colour) || (Look.Width && line.Width != *Look.Width)
                  || (Look.LineCode && line.LineCode != *Look.LineCode);
    } else if (Node.TypeTag() == otText) {
        const auto& text = static_cast<const T_Text&>(Node);
        differs = differs || fontDiffers(text.Font, text.MaOdnosnik(), text.HideBackground);
    } else if (Node.TypeTag() == otMemo) {
        const auto& memo = static_cast<const T_Memo&>(Node);
        differs = differs || fontDiffers(memo.Font, memo.MaOdnosnik(), memo.HideBackground);
    }
    if (!differs)
        return;
    // Comes before the first change, while the node still carries its old look.
    if (UndoList)
        UndoList->Add(&Node, udModify);
    // This draw runs with the old look and the one at the end with the new, so every change has to
    // stay between the two.
    DrawOnScreen(Node, true);
    if (Look.Colour)
        Node.SetColor(*Look.Colour);
    if (Node.TypeTag() == otLine) {
        auto& line = static_cast<T_Line&>(Node);
        if (Look.Colour)
            line.BrushColor = *Look.Colour;
        if (Look.Width)
            line.Width = *Look.Width;
        if (Look.LineCode)
            line.LineCode = *Look.LineCode;
    } else if (Look.Font && Node.TypeTag() == otText) {
        auto& text = static_cast<T_Text&>(Node);
        Look.Font(text.Font, text.MaOdnosnik());
        text.HideBackground = *Look.HideBackground;
    } else if (Look.Font && Node.TypeTag() == otMemo) {
        auto& memo = static_cast<T_Memo&>(Node);
        Look.Font(memo.Font, memo.MaOdnosnik());
        memo.HideBackground = *Look.HideBackground;
    }
    T_Object_List::Reshaped(Node);
    DrawOnScreen(Node, false);
    MapModified = true;
}

} // namespace

void ApplyLayersAttributes(const QHash<unsigned, const T_Layer*>& Layers, bool Fonts)
{
    if (!MapObjects || Layers.isEmpty())
        return;
    // The looks once per layer, not per object.
    const TColor white = RGBColor(255, 255, 255);
    QHash<unsigned, TLayerLook> looks;
    looks.reserve(Layers.size());
    for (auto it = Layers.constBegin(); it != Layers.constEnd(); ++it) {
        // Dereferenced unchecked, so the hash must hold no null layers; the font function below
        // also keeps this pointer until the objects are done.
        const T_Layer* layer = it.value();
        TLayerLook look;
        if (layer->Color != white)
            look.Colour = layer->Color;
        if (layer->Width != -1)
            look.Width = layer->Width;
        if (layer->LineCode != -1)
            look.LineCode = layer->LineCode;
        if (Fonts) {
            look.Font = [layer](TFont& f, bool) { AssignFontKeepUnderline(f, layer->LayerFont); };
            look.HideBackground = layer->HideBackground ? HideBackgroundOn : HideBackgroundOff;
        }
        looks.insert(it.key(), std::move(look));
    }
    for (T_Node* node : *MapObjects) {
        const auto it = looks.constFind(node->LayerNumber);
        if (it != looks.constEnd())
            GiveLook(*node, *it);
    }
}

void ApplyLayerAttributes(const T_Layer& Layer, bool Fonts)
{
    ApplyLayersAttributes({{Layer.Number, &Layer}}, Fonts);
}

// Copies the layer's values as they stand, so a width or line code of -1 is written too, unlike in
// ApplyLayersAttributes. An underlined text that is no leader loses its underline unless the
// layer's font has one.
void EditLayerObjects(const T_Layer& Layer, bool Colour, bool Width, bool Line, bool Font)
{
    if (!MapObjects)
        return;
    TLayerLook look;
    if (Colour)
        look.Colour = Layer.Color;
    if (Width)
        look.Width = Layer.Width;
    if (Line)
        look.LineCode = Layer.LineCode;
    if (Font) {
        look.Font = [&Layer](TFont& f, bool Leader) {
            const bool underlined = f.Underline;
            f = Layer.LayerFont;
            if (underlined && Leader)
                f.Underline = true;
        };
        look.HideBackground = Layer.HideBackground ? HideBackgroundOn : HideBackgroundOff;
    }
    for (T_Node* node : *MapObjects)
        if (node->LayerNumber == Layer.Number)
            GiveLook(*node, look);
}

// With Order 5, 2 and objects on layers 2, 7, 5, 2 the buckets are 1, 2, 0, 1 and the starts 0, 1,
// 3; the objects land at 1, 3, 0, 2, giving layers 5, 2, 2, 7.
void SortObjectsByLayers(const std::vector<unsigned>& Order)
{
    if (!MapObjects)
        return;
    // Counting sort: each object's bucket is its layer's place in Order;
    // layers not listed share the last bucket.
    QHash<unsigned, int> place;
    place.reserve(qsizetype(Order.size()));
    // A number listed twice keeps its first place; the bucket of the later one stays empty.
    for (std::size_t i = 0; i < Order.size(); ++i)
        if (!place.contains(Order[i]))
            place.insert(Order[i], int(i));
    const int others = int(Order.size());
    std::vector<int> bucketOf;
    bucketOf.reserve(std::size_t(MapObjects->Count()));
    // One slot per bucket, the shared last one included, plus one because counts are stored a slot
    // higher; the running sum then turns them into first positions.
    std::vector<std::size_t> start(std::size_t(others) + 2, 0);
    unsigned lastLayer = 0;
    // -1 means no layer looked up yet; after that the hash is asked only when the layer changes.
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
    // Must visit the objects in the same order as the loop that filled bucketOf, as i pairs the
    // two. Advancing the start after each object keeps the present order within a bucket.
    for (T_Node* node : *MapObjects)
        order[start[std::size_t(bucketOf[i++])]++] = node;
    MapObjects->Reorder(std::move(order));
    MapModified = true;
}
