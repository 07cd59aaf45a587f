#pragma once
// An embedded document (a word-processor or spreadsheet file) placed on the
// map as a rectangle of a given size in terrain metres. This platform has
// no OLE server: the document's bytes are kept exactly as the map file
// brought them, written back unchanged and drawn as a framed placeholder.
// Copies of an object share one document; a table counts its users and
// the document goes with the last of them.
//
// The anchor X, Y is the corner drawn at the top left; the rectangle runs
// right and down on the canvas. Rich-text notes (Trtf.h) share this
// geometry, so its helpers are here.
#include "document/objects/Tnode.h"

#include <QByteArray>
#include <QRect>

class T_Viewport;
class TTextFile;

// The document holder: the bytes of the document as a container's
// save-to-file gives them.
class TOleContainer {
public:
    TOleContainer() = default;
    explicit TOleContainer(QByteArray Bytes0)
        : Bytes(std::move(Bytes0))
    {
    }
    QByteArray Bytes;
};

// The use count of shared containers. Acquire counts one more user (nullptr
// stays nullptr) and returns C; Release counts one less and frees the
// container with its last user (a container never acquired is freed at
// once; nullptr does nothing). Users gives the count, 0 for an unknown
// container.
TOleContainer* AcquireOleContainer(TOleContainer* C);
void ReleaseOleContainer(TOleContainer* C);
int OleContainerUsers(const TOleContainer* C);

class T_Ole : public T_Node {
public:
    // Colour 0; a new empty container when ole0 is nullptr. The object
    // becomes one of the container's users.
    T_Ole(double x0, double y0, double Wys0, double Szer0, TOleContainer* ole0, unsigned LayerNumber);
    ~T_Ole() override;

    double Wys;  // height in terrain metres (along X)
    double Szer; // width in terrain metres (along Y)

    int TypeTag() const override { return otOle; }

    // nullptr when the object has lost its document.
    TOleContainer* Ole() const { return Iole; }
    // Some corner of the extent lies in the window (bounds included), or a
    // corner of the window lies in the extent.
    bool Visible(const T_Viewport& Viewport) const;

    void Draw(T_Viewport& Viewport, bool Erase) override;
    void DrawShape(T_Viewport& Viewport) override;
    bool VisibleCut(double minxc, double minyc, double maxxc, double maxyc) override;
    bool Selection(T_Viewport& Viewport, int X0, int Y0) override;
    // Writes the type code, the size, the document's bytes and the common
    // trailer. False, with nothing written, when there is no document to
    // write or it cannot be stored unchanged. Reading starts after the
    // type code.
    bool Serialize(TTextFile& F, bool Write) override;
    void GetMax(double& minx, double& miny, double& maxx, double& maxy) override;
    // Documents are not exported.
    void ExportDxf(TTextFile&) override {}
    // Shares the document. A copy of a grouped object goes to the group
    // GroupIndex + GroupOffset; one in no group stays in none.
    T_Node* Duplicate() override;
    // Opening the document in its own program: this platform has none, so
    // it says so; the object is drawn again on the screen.
    void Edit();

private:
    TOleContainer* Iole;
};

// The commands that insert a new document from a file or from the
// clipboard: this platform has no OLE server, so they say so.
void InsertOleFromFile();
void PasteOleSpecial();
// The text they show.
extern const char* const OleNotAvailableText;
// The text T_Ole::Edit shows.
extern const char* const OleEditNotAvailableText;

// Geometry shared by the document rectangles (OLE documents, rich-text
// notes) anchored at X, Y with the height Wys along X and the width Szer
// along Y.
struct T_Document_Rect {
    double X, Y, Wys, Szer;
    // Terrain extent; the axis directions of the coordinate system decide
    // on which side of the anchor it lies.
    void Extent(double& minx, double& miny, double& maxx, double& maxy) const;
    // The pixel rectangle: left, top at the anchor, right and bottom the
    // pixel width and height further.
    QRect Pixels(const T_Viewport& Viewport) const;
    bool Selection(const T_Viewport& Viewport, int X0, int Y0) const;
    // The whole extent lies strictly inside the rectangle.
    bool InsideCut(double minxc, double minyc, double maxxc, double maxyc) const;
    void WidenMax(double& minx, double& miny, double& maxx, double& maxy) const;
    // The not-XOR black outline of the pixel rectangle.
    void DrawShape(T_Viewport& Viewport) const;
    // Erasing: fills the pixel rectangle (its right and bottom edges
    // included) with the canvas's current brush.
    void Erase(T_Viewport& Viewport) const;
};

// Registers the OLE object with the object factory: the map reader starts
// from an object of size 0 on the active layer.
void RegisterOleMaker();
