#include "formats/dxf/DxfReader.h"

#include "document/Globals.h"
#include "document/Tundo.h"
#include "document/Tobjlist.h"
#include "document/io/ExchangeFile.h"
#include "formats/dxf/DxfConvert.h"
#include "platform/Cp1250.h"
#include "platform/DecimalSeparator.h"
#include "platform/PolishCount.h"
#include "platform/UserPrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringDecoder>
#include <algorithm>
#include <iterator>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

constexpr qint64 BufferSize = 1 << 16;
// The lines of a DXF file are short; longer ones are cut here, so that a
// file without line ends cannot make a line of any size.
// R2007 and later files write text in UTF-8 and cut long texts into
// pieces of 250 characters, not bytes: a Polish piece takes up to twice as
// many bytes.
constexpr std::size_t MaxLine = 2048;

bool Blank(char c)
{
    return c == ' ' || c == '\t';
}

// The text with blanks and TABs removed, as a view where none stand
// inside, else copied into scratch.
std::string_view Stripped(const std::string& s, std::string& scratch)
{
    std::size_t a = 0, b = s.size();
    while (a < b && Blank(s[a]))
        ++a;
    while (b > a && Blank(s[b - 1]))
        --b;
    std::string_view v(s.data() + a, b - a);
    bool inner = false;
    for (char c : v)
        inner = inner || Blank(c);
    if (!inner)
        return v;
    scratch.clear();
    for (char c : v)
        if (!Blank(c))
            scratch.push_back(c);
    return scratch;
}

bool ParseInt(std::string_view v, int& out)
{
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    if (v.empty())
        return false;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), out);
    return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

// A decimal without exponent of at most 15 significant digits is read
// exactly: its digits and the power of ten are both exact doubles, so their
// quotient is the correctly rounded value (the library's general reader is
// several times slower). False leaves the rest to it.
bool FastDecimal(std::string_view v, double& out)
{
    static const double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                    1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
    std::size_t i = 0;
    const bool negative = !v.empty() && v[0] == '-';
    if (negative)
        ++i;
    std::uint64_t mantissa = 0;
    int digits = 0, fraction = 0;
    bool point = false, any = false;
    for (; i < v.size(); ++i) {
        const char c = v[i];
        if (c >= '0' && c <= '9') {
            any = true;
            if (mantissa == 0 && c == '0') {
                if (point)
                    ++fraction;
                continue;
            }
            if (++digits > 15)
                return false;
            mantissa = mantissa * 10 + std::uint64_t(c - '0');
            if (point)
                ++fraction;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!any || fraction > 16)
        return false;
    const double d = double(mantissa) / powers[fraction];
    out = negative ? -d : d;
    return true;
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Every "\U+XXXX" (four hexadecimal digits, either case) becomes its
// character; anything else after "\U+" stays as written.
QString UnicodeEscapes(const QString& s)
{
    if (!s.contains(QLatin1String("\\U+"), Qt::CaseInsensitive))
        return s;
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('\\') && i + 6 < s.size()
            && (s.at(i + 1) == QLatin1Char('U') || s.at(i + 1) == QLatin1Char('u'))
            && s.at(i + 2) == QLatin1Char('+')) {
            int code = 0;
            bool hex = true;
            for (int k = 3; k < 7 && hex; ++k) {
                const int d = HexDigit(s.at(i + k));
                hex = d >= 0;
                code = code * 16 + d;
            }
            if (hex && code != 0 && !QChar::isSurrogate(char32_t(code))) {
                r.append(QChar(char16_t(code)));
                i += 6;
                continue;
            }
        }
        r.append(s.at(i));
    }
    return r;
}

// The highest group code there is.
constexpr int HighestGroupCode = 1071;

// A line that may be the name of an entity, a section or a table after a
// group code 0: capital letters, digits and '_', a letter among them. What
// else stands there is damage.
bool NameLike(std::string_view v)
{
    while (!v.empty() && Blank(v.back()))
        v.remove_suffix(1);
    if (v.empty() || v.size() > 64)
        return false;
    bool letter = false;
    for (char c : v) {
        if (c >= 'A' && c <= 'Z')
            letter = true;
        else if (!(c >= '0' && c <= '9') && c != '_')
            return false;
    }
    return letter;
}

enum Section { HeaderSection, TablesSection, BlocksSection, EntitiesSection };
const char* const SectionNames[] = {"HEADER", "TABLES", "BLOCKS", "ENTITIES"};

} // namespace

QString DXF_Reader::Decode(const QByteArray& b) const
{
    if (utf8_) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString s = utf8.decode(b);
        // A writer that declares a late version but writes its code page
        // still gets its letters.
        if (!utf8.hasError())
            return s;
    }
    return cp1250::decode(b);
}

QString DXF_Reader::DecodeName(const QByteArray& b) const
{
    return UnicodeEscapes(Decode(b));
}

QString DXF_read_exception::Message() const
{
    if (line_ < 0)
        return text_;
    return text_ + QStringLiteral("\r\nBłąd wystąpił w pobliżu linii ") + QString::number(line_);
}

DXF_Reader::DXF_Reader(const QString& aName)
    : IO_chan(aName)
    , pBuf(std::size_t(BufferSize))
{
    if (!IO_chan.open(QIODevice::ReadOnly))
        throw DXF_read_exception(
            QStringLiteral("Nie można otworzyć pliku %1").arg(QDir::toNativeSeparators(aName)), -1);
    DxfUnrecognisedLineTypes().clear();
    fline.reserve(MaxLine + 1);
    events_.start();
}

DXF_Reader::~DXF_Reader() = default;

// ------------------------------------------------------------ lines, groups

bool DXF_Reader::read_text_line(std::string& out)
{
    out.clear();
    bool any = false;
    for (;;) {
        if (ii >= num_in_buf) {
            if (at_eof)
                break;
            file_pos += num_in_buf;
            num_in_buf = IO_chan.read(pBuf.data(), BufferSize);
            ii = 0;
            if (num_in_buf <= 0) {
                num_in_buf = 0;
                at_eof = true;
                break;
            }
        }
        // The LF of a CR LF that the end of the last piece cut in two.
        if (lf_after_cr_) {
            lf_after_cr_ = false;
            if (pBuf[std::size_t(ii)] == '\n') {
                ++ii;
                continue;
            }
        }
        any = true;
        // A line ends at LF, CR LF or a CR alone.
        const char* start = pBuf.data() + ii;
        const char* end = pBuf.data() + num_in_buf;
        const char* eol = std::find_if(start, end, [](char c) { return c == '\n' || c == '\r'; });
        const qint64 len = eol - start;
        const qint64 room = qint64(MaxLine) - qint64(out.size());
        if (room > 0)
            out.append(start, std::size_t(std::min(len, room)));
        ii += len;
        if (eol != end) {
            ++ii;
            if (*eol == '\r') {
                if (ii < num_in_buf)
                    ii += pBuf[std::size_t(ii)] == '\n' ? 1 : 0;
                else
                    lf_after_cr_ = true;
            }
            ++Line_num;
            return true;
        }
    }
    // A last line without a line end still counts.
    if (any)
        ++Line_num;
    return any;
}

int DXF_Reader::read_group_code()
{
    if (backflag) {
        backflag = false;
        return fCode;
    }
    std::string scratch;
    for (;;) {
        if (!read_text_line(fline)) {
            fCode = -2;
            return fCode;
        }
        const std::string_view v = Stripped(fline, scratch);
        if (v.empty())
            continue;
        int code = 0;
        if (!ParseInt(v, code) || code < 0 || code > HighestGroupCode) {
            fCode = resync(Line_num) ? 0 : -2;
            return fCode;
        }
        fCode = code;
        break;
    }
    if (!read_text_line(fline))
        fCode = -2;
    else if (ZeroedBlockIn(fline))
        // A zeroed block of the disk: what it swallowed cannot be told,
        // even where the groups read on in order.
        note_damage(Line_num, Line_num, true);
    return fCode;
}

bool DXF_Reader::resync(long long BadLine)
{
    // A value "0" is followed by a group code, never by a name: a line "0"
    // before a name is where groups begin again.
    std::string scratch;
    bool zero = false;
    while (read_text_line(fline)) {
        if (zero && NameLike(fline)) {
            fCode = 0;
            // The damage ends before the line "0".
            note_damage(BadLine, Line_num - 2, true);
            return true;
        }
        zero = Stripped(fline, scratch) == "0";
    }
    // Damage that runs to the end of the file is where the file ends early.
    return false;
}

void DXF_Reader::note_damage(long long First, long long Last, bool AtLeast)
{
    if (inEntity_) {
        // Said as the entity's lines when it is passed over.
        damaged_ = true;
        damageAtLeast_ = damageAtLeast_ || AtLeast;
        return;
    }
    Last = std::max(First, Last);
    if (!damage_.empty() && damage_.back().last + 1 >= First) {
        damage_.back().last = std::max(damage_.back().last, Last);
        damage_.back().atLeast = damage_.back().atLeast || AtLeast;
        return;
    }
    damage_.push_back(Damage{First, Last, 0, AtLeast});
}

void DXF_Reader::drop_damaged_entity(long long Start, std::unique_ptr<DXF_Entity>& Entity)
{
    Entity.reset();
    inEntity_ = false;
    // The group read again next is the next entity's, its "0" and name.
    const long long last = backflag ? Line_num - 2 : Line_num;
    const bool atLeast = std::exchange(damageAtLeast_, false);
    damaged_ = false;
    note_damage(Start, last, atLeast);
    Damage& d = damage_.back();
    d.first = std::min(d.first, Start);
    ++d.objects;
}

void DXF_Reader::tell_damage() const
{
    for (const Damage& d : damage_) {
        QString where = d.first == d.last ? QStringLiteral("pominięto linię %1").arg(d.first)
                                           : QStringLiteral("pominięto linie %1–%2").arg(d.first).arg(d.last);
        if (d.objects > 0)
            where += QStringLiteral(" (%1%2)")
                         .arg(d.atLeast ? QStringLiteral("co najmniej ") : QString(),
                              PolishCount(d.objects, QStringLiteral("obiekt"), QStringLiteral("obiekty"),
                                          QStringLiteral("obiektów")));
        ImportDamaged(where);
    }
}

QString DXF_Reader::layer_name(const QByteArray& Raw, long long Line) const
{
    QString name = DecodeName(Raw);
    if (!HasC0ControlCharacters(name))
        return name;
    name.removeIf(IsC0Control);
    ImportDamaged(QStringLiteral("usunięto znaki sterujące z nazwy warstwy w linii %1").arg(Line));
    return name;
}

void DXF_Reader::push_back_group(int Code, const std::string& Value)
{
    fCode = Code;
    if (&Value != &fline)
        fline = Value;
    backflag = true;
}

bool DXF_Reader::next_group(int& Code)
{
    Code = read_group_code();
    return Code >= 0;
}

double DXF_Reader::value_double()
{
    std::string scratch;
    std::string_view v = Stripped(fline, scratch);
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    double d = 0;
    if (FastDecimal(v, d))
        return d;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), d);
    if (!v.empty() && r.ec == std::errc() && r.ptr == v.data() + v.size() && std::isfinite(d))
        return d;
    // A number, but not a finite one: the entity goes, the import goes on
    // without asking.
    if (NonFiniteNumber(v)) {
        passOver_ = true;
        return 0;
    }
    note_damage(Line_num, Line_num, false);
    return 0;
}

int DXF_Reader::value_integer()
{
    std::string scratch;
    int i = 0;
    if (!ParseInt(Stripped(fline, scratch), i))
        note_damage(Line_num, Line_num, false);
    return i;
}

void DXF_Reader::mark_position()
{
    marked_pos = file_pos + ii;
    marked_line = Line_num;
    marked_lf_after_cr_ = lf_after_cr_;
}

void DXF_Reader::goto_marked_position()
{
    IO_chan.seek(marked_pos);
    file_pos = marked_pos;
    num_in_buf = 0;
    ii = 0;
    at_eof = false;
    backflag = false;
    Line_num = marked_line;
    lf_after_cr_ = marked_lf_after_cr_;
}

void DXF_Reader::skip(const QByteArray& what)
{
    if (skipped)
        skipped->append(Decode(what));
}

// Sections come in the order HEADER, TABLES, BLOCKS, ENTITIES: the search
// for one stops at a section that comes after it, which is then read in
// its own turn, and a section out of this order is passed over.
bool DXF_Reader::move_to_section(const char* Name, int Order)
{
    int code;
    while (next_group(code)) {
        if (code != 0)
            continue;
        // Nothing of the drawing follows its end.
        if (fline == "EOF") {
            seenEof_ = true;
            return false;
        }
        if (fline != "SECTION") {
            skip(QByteArray::fromStdString(fline));
            continue;
        }
        sawSection_ = true;
        if (!next_group(code))
            return false;
        if (code != 2) {
            push_back_group(code, fline);
            continue;
        }
        if (fline == Name) {
            section_ = Name;
            return true;
        }
        for (int later = Order + 1; later <= EntitiesSection; ++later) {
            if (fline == SectionNames[later])
                return false;
        }
        skip(QByteArray::fromStdString(fline));
    }
    return false;
}

int DXF_Reader::layer_num(const QByteArray& layername) const
{
    return layerIndex_.value(layername, -1);
}

// ------------------------------------------------------------ sections

void DXF_Reader::ended_early()
{
    ImportEndedEarly(section_ ? QStringLiteral("urywa się w linii %1, w sekcji %2, bez znacznika końca EOF")
                                    .arg(Line_num)
                                    .arg(QLatin1String(section_))
                              : QStringLiteral("urywa się w linii %1 bez znacznika końca EOF").arg(Line_num));
}

bool DXF_Reader::read_file()
{
    const auto noEntities = [this] {
        return DXF_read_exception(QStringLiteral("Brak zawartości sekcji ENTITIES w pliku %1")
                                      .arg(QDir::toNativeSeparators(IO_chan.fileName())),
                                  -1);
    };
    try {
        for (int s = HeaderSection; s < EntitiesSection; ++s) {
            mark_position();
            bool ok = move_to_section(SectionNames[s], s);
            if (ok) {
                if (s == HeaderSection)
                    ok = read_header();
                else if (s == TablesSection)
                    ok = read_tables();
                else
                    ok = read_blocks();
                // The file ends inside the section: nothing follows to read.
                if (!ok && at_file_end()) {
                    ended_early();
                    return true;
                }
                if (ok)
                    section_ = nullptr;
            }
            if (!ok)
                goto_marked_position();
        }
        if (!move_to_section(SectionNames[EntitiesSection], EntitiesSection)) {
            // A drawing cut before its entities is not one without them;
            // a file of no section at all is no drawing cut.
            if (seenEof_ || !sawSection_ || !at_file_end())
                throw noEntities();
            ended_early();
            return true;
        }
        if (!read_entities()) {
            if (!at_file_end())
                throw noEntities();
            ended_early();
            return true;
        }
        section_ = nullptr;
        // What follows the entities (objects, classes) is not read, but
        // the drawing is whole only up to its EOF.
        int code;
        while (!seenEof_ && next_group(code))
            seenEof_ = code == 0 && fline == "EOF";
        if (!seenEof_ && at_file_end())
            ended_early();
    } catch (const DXF_read_exception& e) {
        // A number cut in two by the end of the file.
        if (at_file_end()) {
            ended_early();
            return true;
        }
        error_ = e.Message();
        return false;
    }
    return true;
}

bool DXF_Reader::read_header()
{
    int code;
    bool version = false;
    while (next_group(code)) {
        if (code == 0 && fline == "ENDSEC")
            return true;
        if (code == 9) {
            version = fline == "$ACADVER";
        } else if (version && code == 1) {
            // AC1021 is R2007, the first version whose text is UTF-8.
            int number = 0;
            std::string scratch;
            const std::string_view v = Stripped(fline, scratch);
            utf8_ = v.size() > 2 && (v[0] == 'A' || v[0] == 'a') && (v[1] == 'C' || v[1] == 'c')
                    && ParseInt(v.substr(2), number) && number >= 1021;
            version = false;
        }
    }
    return false;
}

bool DXF_Reader::read_tables()
{
    int code;
    while (next_group(code)) {
        if (code != 0)
            continue;
        if (fline == "ENDSEC")
            return true;
        if (fline != "TABLE")
            continue;
        if (!next_group(code))
            return false;
        if (code == 2 && fline == "LAYER")
            read_layer_information();
        else if (code == 2)
            skip(QByteArray::fromStdString(fline));
        else
            push_back_group(code, fline);
    }
    return false;
}

void DXF_Reader::read_layer_information()
{
    DXF_Layer* current = nullptr;
    bool inLayer = false;
    int code;
    while (next_group(code)) {
        if (code == 0) {
            if (fline == "ENDTAB")
                break;
            inLayer = fline == "LAYER";
            current = nullptr;
            continue;
        }
        if (!inLayer)
            continue;
        if (!current) {
            // Groups before the layer's name are not used.
            if (code != 2)
                continue;
            const QByteArray name = QByteArray::fromStdString(fline);
            int index = layer_num(name);
            if (index < 0) {
                index = int(DXF_Layers.size());
                DXF_Layers.push_back(std::make_unique<DXF_Layer>(layer_name(name, Line_num)));
                layerIndex_.insert(name, index);
            }
            current = DXF_Layers[std::size_t(index)].get();
            current->InTable = true;
            continue;
        }
        if (code == 62)
            current->layer_colinx = value_integer();
        else if (code == 370)
            current->Lineweight = value_integer();
        else if (code == 6)
            current->Linetype = DecodeName(QByteArray::fromStdString(fline));
    }
    for (const auto& layer : DXF_Layers)
        layer->ToTervanda();
}

bool DXF_Reader::read_blocks()
{
    int code;
    while (next_group(code)) {
        if (code != 0)
            continue;
        if (fline == "ENDSEC")
            return true;
        if (fline != "BLOCK")
            continue;
        abstract_entity e;
        const long long start = Line_num - 1;
        passOver_ = false;
        damaged_ = false;
        inEntity_ = true;
        const bool read = read_generic_entity(e) >= 0;
        inEntity_ = false;
        if (!read)
            return false;
        // A block of no finite base point, or a damaged head, is read to
        // its end and passed over.
        const bool damagedHead = std::exchange(damaged_, false);
        if (damagedHead) {
            std::unique_ptr<DXF_Entity> none;
            drop_damaged_entity(start, none);
        }
        const bool passBlockOver = std::exchange(passOver_, false) || damagedHead;
        Block_ block(DecodeName(e.namestr), e.p[0]);
        bool ended = false;
        while (!ended && next_group(code)) {
            if (code != 0)
                continue;
            const std::string name = fline;
            std::unique_ptr<DXF_Entity> entity;
            int index = -1;
            // A block the end of the file cuts is no block.
            if (!read_entity(name, "ENDBLK", index, entity, ended))
                return false;
            if (entity)
                block.entities.push_back(std::move(entity));
        }
        if (!ended)
            return false;
        if (passBlockOver && !damagedHead)
            PassOverLine(long(start));
        if (!passBlockOver)
            block.DefineTervanda(std::nullopt);
    }
    return false;
}

void DXF_Reader::process_events()
{
    // The window repaints during a long import, at most ten times a second;
    // clicks and keys wait, so no other command starts in the middle.
    if ((++eventTick_ & 255) != 0 || events_.elapsed() < 100)
        return;
    events_.restart();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

bool DXF_Reader::read_entities()
{
    int code;
    for (;;) {
        process_events();
        if (!next_group(code))
            return false;
        if (code != 0)
            continue;
        if (fline == "ENDSEC")
            return true;
        const std::string name = fline;
        try {
            std::unique_ptr<DXF_Entity> entity;
            int index = -1;
            bool ended = false;
            // An entity the end of the file cuts is dropped, and the early
            // end told; a damaged one is passed over and said; no question.
            if (!read_entity(name, "ENDSEC", index, entity, ended))
                return false;
            if (ended)
                return true;
            if (entity && index >= 0 && index < int(DXF_Layers.size()))
                DXF_Layers[std::size_t(index)]->add_entity_to_layer(std::move(entity));
        } catch (const TDxfAbort&) {
            throw;
        } catch (const std::exception& e) {
            ShowMessage(QString::fromLocal8Bit(e.what()));
        }
    }
}

// ------------------------------------------------------------ entities

DXF_Reader::Stop DXF_Reader::read_entity_data(abstract_entity& e, bool StopAtRepeat)
{
    e.OCS_Z = Point3D{0, 0, 1};
    bool seen10 = false, seen11 = false, seen14 = false;
    Stop stop = Stop::End;
    for (;;) {
        const int c = read_group_code();
        if (c < 0)
            return Stop::End;
        if (c == 0) {
            push_back_group(c, fline);
            stop = Stop::Code0;
            break;
        }
        if (c == 10) {
            if (seen10) {
                push_back_group(c, fline);
                stop = Stop::Repeat;
                break;
            }
            seen10 = true;
            e.has_p1 = true;
        } else if (StopAtRepeat && (c == 11 || c == 14)) {
            bool& seen = c == 11 ? seen11 : seen14;
            if (seen) {
                push_back_group(c, fline);
                stop = Stop::Repeat;
                break;
            }
            seen = true;
        }
        if (c >= 10 && c <= 16)
            e.p[c - 10].x = value_double();
        else if (c >= 20 && c <= 26)
            e.p[c - 20].y = value_double();
        else if (c >= 30 && c <= 36)
            e.p[c - 30].z = value_double();
        else {
            switch (c) {
            case 1: e.tagstr = QByteArray::fromStdString(fline); break;
            case 2: e.namestr = QByteArray::fromStdString(fline); break;
            // The chunks of a long multi-line text come one after another.
            case 3: e.promptstr += QByteArray::fromStdString(fline); break;
            case 6: e.linetype = QByteArray::fromStdString(fline); break;
            case 8:
                e.layer = QByteArray::fromStdString(fline);
                e.layerLine = Line_num;
                break;
            case 38: e.elev = value_double(); break;
            case 39: e.thickness = value_double(); break;
            case 40: e.rad_hgt = value_double(); break;
            case 41: e.fv1 = value_double(); break;
            case 42: e.fv2 = value_double(); break;
            case 43: e.fv3 = value_double(); break;
            case 44: e.fv44 = value_double(); break;
            case 45: e.fv45 = value_double(); break;
            case 50: e.angle1 = value_double(); break;
            case 51: e.angle2 = value_double(); break;
            case 60: e.visible = value_integer(); break;
            case 62: e.colour = value_integer(); break;
            case 66: e.attflag = value_integer(); break;
            case 67: e.paperspace = value_integer(); break;
            case 70: e.flag_70 = value_integer(); e.flag_70read = true; break;
            case 71: e.flag_71 = value_integer(); break;
            case 72: e.flag_72 = value_integer(); break;
            case 73: e.flag_73 = value_integer(); e.flag_73read = true; break;
            case 74: e.flag_74 = value_integer(); break;
            case 91: e.flag_91 = value_integer(); break;
            case 92: e.flag_92 = value_integer(); break;
            case 210: e.OCS_Z.x = value_double(); break;
            case 220: e.OCS_Z.y = value_double(); break;
            case 230: e.OCS_Z.z = value_double(); break;
            case 370: e.lineweight = value_integer(); break;
            case 420: e.truecolour = value_integer(); break;
            default: break;
            }
        }
    }
    e.OCS_Z = normalize(e.OCS_Z);
    if (e.truecolour != 0)
        e.colour = -(e.truecolour & 0xFFFFFF);
    return stop;
}

int DXF_Reader::read_generic_entity(abstract_entity& e, bool StopAtRepeat)
{
    e.clear();
    lastStop_ = read_entity_data(e, StopAtRepeat);
    if (lastStop_ == Stop::End)
        return -1;
    int index = layer_num(e.layer);
    if (index < 0) {
        index = int(DXF_Layers.size());
        DXF_Layers.push_back(std::make_unique<DXF_Layer>(layer_name(e.layer, e.layerLine)));
        layerIndex_.insert(e.layer, index);
    }
    return index;
}

bool DXF_Reader::skipped_entity(const abstract_entity& e)
{
    return e.paperspace != 0 || e.visible == 1;
}

bool DXF_Reader::read_entity(const std::string& Name, const char* Terminator, int& LayerIndex,
                             std::unique_ptr<DXF_Entity>& Entity, bool& Terminated)
{
    Terminated = false;
    if (Name == Terminator) {
        Terminated = true;
        return true;
    }
    // Its line "0", before the name just read.
    const long long start = Line_num - 1;
    passOver_ = false;
    damaged_ = false;
    damageAtLeast_ = false;
    inEntity_ = true;
    const bool read = read_entity_of_kind(Name, LayerIndex, Entity);
    inEntity_ = false;
    if (!read) {
        // The end of the file cut it: told as an early end.
        if (at_file_end()) {
            damaged_ = false;
            return false;
        }
        // Groups out of the order of its kind: damage as well. Its groups
        // up to the next entity go with it, said with its lines.
        damaged_ = true;
        int code = 0;
        while ((code = read_group_code()) > 0) {
        }
        if (code == 0)
            push_back_group(code, fline);
    }
    if (damaged_) {
        drop_damaged_entity(start, Entity);
        passOver_ = false;
        return true;
    }
    if (std::exchange(passOver_, false)) {
        Entity.reset();
        PassOverLine(long(start));
    }
    return true;
}

bool DXF_Reader::pass_over_text(const QString& Text)
{
    if (HasC0ControlCharacters(Text))
        passOver_ = true;
    return passOver_;
}

bool DXF_Reader::read_entity_of_kind(const std::string& Name, int& LayerIndex, std::unique_ptr<DXF_Entity>& Entity)
{
    static const char* const simple[] = {"POINT", "TEXT",   "MTEXT", "LINE",    "DIMENSION", "3DFACE",
                                         "SOLID", "CIRCLE", "ARC",   "ELLIPSE", "ATTDEF",    "ATTRIB"};
    for (const char* s : simple) {
        if (Name == s)
            return read_simple_entity(Name, LayerIndex, Entity);
    }
    if (Name == "INSERT")
        return read_insert(LayerIndex, Entity);
    if (Name == "POLYLINE")
        return read_polyline(LayerIndex, Entity);
    if (Name == "LWPOLYLINE" || Name == "LEADER")
        return read_lwpolyline(false, LayerIndex, Entity);
    if (Name == "SPLINE")
        return read_lwpolyline(true, LayerIndex, Entity);
    if (Name == "MLINE")
        return read_mline(LayerIndex, Entity);
    if (Name == "WIPEOUT" || Name == "IMAGE")
        return read_wipeout(Name, LayerIndex, Entity);
    if (Name == "HATCH")
        return read_hatch(LayerIndex, Entity);
    if (!NameLike(Name)) {
        // A name damaged: its groups are those of no known entity.
        abstract_entity e;
        if (read_entity_data(e, false) == Stop::End)
            return false;
        damaged_ = true;
        return true;
    }
    skip(QByteArray::fromStdString(Name));
    // The import takes no entity of this kind: said after the import,
    // unless it lies on the paper (no entity there is taken). Its groups go
    // up to the next entity.
    bool paper = false;
    int code;
    std::string scratch;
    while ((code = read_group_code()) > 0) {
        if (code == 67) {
            const std::string_view v = Stripped(fline, scratch);
            paper = !v.empty() && v != "0";
        }
    }
    // One the end of the file cuts is told as the early end (its name may
    // be cut as well).
    if (code != 0)
        return true;
    push_back_group(code, fline);
    // The marks of a drawing's structure met out of place are no entities.
    static const char* const marks[] = {"SEQEND", "EOF", "SECTION", "ENDSEC", "BLOCK", "ENDBLK", "TABLE", "ENDTAB"};
    const bool mark = std::any_of(std::begin(marks), std::end(marks), [&Name](const char* m) { return Name == m; });
    if (!paper && !mark)
        DxfLeaveOut(Decode(QByteArray::fromStdString(Name)));
    return true;
}

namespace {

std::vector<Point3D> Corners(const abstract_entity& e)
{
    std::vector<Point3D> pts{e.p[0], e.p[1], e.p[2]};
    if (!points_equal(e.p[2], e.p[3]))
        pts.push_back(e.p[3]);
    return pts;
}

} // namespace

bool DXF_Reader::read_simple_entity(const std::string& Name, int& LayerIndex, std::unique_ptr<DXF_Entity>& Entity)
{
    abstract_entity e;
    LayerIndex = read_generic_entity(e);
    if (LayerIndex < 0)
        return false;
    if (skipped_entity(e))
        return true;
    const int col = e.colour;
    if (Name == "POINT") {
        Entity = std::make_unique<Point_>(e.OCS_Z, e.p[0], col);
    } else if (Name == "TEXT") {
        const QString text = Decode(e.tagstr);
        if (!pass_over_text(text))
            Entity = std::make_unique<Text_>(e.OCS_Z, e.p[0], e.p[1], text, e.rad_hgt, e.angle1, col, e.flag_72,
                                             e.flag_73);
    } else if (Name == "MTEXT") {
        // Its formatting codes ("\P" and the others) are letters, no
        // control characters.
        const QString text = Decode(e.promptstr + e.tagstr);
        if (!pass_over_text(text))
            Entity = std::make_unique<MText_>(e.OCS_Z, e.p[0], e.p[1], text, e.rad_hgt, e.angle1, col, e.flag_71,
                                              e.flag_72);
    } else if (Name == "LINE") {
        Entity = std::make_unique<Line_>(e.p[0], e.p[1], col, DecodeName(e.linetype), e.lineweight);
    } else if (Name == "DIMENSION") {
        const QString text = Decode(e.tagstr);
        if (!pass_over_text(text))
            Entity = std::make_unique<Dim_>(e.p, text, e.angle1, e.flag_70, col);
    } else if (Name == "3DFACE") {
        Entity = std::make_unique<Face3D_>(Corners(e), col, true);
    } else if (Name == "SOLID") {
        Entity = std::make_unique<Solid_>(e.OCS_Z, Corners(e), col, e.thickness);
    } else if (Name == "CIRCLE") {
        Entity = std::make_unique<Circle_>(e.OCS_Z, e.p[0], e.rad_hgt, col, e.lineweight);
    } else if (Name == "ARC") {
        Entity = std::make_unique<Arc_>(e.OCS_Z, e.p[0], e.rad_hgt, e.angle1, e.angle2, col, e.lineweight);
    } else if (Name == "ELLIPSE") {
        Entity = std::make_unique<Ellipse_>(e.OCS_Z, e.p[0], e.p[1], e.rad_hgt, e.fv1, e.fv2, col, e.lineweight);
    } else if (Name == "ATTDEF") {
        // The definition shows its tag.
        const QString tag = Decode(e.namestr);
        if (!pass_over_text(tag))
            Entity = std::make_unique<Attdef_>(e.OCS_Z, e.p[0], e.p[1], tag, Decode(e.tagstr), Decode(e.promptstr),
                                               e.flag_70, e.flag_72, e.rad_hgt, col);
    } else if (Name == "ATTRIB") {
        Entity = read_attrib(e);
    }
    return true;
}

std::unique_ptr<Attrib_> DXF_Reader::read_attrib(const abstract_entity& a)
{
    // The attribute shows its value.
    const QString value = Decode(a.tagstr);
    if (pass_over_text(value))
        return nullptr;
    return std::make_unique<Attrib_>(a.OCS_Z, a.p[0], a.p[1], Decode(a.namestr), value, a.flag_70, a.flag_72,
                                     a.rad_hgt, a.angle1, a.colour);
}

bool DXF_Reader::read_insert(int& LayerIndex, std::unique_ptr<DXF_Entity>& Entity)
{
    abstract_entity e;
    LayerIndex = read_generic_entity(e);
    if (LayerIndex < 0)
        return false;
    if (skipped_entity(e))
        return true;
    std::vector<std::unique_ptr<Attrib_>> atts;
    if (e.attflag == 1) {
        constexpr std::size_t MaxCollected = 256;
        for (;;) {
            const int code = read_group_code();
            if (code != 0)
                return false;
            if (fline == "SEQEND")
                break;
            if (fline != "ATTRIB") {
                // Attributes without their SEQEND end at the next entity.
                push_back_group(code, fline);
                break;
            }
            // An attribute of a wild number or text is passed over alone;
            // its symbol stays.
            const bool insertPassedOver = std::exchange(passOver_, false);
            const long long attribStart = Line_num - 1;
            abstract_entity a;
            int layer = read_generic_entity(a);
            if (layer < 0)
                return false;
            std::unique_ptr<Attrib_> att = read_attrib(a);
            if (std::exchange(passOver_, insertPassedOver))
                PassOverLine(long(attribStart));
            else if (atts.size() < MaxCollected)
                atts.push_back(std::move(att));
        }
    }
    Point3D scale{e.fv1 == 0 ? 1 : e.fv1, e.fv2 == 0 ? 1 : e.fv2, e.fv3 == 0 ? 1 : e.fv3};
    const bool visible = !e.flag_70read || e.flag_70 != 0;
    auto insert = std::make_unique<Insert_>(e.OCS_Z, e.p[0], scale, e.angle1, e.colour, visible, std::move(atts),
                                            DecodeName(e.namestr));
    // Groups 70 and 71 count the columns and rows of a grid of copies.
    insert->columns = std::max(e.flag_70, 1);
    insert->rows = std::max(e.flag_71, 1);
    insert->column_spacing = e.fv44;
    insert->row_spacing = e.fv45;
    Entity = std::move(insert);
    return true;
}

bool DXF_Reader::read_polyline(int& LayerIndex, std::unique_ptr<DXF_Entity>& Entity)
{
    abstract_entity e;
    LayerIndex = read_generic_entity(e);
    if (LayerIndex < 0)
        return false;
    if (skipped_entity(e))
        return true;
    const int flags = e.flag_70;
    const bool mesh = (flags & 16) != 0;
    const bool faceMesh = !mesh && (flags & 64) != 0;
    std::vector<Point3D> pts;
    std::vector<polyface> faces;
    constexpr std::size_t MaxFaces = 10;
    abstract_entity v;
    for (;;) {
        const int code = read_group_code();
        if (code != 0)
            return false;
        if (fline == "SEQEND")
            break;
        if (fline != "VERTEX") {
            // A polyline without its SEQEND ends at the next entity.
            push_back_group(code, fline);
            break;
        }
        v.clear();
        if (read_entity_data(v, false) == Stop::End)
            return false;
        if (mesh) {
            if ((v.flag_70 & 64) == 0)
                return false;
            pts.push_back(v.p[0]);
        } else if (faceMesh) {
            if ((v.flag_70 & 192) == 192) {
                pts.push_back(v.p[0]);
            } else if ((v.flag_70 & 192) == 128) {
                if (faces.size() < MaxFaces)
                    faces.push_back(polyface{{std::abs(v.flag_71) - 1, std::abs(v.flag_72) - 1,
                                              std::abs(v.flag_73) - 1, std::abs(v.flag_74) - 1}});
            } else {
                return false;
            }
        } else {
            pts.push_back(v.p[0]);
        }
    }
    const int col = e.colour;
    if (mesh) {
        const long long mn = (long long)e.flag_71 * (long long)e.flag_72;
        if (!pts.empty() && mn == (long long)pts.size())
            Entity = std::make_unique<Polygon_mesh_>(std::move(pts), e.flag_71, e.flag_72, flags, col);
        return true;
    }
    if (faceMesh) {
        Entity = std::make_unique<Polyface_mesh_>(std::move(pts), std::move(faces), col);
        return true;
    }
    if (pts.empty())
        return true;
    int lw = e.lineweight;
    if (lw == 0)
        lw = width_to_lineweight(e.rad_hgt);
    if (lw == 0)
        lw = width_to_lineweight(e.fv1);
    auto poly = std::make_unique<Polyline_>(e.OCS_Z, std::move(pts), std::vector<double>{}, col, (flags & 1) != 0, lw,
                                            0.0);
    poly->linetype = DecodeName(e.linetype);
    Entity = std::move(poly);
    return true;
}

bool DXF_Reader::read_lwpolyline(bool NoWidth, int& LayerIndex, std::unique_ptr<DXF_Entity>& Entity)
{
    abstract_entity e;
    LayerIndex = read_generic_entity(e);
    if (LayerIndex < 0)
        return false;
    Stop stop = lastStop_;
    std::vector<Point3D> pts;
    std::vector<double> bulges;
    bool anyBulge = false;
    // A spline's group 42 is its knot tolerance, no bulge.
    const auto add = [&](const abstract_entity& run) {
        pts.push_back(run.p[0]);
        const double b = NoWidth ? 0 : run.fv2;
        bulges.push_back(b);
        anyBulge = anyBulge || b != 0;
    };
    if (e.has_p1)
        add(e);
    Point3D ocs = e.OCS_Z;
    abstract_entity run;
    while (stop == Stop::Repeat) {
        run.clear();
        stop = read_entity_data(run, false);
        if (stop == Stop::End)
            return false;
        add(run);
        ocs = run.OCS_Z;
    }
    if (skipped_entity(e) || pts.empty())
        return true;
    int lw = e.lineweight;
    if (lw == 0 && !NoWidth) {
        lw = width_to_lineweight(e.fv3);
        if (lw == 0)
            lw = width_to_lineweight(e.rad_hgt);
        if (lw == 0)
            lw = width_to_lineweight(e.fv1);
    }
    if (!anyBulge)
        bulges.clear();
    auto poly = std::make_unique<Polyline_>(ocs, std::move(pts), std::move(bulges), e.colour, (e.flag_70 & 1) != 0,
                                            lw, e.elev);
    poly->linetype = DecodeName(e.linetype);
    Entity = std::move(poly);
    return true;
}

bool DXF_Reader::read_mline(int& LayerIndex, std::unique_ptr<DXF_Entity>& Entity)
{
    abstract_entity e;
    LayerIndex = read_generic_entity(e, true);
    if (LayerIndex < 0)
        return false;
    Stop stop = lastStop_;
    std::vector<Point3D> pts{e.p[1]};
    const long long count = e.flag_72;
    abstract_entity run;
    while (stop == Stop::Repeat && (long long)pts.size() < count) {
        run.clear();
        stop = read_entity_data(run, true);
        if (stop == Stop::End)
            return false;
        pts.push_back(run.p[1]);
    }
    if (skipped_entity(e))
        return true;
    // Its vertices are world points: the extrusion only tells its plane.
    auto poly = std::make_unique<Polyline_>(Point3D{0, 0, 1}, std::move(pts), std::vector<double>{}, e.colour,
                                            (e.flag_71 & 2) != 0, 0, e.elev);
    poly->mlinetype = e.namestr.isEmpty() ? QStringLiteral("354") : DecodeName(e.namestr);
    Entity = std::move(poly);
    return true;
}

bool DXF_Reader::read_wipeout(const std::string& Name, int& LayerIndex, std::unique_ptr<DXF_Entity>& Entity)
{
    abstract_entity e;
    LayerIndex = read_generic_entity(e, true);
    if (LayerIndex < 0)
        return false;
    Stop stop = lastStop_;
    const long long count = e.flag_91;
    // The clip points (14) are in pixels of the image, from the left top
    // corner of its first pixel's centre, y downwards; the pixel's width
    // and height are the vectors U (11) and V (12), the image's height in
    // pixels is 23, and the insertion point (10) is the left bottom corner
    // of the image.
    std::vector<Point3D> clip;
    if (count > 0)
        clip.push_back(e.p[4]);
    abstract_entity run;
    while (stop == Stop::Repeat && (long long)clip.size() < count) {
        run.clear();
        stop = read_entity_data(run, true);
        if (stop == Stop::End)
            return false;
        clip.push_back(run.p[4]);
    }
    if (skipped_entity(e))
        return true;
    const Point3D u = e.p[1], v = e.p[2];
    const double height = e.p[3].y;
    const bool sized = !points_equal(u, Point3D{}) && !points_equal(v, Point3D{});
    // Fewer than two points, or no pixel size, make no outline.
    if (clip.size() < 2 || !sized) {
        DxfLeaveOut(Decode(QByteArray::fromStdString(Name)));
        return true;
    }
    // A rectangle is given by two opposite corners.
    if (clip.size() == 2)
        clip = {clip[0], Point3D{clip[1].x, clip[0].y, 0}, clip[1], Point3D{clip[0].x, clip[1].y, 0}};
    const Point3D origin = vector_add(e.p[0], vector_sub(vector_scale(u, 0.5), vector_scale(v, 0.5)));
    std::vector<Point3D> pts;
    pts.reserve(clip.size());
    for (const Point3D& q : clip)
        pts.push_back(vector_add(origin, vector_add(vector_scale(u, q.x), vector_scale(v, height - q.y))));
    Entity = std::make_unique<Polyline_>(Point3D{0, 0, 1}, std::move(pts), std::vector<double>{}, e.colour, true, 0,
                                         0.0);
    return true;
}

bool DXF_Reader::read_hatch(int& LayerIndex, std::unique_ptr<DXF_Entity>& Entity)
{
    abstract_entity e;
    LayerIndex = read_generic_entity(e, true);
    if (LayerIndex < 0)
        return false;
    const bool paper = skipped_entity(e);
    // Up to the first boundary edge's first point: a hatch of no boundary
    // gives nothing.
    if (lastStop_ != Stop::Repeat) {
        if (!paper)
            DxfLeaveOut(QStringLiteral("HATCH"));
        return true;
    }
    abstract_entity run;
    if (read_entity_data(run, true) == Stop::End)
        return false;
    if (paper)
        return true;
    // Only a first edge that is a circular arc (edge type 72 = 2 of a path
    // of edges, not a polyline path: bit 2 of 92) gives its arc.
    if ((e.flag_92 & 2) != 0 || e.flag_72 != 2) {
        DxfLeaveOut(QStringLiteral("HATCH"));
        return true;
    }
    // A clockwise edge (73 = 0) keeps its angles measured clockwise: it is
    // the counter-clockwise arc between their opposites.
    double start = run.angle1, end = run.angle2;
    if (run.flag_73read && run.flag_73 == 0) {
        start = 360 - run.angle2;
        end = 360 - run.angle1;
    }
    // The edges lie in the hatch's plane at its elevation.
    const Point3D centre{run.p[0].x, run.p[0].y, e.p[0].z};
    Entity = std::make_unique<Arc_>(e.OCS_Z, centre, run.rad_hgt, start, end, e.colour, e.lineweight);
    return true;
}

// ------------------------------------------------------------ the import

bool ImportDxf(const QString& FileName, const std::function<void(const QStringList& Names)>& ShowLineTable)
{
    DotSeparatorScope separator;
    TUndoStep undo;
    TImportScope scope(FileName);
    TDxfLeftOut leftOut;
    const int before = MapObjects ? MapObjects->Count() : 0;
    QString error;
    bool aborted = false;
    {
        std::unique_ptr<DXF_Reader> reader;
        try {
            reader = std::make_unique<DXF_Reader>(FileName);
        } catch (const DXF_read_exception& e) {
            ShowError(e.Message());
            return false;
        }
        try {
            if (!reader->read_file())
                error = reader->error_text();
        } catch (const TDxfAbort&) {
            // Abort after a failed conversion: what was added stays.
            aborted = true;
        }
        reader->tell_damage();
    }
    // A file that gave no object is refused, in one message naming it; the
    // user who aborted has been asked already.
    const bool nothing = !MapObjects || MapObjects->Count() == before;
    const QString name = QDir::toNativeSeparators(FileName);
    if (nothing && !aborted && (error.isEmpty() || !error.contains(name)))
        error += (error.isEmpty() ? QString() : QStringLiteral("\r\n")) + NothingReadText(FileName);
    // A drawing of what the import leaves out alone says what it held.
    if (nothing && !leftOut.Empty())
        error += (error.isEmpty() ? QString() : QStringLiteral("\r\n")) + leftOut.Text(FileName);
    if (!error.isEmpty())
        ShowError(error);
    if (nothing)
        return false;
    scope.TellPassedOver();
    if (!leftOut.Empty())
        ShowMessage(leftOut.Text(FileName));
    const QStringList& unknown = DxfUnrecognisedLineTypes();
    if (!unknown.isEmpty()
        && Prompt().AskYesNo(QStringLiteral(
            "W imporcie występują nieznane typy linii - czy chcesz utworzyć dla nich tabelę przekodowań?"))
        && ShowLineTable)
        ShowLineTable(unknown);
    return true;
}
