/*
 * Turns the map's lines, arcs, symbols, single texts and memos into EWMAPA text records, and can
 * also write a plain list of layer names. A run puts out the optional type 2 marker, optional
 * layer definitions and the drawing start, then goes over the objects twice: lines and arcs first,
 * texts and symbols after. Each object passes through its group header, then its own record
 * builder, and ends in one shared function that applies the change flag and counts. That count
 * decides whether the export answers true. Data comes from the global map, layer list and
 * viewport.
 */
#include "formats/ewmapa/EwmapaWriter.h"

#include "document/io/ExchangeFile.h"
#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/io/TextFile.h"
#include "document/objects/Tarc.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/render/View.h"
#include "formats/core/AppendFixed.h"
#include "formats/ewmapa/EwmapaModel.h"
#include "formats/recode/RecodeTable.h"
#include "platform/Cp1250.h"

#include <cmath>

namespace {

// Text inside a layer name after which the sub-layer number stands. LayerSubNumber looks for it,
// leading space included.
const QString SubLayerMark = QStringLiteral(" podw.");

// Appends the text as CP1250 bytes, so a record string holds raw bytes rather than Unicode and has
// to leave through WriteBytesLine.
void AppendText(std::string& Out, const QString& Text)
{
    const QByteArray b = cp1250::encode(Text);
    Out.append(b.constData(), std::size_t(b.size()));
}

void AppendInt(std::string& Out, long long V)
{
    Out += std::to_string(V);
}

// Six upper-case hexadecimal digits at least, as "%6.6x" writes them.
QString Hex6(TColor C)
{
    // The width of 6 is a minimum with zeros in front: 255 gives "0000FF".
    return QStringLiteral("%1").arg(qulonglong(C), 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// A group header is the name, a space and a number, so a blank within the name would break it
// apart: "ulica A" becomes "ulica_A". The cut to 40 characters comes first, and the replacement
// keeps the length. An empty name gives "0", the name also used for objects without a layer.
QString EwmapaHeaderName(const QString& Name)
{
    QString name = Name.left(40);
    for (QChar& c : name)
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            c = QLatin1Char('_');
    return name.isEmpty() ? QStringLiteral("0") : name;
}

namespace {

// Collects one definition block as a list of "key=value" lines and writes it in that order. Only
// the kind, names, sub-layer, colour, visibility and width come from the layer; the other values
// are the same for every layer.
void WriteLayerDefinition(TTextFile& F, const T_Layer& Layer, const char* Kind)
{
    const QString base = LayerBaseName(Layer.Name);
    QStringList l;
    l << QStringLiteral("***") << QStringLiteral("Typ warstwy=") + QLatin1String(Kind)
      << QStringLiteral("Nazwa warstwy=") + EwmapaHeaderName(RecodeLayerName(base))
      << QStringLiteral("Pełna nazwa warstwy=") + base
      << QStringLiteral("**") << QStringLiteral("Numer podwarstwy=") + QString::number(Layer.SubLayer)
      << QStringLiteral("Nazwa podwarstwy=") << QStringLiteral("Pełna nazwa podwarstwy=")
      << QStringLiteral("Kolor=") + Hex6(Layer.Color) << QStringLiteral("Kolor dla wyrysu=") + Hex6(Layer.Color)
      << QStringLiteral("Widoczna=") + (Layer.Showed() ? QStringLiteral("T") : QStringLiteral("N"))
      << QStringLiteral("Nie podlega obcinaniu=N")
      << QStringLiteral("Dolny warunek wyświetlania= 0.00000000000000E+0000")
      << QStringLiteral("Górny warunek wyświetlania= 0.00000000000000E+0000");
    // The width goes out divided by ten, with two decimals and a space in front: 1.3 gives "
    // 0.13".
    std::string w = " ";
    AppendFixed(w, Layer.Width / 10, 2);
    l << QStringLiteral("Grubość=") + QString::fromLatin1(w.data(), qsizetype(w.size()))
      << QStringLiteral("Przeskalowanie grubości 1:500= 5.00000000000000E-0001")
      << QStringLiteral("Przeskalowanie grubości 1:1000= 1.00000000000000E+0000")
      << QStringLiteral("Przeskalowanie grubości 1:2000= 2.00000000000000E+0000")
      << QStringLiteral("Przeskalowanie grubości 1:5000= 5.00000000000000E+0000") << QStringLiteral("Pochylony=T")
      << QStringLiteral("Pod kątem=T") << QStringLiteral("Zatrzask=0") << QStringLiteral("Stała wysokość=N")
      << QStringLiteral("Automatyczna grubość=N") << QStringLiteral("Wysokość w pikselach=N")
      << QStringLiteral("Wysokość= 1.00000000000000E+0000") << QStringLiteral("Justyfikacja=5")
      << QStringLiteral("Stała justyfikacja=N") << QStringLiteral("Mnożnik 1:500= 5.00000000000000E-0001")
      << QStringLiteral("Mnożnik 1:1000= 1.00000000000000E+0000")
      << QStringLiteral("Mnożnik 1:2000= 2.00000000000000E+0000")
      << QStringLiteral("Mnożnik 1:5000= 5.00000000000000E+0000") << QStringLiteral("Zasłania warstwę=")
      << QStringLiteral("Zasłania podwarstwy=") << QStringLiteral("Skalowanie i rastrowe symbole=0");
    // Seven fonts of five lines each, all with an empty name and every style off.
    for (int k = 1; k <= 7; ++k) {
        const QString n = QString::number(k);
        l << QStringLiteral("Nazwa czcionki") + n + QLatin1Char('=')
          << QStringLiteral("Pogrubienie czcionki") + n + QStringLiteral("=N")
          << QStringLiteral("Pochylenie czcionki") + n + QStringLiteral("=N")
          << QStringLiteral("Podkreślenie czcionki") + n + QStringLiteral("=N")
          << QStringLiteral("Przekreślenie czcionki") + n + QStringLiteral("=N");
    }
    for (const QString& s : l)
        F.WriteLine(s);
}

// Each layer is defined twice, as kind "T" and as kind "L", with the default layer ahead of the
// others. Either global may be null and is then passed over.
void WriteLayerDefinitions(TTextFile& F)
{
    if (DefaultLayer) {
        WriteLayerDefinition(F, *DefaultLayer, "T");
        WriteLayerDefinition(F, *DefaultLayer, "L");
    }
    if (MapLayers)
        for (const T_Layer* layer : *MapLayers) {
            WriteLayerDefinition(F, *layer, "T");
            WriteLayerDefinition(F, *layer, "L");
        }
}

// Serves a single run: the last header, the first-group mark and the record count are set only at
// construction, so a second Run would continue from old state. MapObjects and MapViewport must
// exist before Run is called.
class TEwmapaExport {
public:
    TEwmapaExport(TTextFile& F, bool WithLayers, int SplitIndex)
        : F_(F)
        , withLayers_(WithLayers)
        , split_(SplitIndex)
    {
    }

    // False when no object record was written.
    bool Run(const QString& LineLayer, const QString& TextLayer)
    {
        if (split_ >= 0)
            F_.WriteBytesLine(EwmapaExportType2);
        if (withLayers_)
            WriteLayerDefinitions(F_);
        F_.WriteBytesLine(EwmapaDrawingStart);
        // Under export type 2 every record starts with its change flag, so
        // the groups are those that carry one, with layers or without.
        const int lineGroup = split_ >= 0 ? 151 : 23;
        // Both codes rise by the same 128 under type 2: 23 to 151 and 121 to 249.
        const int textGroup = split_ >= 0 ? 249 : 121;
        // Without layers, all lines and arcs share this one group, and Header writes nothing
        // later.
        if (!withLayers_)
            F_.WriteLine(EwmapaHeaderName(LineLayer) + QLatin1Char(' ') + QString::number(lineGroup));
        // The scale is the same for every record, so it is formatted once, in the two precisions
        // needed. A scale of 500 gives "0.50" for lines and "0.50000000" for symbols.
        scale2_.clear();
        AppendFixed(scale2_, MapViewport->Scale / 1000.0, 2);
        scale8_.clear();
        AppendFixed(scale8_, MapViewport->Scale / 1000.0, 8);
        const int count = MapObjects->Count();
        // The loop index is the object's place in the whole map list, other kinds included,
        // because Record compares it with the split index.
        for (int i = 0; i < count; ++i) {
            T_Node* node = MapObjects->GetItems(i);
            if (!node || (node->TypeTag() != otLine && node->TypeTag() != otArc))
                continue;
            Header(*node, lineGroup);
            const int s = SubOf(*node);
            if (node->TypeTag() == otLine)
                LineRecords(static_cast<T_Line&>(*node), s, i);
            else
                ArcRecord(static_cast<T_Arc&>(*node), s, i);
        }
        if (!withLayers_) {
            F_.WriteBytesLine(EwmapaGroupStart);
            F_.WriteLine(EwmapaHeaderName(TextLayer) + QLatin1Char(' ') + QString::number(textGroup));
        }
        // A second pass keeps texts and symbols in groups of their own code, apart from lines and
        // arcs.
        for (int i = 0; i < count; ++i) {
            T_Node* node = MapObjects->GetItems(i);
            if (!node)
                continue;
            const int tag = node->TypeTag();
            if (tag != otSymbol && tag != otText && tag != otMemo)
                continue;
            Header(*node, textGroup);
            const int s = SubOf(*node);
            if (tag == otSymbol)
                SymbolRecords(static_cast<T_Symbol&>(*node), s, i);
            else if (tag == otText)
                TextRecord(static_cast<T_Text&>(*node), s, i);
            else
                MemoRecord(static_cast<T_Memo&>(*node), s, i);
        }
        return records_ > 0;
    }

private:
    // Opens a new group only when the name or code differs from the last one, so neighbouring
    // objects on one layer share a header. The code starts at 0, which no group uses, so the first
    // call writes a header. The sub-layer is not compared, since each record carries its own.
    void Header(const T_Node& Node, int Code)
    {
        if (!withLayers_)
            return;
        const T_Layer* layer = LayerByNumber(Node.LayerNumber);
        QString name = layer ? LayerBaseName(layer->Name).left(40) : QStringLiteral("0");
        name = EwmapaHeaderName(RecodeLayerName(name));
        if (name == lastName_ && Code == lastCode_)
            return;
        lastName_ = name;
        lastCode_ = Code;
        // The first group follows the drawing start directly; only later ones need the separator.
        if (!first_)
            F_.WriteBytesLine(EwmapaGroupStart);
        first_ = false;
        F_.WriteLine(name + QLatin1Char(' ') + QString::number(Code));
    }

    static int SubOf(const T_Node& Node)
    {
        const T_Layer* layer = LayerByNumber(Node.LayerNumber);
        return layer ? LayerSubNumber(*layer) : 0;
    }

    // Every object record leaves here. With a negative split it is written as it stands. Otherwise
    // selected objects are dropped uncounted, and the rest get a flag: with a split of 5, index 4
    // gets "1 " and index 5 gets "0 ".
    void Record(const std::string& Line, const T_Node& Node, int Index)
    {
        if (split_ < 0) {
            F_.WriteBytesLine(Line);
            ++records_;
            return;
        }
        if (Node.Selected)
            return;
        out_ = Index < split_ ? "1 " : "0 ";
        out_ += Line;
        F_.WriteBytesLine(out_);
        ++records_;
    }

    // Puts a space before each number, so callers add none ahead of a point.
    void Point(double X, double Y)
    {
        s_ += ' ';
        AppendFixed(s_, X, 8);
        s_ += ' ';
        AppendFixed(s_, Y, 8);
    }

    // A line of n points becomes n - 1 records of two points each; fewer than two points give
    // none. The line is not const because its Typ is updated here, even when no record follows.
    void LineRecords(T_Line& Line, int S, int Index)
    {
        const int t = EwmapaLineType(Line.LineCode);
        Line.Typ = std::int8_t(t);
        const int n = Line.Count();
        if (n < 2)
            return;
        std::string code = "0";
        // Only type 15 carries a line code of its own. The "0" has to be cleared first, as
        // AppendText adds to what is there.
        if (t == 15) {
            code.clear();
            AppendText(code, RecodeLineCode(QString::number(Line.LineCode)).left(20));
        }
        // The type takes the place above the width flag: type 15 with flag 1 gives 241.
        const int type = t * 16 + EwmapaWidthFlag(Line.Width);
        T_Real_Point a = Line.GetPoint(0);
        for (int i = 0; i + 1 < n; ++i) {
            const T_Real_Point b = Line.GetPoint(i + 1);
            s_.clear();
            AppendInt(s_, S);
            s_ += ' ';
            AppendInt(s_, type);
            Point(a.X, a.Y);
            Point(b.X, b.Y);
            s_ += ' ';
            s_ += code;
            s_ += ' ';
            s_ += scale2_;
            Record(s_, Line, Index);
            // The end of this segment is the start of the next, so the records join without a gap.
            a = b;
        }
    }

    // The centre is the middle of the box X1..X2, Y1..Y2, moved by the arc's own X and Y, and the
    // radius is half the box width: X1 = 0, X2 = 10 and X = 100 give centre 105 and radius 5.
    // Points 3 and 4 supply directions only; the written ends are recomputed on that radius.
    // Exactly equal directions mean a full circle, written as kind 2 with its centre.
    void ArcRecord(const T_Arc& Arc, int S, int Index)
    {
        const double xs = (Arc.X1 + Arc.X2) / 2 + Arc.X, ys = (Arc.Y1 + Arc.Y2) / 2 + Arc.Y;
        const double a1 = AzimuthOfSegment(xs, ys, Arc.X3 + Arc.X, Arc.Y3 + Arc.Y);
        const double a2 = AzimuthOfSegment(xs, ys, Arc.X4 + Arc.X, Arc.Y4 + Arc.Y);
        const double r = std::fabs(Arc.X2 - Arc.X1) / 2;
        s_.clear();
        AppendInt(s_, S);
        if (a1 != a2) {
            s_ += " 1";
            Point(xs + r * std::cos(a1), ys + r * std::sin(a1));
            Point(xs + r * std::cos(a2), ys + r * std::sin(a2));
        } else {
            s_ += " 2";
            Point(xs, ys);
        }
        s_ += ' ';
        AppendFixed(s_, r, 8);
        Record(s_, Arc, Index);
    }

    void SymbolRecord(const T_Symbol& Symbol, int S, const QString& Code, int Index)
    {
        s_.clear();
        AppendInt(s_, S);
        Point(Symbol.X, Symbol.Y);
        s_ += ' ';
        s_ += scale8_;
        s_ += ' ';
        // The factor is 180 / pi, turning radians into degrees, and the sign reverses the sense of
        // rotation: pi / 2 gives about -90.
        AppendFixed(s_, -Symbol.Angle * 57.29577951308, 8);
        // Byte FE is "ţ" in CP1250, the mark by which the import tells a symbol from a text. It is
        // given as a byte because the record already holds encoded bytes.
        s_ += " 5 \"\xFE";
        AppendText(s_, Code);
        s_ += '"';
        Record(s_, Symbol, Index);
    }

    // Gives up to two records: the codes "515a" and "LAT1" get an extra "SLU" at the same place,
    // and an empty recoded code gets no record of its own.
    void SymbolRecords(const T_Symbol& Symbol, int S, int Index)
    {
        const QString code = RecodeSymbolCode(Symbol.Code).left(20);
        if (Symbol.Code == QLatin1String("515a") || Symbol.Code == QLatin1String("LAT1"))
            SymbolRecord(Symbol, S, QStringLiteral("SLU"), Index);
        if (!code.isEmpty())
            SymbolRecord(Symbol, S, code, Index);
    }

    // Shared by texts and memos. The leader point sits between the flags and the value, so Flags
    // must have been computed for the same Leader setting.
    void TextLike(const T_Node& Node, int S, double X, double Y, int FontSize, double Angle, int Flags,
                  bool Leader, double Xo, double Yo, const QString& Value, int Index)
    {
        s_.clear();
        AppendInt(s_, S);
        Point(X, Y);
        s_ += ' ';
        AppendFixed(s_, EwmapaTextHeight(FontSize), 8);
        s_ += ' ';
        // The angle is in degrees and turned the other way: 30 becomes 330, and 0 becomes 360.
        AppendFixed(s_, 360 - Angle, 8);
        s_ += ' ';
        AppendInt(s_, Flags);
        if (Leader)
            Point(Xo, Yo);
        s_ += " \"";
        AppendText(s_, Value);
        s_ += '"';
        Record(s_, Node, Index);
    }

    void TextRecord(const T_Text& Text, int S, int Index)
    {
        const bool leader = Text.MaOdnosnik();
        TextLike(Text, S, Text.X, Text.Y, Text.Font.Size, Text.Angle,
                 EwmapaJustification(Text.HorizJust, Text.VertJust, Text.Font.Underline, leader), leader, Text.xo,
                 Text.yo, Text.Text, Index);
    }

    // The lines of a memo go into one value joined by "|", so "A" and "B" give "A|B". Its own
    // justification is used only with a leader; without one, zeros are passed.
    void MemoRecord(const T_Memo& Memo, int S, int Index)
    {
        const bool leader = Memo.MaOdnosnik();
        const int flags = leader ? EwmapaJustification(Memo.TxtJust, 0, Memo.Font.Underline, true)
                                 : EwmapaJustification(0, 0, Memo.Font.Underline, false);
        TextLike(Memo, S, Memo.X, Memo.Y, Memo.Font.Size, Memo.Angle, flags, leader, Memo.xo, Memo.yo,
                 Memo.VerseList.join(QLatin1Char('|')), Index);
    }

    TTextFile& F_;
    bool withLayers_;
    // Negative means no type 2 export; zero is a valid split that flags every record "0".
    int split_;
    bool first_ = true;
    QString lastName_;
    int lastCode_ = 0;
    // Buffers reused from record to record. The flagged line needs its own, since the record
    // passed in is s_ itself.
    std::string s_, out_, scale2_, scale8_;
    long records_ = 0;
};

} // namespace

// A number written in the layer's name wins over the SubLayer field: "ulica podw.3" gives 3.
int LayerSubNumber(const T_Layer& Layer)
{
    const qsizetype at = Layer.Name.indexOf(SubLayerMark);
    if (at < 0)
        return int(Layer.SubLayer);
    bool ok = false;
    const int n = Layer.Name.mid(at + SubLayerMark.size(), 100).trimmed().toInt(&ok);
    // A suffix that is no number must not stop an export half-written.
    return ok ? n : int(Layer.SubLayer);
}

// Builds a new exporter for each call, so group state and count start afresh.
bool WriteEwmapa(TTextFile& F, const QString& LineLayer, const QString& TextLayer, bool WithLayers, int SplitIndex)
{
    return TEwmapaExport(F, WithLayers, SplitIndex).Run(LineLayer, TextLayer);
}

bool ExportEwmapa(const QString& FileName, const QString& LineLayer, const QString& TextLayer, bool WithLayers,
                  int SplitIndex, QString* Error)
{
    // Export type 2 leaves the selected objects out: when they are all there
    // is, the message says so.
    bool selectedLeftOut = false;
    // This scan only picks the wording of the message; the leaving out itself happens in Record.
    // Selected objects of kinds that are not exported do not count.
    if (SplitIndex >= 0 && MapObjects)
        for (const T_Node* node : *MapObjects) {
            const int tag = node->TypeTag();
            if (node->Selected && (tag == otLine || tag == otArc || tag == otSymbol || tag == otText || tag == otMemo)) {
                selectedLeftOut = true;
                break;
            }
        }
    return WriteExchangeFile(
        FileName, QStringLiteral("EWMAPA"),
        [&](TTextFile& F) { return WriteEwmapa(F, LineLayer, TextLayer, WithLayers, SplitIndex); },
        selectedLeftOut ? QStringLiteral("mapa nie zawiera niezaznaczonych linii, łuków, symboli ani tekstów")
                        : QStringLiteral("mapa nie zawiera linii, łuków, symboli ani tekstów"),
        Error);
}

// Answers false without creating a file or setting Error when there are no layers. Otherwise each
// layer gives an "l" and a "t" line with its name and sub-layer, after the fixed pair for layer 0.
bool WriteEwmapaLayerList(const QString& FileName, QString* Error)
{
    if (!MapLayers || MapLayers->Count() == 0)
        return false;
    return WriteExchangeFile(FileName, QStringLiteral("EWMAPA"), [](TTextFile& F) {
        F.WriteBytesLine("l 0");
        F.WriteBytesLine("t 0");
        for (const T_Layer* layer : *MapLayers) {
            const QString tail = EwmapaHeaderName(RecodeLayerName(LayerBaseName(layer->Name))) + QLatin1Char(' ')
                + QString::number(LayerSubNumber(*layer));
            F.WriteLine(QStringLiteral("l ") + tail);
            F.WriteLine(QStringLiteral("t ") + tail);
        }
        return true;
    }, QString(), Error);
}
