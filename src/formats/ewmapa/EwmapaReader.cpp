#include "formats/ewmapa/EwmapaReader.h"

#include "document/io/ExchangeFile.h"
#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/LineWidths.h"
#include "document/io/TextFile.h"
#include "document/objects/Tarc.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "document/render/View.h"
#include "formats/core/NearestInt.h"
#include "formats/core/DecodeField.h"
#include "formats/ewmapa/EwmapaFields.h"
#include "formats/ewmapa/EwmapaModel.h"
#include "formats/recode/RecodeTable.h"
#include "platform/Cp1250.h"
#include "platform/PolishCount.h"
#include "platform/UserPrompt.h"

#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

namespace {

constexpr TColor EwmapaChangedColor = 255; // red

// A number that did not convert: the import ends at its record.
struct TBadNumber {
    std::string field;
};
// A number that is not finite, or one that damage reached (control
// characters in it): its record is passed over.
struct TWildNumber {};

// The import's layer look-up: EwmapaLayerNumber's rule, answered from a
// table of the names and sub-layers (built once, grown with every layer the
// import adds) instead of a pass over the layers per question.
class TEwmapaLayers {
public:
    TEwmapaLayers()
    {
        if (!MapLayers)
            return;
        for (const T_Layer* layer : *MapLayers) {
            known_.emplace(Key{layer->Name.toUpper(), layer->SubLayer}, layer->Number);
            highest_ = std::max(highest_, layer->Number);
        }
    }
    unsigned Number(const QString& Name, int SubLayer)
    {
        if (Name == QLatin1String("0") || !MapLayers)
            return 0;
        const Key key{Name.toUpper(), unsigned(SubLayer)};
        auto it = known_.find(key);
        if (it != known_.end())
            return it->second;
        if (highest_ >= unsigned(INT_MAX))
            return 0;
        const unsigned n = EwmapaLayerNumber(Name, SubLayer);
        known_.emplace(key, n);
        highest_ = std::max(highest_, n);
        return n;
    }

private:
    struct Key {
        QString name;
        unsigned sub;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const { return qHash(k.name) ^ (std::size_t(k.sub) * 0x9E3779B9u); }
    };
    std::unordered_map<Key, unsigned, KeyHash> known_;
    unsigned highest_ = 0;
};

// How the layer definitions ended: at "****", at the end of the file, or
// at a damaged line (control bytes, a zeroed block), which may have taken
// "****" and the drawing's first lines with it.
enum class TDefinitionsEnd { Drawing, End, Damaged };

// Reads the layer definitions up to where they end; Lines counts the lines
// read, Damaged is the damaged line. The line the file was cut in is not
// read.
TDefinitionsEnd ReadLayerDefinitions(TTextFile& F, TEwmapaLayers& Layers, long& Lines, std::string& Damaged);

// A line of the layer definitions ("Kolor=000000"): every key of them
// begins with a letter, every record of the drawing with a number and every
// group header with its layer name, without "=".
bool DefinitionLine(std::string_view L)
{
    const std::size_t eq = L.find('=');
    return !L.empty() && ((L[0] >= 'A' && L[0] <= 'Z') || (L[0] >= 'a' && L[0] <= 'z')) && eq != std::string_view::npos
           && L.substr(0, eq).find('"') == std::string_view::npos;
}

class TEwmapaImport {
public:
    explicit TEwmapaImport(TTextFile& F)
        : F_(F)
        , font_(Cfg.SymbolNumberFont)
    {
    }

    void Run()
    {
        RunLines();
        EndZeroed();
    }

private:
    void RunLines()
    {
        bool pending = false;
        while (pending || NextLine()) {
            pending = false;
            if (line_.empty())
                continue;
            if (ContainsType2(line_))
                type2_ = true;
            if (zeroedLine_ > 0 && line_ == EwmapaGroupStart) {
                // "**" opens a group, or sits inside a layer definition
                // whose "***" the block took: the line after it tells.
                if (NextLine()) {
                    if (DefinitionLine(line_)) {
                        defsAfterZeroed_ += 2;
                        lastAfterZeroed_ = lineNo_;
                        continue;
                    }
                    PushBack();
                    line_.assign(EwmapaGroupStart);
                }
            }
            if (line_ == EwmapaLayerStart || line_ == EwmapaGroupStart || line_ == EwmapaDrawingStart) {
                EndZeroed(line_ != EwmapaGroupStart);
                structureSeen_ = true;
            }
            if (line_ == EwmapaLayerStart) {
                if (!Definitions())
                    return;
                if (zeroedLine_ > 0)
                    continue;
            }
            if (line_ == EwmapaGroupStart || line_ == EwmapaDrawingStart) {
                try {
                    if (!Headers())
                        return;
                } catch (const TWildNumber&) {
                    // A group of no known code: its records are passed
                    // over, each counted.
                    PassOverLine(lineNo_);
                    known_ = false;
                    damagedGroup_ = true;
                    continue;
                }
            }
            if (ZeroedBlockIn(line_)) {
                // The block may have swallowed whole records, and a group's
                // header among them: the records after it up to the next
                // header may be another group's (another layer, another
                // kind), so they are passed over with it.
                EndZeroed();
                StartZeroed(true, false);
                continue;
            }
            if (zeroedLine_ > 0) {
                if (DefinitionLine(line_))
                    ++defsAfterZeroed_;
                else
                    ++afterZeroed_;
                lastAfterZeroed_ = lineNo_;
                continue;
            }
            try {
                Record();
            } catch (const TWildNumber&) {
                PassOverLine(lineNo_);
            }
        }
    }

    // The layer definitions after "***", read or passed over as the user
    // answered (asked once a file); false when the file ends in them. A
    // damaged line in them leaves the import passing lines over up to the
    // next definition or group, as after a zeroed block.
    bool Definitions()
    {
        if (!readDefinitions_)
            readDefinitions_ = Prompt().AskYesNo(QStringLiteral("Czy odczytywać także definicje warstw?"));
        TDefinitionsEnd end = TDefinitionsEnd::End;
        if (*readDefinitions_) {
            std::string damaged;
            end = ReadLayerDefinitions(F_, layerTable_, lineNo_, damaged);
            if (end == TDefinitionsEnd::Damaged)
                line_ = std::move(damaged);
        } else {
            while (NextLine()) {
                if (line_ == EwmapaDrawingStart) {
                    end = TDefinitionsEnd::Drawing;
                    break;
                }
                if (DamagedLine(line_)) {
                    end = TDefinitionsEnd::Damaged;
                    break;
                }
            }
        }
        switch (end) {
        case TDefinitionsEnd::Drawing:
            line_.assign(EwmapaDrawingStart);
            return true;
        case TDefinitionsEnd::Damaged:
            StartZeroed(ZeroedBlockIn(line_), true);
            return true;
        case TDefinitionsEnd::End:
            break;
        }
        // The drawing follows its layers: a file that ends first has lost
        // it.
        ImportEndedEarly(QStringLiteral("kończy się przed sekcją rysunku „****”"));
        return false;
    }

    // The current line is damaged: it and the lines after it up to the
    // next header or definition are passed over. Damage before anything of
    // the file's shape may have taken its first line, "mtTypExportu=2".
    void StartZeroed(bool Zeroed, bool InDefinitions)
    {
        zeroedLine_ = lineNo_;
        zeroedReally_ = Zeroed;
        zeroedInDefinitions_ = InDefinitions;
        if (!structureSeen_ && !type2_ && headLost_ == 0)
            headLost_ = lineNo_;
    }

    // A damaged line and the lines after it up to the next header (or the
    // end) are said as one place: how many records the block took cannot
    // be told, so the count is "at least". Layer definitions it reached
    // are not read (their settings could go to another layer). Damage that
    // ends at "***" or "****" (AtDefinitions) took no record: records lie
    // after every definition.
    void EndZeroed(bool AtDefinitions = false)
    {
        if (zeroedLine_ == 0)
            return;
        QString place = QStringLiteral("linia %1 jest %2")
                            .arg(zeroedLine_)
                            .arg(zeroedReally_ ? QStringLiteral("wyzerowana") : QStringLiteral("uszkodzona"));
        if (lastAfterZeroed_ > 0)
            place += QStringLiteral(", pominięto też %1 za nią (%2)")
                         .arg(lastAfterZeroed_ == zeroedLine_ + 1
                                  ? QStringLiteral("linię %1").arg(lastAfterZeroed_)
                                  : QStringLiteral("linie %1–%2").arg(zeroedLine_ + 1).arg(lastAfterZeroed_))
                         .arg(afterZeroed_ > 0 ? QStringLiteral("do nagłówka następnej grupy: mogą należeć do innej")
                                               : QStringLiteral("reszta definicji warstwy"));
        const long objects = afterZeroed_ + (AtDefinitions ? 0 : 1);
        QStringList lost;
        // Definitions the user chose not to read are no loss.
        if ((zeroedInDefinitions_ || defsAfterZeroed_ > 0) && readDefinitions_.value_or(true))
            lost << QStringLiteral("co najmniej 1 definicję warstwy");
        if (objects > 0)
            lost << QStringLiteral("co najmniej ")
                        + PolishCount(objects, QStringLiteral("obiekt"), QStringLiteral("obiekty"),
                                      QStringLiteral("obiektów"));
        if (!lost.isEmpty())
            place += QStringLiteral(", utracono ") + lost.join(QStringLiteral(" i "));
        ImportDamaged(place);
        zeroedLine_ = 0;
        afterZeroed_ = 0;
        defsAfterZeroed_ = 0;
        lastAfterZeroed_ = 0;
    }

    // The next line; false at the end of the file and at the line the file
    // was cut in: a record cut short is no record.
    bool NextLine()
    {
        if (pushed_) {
            pushed_ = false;
            line_.swap(pushedLine_);
            ++lineNo_;
            return true;
        }
        std::string_view raw;
        if (!F_.ReadRawLine(raw))
            return false;
        ++lineNo_;
        if (LineCutAtEnd(F_, raw)) {
            ImportEndedEarly(BrokenOffAt(lineNo_));
            return false;
        }
        line_.assign(raw);
        return true;
    }

    // The current line is read again by the next NextLine.
    void PushBack()
    {
        pushedLine_.swap(line_);
        pushed_ = true;
        --lineNo_;
    }

    static bool ContainsType2(const std::string& L)
    {
        static constexpr std::string_view key = "MTTYPEXPORTU=2";
        if (L.size() < key.size())
            return false;
        for (std::size_t i = 0; i + key.size() <= L.size(); ++i) {
            std::size_t k = 0;
            while (k < key.size()) {
                char c = L[i + k];
                if (c >= 'a' && c <= 'z')
                    c = char(c - 'a' + 'A');
                if (c != key[k])
                    break;
                ++k;
            }
            if (k == key.size())
                return true;
        }
        return false;
    }

    // Header lines after "**" or "****"; false at the end of the file.
    bool Headers()
    {
        while (line_ == EwmapaGroupStart || line_ == EwmapaDrawingStart) {
            if (!NextLine())
                return false;
            if (line_ == EwmapaGroupStart && !NextLine())
                return false;
            if (ZeroedBlockIn(line_)) {
                // The block took the header and what came after it: read
                // on as after any zeroed line.
                known_ = false;
                return true;
            }
            // A damaged name or code: no group to put the records in.
            if (DamagedLine(line_))
                throw TWildNumber{};
            TEwmapaFields h(line_);
            const std::string_view first = h.Next();
            const std::string_view second = h.Next();
            long long code = 0;
            if (EwmapaToInt(second, code)) {
                layerName_ = RecodeLayerName(DecodeField(first));
                shifted_ = false;
            } else {
                layerName_ = RecodeLayerName(DecodeField(second));
                code = Int(h.Next());
                shifted_ = true;
            }
            groupCode_ = code >= INT_MIN && code <= INT_MAX ? int(code) : 0;
            known_ = EwmapaGroupOf(groupCode_, group_);
            damagedGroup_ = false;
            if (known_ && group_.Flag && headLost_ > 0 && !type2_) {
                // Only an export of type 2 writes groups whose records
                // begin with a change flag, and it writes its mark first.
                type2_ = true;
                ImportDamaged(QStringLiteral("znacznik „mtTypExportu=2” mógł być w linii %1: grupy ze znacznikiem "
                                             "zmiany (od linii %2) wczytano tak jak po nim, zmienione obiekty na czerwono")
                                  .arg(headLost_)
                                  .arg(lineNo_));
            }
            layers_.clear();
            if (!NextLine())
                return false;
        }
        return true;
    }

    // An integer of the runtime's size.
    int Int(std::string_view S) const
    {
        long long v = 0;
        if (!EwmapaToInt(S, v) || v < INT_MIN || v > INT_MAX) {
            if (HasControlBytes(S))
                throw TWildNumber{};
            throw TBadNumber{std::string(S)};
        }
        return int(v);
    }
    double Real(std::string_view S) const
    {
        double v = 0;
        if (!EwmapaToReal(S, v) && (NonFiniteNumber(S) || HasControlBytes(S)))
            throw TWildNumber{};
        if (!EwmapaToReal(S, v))
            throw TBadNumber{std::string(S)};
        return v;
    }

    // The layer of the current header for a sub-layer, and its colour.
    std::pair<unsigned, TColor> Layer(int Sub)
    {
        auto it = layers_.find(Sub);
        if (it != layers_.end())
            return it->second;
        const unsigned n = layerTable_.Number(layerName_, Sub);
        const T_Layer* l = LayerByNumber(n);
        const std::pair<unsigned, TColor> found{n, l ? l->Color : clBlack};
        layers_.emplace(Sub, found);
        return found;
    }

    void Record()
    {
        if (!line_.empty() && damagedGroup_)
            throw TWildNumber{};
        // A control byte anywhere in a record is damage: in a field that
        // reads as another (a flag, a quote), it would change the record
        // without a word. The DOS end-of-file byte alone ends the file.
        if (DamagedLine(line_))
            throw TWildNumber{};
        if (line_.empty() || !known_)
            return;
        std::string_view l(line_);
        if (shifted_) {
            const std::size_t blank = l.find(' ');
            l = blank == std::string_view::npos ? std::string_view() : l.substr(blank + 1);
            if (l.size() > 256)
                l = l.substr(0, 256);
            if (l.empty())
                return;
        }
        TEwmapaFields f(l);
        bool changed = false;
        if (group_.Flag)
            changed = f.Next() == "0";
        const int sub = group_.SubLayer ? Int(f.Next()) : 0;
        const bool red = changed && type2_;
        if (group_.Lines)
            LineRecord(f, sub, red);
        else
            TextRecord(f, sub, red);
    }

    int LineCodeOf(std::string_view Field, bool& Ok) const
    {
        long long v = 0;
        if (LineList().Entries().isEmpty()) {
            Ok = EwmapaToInt(Field, v) && v >= INT_MIN && v <= INT_MAX;
        } else {
            bool ok = false;
            v = RecodeLineCode(DecodeField(Field)).trimmed().toInt(&ok);
            Ok = ok;
        }
        return Ok ? int(v) : 0;
    }

    void LineRecord(TEwmapaFields& f, int Sub, bool Red)
    {
        const int t = Int(f.Next());
        auto [layer, color] = Layer(Sub);
        if (Red)
            color = EwmapaChangedColor;
        const double x1 = Real(f.Next());
        const double y1 = Real(f.Next());
        if (group_.Z)
            Real(f.Next());
        const double x2 = Real(f.Next());
        double y2 = 0;
        if ((t & 3) != 2)
            y2 = Real(f.Next());
        if (group_.Z)
            f.Next(); // its conversion does not matter
        const std::string_view a = f.Next();
        const std::string_view b = f.Next();
        // Ends (or a centre and radius) of no coordinate system: no line.
        if (WildPoint(x1, y1) || WildPoint(x2, y2) || ((t & 3) == 1 && WildCoordinate(Real(a)))) {
            PassOverLine(lineNo_);
            return;
        }
        const double width = (t & 8) ? 5.0 : 1.3;
        bool ok = false;
        int code = LineCodeOf((t & 3) == 1 ? b : a, ok);
        if (!ok)
            code = (t & 0xF0) / 16;
        if ((t & 3) == 1) {
            // The arc runs through both ends of its record. Its centre lies
            // |r| from each, on the side the sign of r gives: a negative
            // radius mirrors the centre of the positive one across the
            // chord. A radius shorter than half the chord gives the half
            // circle over it.
            const double half = PointDistance(x1, y1, x2, y2) / 2;
            const double r = std::max(std::fabs(Real(a)), half);
            double xc = (x1 + x2) / 2, yc = (y1 + y2) / 2;
            double px = 0, py = 0;
            if (r > half && LinearIntersection(px, py, x1, y1, r, x2, y2, r)) {
                xc = Real(a) < 0 ? x1 + x2 - px : px;
                yc = Real(a) < 0 ? y1 + y2 - py : py;
            }
            T_Arc arc(xc - r, yc - r, xc + r, yc + r, x1, y1, x2, y2, width, EwmapaLineCode(code), layer, color);
            MapObjects->Add(arc.ToLine());
        } else if ((t & 3) == 2) {
            const double r = x2;
            T_Arc arc(x1 - r, y1 - r, x1 + r, y1 + r, 0, 0, 0, 0, width, EwmapaLineCode(code), layer, color);
            MapObjects->Add(arc.ToLine());
        } else {
            const std::string_view c = f.Next();
            int lineCode = LineCodeOf(c, ok);
            if (!ok)
                lineCode = EwmapaLineCode(code);
            auto* line = new T_Line(0, 0, layer, color, lineCode, width);
            // The origin is (0, 0): the vertices are the record's points.
            line->SetVertices({T_Line_Point(x1, y1), T_Line_Point(x2, y2)});
            line->SetExtends();
            MapObjects->Add(line);
        }
    }

    void TextRecord(TEwmapaFields& f, int Sub, bool Red)
    {
        const double x = Real(f.Next());
        auto [layer, color] = Layer(Sub);
        if (Red)
            color = EwmapaChangedColor;
        const double y = Real(f.Next());
        const double h = Real(f.Next());
        double a = Real(f.Next());
        if (a > 180)
            a -= 360;
        const int flags = Int(f.Next());
        double xo = NoLeader, yo = NoLeader;
        if (flags & 32) {
            xo = Real(f.Next());
            yo = Real(f.Next());
        }
        std::string_view rest = f.Rest();
        const std::size_t q1 = rest.find('"');
        std::string_view raw;
        if (q1 != std::string_view::npos) {
            rest.remove_prefix(q1 + 1);
            raw = rest.substr(0, rest.find('"'));
        }
        if (raw.empty())
            return;
        const QString value = DecodeField(raw);
        if (WildPoint(x, y) || (xo != NoLeader && WildPoint(xo, yo)) || HasControlCharacters(value)) {
            PassOverLine(lineNo_);
            return;
        }
        if (value.front() == EwmapaSymbolMark) {
            auto* symbol = new T_Symbol(QString(), x, y, -a / 57.29577951308, 0, RecodeSymbolCode(value.mid(1)),
                                        layer, color);
            MapObjects->Add(symbol);
            return;
        }
        const int j = flags % 16;
        const int vert = (j >= 1 && j <= 3) ? 2 : (j >= 4 && j <= 6) ? 1 : 0;
        const int horiz = (j == 2 || j == 5 || j == 8) ? 1 : (j == 3 || j == 6 || j == 9) ? 2 : 0;
        font_.Size = NearestInt(4 * h);
        font_.Underline = (flags & 16) != 0;
        const bool hidden = value.front() == EwmapaHiddenMark;
        T_Node* made = nullptr;
        if (!value.contains(QLatin1Char('|')) && xo == NoLeader) {
            auto* text = new T_Text(x, y, -a, HideBackgroundOff, font_, value, layer, color);
            text->HorizJust = std::int8_t(horiz);
            text->VertJust = std::int8_t(vert);
            text->xo = xo;
            text->yo = yo;
            made = text;
        } else {
            QStringList lines;
            if (flags & 64)
                lines << QString();
            const QStringList parts = value.split(QLatin1Char('|'));
            for (const QString& p : parts) {
                if (p.isEmpty())
                    break;
                lines << p;
            }
            const double hm = h / 1000 * MapViewport->Scale;
            const double firstLength = parts.isEmpty() ? 0 : double(parts.front().size());
            double mx = x, my = y;
            if (vert == 1)
                mx += hm;
            else if (vert == 2)
                mx += 2 * hm;
            if (horiz == 1)
                my -= firstLength * hm / 4;
            else if (horiz == 2)
                my -= firstLength * hm / 2;
            auto* memo = new T_Memo(lines, mx, my, -a, HideBackgroundOff, font_, layer, color);
            memo->HorizJust = horiz;
            memo->xo = xo;
            memo->yo = yo;
            made = memo;
        }
        if (hidden)
            delete made;
        else
            MapObjects->Add(made);
    }

    TTextFile& F_;
    std::string line_;
    long lineNo_ = 0;
    TFont font_;
    QString layerName_;
    int groupCode_ = 0;
    bool known_ = false;
    bool damagedGroup_ = false; // the group's header was damaged
    TEwmapaGroup group_;
    bool shifted_ = false;
    bool type2_ = false;
    std::map<int, std::pair<unsigned, TColor>> layers_; // sub-layer to layer under the current header
    TEwmapaLayers layerTable_;
    // The last damaged line, while the lines after it are passed over (0:
    // none); whether it holds a zeroed block and lies in the layer
    // definitions; how many records and definition lines came after it,
    // and the last of them.
    long zeroedLine_ = 0;
    bool zeroedReally_ = false;
    bool zeroedInDefinitions_ = false;
    long afterZeroed_ = 0;
    long defsAfterZeroed_ = 0;
    long lastAfterZeroed_ = 0;
    // Whether a marker or header was read yet; the damaged line that came
    // first (0: none), which may have held "mtTypExportu=2".
    bool structureSeen_ = false;
    long headLost_ = 0;
    std::optional<bool> readDefinitions_; // the user's answer, asked once
    bool pushed_ = false;
    std::string pushedLine_;

public:
    long LineNumber() const { return lineNo_; }
};

} // namespace

unsigned EwmapaLayerNumber(const QString& Name, int SubLayer)
{
    if (Name == QLatin1String("0") || !MapLayers)
        return 0;
    const QString upper = Name.toUpper();
    const unsigned sub = unsigned(SubLayer);
    unsigned highest = 0;
    for (const T_Layer* layer : *MapLayers) {
        if (layer->SubLayer == sub && layer->Name.toUpper() == upper)
            return layer->Number;
        highest = std::max(highest, layer->Number);
    }
    // No number is left past the highest that fits: layer 0 takes the rest.
    if (highest >= unsigned(INT_MAX))
        return 0;
    MapLayers->Add(new T_Layer(highest + 1, upper, clBlack, 0, 1.3, sub, false));
    return highest + 1;
}

bool ReadEwmapaLayerDefinitions(TTextFile& F)
{
    TEwmapaLayers layers;
    long lines = 0;
    std::string damaged;
    return ReadLayerDefinitions(F, layers, lines, damaged) == TDefinitionsEnd::Drawing;
}

namespace {

TDefinitionsEnd ReadLayerDefinitions(TTextFile& F, TEwmapaLayers& Layers, long& Lines, std::string& Damaged)
{
    unsigned current = 0;
    QString name;
    std::string_view raw;
    while (F.ReadRawLine(raw)) {
        ++Lines;
        if (LineCutAtEnd(F, raw)) {
            ImportEndedEarly(BrokenOffAt(Lines));
            return TDefinitionsEnd::End;
        }
        if (raw == EwmapaDrawingStart)
            return TDefinitionsEnd::Drawing;
        if (DamagedLine(raw)) {
            Damaged.assign(raw);
            return TDefinitionsEnd::Damaged;
        }
        const QString l = DecodeField(raw);
        T_Layer* layer = LayerByNumber(current);
        if (l.contains(QLatin1String("Nazwa warstwy="))) {
            name = ValueAfterEquals(l);
        } else if (l.contains(QLatin1String("Numer podwarstwy="))) {
            bool ok = false;
            const int n = ValueAfterEquals(l).trimmed().toInt(&ok);
            if (ok) {
                name = RecodeLayerName(name);
                current = Layers.Number(name, n);
            }
        } else if (l.contains(QLatin1String("Kolor="))) {
            bool ok = false;
            const uint c = ValueAfterEquals(l).trimmed().toUInt(&ok, 16);
            if (ok && layer)
                layer->Color = c;
        } else if (l.contains(QStringLiteral("Grubość="))) {
            double w = 0;
            if (EwmapaToReal(cp1250::encode(ValueAfterEquals(StripSpacesAndTabs(l))).toStdString(), w) && layer)
                layer->Width = LineWidths[std::size_t(LineWidthIndex(w * 10))];
        } else if (l.contains(QLatin1String("Typ linii="))) {
            bool ok = false;
            const int n = ValueAfterEquals(l).trimmed().toInt(&ok);
            int code = 0;
            if (ok)
                code = RecodeLineCode(QString::number(n)).trimmed().toInt(&ok);
            if (layer)
                layer->LineCode = ok ? EwmapaLineCode(code) : 0;
        }
    }
    return TDefinitionsEnd::End;
}

} // namespace

bool ReadEwmapa(TTextFile& F)
{
    TUndoStep undo;
    TEwmapaImport import(F);
    try {
        import.Run();
    } catch (const TBadNumber& bad) {
        ShowError(QStringLiteral("Błędna liczba [%1] w linii %2 pliku EWMAPA %3: dalsza część pliku nie została wczytana")
                      .arg(QuotedField(bad.field))
                      .arg(import.LineNumber())
                      .arg(ImportFileName()));
        return false;
    }
    if (F.LineTooLong()) {
        ShowError(QStringLiteral("Zbyt długa linia w pliku EWMAPA %1: dalsza część pliku nie została wczytana")
                      .arg(ImportFileName()));
        return false;
    }
    return true;
}

bool ImportEwmapa(const QString& FileName)
{
    return ReadExchangeFile(FileName, ReadEwmapa, TReadResult::ObjectsOrLayers);
}
