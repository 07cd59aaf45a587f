#pragma once
// The single-line text of the map: a string at a terrain point in a font of
// its own (a screen font or the vector font), turned by an angle, justified
// about the point, with an optional opaque background, underline, leader
// line, superscripts ("^" up to the next blank) and subscripts ("{...}").
// A text can be an attribute of another object. A text holding "|" is
// drawn as a multi-line text, one line per part.
//
// Text heights are font sizes: 4 x the height in millimetres on paper.
#include "document/RealPoint.h"
#include "document/objects/Tnode.h"
#include "document/render/Canvas.h"
#include "platform/Font.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class T_Line;
class T_Viewport;
class TCanvas;
class TTextFile;

// Background codes of texts and multi-line texts.
constexpr double HideBackgroundOn = 181;
constexpr double HideBackgroundOff = 182;
// The leader point of a text without a leader.
constexpr double NoLeader = -999999;

class T_Text : public T_Node {
public:
    T_Text(double x0, double y0, double Angle0, double HideBackground0, const TFont& Font0, const QString& Text0,
           unsigned LayerNumber, TColor Color);
    ~T_Text() override;

    // Fields widest first, as in T_Node (the first one fills its last
    // bytes).
    int MasterID = 0;
    double xo = NoLeader;
    double yo = NoLeader;
    double Angle = 0; // degrees, counter-clockwise
    double HideBackground = 0;
    QString AttrName; // at most 255 characters are stored
    TFont Font;
    QString Text;
    std::int8_t AttrVisible = 0;
    std::int8_t HorizJust = 0; // 0 left, 1 centre, 2 right
    std::int8_t VertJust = 0;  // 0 top, 1 middle, 2 bottom

    int TypeTag() const override { return otText; }

    // An attribute whose value is hidden: not drawn, hit, cut, measured or
    // exported.
    bool isAttr() const;
    bool MaOdnosnik() const { return xo != NoLeader; }
    // Adds an offset in the text's own frame to a terrain point: dx across
    // the text (towards its top), dy along it.
    void MoveXY(double& xx, double& yy, double dx, double dy) const;
    // The box of the text in pixels of the viewport: P4 the top-left, P3
    // the top-right, P2 the bottom-right and P1 the bottom-left corner of
    // an unrotated text.
    void FindBounds(QPoint& P1, QPoint& P2, QPoint& P3, QPoint& P4, T_Viewport& Viewport, bool Exact);
    bool Visible(T_Viewport& Viewport);
    // The justified drawing origin (terrain): the top-left of the text.
    void ScreenFontOrigin(double& xx, double& yy) const;
    void VectorFontOrigin(double& xx, double& yy, const T_Viewport& Viewport) const;
    // The leader line (a new T_Line the caller frees), nullptr without one.
    T_Line* LeaderLine(T_Viewport& Viewport) const;
    void UnderlineEnds(double& X1, double& Y1, T_Viewport& Viewport, double& X2, double& Y2) const;

    // Commands: a double underline as two new lines of the map (used when
    // measured values are labelled), a strike-out line, and the cutting
    // away of other lines under the text.
    void Podkresl2();
    void Przekresl();
    void MaskLines();

    void Draw(T_Viewport& Viewport, bool Erase) override;
    void DrawShape(T_Viewport& Viewport) override;
    bool VisibleCut(double minxc, double minyc, double maxxc, double maxyc) override;
    bool Selection(T_Viewport& Viewport, int X0, int Y0) override;
    // Writes the type code, the text's part of the record and the common
    // trailer; reading starts after the type code.
    bool Serialize(TTextFile& F, bool Write) override;
    void GetMax(double& minx, double& miny, double& maxx, double& maxy) override;
    void PasteScale(double Scal, double A, double B) override;
    void MoveBy(double dx, double dy) override;
    // A TEXT entity, after the leader or underline as line work; a text
    // holding "|" goes out as a multi-line text. Hidden attributes write
    // nothing.
    void ExportDxf(TTextFile& F) override;
    T_Node* Duplicate() override;
    bool Equals(T_Node* Node) override;
    void AttachTo(T_Node& Master) override { MasterID = Master.NodeID; }

    // TextWidthOnMap of the text in its font, measured once for each text
    // and font it has had.
    double WidthOnMap(int Scale) const;

private:
    // What drawing asks of Text at every redraw, found once for the string
    // it was found for (another string, even an equal one, finds it again):
    // whether it holds line breaks or superscripts and subscripts, and its
    // width at scale 1 in the font it was measured in (-1: not measured).
    struct Traits {
        QString Text;
        bool Lines = false;
        bool Scripts = false;
        TFont WidthFont;
        double WidthAtOne = -1;
    };
    const Traits& TextTraits() const;
    mutable Traits traits_;
    // Where the canvas keeps the drawn text.
    TTextHandle drawn_;
};

// Whether the pixel lies inside the quadrilateral (a point on an edge does
// not).
bool PointInsideQuad(const QPoint (&P)[4], int X0, int Y0);

// The lines of a text holding "|": the first part always, then each
// following part up to the first empty one.
QStringList SplitTextLines(const QString& Text);

// Segments of a text with superscripts and subscripts, in order: Kind 0
// normal, 1 superscript ("^" up to the next blank, the blanks dropped), -1
// subscript ("{" up to "}").
struct TScriptSegment {
    int Kind = 0;
    QString Text;
    bool operator==(const TScriptSegment&) const = default;
};
std::vector<TScriptSegment> SplitScriptText(const QString& Text);

// Draw Text with its superscripts and subscripts from (x, y), the top-left
// of the text, along the angle (degrees): in the vector font as prepared by
// SetupVectorFont, or in a logical font on the canvas. The screen form
// returns the kind of the last segment.
void DrawScriptTextVector(TCanvas& Canvas, const QString& Text, double Angle, int x, int y);
// A text without scripts may keep a handle to what the canvas keeps of it.
int DrawScriptTextScreen(const QString& Text, const TLogFont& LogFont, TCanvas& Canvas, double Angle, int x, int y,
                         TTextHandle* Handle = nullptr);

// The logical font of a map text: height p pixels, the angle, the style
// and the face of Font.
TLogFont MapTextLogFont(const TFont& Font, int p, double Angle, bool Underline);

// The box of a text in the font at a size in points, measured as the
// screen would show it (on the printer's canvas when the viewport prints).
QSize MeasureMapText(const TFont& Font, int Size, const QString& Text, const T_Viewport& Viewport);

// The font record of texts and multi-line texts: STR name, INT size, BOOL
// bold, italic, underline, strike-out. Reading fails on a size that is no
// number (BadSize is then set).
void WriteFontRecord(TTextFile& F, const TFont& Font);
bool ReadFontRecord(TTextFile& F, TFont& Font, bool& BadSize);

// After a change of the map scale: asks how text heights are to follow it
// and rescales every text and multi-line text of the map in one undo step.
void RescaleTextHeights(int OldScale, int NewScale);
// The rescale itself: Choice 1 the K-1 recommendations, 2 proportional
// (never below size 1), anything else nothing.
void ApplyTextRescale(int OldScale, int NewScale, int Choice);
// The new size of a text of Size under the K-1 recommendations; Size again
// when its height belongs to no class.
int K1RescaledSize(int Size, int OldScale, int NewScale);

// Registers texts and multi-line texts with the object factory (the map
// reader's starting objects) and gives the viewport its grid labels.
void RegisterTextMakers();
