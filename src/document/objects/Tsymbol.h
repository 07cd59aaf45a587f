#pragma once
// The point symbol of the map: a code placed at a terrain point with an
// angle, an optional point number and height, and X/Y rescale factors. It
// is drawn from the catalogue type of its code (SymbolTypes), else as the
// block of that name (MapBlocks), else as one pixel.
//
// Thirteen oriented codes remember which way their definition was drawn
// (ZeroKata: 1 taller than wide, -1 otherwise): when the catalogue changes
// to a definition of the other orientation, the symbol is drawn a quarter
// turn the other way, so it keeps its direction on the map across table
// families.
//
// Drawing changes nothing in the object. What the Draw of a catalogue
// symbol would once have written (rescales back to 1, the quarter turn of
// an oriented code) is worked out whenever it is needed: DrawAngle(),
// EffectiveZeroKata() and EffectiveRescale() give it, and the map record
// is written from them.
#include "document/objects/Tnode.h"

#include <QString>

class T_Block;
class T_Block_List;
class T_Symbol_Type;
class T_Symbol_Type_List;
class T_Viewport;
class TTextFile;

// "516", "517", "518", "521", "522", "523", "526", "992", "993", "PNN",
// "PSN", "PWN", "PLT", letter case included.
bool IsOrientedCode(const QString& Code);

// While set, every symbol looks its block up again at every use.
// (Declared with the blocks; repeated here for the symbol's users.)
extern bool RelinkBlocks;

class T_Symbol : public T_Node {
public:
    static constexpr int NumberLength = 20;
    static constexpr int CodeLength = 128;

    T_Symbol(const QString& Number0, double x0, double y0, double Angle0, double Height0, const QString& Code0,
             unsigned LayerNumber, TColor Color);

    // First, where it fills the last bytes of T_Node.
    int ZeroKata = 0;
    QString Number; // at most NumberLength characters
    double Angle;   // radians, counter-clockwise
    double ReScaleX = 1;
    double ReScaleY = 1;
    double Height;
    QString Code; // at most CodeLength characters

    int TypeTag() const override { return otSymbol; }
    const QString* SymbolCode() const override { return &Code; }

    // The catalogue type of Code (letter case ignored), nullptr when the
    // catalogue lacks it. Remembered until the catalogue or the code
    // changes.
    const T_Symbol_Type* CatalogueType() const;
    // The block of the same name (marked used), nullptr when none. The link
    // is remembered; it is looked up again after Invalidate, while
    // RelinkBlocks is set, and whenever blocks were added, freed or renamed.
    T_Block* GetTempBlock();
    // Forgets the block link (after a change of Code).
    void Invalidate();

    // Angle, turned a quarter the other way when the catalogue's definition
    // of an oriented code no longer has the orientation ZeroKata recorded.
    double DrawAngle() const;
    // ZeroKata as the orientation follow-up of DrawAngle leaves it.
    int EffectiveZeroKata() const;
    // The rescales a block is placed with: 1 and 1 for a symbol drawn from
    // the catalogue, which keeps none.
    void EffectiveRescale(double& rx, double& ry) const;

    // The insertion point lies strictly inside the viewport's window, or
    // the block placed for this symbol shows in it.
    bool Visible(T_Viewport& Viewport);
    // With a block: copies of its entities placed for this symbol go into
    // MapObjects on the symbol's layer; the symbol stays. False without a
    // block.
    bool Explode();

    void Draw(T_Viewport& Viewport, bool Erase) override;
    void DrawShape(T_Viewport& Viewport) override;
    bool VisibleCut(double minxc, double minyc, double maxxc, double maxyc) override;
    bool Selection(T_Viewport& Viewport, int X0, int Y0) override;
    // Writes the type code, the symbol's part of the record and the common
    // trailer; reading starts after the type code. Writing leaves the
    // object as it is.
    bool Serialize(TTextFile& F, bool Write) override;
    void GetMax(double& minx, double& miny, double& maxx, double& maxy) override;
    T_Node* Duplicate() override;
    bool Equals(T_Node* Node) override;
    // One INSERT of the block named after the code (DxfSymbolBlockName),
    // placed with the angle and rescales the symbol is drawn with; nothing
    // for a blank code. A code that neither the catalogue nor the map's
    // blocks know still gets its INSERT: the export writes it a block of
    // its own (a point), so the symbol and its code survive the exchange.
    void ExportDxf(TTextFile& F) override;

private:
    T_Block* TempBlock = nullptr;
    bool Checked = false;
    // What the block link was made under.
    const T_Block_List* linkList_ = nullptr;
    unsigned linkGeneration_ = 0;
    QString linkCode_;
    // What the catalogue type was found under.
    mutable const T_Symbol_Type* type_ = nullptr;
    mutable const T_Symbol_Type_List* typeList_ = nullptr;
    mutable unsigned typeGeneration_ = 0;
    mutable QString typeCode_;
    mutable bool typeKnown_ = false;
};

// The third value of a symbol record: the rescales ("%d.%de000" of the
// factors times 1000) when a factor is neither 0 nor 1, else the height.
QByteArray SymbolRescaleLine(double ReScaleX, double ReScaleY, double Height);
// Reads that value back: "e000" gives the two rescales; a value without
// '.', "E" or "e" an old single rescale (both factors); anything else the
// height. False when a number does not convert.
bool ReadSymbolRescaleLine(std::string_view Line, double& ReScaleX, double& ReScaleY, double& Height);

// The DXF block name of a symbol code: the code through the symbol-code
// recode table, made DXF-safe. The exporter names the block definitions of
// the catalogue's types and of the map's blocks the same way. A code the
// table turns into nothing keeps its own name, so that the insert still
// names a block.
QString DxfSymbolBlockName(const QString& Code);

// Links every symbol of MapObjects to the block that now bears its code.
void RelinkSymbolBlocks();

// Registers the symbol with the object factory under its type tag.
void RegisterSymbolMaker();
