#include "formats/geomap/GeoMapReader.h"

#include "document/Geometry.h"
#include "document/io/ExchangeFile.h"
#include "document/io/ExchangeLines.h"
#include "document/Globals.h"
#include "document/io/TextFile.h"
#include "document/objects/Tfreept.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "formats/attributes/Attributes.h"
#include "formats/core/AppendFixed.h"
#include "formats/core/DecodeField.h"
#include "formats/core/NearestInt.h"
#include "formats/geomap/GeoMapModel.h"
#include "formats/recode/RecodeTable.h"
#include "platform/Cp1250.h"
#include "platform/HeapPages.h"
#include "platform/PolishCount.h"
#include "platform/UserPrompt.h"

#include <algorithm>
#include <charconv>
#include <numbers>
#include <vector>

namespace {

// A number field that is no integer ends the import with this.
struct TGeoMapNoInteger {
    QString Text;
};

int StrictInt(std::string_view S)
{
    std::string_view t = S;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    int v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
        throw TGeoMapNoInteger{QuotedField(S)};
    return v;
}

// The blank-separated fields of a line.
class TFields {
public:
    explicit TFields(std::string_view S) : s_(S) {}
    std::string_view Next()
    {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t'))
            ++pos_;
        const std::size_t start = pos_;
        while (pos_ < s_.size() && s_[pos_] != ' ' && s_[pos_] != '\t')
            ++pos_;
        return s_.substr(start, pos_ - start);
    }
    std::string_view Rest() const { return s_.substr(std::min(pos_, s_.size())); }
    void Skip(std::size_t n) { pos_ += n; }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
};

std::string StripBlanks(std::string_view S)
{
    std::string out;
    for (char c : S)
        if (c != ' ' && c != '\t')
            out += c;
    return out;
}

// The text between the first "[" and the next "]" (to the end without
// "]"); empty without "[".
std::string_view Bracketed(std::string_view S)
{
    const std::size_t open = S.find('[');
    if (open == std::string_view::npos)
        return {};
    const std::size_t close = S.find(']', open + 1);
    return S.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
}

// The angle of a symbol or text object line in radians: the export writes
// each angle with its sign reversed, so the import reverses it back (and
// keeps an angle of 0 free of a minus sign).
double ObjectLineAngle(double Value)
{
    return Value == 0 ? 0.0 : -Value;
}

// The point count of an object line's fifth field; 0 (none said) for a
// field that is no count.
int AnnouncedPoints(std::string_view S)
{
    int v = 0;
    const auto r = std::from_chars(S.data(), S.data() + S.size(), v);
    return r.ec == std::errc() && r.ptr == S.data() + S.size() && v > 0 ? v : 0;
}

class TGeoMapImport {
public:
    explicit TGeoMapImport(TTextFile& F) : lines_(F) { font_ = Cfg.SymbolNumberFont; }
    ~TGeoMapImport()
    {
        // An import ended by a number that is no integer: what waits was
        // never added.
        for (T_Node* n : made_)
            delete n;
    }
    TGeoMapImport(const TGeoMapImport&) = delete;
    TGeoMapImport& operator=(const TGeoMapImport&) = delete;

    void Run()
    {
        // Hundreds of thousands of objects: the heap grows in large pages.
        THugeHeapScope heap;
        for (long long lines = 0;; ++lines) {
            if (lines % 4096 == 0)
                heap.Grew();
            if (current_ && !lines_.PushedBack())
                Flush(current_, x_, y_);
            const bool again = lines_.PushedBack();
            if (!NextLine())
                break;
            if (!again)
                pending_.clear();
            if (Line().size() >= 5 && Line()[0] == '*')
                Object();
        }
        Flush(current_, x_, y_);
        EndRecord();
    }

private:
    const std::string& Line() const { return lines_.Line(); }

    // The next line; false at the end of the file and at the line the file
    // was cut in, which ends the record it belongs to as cut (an object
    // line cut short leaves the record before it whole). A damaged line
    // and every line after it up to the next whole object line are not
    // given: they belong to a record whose object line the damage may have
    // taken (its kind, layer and point count), and the record they broke
    // into is not whole.
    bool NextLine()
    {
        for (;;) {
            const bool fresh = !lines_.PushedBack();
            if (!lines_.NextLine()) {
                EndDamage();
                return false;
            }
            if (lines_.Cut()) {
                ImportEndedEarly(BrokenOffAt(lines_.Number()));
                // Lost lines are not the record's being read.
                if (!lost_ && (Line().empty() || Line()[0] != '*'))
                    recordCut_ = true;
                EndDamage();
                return false;
            }
            if (!fresh)
                return true;
            if (DamagedLine(Line())) {
                Damage();
                continue;
            }
            if (!lost_) {
                afterLayerAttribute_ = Line().starts_with(":A6[");
                return true;
            }
            if (ObjectLine(Line())) {
                EndDamage();
                afterLayerAttribute_ = false;
                return true;
            }
            damageLast_ = lines_.Number();
        }
    }

    static bool ObjectLine(std::string_view L) { return L.size() >= 5 && L[0] == '*'; }

    // The current line is damaged. It begins a stretch of lost lines, or
    // goes on the one begun. A damaged object line is a record lost of its
    // own, and the record before it ends whole; any other damaged line
    // breaks into the record being read, which is passed over.
    void Damage()
    {
        const long n = lines_.Number();
        const bool zeroed = ZeroedBlockIn(Line());
        if (!lost_) {
            lost_ = true;
            damageZeroed_ = zeroed;
            const bool inRecord = recordLine_ > 0 && !ObjectLine(Line()) && !(Line()[0] == '\0' && RecordComplete());
            damageFirst_ = inRecord ? recordLine_ : n;
            // A damaged object line begins a record of its own: the record
            // before is whole, and ends at the next whole object line.
            if (inRecord) {
                MarkWild(n);
                // A zeroed block's message counts it.
                wildSaid_ = wildSaid_ || zeroed;
            } else if (!zeroed) {
                PassOverLine(n);
            }
        } else if (zeroed && !damageZeroed_) {
            // A zeroed block in a stretch of damage: it is said as one.
            damageZeroed_ = true;
        }
        damageLast_ = n;
    }
    // The record being read has all its lines: a line record all the
    // points its object line announced, a point or text record its point
    // and the layer attribute ":A6[…]" written last. Damage that begins
    // with the line after it (a zeroed block from a line's first byte)
    // then took the lines of records after it, not of this one.
    bool RecordComplete() const
    {
        switch (kind_) {
        case GeoMapObjectKind::Line:
            return announced_ > 0 && pointLines_ == announced_;
        case GeoMapObjectKind::Point:
        case GeoMapObjectKind::Text:
            return pointLines_ > 0 && afterLayerAttribute_;
        case GeoMapObjectKind::Other:
            break;
        }
        return false;
    }

    // The stretch of damaged lines ended. A zeroed block (a run of NULs)
    // may have taken whole records with it, which cannot be counted: it is
    // said with its lines, the record it broke into counted "at least";
    // other damage is counted as one line passed over per record.
    void EndDamage()
    {
        if (!lost_)
            return;
        lost_ = false;
        if (damageZeroed_) {
            ImportDamaged(damageFirst_ == damageLast_
                              ? QStringLiteral("pominięto linię %1 (co najmniej 1 obiekt)").arg(damageFirst_)
                              : QStringLiteral("pominięto linie %1–%2 (co najmniej 1 obiekt)")
                                    .arg(damageFirst_)
                                    .arg(damageLast_));
        }
        damageZeroed_ = false;
    }
    // The record being read is not whole: it is passed over, counted once,
    // Line its first wild line.
    void MarkWild(long Line)
    {
        if (recordWild_)
            return;
        recordWild_ = true;
        wildLine_ = Line;
    }
    void PushBack() { lines_.PushBack(); }

    void Object()
    {
        EndRecord();
        recordLine_ = lines_.Number();
        pointLines_ = 0;
        pending_.clear();
        TFields f(std::string_view(Line()).substr(1));
        const std::string code(f.Next());
        const unsigned colour = GeoMapColor(StrictInt(f.Next()));
        f.Next();
        const double value = ParseReal(f.Next());
        announced_ = AnnouncedPoints(f.Next());
        kind_ = GeoMapKindOfCode(code);
        const QString codeText = DecodeField(code);
        const int found = FindOrAddLayer(RecodeLayerName(codeText), true, clBlack);
        const unsigned layer = found < 0 ? 0u : unsigned(found);
        current_ = nullptr;
        switch (kind_) {
        case GeoMapObjectKind::Point:
            PointObject(code, codeText, value, layer, colour);
            break;
        case GeoMapObjectKind::Line:
            LineObject(code, codeText, value, layer, colour);
            break;
        case GeoMapObjectKind::Text:
            TextObject(code, value, layer, colour);
            break;
        case GeoMapObjectKind::Other:
            break;
        }
    }

    // The record read last is over: its objects go into the map, with
    // the attributes they gathered, unless it was cut short, when none of
    // it does. A line record holds as many point lines as its object line
    // says; a point or text record at least one.
    void EndRecord()
    {
        const bool line = kind_ == GeoMapObjectKind::Line;
        const bool missing = recordLine_ > 0 && announced_ > 0 && kind_ != GeoMapObjectKind::Other && !recordWild_
                            && (line ? pointLines_ < announced_ : pointLines_ == 0);
        if (recordWild_ && !wildSaid_)
            PassOverLine(wildLine_);
        if (recordCut_ || missing || recordWild_) {
            if (missing)
                ImportEndedEarly(QStringLiteral("w rekordzie z linii %1 brakuje %2 z %3")
                                     .arg(recordLine_)
                                     .arg(announced_ - pointLines_)
                                     .arg(PolishCount(announced_, QStringLiteral("punktu"), QStringLiteral("punktów"),
                                                      QStringLiteral("punktów"))));
            for (T_Node* n : made_)
                delete n;
            made_.clear();
            flushes_.clear();
        }
        for (T_Node* n : made_)
            MapObjects->Add(n);
        made_.clear();
        for (const TFlush& f : flushes_)
            AddAttributes(f.Node, f.X, f.Y, f.Attributes);
        flushes_.clear();
        recordCut_ = false;
        recordWild_ = false;
        wildSaid_ = false;
        recordLine_ = 0;
        kind_ = GeoMapObjectKind::Other;
    }

    // An object of the record being read: it goes into the map when the
    // record ends whole.
    void Keep(T_Node* Node) { made_.push_back(Node); }

    void PointObject(const std::string& code, const QString& codeText, double value, unsigned layer, TColor colour)
    {
        QString number;
        double x = 0, y = 0, h = 0;
        if (!ReadGeoMapPoint(number, x, y, h)) {
            // The object's attributes go with it.
            pending_.clear();
            return;
        }
        x_ = x;
        y_ = y;
        const QString symbolCode = RecodeSymbolCode(codeText);
        auto* symbol = new T_Symbol(number, x, y, ObjectLineAngle(value), h, symbolCode, layer, colour);
        Keep(symbol);
        Keep(new T_Free_Point(number, x, y, h, symbolCode, layer, colour));
        if (code == "1811" || code == "1812") {
            GeoMapAttribute height;
            AppendFixed(height.Value, h, code == "1811" ? 2 : 1);
            height.Placed = true;
            pending_.push_back(std::move(height));
        }
        current_ = symbol;
    }

    void LineObject(const std::string& code, const QString& codeText, double value, unsigned layer, TColor colour)
    {
        const double width = value == 0 ? 1.3 : value * 10;
        const int lineCode = StrictInt(cp1250::encode(RecodeLineCode(codeText)).toStdString());
        auto* line = new T_Line(0, 0, layer, colour, lineCode, width);
        Keep(line);
        building_ = line;
        current_ = line;
        QString number;
        double x = 0, y = 0, h = 0;
        double minx = 0, miny = 0, maxx = 0, maxy = 0;
        bool any = false;
        bool atObjectLine = false;
        while (true) {
            if (!ReadGeoMapPoint(number, x, y, h)) {
                atObjectLine = lines_.PushedBack();
                break;
            }
            line->AddPoint(x, y);
            if (!any) {
                minx = maxx = x;
                miny = maxy = y;
                any = true;
            } else {
                minx = std::min(minx, x);
                maxx = std::max(maxx, x);
                miny = std::min(miny, y);
                maxy = std::max(maxy, y);
            }
            if (!number.isEmpty())
                Keep(new T_Free_Point(number, x, y, h, QString(), layer, colour));
        }
        line->SetExtends();
        x_ = any ? (minx + maxx) / 2 : 0;
        y_ = any ? (miny + maxy) / 2 : 0;
        if ((code == "2284" || code == "2283") && line->Count() > 0) {
            const T_Real_Point p0 = line->GetPoint(0);
            const T_Real_Point p1 = line->Count() > 1 ? line->GetPoint(1) : p0;
            const double angle = std::numbers::pi / 2 - AzimuthOfSegment(p0.X, p0.Y, p1.X, p1.Y);
            Keep(new T_Symbol(QString(), (p0.X + p1.X) / 2, (p0.Y + p1.Y) / 2, angle, 0,
                              QString::fromLatin1(code == "2284" ? "KTOK04" : "KTOK02"), layer, colour));
        }
        building_ = nullptr;
        if (atObjectLine)
            Flush(line, x_, y_);
    }

    void TextObject(const std::string& code, double angle, unsigned layer, TColor colour)
    {
        // The text line first: an object line before it ends the object.
        for (;;) {
            if (!NextLine())
                return;
            if (Line().find(":TX") != std::string::npos)
                break;
            if (Line().size() >= 5 && Line()[0] == '*') {
                Flush(nullptr, 0, 0);
                PushBack();
                return;
            }
            // A point line before the text line: the record has its
            // point, though no text to put there.
            if (!Line().empty() && (Line()[0] == ' ' || Line()[0] == 'P'))
                ++pointLines_;
        }
        const std::string value(Bracketed(Line()));
        if (HasControlCharacters(MazoviaToPolish(value))) {
            // Its point lines are read as those of no object.
            PassOverLine(lines_.Number());
            kind_ = GeoMapObjectKind::Other;
            return;
        }
        QString number;
        double x = 0, y = 0, h = 0;
        if (!ReadGeoMapPoint(number, x, y, h)) {
            EndedAt(nullptr);
            return;
        }
        x_ = x;
        y_ = y;
        const int tenths = StrictInt(std::string_view(code).substr(std::min<std::size_t>(2, code.size()), 3));
        font_.Size = NearestInt(tenths / 10.0 * 4);
        // The object line's angle, unless a direction point follows.
        auto* text = new T_Text(x, y, ObjectLineAngle(angle) * DegreesPerRadian, HideBackgroundOff, font_,
                                MazoviaToPolish(value), layer, colour);
        Keep(text);
        current_ = text;
        double x2 = 0, y2 = 0;
        if (ReadGeoMapPoint(number, x2, y2, h)) {
            text->Angle = 90 - AzimuthOfSegment(x, y, x2, y2) * DegreesPerRadian;
        } else {
            EndedAt(text);
        }
    }

    // A reading that stopped at an object line: the attributes so far go
    // to the node, and the object line is read next.
    void EndedAt(T_Node* node)
    {
        const bool atObject = lines_.PushedBack();
        Flush(node, x_, y_);
        if (atObject)
            PushBack();
    }

    // Reads up to the next point line, gathering attribute and placement
    // lines; false at the end of the file or at an object line (which is
    // then read again by the caller's next NextLine).
    bool ReadGeoMapPoint(QString& Number, double& X, double& Y, double& H)
    {
        for (;;) {
            if (!NextLine())
                return false;
            const std::string_view l(Line());
            if (l.empty())
                continue;
            if (l.size() >= 5) {
                if (l[0] == '*') {
                    PushBack();
                    return false;
                }
                if (l[0] == ':') {
                    Attribute(l);
                    continue;
                }
                if (l[0] == 'L') {
                    Placement(l);
                    continue;
                }
            }
            if (l[0] == ' ') {
                ++pointLines_;
                const std::string_view head = l.substr(0, 12);
                Number = DecodeField(StripBlanks(head));
                TFields f(l.substr(head.size()));
                const std::string_view xs = f.Next(), ys = f.Next();
                X = ParseReal(xs);
                Y = ParseReal(ys);
                H = ParseReal(f.Next());
                if (WildGeoMapPoint(Number, xs, ys, X, Y))
                    continue;
                return true;
            }
            if (l[0] == 'P') {
                ++pointLines_;
                TFields f(l.substr(1));
                f.Next();
                const std::string_view xs = f.Next(), ys = f.Next();
                X = ParseReal(xs);
                Y = ParseReal(ys);
                const std::string_view rest = f.Rest();
                const std::size_t comma = rest.find(',');
                H = ParseReal(rest.substr(0, comma));
                Number.clear();
                if (comma != std::string_view::npos) {
                    TFields n(rest.substr(comma + 1));
                    Number = DecodeField(StripBlanks(n.Next()));
                }
                if (WildGeoMapPoint(Number, xs, ys, X, Y))
                    continue;
                return true;
            }
        }
    }

    // A point of no coordinate system (or written as "nan", "inf"), or a
    // number with control characters: its record is not whole (a line
    // short of a vertex would pass for the line), and is passed over,
    // counted once, when it ends.
    bool WildGeoMapPoint(const QString& Number, std::string_view Xs, std::string_view Ys, double X, double Y)
    {
        if (!WildPoint(X, Y) && !NonFiniteNumber(Xs) && !NonFiniteNumber(Ys) && !HasControlCharacters(Number))
            return false;
        MarkWild(lines_.Number());
        return true;
    }

    void Attribute(std::string_view l)
    {
        GeoMapAttribute a;
        a.Name = DecodeField(l.substr(1, 2));
        a.Value.assign(Bracketed(l));
        if (building_ && a.Name == QLatin1String("A2"))
            building_->Name = DecodeField(a.Value).left(T_Line::NameLength);
        pending_.push_back(std::move(a));
    }

    void Placement(std::string_view l)
    {
        TFields f(l.substr(1));
        const QString name = QStringLiteral("A") + DecodeField(f.Next());
        double v[7];
        for (double& d : v)
            d = ParseReal(f.Next());
        for (GeoMapAttribute& a : pending_) {
            if (a.Name != name)
                continue;
            a.Placed = true;
            a.dX = v[0];
            a.dY = v[1];
            a.Angle = v[2];
            a.LeaderDX = v[5];
            a.LeaderDY = v[6];
            return;
        }
    }

    // The attributes gathered so far go to Node (none: they are dropped)
    // when its record ends whole.
    void Flush(T_Node* Node, double X, double Y)
    {
        if (Node && !pending_.empty())
            flushes_.push_back({Node, X, Y, std::move(pending_)});
        pending_.clear();
    }

    void AddAttributes(T_Node* Node, double X, double Y, const std::vector<GeoMapAttribute>& Attributes)
    {
        for (const GeoMapAttribute& a : Attributes) {
            SetAttribute(Node, a.Name, DecodeField(a.Value), true);
            if (!a.Placed || a.Value.empty())
                continue;
            const double angle = -a.Angle * DegreesPerRadian;
            if (a.Value.find('|') != std::string::npos || a.LeaderDX != 0 || a.LeaderDY != 0) {
                const std::string_view v(a.Value);
                const std::size_t bar = v.find('|');
                QStringList lines{MazoviaToPolish(v.substr(0, bar))};
                if (bar == std::string_view::npos) {
                    lines << QString();
                } else {
                    const std::string_view after = v.substr(bar + 1);
                    lines << MazoviaToPolish(after.substr(0, after.find('|')));
                }
                TFont font = Cfg.SymbolNumberFont;
                font.Underline = true;
                auto* memo = new T_Memo(lines, X + a.dX, Y + a.dY, angle, HideBackgroundOff, font, Node->LayerNumber,
                                        Node->PColor);
                if (a.LeaderDX != 0 || a.LeaderDY != 0) {
                    memo->xo = memo->X + a.LeaderDX;
                    memo->yo = memo->Y + a.LeaderDY;
                }
                MapObjects->Add(memo);
            } else {
                MapObjects->Add(new T_Text(X + a.dX, Y + a.dY, angle, HideBackgroundOff, Cfg.SymbolNumberFont,
                                           MazoviaToPolish(a.Value), Node->LayerNumber, Node->PColor));
            }
        }
    }

    // Attributes waiting for the end of their node's record.
    struct TFlush {
        T_Node* Node;
        double X, Y;
        std::vector<GeoMapAttribute> Attributes;
    };

    TExchangeLines lines_;
    std::vector<GeoMapAttribute> pending_;
    T_Node* current_ = nullptr;
    T_Line* building_ = nullptr;
    double x_ = 0, y_ = 0;
    TFont font_;
    // The record being read: its object line, the kind and point count
    // that line gives, the point lines read so far, whether the file was
    // cut inside it, and what it made.
    long recordLine_ = 0;
    GeoMapObjectKind kind_ = GeoMapObjectKind::Other;
    int announced_ = 0;
    int pointLines_ = 0;
    bool recordCut_ = false;
    // The record is not whole (a wild point, damage): its first such line;
    // whether a zeroed block's message counts it already.
    bool recordWild_ = false;
    bool afterLayerAttribute_ = false; // the line read last is ":A6[…]"
    long wildLine_ = 0;
    bool wildSaid_ = false;
    // A stretch of damaged lines being passed over: its first line (the
    // object line of the record it broke into) and its last, and whether
    // a zeroed block is in it.
    bool lost_ = false;
    long damageFirst_ = 0, damageLast_ = 0;
    bool damageZeroed_ = false;
    std::vector<T_Node*> made_;
    std::vector<TFlush> flushes_;
};

} // namespace

unsigned GeoMapColor(int Number)
{
    switch (Number) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: return 0;
    case 8: return 0x008000;
    case 9: return 0x0000FF;
    case 10: return 0xFF0000;
    case 11: return 0x00FFFF;
    case 12: return 0x800080;
    case 13: return 0x0091FF;
    case 14: return 0x4A88BF;
    case 15: case 16: return 0x003380;
    default: return unsigned(Number);
    }
}

namespace {

// The DOS Polish letters of shown values, both ways (reading knows two
// signs more, below).
struct TMazoviaLetter {
    unsigned char Byte;
    char16_t Letter;
};
constexpr TMazoviaLetter MazoviaLetters[] = {
    {134, u'ą'}, {141, u'ć'}, {143, u'Ą'}, {144, u'Ę'}, {145, u'ę'}, {146, u'ł'}, {149, u'Ć'}, {152, u'Ś'},
    {156, u'Ł'}, {158, u'ś'}, {160, u'Ź'}, {161, u'Ż'}, {162, u'ó'}, {163, u'Ó'}, {164, u'ń'}, {165, u'Ń'},
    {166, u'ź'}, {167, u'ż'},
};

} // namespace

std::string PolishToMazovia(const QString& Text)
{
    std::string out;
    out.reserve(std::size_t(Text.size()));
    for (const QChar c : Text) {
        const TMazoviaLetter* letter = nullptr;
        for (const TMazoviaLetter& m : MazoviaLetters)
            if (m.Letter == c.unicode())
                letter = &m;
        if (letter) {
            out += char(letter->Byte);
        } else {
            const QByteArray b = cp1250::encode(QString(c));
            out.append(b.constData(), std::size_t(b.size()));
        }
    }
    return out;
}

QString MazoviaToPolish(std::string_view Bytes)
{
    QString out;
    out.reserve(qsizetype(Bytes.size()));
    for (const char c : Bytes) {
        const auto b = static_cast<unsigned char>(c);
        const TMazoviaLetter* letter = nullptr;
        for (const TMazoviaLetter& m : MazoviaLetters)
            if (m.Byte == b)
                letter = &m;
        if (letter)
            out += QChar(letter->Letter);
        else if (b == 155) // the currency sign, read as its letters
            out += QStringLiteral("zł");
        else if (b == 168)
            out += QLatin1Char('&');
        else
            out += cp1250::toUnicode(b);
    }
    return out;
}

bool ReadGeoMap(TTextFile& F)
{
    TUndoStep undo;
    TAttributeIndexScope attributes;
    try {
        TGeoMapImport(F).Run();
    } catch (const TGeoMapNoInteger& e) {
        ShowError(QStringLiteral("„%1” w pliku %2 nie jest prawidłową liczbą całkowitą").arg(e.Text, ImportFileName()));
        return false;
    }
    if (F.LineTooLong()) {
        ShowError(QStringLiteral("Zbyt długa linia w pliku GEO-MAP %1: dalsza część pliku nie została wczytana")
                      .arg(ImportFileName()));
        return false;
    }
    return true;
}

bool ImportGeoMap(const QString& FileName)
{
    return ReadExchangeFile(FileName, ReadGeoMap, TReadResult::Objects);
}
