/*
 * Writes points to a text file or to a point table, leaving out those without a number. For the
 * file, each letter of the control string puts one value into a slot, the parsed format turns the
 * slots into a line, and the encoded lines pass through a buffer into an atomic file. Failures
 * come back as an outcome, which ExportOutcomeMessage puts into words. For the table,
 * ExportZentrix checks the connection and speaks to the user, while WritePointsToTable stores the
 * points as one batch.
 */
#include "geodesy/points/PointExport.h"

#include <algorithm>

#include "document/io/ExchangeFile.h"
#include "document/io/Format.h"
#include "document/Globals.h"
#include "document/tables/PointTable.h"
#include "document/objects/Tfreept.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1250.h"
#include "platform/UserPrompt.h"

namespace {

// A width or precision past this is no layout anyone means, and would let
// one line claim gigabytes.
constexpr int MaxFieldWidth = 1000;

} // namespace

// Cuts the format into pieces, each a literal text followed by at most one conversion. "x %-5s|"
// becomes "x " with a left-aligned field of 5, then "|" without a conversion.
bool TSlotFormat::Parse(const QString& Format)
{
    pieces_.clear();
    error_.clear();
    // Clearing the pieces means that a refused format produces an empty line rather than part of
    // one.
    const auto invalid = [this, &Format] {
        pieces_.clear();
        error_ = QStringLiteral("Nieprawidłowy format eksportu „%1”: dozwolone są tylko %s (z wyrównaniem, "
                                "szerokością i dokładnością) oraz %%")
                     .arg(Format);
        return false;
    };
    Piece piece;
    int conversions = 0;
    const qsizetype n = Format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Format[i];
        if (c != QLatin1Char('%')) {
            piece.Literal += c;
            continue;
        }
        // Steps past the percent sign; one that ends the format has nothing to introduce and is
        // refused.
        if (++i >= n)
            return invalid();
        if (Format[i] == QLatin1Char('%')) {
            piece.Literal += QLatin1Char('%');
            continue;
        }
        // The other flags are accepted but have no effect.
        for (; i < n && QStringLiteral("-+ #0").contains(Format[i]); ++i)
            if (Format[i] == QLatin1Char('-'))
                piece.Left = true;
        // Leaves i on the first character that is not a digit. The limit is tested after each
        // digit, so value cannot overflow: 1000 passes, 1001 is refused. No digits give 0, so
        // "%.s" prints nothing of its value. The test against 128 keeps out digits of other
        // scripts, which isDigit accepts.
        const auto digits = [&](int& value) {
            value = 0;
            for (; i < n && Format[i].isDigit() && Format[i].unicode() < 128; ++i) {
                value = value * 10 + (Format[i].unicode() - '0');
                if (value > MaxFieldWidth)
                    return false;
            }
            return true;
        };
        if (!digits(piece.Width))
            return invalid();
        if (i < n && Format[i] == QLatin1Char('.')) {
            ++i;
            if (!digits(piece.Precision))
                return invalid();
        }
        // The count goes up only once an 's' has been found. i stays on that letter, and the
        // loop's own step passes it.
        if (i >= n || Format[i] != QLatin1Char('s') || ++conversions > ExportSlotCount)
            return invalid();
        piece.Conversion = true;
        pieces_.push_back(std::move(piece));
        piece = Piece();
    }
    // The text after the last conversion, possibly empty, forms the closing piece.
    pieces_.push_back(std::move(piece));
    return true;
}

QString TSlotFormat::Apply(const QStringList& Slots) const
{
    QString line;
    AppendTo(Slots, line);
    return line;
}

// Adds to Line without clearing it, so a caller reusing the buffer must empty it first.
void TSlotFormat::AppendTo(const QStringList& Slots, QString& Line) const
{
    int slot = 0;
    for (const Piece& p : pieces_) {
        Line += p.Literal;
        if (!p.Conversion)
            continue;
        // Conversions take the slots in order; one with no slot left prints as empty but is still
        // padded to its width.
        const QString value = slot < Slots.size() ? Slots[slot] : QString();
        ++slot;
        // Precision cuts, width only pads: "%6.3s" with "12345" gives three blanks and "123",
        // while "%3s" leaves all five characters.
        const qsizetype used = p.Precision >= 0 ? std::min<qsizetype>(value.size(), p.Precision) : value.size();
        const qsizetype pad = std::max<qsizetype>(0, p.Width - used);
        if (!p.Left)
            Line.resize(Line.size() + pad, QLatin1Char(' '));
        Line.append(QStringView(value).left(used));
        if (p.Left)
            Line.resize(Line.size() + pad, QLatin1Char(' '));
    }
}

TExportOutcome ExpGenericFile(const std::vector<T_Free_Point*>& Points, const QString& FileName, QString Fmt,
                              const QString& Ctrl, const QString& Before, const QString& After)
{
    // Also returned as it is for an empty list, since all_of holds when there is nothing to test.
    TExportOutcome out;
    // A point without a number is not written: with no other, no file is.
    if (std::all_of(Points.begin(), Points.end(), [](const T_Free_Point* p) { return p->Number.isEmpty(); }))
        return out;
    // Ten value slots: a longer control string is refused before the file
    // is touched.
    if (Ctrl.size() > ExportSlotCount) {
        out.Result = TExportResult::ControlTooLong;
        out.Error = QStringLiteral("Kolejność „%1” ma więcej niż %2 liter").arg(Ctrl).arg(ExportSlotCount);
        return out;
    }
    AtomicFile file(FileName);
    if (!file.Open()) {
        out.Result = TExportResult::WriteError;
        out.Error = file.ErrorString();
        return out;
    }
    // The file goes out in pieces through one buffer that stays in the
    // cache; a failed piece fails the commit below.
    constexpr qsizetype PieceBytes = qsizetype(1) << 18;
    QByteArray bytes;
    // The extra 4096 bytes leave room for the line that crosses the piece size, so ordinary lines
    // do not make the buffer grow.
    bytes.reserve(PieceBytes + 4096);
    const auto addLine = [&bytes, &file](const QString& line) {
        cp1250::encodeAppend(line, bytes);
        bytes += "\r\n";
        if (bytes.size() >= PieceBytes) {
            file.Write(bytes);
            bytes.truncate(0);
        }
    };
    QString line; // one buffer for every point line
    if (!Before.isEmpty())
        addLine(Before);

    // A format with too few conversions is extended: "nxy" with "%s" lacks two and becomes "%s %s
    // %s". With too many, the difference is negative, nothing is added and the surplus fields
    // print empty.
    const int missing = int(Ctrl.size()) - int(Fmt.count(QLatin1Char('%')));
    for (int i = 0; i < missing; ++i)
        Fmt += QStringLiteral(" %s");
    TSlotFormat format;
    // The format is read at the first numbered point, after its control letters, so an unknown
    // letter is reported ahead of a bad format.
    bool formatRead = false;

    out.Result = TExportResult::Written;
    QStringList values(ExportSlotCount);
    for (const T_Free_Point* p : Points) {
        if (p->Number.isEmpty())
            continue;
        for (QString& v : values)
            v.clear();
        for (qsizetype k = 0; k < Ctrl.size() && out.Result == TExportResult::Written; ++k) {
            QString& v = values[k];
            switch (Ctrl[k].unicode()) {
            case 'n': v = p->Number; break;
            case 'x': v = FormatCoord(p->X); break;
            case 'y': v = FormatCoord(p->Y); break;
            case 'h': v = FormatDecimals(Cfg.ndigH + 1, p->Height); break;
            case 'k': v = p->Code; break;
            // The control string is the same for every point, so an unknown letter is met at the
            // first numbered one and no point line is written.
            default: out.Result = TExportResult::ControlEnded; break;
            }
            // "12,50" becomes "12.50". Only the first comma is replaced, and this applies to
            // numbers and codes too.
            const qsizetype comma = v.indexOf(QLatin1Char(','));
            if (comma >= 0)
                v[comma] = QLatin1Char('.');
        }
        // The break inside the switch leaves only the switch; this one ends the loop over the
        // points.
        if (out.Result != TExportResult::Written)
            break;
        if (!formatRead) {
            formatRead = true;
            if (!format.Parse(Fmt)) {
                out.Result = TExportResult::FormatError;
                out.Error = format.Error();
                break;
            }
        }
        line.truncate(0);
        format.AppendTo(values, line);
        addLine(line);
        ++out.PointLines;
    }
    if (out.Result == TExportResult::Written && !After.isEmpty())
        addLine(After);
    // Sends what remains in the buffer, and commits only if that succeeded. A failure here
    // replaces whatever result was set before.
    if (!file.Write(bytes) || !file.Commit()) {
        out.Result = TExportResult::WriteError;
        out.Error = file.ErrorString();
    }
    return out;
}

QString ExportOutcomeMessage(const TExportOutcome& Outcome, const QString& FileName)
{
    switch (Outcome.Result) {
    case TExportResult::Nothing: return NothingToWriteText(FileName, NoPointToWrite());
    case TExportResult::FormatError:
    case TExportResult::ControlTooLong: return Outcome.Error;
    case TExportResult::WriteError:
        return QStringLiteral("Błąd zapisu pliku %1: %2").arg(FileName, Outcome.Error);
    // Written and ControlEnded give an empty text: there is nothing to tell the user.
    default: return QString();
    }
}

QString NoPointToWrite()
{
    return QStringLiteral("nie wybrano żadnego punktu z numerem");
}

QString NoPointsToTableText(const QString& Table)
{
    return QStringLiteral("Nie zapisano punktów do tabeli %1: ").arg(Table) + NoPointToWrite();
}

// Returns the number stored, or -1 with Error set. Once the table is open, every way out closes
// it, even if the caller had opened it.
int WritePointsToTable(T_Point_Table& Tb, const std::vector<T_Free_Point*>& Points, QString& Error)
{
    if (!Tb.Active() && !Tb.Open()) {
        Error = Tb.ErrorText();
        return -1;
    }
    ParadoxTable& t = Tb.Table();
    // Every point goes into the table's copy in memory; the table is
    // written once, at the end.
    t.BeginBatch();
    int count = 0;
    bool failed = false;
    for (const T_Free_Point* p : Points) {
        if (p->Number.isEmpty())
            continue;
        if (!StorePointInTable(Tb, p->Number, p->Code, p->X, p->Y, p->Height)) {
            // Leaves the loop instead of returning, because the batch still has to be ended.
            failed = true;
            break;
        }
        ++count;
    }
    // EndBatch stands first so that it runs even after a failed point; with the operands swapped,
    // the batch would stay open.
    if (!t.EndBatch() || failed) {
        Error = Tb.ErrorText();
        Tb.Close();
        return -1;
    }
    Tb.Close();
    return count;
}

int ExportZentrix(T_Point_Table& Tb, const std::vector<T_Free_Point*>& Points)
{
    const QString first = QStringLiteral("Najpierw podłącz tabelę - menu Punkty->Tabela ");
    if (Tb.DatabaseName.isEmpty()) {
        ShowMessage(first);
        return -1;
    }
    // Opening here gives a failed connection its own message; WritePointsToTable then finds the
    // table active.
    if (!Tb.Active() && !Tb.Open()) {
        ShowMessage(first + Tb.DatabaseName);
        return -1;
    }
    if (std::all_of(Points.begin(), Points.end(), [](const T_Free_Point* p) { return p->Number.isEmpty(); })) {
        // WritePointsToTable, which would close the table, is not reached on this path. The 0
        // tells "nothing to write" from the -1 of a failure.
        Tb.Close();
        ShowMessage(NoPointsToTableText(Tb.DatabaseName));
        return 0;
    }
    QString error;
    const int count = WritePointsToTable(Tb, Points, error);
    if (count < 0) {
        ShowError(QStringLiteral("Błąd zapisu tabeli punktów %1: %2").arg(Tb.DatabaseName, error));
        return -1;
    }
    ShowMessage(QStringLiteral("Zapisano ") + QString::number(count) + QStringLiteral(" punktów") + QLatin1Char('\r')
                + QStringLiteral("do obiektu ") + Tb.DatabaseName);
    return count;
}
