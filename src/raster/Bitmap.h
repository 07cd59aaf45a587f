#pragma once
// The picture of a raster object: a device-independent bitmap of 1, 4, 8,
// 16, 24 or 32 bits per pixel, held as the bytes of a BMP file. 16-bit
// pictures are 5-6-5 (bit fields) or 5-5-5 (the plain 16-bit BMP).
//
// A plain (uncompressed) BMP is used where it lies: rows, palette and
// pixels are read straight from the file's bytes, so a map's picture costs
// its own size once and goes back to the file byte for byte. A run-length
// coded picture (8 or 4 bits) is only looked at when loaded: its memory is
// taken from the budget then, and its pixels are decoded by our own
// decoder when they are first read, into zero-filled memory of which only
// the pages the code writes or a drawing reads are ever touched (a few
// bytes of code can claim a picture of gigabytes). Other BMP forms
// (other bit fields, the old core header) are decoded by FreeImage, or
// the toolkit where FreeImage refuses them, into a plain BMP. Decoded
// pictures keep the original bytes, which are written back as long as the
// picture does not change.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QSize>
#include <cstdint>
#include <memory>
#include <vector>

class TRasterCharge;
class TPixelBlock;

// How a picture's pixels are stored, named as the toolkit of the rasters'
// routines names them. The device-dependent and custom forms are never
// held by a TBitmap; they exist for the routines that refuse them.
enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

class TBitmap {
public:
    TBitmap() = default;
    TBitmap(const TBitmap&) = default;
    TBitmap& operator=(const TBitmap&) = default;

    // A new picture of the given size and depth (1, 4, 8, 15 for 5-5-5,
    // 16 for 5-6-5, 24 or 32), every pixel 0; a palette of 2^bits entries for depths up to 8 (grey levels
    // unless given). False, with the picture empty, for a size that cannot
    // be held or that the raster memory budget has no room for.
    bool Create(int Width, int Height, int BitsPerPixel, const std::vector<QRgb>& Palette = {});
    // The picture of a BMP file; false (and an empty picture) when the
    // bytes hold none.
    bool LoadFromBytes(const QByteArray& Bytes);
    bool LoadFromFile(const QString& FileName);
    // The BMP file of the picture: the bytes it was loaded from while it
    // has not changed; empty for an empty picture.
    QByteArray SaveToBytes() const;
    bool SaveToFile(const QString& FileName) const;

    // An image of the toolkit: two-colour images become 1-bit pictures,
    // Indexed8 images 8-bit ones, RGB16 and RGB555 images 16-bit ones, all
    // others 24-bit. False for a null
    // image.
    bool FromQImage(const QImage& Image);
    // The picture as an image of the toolkit (null for an empty picture or
    // when memory runs out).
    QImage ToQImage() const;

    bool Empty() const { return width_ <= 0 || height_ <= 0; }
    // The last Create or load was refused because the raster memory budget
    // had no room for the picture.
    bool RefusedForMemory() const { return refusedForMemory_; }
    // The pixels are in memory: false for a run-length coded picture whose
    // pixels nothing has read yet.
    bool Decoded() const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Bits a pixel takes in memory (16 for both 16-bit forms).
    int BitsPerPixel() const { return bits_; }
    // The depth Create takes to make a picture of this form (15 for 5-5-5).
    int Depth() const { return bits_ == 16 && !rgb565_ ? 15 : bits_; }
    TPixelFormat PixelFormat() const;
    bool Monochrome() const { return bits_ == 1; }
    // Bytes of one pixel row, padded to four.
    qsizetype RowBytes() const { return stride_; }

    // The colour table (depths up to 8 bits); empty for 24 and 32 bits.
    const std::vector<QRgb>& Palette() const { return palette_; }
    // Replaces the colour table, which keeps its length when the new one
    // has as many entries.
    void SetPalette(const std::vector<QRgb>& Palette);

    // Pixel rows, row 0 at the top of the picture.
    const std::uint8_t* ScanLine(int Row) const { return Bytes() + rowZero_ + Row * rowStep_; }
    // For writing: the picture counts as changed.
    std::uint8_t* ScanLineForWrite(int Row);

    // The stored value of a pixel: a palette index up to 8 bits, the 16-bit
    // word at 16 bits, 0xRRGGBB at 24 and 32 bits.
    std::uint32_t RawPixel(int Col, int Row) const;
    void SetRawPixel(int Col, int Row, std::uint32_t Value);
    // The colour shown for a pixel (indices past the palette are black).
    QRgb Pixel(int Col, int Row) const;

    // The part of the picture inside the rectangle (clamped to it), with
    // the depth and palette of this one.
    TBitmap Copy(const QRect& Rect) const;
    // The picture resampled to the size (nearest pixel), same depth and
    // palette.
    TBitmap Scaled(int Width, int Height) const;

private:
    // The plain BMP's bytes (a run-length coded picture decoded first).
    const std::uint8_t* Bytes() const
    {
        return block_ ? BlockBytes() : reinterpret_cast<const std::uint8_t*>(data_.constData());
    }
    const std::uint8_t* BlockBytes() const;
    bool Attach();
    bool TakeRunLength(const QByteArray& Bytes);
    // data_ for writing, its memory counted anew when it stops being
    // shared with a copy.
    char* WritableData();
    void Clear();
    bool BuildPlain(int Width, int Height, int BitsPerPixel, const std::vector<QRgb>& Palette);
    bool DecodeOther(const QByteArray& Bytes);
    bool DecodeWithToolkit(const QByteArray& Bytes);

    // The plain BMP the pixels are read from: data_, or block_ for a
    // run-length coded picture (shared between copies like data_).
    QByteArray data_;
    std::shared_ptr<TPixelBlock> block_;
    // The file as loaded, when it is not data_ itself and still holds the
    // picture.
    QByteArray original_;
    int width_ = 0;
    int height_ = 0;
    int bits_ = 0;
    qsizetype stride_ = 0;
    // Offsets in data_ of the pixels of row 0 and the step to the next row
    // (negative for the usual bottom-up rows). Offsets, not pointers: the
    // bytes are shared between copies until one of them writes.
    qsizetype rowZero_ = 0;
    qsizetype rowStep_ = 0;
    qsizetype paletteOffset_ = 0;
    std::vector<QRgb> palette_;
    // The picture's share of the raster memory budget, held by every copy
    // that shares data_.
    std::shared_ptr<TRasterCharge> charge_;
    bool refusedForMemory_ = false;
    // A 16-bit picture is 5-6-5 (else 5-5-5).
    bool rgb565_ = false;
};

// The colour of a 16-bit pixel word.
QRgb Rgb565ToQRgb(std::uint16_t Word);
QRgb Rgb555ToQRgb(std::uint16_t Word);

// The largest decoded picture the program takes from a file, in bytes.
constexpr qint64 MaxDecodedBitmapBytes = qint64(1) << 31;

// The memory every picture of the program run shares (the pixels of all
// rasters, and what decoding them needs on the way): a quarter of the
// physical memory, at most 2 GiB. A picture that does not fit is refused
// before anything of its size is allocated; its memory returns with its
// last holder.
qint64 RasterMemoryBudget();
// Another budget (tests); a negative value brings back the default.
void SetRasterMemoryBudget(qint64 Bytes);
// Bytes of the budget in use now.
qint64 RasterMemoryInUse();

// Width and height a BMP file's header claims, without decoding it; an
// invalid size when the bytes hold no BMP header.
QSize BmpClaimedSize(const QByteArray& Bytes);
