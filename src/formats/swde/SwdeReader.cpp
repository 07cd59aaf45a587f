#include "formats/swde/SwdeReader.h"

#include "document/Globals.h"
#include "document/io/ExchangeFile.h"
#include "document/io/TextFile.h"
#include "document/objects/Tfreept.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "formats/core/DecodeField.h"
#include "formats/core/ZeroRun.h"
#include "formats/recode/RecodeTable.h"
#include "platform/DecimalSeparator.h"
#include "platform/UserPrompt.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int IdLength = 50;

// A point keeps no height this large: T_Free_Point takes it for the
// no-height mark of point sources and stores 0.
constexpr double UnstorableHeight = 1e15;

bool Contains(std::string_view Line, std::string_view What)
{
    return Line.find(What) != std::string_view::npos;
}

// A description record's value, its fourth field. The record's closing ";"
// is no part of the value: "D,G5NRP,D,12;" names the point 12.
QString DescriptionValue(TSwdeReader& R, std::string_view Line)
{
    R.Field(Line);
    R.Field();
    R.Field();
    std::string_view value = R.Field();
    if (!value.empty() && value.back() == ';')
        value.remove_suffix(1);
    return DecodeField(value);
}

// What one import makes of an object class: a file names the same few
// classes thousands of times.
class ClassCache {
public:
    struct Class {
        QString name;
        QString symbolCode; // through the symbol table
        int lineCode = 0;   // through the line table, 0 unless a number
        int layer = -1;     // made on first use
    };
    Class& Of(std::string_view Bytes)
    {
        auto it = classes_.find(std::string(Bytes));
        if (it == classes_.end()) {
            Class c;
            c.name = DecodeField(Bytes);
            c.symbolCode = RecodeSymbolCode(c.name);
            bool ok = false;
            c.lineCode = RecodeLineCode(c.name).toInt(&ok);
            if (!ok)
                c.lineCode = 0;
            it = classes_.emplace(std::string(Bytes), c).first;
        }
        return it->second;
    }
    unsigned Layer(Class& C)
    {
        if (C.layer < 0) {
            const int n = FindOrAddLayer(C.name, true, 0);
            C.layer = n < 0 ? 0 : n;
        }
        return unsigned(C.layer);
    }
    unsigned Layer(const char* Name) { return Layer(Of(Name)); }

private:
    std::unordered_map<std::string, Class> classes_;
};

std::unique_ptr<T_Node> MakeText(double X, double Y, const QString& Text, unsigned Layer)
{
    return std::make_unique<T_Text>(X, Y, 0, HideBackgroundOff, Cfg.SymbolNumberFont, Text, Layer, ActiveColor);
}

// The first characters of the line without its blanks and tabs, without
// making that line: most lines of a pass are not the records it looks for.
bool StrippedStartsWith(std::string_view Line, std::string_view Start)
{
    std::size_t k = 0;
    for (const char c : Line) {
        if (k == Start.size())
            return true;
        if (c == ' ' || c == '\t')
            continue;
        if (c != Start[k])
            return false;
        ++k;
    }
    return k == Start.size();
}

bool StartsWith(std::string_view Line, std::string_view Start)
{
    return Line.substr(0, Start.size()) == Start;
}

// A description's value, or nothing (counted as a line passed over) when
// it holds control characters: no name or identifier holds them. Control
// bytes were counted with the damage the first reading found; the bytes
// Windows-1250 has no letter for are counted here.
std::optional<QString> Description(TSwdeReader& R, std::string_view Line)
{
    QString value = DescriptionValue(R, Line);
    if (HasControlCharacters(value)) {
        if (!HasControlBytes(Line))
            PassOverLine(R.LineNumber());
        return std::nullopt;
    }
    return value;
}

// The objects of one line or polygon record, made before any goes into the
// map: a record that proves wild gives none.
using TRecordObjects = std::vector<std::unique_ptr<T_Node>>;

// A free point read, and the line of its record's start.
struct TReadPoint {
    std::unique_ptr<T_Free_Point> point;
    long recordLine = 0;
};

// The point objects: free points for those with a number (into Points,
// for the caller to keep those whose records are whole and sound), and
// every one of sound coordinates into the index. A number holding control
// characters is no number of a point: its record gives no free point,
// counted as a line passed over. Wild coordinates or a wild height make
// the record damaged; a wild height alone leaves its place to references.
void ReadPointObjects(TSwdeReader& R, ClassCache& Classes, std::vector<TReadPoint>& Points)
{
    std::string_view raw, ref;
    while (R.ReadLine(raw)) {
        if (!StrippedStartsWith(raw, "RP"))
            continue;
        const long recordLine = R.LineNumber();
        const std::string_view line = R.Stripped(raw);
        R.Field(line);
        R.Field();
        ClassCache::Class& objectClass = Classes.Of(R.Field());
        PktSwdeT entry;
        entry.id = R.Field().substr(0, IdLength);
        entry.idr = R.Field().substr(0, IdLength);
        if (!R.ReadSwdePoint(ref, entry)) {
            if (R.LostReference()) {
                R.MarkRecordDamaged();
                R.AddLost(entry);
            }
            continue;
        }
        if (WildPoint(entry.x, entry.y)) {
            R.MarkRecordDamaged();
            R.AddLost(entry);
            continue;
        }
        if (std::isnan(entry.h)) {
            R.MarkRecordDamaged();
            entry.h = 0;
        }
        R.AddToIndex(entry);
        while (R.ReadLine(raw)) {
            const std::string_view d = R.Stripped(raw);
            if (d.size() < 2)
                continue;
            if (IsSwdeEndRecord(d))
                break;
            if (Contains(d, "G5NRP")) {
                const auto value = Description(R, d);
                if (!value)
                    break;
                const QString number = TextAfterLastDot(*value).left(IdLength);
                Points.push_back({std::make_unique<T_Free_Point>(number, entry.x, entry.y, entry.h,
                                                                 objectClass.symbolCode, ActiveLayer, ActiveColor),
                                  recordLine});
                break;
            }
        }
    }
}

// The inner rings of a polygon that follow a "K,-;": each a line of its
// own, on the record's layer and code, with every point the file gives it
// (its closing "PZ;" point too, as for the outer ring). Wild is set by a
// wild point or a reference to one.
void ReadInnerRings(TSwdeReader& R, unsigned Layer, int Code, TRecordObjects& Made, bool& Wild)
{
    while (R.InnerRingNext) {
        R.InnerRingNext = false;
        auto ring = std::make_unique<T_Line>(0, 0, Layer, ActiveColor, Code, ActiveWidth);
        PktSwdeT entry;
        std::string_view ref;
        while (R.ReadSwdePoint(ref, entry)) {
            if (WildPoint(entry.x, entry.y))
                Wild = true;
            else
                ring->AddPoint(entry.x, entry.y);
        }
        Wild = Wild || R.LostReference();
        Made.push_back(std::move(ring));
    }
}

// The line and polygon objects, with their inner rings and descriptions;
// none of a record that starts after the line WholeUpTo (0: every record is
// whole), nor of one the first reading found damaged (counted there). A
// record with a wild point, or a reference to a point record passed over
// as wild, is passed over whole and counted.
void ReadLineObjects(TSwdeReader& R, ClassCache& Classes, long WholeUpTo)
{
    std::string_view raw, ref;
    while (R.ReadLine(raw)) {
        std::string_view line = raw;
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        if (line.size() < 2 || line.front() != 'R')
            continue;
        if (WholeUpTo > 0 && R.LineNumber() > WholeUpTo)
            return;
        const long recordLine = R.LineNumber();
        const std::string_view kind = R.Field(line);
        R.Field();
        const std::string_view className = R.Stripped(R.Field());
        if (kind.size() < 2 || (kind[1] != 'L' && kind[1] != 'O'))
            continue;
        // Its lines start with no "R": the loop passes them over.
        if (R.RecordDamaged(recordLine))
            continue;
        ClassCache::Class& objectClass = Classes.Of(className);
        const int code = objectClass.lineCode;
        const unsigned layer = Classes.Layer(objectClass);

        TRecordObjects made;
        bool wild = false;
        auto* object = new T_Line(0, 0, layer, ActiveColor, code, ActiveWidth);
        made.emplace_back(object);
        double sumX = 0, sumY = 0;
        int count = 0;
        PktSwdeT entry;
        R.InnerRingNext = false;
        while (R.ReadSwdePoint(ref, entry)) {
            if (WildPoint(entry.x, entry.y)) {
                wild = true;
                continue;
            }
            object->AddPoint(entry.x, entry.y);
            sumX += entry.x;
            sumY += entry.y;
            ++count;
        }
        wild = wild || R.LostReference();
        ReadInnerRings(R, layer, code, made, wild);
        // No point: the texts stand at (0, 0).
        const double mx = sumX / (count > 0 ? count : 1), my = sumY / (count > 0 ? count : 1);

        QString idk, idt;
        while (R.ReadLine(raw)) {
            const std::string_view d = R.Stripped(raw);
            if (d.size() < 2)
                continue;
            if (IsSwdeEndRecord(d) || StartsWith(d, "XC,"))
                break;
            if (StartsWith(d, "K,-;")) {
                R.InnerRingNext = true;
                ReadInnerRings(R, layer, code, made, wild);
                continue;
            }
            if (Contains(d, "G5IDD")) {
                if (const auto value = Description(R, d))
                    made.push_back(MakeText(mx, my, TextAfterLastDot(*value), Classes.Layer("G5IDD")));
                break;
            }
            if (Contains(d, "G5IDK")) {
                if (const auto value = Description(R, d))
                    idk += TextAfterLastDot(*value) + QLatin1Char(' ');
            } else if (Contains(d, "G5OZU") || Contains(d, "G5OZK")) {
                if (const auto value = Description(R, d))
                    idk += *value;
            } else if (Contains(d, "G5IDT")) {
                if (const auto value = Description(R, d))
                    idt += TextAfterLastDot(*value) + QLatin1Char(' ');
            } else if (Contains(d, "G5OFU")) {
                if (const auto value = Description(R, d))
                    idt += *value;
            }
        }
        if (!idk.isEmpty()) {
            made.push_back(MakeText(mx, my, idk, Classes.Layer("G5IDK")));
            if (object->Name.isEmpty())
                object->Name = idk.left(T_Line::NameLength);
        }
        if (!idt.isEmpty()) {
            made.push_back(MakeText(mx, my, idt, Classes.Layer("G5IDT")));
            if (object->Name.isEmpty())
                object->Name = idt.left(T_Line::NameLength);
        }
        if (wild) {
            PassOverLine(recordLine);
            continue;
        }
        for (auto& o : made)
            MapObjects->Add(o.release());
    }
}

} // namespace

bool IsSwdeEndRecord(std::string_view Stripped)
{
    if (Stripped.size() < 2 || Stripped.back() != ';' || Stripped[Stripped.size() - 2] != 'X')
        return false;
    return std::all_of(Stripped.begin(), Stripped.end() - 1, [](char C) { return C >= 'A' && C <= 'Z'; });
}

QString TextAfterLastDot(const QString& S)
{
    const qsizetype dot = S.size() > 1 ? S.lastIndexOf(QLatin1Char('.'), S.size() - 2) : -1;
    return dot < 0 ? S : S.mid(dot + 1);
}

TSwdeReader::~TSwdeReader() = default;

bool TSwdeReader::Open(const QString& FileName)
{
    device_ = std::make_unique<QFile>(FileName);
    if (!device_->open(QIODevice::ReadOnly))
        return false;
    lines_ = std::make_unique<TLineEndReader>(device_.get());
    file_ = std::make_unique<TTextFile>(lines_.get());
    return true;
}

bool TSwdeReader::Rewind()
{
    EndScan();
    HaveLast = false;
    lineNo_ = 0;
    file_.reset();
    if (!lines_->Restart())
        return false;
    file_ = std::make_unique<TTextFile>(lines_.get());
    return true;
}

bool TSwdeReader::ReadLine(std::string_view& Line)
{
    if (!file_ || !file_->ReadRawLine(Line))
        return false;
    ++lineNo_;
    // Whatever follows the closing record is no part of the data.
    if (sawClosing_)
        return true;
    if (lineNo_ == 1)
        sawHeader_ = StrippedStartsWith(Line, "SWDE");
    if (StrippedStartsWith(Line, "X;") || StrippedStartsWith(Line, "XC,"))
        lastRecordEnd_ = lineNo_;
    else if (StrippedStartsWith(Line, "R"))
        lastRecordStart_ = std::max(lastRecordStart_, lineNo_);
    else if (StrippedStartsWith(Line, "SWDEX;"))
        sawClosing_ = true;
    if (scanning_)
        FindDamage(Line);
    return true;
}

void TSwdeReader::FindDamage(std::string_view Line)
{
    const bool start = StrippedStartsWith(Line, "R");
    if (start) {
        EndRecord();
        recordStart_ = lineNo_;
    }
    // The line end as LF alone: the smallest record may come out smaller,
    // never larger, than it is.
    recordBytes_ += Line.size() + 1;
    if (HasControlBytes(Line)) {
        const std::size_t zeros = LongestZeroRun(Line);
        if (start || (recordStart_ > 0 && !StrippedStartsWith(Line, "D,"))) {
            recordDamaged_ = true;
            recordZeros_ = std::max(recordZeros_, zeros);
        } else if (recordStart_ > 0) {
            damagedDescriptions_.push_back({lineNo_, zeros});
        } else {
            damage_.push_back({lineNo_, zeros});
        }
    }
    if (StrippedStartsWith(Line, "XC,") || StrippedStartsWith(Line, "X;") || StrippedStartsWith(Line, "SX;")
        || sawClosing_)
        EndRecord();
}

void TSwdeReader::PassOverDamage(long UpTo) const
{
    for (const TDamage& d : damage_) {
        if (UpTo != 0 && d.line >= UpTo)
            continue;
        PassOverLine(d.line);
        for (long n = RecordsInZeroRun(d.zeros, smallestRecord_); n > 0; --n)
            PassOverLine(d.line);
    }
}

void TSwdeReader::EndScan()
{
    if (scanning_)
        EndRecord();
    scanning_ = false;
}

void TSwdeReader::EndRecord()
{
    if (recordStart_ > 0 && recordDamaged_) {
        damagedRecords_.push_back(recordStart_);
        damage_.push_back({recordStart_, recordZeros_});
    } else {
        damage_.insert(damage_.end(), damagedDescriptions_.begin(), damagedDescriptions_.end());
        if (recordStart_ > 0 && damagedDescriptions_.empty()
            && (smallestRecord_ == 0 || recordBytes_ < smallestRecord_))
            smallestRecord_ = recordBytes_;
    }
    damagedDescriptions_.clear();
    recordStart_ = 0;
    recordDamaged_ = false;
    recordBytes_ = 0;
    recordZeros_ = 0;
}

void TSwdeReader::MarkRecordDamaged()
{
    if (recordStart_ > 0)
        recordDamaged_ = true;
}

bool TSwdeReader::RecordDamaged(long StartLine) const
{
    return std::binary_search(damagedRecords_.begin(), damagedRecords_.end(), StartLine);
}

bool TSwdeReader::LineTooLong() const
{
    return file_ && file_->LineTooLong();
}

std::string_view TSwdeReader::Stripped(std::string_view Line)
{
    if (Line.find_first_of(" \t") == std::string_view::npos)
        return Line;
    stripped_.clear();
    for (const char c : Line) {
        if (c != ' ' && c != '\t')
            stripped_.push_back(c);
    }
    return stripped_;
}

std::string_view TSwdeReader::Field(std::string_view Line, bool Semicolon)
{
    rest_ = Line;
    return Field(Semicolon);
}

std::string_view TSwdeReader::Field(bool Semicolon)
{
    const std::size_t end = rest_.find_first_of(Semicolon ? std::string_view(",;") : std::string_view(","));
    std::string_view token;
    if (end == std::string_view::npos) {
        token = rest_;
        rest_ = {};
    } else {
        token = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
    }
    return token;
}

bool TSwdeReader::ReadSwdePoint(std::string_view& Ref, PktSwdeT& Entry)
{
    Ref = {};
    lostReference_ = false;
    std::string_view raw;
    for (;;) {
        if (!ReadLine(raw)) {
            HaveLast = false;
            return false;
        }
        const std::string_view line = Stripped(raw);
        if (line.size() < 2)
            continue;
        if (IsSwdeEndRecord(line)) {
            HaveLast = false;
            return false;
        }
        // An inner ring ends the points of the ring being read: a hole
        // is never joined to its outline.
        if (StartsWith(line, "K,-;")) {
            InnerRingNext = true;
            HaveLast = false;
            return false;
        }
        if (StartsWith(line, "GL;")) {
            RingStartPending = true;
            HaveLast = false;
        }
        if (StartsWith(line, "PZ;")) {
            // A ring that already ends on its first point (as the export
            // writes a closed line) is not closed a second time.
            if (HaveLast && LastX == RingStartX && LastY == RingStartY)
                continue;
            Entry.x = RingStartX;
            Entry.y = RingStartY;
            Entry.h = 0;
            LastX = Entry.x;
            LastY = Entry.y;
            HaveLast = true;
            return true;
        }
        if (Field(line) == "P")
            break;
    }
    const std::string_view kind = Field();
    bool result = false;
    if (kind == "G") {
        // Written as "nan" or holding a zeroed block's NULs: no number,
        // where ParseReal would read 0 (a point 7,500 km away).
        const std::string_view xs = Field(), ys = Field(), hs = Field(true);
        const double none = std::numeric_limits<double>::quiet_NaN();
        Entry.x = WildNumber(xs) ? none : ParseReal(xs);
        Entry.y = WildNumber(ys) ? none : ParseReal(ys);
        Entry.h = WildNumber(hs) ? none : ParseReal(hs);
        if (std::fabs(Entry.h) >= UnstorableHeight)
            Entry.h = none;
        result = true;
    } else if (kind == "P") {
        Field();
        Ref = Field(true);
        result = FindSwdePoint(TSwdeKey::Id, Ref, Entry);
        lostReference_ = !result && lostIds_.count(std::string(Ref)) > 0;
    } else if (kind == "K") {
        Ref = Field(true);
        result = FindSwdePoint(TSwdeKey::Idr, Ref, Entry);
        lostReference_ = !result && lostIdrs_.count(std::string(Ref)) > 0;
    }
    if (result && RingStartPending) {
        RingStartPending = false;
        RingStartX = Entry.x;
        RingStartY = Entry.y;
    }
    HaveLast = result;
    LastX = Entry.x;
    LastY = Entry.y;
    return result;
}

bool TSwdeReader::FindSwdePoint(TSwdeKey Key, std::string_view Ref, PktSwdeT& Entry) const
{
    const auto& map = Key == TSwdeKey::Id ? byId_ : byIdr_;
    const auto it = map.find(Ref);
    if (it == map.end())
        return false;
    const PktSwdeT& found = index_[it->second];
    Entry.x = found.x;
    Entry.y = found.y;
    Entry.h = found.h;
    return true;
}

void TSwdeReader::AddLost(const PktSwdeT& Entry)
{
    lostIds_.insert(Entry.id);
    lostIdrs_.insert(Entry.idr);
}

void TSwdeReader::AddToIndex(const PktSwdeT& Entry)
{
    const std::size_t k = index_.size();
    const PktSwdeT& kept = index_.emplace_back(Entry);
    byId_.try_emplace(kept.id, k);
    byIdr_.try_emplace(kept.idr, k);
}

bool ImportSwde(const QString& FileName)
{
    TSwdeReader reader;
    if (!reader.Open(FileName)) {
        ShowError(QStringLiteral("Nie można otworzyć pliku %1").arg(QDir::toNativeSeparators(FileName)));
        return false;
    }
    DotSeparatorScope dot;
    TUndoStep undo;
    TImportScope scope(FileName);
    const int before = MapObjects->Count();
    ClassCache classes;
    std::vector<TReadPoint> points;
    ReadPointObjects(reader, classes, points);
    reader.EndScan();
    bool tooLong = reader.LineTooLong();
    // The first pass read every line: a file that begins as a transfer
    // file but lacks its closing record ended early, and what starts after
    // the last record's end is cut.
    long wholeUpTo = 0;
    if (!tooLong && reader.SawHeader() && !reader.SawClosingRecord()) {
        wholeUpTo = std::max(reader.LastRecordEnd(), 1L);
        const long lines = reader.LineNumber();
        ImportEndedEarly(reader.LastRecordStart() > reader.LastRecordEnd()
                             ? QStringLiteral("urywa się w linii %1, w rekordzie z linii %2, bez rekordu "
                                              "końcowego SWDEX")
                                   .arg(lines)
                                   .arg(reader.LastRecordStart())
                             : QStringLiteral("urywa się w linii %1 bez rekordu końcowego SWDEX").arg(lines));
    }
    // What the cut took is said as such.
    reader.PassOverDamage(wholeUpTo);
    for (TReadPoint& p : points) {
        if ((wholeUpTo == 0 || p.recordLine < wholeUpTo) && !reader.RecordDamaged(p.recordLine))
            MapObjects->Add(p.point.release());
    }
    if (!tooLong && reader.Rewind()) {
        ReadLineObjects(reader, classes, wholeUpTo);
        tooLong = reader.LineTooLong();
    }
    if (tooLong)
        ShowError(QStringLiteral("Plik %1 ma zbyt długą linię: jego dalsza część nie została wczytana")
                      .arg(QDir::toNativeSeparators(FileName)));
    if (!ReadSomething(FileName, before))
        return false;
    scope.TellPassedOver();
    return true;
}
