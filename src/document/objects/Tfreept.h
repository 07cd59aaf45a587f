#pragma once
// A surveyed point of the map: a position with a point number, a height
// and a code. It is drawn as a dot and/or a small circle with up to three
// labels (number, height, code); their fonts, offsets and visibility are
// the configuration's and the same for every point, only the number
// label's offset is kept per point. Labels keep their size on the screen
// whatever the zoom.
#include "document/objects/Tnode.h"
#include "platform/Font.h"

#include <QString>
#include <cstdint>

class T_Viewport;
class TTextFile;

class T_Free_Point : public T_Node {
public:
    // Characters of Number and Code kept.
    static constexpr int TextLength = 20;

    // Number0 and Code0 are cut to 20 characters; a height of 1e15 or
    // more (the no-height value of point sources) becomes 0. The number
    // label's offset comes from the configuration.
    T_Free_Point(const QString& Number0, double x0, double y0, double Height0, const QString& Code0,
                 unsigned LayerNumber, TColor Color);
    ~T_Free_Point() override;

    int dx; // number label offset, millimetres on paper upwards
    int dy; // number label offset, millimetres on paper to the right

private:
    // Where drawing keeps the point's labels between redraws (0: nowhere
    // yet); in the room the fields around it leave.
    std::uint32_t labelSlot_ = 0;

public:
    double Height = 0; // 0: no height
    QString Number;
    QString Code;

    int TypeTag() const override { return otFreePoint; }

    // The position lies strictly inside the viewport's window.
    bool Visible(const T_Viewport& Viewport) const;
    // The pixel box of the number label; all zero when numbers are not
    // shown.
    void NumberBox(T_Viewport& Viewport, int& Left, int& Top, int& Right, int& Bottom) const;
    // Radius in pixels of the point's circle.
    int PixelRadius(const T_Viewport& Viewport) const;

    void Draw(T_Viewport& Viewport, bool Erase) override;
    void DrawShape(T_Viewport& Viewport) override;
    bool VisibleCut(double minxc, double minyc, double maxxc, double maxyc) override;
    bool Selection(T_Viewport& Viewport, int X0, int Y0) override;
    // Writes the type code, the point's part of the record and the common
    // trailer; reading starts after the type code.
    bool Serialize(TTextFile& F, bool Write) override;
    void GetMax(double& minx, double& miny, double& maxx, double& maxy) override;
    // One POINT entity.
    void ExportDxf(TTextFile& F) override;
    T_Node* Duplicate() override;
    bool Equals(T_Node* Node) override;
};

// The pixel height (negative: character height) of a label font at the
// viewport's resolution, not scaled by the zoom.
int FreeLabelPixelHeight(const TFont& Font, const T_Viewport& Viewport);

// How far, in pixels, a number label can reach from its offset point (its
// widest number and its height in the number font); a click within it may
// hit the label.
int FreeNumberReachPixels();

// Registers the free point with the object factory: the map reader starts
// from an empty point at 0, 0 on the active layer in the active colour.
void RegisterFreePointMaker();
