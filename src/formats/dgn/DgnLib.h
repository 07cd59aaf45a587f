#pragma once
// Our library of version-7 2D design files: reading element records out of
// a file, creating a file from a seed, and the geometry and colour services
// that the DGN export and import call. Every number in such a file is in
// units of resolution (UOR); a handle converts to master units with the
// scale and global origin of its header: v = UOR x scale - origin.
//
// Byte order: 16-bit words low byte first; 32-bit integers "middle-endian"
// (high word first, each word low byte first); reals VAX D-floats; the
// element ranges offset-binary (value + 2^31) in the same middle order.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Structure types of the element records.
enum : int {
    DGNST_CORE = 1,
    DGNST_MULTIPOINT = 2,
    DGNST_COLORTABLE = 3,
    DGNST_TCB = 4,
    DGNST_ARC = 5,
    DGNST_TEXT = 6,
    DGNST_COMPLEX_HEADER = 7,
    DGNST_CELL_HEADER = 8,
};

// Element types met in this program.
enum : int {
    DGNT_CELL_HEADER = 2,
    DGNT_LINE = 3,
    DGNT_LINE_STRING = 4,
    DGNT_GROUP_DATA = 5,
    DGNT_SHAPE = 6,
    DGNT_TEXT_NODE = 7,
    DGNT_DIGITIZER_SETUP = 8,
    DGNT_TCB = 9,
    DGNT_LEVEL_SYMBOLOGY = 10,
    DGNT_CURVE = 11,
    DGNT_COMPLEX_CHAIN_HEADER = 12,
    DGNT_COMPLEX_SHAPE_HEADER = 14,
    DGNT_ELLIPSE = 15,
    DGNT_ARC = 16,
    DGNT_TEXT = 17,
    DGNT_BSPLINE_POLE = 21,
};

// DGNSetOptions: keep every element's bytes in its record.
constexpr int DGNO_CAPTURE_RAW_DATA = 1;
// DGNCreate: copy the seed's colour table into the new file.
constexpr int DGNCF_COPY_SEED_FILE_COLOR_TABLE = 4;

// The largest element a 16-bit word count allows.
constexpr int DgnMaxElementBytes = 2 * 65535 + 4;
// The sizes of the fixed parts, 2D.
constexpr int DgnHeaderBytes = 36;
constexpr int DgnTcbBytes = 1536;

struct TDgnPoint {
    double x = 0, y = 0, z = 0;
};

// One element as read (or as a prototype about to be written). Geometry in
// master units after the handle's conversion; angles in degrees.
struct TDgnElement {
    // Core.
    int level = 0;
    int type = 0;
    int stype = DGNST_CORE;
    bool complex = false;
    bool deleted = false;
    int graphic_group = 0;
    int properties = 0;
    int color = 0;
    int weight = 0;
    int style = 0;
    qint64 offset = 0; // in the file
    // The element's bytes (always kept; the writer patches copies of them)
    // and where its attribute data starts (-1: none).
    QByteArray raw;
    int attr_offset = -1;
    QByteArray AttrData() const;

    // Multi-point: the vertices read, or the count to write from DgnPoints.
    std::vector<TDgnPoint> vertices;
    int num_vertices = 0;

    // Arc and ellipse.
    double origin_x = 0, origin_y = 0;
    double primary_axis = 0, secondary_axis = 0;
    double rotation = 0;
    double startang = 0, sweepang = 360;

    // Text (origin and rotation above); the characters as 8-bit text.
    int font_id = 0;
    int justification = 0;
    double length_mult = 0, height_mult = 0;
    QByteArray text;

    // Cell header (origin and rotation above).
    QByteArray name; // up to six characters, trailing blanks dropped
    double xscale = 1, yscale = 1;
    int totlength = 0;
    double rnglow_x = 0, rnglow_y = 0, rnghigh_x = 1, rnghigh_y = 1;

    // Complex header.
    int numelems = 0;

    // Colour table: 256 triples.
    unsigned char color_info[256][3] = {};
};

// The first thing a reading met that a whole design file never holds: the
// file ends without its end-of-design marker (at an element's start, or
// inside an element), or an element's own lengths disagree (shorter than
// its kind's fixed part, or a count of vertices or characters running past
// its end: a word count overwritten, say). Where it met it (Offset, the
// element's or the end's), and for an element cut by the end how many
// bytes its word count gives and how many the file holds.
struct TDgnFault {
    enum Kind { None, NoEndMarker, ElementCut, TooShort, BodyPastEnd };
    Kind kind = None;
    qint64 offset = 0;
    qint64 size = 0;
    qint64 present = 0;
};

// An open design file. Reading keeps the whole file in memory; a created
// file lives in memory until its writer commits it.
struct TDgnFile {
    QString name;
    QByteArray data;
    qint64 next = 0; // the next element to read
    bool endMarker = false; // the reading stopped at the end-of-design marker
    TDgnFault fault;        // the first met (DGNReadElement)
    int options = 0;
    // From the header (terminal control block).
    int sub_per_master = 1;
    int uor_per_sub = 1;
    QByteArray master_units, sub_units;
    double scale = 1;
    double origin_x = 0, origin_y = 0, origin_z = 0;
    bool got_color_table = false;
    unsigned char color_table[256][3] = {};
};
using DGNHandle = TDgnFile*;

// Opens a 2D design file; nullptr when it cannot be read or is no such file
// (3D files included), and then Why, when given, says why (in Polish, for
// the user). Update is not supported and ignored.
DGNHandle DGNOpen(const QString& FileName, int Update, QString* Why = nullptr);
// The same over bytes held in memory.
DGNHandle DGNOpenBuffer(const QByteArray& Bytes, const QString& Name = QString(), QString* Why = nullptr);
void DGNClose(DGNHandle Handle);
void DGNSetOptions(DGNHandle Handle, int Options);
// The next element; nullptr at the end-of-design marker (endMarker) or the
// file's end. An element too short for its kind's fixed part is passed
// over; one that runs past the end of the file ends the reading; of a
// count running past its element only what the element holds is read.
// Each of these, and a file ending without its marker, is noted in the
// handle's fault (the first one met).
TDgnElement* DGNReadElement(DGNHandle Handle);
void DGNFreeElement(DGNHandle Handle, TDgnElement* Element);
// Starts again at the first element, the marker and fault forgotten.
void DGNRewind(DGNHandle Handle);

// A new design file from the seed: its header elements (and, with
// DGNCF_COPY_SEED_FILE_COLOR_TABLE, its colour table) with the units and
// global origin (master units) given, then the end-of-design marker. The
// bytes stay in the handle's data; nothing is written to NewName here.
// nullptr when the seed cannot be read.
DGNHandle DGNCreate(const QString& NewName, const QString& SeedName, int CreationFlags, double OriginX,
                    double OriginY, double OriginZ, int SubUnitsPerMaster, int UorPerSubUnit,
                    const QByteArray& MasterUnits, const QByteArray& SubUnits);
// Sets the conversion of a handle: v = UOR x scale - origin.
void DGNSetTransform(DGNHandle Handle, double OriginX, double OriginY, double OriginZ, double Scale);

// Points along an arc or ellipse (start to end of the sweep); false for
// other elements or fewer than two points.
bool DGNStrokeArc(DGNHandle Handle, const TDgnElement* Element, int nPoints, TDgnPoint* Points);
// Points along a curve through its vertices (the two first and two last
// give the end tangents); false for other elements, fewer than six vertices
// or fewer than two points.
bool DGNStrokeCurve(DGNHandle Handle, const TDgnElement* Element, int nPoints, TDgnPoint* Points);
// Whether the element carries a shape-fill linkage, and its fill colour.
bool DGNGetShapeFillInfo(DGNHandle Handle, const TDgnElement* Element, int& FillColor);
// The colour of an index in the file's colour table (a default table when
// the file has none).
bool DGNLookupColor(DGNHandle Handle, int Index, int& Red, int& Green, int& Blue);
// The table a file without one uses.
void DgnDefaultColorTable(unsigned char (&Table)[256][3]);
// The range words of a point (master units): UOR offset by 2^31.
void DGNTransformMinMax(DGNHandle Handle, double X, double Y, double Z, std::uint32_t Out[3]);
// A name of up to six characters as two Radix-50 words (four bytes, each
// word low byte first). Letters are taken in upper case; characters
// outside the Radix-50 set become blanks.
void Ascii2Rad50(const QByteArray& Text, unsigned char* Out);
QByteArray Rad50ToAscii(const unsigned char* In);

// Encodings.
void StoreMiddleEndian32(unsigned char* p, std::int32_t v);
std::int32_t ReadMiddleEndian32(const unsigned char* p);
void StoreInt16(unsigned char* p, int v);
int ReadInt16(const unsigned char* p);
// Reals beyond the D-float range are clamped to its largest value (or 0).
void DoubleToVaxD(double x, unsigned char* p);
double VaxDToDouble(const unsigned char* p);
// The integer nearest to q, halves to the even neighbour, clamped to the
// 32-bit range.
std::int32_t NearestInt32(double q);
// A coordinate (master units) in UOR with the handle's origin of the axis.
std::int32_t PointToUor(double v, double Origin, double Scale);
// Degrees as stored: N(degrees x 360000), brought into 0..360 degrees
// first where the element allows it.
std::int32_t AngleToDgn(double Degrees);
