#pragma once
// The raster map object: a picture (scanned sheet, orthophoto, plan) laid
// under the vector map. Copies of a raster (undo, clipboard, printing)
// share one picture, counted in SharedBitmaps; the last holder frees it.
//
// (X, Y) is the corner shown at the upper left of the screen; pixel row 0
// lies at X and rows run away from it, column 0 lies at Y. With the default
// axes the raster covers terrain X from X - Wys to X and Y from Y to
// Y + Szer; Cfg.DirectionX and Cfg.DirectionY (the Kraków system) turn
// each axis, so the raster then lies on the other side of its corner.
#include "document/objects/Tnode.h"
#include "document/render/Canvas.h"

#include <QPoint>
#include <QRect>
#include <climits>
#include <cmath>

class TBitmap;

class T_BitMap : public T_Node {
public:
    // Takes a share in Bitmap0 (a new empty picture when nullptr): callers
    // that pass a picture no longer free it. A colour other than white
    // gives a 1-bit picture the two colours white and Color0.
    T_BitMap(double x0, double y0, double Wys0, double Szer0, TBitmap* Bitmap0, unsigned LayerNumber0, TColor Color0);
    ~T_BitMap() override;

    TBitmap* IBitmap = nullptr;
    // The picture reduced to a sixteenth of each side, drawn at small zoom;
    // owned by this object alone.
    TBitmap* IBitmap16 = nullptr;
    double Wys = 0;
    double Szer = 0;
    int Status = 0;
    int Typ = 0;
    bool BitmapChanged = true;

    int TypeTag() const override { return otBitMap; }

    TBitmap* Bitmap() const { return IBitmap; }
    // Installs a processed picture in place of the present one.
    void ExchangeBitmap(TBitmap* b0);
    void Koloruj();

    void Draw(T_Viewport& Viewport, bool Erase) override;
    void DrawShape(T_Viewport& Viewport) override;
    bool VisibleCut(double minxc, double minyc, double maxxc, double maxyc) override;
    bool Selection(T_Viewport& Viewport, int X0, int Y0) override;
    bool Serialize(TTextFile& F, bool Write) override;
    void GetMax(double& minx, double& miny, double& maxx, double& maxy) override;
    void PasteScale(double Scal, double A, double B) override;
    void ExportDxf(TTextFile& F) override;
    T_Node* Duplicate() override;
    void SerializeCut(TTextFile& F, double minxc, double minyc, double maxxc, double maxyc) override;

    // The raster's extent and the window of the viewport overlap.
    bool Visible(const T_Viewport& Viewport) const;
    double bminx() const;
    double bmaxx() const;
    double bminy() const;
    double bmaxy() const;
    // The pixel (column, row) under a point of MapViewport's canvas.
    QPoint ClickToPixel(int Xm, int Ym) const;
    // Pixel (column h, row v) to terrain and back (rounded half to even).
    void Pixel2t(int h, int v, double& xx, double& yy) const;
    void T2Pixel(double xx, double yy, int& h, int& v) const;
    // Pixels per metre along Y.
    double Rozdzielczosc() const;
    void MakeBitmap16();

private:
    int Rows() const;
    int Cols() const;
};

// The shared-picture table: Register counts one more holder of the
// picture (nullptr is ignored) and returns it; Release counts one less
// and frees the picture with its last holder.
TBitmap* RegisterSharedBitmap(TBitmap* Bitmap);
void ReleaseSharedBitmap(TBitmap* Bitmap);
// Holders of a picture (0 for one the table does not know).
int SharedBitmapUsers(const TBitmap* Bitmap);

// A 1-bit picture gets the two colours white (0) and Color (1); pictures
// of other depths keep their colours, and white changes nothing.
void ColorMonoBitmap(TBitmap* Bitmap, TColor Color);
void RecolorRasterBitmap(T_BitMap& Raster);

// The part of the raster inside the terrain rectangle as a new raster (its
// own picture), nullptr when they do not overlap.
T_BitMap* CopyRasterPiece(T_BitMap& Raster, double minx, double miny, double maxx, double maxy);

// The bytes the map file stores for the picture: its BMP file, or, when
// those bytes hold the run that the file's escape of byte 26 uses, the
// same picture in another BMP form that does not. Empty when no form
// fits.
QByteArray EmbeddableBitmapBytes(const TBitmap& Bitmap);

// Fills the destination rectangle of the image (clipped to it) with the
// picture: canvas column x shows picture column floor(Col0 + (x + 0.5) *
// ColStep), row y picture row floor(Row0 + (y + 0.5) * RowStep); pixels
// whose centre lies off the picture are left as they are. A 1-bit picture
// drawn reduced shows its darker colour where any pixel a canvas pixel
// covers has it (at most 16 rows of a block looked at). Steps are
// positive. With And set
// the pixels are combined with what is there (white leaves it, black
// darkens). The cost follows the destination pixels.
void StretchBitmap(const TBitmap& Bitmap, const QRect& Dest, double Col0, double ColStep, double Row0, double RowStep,
                   QImage& Target, bool And);

// Registers the raster's maker for map records of type 7; called once at
// start-up by the program (and the tools and tests) before maps are read.
void RegisterRasterMaker();

// A whole number as an int, kept inside the int range; 0 for NaN.
inline int SaturatedInt(double Whole)
{
    if (!(Whole == Whole))
        return 0;
    if (Whole >= double(INT_MAX))
        return INT_MAX;
    if (Whole <= double(INT_MIN))
        return INT_MIN;
    return int(Whole);
}

// A pixel row or column from a fraction of the picture: the nearest
// integer (halves to even), kept inside the int range; 0 for NaN.
inline int RoundInt(double v)
{
    return SaturatedInt(std::nearbyint(v));
}
