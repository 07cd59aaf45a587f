/*
 * Turns the table of print views into lines of text and back. For writing, ToBytes formats each
 * number with FormatViewReal and SaveView hands the bytes to the atomic writer. For reading, the
 * bytes are split into lines and parsed into a separate table, which replaces the current one only
 * when all its views were read. A view takes ten lines in a fixed order, so ToBytes and
 * LoadFromBytes must change together.
 */
#include "print/PrintViews.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1250.h"

#include <QFile>
#include <cmath>
#include <cstdio>
#include <vector>

// Rebuilds the printf text with a wider exponent and a sign column. 5739847.25 comes from printf
// as 5.73984725000000E+06; the mantissa stays, the digits 06 are padded to 0006 and a blank goes
// in front, which makes 23 characters.
QString FormatViewReal(double Value)
{
    // ReadReal refuses infinities and NaN, so writing one would make the whole file unreadable; 0
    // is written instead.
    if (!std::isfinite(Value))
        Value = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14E", Value);
    // The C library writes at least two exponent digits; the file has four.
    QString text = QString::fromLatin1(buf);
    const qsizetype e = text.indexOf(QLatin1Char('E'));
    const QString mantissa = text.left(e);
    const QChar sign = text.at(e + 1);
    const QString digits = text.mid(e + 2).rightJustified(4, QLatin1Char('0'));
    // The signbit test is for negative zero: it is not below 0, yet printf gives it a minus, and a
    // blank as well would make 24 characters.
    return (Value < 0 || std::signbit(Value) ? QString() : QStringLiteral(" ")) + mantissa + QLatin1Char('E') + sign
        + digits;
}

bool TPrintViews::Add(TPrintView View)
{
    if (count_ >= MaxPrintViews)
        return false;
    View.Name = View.Name.left(MaxPrintViewName);
    tab_[std::size_t(count_++)] = std::move(View);
    return true;
}

QStringList TPrintViews::Names() const
{
    QStringList names;
    for (int i = 0; i < count_; ++i) {
        QString name = tab_[std::size_t(i)].Name;
        name.replace(QLatin1Char(';'), QLatin1Char(','));
        // An unnamed view is listed under its zero-based index, so the list keeps one entry per
        // view and a position in it is also the index for View().
        names.append(name.isEmpty() ? QString::number(i) : name);
    }
    return names;
}

QByteArray TPrintViews::ToBytes() const
{
    QByteArray out;
    auto line = [&out](const QByteArray& Text) {
        out += Text;
        out += "\r\n";
    };
    auto real = [&line](double Value) { line(FormatViewReal(Value).toLatin1()); };
    line("[VIEWS]");
    line(QByteArray::number(count_));
    for (int i = 0; i < count_; ++i) {
        const TPrintView& v = tab_[std::size_t(i)];
        // A line break in a name would shift every later line.
        QString name = v.Name.left(MaxPrintViewName);
        name.replace(QLatin1Char('\r'), QLatin1Char(' '));
        name.replace(QLatin1Char('\n'), QLatin1Char(' '));
        line(cp1250::encode(name));
        real(v.X);
        real(v.Y);
        real(v.Rotation);
        real(v.minx);
        real(v.miny);
        real(v.maxx);
        real(v.maxy);
        // The reader compares this line with FALSE exactly and takes anything else as portrait.
        line(v.Portrait ? "TRUE" : "FALSE");
        // Closes the view. The reader does not look at its content but counts it as the tenth
        // line.
        line("=");
    }
    return out;
}

bool TPrintViews::SaveView(const QString& FileName, QString* Error) const
{
    if (count_ < 1)
        return true;
    return WriteFileAtomically(FileName, ToBytes(), Error);
}

namespace {

// Lines ended by CR LF, CR or LF: view files come from editors of every
// kind.
std::vector<QByteArray> SplitLines(const QByteArray& Bytes)
{
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = Bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = Bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.push_back(Bytes.mid(start, i - start));
        // The LF of a CR LF pair belongs to the same line end; taken alone it would add an empty
        // line and shift the ten-line layout. Two line ends in a row still give an empty line,
        // which is how an empty name is kept.
        if (c == '\r' && i + 1 < n && Bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // The last line may lack a line end; text that does end with one gets no extra empty line.
    if (start < n)
        lines.push_back(Bytes.mid(start));
    return lines;
}

bool ReadReal(const QByteArray& Line, double& Value)
{
    bool ok = false;
    // The trimming takes off the blank that FormatViewReal puts before numbers without a minus.
    // The conversion expects a decimal point whatever the user's locale.
    const double v = Line.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    Value = v;
    return true;
}

TPrintViews::TLoad Bad(QString* Error, const QString& Why)
{
    if (Error)
        *Error = QStringLiteral("Nieprawidłowy plik widoków: ") + Why;
    return TPrintViews::TLoad::Bad;
}

} // namespace

TPrintViews::TLoad TPrintViews::LoadFromBytes(const QByteArray& Bytes, QString* Error)
{
    const std::vector<QByteArray> lines = SplitLines(Bytes);
    // The header must match exactly, without trimming. Error is left untouched here, since this
    // answer only says that the bytes are something else.
    if (lines.empty() || lines[0] != "[VIEWS]")
        return TLoad::NotViews;
    if (lines.size() < 2)
        return Bad(Error, QStringLiteral("brak liczby widoków."));
    bool ok = false;
    const QByteArray countText = lines[1].trimmed();
    const int count = countText.toInt(&ok);
    if (!ok || count < 0 || count > MaxPrintViews)
        return Bad(Error, QStringLiteral("liczba widoków musi być od 0 do %1.").arg(MaxPrintViews));
    // Views are parsed into this table, so a failure halfway leaves tab_ and count_ as they were.
    std::array<TPrintView, MaxPrintViews> read{};
    std::size_t at = 2;
    for (int i = 0; i < count; ++i) {
        // All ten lines must be there before any is indexed, the closing one included. For the
        // second view at is 12, so the file needs at least 22 lines.
        if (lines.size() < at + 10)
            return Bad(Error, QStringLiteral("plik kończy się przed końcem widoku %1.").arg(i + 1));
        TPrintView& v = read[std::size_t(i)];
        v.Name = cp1250::decode(lines[at]).left(MaxPrintViewName);
        double* reals[7] = {&v.X, &v.Y, &v.Rotation, &v.minx, &v.miny, &v.maxx, &v.maxy};
        for (int k = 0; k < 7; ++k)
            if (!ReadReal(lines[at + 1 + std::size_t(k)], *reals[k]))
                return Bad(Error, QStringLiteral("widok %1 ma liczbę, której nie można odczytać.").arg(i + 1));
        v.Portrait = lines[at + 8] != "FALSE";
        at += 10;
    }
    tab_ = read;
    count_ = count;
    return TLoad::Loaded;
}

TPrintViews::TLoad TPrintViews::LoadViews(const QString& FileName, QString* Error)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return Bad(Error, f.errorString());
    // Fifty views take a few kilobytes; a far larger file is no views file.
    constexpr qint64 Limit = qint64(1) << 20;
    if (f.size() > Limit)
        return Bad(Error, QStringLiteral("plik jest za duży."));
    return LoadFromBytes(f.read(Limit), Error);
}
