/*
 * Turns the open map into TANGO text, object by object. WriteTango writes the options header, then
 * walks MapObjects and gives each supported object an "A" record, its "B" points, a "D" record for
 * texts, and last its "C" attributes. One string is shared as the line buffer: every helper
 * overwrites it, so a record must be written out before the next helper is called. Identifier
 * fields stay empty, so records belong together by their order alone.
 */
#include "formats/tango/TangoWriter.h"

#include "document/Geometry.h"
#include "document/io/ExchangeFile.h"
#include "document/Globals.h"
#include "document/io/TextFile.h"
#include "document/objects/Tarc.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/render/View.h"
#include "formats/attributes/Attributes.h"
#include "formats/core/AppendFixed.h"
#include "formats/recode/RecodeTable.h"
#include "formats/tango/TangoModel.h"
#include "platform/Cp1250.h"

#include <cmath>
#include <numbers>
#include <string>

namespace {

// The text becomes Windows-1250 bytes, which mix freely with the ASCII numbers and commas in one
// buffer.
void AppendText(std::string& Out, const QString& Text)
{
    const QByteArray b = cp1250::encode(Text);
    Out.append(b.constData(), std::size_t(b.size()));
}

void Write(TTextFile& F, const std::string& S)
{
    F.WriteBytesLine(std::string_view(S));
}

// "B,number,X,Y,H,0" of a point with a number and a height.
void WriteNumberedPoint(TTextFile& F, const QString& Number, double X, double Y, double H, std::string& s)
{
    s = "B,";
    AppendText(s, Number);
    s += ',';
    AppendFixed(s, X, 3);
    s += ',';
    AppendFixed(s, Y, 3);
    s += ',';
    AppendFixed(s, H, 3);
    s += ",0";
    Write(F, s);
}

// "B,,X,Y,,Tail" of a vertex.
void WriteVertex(TTextFile& F, double X, double Y, const char* Tail, std::string& s)
{
    s = "B,,";
    AppendFixed(s, X, 3);
    s += ',';
    AppendFixed(s, Y, 3);
    s += ",,";
    s += Tail;
    Write(F, s);
}

// The reader takes a text's position, angle and size from "D" and skips the "B" line before it.
void WriteTextRecords(TTextFile& F, double AngleDegrees, double X, double Y, const QString& Quoted, int Digit,
                      int FontSize, std::string& s)
{
    s = "A,TXT,4,,";
    AppendFixed(s, AngleDegrees, 5);
    s += ',';
    Write(F, s);
    WriteVertex(F, X, Y, "1", s);
    s = "D,1,\"";
    AppendText(s, Quoted);
    s += "\",";
    AppendFixed(s, X, 3);
    s += ',';
    AppendFixed(s, Y, 3);
    s += ',';
    // Degrees go through radians to grads: 90 becomes 100.00000.
    AppendFixed(s, AngleDegrees / TangoDegreesPerRadian * TangoGradsPerRadian, 5);
    s += ',';
    s += std::to_string(Digit);
    s += ',';
    // A quarter of the font size, which two decimals hold exactly: size 9 gives 2.25, and the
    // reader multiplies by 4 to get 9 again.
    AppendFixed(s, FontSize / 4.0, 2);
    s += ",,,1";
    Write(F, s);
}

// Attributes are separate text objects found by the owner's NodeID; those without a name are left
// out.
void WriteAttributes(TTextFile& F, const T_Node& Node, std::string& s)
{
    for (T_Text* t : AttributeTextsOf(Node.NodeID)) {
        if (t->AttrName == QLatin1String("__GESUT_TYPE") || t->AttrName.isEmpty())
            continue;
        QString value = t->Text;
        const qsizetype p = value.indexOf(QLatin1Char('['));
        const qsizetype q = value.indexOf(QLatin1Char(']'));
        // Positions as 1-based: p + 1 and q + 1, "none" as 0.
        if ((q + 1) > (p + 1) + 1)
            value = value.mid(p + 1, q - p - 1);
        s = "C,";
        AppendText(s, t->AttrName);
        s += '=';
        AppendText(s, value);
        Write(F, s);
    }
}

} // namespace

bool WriteTango(TTextFile& F)
{
    TAttributeIndexScope attributes;
    F.WriteBytesLine(";Eksport z programu Tervanda");
    F.WriteBytesLine("[OPCJE]");
    F.WriteBytesLine("WersjaFormatu=1.00");
    F.WriteBytesLine("System=GEO-INFO V");
    F.WriteBytesLine("Skala=" + std::to_string(MapViewport->Scale));
    // Holds a letter outside ASCII, so it goes out as a QString, not as raw bytes.
    F.WriteLine(QStringLiteral("Układ=2000_18"));
    F.WriteBytesLine("[OBIEKTY]");
    std::string s;
    // Taken after the header, so that any record at all makes the final count larger.
    const qint64 header = F.BytesWritten();
    for (T_Node* node : *MapObjects) {
        if (!node)
            continue;
        bool written = true;
        switch (node->TypeTag()) {
        case otFreePoint: {
            // A free point goes out as kind 1 like a symbol, so the reader brings it back as a
            // T_Symbol.
            auto* p = static_cast<T_Free_Point*>(node);
            s = "A,";
            AppendText(s, RecodeSymbolCode(QStringLiteral("203")));
            s += ",1,,0,";
            Write(F, s);
            WriteNumberedPoint(F, p->Number, p->X, p->Y, p->Height, s);
            break;
        }
        case otSymbol: {
            auto* sym = static_cast<T_Symbol*>(node);
            s = "A,";
            AppendText(s, RecodeSymbolCode(sym->Code));
            s += ",1,,";
            // The turn is reversed: an angle of pi/2 is written as 300 grads, and the reader takes
            // it from 400 to get 100 grads back.
            AppendFixed(s, RadiansToAngle(1, 2 * std::numbers::pi - sym->Angle), 5);
            s += ',';
            Write(F, s);
            const QString number = sym->Number.isEmpty() ? QString::fromLatin1(TangoNoNumber) : sym->Number.left(30);
            WriteNumberedPoint(F, number, sym->X, sym->Y, sym->Height, s);
            break;
        }
        case otLine: {
            auto* line = static_cast<T_Line*>(node);
            s = "A,";
            AppendText(s, RecodeLineCode(QString::number(line->LineCode)));
            // The width is left empty; the reader then uses its own default.
            s += ",2,,0,";
            Write(F, s);
            for (int i = 0; i < line->Count(); ++i) {
                const T_Real_Point p = line->GetPoint(i);
                WriteVertex(F, p.X, p.Y, "1", s);
            }
            break;
        }
        case otArc: {
            auto* arc = static_cast<T_Arc*>(node);
            s = "A,";
            AppendText(s, RecodeLineCode(QString::number(arc->Code)));
            s += ",2,,0,";
            Write(F, s);
            double xs = 0, ys = 0, r = 0, a1 = 0, a2 = 0;
            arc->GetArcData(xs, ys, r, a1, a2);
            // The mean angle gives a third point on the curve; the reader ignores the tails and
            // makes a line of three vertices.
            const double am = (a1 + a2) / 2;
            WriteVertex(F, xs + r * std::cos(a1), ys + r * std::sin(a1), "33", s);
            WriteVertex(F, xs + r * std::cos(am), ys + r * std::sin(am), "1", s);
            WriteVertex(F, xs + r * std::cos(a2), ys + r * std::sin(a2), "0", s);
            break;
        }
        case otText: {
            auto* text = static_cast<T_Text*>(node);
            // An attribute's text is written as a "C" record of its owner, not as an object too.
            if (text->isAttr()) {
                written = false;
                break;
            }
            WriteTextRecords(F, text->Angle, text->X, text->Y, text->Text,
                             TangoJustDigit(text->HorizJust, text->VertJust), text->Font.Size, s);
            break;
        }
        case otMemo: {
            // Verses are joined by '|', the mark by which the reader builds a T_Memo again; a
            // single verse has none and returns as a T_Text.
            auto* memo = static_cast<T_Memo*>(node);
            WriteTextRecords(F, memo->Angle, memo->X, memo->Y, memo->VerseList.join(QLatin1Char('|')),
                             int(memo->VerseList.size()) - 1, memo->Font.Size, s);
            break;
        }
        default:
            written = false;
            break;
        }
        // Attributes follow their object's records; an object without
        // records would lend them to the object before it.
        if (written)
            WriteAttributes(F, *node, s);
    }
    return F.BytesWritten() > header;
}

// The message lists the kinds WriteTango handles, so a new case in its switch belongs here too.
bool ExportTango(const QString& FileName, QString* Error)
{
    return WriteExchangeFile(FileName, QStringLiteral("TANGO"), &WriteTango,
                             QStringLiteral("mapa nie zawiera punktów, symboli, linii, łuków ani tekstów"), Error);
}
