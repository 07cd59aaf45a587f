/*
 * Keeps a raster picture as the bytes of an uncompressed BMP and reads, changes, converts and
 * saves it in that form. A load goes from the cheapest way to the dearest: the file's own bytes
 * used in place, run-length code unpacked when its pixels are first asked for, then FreeImage,
 * then Qt's reader. The memory a picture takes is counted in one process-wide total, and a refusal
 * by that budget is remembered in refusedForMemory_. Changes to pixels go through
 * ScanLineForWrite, which drops the kept source file and gives the picture bytes of its own before
 * a pointer is handed out. New pictures are made by BuildPlain, which writes a header and lets
 * Attach read it back, so the row layout has one source.
 */
#include "raster/Bitmap.h"

#include "platform/AtomicFile.h"

#include <FreeImage.h>
#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Together these put the colour table or the masks of a header written here at byte 54.
constexpr qsizetype FileHeaderSize = 14;
constexpr qsizetype InfoHeaderSize = 40;

// The value is put together byte by byte, low byte first, so p needs no alignment and the host's
// byte order does not matter. The unsigned cast keeps bytes from 0x80 up from being sign-extended.
std::uint32_t U32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

std::uint16_t U16(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint16_t(b[0] | b[1] << 8);
}

void Put32(char* p, std::uint32_t v)
{
    p[0] = char(v);
    p[1] = char(v >> 8);
    p[2] = char(v >> 16);
    p[3] = char(v >> 24);
}

void Put16(char* p, std::uint16_t v)
{
    p[0] = char(v);
    p[1] = char(v >> 8);
}

// Bytes of one row, rounded up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 +
// 31) / 32 = 8 words, 32 bytes. The width is taken as 64 bits so that the product does not
// overflow an int.
qint64 StrideOf(qint64 width, int bits)
{
    return (width * bits + 31) / 32 * 4;
}

// Whether rows of stride bytes fit in limit bytes; the product a header
// claims is never formed, as it can pass the range of 64 bits.
bool RowsFit(qint64 stride, qint64 rows, qint64 limit)
{
    // The division rounds down, which still gives the exact answer: with a limit of 100 and 30
    // rows the quotient is 3, and 3 * 30 = 90 fits while 4 * 30 = 120 does not. Zero rows are let
    // through before the division.
    return stride >= 0 && rows >= 0 && limit >= 0 && (rows == 0 || stride <= limit / rows);
}

// The fields of the file and info headers that the pictures read in place
// and the run-length coded ones take, in header order.
struct TBmpHeader {
    std::uint32_t OffBits;
    std::uint32_t InfoSize;
    std::int32_t Width;
    // Positive when the bottom row is stored first, negative when the top row is.
    std::int32_t Height;
    int Bits;
    std::uint32_t Compression;
    std::uint32_t ColoursUsed;
};

// False when the bytes are no BMP or its info header is shorter than 40
// bytes or reaches past the end.
bool ReadBmpHeader(const char* d, qint64 size, TBmpHeader& Header)
{
    // The length is tested first: the fixed fields read below reach up to byte 49.
    if (size < FileHeaderSize + InfoHeaderSize || d[0] != 'B' || d[1] != 'M')
        return false;
    const std::uint32_t infoSize = U32(d + 14);
    // From here on 14 + infoSize lies within the bytes, which the callers rely on when they take
    // it as the offset of the colour table.
    if (infoSize < InfoHeaderSize || qint64(infoSize) > size - FileHeaderSize)
        return false;
    Header = {U32(d + 10), infoSize, std::int32_t(U32(d + 18)), std::int32_t(U32(d + 22)), U16(d + 28),
              U32(d + 30), U32(d + 46)};
    return true;
}

// 16 bits is left out on purpose, since such pixels mean nothing without their masks: Attach and
// BuildPlain treat that depth apart, and DecodeOther turns it into 24 bits.
bool DepthKnown(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

constexpr int BitFields = 3;
constexpr qsizetype MaskBytes = 12;
// Red, green and blue, in the order in which the file stores them.
constexpr std::uint32_t Mask565[3] = {0xf800, 0x07e0, 0x001f};
constexpr std::uint32_t Mask555[3] = {0x7c00, 0x03e0, 0x001f};

// Reads 12 bytes at d; the caller has to check that they are there.
bool MasksAre(const char* d, const std::uint32_t (&m)[3])
{
    return U32(d) == m[0] && U32(d + 4) == m[1] && U32(d + 8) == m[2];
}

// A FreeImage bitmap freed with its scope.
struct T_FI_Bitmap {
    FIBITMAP* dib = nullptr;
    ~T_FI_Bitmap()
    {
        if (dib)
            FreeImage_Unload(dib);
    }
};

// Closes the stream on each way out of DecodeOther. It is declared there before the bitmaps, so it
// is destroyed after them.
struct T_FI_Memory {
    FIMEMORY* mem = nullptr;
    ~T_FI_Memory()
    {
        if (mem)
            FreeImage_CloseMemory(mem);
    }
};

// A negative value means not yet worked out; RasterMemoryBudget then fills in the default.
std::atomic<qint64> g_rasterBudget{-1};
// The sum over the living TRasterCharge objects. Forced charges can take it above the budget.
std::atomic<qint64> g_rasterInUse{0};

// A quarter of the physical memory but at most 2 GiB: a machine with 4 GiB gets 1 GiB, one with 16
// GiB gets the cap. When the system does not tell its size, 1 GiB is taken.
qint64 DefaultRasterBudget()
{
    constexpr qint64 Cap = qint64(2) << 30;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return qint64(1) << 30;
    return std::min(Cap, qint64(pages) / 4 * qint64(pageSize));
}

// The header and colour table of a plain BMP of the given form.
// A 5-6-5 picture carries its three masks after the info header.
void WritePlainHeader(char* d, qint64 size, qint64 offBits, int width, int height, int bits, qint64 stride,
                      qint64 colours, const std::vector<QRgb>& palette, bool rgb565 = false)
{
    // The fields not written here, compression among them, must already be 0, so d has to point to
    // zeroed memory. The masks begin where a colour table would, which works because a 5-6-5
    // picture has no colours.
    if (rgb565) {
        Put32(d + 30, BitFields);
        for (int i = 0; i < 3; ++i)
            Put32(d + FileHeaderSize + InfoHeaderSize + 4 * i, Mask565[i]);
    }
    d[0] = 'B';
    d[1] = 'M';
    Put32(d + 2, std::uint32_t(size));
    Put32(d + 10, std::uint32_t(offBits));
    Put32(d + 14, InfoHeaderSize);
    Put32(d + 18, std::uint32_t(width));
    // A positive height declares the bottom row first, so Attach will walk the rows of such a
    // picture backwards.
    Put32(d + 22, std::uint32_t(height));
    Put16(d + 26, 1);
    Put16(d + 28, std::uint16_t(bits));
    Put32(d + 34, std::uint32_t(stride * height));
    Put32(d + 46, std::uint32_t(colours));
    // Without a palette the entries become an even grey ramp. At 4 bits the step is 255 / 15 = 17,
    // so entry 1 is 17 and entry 15 is 255; one bit gives black and white.
    for (qint64 i = 0; i < colours; ++i) {
        QRgb c;
        if (palette.empty())
            c = bits == 1 ? (i ? qRgb(255, 255, 255) : qRgb(0, 0, 0))
                          : qRgb(int(i * 255 / (colours - 1)), int(i * 255 / (colours - 1)), int(i * 255 / (colours - 1)));
        else
            c = palette[std::size_t(i)];
        char* q = d + FileHeaderSize + InfoHeaderSize + 4 * i;
        q[0] = char(qBlue(c));
        q[1] = char(qGreen(c));
        q[2] = char(qRed(c));
        q[3] = 0;
    }
}

// The colour table of a BMP file: ClrUsed entries (all 2^bits when 0),
// never running into the pixels.
std::vector<QRgb> ReadPalette(const char* d, int bits, std::uint32_t clrUsed, qint64 palOffset, qint64 offBits)
{
    std::vector<QRgb> palette;
    if (bits > 8)
        return palette;
    // A count above what the depth can index is cut, so 1000 claimed colours at 8 bits become 256.
    qint64 n = clrUsed == 0 ? (qint64(1) << bits) : std::min<qint64>(clrUsed, qint64(1) << bits);
    // Pixels at 118 after a table at 54 leave room for (118 - 54) / 4 = 16 entries, whatever was
    // claimed. Pixels that begin before the table give none.
    n = std::min<qint64>(n, std::max<qint64>(0, (offBits - palOffset) / 4));
    palette.reserve(std::size_t(n));
    for (qint64 i = 0; i < n; ++i) {
        const auto* q = reinterpret_cast<const unsigned char*>(d + palOffset + 4 * i);
        palette.push_back(qRgb(q[2], q[1], q[0]));
    }
    return palette;
}

// Decodes BMP run-length code (8 or 4 bits a pixel) into zeroed rows, the
// bottom row first as the file has them. Pixels past a row's end and rows
// past the last are dropped, code cut short leaves the rest at 0, and
// pixels of value 0 are not written, so that memory the code leaves at 0
// is never touched. Rows and columns only grow, so every pixel is written
// at most once.
void DecodeRunLength(const unsigned char* c, qsizetype n, int bits, qint64 width, qint64 rows, qint64 stride,
                     unsigned char* pixels)
{
    // y counts from the bottom of the picture, as the code does, and so matches the row order of a
    // plain BMP with positive height.
    qint64 x = 0, y = 0;
    // Four-bit pixels are joined with OR, which relies on the zeroed rows; the even column takes
    // the high half of the byte. x moves on even for a dropped pixel, so that later moves start
    // from the right column.
    const auto put = [&](unsigned v) {
        if (v != 0 && x < width && y < rows) {
            unsigned char* row = pixels + y * stride;
            if (bits == 8)
                row[x] = static_cast<unsigned char>(v);
            else
                row[x >> 1] = static_cast<unsigned char>(row[x >> 1] | ((x & 1) ? v : v << 4));
        }
        ++x;
    };
    qsizetype i = 0;
    // Each step needs a pair of bytes, and a lone last byte ends the decoding.
    while (i + 1 < n && y < rows) {
        const unsigned count = c[i], value = c[i + 1];
        i += 2;
        if (count > 0) {
            if (bits == 8) {
                // Only the part inside the row is filled: a run of 5 from column 3 in a row of 6
                // writes columns 3 to 5, and x still ends at 8.
                if (value != 0 && x < width)
                    std::memset(pixels + y * stride + x, int(value), std::size_t(std::min<qint64>(count, width - x)));
                x += count;
            } else {
                // A 4-bit run alternates the two halves of its byte, high half first: count 5 with
                // 0x12 gives 1, 2, 1, 2, 1.
                for (unsigned k = 0; k < count; ++k)
                    put((k & 1) ? value & 15u : value >> 4);
            }
            continue;
        }
        // After a zero count the second byte is an order: 0 ends the row, 1 ends the picture, 2
        // moves on by the two bytes that follow, and from 3 up it counts literal pixels.
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (i + 1 >= n)
                return;
            // The pixels jumped over keep the 0 they were allocated with. A jump past the last row
            // ends the loop.
            x += c[i];
            y += c[i + 1];
            i += 2;
        } else {
            // Literal pixels, their bytes padded to a whole word.
            const qsizetype bytes = bits == 8 ? qsizetype(value) : qsizetype(value + 1) / 2;
            for (unsigned k = 0; k < value; ++k) {
                const qsizetype at = i + (bits == 8 ? qsizetype(k) : qsizetype(k / 2));
                if (at >= n)
                    return;
                put(bits == 8 ? c[at] : (k & 1) ? c[at] & 15u : unsigned(c[at]) >> 4);
            }
            i += (bytes + 1) & ~qsizetype(1);
        }
    }
}

} // namespace

// The plain BMP of a run-length coded picture in zero-filled memory,
// decoded from the code when its bytes are first asked for. calloc maps
// fresh zero pages for a large block: what the code does not write and
// nothing reads costs no memory.
class TPixelBlock {
public:
    // Code is the whole file and CodeOffset the place where its pixel code begins. Head is the
    // finished plain header with its colour table, and Size counts that head and the unpacked rows
    // together.
    TPixelBlock(QByteArray Code, qsizetype CodeOffset, QByteArray Head, qsizetype Size, int Bits, qint64 Width,
                qint64 Rows, qint64 Stride)
        : code_(std::move(Code))
        , head_(std::move(Head))
        , codeOffset_(CodeOffset)
        , size_(Size)
        , bits_(Bits)
        , width_(Width)
        , rows_(Rows)
        , stride_(Stride)
    {
    }
    // The bytes come from calloc and so go back through free; a block that was never decoded holds
    // a null pointer here, which free accepts.
    ~TPixelBlock() { std::free(bytes_); }
    TPixelBlock(const TPixelBlock&) = delete;
    TPixelBlock& operator=(const TPixelBlock&) = delete;

    // A block of its own with the same bytes (for a copy that changes).
    std::shared_ptr<TPixelBlock> Copy()
    {
        // Unpacks this block first if that has not happened yet.
        const char* from = Bytes();
        // The copy gets neither code nor head, so its bytes_ must be filled in before anyone asks
        // for them; otherwise its Bytes would decode nothing over an empty header.
        auto copy = std::make_shared<TPixelBlock>(QByteArray(), 0, QByteArray(), size_, bits_, width_, rows_, stride_);
        copy->bytes_ = Allocate();
        std::memcpy(copy->bytes_, from, std::size_t(size_));
        return copy;
    }
    // The first call pays for the decoding and can throw std::bad_alloc. Later calls return the
    // same address for as long as the block lives.
    char* Bytes()
    {
        if (!bytes_)
            Decode();
        return bytes_;
    }
    bool Decoded() const { return bytes_ != nullptr; }
    qsizetype Size() const { return size_; }

private:
    char* Allocate() const
    {
        auto* p = static_cast<char*>(std::calloc(std::size_t(size_), 1));
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    void Decode()
    {
        char* p = Allocate();
        // The rows start right after the head, so the length of the head must equal the pixel
        // offset written in it.
        std::memcpy(p, head_.constData(), std::size_t(head_.size()));
        DecodeRunLength(reinterpret_cast<const unsigned char*>(code_.constData()) + codeOffset_,
                        code_.size() - codeOffset_, bits_, width_, rows_, stride_,
                        reinterpret_cast<unsigned char*>(p + head_.size()));
        bytes_ = p;
        // The block's hold on the coded bytes ends once the pixels exist. TBitmap may still keep
        // the file in original_ for saving.
        code_ = QByteArray();
        head_ = QByteArray();
    }

    QByteArray code_;
    QByteArray head_;
    qsizetype codeOffset_;
    qsizetype size_;
    int bits_;
    qint64 width_, rows_, stride_;
    char* bytes_ = nullptr;
};

// Bytes of the raster memory budget, given back when the last holder goes.
class TRasterCharge {
public:
    // Adds nothing to the total itself. Objects are to come from Take, which has counted the bytes
    // already; one made directly would give back on destruction what was never taken.
    explicit TRasterCharge(qint64 Bytes)
        : bytes_(Bytes)
    {
    }
    ~TRasterCharge() { g_rasterInUse -= bytes_; }
    TRasterCharge(const TRasterCharge&) = delete;
    TRasterCharge& operator=(const TRasterCharge&) = delete;

    // nullptr when the budget has no room for Bytes. Forced, the bytes are
    // counted all the same: memory already taken (a shared picture that a
    // change copies) is never refused, only known.
    static std::shared_ptr<TRasterCharge> Take(qint64 Bytes, bool Force = false)
    {
        if (Bytes < 0)
            return nullptr;
        // Read once, so a budget changed during the loop below counts from the next call.
        const qint64 budget = RasterMemoryBudget();
        qint64 used = g_rasterInUse.load();
        // When another thread changes the total first, the exchange fails and loads the new total
        // into used, and the room is tested again. Comparing with budget - used avoids a sum that
        // could overflow: with a budget of 100 and 70 in use, 30 is granted and 31 refused.
        do {
            if (!Force && Bytes > budget - used)
                return nullptr;
        } while (!g_rasterInUse.compare_exchange_weak(used, used + Bytes));
        return std::make_shared<TRasterCharge>(Bytes);
    }

private:
    qint64 bytes_;
};

qint64 RasterMemoryBudget()
{
    qint64 budget = g_rasterBudget.load();
    if (budget < 0) {
        budget = DefaultRasterBudget();
        g_rasterBudget = budget;
    }
    return budget;
}

// A negative value brings the default back. Lowering the budget frees nothing; pictures already
// held stay, and later unforced charges are refused until enough has been given back.
void SetRasterMemoryBudget(qint64 Bytes)
{
    g_rasterBudget = Bytes < 0 ? DefaultRasterBudget() : Bytes;
}

qint64 RasterMemoryInUse()
{
    return g_rasterInUse.load();
}

// Reads the header alone and does not check that the pixels are there. An invalid QSize means that
// no usable size was found.
QSize BmpClaimedSize(const QByteArray& Bytes)
{
    const char* d = Bytes.constData();
    if (Bytes.size() < FileHeaderSize + 12 || d[0] != 'B' || d[1] != 'M')
        return QSize();
    const std::uint32_t infoSize = U32(d + 14);
    // The short 12-byte header stores width and height as unsigned 16-bit numbers.
    if (infoSize == 12)
        return QSize(U16(d + 18), U16(d + 20));
    if (infoSize < InfoHeaderSize || Bytes.size() < FileHeaderSize + InfoHeaderSize)
        return QSize();
    const std::int32_t w = std::int32_t(U32(d + 18));
    const std::int32_t h = std::int32_t(U32(d + 22));
    // INT32_MIN is refused because negating it below would overflow.
    if (w <= 0 || h == 0 || h == INT32_MIN)
        return QSize();
    return QSize(w, h < 0 ? -h : h);
}

// refusedForMemory_ is left alone on purpose: LoadFromBytes clears between its attempts, and its
// caller can still learn afterwards that the budget was the reason.
void TBitmap::Clear()
{
    data_.clear();
    block_.reset();
    original_.clear();
    charge_.reset();
    width_ = height_ = bits_ = 0;
    rgb565_ = false;
    stride_ = rowZero_ = rowStep_ = paletteOffset_ = 0;
    palette_.clear();
}

// Needs block_ to be set. Though const, it can set off the decoding of the whole picture.
const std::uint8_t* TBitmap::BlockBytes() const
{
    return reinterpret_cast<const std::uint8_t*>(block_->Bytes());
}

// A picture without a block, an empty one included, has nothing left to unpack and counts as
// decoded.
bool TBitmap::Decoded() const
{
    return !block_ || block_->Decoded();
}

char* TBitmap::WritableData()
{
    // Writing to bytes another copy still shares makes a copy of them.
    if (block_) {
        if (block_.use_count() > 1) {
            std::shared_ptr<TPixelBlock> copy = block_->Copy();
            // The new bytes get a charge of their own. Assigning it lets go of this holder's part
            // in the old one, which stays counted while another copy holds it.
            charge_ = TRasterCharge::Take(copy->Size(), true);
            block_ = std::move(copy);
        }
        return block_->Bytes();
    }
    // Shared bytes are copied by the data() call below, so the charge has to be renewed while the
    // sharing can still be seen.
    if (charge_ && !data_.isDetached())
        charge_ = TRasterCharge::Take(data_.size(), true);
    return data_.data();
}

// Takes data_ as a plain BMP when it is one.
bool TBitmap::Attach()
{
    const qsizetype size = data_.size();
    const char* d = data_.constData();
    TBmpHeader header{};
    if (!ReadBmpHeader(d, size, header))
        return false;
    const auto [offBits, infoSize, w, h, bits, compression, clrUsed] = header;
    if (w <= 0 || h == 0 || h == INT32_MIN)
        return false;
    // 16-bit pixels are read in place in the two forms the rotation kernels
    // and the toolkit share: plain 5-5-5 and 5-6-5 bit fields.
    bool rgb565 = false;
    if (bits == 16) {
        if (compression == BitFields) {
            // The masks take bytes 54 to 65, so they must be present and the pixels may not begin
            // before byte 66.
            const qint64 masks = FileHeaderSize + InfoHeaderSize;
            if (size < masks + MaskBytes || qint64(offBits) < masks + MaskBytes)
                return false;
            if (MasksAre(d + masks, Mask565))
                rgb565 = true;
            else if (!MasksAre(d + masks, Mask555))
                return false;
        } else if (compression != 0) {
            return false;
        }
    } else if (compression != 0 || !DepthKnown(bits)) {
        return false;
    }
    // From here on rows is positive, and the sign of h is used only to choose the direction of the
    // rows.
    const qint64 rows = h < 0 ? -qint64(h) : qint64(h);
    const qint64 stride = StrideOf(w, bits);
    if (qint64(offBits) > size || !RowsFit(stride, rows, size - qint64(offBits)))
        return false;
    // Counted from the real length of the info header, so headers longer than 40 bytes find their
    // table too.
    const qint64 palOffset = FileHeaderSize + infoSize;
    std::vector<QRgb> palette = ReadPalette(d, bits, clrUsed, palOffset, offBits);
    width_ = w;
    height_ = int(rows);
    bits_ = bits;
    rgb565_ = rgb565;
    stride_ = stride;
    paletteOffset_ = palOffset;
    palette_ = std::move(palette);
    // Row 0 is the top one for all callers. With 3 rows of 32 bytes from byte 54, a bottom-up file
    // gets rowZero_ = 54 + 64 = 118 and a step of -32, which puts row 2 at 54; a top-down file
    // starts at 54 and steps by +32.
    if (h > 0) {
        rowZero_ = qsizetype(offBits) + stride * (rows - 1);
        rowStep_ = -stride;
    } else {
        rowZero_ = offBits;
        rowStep_ = stride;
    }
    return true;
}

namespace {

// A picture of many megabytes is asked to lie in large pages: taking its
// memory page by page costs more than writing it where page faults are
// dear (virtual machines), and the editing commands make such pictures.
void AdviseLargePages(char* Data, qint64 Size)
{
    constexpr std::uintptr_t Large = std::uintptr_t(2) << 20;
    if (Size < qint64(4 * Large))
        return;
    // The start is rounded up and the end down, so only whole 2 MiB pages inside the buffer are
    // named: 10 MiB that begin 1 MiB past a boundary give 8 MiB. The call is a hint, and its
    // failure changes nothing but speed.
    const auto begin = (reinterpret_cast<std::uintptr_t>(Data) + Large - 1) & ~(Large - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(Data) + std::uintptr_t(Size)) & ~(Large - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace

// Makes a picture with all pixels 0. Depth 16 means 5-6-5 and 15 means 5-5-5, both stored in 16
// bits. Palette must not be this object's own palette_, which Clear empties before it is read.
bool TBitmap::BuildPlain(int Width, int Height, int BitsPerPixel, const std::vector<QRgb>& Palette)
{
    Clear();
    if (Width <= 0 || Height <= 0 || !(DepthKnown(BitsPerPixel) || BitsPerPixel == 15 || BitsPerPixel == 16))
        return false;
    const bool rgb565 = BitsPerPixel == 16;
    if (BitsPerPixel == 15)
        BitsPerPixel = 16;
    const qint64 stride = StrideOf(Width, BitsPerPixel);
    qint64 colours = 0;
    if (BitsPerPixel <= 8)
        colours = Palette.empty() ? (qint64(1) << BitsPerPixel)
                                  : std::min<qint64>(qint64(Palette.size()), qint64(1) << BitsPerPixel);
    // Examples: 8 bits without a palette gives 54 + 4 * 256 = 1078, 24 bits gives 54, and 5-6-5
    // gives 54 + 12 = 66.
    const qint64 offBits = FileHeaderSize + InfoHeaderSize + 4 * colours + (rgb565 ? MaskBytes : 0);
    if (!RowsFit(stride, Height, MaxDecodedBitmapBytes))
        return false;
    const qint64 size = offBits + stride * Height;
    // Charged before the memory is asked for. If the allocation then throws, the local charge
    // gives the bytes back on return.
    std::shared_ptr<TRasterCharge> charge = TRasterCharge::Take(size);
    if (!charge) {
        refusedForMemory_ = true;
        return false;
    }
    try {
        // Left uninitialized so that the advice on large pages comes before the first write; the
        // memset after it is what touches the pages and also gives the zeroes WritePlainHeader
        // counts on.
        data_ = QByteArray(qsizetype(size), Qt::Uninitialized);
        AdviseLargePages(data_.data(), size);
        std::memset(data_.data(), 0, std::size_t(size));
    } catch (const std::bad_alloc&) {
        data_.clear();
        return false;
    }
    charge_ = std::move(charge);
    WritePlainHeader(data_.data(), size, offBits, Width, Height, BitsPerPixel, stride, colours, Palette, rgb565);
    // Reading the new header back fills in palette_ and the row layout in the same way as for a
    // loaded file.
    return Attach();
}

// A run-length coded picture of 8 or 4 bits: its header read and its
// memory taken from the budget now, its pixels decoded when first read.
bool TBitmap::TakeRunLength(const QByteArray& Bytes)
{
    const qsizetype size = Bytes.size();
    const char* d = Bytes.constData();
    TBmpHeader header{};
    if (!ReadBmpHeader(d, size, header))
        return false;
    const auto [offBits, infoSize, w, h, bits, compression, clrUsed] = header;
    // Run-length code is always stored bottom row first.
    if (!((compression == 1 && bits == 8) || (compression == 2 && bits == 4)) || w <= 0 || h <= 0)
        return false;
    const qint64 palOffset = FileHeaderSize + infoSize;
    // The code must lie inside the file and after the header, or the block would read outside the
    // bytes or take header fields for code.
    if (qint64(offBits) > size || qint64(offBits) < palOffset)
        return false;
    const qint64 stride = StrideOf(w, bits);
    // A few coded bytes can claim a huge picture, so the unpacked size is limited before it is
    // charged.
    if (!RowsFit(stride, h, MaxDecodedBitmapBytes))
        return false;
    std::vector<QRgb> palette = ReadPalette(d, bits, clrUsed, palOffset, offBits);
    // The plain form keeps at least one colour, as a decoded picture did.
    if (palette.empty())
        palette.push_back(qRgb(0, 0, 0));
    const qint64 plainOff = FileHeaderSize + InfoHeaderSize + 4 * qint64(palette.size());
    const qint64 total = plainOff + stride * h;
    std::shared_ptr<TRasterCharge> charge = TRasterCharge::Take(total);
    if (!charge) {
        refusedForMemory_ = true;
        return false;
    }
    QByteArray head(qsizetype(plainOff), '\0');
    WritePlainHeader(head.data(), total, plainOff, w, h, bits, stride, qint64(palette.size()), palette);
    block_ = std::make_shared<TPixelBlock>(Bytes, qsizetype(offBits), std::move(head), qsizetype(total), bits, w, h,
                                           stride);
    // The full unpacked size is held from now on, although no pixel exists yet: the later decoding
    // does not ask the budget again.
    charge_ = std::move(charge);
    width_ = w;
    height_ = h;
    bits_ = bits;
    stride_ = stride;
    // The offset in the plain form, whose info header has 40 bytes whatever length the source
    // file's had.
    paletteOffset_ = FileHeaderSize + InfoHeaderSize;
    palette_ = std::move(palette);
    rowZero_ = plainOff + stride * (h - 1);
    rowStep_ = -stride;
    // Kept so that saving an unchanged picture gives the coded file back and not the larger plain
    // one.
    original_ = Bytes;
    return true;
}

bool TBitmap::Create(int Width, int Height, int BitsPerPixel, const std::vector<QRgb>& Palette)
{
    // Reset here and not in BuildPlain, which also runs as a step of a load, where an earlier
    // refusal has to stay known.
    refusedForMemory_ = false;
    return BuildPlain(Width, Height, BitsPerPixel, Palette);
}

// BMP forms that are not read in place.
bool TBitmap::DecodeOther(const QByteArray& Bytes)
{
    if (Bytes.isEmpty() || Bytes.size() > qsizetype(0x7fffffff))
        return false;
    auto* raw = reinterpret_cast<BYTE*>(const_cast<char*>(Bytes.constData()));
    // The stream reads the caller's bytes where they are, so Bytes must outlive it; nothing is
    // written through the cast pointer.
    T_FI_Memory mem{FreeImage_OpenMemory(raw, DWORD(Bytes.size()))};
    // Only the BMP reader is asked: a search through every format would try
    // each on bytes that are none of them (the camera formats' reader alone
    // sets up a large structure to say no).
    if (!mem.mem || !FreeImage_ValidateFromMemory(FIF_BMP, mem.mem))
        return false;
    // Declared outside the block below so that the charge lasts until the function returns, while
    // both FreeImage's picture and ours exist.
    std::shared_ptr<TRasterCharge> decodingCharge;
    {
        // The size the header claims, before anything of that size is made:
        // a few bytes of run-length code can claim gigabytes.
        T_FI_Bitmap head{FreeImage_LoadFromMemory(FIF_BMP, mem.mem, FIF_LOAD_NOPIXELS)};
        if (!head.dib)
            return false;
        const int bpp = int(FreeImage_GetBPP(head.dib));
        const qint64 width = FreeImage_GetWidth(head.dib);
        // Counted with at least 24 bits, because depths that are not kept become 24-bit pictures.
        const qint64 stride = StrideOf(width, std::max<int>(24, bpp));
        const qint64 rows = FreeImage_GetHeight(head.dib);
        if (stride <= 0 || rows <= 0 || !RowsFit(stride, rows, MaxDecodedBitmapBytes))
            return false;
        // FreeImage's own picture while ours is made from it (and a 24-bit
        // conversion of a depth we do not keep), counted before either
        // exists.
        qint64 decoding = StrideOf(width, bpp) * rows;
        if (!DepthKnown(bpp))
            decoding += StrideOf(width, 24) * rows;
        decodingCharge = TRasterCharge::Take(decoding);
        if (!decodingCharge) {
            refusedForMemory_ = true;
            return false;
        }
    }
    // Reading the header has moved the stream, so the full read must begin again at the start.
    FreeImage_SeekMemory(mem.mem, 0, SEEK_SET);
    T_FI_Bitmap dib{FreeImage_LoadFromMemory(FIF_BMP, mem.mem, 0)};
    if (!dib.dib || FreeImage_GetImageType(dib.dib) != FIT_BITMAP)
        return false;
    int bits = int(FreeImage_GetBPP(dib.dib));
    if (!DepthKnown(bits)) {
        FIBITMAP* converted = FreeImage_ConvertTo24Bits(dib.dib);
        // The old picture is freed by hand because the holder takes over the converted one. If the
        // conversion failed, the holder has null and frees nothing.
        FreeImage_Unload(dib.dib);
        dib.dib = converted;
        if (!dib.dib)
            return false;
        bits = 24;
    }
    std::vector<QRgb> palette;
    if (bits <= 8) {
        const RGBQUAD* pal = FreeImage_GetPalette(dib.dib);
        const unsigned n = FreeImage_GetColorsUsed(dib.dib);
        for (unsigned i = 0; pal && i < n; ++i)
            palette.push_back(qRgb(pal[i].rgbRed, pal[i].rgbGreen, pal[i].rgbBlue));
    }
    const int w = int(FreeImage_GetWidth(dib.dib));
    const int h = int(FreeImage_GetHeight(dib.dib));
    if (!BuildPlain(w, h, bits, palette))
        return false;
    // The two row lengths may differ in padding; copying the shorter one stays inside both
    // buffers.
    const qsizetype line = std::min<qsizetype>(stride_, qsizetype(FreeImage_GetLine(dib.dib)));
    for (int row = 0; row < h; ++row) {
        // FreeImage counts rows from the bottom, as a BMP stores them.
        std::memcpy(ScanLineForWrite(row), FreeImage_GetScanLine(dib.dib, h - 1 - row), std::size_t(line));
    }
    // Set last, since each ScanLineForWrite above clears it.
    original_ = Bytes;
    return true;
}

// The toolkit's BMP reader takes the run-length coded forms that FreeImage
// refuses from memory.
bool TBitmap::DecodeWithToolkit(const QByteArray& Bytes)
{
    // QBuffer wants a pointer to a QByteArray that is not const; this one shares its data with
    // Bytes.
    QByteArray copy = Bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer, "BMP");
    // The toolkit's own limit (256 MB) is far below a scanned sheet.
    reader.setAllocationLimit(int(MaxDecodedBitmapBytes / (1024 * 1024)));
    // Asked before the pixels are read, so that an oversized picture is turned away before memory
    // is taken for it.
    const QSize size = reader.size();
    if (!size.isValid() || !RowsFit(StrideOf(size.width(), 32), size.height(), MaxDecodedBitmapBytes))
        return false;
    // The toolkit's image and its 24-bit conversion, counted before either
    // exists.
    const std::shared_ptr<TRasterCharge> decoding
        = TRasterCharge::Take((StrideOf(size.width(), 32) + StrideOf(size.width(), 24)) * size.height());
    if (!decoding) {
        refusedForMemory_ = true;
        return false;
    }
    QImage image;
    if (!reader.read(&image) || !FromQImage(image))
        return false;
    // Must follow FromQImage, which clears the whole object, original_ included.
    original_ = Bytes;
    return true;
}

// Returns false with an empty picture when no reader takes the bytes or the budget refuses. The
// Clear before each attempt removes what the one before it left behind.
bool TBitmap::LoadFromBytes(const QByteArray& Bytes)
{
    Clear();
    refusedForMemory_ = false;
    data_ = Bytes;
    if (Attach()) {
        // Read in place: the file's own bytes are the picture.
        charge_ = TRasterCharge::Take(data_.size());
        if (charge_)
            return true;
        // The bytes were understood and only the budget said no, so the other readers are not
        // tried.
        Clear();
        refusedForMemory_ = true;
        return false;
    }
    Clear();
    if (TakeRunLength(Bytes))
        return true;
    // A refused run-length picture ends the load here, for the same reason as above.
    if (refusedForMemory_) {
        Clear();
        return false;
    }
    Clear();
    if (DecodeOther(Bytes)) {
        refusedForMemory_ = false;
        return true;
    }
    Clear();
    if (DecodeWithToolkit(Bytes)) {
        // FreeImage's attempt may have been refused by the budget before the toolkit managed with
        // less, so the mark is taken back.
        refusedForMemory_ = false;
        return true;
    }
    Clear();
    return false;
}

bool TBitmap::LoadFromFile(const QString& FileName)
{
    QFile file(FileName);
    // A file that cannot be opened leaves the present picture as it was, while one that cannot be
    // decoded leaves it empty.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return LoadFromBytes(file.readAll());
}

QByteArray TBitmap::SaveToBytes() const
{
    // An unchanged decoded picture goes back out as the exact file it came from. After a change
    // original_ is empty, and the plain BMP is written.
    if (!original_.isEmpty())
        return original_;
    if (block_)
        return QByteArray(reinterpret_cast<const char*>(BlockBytes()), block_->Size());
    return data_;
}

bool TBitmap::SaveToFile(const QString& FileName) const
{
    return WriteFileAtomically(FileName, SaveToBytes());
}

// Merely asking for the pointer counts as a change: original_ is dropped and shared bytes are
// copied. Row counts from the top and is not checked against the height.
std::uint8_t* TBitmap::ScanLineForWrite(int Row)
{
    original_.clear();
    return reinterpret_cast<std::uint8_t*>(WritableData()) + rowZero_ + Row * rowStep_;
}

void TBitmap::SetPalette(const std::vector<QRgb>& Palette)
{
    if (Empty() || bits_ > 8)
        return;
    if (Palette.size() == palette_.size()) {
        // An equal palette returns before original_ is dropped, so the source file can still be
        // saved unchanged.
        if (Palette == palette_)
            return;
        // The table is written without ScanLineForWrite, so the source file has to be dropped
        // here.
        original_.clear();
        char* d = WritableData();
        for (std::size_t i = 0; i < Palette.size(); ++i) {
            char* q = d + paletteOffset_ + 4 * qsizetype(i);
            q[0] = char(qBlue(Palette[i]));
            q[1] = char(qGreen(Palette[i]));
            q[2] = char(qRed(Palette[i]));
            q[3] = 0;
        }
        palette_ = Palette;
        return;
    }
    // A table of another length shifts the pixels, so a new picture is built while the old one is
    // still held and counted. If that fails, this picture keeps its old palette and pixels.
    TBitmap b;
    if (!b.BuildPlain(width_, height_, Depth(), Palette))
        return;
    // Only the bytes that hold pixels, without padding: 10 pixels of 4 bits are (40 + 7) / 8 = 5
    // bytes.
    const qsizetype line = (qint64(width_) * bits_ + 7) / 8;
    for (int row = 0; row < height_; ++row)
        std::memcpy(b.ScanLineForWrite(row), ScanLine(row), std::size_t(line));
    *this = std::move(b);
}

// Gives the palette index, the 16-bit word or 0xRRGGBB, depending on the depth. Col and Row must
// lie inside the picture.
std::uint32_t TBitmap::RawPixel(int Col, int Row) const
{
    const std::uint8_t* p = ScanLine(Row);
    switch (bits_) {
    case 1:
        // The leftmost pixel is the highest bit: column 10 is bit 5 of byte 1.
        return (p[Col >> 3] >> (7 - (Col & 7))) & 1u;
    case 4:
        return (p[Col >> 1] >> ((Col & 1) ? 0 : 4)) & 15u;
    case 8:
        return p[Col];
    case 16:
        p += 2 * qsizetype(Col);
        return std::uint32_t(p[1]) << 8 | p[0];
    case 24:
        p += 3 * qsizetype(Col);
        return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    case 32:
        p += 4 * qsizetype(Col);
        // The fourth byte of a 32-bit pixel is left out, so 24 and 32 bits give values of the same
        // form.
        return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    default:
        return 0;
    }
}

// The counterpart of RawPixel: Value has the same form, and bits above the depth are cut off. At 1
// and 4 bits the neighbours in the same byte are kept.
void TBitmap::SetRawPixel(int Col, int Row, std::uint32_t Value)
{
    std::uint8_t* p = ScanLineForWrite(Row);
    switch (bits_) {
    case 1: {
        const std::uint8_t mask = std::uint8_t(0x80u >> (Col & 7));
        p[Col >> 3] = std::uint8_t((p[Col >> 3] & ~mask) | ((Value & 1) ? mask : 0));
        break;
    }
    case 4: {
        const int shift = (Col & 1) ? 0 : 4;
        p[Col >> 1] = std::uint8_t((p[Col >> 1] & ~(15u << shift)) | ((Value & 15u) << shift));
        break;
    }
    case 8:
        p[Col] = std::uint8_t(Value);
        break;
    case 16:
        p += 2 * qsizetype(Col);
        p[0] = std::uint8_t(Value);
        p[1] = std::uint8_t(Value >> 8);
        break;
    case 24:
    case 32:
        // Three bytes are written at either depth; the fourth byte of a 32-bit pixel keeps its
        // value.
        p += qsizetype(Col) * (bits_ / 8);
        p[0] = std::uint8_t(Value);
        p[1] = std::uint8_t(Value >> 8);
        p[2] = std::uint8_t(Value >> 16);
        break;
    default:
        break;
    }
}

QRgb TBitmap::Pixel(int Col, int Row) const
{
    const std::uint32_t v = RawPixel(Col, Row);
    if (bits_ == 16)
        return rgb565_ ? Rgb565ToQRgb(std::uint16_t(v)) : Rgb555ToQRgb(std::uint16_t(v));
    if (bits_ > 8)
        return 0xff000000u | v;
    // An index past a short palette shows as black.
    return v < palette_.size() ? (palette_[v] | 0xff000000u) : qRgb(0, 0, 0);
}

TBitmap TBitmap::Copy(const QRect& Rect) const
{
    TBitmap out;
    // The part of Rect outside the picture is cut off, so the result can be smaller than asked
    // for; with nothing left it is empty.
    const QRect r = Rect.intersected(QRect(0, 0, width_, height_));
    if (Empty() || r.isEmpty() || !out.BuildPlain(r.width(), r.height(), Depth(), palette_))
        return TBitmap();
    for (int row = 0; row < r.height(); ++row) {
        if (bits_ >= 8) {
            const int bpp = bits_ / 8;
            std::memcpy(out.ScanLineForWrite(row), ScanLine(r.top() + row) + qsizetype(r.left()) * bpp,
                        std::size_t(r.width()) * std::size_t(bpp));
        } else if (bits_ == 1) {
            // Whole bytes shifted into place; the bits past the width are
            // cleared.
            const std::uint8_t* src = ScanLine(r.top() + row) + r.left() / 8;
            // Bytes from the first one used to the last one holding pixels, so that the look at
            // src[i + 1] stays within the row's pixels.
            const qsizetype avail = (qint64(width_) + 7) / 8 - r.left() / 8;
            std::uint8_t* dst = out.ScanLineForWrite(row);
            const int shift = r.left() & 7;
            const qsizetype n = (r.width() + 7) / 8;
            // From column 3 with a width of 10, the shift is 3 and n is 2: each target byte takes
            // the low 5 bits of one source byte and the top 3 of the next. The mask after the
            // loop, 0xff00 >> 2 cut to 0xc0, keeps the last 2 pixels.
            for (qsizetype i = 0; i < n; ++i) {
                unsigned v = unsigned(src[i]) << shift;
                if (shift && i + 1 < avail)
                    v |= unsigned(src[i + 1]) >> (8 - shift);
                dst[i] = std::uint8_t(v);
            }
            if (r.width() & 7)
                dst[n - 1] &= std::uint8_t(0xff00u >> (r.width() & 7));
        } else {
            // Four-bit pixels may start in the middle of a byte, so they are moved one by one.
            for (int col = 0; col < r.width(); ++col)
                out.SetRawPixel(col, row, RawPixel(r.left() + col, r.top() + row));
        }
    }
    return out;
}

TBitmap TBitmap::Scaled(int Width, int Height) const
{
    TBitmap out;
    if (Empty() || !out.BuildPlain(Width, Height, Depth(), palette_))
        return TBitmap();
    // Each target column takes the source pixel under its centre: from 10 columns to 4 these are
    // 1, 3, 6 and 8. The quotient stays below width_, so no clamping is needed. BuildPlain has
    // already refused a Width that is not positive.
    std::vector<int> cols(static_cast<std::size_t>(Width));
    for (int c = 0; c < Width; ++c)
        cols[std::size_t(c)] = int((qint64(c) * 2 + 1) * width_ / (qint64(Width) * 2));
    for (int row = 0; row < Height; ++row) {
        const int src = int((qint64(row) * 2 + 1) * height_ / (qint64(Height) * 2));
        for (int c = 0; c < Width; ++c)
            out.SetRawPixel(c, row, RawPixel(cols[std::size_t(c)], src));
    }
    return out;
}

QImage TBitmap::ToQImage() const
{
    if (Empty())
        return QImage();
    QImage img;
    switch (bits_) {
    case 1:
        img = QImage(width_, height_, QImage::Format_Mono);
        break;
    case 4:
    case 8:
        // Four-bit pixels are spread to one byte each, as QImage has no 4-bit format.
        img = QImage(width_, height_, QImage::Format_Indexed8);
        break;
    case 16:
        img = QImage(width_, height_, rgb565_ ? QImage::Format_RGB16 : QImage::Format_RGB555);
        break;
    case 24:
        // RGB888 rather than BGR888: not every paint engine (the PDF one)
        // takes the latter's byte order.
        img = QImage(width_, height_, QImage::Format_RGB888);
        break;
    default:
        img = QImage(width_, height_, QImage::Format_RGB32);
        break;
    }
    if (img.isNull())
        return QImage();
    if (bits_ <= 8) {
        // The table is filled up with black to 2 or 256 entries, so that each index a pixel can
        // hold has a colour.
        QList<QRgb> table(1 << (bits_ == 4 ? 8 : bits_), qRgb(0, 0, 0));
        for (std::size_t i = 0; i < palette_.size() && i < std::size_t(table.size()); ++i)
            table[qsizetype(i)] = palette_[i] | 0xff000000u;
        img.setColorTable(table);
    }
    const qsizetype line = (qint64(width_) * bits_ + 7) / 8;
    for (int row = 0; row < height_; ++row) {
        const std::uint8_t* src = ScanLine(row);
        uchar* dst = img.scanLine(row);
        if (bits_ == 4) {
            for (int c = 0; c < width_; ++c)
                dst[c] = (src[c >> 1] >> ((c & 1) ? 0 : 4)) & 15;
        } else if (bits_ == 24) {
            for (int c = 0; c < width_; ++c) {
                // The file stores blue first and RGB888 wants red first, so the outer bytes change
                // places.
                dst[3 * c] = src[3 * c + 2];
                dst[3 * c + 1] = src[3 * c + 1];
                dst[3 * c + 2] = src[3 * c];
            }
        } else if (bits_ == 32) {
            auto* q = reinterpret_cast<QRgb*>(dst);
            for (int c = 0; c < width_; ++c)
                q[c] = 0xff000000u | (std::uint32_t(src[4 * c + 2]) << 16) | (std::uint32_t(src[4 * c + 1]) << 8)
                    | src[4 * c];
        } else {
            std::memcpy(dst, src, std::size_t(line));
        }
    }
    return img;
}

// The old picture is gone even when this fails. The result has no source file, so saving it writes
// the plain BMP.
bool TBitmap::FromQImage(const QImage& Image)
{
    Clear();
    if (Image.isNull())
        return false;
    if (Image.format() == QImage::Format_Mono || Image.format() == QImage::Format_MonoLSB) {
        // MonoLSB has its leftmost pixel in the lowest bit; the conversion brings it to the order
        // of a BMP.
        const QImage mono = Image.convertToFormat(QImage::Format_Mono);
        const QList<QRgb> table = mono.colorTable();
        std::vector<QRgb> palette(table.begin(), table.end());
        // Two entries exactly, the missing ones black; an empty palette would make BuildPlain put
        // in its own black and white.
        palette.resize(2, qRgb(0, 0, 0));
        if (!BuildPlain(mono.width(), mono.height(), 1, palette))
            return false;
        for (int row = 0; row < height_; ++row)
            std::memcpy(ScanLineForWrite(row), mono.constScanLine(row), std::size_t((width_ + 7) / 8));
        return true;
    }
    if (Image.format() == QImage::Format_RGB16 || Image.format() == QImage::Format_RGB555) {
        if (!BuildPlain(Image.width(), Image.height(), Image.format() == QImage::Format_RGB16 ? 16 : 15, {}))
            return false;
        for (int row = 0; row < height_; ++row)
            std::memcpy(ScanLineForWrite(row), Image.constScanLine(row), std::size_t(width_) * 2);
        return true;
    }
    if (Image.format() == QImage::Format_Indexed8) {
        const QList<QRgb> table = Image.colorTable();
        std::vector<QRgb> palette(table.begin(), table.end());
        // One black entry keeps BuildPlain from making a grey ramp for an image that has no
        // colours.
        if (palette.empty())
            palette.push_back(qRgb(0, 0, 0));
        if (!BuildPlain(Image.width(), Image.height(), 8, palette))
            return false;
        for (int row = 0; row < height_; ++row)
            std::memcpy(ScanLineForWrite(row), Image.constScanLine(row), std::size_t(width_));
        return true;
    }
    // All other formats become 24 bits with blue first, the byte order of the file, so rows can be
    // copied whole. Transparency is lost.
    const QImage bgr = Image.convertToFormat(QImage::Format_BGR888);
    if (bgr.isNull() || !BuildPlain(bgr.width(), bgr.height(), 24, {}))
        return false;
    for (int row = 0; row < height_; ++row)
        std::memcpy(ScanLineForWrite(row), bgr.constScanLine(row), std::size_t(width_) * 3);
    return true;
}

// The top bits are repeated in the low ones so that the full range is reached: 31 becomes 248 | 7
// = 255 and 16 becomes 128 | 4 = 132. A plain shift would stop at 248.
QRgb Rgb565ToQRgb(std::uint16_t Word)
{
    const int r = (Word >> 11) & 31, g = (Word >> 5) & 63, b = Word & 31;
    return qRgb((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

// Here green has 5 bits like the others, and the top bit of the word is ignored.
QRgb Rgb555ToQRgb(std::uint16_t Word)
{
    const int r = (Word >> 10) & 31, g = (Word >> 5) & 31, b = Word & 31;
    return qRgb((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
}

TPixelFormat TBitmap::PixelFormat() const
{
    switch (bits_) {
    case 1:
        return TPixelFormat::pf1bit;
    case 4:
        return TPixelFormat::pf4bit;
    case 8:
        return TPixelFormat::pf8bit;
    case 16:
        // Both forms have 16 in bits_, so the flag set by Attach tells them apart.
        return rgb565_ ? TPixelFormat::pf16bit : TPixelFormat::pf15bit;
    case 24:
        return TPixelFormat::pf24bit;
    case 32:
        return TPixelFormat::pf32bit;
    default:
        // Reached by an empty picture, whose bits_ is 0.
        return TPixelFormat::pfDevice;
    }
}
