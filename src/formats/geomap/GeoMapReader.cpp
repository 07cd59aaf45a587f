#include "formats/geomap/GeoMapReader.h"

#include "document/Geometry.h"
#include "document/io/ExchangeFile.h"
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
#include "formats/core/DecodeField.h"
#include "formats/geomap/GeoMapModel.h"
#include "formats/recode/RecodeTable.h"
#include "platform/Cp1250.h"
#include "platform/HeapPages.h"
#include "platform/UserPrompt.h"

#include <algorithm>
#include <charconv>
#include <climits>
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
        throw TGeoMapNoInteger{DecodeField(S)};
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

int NearestInt(double V)
{
    const double r = std::nearbyint(V);
    if (!(r > INT_MIN && r < INT_MAX))
        return 0;
    return int(r);
}

class TGeoMapImport {
public:
    explicit TGeoMapImport(TTextFile& F) : F_(F) { font_ = Cfg.SymbolNumberFont; }

    void Run()
    {
        // Hundreds of thousands of objects: the heap grows in large pages.
        THugeHeapScope heap;
        for (long long lines = 0;; ++lines) {
            if (lines % 4096 == 0)
                heap.Grew();
            if (current_ && !back_)
                Flush(current_, x_, y_);
            const bool again = back_;
            if (!NextLine())
                break;
            if (!again)
                pending_.clear();
            if (line_.size() >= 5 && line_[0] == '*')
                Object();
        }
        Flush(current_, x_, y_);
    }

private:
    bool NextLine()
    {
        if (back_) {
            back_ = false;
            return true;
        }
        std::string_view raw;
        if (!F_.ReadRawLine(raw))
            return false;
        line_.assign(raw);
        return true;
    }
    // The current line is read again by the next NextLine.
    void PushBack() { back_ = true; }

    void Object()
    {
        pending_.clear();
        TFields f(std::string_view(line_).substr(1));
        const std::string code(f.Next());
        const unsigned colour = GeoMapColor(StrictInt(f.Next()));
        f.Next();
        const double value = ParseReal(f.Next());
        const QString codeText = DecodeField(code);
        const int found = FindOrAddLayer(RecodeLayerName(codeText), true, clBlack);
        const unsigned layer = found < 0 ? 0u : unsigned(found);
        current_ = nullptr;
        switch (GeoMapKindOfCode(code)) {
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
        MapObjects->Add(symbol);
        MapObjects->Add(new T_Free_Point(number, x, y, h, symbolCode, layer, colour));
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
        MapObjects->Add(line);
        building_ = line;
        current_ = line;
        QString number;
        double x = 0, y = 0, h = 0;
        double minx = 0, miny = 0, maxx = 0, maxy = 0;
        bool any = false;
        bool atObjectLine = false;
        while (true) {
            if (!ReadGeoMapPoint(number, x, y, h)) {
                atObjectLine = back_;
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
                MapObjects->Add(new T_Free_Point(number, x, y, h, QString(), layer, colour));
        }
        line->SetExtends();
        T_Object_List::Reshaped(*line);
        x_ = any ? (minx + maxx) / 2 : 0;
        y_ = any ? (miny + maxy) / 2 : 0;
        if ((code == "2284" || code == "2283") && line->Count() > 0) {
            const T_Real_Point p0 = line->GetPoint(0);
            const T_Real_Point p1 = line->Count() > 1 ? line->GetPoint(1) : p0;
            const double angle = std::numbers::pi / 2 - AzimuthOfSegment(p0.X, p0.Y, p1.X, p1.Y);
            MapObjects->Add(new T_Symbol(QString(), (p0.X + p1.X) / 2, (p0.Y + p1.Y) / 2, angle, 0,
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
            if (line_.find(":TX") != std::string::npos)
                break;
            if (line_.size() >= 5 && line_[0] == '*') {
                Flush(nullptr, 0, 0);
                PushBack();
                return;
            }
        }
        const std::string value(Bracketed(line_));
        if (HasControlCharacters(MazoviaToPolish(value))) {
            // Its point lines are read as those of no object.
            PassOverLine();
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
        MapObjects->Add(text);
        current_ = text;
        double x2 = 0, y2 = 0;
        if (ReadGeoMapPoint(number, x2, y2, h)) {
            text->Angle = 90 - AzimuthOfSegment(x, y, x2, y2) * DegreesPerRadian;
            T_Object_List::Reshaped(*text);
        } else {
            EndedAt(text);
        }
    }

    // A reading that stopped at an object line: the attributes so far go
    // to the node, and the object line is read next.
    void EndedAt(T_Node* node)
    {
        const bool atObject = back_;
        Flush(node, x_, y_);
        if (atObject)
            back_ = true;
    }

    // Reads up to the next point line, gathering attribute and placement
    // lines; false at the end of the file or at an object line (which is
    // then read again by the caller's next NextLine).
    bool ReadGeoMapPoint(QString& Number, double& X, double& Y, double& H)
    {
        for (;;) {
            if (!NextLine())
                return false;
            const std::string_view l(line_);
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
    // number with control characters: its line is passed over (counted)
    // and the next read.
    static bool WildGeoMapPoint(const QString& Number, std::string_view Xs, std::string_view Ys, double X, double Y)
    {
        if (!WildPoint(X, Y) && !NonFiniteNumber(Xs) && !NonFiniteNumber(Ys) && !HasControlCharacters(Number))
            return false;
        PassOverLine();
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

    void Flush(T_Node* Node, double X, double Y)
    {
        for (const GeoMapAttribute& a : pending_) {
            SetAttribute(Node, a.Name, DecodeField(a.Value), true);
            if (!a.Placed || a.Value.empty() || !Node)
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
        pending_.clear();
    }

    TTextFile& F_;
    std::string line_;
    bool back_ = false;
    std::vector<GeoMapAttribute> pending_;
    T_Node* current_ = nullptr;
    T_Line* building_ = nullptr;
    double x_ = 0, y_ = 0;
    TFont font_;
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
