#include "formats/geomap/GeoMapWriter.h"

#include "document/DocumentHooks.h"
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
#include "document/render/View.h"
#include "formats/attributes/Attributes.h"
#include "formats/core/AppendFixed.h"
#include "formats/geomap/GeoMapLines.h"
#include "formats/geomap/GeoMapModel.h"
#include "formats/recode/RecodeTable.h"
#include "platform/Cp1250.h"
#include "platform/PolishCount.h"

#include <QDir>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

void AppendText(std::string& Out, const QString& Text)
{
    const QByteArray b = cp1250::encode(Text);
    Out.append(b.constData(), std::size_t(b.size()));
}

// The free points of the map by cells of 2 cm, so that every vertex finds
// the points within 1 cm of it without a walk over the map. It answers as
// FreePointNumberAt does: the first shown point with a number, else the
// number of the last point found, in map order.
class TFreePointCells {
public:
    TFreePointCells()
    {
        int pos = 0;
        for (T_Node* n : *MapObjects) {
            ++pos;
            if (!n || n->TypeTag() != otFreePoint)
                continue;
            auto* p = static_cast<T_Free_Point*>(n);
            long long cx = 0, cy = 0;
            if (Cell(p->X, cx) && Cell(p->Y, cy))
                cells_[Key(cx, cy)].push_back({pos, p});
            else if (std::isfinite(p->X) && std::isfinite(p->Y))
                far_.push_back({pos, p});
        }
    }

    QString NumberAt(double X, double Y)
    {
        found_.clear();
        long long x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        if (Cell(X - 0.01, x0) && Cell(X + 0.01, x1) && Cell(Y - 0.01, y0) && Cell(Y + 0.01, y1)) {
            for (long long cx = x0; cx <= x1; ++cx)
                for (long long cy = y0; cy <= y1; ++cy) {
                    auto it = cells_.find(Key(cx, cy));
                    if (it != cells_.end())
                        found_.insert(found_.end(), it->second.begin(), it->second.end());
                }
        } else {
            // Far out: every point of the map is looked at.
            for (auto& [key, list] : cells_)
                found_.insert(found_.end(), list.begin(), list.end());
        }
        found_.insert(found_.end(), far_.begin(), far_.end());
        std::sort(found_.begin(), found_.end(), [](const Entry& a, const Entry& b) { return a.Pos < b.Pos; });
        QString number;
        for (const Entry& e : found_) {
            if (std::fabs(e.Point->X - X) > 0.01 || std::fabs(e.Point->Y - Y) > 0.01)
                continue;
            number = e.Point->Number;
            if (!number.isEmpty() && e.Point->Showed())
                break;
        }
        return number;
    }

private:
    struct Entry {
        int Pos;
        T_Free_Point* Point;
    };
    static bool Cell(double V, long long& C)
    {
        const double c = std::floor(V / 0.02);
        if (!(std::fabs(c) < 1e15))
            return false;
        C = static_cast<long long>(c);
        return true;
    }
    static std::uint64_t Key(long long X, long long Y)
    {
        return std::uint64_t(X) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(Y);
    }
    // Cells whose keys collide share a list; the distance test sorts them out.
    std::unordered_map<std::uint64_t, std::vector<Entry>> cells_;
    std::vector<Entry> far_;
    std::vector<Entry> found_;
};

void WriteLine(TTextFile& F, const std::string& S)
{
    F.WriteBytesLine(std::string_view(S));
}

void WriteTextObject(TTextFile& F, double AngleDegrees, const QString& Text, double X, double Y, std::string& s)
{
    s = "*7000 0 0 ";
    AppendFixed(s, -AngleDegrees / DegreesPerRadian, 6);
    s += " 1 0 0";
    WriteLine(F, s);
    // Shown texts are read in the DOS Polish letters (peers write them so).
    s = ":TX[";
    s += PolishToMazovia(Text);
    s += ']';
    WriteLine(F, s);
    s.assign(13, ' ');
    AppendFixed(s, X, 3);
    s += ' ';
    AppendFixed(s, Y, 3);
    WriteLine(F, s);
}

} // namespace

void GeoMapWriteAttributes(T_Node& Node, TTextFile& F)
{
    static const QStringList Written = {"A1", "A2", "A3", "A4", "A5", "MP", "DT", "KR", "TX"};
    std::string s;
    for (T_Text* t : AttributeTextsOf(Node.NodeID)) {
        if (t->AttrName == QLatin1String("__GESUT_TYPE") || !Written.contains(t->AttrName))
            continue;
        s = ':';
        AppendText(s, t->AttrName);
        s += '[';
        AppendText(s, t->Text);
        s += ']';
        WriteLine(F, s);
    }
    s = ":A6[";
    AppendText(s, LayerNameByNumber(Node.LayerNumber));
    s += ';';
    s += std::to_string(std::int32_t(Node.PColor));
    if (Node.TypeTag() == otLine) {
        s += ';';
        s += std::to_string(static_cast<T_Line&>(Node).LineCode);
    }
    s += ']';
    WriteLine(F, s);
}

bool WriteGeoMap(TTextFile& F, long& SymbolsLeftOut, QString& FirstLeftOut)
{
    TAttributeIndexScope attributes;
    TFreePointCells points;
    SymbolsLeftOut = 0;
    FirstLeftOut.clear();
    F.WriteBytesLine(GeoMapHeader);
    const qint64 header = F.BytesWritten();
    const TGeoMapLineTable& table = GeoMapLineTable();
    std::string s;
    for (T_Node* node : *MapObjects) {
        if (!node)
            continue;
        switch (node->TypeTag()) {
        case otLine: {
            auto* line = static_cast<T_Line*>(node);
            const int c = GeoMapLineCode(table, *line);
            if (c == -1)
                break;
            s = '*' + std::to_string(c) + " 0 0 0 " + std::to_string(line->Count()) + " 0 0";
            WriteLine(F, s);
            GeoMapWriteAttributes(*line, F);
            for (int i = 0; i < line->Count(); ++i) {
                const T_Real_Point p = line->GetPoint(i);
                s = ' ';
                AppendText(s, points.NumberAt(p.X, p.Y));
                if (s.size() < 12)
                    s.resize(12, ' ');
                s += ' ';
                AppendFixed(s, p.X, 3);
                s += ' ';
                AppendFixed(s, p.Y, 3);
                WriteLine(F, s);
            }
            break;
        }
        case otSymbol: {
            auto* symbol = static_cast<T_Symbol*>(node);
            const QString code = RecodeSymbolCode(symbol->Code);
            // The file's point objects are the codes beginning with 1: any
            // other code would be read back as a line (2, 4, 5), a text
            // (6, 7, 8) or nothing, so such a symbol is not written.
            bool integer = false;
            code.toInt(&integer);
            if (!integer || !code.startsWith(QLatin1Char('1'))) {
                if (SymbolsLeftOut++ == 0)
                    FirstLeftOut = code;
                break;
            }
            s = '*';
            AppendText(s, code);
            s += " 0 0 ";
            AppendFixed(s, -symbol->Angle, 6);
            s += " 1 0 0";
            WriteLine(F, s);
            // The attributes of a point object are read before its point
            // line only: after it they would be lost.
            GeoMapWriteAttributes(*symbol, F);
            s.assign(13, ' ');
            AppendFixed(s, symbol->X, 3);
            s += ' ';
            AppendFixed(s, symbol->Y, 3);
            s += ' ';
            AppendFixed(s, symbol->Height, 3);
            WriteLine(F, s);
            break;
        }
        case otText: {
            auto* text = static_cast<T_Text*>(node);
            WriteTextObject(F, text->Angle, text->Text, text->X, text->Y, s);
            GeoMapWriteAttributes(*text, F);
            break;
        }
        case otMemo: {
            auto* memo = static_cast<T_Memo*>(node);
            const double h = memo->Font.Size / 4.0 / 1000.0 * MapViewport->Scale;
            double x = memo->X;
            for (const QString& verse : memo->VerseList) {
                WriteTextObject(F, memo->Angle, verse, x, memo->Y, s);
                GeoMapWriteAttributes(*memo, F);
                x -= h;
            }
            break;
        }
        default:
            break;
        }
    }
    return F.BytesWritten() > header;
}

bool WriteGeoMap(TTextFile& F)
{
    long leftOut = 0;
    QString first;
    return WriteGeoMap(F, leftOut, first);
}

bool ExportGeoMap(const QString& FileName, QString* Error)
{
    long leftOut = 0;
    QString first;
    const bool written = WriteExchangeFile(
        FileName, QStringLiteral("GEO-MAP"), [&](TTextFile& F) { return WriteGeoMap(F, leftOut, first); },
        QStringLiteral("mapa nie zawiera linii ani tekstów, a żaden jej symbol nie ma kodu punktu GEO-MAP "
                       "(liczby zaczynającej się od 1; kody K-1 przekodowuje tabela symboli Sym2Gmap.tkd)"),
        Error);
    if (written && leftOut > 0) {
        const QString why = leftOut == 1
            ? QStringLiteral("jego kod („%1”) nie jest kodem punktu GEO-MAP (liczbą zaczynającą się od 1)").arg(first)
            : QStringLiteral("ich kody (pierwszy: „%1”) nie są kodami punktów GEO-MAP (liczbami zaczynającymi się "
                             "od 1)")
                  .arg(first);
        HookHintPanelText(QStringLiteral("Plik %1 zapisano bez %2: %3; kody K-1 przekodowuje tabela symboli "
                                         "Sym2Gmap.tkd")
                              .arg(QDir::toNativeSeparators(FileName),
                                   PolishCount(leftOut, QStringLiteral("symbolu"), QStringLiteral("symboli"),
                                               QStringLiteral("symboli")),
                                   why));
    }
    return written;
}
