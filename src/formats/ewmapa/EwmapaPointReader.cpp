#include "formats/ewmapa/EwmapaPointReader.h"

#include "document/io/ExchangeFile.h"
#include "document/Globals.h"
#include "document/io/TextFile.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "formats/core/DecodeField.h"
#include "formats/ewmapa/EwmapaFields.h"
#include "platform/Cp1250.h"
#include "platform/UserPrompt.h"

#include <cmath>
#include <climits>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

std::string_view Cut30(std::string_view S)
{
    return S.substr(0, 30);
}

// A field that must be a number and is not: the import ends there.
struct TBadField {
    std::string field;
};
// The file ended (or was cut) where a parcel's lines must go on.
struct TParcelCut {};

void TellBadField(const TBadField& Bad, long Line)
{
    ShowError(QStringLiteral("Błędna liczba [%1] w linii %2 pliku %3: dalsza część pliku nie została wczytana")
                  .arg(QuotedField(Bad.field))
                  .arg(Line)
                  .arg(ImportFileName()));
}

bool TellTooLong(const TTextFile& F)
{
    if (!F.LineTooLong())
        return true;
    ShowError(QStringLiteral("Zbyt długa linia w pliku %1: dalsza część pliku nie została wczytana").arg(ImportFileName()));
    return false;
}

// Lines with a count, read as the text-file routines read them: past the
// end a line is empty.
class TLineReader {
public:
    explicit TLineReader(TTextFile& F) : F_(F) {}
    // False at the end of the file and at the line the file was cut in,
    // which is not read (the line is empty then).
    bool Next(std::string& Line)
    {
        std::string_view raw;
        if (!F_.ReadRawLine(raw)) {
            Line.clear();
            return false;
        }
        ++number_;
        if (LineCutAtEnd(F_, raw)) {
            ImportEndedEarly(BrokenOffAt(number_));
            Line.clear();
            return false;
        }
        Line.assign(raw);
        return true;
    }
    // Numbers read as "Read" reads them: blanks and line ends before each
    // are passed over; the rest of the last number's line is skipped. One
    // written as no finite number ("nan"), or that damage reached, comes
    // out as NaN.
    void Numbers(double* Values, int Count)
    {
        std::string line;
        int got = 0;
        while (got < Count) {
            if (!Next(line))
                throw TParcelCut{};
            TEwmapaFields f(line);
            for (std::string_view s = f.Next(); !s.empty() && got < Count; s = f.Next()) {
                double v = 0;
                if (!EwmapaToReal(s, v) && !NonFiniteNumber(s) && !HasControlBytes(s))
                    throw TBadField{std::string(s)};
                Values[got++] = EwmapaToReal(s, v) ? v : std::nan("");
            }
        }
    }
    long Number() const { return number_; }
    bool AtEnd() const { return F_.AtEnd(); }

private:
    TTextFile& F_;
    long number_ = 0;
};

// A point of no coordinate system, or whose number holds control
// characters: its line is passed over.
bool WildEwmapaPoint(const T_Free_Point& P)
{
    return WildPoint(P.X, P.Y) || HasControlCharacters(P.Number);
}

// The field of a point line that ParseEwmapaPoint found no number: its X,
// else its Y.
std::string_view BadPointField(std::string_view Line)
{
    TEwmapaFields f(Line);
    f.Next();
    std::string_view bad = f.Next();
    double v = 0;
    if (EwmapaToReal(bad, v))
        bad = f.Next();
    return bad;
}

} // namespace

bool ParseEwmapaPoint(std::string_view Line, std::unique_ptr<T_Free_Point>& Point)
{
    Point.reset();
    if (Line.empty())
        return true;
    TEwmapaFields f(Line);
    const std::string_view number = Cut30(f.Next());
    const std::string_view xs = Cut30(f.Next());
    if (xs.empty())
        return true;
    double x = 0, y = 0;
    if (!EwmapaToReal(xs, x))
        return false;
    const std::string_view ys = Cut30(f.Next());
    if (ys.empty())
        return true;
    if (!EwmapaToReal(ys, y))
        return false;
    if (Cut30(f.Next()).find('.') != std::string_view::npos) {
        f.Next();
        f.Next();
    }
    const std::string_view flag = Cut30(f.Next());
    const bool t = flag == "T" || flag == "t";
    Point = std::make_unique<T_Free_Point>(DecodeField(number), x, y, 0,
                                           t ? QStringLiteral("202") : QStringLiteral("203"), ActiveLayer,
                                           ActiveColor);
    return true;
}

bool ReadEwmapaPoints(TTextFile& F)
{
    TUndoStep undo;
    TLineReader r(F);
    std::string line;
    std::unique_ptr<T_Free_Point> p;
    while (r.Next(line)) {
        if (line.empty())
            continue;
        if (!ParseEwmapaPoint(line, p)) {
            const std::string_view bad = BadPointField(line);
            if (NonFiniteNumber(bad) || HasControlBytes(bad)) {
                PassOverLine(r.Number());
                continue;
            }
            TellBadField(TBadField{std::string(bad)}, r.Number());
            return false;
        }
        if (p && WildEwmapaPoint(*p))
            PassOverLine(r.Number());
        else if (p)
            MapObjects->Add(p.release());
    }
    return TellTooLong(F);
}

namespace {

// The first free point of each number, as FindPoint finds it, built once
// for the import and kept up with the points it adds (they come last).
class TPointsByNumber {
public:
    TPointsByNumber()
    {
        for (T_Node* n : *MapObjects)
            Add(n);
    }
    void Add(const T_Node* Node)
    {
        if (Node && Node->TypeTag() == otFreePoint) {
            const auto* p = static_cast<const T_Free_Point*>(Node);
            first_.emplace(p->Number, p);
        }
    }
    const T_Free_Point* Find(const QString& Number) const
    {
        auto it = first_.find(Number);
        return it == first_.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<QString, const T_Free_Point*> first_;
};

} // namespace

bool ReadEwmapaParcels(TTextFile& F)
{
    TUndoStep undo;
    TPointsByNumber byNumber;
    TLineReader r(F);
    std::string line;
    std::unique_ptr<T_Free_Point> p;
    QString name;
    try {
        while (r.Next(line)) {
            if (line.empty())
                break;
            name = StripSpacesAndTabs(DecodeField(line));
            const long nameLine = r.Number();
            double label[2] = {0, 0};
            r.Numbers(label, 2);
            double count = 0;
            {
                // The count is an integer.
                std::string l;
                for (;;) {
                    if (!r.Next(l))
                        throw TParcelCut{};
                    TEwmapaFields f(l);
                    const std::string_view s = f.Next();
                    if (s.empty())
                        continue;
                    long long n = 0;
                    if (!EwmapaToInt(s, n) || n < INT_MIN || n > INT_MAX)
                        throw TBadField{std::string(s)};
                    count = double(n);
                    break;
                }
            }
            // A parcel whose name holds control characters is damaged: its
            // vertex lines are read past and nothing of it is added.
            const bool passParcelOver = HasControlCharacters(name);
            auto line0 = std::make_unique<T_Line>(0, 0, ActiveLayer, ActiveColor, 0, 1.3);
            line0->Name = name.left(T_Line::NameLength);
            // The parcel's new points go into the map with it, once all its
            // vertex lines are read.
            std::vector<std::unique_ptr<T_Free_Point>> points;
            double sx = 0, sy = 0;
            int read = 0;
            bool abort = false;
            // The line of the first vertex lost: a parcel short of a vertex
            // would pass for a whole one, so it is not kept.
            long lostVertex = 0;
            for (long long i = 1; i <= (long long)count; ++i) {
                if (!r.Next(line))
                    throw TParcelCut{};
                if (passParcelOver)
                    continue;
                if (!ParseEwmapaPoint(line, p)) {
                    // A vertex written as no finite number is no vertex.
                    const std::string_view bad = BadPointField(line);
                    if (!NonFiniteNumber(bad) && !HasControlBytes(bad))
                        throw TBadField{line};
                    PassOverLine(r.Number());
                    lostVertex = lostVertex ? lostVertex : r.Number();
                    continue;
                }
                double x = 0, y = 0;
                if (p && WildEwmapaPoint(*p)) {
                    PassOverLine(r.Number());
                    lostVertex = lostVertex ? lostVertex : r.Number();
                    continue;
                }
                if (p) {
                    x = p->X;
                    y = p->Y;
                } else {
                    const QString number = StripSpacesAndTabs(DecodeField(line));
                    if (HasControlCharacters(number)) {
                        // No point has such a number: no vertex, no question.
                        PassOverLine(r.Number());
                        lostVertex = lostVertex ? lostVertex : r.Number();
                        continue;
                    }
                    const T_Free_Point* found = byNumber.Find(number);
                    if (!found) {
                        if (!Prompt().AskOkAbort(QStringLiteral("Brak punktu ") + number)) {
                            abort = true;
                            break;
                        }
                        // The rest of this parcel's vertex lines.
                        for (long long k = i + 1; k <= (long long)count; ++k)
                            if (!r.Next(line))
                                break;
                        break;
                    }
                    x = found->X;
                    y = found->Y;
                }
                line0->AddPoint(x, y);
                sx += x;
                sy += y;
                ++read;
                // A vertex shared by parcels is one point: a point line whose
                // number is known at the same place adds nothing.
                const T_Free_Point* known = p ? byNumber.Find(p->Number) : nullptr;
                if (p && !(known && std::fabs(known->X - x) < 0.005 && std::fabs(known->Y - y) < 0.005)) {
                    byNumber.Add(p.get());
                    points.push_back(std::move(p));
                }
            }
            if (abort) {
                // The points before the missing one stay, as those of the
                // parcels before.
                for (auto& point : points)
                    MapObjects->Add(point.release());
                return false;
            }
            if (passParcelOver) {
                PassOverLine(nameLine);
                r.Next(line);
                continue;
            }
            // Its whole points are points of the map whatever became of
            // the parcel.
            for (auto& point : points)
                MapObjects->Add(point.release());
            if (lostVertex) {
                ImportDamaged(QStringLiteral("pominięto działkę %1 (błędny wierzchołek w linii %2)")
                                  .arg(name)
                                  .arg(lostVertex));
                r.Next(line);
                continue;
            }
            if (WildPoint(label[0], label[1])) {
                // The label goes to the middle of the vertices.
                PassOverLine(nameLine + 1);
                label[0] = label[1] = 0;
            }
            line0->SetExtends();
            MapObjects->Add(line0.release());
            if (label[0] == 0 && label[1] == 0 && read > 0) {
                label[0] = sx / read;
                label[1] = sy / read;
            }
            auto* text = new T_Text(label[0], label[1], 0, HideBackgroundOff, Cfg.SymbolNumberFont, name,
                                    ActiveLayer, ActiveColor);
            text->HorizJust = 1;
            text->VertJust = 1;
            MapObjects->Add(text);
            r.Next(line);
        }
    } catch (const TBadField& bad) {
        TellBadField(bad, r.Number());
        return false;
    } catch (const TParcelCut&) {
        // What the parcel read so far is not kept: a shorter boundary
        // would pass for the parcel.
        ImportEndedEarly(QStringLiteral("kończy się w opisie działki %1").arg(name));
    }
    return TellTooLong(F);
}

bool ImportEwmapaPoints(const QString& FileName)
{
    return ReadExchangeFile(FileName, ReadEwmapaPoints, TReadResult::Objects);
}

bool ImportEwmapaParcels(const QString& FileName)
{
    return ReadExchangeFile(FileName, ReadEwmapaParcels, TReadResult::Objects);
}
