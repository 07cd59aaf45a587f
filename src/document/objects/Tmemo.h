#pragma once
// A block of text lines at one terrain point: one font, angle, background
// and colour for all lines, which stand one under the other, aligned left,
// centred or right about the anchor. An optional leader line runs from a
// second point to the underline of the first line. Two lines in an
// underlined font are a fraction: only the upper one is underlined.
#include "document/objects/Tnode.h"
#include "document/render/Canvas.h"
#include "platform/Font.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <vector>

class T_Line;
class T_Viewport;
class TCanvas;
struct TLogFont;
class TTextFile;

class T_Memo : public T_Node {
public:
    T_Memo(const QStringList& linie, double x0, double y0, double Angle0, double HideBackground0, const TFont& Font0,
           unsigned LayerNumber, TColor Color);
    ~T_Memo() override;

    // First, where it fills the last bytes of T_Node.
    int TypLinii = 0;  // line code of the leader line
    QStringList VerseList;
    double xo;
    double yo;
    int HorizJust = 0; // 2: the leader meets the right end of the underline
    int TxtJust = 0;   // 0 left, 1 centred, 2 right about the anchor
    double Angle;      // degrees, counter-clockwise
    double HideBackground;
    TFont Font;

    int TypeTag() const override { return otMemo; }

    bool MaOdnosnik() const;
    // Moves the anchor up by the block's height (2) or half of it (1).
    void MoveVertJust(int vj);
    // Memos are never culled against the window.
    bool Visible(T_Viewport&) const { return true; }
    // The underline of the first line (or of the second when it is
    // longer), from the leader's side.
    void UnderlineEnds(double& X1, double& Y1, double& X2, double& Y2) const;
    // The leader line (a new T_Line the caller frees), nullptr without one.
    T_Line* LeaderLine() const;
    // Moves a line's start by its justification; the line is measured in
    // the logical font, or in the vector font as prepared when LogFont is
    // nullptr.
    void JustifyLine(TCanvas& Canvas, int& column, int& row, const QString& line, const TLogFont* LogFont) const;
    // The block's box in pixels (P4 the origin at the anchor).
    void Bounds(QPoint& P1, QPoint& P2, QPoint& P3, QPoint& P4, bool Exact, T_Viewport& Viewport) const;

    void Draw(T_Viewport& Viewport, bool Erase) override;
    void DrawShape(T_Viewport& Viewport) override;
    bool VisibleCut(double minxc, double minyc, double maxxc, double maxyc) override;
    bool Selection(T_Viewport& Viewport, int X0, int Y0) override;
    // A memo without lines writes nothing. Reading starts after the type
    // code.
    bool Serialize(TTextFile& F, bool Write) override;
    void GetMax(double& minx, double& miny, double& maxx, double& maxy) override;
    void PasteScale(double Scal, double A, double B) override;
    void MoveBy(double dx, double dy) override;
    // The leader line, then one TEXT entity a line; without a leader an
    // underlined, unturned memo has a LINE under every line but the last.
    void ExportDxf(TTextFile& F) override;
    T_Node* Duplicate() override;
    bool Equals(T_Node* Node) override;

private:
    // The line drawn with the most characters (the first of equal ones).
    int LongestLine() const;
    // The line's terrain height, as the memo's layout measures it.
    double LineHeightOnMap(const QString& line) const;
    // Where the canvas keeps each drawn line.
    std::vector<TTextHandle> drawn_;
};
