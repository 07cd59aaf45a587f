#pragma once
// Numbered layers. Layer 0 is not in MapLayers: DefaultLayer, named "0",
// stands for it and is always shown. A name may end in " podw." and a
// number: the sub-layer.
#include "platform/Color.h"
#include "platform/Font.h"

#include <QString>
#include <vector>

class TTextFile;

class T_Layer {
public:
    // A nullptr font gives Arial 8 with the Central European character set.
    T_Layer(unsigned Number0, const QString& Name0, TColor Color0, int LineCode0, double Width0,
            unsigned Sublayer0, bool Freezed0, const TFont* LFont = nullptr);

    bool Freezed;
    unsigned Number;
    unsigned PasteNumber = 0;
    unsigned SubLayer;
    QString Name;
    TColor Color;
    int LineCode;
    double Width;
    TFont LayerFont;
    bool HideBackground = false;
    bool Used = false;

    // The layer's [Layer] record of the map file. Writing puts out the tag
    // line too; reading starts after it and fails when the number, colour,
    // line code, width, sub-layer or font size does not convert.
    bool Serialize(TTextFile& F, bool Write);
    // The record of a map being inserted. Reading sets PasteNumber to the
    // number read; when MapLayers already has a layer of exactly this name
    // and sub-layer, that layer takes the PasteNumber and the answer is
    // false (this one is not needed). A record that cannot be read answers
    // false with PasteNumber 0. Writing is Serialize.
    bool SerializeCut(TTextFile& F, bool Write);
    // The layer's entry of a DXF LAYER table. Colour and line type are the
    // layer's own only with Cfg.DXFNormalLine; otherwise 7 and CONTINUOUS.
    void ExportDXF(TTextFile& F) const;

    void Show() { Visible = true; }
    void Hide() { Visible = false; }
    bool Showed() const { return Visible; }

private:
    bool Visible = true;
};

// The layers of the open map in the order they were read or added; owns
// them.
class T_Layer_List {
public:
    T_Layer_List() = default;
    ~T_Layer_List();
    T_Layer_List(const T_Layer_List&) = delete;
    T_Layer_List& operator=(const T_Layer_List&) = delete;

    int Count() const { return int(layers_.size()); }
    // nullptr outside 0..Count-1.
    T_Layer* Items(int Index) const;
    // Appends (the list takes the layer); returns its index.
    int Add(T_Layer* Layer);
    void Insert(int Index, T_Layer* Layer);
    // Takes the layer at Index out without freeing it.
    T_Layer* Extract(int Index);
    // Frees the layer at Index.
    void Delete(int Index);
    // Frees every layer, last to first.
    void Clear();
    // The first layer with the number, nullptr when none.
    T_Layer* FindNumber(unsigned Number) const;

    std::vector<T_Layer*>::const_iterator begin() const { return layers_.begin(); }
    std::vector<T_Layer*>::const_iterator end() const { return layers_.end(); }

private:
    std::vector<T_Layer*> layers_;
};

// A name as a DXF layer name: through the layer-name recoding and made
// DXF-safe; the layer number + 1000 when that leaves nothing.
QString DxfLayerName(const QString& Name, unsigned Number);

// Look-ups over MapLayers and DefaultLayer.
T_Layer* LayerByNumber(unsigned Number);
QString LayerNameByNumber(unsigned Number);
QString LayerBaseName(const QString& Name);
unsigned SubLayerOfName(const QString& Name);
// The number of the layer with the name (sub-layer suffix included);
// with Create a missing layer is appended; -1 when missing otherwise.
int FindOrAddLayer(const QString& Name, bool Create, TColor Color);
// Frees every layer of MapLayers and leaves it empty.
void ClearLayerList();
