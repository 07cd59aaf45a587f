#include "formats/tango/TangoReader.h"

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
#include "document/render/View.h"
#include "formats/attributes/Attributes.h"
#include "formats/core/DecodeField.h"
#include "formats/core/NearestInt.h"
#include "formats/core/ZeroRun.h"
#include "formats/tango/TangoModel.h"
#include "formats/recode/RecodeTable.h"
#include "platform/UserPrompt.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The comma-separated fields of a line.
class TCommaFields {
public:
    explicit TCommaFields(std::string_view S) : s_(S) {}
    std::string_view Next()
    {
        if (pos_ > s_.size())
            return {};
        const std::size_t comma = s_.find(',', pos_);
        const std::size_t end = comma == std::string_view::npos ? s_.size() : comma;
        const std::string_view f = s_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return f;
    }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
};

// A symbol's angle in radians from its "A" record's grads: the export
// writes 400 grads less the symbol's angle, so the import takes it back;
// 0, the angle of a record without a turn (a free point's), stays 0.
double SymbolAngleOfGrads(double Grads)
{
    return Grads == 0 ? 0.0 : (400 - Grads) / TangoGradsPerRadian;
}

struct TTangoTooLong {};

class TTangoImport {
public:
    explicit TTangoImport(TTextFile& F) : lines_(F) { font_ = Cfg.SymbolNumberFont; }

    // False when the file has no "[OPCJE]" or "[OBIEKTY]". A zeroed block
    // after "[OPCJE]" (or one the file begins with) may have taken
    // "[OBIEKTY]" with it: the objects are read from the line it left,
    // which is passed over and counted with what it may have held.
    bool Options()
    {
        bool options = false;
        while (NextLine()) {
            if (ZeroedBlockIn(Line()) && (options || lines_.Number() == 1)) {
                sectionLost_ = true;
                PushBack();
                return true;
            }
            if (!options) {
                options = Line().find("[OPCJE]") != std::string::npos;
                continue;
            }
            if (Line().find("[OBIEKTY]") != std::string::npos)
                return true;
            const std::size_t eq = Line().find('=');
            if (eq != std::string::npos && std::string_view(Line()).substr(0, eq) == "Skala") {
                std::string_view rest = std::string_view(Line()).substr(eq + 1);
                while (!rest.empty() && rest.front() == ' ')
                    rest.remove_prefix(1);
                const double scale = ParseReal(rest.substr(0, rest.find(' ')));
                // A scale must be a denominator of at least 1.
                if (scale >= 1 && scale < 1e9)
                    MapViewport->Scale = NearestInt(scale);
            }
        }
        return false;
    }

    // The file was cut: the line it broke off in is not read.
    bool Cut() const { return cut_; }
    // "[OBIEKTY]" was not found but taken for lost in a zeroed block.
    bool SectionLost() const { return sectionLost_; }

    void Objects()
    {
        layer_ = ActiveLayer;
        if (MapObjects)
            for (T_Node* n : *MapObjects)
                if (n)
                    usedIds_.insert(n->NodeID);
        measuring_ = true;
        if (sectionLost_)
            Measure(Line());
        while (NextLine()) {
            if (++counter_ > TangoLineLimit) {
                Prompt().Message(QStringLiteral("Błąd w linii: ") + QuotedField(Line(), 80), UserPrompt::Kind::Error);
                return;
            }
            Handle();
        }
        // A zeroed run is counted once where its line was passed over; the
        // objects it may have held besides, by the smallest whole one.
        EndObjectSpan();
        for (const std::size_t zeros : zeroRuns_)
            for (long n = RecordsInZeroRun(zeros, smallestObject_); n > 0; --n)
                PassOverLine();
    }

private:
    // The next line; false at the end of the file and at the line the file
    // was cut in, which is not read: the record it holds is lost, and the
    // object a cut point record ("B") belongs to is not made.
    bool NextLine()
    {
        const bool fresh = !lines_.PushedBack();
        if (!lines_.NextLine())
            return false;
        if (fresh && measuring_)
            Measure(Line());
        if (!lines_.Cut())
            return true;
        ImportEndedEarly(BrokenOffAt(lines_.Number()));
        cut_ = true;
        pointCut_ = !Line().empty() && Line()[0] == 'B';
        return false;
    }
    void PushBack() { lines_.PushBack(); }
    const std::string& Line() const { return lines_.Line(); }

    // The bytes of each object's lines, from its "A" record to the next
    // one (the line ends as LF alone: smaller, never larger, than they
    // are), and the zeroed runs of the damaged lines.
    void Measure(std::string_view L)
    {
        const bool damaged = DamagedLine(L);
        if (L.size() >= 5 && L[0] == 'A' && !damaged) {
            EndObjectSpan();
            spanOpen_ = true;
        }
        spanBytes_ += L.size() + 1;
        if (damaged) {
            spanDamaged_ = true;
            zeroRuns_.push_back(LongestZeroRun(L));
        }
    }
    void EndObjectSpan()
    {
        if (spanOpen_ && !spanDamaged_ && (smallestObject_ == 0 || spanBytes_ < smallestObject_))
            smallestObject_ = spanBytes_;
        spanOpen_ = spanDamaged_ = false;
        spanBytes_ = 0;
    }

    // A damaged line outside an object's points is passed over and counted:
    // it may be what is left of records a zeroed block took, and of the
    // object the attribute and text records after it belong to.
    void Handle()
    {
        if (DamagedLine(Line())) {
            PassOverLine(lines_.Number());
            LayerLost();
            return;
        }
        if (Line().size() < 5 || Line()[0] == ';')
            return;
        const std::string_view letter = TangoRecordLetter(Line());
        if (letter == "D")
            TextRecord();
        else if (letter == "C")
            AttributeRecord();
        else if (letter == "A")
            ObjectRecord();
    }

    // The identifier an object of this import gets.
    int IdentifierFor(int FileId)
    {
        int id = FileId;
        if (id == 0 || usedIds_.count(id)) {
            do
                id = RandomNodeID();
            while (usedIds_.count(id));
        }
        usedIds_.insert(id);
        return id;
    }

    void ObjectRecord()
    {
        TCommaFields f(Line());
        f.Next();
        const QString code = DecodeField(f.Next());
        const int kind = NearestInt(ParseReal(f.Next()));
        const int fileId = NearestInt(ParseReal(f.Next()));
        const double grads = ParseReal(f.Next());
        double w = ParseReal(f.Next());
        wild_ = false;
        if (kind == tkSymbol) {
            // The texts after it are on its layer, whatever becomes of it.
            layer_ = Layer(code);
            layerLost_ = false;
            QString number;
            double x = 0, y = 0, h = 0;
            const bool read = ReadTangoPoint(number, x, y, h);
            if (wild_)
                PassOverRecord();
            if (!read || wild_)
                return;
            auto* symbol =
                new T_Symbol(number, x, y, SymbolAngleOfGrads(grads), h, RecodeSymbolCode(code), layer_, clBlack);
            symbol->NodeID = IdentifierFor(fileId);
            MapObjects->Add(symbol);
            if (fileId != 0 && !symbols_.count(fileId))
                symbols_[fileId] = symbol;
            current_ = symbol;
        } else if (kind == tkLine || kind == tkLine3) {
            if (w == 0)
                w = 0.00013;
            bool integer = false;
            int lineCode = RecodeLineCode(code).toInt(&integer);
            if (!integer)
                lineCode = 0;
            layer_ = Layer(code);
            layerLost_ = false;
            auto line = std::make_unique<T_Line>(0, 0, layer_, clBlack, lineCode, w * 10000);
            line->NodeID = IdentifierFor(fileId);
            // The line and its numbered vertices go into the map once its
            // point records are known whole.
            std::vector<std::unique_ptr<T_Free_Point>> points;
            QString number;
            double x = 0, y = 0, h = 0;
            while (ReadTangoPoint(number, x, y, h)) {
                line->AddPoint(x, y);
                if (!number.isEmpty())
                    points.push_back(std::make_unique<T_Free_Point>(number, x, y, h, QString(), layer_, clBlack));
            }
            if (pointCut_)
                return;
            if (wild_) {
                PassOverRecord();
                return;
            }
            line->SetExtends();
            current_ = line.get();
            MapObjects->Add(line.release());
            for (auto& p : points)
                MapObjects->Add(p.release());
        } else if (kind == tkText) {
            std::string last;
            bool any = false;
            while (NextLine()) {
                any = true;
                if (TangoRecordLetter(Line()) == "D") {
                    TextRecord();
                    return;
                }
                if (Line().size() >= 5 && Line()[0] == 'A') {
                    PushBack();
                    return;
                }
                if (DamagedLine(Line())) {
                    PassOverLine(lines_.Number());
                    LayerLost();
                }
            }
            // The last line read is handled as the next one.
            if (any && !cut_)
                PushBack();
        }
    }

    unsigned Layer(const QString& Code)
    {
        const int n = FindOrAddLayer(RecodeLayerName(Code), true, clBlack);
        return n < 0 ? 0u : unsigned(n);
    }

    // The object being read is passed over, counted once; the attribute
    // records after it are no other object's.
    void PassOverRecord()
    {
        PassOverLine(wild_ ? wildLine_ : lines_.Number());
        current_ = nullptr;
    }
    // Damage may have taken the object record that set the layer of the
    // texts after it, and the object the attribute records after it
    // belong to: texts are passed over (counted) until an object record
    // names a layer again, and attributes until one begins.
    void LayerLost()
    {
        layerLost_ = true;
        current_ = nullptr;
    }
    // The object's first wild line is the one the message names.
    void MarkWild()
    {
        if (!wild_)
            wildLine_ = lines_.Number();
        wild_ = true;
    }

    // Reads up to the next "B" record; false at the end of the file or at an
    // "A", "C" or "D" record, which is then handled next (a damaged one
    // too: its damage began after the points read). A damaged line among
    // the points, or a point record of wild numbers, sets wild_: the object
    // is not whole.
    bool ReadTangoPoint(QString& Number, double& X, double& Y, double& H)
    {
        for (;;) {
            if (!NextLine())
                return false;
            if (Line().size() >= 5 && (Line()[0] == 'A' || Line()[0] == 'C' || Line()[0] == 'D')) {
                PushBack();
                return false;
            }
            if (DamagedLine(Line())) {
                MarkWild();
                LayerLost();
                continue;
            }
            if (TangoRecordLetter(Line()) != "B")
                continue;
            TCommaFields f(Line());
            f.Next();
            const std::string_view number = f.Next();
            const std::string_view xs = f.Next(), ys = f.Next(), hs = f.Next();
            X = ParseReal(xs);
            Y = ParseReal(ys);
            H = ParseReal(hs);
            // The export's mark of a symbol without a number is no number.
            Number = number == TangoNoNumber ? QString() : DecodeField(number);
            // A height no point keeps (1e15 or more) is no height a writer
            // means.
            if (WildPoint(X, Y) || WildNumber(xs) || WildNumber(ys) || WildNumber(hs) || !(std::fabs(H) < 1e15)
                || HasControlCharacters(Number)) {
                MarkWild();
                continue;
            }
            int id = 0;
            const auto r = std::from_chars(number.data(), number.data() + number.size(), id);
            if (!number.empty() && r.ec == std::errc() && r.ptr == number.data() + number.size()) {
                auto it = symbols_.find(id);
                if (it != symbols_.end())
                    Number = it->second->Number;
            }
            return true;
        }
    }

    void AttributeRecord()
    {
        const std::string_view l(Line());
        const std::size_t eq = l.find('=');
        const QString name = eq == std::string_view::npos ? QString() : DecodeField(l.substr(2, eq - 2));
        const QString value = eq == std::string_view::npos ? QString() : DecodeField(l.substr(eq + 1));
        SetAttribute(current_, name, value, true);
        if (!current_)
            return;
        if (current_->TypeTag() == otSymbol) {
            auto* symbol = static_cast<T_Symbol*>(current_);
            if (name == QLatin1String("GNT") || name == QLatin1String("OMM") || name == QLatin1String("_number")) {
                symbol->Number = value.left(T_Symbol::NumberLength);
                if (!value.isEmpty())
                    MapObjects->Add(new T_Free_Point(value, symbol->X, symbol->Y, symbol->Height, symbol->Code,
                                                     layer_, clBlack));
            } else if (name == QLatin1String("TST.n")) {
                QString code = value;
                if (code == QLatin1String("2"))
                    code = QStringLiteral("203");
                else if (code == QLatin1String("4"))
                    code = QStringLiteral("202");
                symbol->Code = code.left(T_Symbol::CodeLength);
                symbol->Invalidate();
                T_Object_List::Reshaped(*symbol);
            }
        } else if (current_->TypeTag() == otLine) {
            auto* line = static_cast<T_Line*>(current_);
            if (name == QLatin1String("GNE") || name == QLatin1String("_number")) {
                line->Name = value.left(T_Line::NameLength);
            } else if (name == QLatin1String("KLU.n") || name == QLatin1String("UZK.n")) {
                double xs = 0, ys = 0;
                line->CalcPointInside(xs, ys);
                layer_ = Layer(QStringLiteral("GESKLU"));
                MapObjects->Add(
                    new T_Text(xs, ys, 0, HideBackgroundOff, Cfg.SymbolNumberFont, value, layer_, ActiveColor));
            }
        }
    }

    void TextRecord()
    {
        const std::string_view l(Line());
        std::string_view text, rest;
        const std::size_t q1 = l.find('"');
        if (q1 == std::string_view::npos) {
            const std::size_t second = l.find(',', l.find(',') + 1);
            rest = second == std::string_view::npos ? std::string_view() : l.substr(second);
        } else {
            const std::size_t q2 = l.find('"', q1 + 1);
            text = l.substr(q1 + 1, q2 == std::string_view::npos ? std::string_view::npos : q2 - q1 - 1);
            rest = q2 == std::string_view::npos ? std::string_view() : l.substr(q2 + 1);
        }
        TCommaFields f(rest);
        f.Next(); // what stands between the quote and the first comma
        const std::string_view xs = f.Next(), ys = f.Next();
        const double x = ParseReal(xs);
        const double y = ParseReal(ys);
        // The export writes a text's angle in grads as it is: degrees back.
        const double angle = ParseReal(f.Next()) / TangoGradsPerRadian * TangoDegreesPerRadian;
        const int digit = NearestInt(ParseReal(f.Next()));
        const double height = ParseReal(f.Next());
        int horiz = 0, vert = 0;
        TangoJustOfDigit(digit, horiz, vert);
        const QString value = DecodeField(text);
        if (layerLost_ || DamagedLine(l) || WildPoint(x, y) || WildNumber(xs) || WildNumber(ys)
            || HasControlCharacters(value)) {
            PassOverLine(lines_.Number());
            current_ = nullptr;
            // A zeroed block from inside the text on may have taken the
            // records after it, the one naming the next texts' layer too.
            if (DamagedLine(l))
                LayerLost();
            return;
        }
        font_.Italic = true;
        font_.Underline = value.contains(QStringLiteral("||"));
        const double size = 4 * height;
        font_.Size = std::fabs(size) < 100000 ? NearestInt(size) : 0;
        T_Node* made = nullptr;
        if (value.contains(QLatin1Char('|'))) {
            made = new T_Memo(SplitTextLines(value), x, y, angle, HideBackgroundOff, font_, layer_, clBlack);
        } else {
            auto* t = new T_Text(x, y, angle, HideBackgroundOff, font_, value, layer_, clBlack);
            t->HorizJust = std::int8_t(horiz);
            t->VertJust = std::int8_t(vert);
            made = t;
        }
        made->NodeID = IdentifierFor(0);
        MapObjects->Add(made);
        // The attribute records after a text are the text's.
        current_ = made;
    }

    TExchangeLines lines_;
    bool cut_ = false;
    bool pointCut_ = false;
    bool sectionLost_ = false;
    bool layerLost_ = false; // damage may have taken the record that set layer_
    bool wild_ = false; // the object being read is not whole
    long wildLine_ = 0;  // its first wild line
    bool measuring_ = false, spanOpen_ = false, spanDamaged_ = false;
    std::size_t spanBytes_ = 0, smallestObject_ = 0;
    std::vector<std::size_t> zeroRuns_;
    long counter_ = 0;
    unsigned layer_ = 0;
    T_Node* current_ = nullptr;
    TFont font_;
    std::unordered_set<int> usedIds_;
    std::unordered_map<int, T_Symbol*> symbols_; // this import's symbols by file identifier
};

} // namespace

bool ReadTango(TTextFile& F)
{
    TTangoImport import(F);
    if (!import.Options()) {
        // Cut before its objects: a file of the format that holds nothing.
        if (import.Cut())
            return NothingRead(ImportFileName());
        ShowError(QStringLiteral("To nie jest plik w formacie TANGO: %1").arg(ImportFileName()));
        return false;
    }
    TUndoStep undo;
    TAttributeIndexScope attributes;
    const int before = MapObjects ? MapObjects->Count() : 0;
    import.Objects();
    // Objects taken for those after a lost "[OBIEKTY]": none, no file of
    // the format.
    if (import.SectionLost() && !ReadSomething(ImportFileName(), before))
        return false;
    if (F.LineTooLong()) {
        ShowError(QStringLiteral("Zbyt długa linia w pliku TANGO %1: dalsza część pliku nie została wczytana")
                      .arg(ImportFileName()));
        return false;
    }
    return true;
}

bool ImportTango(const QString& FileName)
{
    return ReadExchangeFile(FileName, ReadTango);
}
