#include "formats/dgn/DgnWriter.h"

#include "platform/AtomicFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

std::unique_ptr<TDgnWriterState> writer;

unsigned char* B(QByteArray& a) { return reinterpret_cast<unsigned char*>(a.data()); }

// The transformation words of a cell turned by r degrees: cos, -sin, sin,
// cos in units of 1/214748.
void StoreCellMatrix(unsigned char* p, double Degrees)
{
    const double r = Degrees * 3.14159265358979323846 / 180;
    StoreMiddleEndian32(p + 68, NearestInt32(std::cos(r) * 214748));
    StoreMiddleEndian32(p + 72, -NearestInt32(std::sin(r) * 214748));
    StoreMiddleEndian32(p + 76, NearestInt32(std::sin(r) * 214748));
    StoreMiddleEndian32(p + 80, NearestInt32(std::cos(r) * 214748));
}

std::int32_t LengthToUor(double v, double Scale) { return NearestInt32(v / Scale); }

// Level, complex bit and symbology from the record, the complex bit forced
// on inside a cell.
void PatchCore(TDgnElement& e, QByteArray& b)
{
    unsigned char* p = B(b);
    const bool complex = e.complex || !writer->cells.empty();
    p[0] = (unsigned char)((p[0] & 0x40) | (e.level & 0x3f) | (complex ? 0x80 : 0));
    p[34] = (unsigned char)((e.style & 0x7) | ((e.weight & 0x1f) << 3));
    p[35] = (unsigned char)(e.color & 0xff);
}

// Appending to a byte array of this Qt reallocates it whenever the bytes
// do not fit exactly; the file grows by doubling instead, so that writing
// it stays linear.
void AppendToFile(const QByteArray& b)
{
    QByteArray& out = writer->out;
    if (out.capacity() - out.size() < b.size())
        out.reserve(std::max<qsizetype>(out.size() + b.size(), 2 * out.capacity()));
    out.append(b);
}

void Append(const QByteArray& b, double minx, double miny, double maxx, double maxy)
{
    AppendToFile(b);
    if (writer->cells.empty())
        return;
    TDgnWriterState::OpenCell& c = writer->cells.back();
    c.words += b.size() / 2;
    if (!c.hasBox) {
        c.minx = minx, c.miny = miny, c.maxx = maxx, c.maxy = maxy;
        c.hasBox = true;
    } else {
        c.minx = std::min(c.minx, minx);
        c.miny = std::min(c.miny, miny);
        c.maxx = std::max(c.maxx, maxx);
        c.maxy = std::max(c.maxy, maxy);
    }
}

void WriteMultiPoint(TDgnElement& proto)
{
    const int n = std::clamp(proto.num_vertices, 0, DgnMaxPoints);
    const QByteArray attr = proto.AttrData();
    // Header and vertex count, the vertices, the prototype's attribute
    // data: laid out anew, so a prototype whose attribute index does not
    // follow its vertices cannot misplace anything.
    QByteArray b(38 + 8 * n + attr.size(), '\0');
    std::memcpy(B(b), proto.raw.constData(), 38);
    unsigned char* p = B(b);
    StoreInt16(p + 2, int(b.size() / 2 - 2));
    StoreInt16(p + 30, (38 + 8 * n - 32) / 2);
    StoreInt16(p + 36, n);
    PatchCore(proto, b);
    const DGNHandle h = writer->seed;
    for (int i = 0; i < n; ++i) {
        const TDgnPoint& q = writer->DgnPoints[std::size_t(i)];
        StoreMiddleEndian32(p + 38 + 8 * i, PointToUor(q.x, h->origin_x, h->scale));
        StoreMiddleEndian32(p + 42 + 8 * i, PointToUor(q.y, h->origin_y, h->scale));
    }
    if (!attr.isEmpty())
        std::memcpy(p + 38 + 8 * n, attr.constData(), std::size_t(attr.size()));
    double minx = 0, miny = 0, maxx = 0, maxy = 0;
    PointsBoundingBox(writer->DgnPoints.data(), n, minx, miny, maxx, maxy);
    SetElementRange(h, b, minx, miny, maxx, maxy);
    Append(b, minx, miny, maxx, maxy);
}

void StoreCentre(unsigned char* p, const TDgnElement& e)
{
    const DGNHandle h = writer->seed;
    DoubleToVaxD((e.origin_x + h->origin_x) / h->scale, p);
    DoubleToVaxD((e.origin_y + h->origin_y) / h->scale, p + 8);
}

void WriteArcLike(TDgnElement& proto, bool Arc)
{
    QByteArray b = proto.raw;
    unsigned char* p = B(b);
    const DGNHandle h = writer->seed;
    PatchCore(proto, b);
    if (Arc) {
        StoreMiddleEndian32(p + 36, AngleToDgn(proto.startang));
        // The sweep keeps its sign in the top bit.
        const double sweep = std::min(std::fabs(proto.sweepang), 360.0);
        std::int32_t s = NearestInt32(sweep * 360000);
        if (proto.sweepang < 0)
            s = std::int32_t(std::uint32_t(s) | 0x80000000u);
        StoreMiddleEndian32(p + 40, s);
        DoubleToVaxD(proto.primary_axis / h->scale, p + 44);
        DoubleToVaxD(proto.secondary_axis / h->scale, p + 52);
        StoreMiddleEndian32(p + 60, AngleToDgn(proto.rotation));
        StoreCentre(p + 64, proto);
    } else {
        DoubleToVaxD(proto.primary_axis / h->scale, p + 36);
        DoubleToVaxD(proto.secondary_axis / h->scale, p + 44);
        StoreMiddleEndian32(p + 52, AngleToDgn(proto.rotation));
        StoreCentre(p + 56, proto);
    }
    const double r = std::max(std::fabs(proto.primary_axis), std::fabs(proto.secondary_axis));
    const double minx = proto.origin_x - r, miny = proto.origin_y - r;
    const double maxx = proto.origin_x + r, maxy = proto.origin_y + r;
    SetElementRange(h, b, minx, miny, maxx, maxy);
    Append(b, minx, miny, maxx, maxy);
}

QByteArray CellHeaderBytes(TDgnElement& e)
{
    QByteArray b = e.raw;
    unsigned char* p = B(b);
    const DGNHandle h = writer->seed;
    StoreInt16(p + 36, e.totlength);
    std::memset(p + 38, 0, 4);
    Ascii2Rad50(e.name, p + 38);
    StoreMiddleEndian32(p + 52, LengthToUor(e.rnglow_x, h->scale));
    StoreMiddleEndian32(p + 56, LengthToUor(e.rnglow_y, h->scale));
    StoreMiddleEndian32(p + 60, LengthToUor(e.rnghigh_x, h->scale));
    StoreMiddleEndian32(p + 64, LengthToUor(e.rnghigh_y, h->scale));
    StoreCellMatrix(p, e.rotation);
    StoreMiddleEndian32(p + 84, PointToUor(e.origin_x, h->origin_x, h->scale));
    StoreMiddleEndian32(p + 88, PointToUor(e.origin_y, h->origin_y, h->scale));
    SetElementRange(h, b, e.origin_x - e.rnglow_x, e.origin_y - e.rnglow_y, e.origin_x + e.rnghigh_x,
                    e.origin_y + e.rnghigh_y);
    // A cell inside a cell is one of its components.
    if (!writer->cells.empty())
        p[0] |= 0x80;
    return b;
}

// Seed elements: the header with the range of the given box (UOR).
QByteArray NewElement(int Type, int Level, int Size, int AttrAt, int Properties)
{
    QByteArray b(Size, '\0');
    unsigned char* p = B(b);
    p[0] = (unsigned char)Level;
    p[1] = (unsigned char)Type;
    StoreInt16(p + 2, Size / 2 - 2);
    if (Size >= DgnHeaderBytes) {
        for (int off : {4, 8, 12, 16, 20, 24})
            StoreMiddleEndian32(p + off, std::int32_t(0x80000000u));
        StoreInt16(p + 30, (AttrAt - 32) / 2);
        StoreInt16(p + 32, Properties);
    }
    return b;
}

// The shape-fill linkage: user data of seven words, identifier 0x41, the
// fill colour in its ninth byte.
void AppendFillLinkage(QByteArray& b, int At, int FillColor)
{
    static const unsigned char link[16] = {0x07, 0x10, 0x41, 0x00, 0x02, 0x08, 0x01, 0x00,
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::memcpy(B(b) + At, link, 16);
    B(b)[At + 8] = (unsigned char)FillColor;
}

void DropWriter()
{
    if (!writer)
        return;
    DGNClose(writer->seed);
    writer.reset();
}

} // namespace

TDgnWriterState* DgnWriter() { return writer.get(); }

void SetElementSymbology(TDgnElement& Element, int Style, int Weight, int Color)
{
    Element.style = Style;
    Element.weight = Weight;
    Element.color = Color;
}

void SetElementComplex(TDgnElement& Element, bool Flag) { Element.complex = Flag; }

void SetElementLevel(TDgnElement& Element, int Level) { Element.level = Level; }

void SetElementRange(DGNHandle Handle, QByteArray& Bytes, double MinX, double MinY, double MaxX, double MaxY)
{
    std::uint32_t lo[3], hi[3];
    DGNTransformMinMax(Handle, MinX, MinY, 0, lo);
    DGNTransformMinMax(Handle, MaxX, MaxY, 0, hi);
    unsigned char* p = B(Bytes);
    StoreMiddleEndian32(p + 4, std::int32_t(lo[0]));
    StoreMiddleEndian32(p + 8, std::int32_t(lo[1]));
    StoreMiddleEndian32(p + 16, std::int32_t(hi[0]));
    StoreMiddleEndian32(p + 20, std::int32_t(hi[1]));
}

void PointsBoundingBox(const TDgnPoint* Points, int n, double& MinX, double& MinY, double& MaxX, double& MaxY)
{
    if (n <= 0) {
        MinX = MinY = MaxX = MaxY = 0;
        return;
    }
    MinX = MaxX = Points[0].x;
    MinY = MaxY = Points[0].y;
    for (int i = 1; i < n; ++i) {
        MinX = std::min(MinX, Points[i].x);
        MaxX = std::max(MaxX, Points[i].x);
        MinY = std::min(MinY, Points[i].y);
        MaxY = std::max(MaxY, Points[i].y);
    }
}

bool CreateDgnFromSeed(const QString& SeedName, const QString& NewName, int SubUnitsPerMaster, double OriginX,
                       double OriginY, double OriginZ, int UorPerSubUnit, const QByteArray& MasterUnits,
                       const QByteArray& SubUnits)
{
    DropWriter();
    DGNHandle created = DGNCreate(NewName, SeedName, DGNCF_COPY_SEED_FILE_COLOR_TABLE, OriginX, OriginY, OriginZ,
                                  SubUnitsPerMaster, UorPerSubUnit, MasterUnits, SubUnits);
    if (!created)
        return false;
    auto w = std::make_unique<TDgnWriterState>();
    w->fileName = NewName;
    DGNSetOptions(created, DGNO_CAPTURE_RAW_DATA);
    while (TDgnElement* e = DGNReadElement(created)) {
        if (e->stype == DGNST_COLORTABLE)
            w->colorTable.reset(e);
        else
            DGNFreeElement(created, e);
    }
    w->out = created->data;
    w->out.chop(2); // the end marker, which the first element overwrites
    DGNClose(created);

    w->seed = DGNOpen(SeedName, 0);
    if (!w->seed)
        return false;
    DGNSetOptions(w->seed, DGNO_CAPTURE_RAW_DATA);
    while (TDgnElement* e = DGNReadElement(w->seed)) {
        std::unique_ptr<TDgnElement>* slot = nullptr;
        switch (e->type) {
        case DGNT_CELL_HEADER: slot = &w->cellHeader; break;
        case DGNT_LINE_STRING: slot = &w->lineString; break;
        case DGNT_SHAPE: slot = &w->shape; break;
        case DGNT_ARC: slot = &w->arc; break;
        case DGNT_TEXT: slot = &w->text; break;
        case DGNT_ELLIPSE: {
            const QByteArray a = e->AttrData();
            if (a.size() > 8 && a[2] == 'A')
                slot = &w->ellipse;
            break;
        }
        default: break;
        }
        if (slot && e->stype != DGNST_CORE)
            slot->reset(e);
        else
            DGNFreeElement(w->seed, e);
    }
    for (int i = 0; i < 256; ++i) {
        int r = 0, g = 0, b = 0;
        DGNLookupColor(w->seed, i, r, g, b);
        w->DgnColors[i] = TColor(r + g * 256 + b * 65536);
    }
    DGNSetTransform(w->seed, OriginX, OriginY, OriginZ, 1.0 / (double(UorPerSubUnit) * SubUnitsPerMaster));
    const bool complete = w->cellHeader && w->lineString && w->shape && w->arc && w->ellipse && w->text && w->colorTable;
    if (!complete) {
        DGNClose(w->seed);
        return false;
    }
    writer = std::move(w);
    return true;
}

void WriteDgnLineString()
{
    if (writer)
        WriteMultiPoint(*writer->lineString);
}

void WriteDgnShape()
{
    if (writer)
        WriteMultiPoint(*writer->shape);
}

void WriteDgnArc()
{
    if (writer)
        WriteArcLike(*writer->arc, true);
}

void WriteDgnEllipse()
{
    if (writer)
        WriteArcLike(*writer->ellipse, false);
}

void WriteDgnText()
{
    if (!writer)
        return;
    TDgnElement& t = *writer->text;
    const QByteArray chars = writer->textBuffer.left(DgnMaxTextChars);
    const int n = int(chars.size());
    const int size = (60 + n + 1) / 2 * 2;
    QByteArray b(size, '\0');
    std::memcpy(B(b), t.raw.constData(), 60);
    unsigned char* p = B(b);
    const DGNHandle h = writer->seed;
    StoreInt16(p + 2, size / 2 - 2);
    StoreInt16(p + 30, (size - 32) / 2);
    PatchCore(t, b);
    p[36] = (unsigned char)(t.font_id & 0xff);
    StoreMiddleEndian32(p + 38, NearestInt32(t.length_mult / h->scale * 1000 / 6));
    StoreMiddleEndian32(p + 42, NearestInt32(t.height_mult / h->scale * 1000 / 6));
    StoreMiddleEndian32(p + 46, AngleToDgn(t.rotation));
    StoreMiddleEndian32(p + 50, PointToUor(t.origin_x, h->origin_x, h->scale));
    StoreMiddleEndian32(p + 54, PointToUor(t.origin_y, h->origin_y, h->scale));
    p[58] = (unsigned char)n;
    std::memcpy(p + 60, chars.constData(), std::size_t(n));
    const double a = t.rotation * 3.14159265358979323846 / 180;
    const double L = n * t.length_mult, H = t.height_mult;
    const double xs[4] = {t.origin_x, t.origin_x + L * std::cos(a), t.origin_x + L * std::cos(a) - H * std::sin(a),
                          t.origin_x - H * std::sin(a)};
    const double ys[4] = {t.origin_y, t.origin_y + L * std::sin(a), t.origin_y + L * std::sin(a) + H * std::cos(a),
                          t.origin_y + H * std::cos(a)};
    const double minx = *std::min_element(xs, xs + 4), maxx = *std::max_element(xs, xs + 4);
    const double miny = *std::min_element(ys, ys + 4), maxy = *std::max_element(ys, ys + 4);
    SetElementRange(h, b, minx, miny, maxx, maxy);
    Append(b, minx, miny, maxx, maxy);
}

void WriteDgnCellHeader()
{
    if (!writer)
        return;
    TDgnWriterState::OpenCell c;
    c.header = CellHeaderBytes(*writer->cellHeader);
    c.headerPos = writer->out.size();
    AppendToFile(c.header);
    writer->cells.push_back(std::move(c));
}

void FinishDgnCell()
{
    if (!writer || writer->cells.empty())
        return;
    TDgnWriterState::OpenCell c = std::move(writer->cells.back());
    writer->cells.pop_back();
    if (c.words == 0) {
        // Nothing was drawn inside: no cell at all (the header would carry
        // a box it never had).
        writer->out.truncate(c.headerPos);
        return;
    }
    const DGNHandle h = writer->seed;
    unsigned char* p = B(c.header);
    // The words after this count: the header's own rest and the components.
    StoreInt16(p + 36, int(std::min<qint64>((c.header.size() - 38) / 2 + c.words, 65535)));
    StoreMiddleEndian32(p + 52, 0);
    StoreMiddleEndian32(p + 56, 0);
    StoreMiddleEndian32(p + 60, LengthToUor(c.maxx - c.minx, h->scale));
    StoreMiddleEndian32(p + 64, LengthToUor(c.maxy - c.miny, h->scale));
    StoreMiddleEndian32(p + 84, PointToUor(c.minx, h->origin_x, h->scale));
    StoreMiddleEndian32(p + 88, PointToUor(c.miny, h->origin_y, h->scale));
    SetElementRange(h, c.header, c.minx, c.miny, c.maxx, c.maxy);
    std::memcpy(writer->out.data() + c.headerPos, c.header.constData(), std::size_t(c.header.size()));
    if (!writer->cells.empty()) {
        // The whole inner cell counts in the outer one: its header too.
        TDgnWriterState::OpenCell& o = writer->cells.back();
        o.words += c.header.size() / 2 + c.words;
        if (!o.hasBox) {
            o.minx = c.minx, o.miny = c.miny, o.maxx = c.maxx, o.maxy = c.maxy;
            o.hasBox = true;
        } else {
            o.minx = std::min(o.minx, c.minx);
            o.miny = std::min(o.miny, c.miny);
            o.maxx = std::max(o.maxx, c.maxx);
            o.maxy = std::max(o.maxy, c.maxy);
        }
    }
}

void RewriteDgnColorTable()
{
    if (!writer)
        return;
    TDgnElement& t = *writer->colorTable;
    QByteArray b = t.raw;
    const int n = int(b.size());
    unsigned char* p = B(b);
    for (int i = 0; i < 256 && 41 + 3 * i + 3 <= n; ++i)
        std::memcpy(p + 41 + 3 * i, t.color_info[i], 3);
    std::memcpy(p + 38, t.color_info[255], 3);
    if (t.offset >= 0 && t.offset + n <= writer->out.size())
        std::memcpy(writer->out.data() + t.offset, b.constData(), std::size_t(n));
}

bool CloseDgn(QString* Error)
{
    if (!writer)
        return false;
    // Cells left open by a caller are closed, so their headers are right.
    while (!writer->cells.empty())
        FinishDgnCell();
    writer->out.append("\xff\xff", 2);
    QString why;
    const bool ok = WriteFileAtomically(writer->fileName, writer->out, &why);
    if (!ok && Error)
        *Error = why;
    DropWriter();
    return ok;
}

void AbandonDgn() { DropWriter(); }

QByteArray MakeSeedDgn(bool WithFilledEllipse)
{
    QByteArray f;
    // Control block: 100 centimetres to the metre, one unit of resolution
    // to the centimetre, global origin 0, a 2D file.
    QByteArray tcb = NewElement(DGNT_TCB, 8, DgnTcbBytes, DgnTcbBytes, 0);
    StoreMiddleEndian32(B(tcb) + 1112, 100);
    StoreMiddleEndian32(B(tcb) + 1116, 1);
    std::memcpy(B(tcb) + 1120, "m\0cm", 4);
    f.append(tcb);
    f.append(NewElement(DGNT_DIGITIZER_SETUP, 0, 356, 356, 0));
    f.append(NewElement(DGNT_LEVEL_SYMBOLOGY, 0, 156, 156, 0));
    // Colour table: colour 255 first, then 0 to 255.
    QByteArray colours = NewElement(DGNT_GROUP_DATA, 1, 41 + 768 + 1, 41 + 768 + 1, 0);
    unsigned char table[256][3];
    DgnDefaultColorTable(table);
    std::memcpy(B(colours) + 38, table[255], 3);
    std::memcpy(B(colours) + 41, table, 768);
    f.append(colours);

    // Prototypes, level 1, geometry of a metre-sized square at 0, 0.
    QByteArray cell = NewElement(DGNT_CELL_HEADER, 1, 92, 92, 0);
    StoreInt16(B(cell) + 36, 27);
    Ascii2Rad50("PROTO", B(cell) + 38);
    StoreMiddleEndian32(B(cell) + 60, 100);
    StoreMiddleEndian32(B(cell) + 64, 100);
    StoreCellMatrix(B(cell), 0);
    f.append(cell);

    QByteArray line = NewElement(DGNT_LINE_STRING, 1, 54, 54, 0);
    StoreInt16(B(line) + 36, 2);
    StoreMiddleEndian32(B(line) + 46, 100);
    f.append(line);

    QByteArray shape = NewElement(DGNT_SHAPE, 1, 38 + 40 + 16, 78, 0x0800);
    StoreInt16(B(shape) + 36, 5);
    const int sq[5][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    for (int i = 0; i < 5; ++i) {
        StoreMiddleEndian32(B(shape) + 38 + 8 * i, sq[i][0]);
        StoreMiddleEndian32(B(shape) + 42 + 8 * i, sq[i][1]);
    }
    AppendFillLinkage(shape, 78, 0);
    f.append(shape);

    QByteArray arc = NewElement(DGNT_ARC, 1, 80, 80, 0);
    StoreMiddleEndian32(B(arc) + 40, 360 * 360000);
    DoubleToVaxD(50, B(arc) + 44);
    DoubleToVaxD(50, B(arc) + 52);
    f.append(arc);

    if (WithFilledEllipse) {
        QByteArray ellipse = NewElement(DGNT_ELLIPSE, 1, 72 + 16, 72, 0x0800);
        DoubleToVaxD(50, B(ellipse) + 36);
        DoubleToVaxD(50, B(ellipse) + 44);
        AppendFillLinkage(ellipse, 72, 0);
        f.append(ellipse);
    }

    QByteArray text = NewElement(DGNT_TEXT, 1, 64, 64, 0);
    B(text)[37] = 2; // left bottom: the origin the export gives
    StoreMiddleEndian32(B(text) + 38, 600);
    StoreMiddleEndian32(B(text) + 42, 600);
    B(text)[58] = 4;
    std::memcpy(B(text) + 60, "TEXT", 4);
    f.append(text);

    f.append("\xff\xff", 2);
    return f;
}
