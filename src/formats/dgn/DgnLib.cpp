/*
 * Reads 2D design files out of a byte array held in memory, builds new ones from a seed, and
 * offers the stroking, colour and number conversions that go with them. Opening checks the control
 * block, takes units, origin and a colour table from the bytes, and leaves the handle at the first
 * element. Each read then slices one record off by its word count, and Parse turns its bytes into
 * fields using the handle's scale and origin. That makes the transform shared state: changing it
 * affects later reads, not elements already handed out. Creation copies elements out of a seed,
 * patches the control block and opens the result by the same path as a file.
 */
#include "formats/dgn/DgnLib.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

// Header offsets of the terminal control block.
constexpr int TcbSubPerMaster = 1112;
constexpr int TcbUorPerSub = 1116;
constexpr int TcbMasterName = 1120;
constexpr int TcbSubName = 1122;
constexpr int TcbFlags = 1214; // bit 6: a 3D file
constexpr int TcbOrigin = 1240;

// A character's place in this string is its code, 0 to 39, so the order is part of the file
// format. Both directions of the name conversion index it.
const char Rad50Chars[] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ$.%0123456789";

// Borrows the array's buffer, without a bounds check. The pointer holds only until the array is
// changed or destroyed, so callers compare lengths first.
const unsigned char* U(const QByteArray& a, int off)
{
    return reinterpret_cast<const unsigned char*>(a.constData()) + off;
}

// The top bit of this byte is the deleted flag, so it is masked off; a deleted line still gives
// type 3.
int ElementType(const unsigned char* p) { return p[1] & 0x7f; }

// The size an element's word count gives.
qint64 ElementSize(const unsigned char* p) { return 2 * qint64(p[2] | (p[3] << 8)) + 4; }

// A table for files without one: the eight primary colours of the usual
// default, then shades running through the hues and greys, so that every
// index gives a colour.
} // namespace

// Three zones: indices 0 to 7 come from the list, 8 to 239 from ten rows of 24 hues, each row
// darker than the one before, and 240 to 255 are greys from 0 to 255 in steps of 17.
void DgnDefaultColorTable(unsigned char (&t)[256][3])
{
    static const unsigned char first[8][3] = {{255, 255, 255}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0},
                                              {255, 255, 0},   {255, 0, 255}, {255, 127, 0}, {0, 255, 255}};
    for (int i = 0; i < 256; ++i) {
        if (i < 8) {
            std::memcpy(t[i], first[i], 3);
            continue;
        }
        if (i >= 240) {
            const int g = (i - 240) * 17;
            t[i][0] = t[i][1] = t[i][2] = (unsigned char)g;
            continue;
        }
        // The hue runs from 0 to 5.75 in quarter steps: k picks one of six sections of the colour
        // circle and f is the way through it. Index 10 gives h = 0.5, so red stays full and green
        // is half.
        const double h = (i - 8) % 24 / 24.0 * 6;
        // The integer division is meant: it gives the row, 0 to 9, so brightness falls in steps.
        // Index 32 starts row 1 with v = 0.91, and the last row has 0.19.
        const double v = 1.0 - (i - 8) / 24 * 0.09;
        const int k = int(h);
        const double f = h - k;
        double r = 0, g = 0, b = 0;
        switch (k) {
        case 0: r = 1, g = f; break;
        case 1: r = 1 - f, g = 1; break;
        case 2: g = 1, b = f; break;
        case 3: g = 1 - f, b = 1; break;
        case 4: r = f, b = 1; break;
        default: r = 1, b = 1 - f; break;
        }
        t[i][0] = (unsigned char)std::lround(r * v * 255);
        t[i][1] = (unsigned char)std::lround(g * v * 255);
        t[i][2] = (unsigned char)std::lround(b * v * 255);
    }
}

namespace {

// Reads fixed offsets without checking them; OpenBytes has made sure the whole control block is
// there. Units come first because the origin is converted with them.
void ReadTcb(TDgnFile& f, const unsigned char* p)
{
    f.sub_per_master = ReadMiddleEndian32(p + TcbSubPerMaster);
    f.uor_per_sub = ReadMiddleEndian32(p + TcbUorPerSub);
    f.master_units = QByteArray(reinterpret_cast<const char*>(p + TcbMasterName), 2);
    f.sub_units = QByteArray(reinterpret_cast<const char*>(p + TcbSubName), 2);
    // Nonsense units would divide by zero; they count as one.
    if (f.sub_per_master <= 0)
        f.sub_per_master = 1;
    if (f.uor_per_sub <= 0)
        f.uor_per_sub = 1;
    // Multiplied as doubles, since the product of two 32-bit counts can overflow an int. With 1000
    // sub-units of 10 UOR, a master unit is 10000 UOR and the scale is 0.0001.
    const double uorPerMaster = double(f.sub_per_master) * f.uor_per_sub;
    f.scale = 1.0 / uorPerMaster;
    // The file holds the origin in UOR; it is kept in master units so that it can be subtracted
    // after scaling.
    f.origin_x = VaxDToDouble(p + TcbOrigin) / uorPerMaster;
    f.origin_y = VaxDToDouble(p + TcbOrigin + 8) / uorPerMaster;
    f.origin_z = VaxDToDouble(p + TcbOrigin + 16) / uorPerMaster;
    if (!std::isfinite(f.origin_x) || !std::isfinite(f.origin_y) || !std::isfinite(f.origin_z))
        f.origin_x = f.origin_y = f.origin_z = 0;
}

// With scale 0.0001 and origin 1, UOR 25000 becomes 2.5 - 1 = 1.5. PointToUor is the inverse.
double ToMaster(const TDgnFile& f, std::int32_t uor, double origin) { return uor * f.scale - origin; }

// How an element's own lengths agree: whole; shorter than the fixed part of
// its kind; or a count of vertices or characters running past its end.
enum class TParse { Whole, TooShort, BodyPastEnd };

// Fills the kind's fields from the bytes (of counts running past the end,
// only what the element holds).
TParse Parse(const TDgnFile& f, TDgnElement& e)
{
    // The first four bytes can be read before the length test below, because ElementSize never
    // gives less than 4. Level, type and flags are therefore set even for a record that turns out
    // too short, and DGNReadElement relies on the type then.
    const unsigned char* p = U(e.raw, 0);
    const int n = int(e.raw.size());
    e.level = p[0] & 0x3f;
    e.complex = (p[0] & 0x80) != 0;
    e.type = p[1] & 0x7f;
    e.deleted = (p[1] & 0x80) != 0;
    if (n < DgnHeaderBytes)
        return TParse::TooShort;
    e.graphic_group = ReadInt16(p + 28);
    e.properties = ReadInt16(p + 32);
    e.style = p[34] & 0x7;
    e.weight = (p[34] & 0xf8) >> 3;
    e.color = p[35];
    // The word at 30 counts words from byte 32 on, so a value of 20 puts the attributes at byte
    // 72. A start at or past the end of the element means there are none.
    const int attr = 32 + 2 * ReadInt16(p + 30);
    e.attr_offset = attr < n ? attr : -1;

    switch (e.type) {
    case DGNT_LINE: {
        // The header's 36 bytes and two points of 8 bytes each.
        if (n < 52)
            return TParse::TooShort;
        e.stype = DGNST_MULTIPOINT;
        e.vertices.resize(2);
        for (int i = 0; i < 2; ++i) {
            e.vertices[i].x = ToMaster(f, ReadMiddleEndian32(p + 36 + 8 * i), f.origin_x);
            e.vertices[i].y = ToMaster(f, ReadMiddleEndian32(p + 40 + 8 * i), f.origin_y);
        }
        e.num_vertices = 2;
        return TParse::Whole;
    }
    case DGNT_LINE_STRING:
    case DGNT_SHAPE:
    case DGNT_CURVE:
    case DGNT_BSPLINE_POLE: {
        if (n < 38)
            return TParse::TooShort;
        e.stype = DGNST_MULTIPOINT;
        // The count is the file's word; only the vertices the element
        // really holds are read.
        const int declared = ReadInt16(p + 36);
        // Only whole vertices count: an element of 60 bytes has 22 bytes after the count and so
        // holds 2, even if 5 are declared. The shortfall is reported, but the two are kept.
        const int count = std::min(declared, (n - 38) / 8);
        e.vertices.resize(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            e.vertices[i].x = ToMaster(f, ReadMiddleEndian32(p + 38 + 8 * i), f.origin_x);
            e.vertices[i].y = ToMaster(f, ReadMiddleEndian32(p + 42 + 8 * i), f.origin_y);
        }
        e.num_vertices = count;
        return count < declared ? TParse::BodyPastEnd : TParse::Whole;
    }
    case DGNT_ELLIPSE: {
        if (n < 72)
            return TParse::TooShort;
        e.stype = DGNST_ARC;
        // Axes are lengths, so they take the scale alone; the centre below also has the global
        // origin subtracted.
        e.primary_axis = VaxDToDouble(p + 36) * f.scale;
        e.secondary_axis = VaxDToDouble(p + 44) * f.scale;
        e.rotation = ReadMiddleEndian32(p + 52) / 360000.0;
        e.origin_x = VaxDToDouble(p + 56) * f.scale - f.origin_x;
        e.origin_y = VaxDToDouble(p + 64) * f.scale - f.origin_y;
        // A full turn from 0 makes the ellipse a special arc, so DGNStrokeArc serves both kinds.
        e.startang = 0;
        e.sweepang = 360;
        return TParse::Whole;
    }
    case DGNT_ARC: {
        if (n < 80)
            return TParse::TooShort;
        e.stype = DGNST_ARC;
        e.startang = ReadMiddleEndian32(p + 36) / 360000.0;
        // The sweep keeps its sign in the top bit; 0 is a full turn.
        const std::uint32_t sweep = std::uint32_t(ReadMiddleEndian32(p + 40));
        // This is sign and magnitude, not two's complement: 32400000 with the top bit set is -90
        // degrees. Reading it as a plain signed integer would give a wrong angle.
        if (sweep & 0x80000000u)
            e.sweepang = -double(sweep & 0x7fffffffu) / 360000.0;
        else if (sweep == 0)
            e.sweepang = 360;
        else
            e.sweepang = sweep / 360000.0;
        e.primary_axis = VaxDToDouble(p + 44) * f.scale;
        e.secondary_axis = VaxDToDouble(p + 52) * f.scale;
        e.rotation = ReadMiddleEndian32(p + 60) / 360000.0;
        e.origin_x = VaxDToDouble(p + 64) * f.scale - f.origin_x;
        e.origin_y = VaxDToDouble(p + 72) * f.scale - f.origin_y;
        return TParse::Whole;
    }
    case DGNT_TEXT: {
        if (n < 60)
            return TParse::TooShort;
        e.stype = DGNST_TEXT;
        e.font_id = p[36];
        e.justification = p[37];
        e.length_mult = ReadMiddleEndian32(p + 38) * f.scale * 6.0 / 1000.0;
        e.height_mult = ReadMiddleEndian32(p + 42) * f.scale * 6.0 / 1000.0;
        e.rotation = ReadMiddleEndian32(p + 46) / 360000.0;
        e.origin_x = ToMaster(f, ReadMiddleEndian32(p + 50), f.origin_x);
        e.origin_y = ToMaster(f, ReadMiddleEndian32(p + 54), f.origin_y);
        // The count is one byte, so a text has at most 255 bytes, cut further to what the element
        // holds after byte 60.
        const int chars = std::min(int(p[58]), n - 60);
        e.text = QByteArray(reinterpret_cast<const char*>(p + 60), chars);
        // Sixteen-bit text (FF FD first): its characters of one byte.
        if (chars >= 2 && p[60] == 0xff && p[61] == 0xfd) {
            // Pairs are low byte first, starting after the two marker bytes; an odd byte left at
            // the end is dropped. FF FD 41 00 04 01 gives "A?", as the second character, 260, does
            // not fit one byte.
            QByteArray t;
            for (int i = 62; i + 1 < 60 + chars; i += 2) {
                const int c = p[i] | (p[i + 1] << 8);
                t.append(c < 256 ? char(c) : '?');
            }
            e.text = t;
        }
        return chars < int(p[58]) ? TParse::BodyPastEnd : TParse::Whole;
    }
    case DGNT_CELL_HEADER: {
        if (n < 92)
            return TParse::TooShort;
        e.stype = DGNST_CELL_HEADER;
        e.totlength = ReadInt16(p + 36);
        e.name = Rad50ToAscii(p + 38);
        // The range corners are scaled but not shifted by the global origin, unlike the cell's own
        // origin below.
        e.rnglow_x = ReadMiddleEndian32(p + 52) * f.scale;
        e.rnglow_y = ReadMiddleEndian32(p + 56) * f.scale;
        e.rnghigh_x = ReadMiddleEndian32(p + 60) * f.scale;
        e.rnghigh_y = ReadMiddleEndian32(p + 64) * f.scale;
        // The four words form a 2 x 2 matrix in which 214748 stands for 1. The lengths of its
        // columns give the scales, which are thus never negative, and the direction of the first
        // column gives the rotation: a = 0, c = 214748 is scale 1 turned by 90 degrees.
        const double a = ReadMiddleEndian32(p + 68), b = ReadMiddleEndian32(p + 72);
        const double c = ReadMiddleEndian32(p + 76), d = ReadMiddleEndian32(p + 80);
        e.xscale = std::hypot(a, c) / 214748.0;
        e.yscale = std::hypot(b, d) / 214748.0;
        e.rotation = (a == 0 && c == 0) ? 0 : std::atan2(c, a) * 180 / std::numbers::pi;
        e.origin_x = ToMaster(f, ReadMiddleEndian32(p + 84), f.origin_x);
        e.origin_y = ToMaster(f, ReadMiddleEndian32(p + 88), f.origin_y);
        return TParse::Whole;
    }
    // Only the header's counts are taken. The members are elements of their own, and gathering
    // them is left to the caller.
    case DGNT_TEXT_NODE:
    case DGNT_COMPLEX_CHAIN_HEADER:
    case DGNT_COMPLEX_SHAPE_HEADER: {
        if (n < 40)
            return TParse::TooShort;
        e.stype = DGNST_COMPLEX_HEADER;
        e.totlength = ReadInt16(p + 36);
        e.numelems = ReadInt16(p + 38);
        return TParse::Whole;
    }
    case DGNT_GROUP_DATA:
        // Group data is a colour table on level 1 only; on other levels it comes back whole with
        // its structure type still DGNST_CORE.
        if (e.level == 1) {
            // Colour 255 first, then 0 to 254.
            if (n < 41 + 765)
                return TParse::TooShort;
            e.stype = DGNST_COLORTABLE;
            std::memcpy(e.color_info[255], p + 38, 3);
            std::memcpy(e.color_info, p + 41, 765);
            return TParse::Whole;
        }
        return TParse::Whole;
    // The units and origin are not read again here, so a transform set by DGNSetTransform survives
    // reading past this element.
    case DGNT_TCB:
        if (n < DgnTcbBytes)
            return TParse::TooShort;
        e.stype = DGNST_TCB;
        return TParse::Whole;
    // Other types are no fault: they are returned with the core fields and raw bytes filled, and
    // callers tell them by type.
    default:
        return TParse::Whole;
    }
}

// The element at the handle's position, without moving on; false at the
// end of what can be read (the marker, the file's end, an element the file
// cuts).
bool Peek(const TDgnFile& f, qint64 pos, qint64& size)
{
    const qint64 total = f.data.size();
    if (pos + 4 > total)
        return false;
    const unsigned char* p = U(f.data, int(pos));
    if (p[0] == 0xff && p[1] == 0xff)
        return false;
    // At least 4, so a loop that adds the size to its position moves forward each time. It is set
    // even when the result is false because the file cuts the element.
    size = ElementSize(p);
    return pos + size <= total;
}

// The handle returned belongs to the caller, who ends it with DGNClose. On refusal nothing is
// allocated, and the reason is written only if a place for it was given.
DGNHandle OpenBytes(QByteArray bytes, const QString& name, QString* why)
{
    const auto refuse = [why](const QString& reason) -> DGNHandle {
        if (why)
            *why = reason;
        return nullptr;
    };
    if (bytes.isEmpty())
        return refuse(QStringLiteral("plik jest pusty"));
    // The control block opens every design file; one cut short has only
    // a part of it.
    const unsigned char* p = U(bytes, 0);
    // The order matters: four bytes must exist before type and size can be read, and the size must
    // cover the full block before the file's length is held against it. Only after both tests may
    // the flags and units be read at their offsets.
    const bool control = bytes.size() >= 4 && ElementType(p) == DGNT_TCB && ElementSize(p) >= DgnTcbBytes;
    if (!control)
        return refuse(QStringLiteral("to nie jest plik DGN w wersji 7 (nie zaczyna się blokiem sterującym)"));
    if (ElementSize(p) > bytes.size())
        return refuse(QStringLiteral("plik urywa się w bloku sterującym, po %1 z %2 bajtów")
                          .arg(bytes.size())
                          .arg(ElementSize(p)));
    if (p[TcbFlags] & 0x40)
        return refuse(QStringLiteral("to plik trójwymiarowy (3D); czytane są tylko pliki dwuwymiarowe"));
    auto* f = new TDgnFile;
    f->name = name;
    // The bytes move into the handle, so from here on the block is addressed through f->data and
    // no longer through p.
    f->data = std::move(bytes);
    ReadTcb(*f, U(f->data, 0));
    // The colour table serves every element, wherever it stands.
    qint64 pos = 0, size = 0;
    // Walks with its own position and leaves the handle's next at 0, so the first DGNReadElement
    // returns the control block. The first colour table that is long enough and not deleted wins.
    while (Peek(*f, pos, size)) {
        const unsigned char* q = U(f->data, int(pos));
        if (ElementType(q) == DGNT_GROUP_DATA && (q[0] & 0x3f) == 1 && !(q[1] & 0x80) && size >= 41 + 765) {
            std::memcpy(f->color_table[255], q + 38, 3);
            std::memcpy(f->color_table, q + 41, 765);
            f->got_color_table = true;
            break;
        }
        pos += size;
    }
    if (!f->got_color_table)
        DgnDefaultColorTable(f->color_table);
    return f;
}

} // namespace

// Gives the bytes from the attribute start to the element's end, or an empty array when there are
// none.
QByteArray TDgnElement::AttrData() const
{
    if (attr_offset < 0 || attr_offset >= raw.size())
        return {};
    return raw.mid(attr_offset);
}

// 0x01020304 is stored as 02 01 04 03. The value goes through an unsigned type so that negative
// numbers shift with defined results.
void StoreMiddleEndian32(unsigned char* p, std::int32_t v)
{
    const std::uint32_t u = std::uint32_t(v);
    p[0] = (u >> 16) & 0xff;
    p[1] = (u >> 24) & 0xff;
    p[2] = u & 0xff;
    p[3] = (u >> 8) & 0xff;
}

std::int32_t ReadMiddleEndian32(const unsigned char* p)
{
    const std::uint32_t u = std::uint32_t(p[2]) | (std::uint32_t(p[3]) << 8) | (std::uint32_t(p[0]) << 16)
                            | (std::uint32_t(p[1]) << 24);
    return std::int32_t(u);
}

// Keeps the low 16 bits. ReadInt16 gives them back unsigned, so a stored -1 reads as 65535.
void StoreInt16(unsigned char* p, int v)
{
    p[0] = v & 0xff;
    p[1] = (v >> 8) & 0xff;
}

int ReadInt16(const unsigned char* p) { return p[0] | (p[1] << 8); }

// Rebuilds the number from its bits: sign, exponent and fraction are taken out of the IEEE double
// and packed into four words, the most significant word first.
void DoubleToVaxD(double x, unsigned char* p)
{
    std::memset(p, 0, 8);
    if (x == 0 || std::isnan(x))
        return;
    std::uint64_t bits;
    std::memcpy(&bits, &x, 8);
    const int sign = int(bits >> 63);
    const int e = int((bits >> 52) & 0x7ff);
    // The D-float fraction is three bits longer than the double's, so the shift loses nothing.
    std::uint64_t frac = (bits & ((std::uint64_t(1) << 52) - 1)) << 3; // 55 bits
    // IEEE counts 1.f x 2^(e - 1023), the D-float 0.1f x 2^(E - 128); equating them gives E = e -
    // 894. For 1.0, e is 1023 and E is 129, making the first word 0x4080.
    int E = e - 894;
    if (E < 1)
        return; // below the smallest D-float: zero
    // Too large a value and infinity both become the largest D-float, with their sign kept.
    if (E > 255 || e == 0x7ff) {
        E = 255;
        frac = (std::uint64_t(1) << 55) - 1;
    }
    const unsigned w0 = unsigned(sign << 15) | unsigned(E << 7) | unsigned(frac >> 48);
    const unsigned w[4] = {w0, unsigned((frac >> 32) & 0xffff), unsigned((frac >> 16) & 0xffff),
                           unsigned(frac & 0xffff)};
    for (int i = 0; i < 4; ++i)
        StoreInt16(p + 2 * i, int(w[i]));
}

double VaxDToDouble(const unsigned char* p)
{
    const unsigned w0 = unsigned(ReadInt16(p));
    const int E = (w0 >> 7) & 0xff;
    // An exponent of 0 means zero, whatever the other bits hold.
    if (E == 0)
        return 0;
    const int sign = w0 >> 15;
    std::uint64_t frac = (std::uint64_t(w0 & 0x7f) << 48) | (std::uint64_t(ReadInt16(p + 2)) << 32)
                         | (std::uint64_t(ReadInt16(p + 4)) << 16) | std::uint64_t(ReadInt16(p + 6));
    // The three lowest fraction bits are cut off, not rounded; they are zero in unclamped values
    // written by DoubleToVaxD, so those return exactly. The exponent reaches 1149 at most, so the
    // result is always finite.
    const std::uint64_t bits = (std::uint64_t(sign) << 63) | (std::uint64_t(E + 894) << 52) | (frac >> 3);
    double x;
    std::memcpy(&x, &bits, 8);
    return x;
}

std::int32_t NearestInt32(double q)
{
    // NaN has to go first: clamp would let it through, and converting it to an integer is
    // undefined. Infinities are handled by the clamp, whose lower bound is -2147483647, one above
    // the smallest 32-bit value.
    if (std::isnan(q))
        return 0;
    q = std::clamp(q, -2147483647.0, 2147483647.0);
    return std::int32_t(std::nearbyint(q));
}

std::int32_t PointToUor(double v, double Origin, double Scale) { return NearestInt32((v + Origin) / Scale); }

// -90 becomes 270 and is stored as 97200000. The sign is lost by this, so a sweep that must stay
// negative needs the sign-and-magnitude form that Parse reads for arcs.
std::int32_t AngleToDgn(double Degrees)
{
    if (!std::isfinite(Degrees))
        return 0;
    double d = std::fmod(Degrees, 360.0);
    if (d < 0)
        d += 360;
    return NearestInt32(d * 360000);
}

void Ascii2Rad50(const QByteArray& Text, unsigned char* Out)
{
    // Code 0 is the blank, so a name shorter than six characters is padded and one longer is cut.
    int codes[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 6 && i < Text.size(); ++i) {
        char c = Text[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        // The test for a zero character is needed because strchr also finds the string's
        // terminator, which would give code 40, outside the set.
        const char* hit = c ? std::strchr(Rad50Chars, c) : nullptr;
        codes[i] = hit ? int(hit - Rad50Chars) : 0;
    }
    // Three base-40 digits per word: "ABC" is 1 x 1600 + 2 x 40 + 3 = 1683. The largest, 63999,
    // still fits 16 bits.
    StoreInt16(Out, codes[0] * 1600 + codes[1] * 40 + codes[2]);
    StoreInt16(Out + 2, codes[3] * 1600 + codes[4] * 40 + codes[5]);
}

QByteArray Rad50ToAscii(const unsigned char* In)
{
    QByteArray out;
    for (int w = 0; w < 2; ++w) {
        int v = ReadInt16(In + 2 * w);
        // The first digit also needs the remainder: a word above 63999, which no valid name gives,
        // would otherwise index past the end of the characters.
        const int c[3] = {v / 1600 % 40, v / 40 % 40, v % 40};
        for (int k : c)
            out.append(Rad50Chars[k]);
    }
    while (out.endsWith(' '))
        out.chop(1);
    return out;
}

// The whole file is read at once and closed on return; elements are then cut from memory.
DGNHandle DGNOpen(const QString& FileName, int, QString* Why)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (Why)
            *Why = file.errorString();
        return nullptr;
    }
    return OpenBytes(file.readAll(), FileName, Why);
}

DGNHandle DGNOpenBuffer(const QByteArray& Bytes, const QString& Name, QString* Why)
{
    return OpenBytes(Bytes, Name, Why);
}

void DGNClose(DGNHandle Handle) { delete Handle; }

// The options are only stored: DGNReadElement keeps the raw bytes whatever they say.
void DGNSetOptions(DGNHandle Handle, int Options)
{
    if (Handle)
        Handle->options = Options;
}

void DGNRewind(DGNHandle Handle)
{
    if (Handle) {
        Handle->next = 0;
        Handle->endMarker = false;
        Handle->fault = TDgnFault();
    }
}

namespace {

// Later faults do not replace the first, so a damaged element is still the one reported when the
// end marker turns out to be absent too.
void NoteFault(TDgnFile& f, TDgnFault::Kind Kind, qint64 Offset, qint64 Size = 0, qint64 Present = 0)
{
    if (f.fault.kind == TDgnFault::None)
        f.fault = TDgnFault{Kind, Offset, Size, Present};
}

} // namespace

// The caller frees what it gets with DGNFreeElement. Deleted elements are returned as well, with
// their flag set. Once the end is met, the position stays there and further calls give nullptr
// again until DGNRewind.
TDgnElement* DGNReadElement(DGNHandle Handle)
{
    if (!Handle)
        return nullptr;
    const qint64 total = Handle->data.size();
    for (;;) {
        const qint64 pos = Handle->next;
        if (pos >= total) {
            NoteFault(*Handle, TDgnFault::NoEndMarker, pos);
            return nullptr;
        }
        const unsigned char* p = U(Handle->data, int(pos));
        // Tested before the size, and with two bytes only, because the marker may be the last
        // thing in the file and has no word count.
        if (pos + 2 <= total && p[0] == 0xff && p[1] == 0xff) {
            Handle->endMarker = true;
            return nullptr;
        }
        // The word count itself cut: the size stays unknown (0).
        const qint64 size = pos + 4 <= total ? ElementSize(p) : 0;
        // An element of 64 bytes at 1234, of which the file has 20, is noted as offset 1234, size
        // 64, present 20.
        if (size == 0 || pos + size > total) {
            NoteFault(*Handle, TDgnFault::ElementCut, pos, size, total - pos);
            return nullptr;
        }
        // Moves on before parsing, so an element that is passed over is not met again.
        Handle->next += size;
        auto* e = new TDgnElement;
        e->offset = pos;
        e->raw = Handle->data.mid(pos, size);
        const TParse parsed = Parse(*Handle, *e);
        // Noted but still returned, with the vertices or characters that fit.
        if (parsed == TParse::BodyPastEnd)
            NoteFault(*Handle, TDgnFault::BodyPastEnd, pos, size);
        if (parsed != TParse::TooShort)
            return e;
        // A control block or group data too short for its kind is none,
        // passed over (nothing is drawn of it); one shorter than the header
        // every element has, or a drawn one too short for its geometry, is
        // damage.
        if (size < DgnHeaderBytes || (e->type != DGNT_TCB && e->type != DGNT_GROUP_DATA))
            NoteFault(*Handle, TDgnFault::TooShort, pos, size);
        delete e;
    }
}

void DGNFreeElement(DGNHandle, TDgnElement* Element) { delete Element; }

DGNHandle DGNCreate(const QString& NewName, const QString& SeedName, int CreationFlags, double OriginX,
                    double OriginY, double OriginZ, int SubUnitsPerMaster, int UorPerSubUnit,
                    const QByteArray& MasterUnits, const QByteArray& SubUnits)
{
    DGNHandle seed = DGNOpen(SeedName, 0);
    if (!seed)
        return nullptr;
    // Refused here, since ReadTcb would silently replace such units by 1 and the scale would no
    // longer match what the caller asked for.
    if (SubUnitsPerMaster <= 0 || UorPerSubUnit <= 0) {
        DGNClose(seed);
        return nullptr;
    }
    // The header elements (control block, digitizer set-up, level
    // symbology) and, when asked, the colour table.
    QByteArray out;
    qint64 pos = 0, size = 0;
    // The seed passed OpenBytes, so its first element is the control block. It is therefore copied
    // first, and the Tcb offsets below apply from the start of out.
    while (Peek(*seed, pos, size)) {
        const unsigned char* q = U(seed->data, int(pos));
        const int t = ElementType(q);
        const bool header = t == DGNT_TCB || t == DGNT_DIGITIZER_SETUP || t == DGNT_LEVEL_SYMBOLOGY;
        const bool colours = t == DGNT_GROUP_DATA && (q[0] & 0x3f) == 1
                             && (CreationFlags & DGNCF_COPY_SEED_FILE_COLOR_TABLE);
        if (header || colours)
            out.append(seed->data.mid(pos, size));
        pos += size;
    }
    DGNClose(seed);
    // Taken after the copying, as each append may move the buffer. The marker is appended only
    // when the patches are done, for the same reason.
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    StoreMiddleEndian32(p + TcbSubPerMaster, SubUnitsPerMaster);
    StoreMiddleEndian32(p + TcbUorPerSub, UorPerSubUnit);
    // Unit names are cut to two bytes or filled up with zeros.
    for (int i = 0; i < 2; ++i) {
        p[TcbMasterName + i] = i < MasterUnits.size() ? (unsigned char)MasterUnits[i] : 0;
        p[TcbSubName + i] = i < SubUnits.size() ? (unsigned char)SubUnits[i] : 0;
    }
    const double uorPerMaster = double(SubUnitsPerMaster) * UorPerSubUnit;
    // Back from master units to UOR, the reverse of what ReadTcb does.
    DoubleToVaxD(OriginX * uorPerMaster, p + TcbOrigin);
    DoubleToVaxD(OriginY * uorPerMaster, p + TcbOrigin + 8);
    DoubleToVaxD(OriginZ * uorPerMaster, p + TcbOrigin + 16);
    out.append("\xff\xff", 2);
    // Reopening the patched bytes sets scale, origin and colours from them, so the handle agrees
    // with its data. Without the colour flag it gets the default table.
    return OpenBytes(out, NewName, nullptr);
}

// Changes the handle only: the control block in its data keeps the old units and origin.
void DGNSetTransform(DGNHandle Handle, double OriginX, double OriginY, double OriginZ, double Scale)
{
    if (!Handle)
        return;
    Handle->origin_x = OriginX;
    Handle->origin_y = OriginY;
    Handle->origin_z = OriginZ;
    Handle->scale = Scale;
}

bool DGNStrokeArc(DGNHandle, const TDgnElement* Element, int nPoints, TDgnPoint* Points)
{
    if (!Element || Element->stype != DGNST_ARC || nPoints < 2 || !Points)
        return false;
    const double rot = Element->rotation * std::numbers::pi / 180;
    const double cr = std::cos(rot), sr = std::sin(rot);
    for (int i = 0; i < nPoints; ++i) {
        // Dividing by nPoints - 1 puts the last point exactly at the end of the sweep, which is
        // why two points are the minimum. Five points over 360 degrees fall at 0, 90, 180, 270 and
        // 360, the last on top of the first.
        const double a = (Element->startang + Element->sweepang * i / (nPoints - 1)) * std::numbers::pi / 180;
        const double x = Element->primary_axis * std::cos(a);
        const double y = Element->secondary_axis * std::sin(a);
        // The point is turned about the centre first and shifted to it afterwards; the other order
        // would turn it about the global zero.
        Points[i].x = Element->origin_x + x * cr - y * sr;
        Points[i].y = Element->origin_y + x * sr + y * cr;
        Points[i].z = 0;
    }
    return true;
}

bool DGNStrokeCurve(DGNHandle, const TDgnElement* Element, int nPoints, TDgnPoint* Points)
{
    if (!Element || Element->stype != DGNST_MULTIPOINT || Element->type != DGNT_CURVE || nPoints < 2 || !Points)
        return false;
    const std::vector<TDgnPoint>& v = Element->vertices;
    const int n = int(v.size());
    if (n < 6)
        return false;
    // The curve runs through vertices 2 .. n-3 (Catmull-Rom, the outer
    // vertices shaping the ends), each span given its share of points by
    // its index.
    const int spans = n - 5;
    for (int i = 0; i < nPoints; ++i) {
        const double t = double(i) * spans / (nPoints - 1);
        // At the last point t equals spans, which would name a span too many; held to the last
        // span, u becomes 1 and the curve ends on vertex n-3. With 8 vertices and 7 points, point
        // 3 has t = 1.5, halfway between vertices 3 and 4.
        int s = std::min(int(t), spans - 1);
        const double u = t - s;
        const TDgnPoint& p0 = v[s + 1];
        const TDgnPoint& p1 = v[s + 2];
        const TDgnPoint& p2 = v[s + 3];
        const TDgnPoint& p3 = v[s + 4];
        // At u = 0 this gives b and at u = 1 it gives c, so neighbouring spans meet at their
        // common vertex.
        auto cr = [u](double a, double b, double c, double d) {
            return 0.5 * (2 * b + (-a + c) * u + (2 * a - 5 * b + 4 * c - d) * u * u + (-a + 3 * b - 3 * c + d) * u * u * u);
        };
        Points[i].x = cr(p0.x, p1.x, p2.x, p3.x);
        Points[i].y = cr(p0.y, p1.y, p2.y, p3.y);
        Points[i].z = 0;
    }
    return true;
}

bool DGNGetShapeFillInfo(DGNHandle, const TDgnElement* Element, int& FillColor)
{
    if (!Element || Element->attr_offset < 0)
        return false;
    const unsigned char* p = U(Element->raw, 0);
    const int n = int(Element->raw.size());
    int o = Element->attr_offset;
    // Goes from linkage to linkage by their lengths; a zero word ends the list. FillColor is
    // touched only when the linkage is found.
    while (o + 4 <= n) {
        if (p[o] == 0 && p[o + 1] == 0)
            break;
        // User data linkages give their length in words; others are four
        // words long.
        const int len = (p[o + 1] & 0x10) ? 2 * (p[o] + 1) : 8;
        if (p[o] == 0x07 && p[o + 1] == 0x10 && p[o + 2] == 0x41 && p[o + 3] == 0x00 && o + 8 < n) {
            FillColor = p[o + 8];
            return true;
        }
        o += len;
    }
    return false;
}

bool DGNLookupColor(DGNHandle Handle, int Index, int& Red, int& Green, int& Blue)
{
    // An index outside the table leaves the three outputs as they were.
    if (!Handle || Index < 0 || Index > 255)
        return false;
    Red = Handle->color_table[Index][0];
    Green = Handle->color_table[Index][1];
    Blue = Handle->color_table[Index][2];
    return true;
}

void DGNTransformMinMax(DGNHandle Handle, double X, double Y, double Z, std::uint32_t Out[3])
{
    // Without a handle the coordinates count as UOR already, with scale 1 and origin 0.
    const double s = Handle ? Handle->scale : 1;
    // Flipping the top bit adds 2^31: 0 becomes 0x80000000 and -1 becomes 0x7fffffff, so unsigned
    // comparison keeps the signed order. The words are plain integers, not yet in the file's byte
    // order.
    Out[0] = std::uint32_t(PointToUor(X, Handle ? Handle->origin_x : 0, s)) ^ 0x80000000u;
    Out[1] = std::uint32_t(PointToUor(Y, Handle ? Handle->origin_y : 0, s)) ^ 0x80000000u;
    Out[2] = std::uint32_t(PointToUor(Z, Handle ? Handle->origin_z : 0, s)) ^ 0x80000000u;
}
