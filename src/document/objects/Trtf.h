#pragma once
// A formatted text note (RTF) placed on the map as a rectangle of a given
// size in terrain metres, with the geometry of the OLE documents (Tole.h).
// The note's bytes are kept exactly as the map file brought them and
// written back unchanged; they are drawn through our own RTF reader. No
// command creates a note: they come from map files and from copies.
#include "document/objects/Tnode.h"

#include <QByteArray>
#include <memory>

class QPainter;
class QPaintDevice;
class QTextDocument;
class T_Viewport;
class TTextFile;

// The note's holder: its RTF bytes and their laid-out form.
class TRichText {
public:
    TRichText();
    ~TRichText();
    TRichText(const TRichText&) = delete;
    TRichText& operator=(const TRichText&) = delete;

    const QByteArray& RtfText() const { return rtf_; }
    void LoadFromBytes(const QByteArray& Rtf);
    // Copies the whole content of another note.
    void Assign(const TRichText& Other);
    // The note read into a document (read again after a change of the
    // bytes).
    QTextDocument& Document();
    // Paints the note's page scaled into the rectangle of Width x Height
    // pixels at (Left, Top), not clipped to it. The page has the shape
    // Aspect (height / width; the rectangle's own when not positive): its
    // text wraps at the width that lets it fill the page best, so the note
    // looks the same at every zoom, only larger or smaller.
    void PaintPage(QPainter& Painter, int Left, int Top, int Width, int Height, double Aspect = 0);
    // The page's width in the document's units for a page shape, with the
    // document laid out at it, and the height of its text there.
    double PageWidth(double Aspect, double& TextHeight);

private:
    QByteArray rtf_;
    std::unique_ptr<QTextDocument> doc_;
    // The page width found for the last page shape.
    double fitAspect_ = -1;
    double fitWidth_ = 0;
};

class T_Rtf : public T_Node {
public:
    // Colour 0; the object owns rtf0, or a new empty note when it is
    // nullptr.
    T_Rtf(double x0, double y0, double Wys0, double Szer0, TRichText* rtf0, unsigned LayerNumber);
    ~T_Rtf() override;

    double Wys;  // height in terrain metres (along X)
    double Szer; // width in terrain metres (along Y)

    int TypeTag() const override { return otRtf; }

    TRichText& Rtf() const { return *IRtf; }
    // Notes are painted wherever they are; the canvas clips them.
    bool Visible(const T_Viewport&) const { return true; }

    void Draw(T_Viewport& Viewport, bool Erase) override;
    void DrawShape(T_Viewport& Viewport) override;
    bool VisibleCut(double minxc, double minyc, double maxxc, double maxyc) override;
    bool Selection(T_Viewport& Viewport, int X0, int Y0) override;
    // Writes the type code, the size, the note's bytes (escaped as the
    // other embedded data) and the common trailer; false, with nothing
    // written, when the bytes cannot be stored unchanged. Reading starts
    // after the type code.
    bool Serialize(TTextFile& F, bool Write) override;
    void GetMax(double& minx, double& miny, double& maxx, double& maxy) override;
    // Notes are not exported.
    void ExportDxf(TTextFile&) override {}
    // An independent copy of the note, in the same group.
    T_Node* Duplicate() override;
    // The note is drawn again on the screen (no command edits notes).
    void Edit();

private:
    std::unique_ptr<TRichText> IRtf;
    int typ = 0;
};

// Registers the note with the object factory: the map reader starts from
// a note of size 0 on the active layer.
void RegisterRtfMaker();
