// tvdtables: builds the Paradox tables we ship from their text sources and
// prints any Paradox table as text.
//
//   tvdtables build SRC.txt OUT.DB
//   tvdtables dump TABLE.DB
//
// Text form (UTF-8, the same for both directions, so a dump builds again):
// - lines starting with '#' and empty lines are ignored;
// - the first other line names the fields, separated by tabs, each as
//   NAME:TYPE with TYPE one of A<width 1-255> (alpha), S (short integer),
//   I (long integer), N (number), $ (currency), L (logical), D (date,
//   yyyy-mm-dd), T (time, hh:mm:ss.zzz), @ (timestamp, yyyy-mm-ddThh:mm:ss.zzz),
//   + (auto-increment); a '*' after the type marks a field of the primary
//   key, which must be the leading fields;
// - every further line is one record: values separated by tabs, in field
//   order; an empty value is blank; missing trailing values are blank;
//   logical values are True or False; numbers use a decimal point;
// - inside a value "\t", "\n", "\r" and "\\" stand for a tab, a line feed,
//   a carriage return and a backslash; any other backslash is itself.
// Tabs separate values because dash patterns and symbol definitions hold
// blanks, commas and semicolons.
#include "document/tables/ParadoxTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <cstdio>

namespace {

void printErr(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

QString unescape(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar n = s.at(i + 1);
            if (n == QLatin1Char('t') || n == QLatin1Char('n') || n == QLatin1Char('r') || n == QLatin1Char('\\')) {
                out += n == QLatin1Char('t')   ? QLatin1Char('\t')
                    : n == QLatin1Char('n') ? QLatin1Char('\n')
                    : n == QLatin1Char('r') ? QLatin1Char('\r')
                                            : QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString escape(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\\') && i + 1 < s.size()
                 && QStringLiteral("tnr\\").contains(s.at(i + 1)))
            out += QStringLiteral("\\\\"); // would read back as an escape
        else if (c == QLatin1Char('\\') && i + 1 == s.size())
            out += QStringLiteral("\\\\");
        else
            out += c;
    }
    return out;
}

int build(const QString& source, const QString& output)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        printErr(QStringLiteral("%1: %2").arg(source, in.errorString()));
        return 1;
    }
    const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    QList<ParadoxTable::FieldDef> defs;
    int keys = 0;
    bool keysEnded = false;
    int headerLine = -1;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        headerLine = i;
        for (const QString& cell : line.split(QLatin1Char('\t'))) {
            const int colon = cell.lastIndexOf(QLatin1Char(':'));
            QString type = colon > 0 ? cell.mid(colon + 1).trimmed() : QString();
            const bool key = type.endsWith(QLatin1Char('*'));
            if (key)
                type.chop(1);
            ParadoxTable::FieldDef d;
            d.name = colon > 0 ? cell.left(colon).trimmed() : QString();
            if (d.name.isEmpty() || !ParadoxTable::ParseTypeText(type, d.type, d.size)) {
                printErr(QStringLiteral("%1:%2: niepoprawny opis pola \"%3\"").arg(source).arg(i + 1).arg(cell));
                return 1;
            }
            if (key && keysEnded) {
                printErr(QStringLiteral("%1:%2: pola klucza muszą być pierwsze").arg(source).arg(i + 1));
                return 1;
            }
            keys += key ? 1 : 0;
            keysEnded = keysEnded || !key;
            defs.append(d);
        }
        break;
    }
    if (headerLine < 0) {
        printErr(QStringLiteral("%1: brak wiersza z opisem pól").arg(source));
        return 1;
    }
    const QFileInfo out(output);
    ParadoxTable table;
    if (!table.Create(out.absolutePath(), out.fileName(), defs, keys, true)) {
        printErr(table.ErrorText());
        return 1;
    }
    const QString written = table.FilePath();
    auto abandon = [&](const QString& why) {
        printErr(why);
        table.Close();
        QFile::remove(written);
        const QFileInfo fi(written);
        QFile::remove(fi.absoluteDir().filePath(fi.completeBaseName() + QStringLiteral(".PX")));
        QFile::remove(fi.absoluteDir().filePath(fi.completeBaseName() + QStringLiteral(".px")));
        return 1;
    };
    table.BeginBatch();
    for (int i = headerLine + 1; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.size() > defs.size())
            return abandon(QStringLiteral("%1:%2: %3 wartości, a pól jest %4")
                               .arg(source).arg(i + 1).arg(cells.size()).arg(defs.size()));
        ParadoxTable::Values values;
        for (int c = 0; c < cells.size(); ++c)
            values.append({defs[c].name, cells[c].isEmpty() ? QVariant() : QVariant(unescape(cells[c]))});
        if (table.Append(values) < 0)
            return abandon(QStringLiteral("%1:%2: %3").arg(source).arg(i + 1).arg(table.ErrorText()));
    }
    if (!table.EndBatch())
        return abandon(table.ErrorText());
    return 0;
}

QString formatValue(const ParadoxTable& table, int record, int field)
{
    const QVariant v = table.Value(record, field);
    if (!v.isValid())
        return table.IsBlank(record, field) ? QString() : QStringLiteral("?");
    if (v.isNull())
        return QString();
    switch (table.FieldAt(field).type) {
    case ParadoxTable::Alpha:
        return escape(v.toString());
    case ParadoxTable::Number:
    case ParadoxTable::Currency:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case ParadoxTable::Logical:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ParadoxTable::Date:
        return v.toDate().toString(Qt::ISODate);
    case ParadoxTable::Time:
        return v.toTime().toString(Qt::ISODateWithMs);
    case ParadoxTable::Timestamp:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    default:
        return v.toString();
    }
}

int dump(const QString& path)
{
    const QFileInfo fi(path);
    ParadoxTable table;
    if (!table.Open(fi.absolutePath(), fi.fileName())) {
        printErr(table.ErrorText());
        return 1;
    }
    QStringList header;
    for (int f = 0; f < table.FieldCount(); ++f)
        header << table.FieldAt(f).name + QLatin1Char(':') + ParadoxTable::TypeText(table.FieldAt(f))
                + (f < table.KeyFieldCount() ? QStringLiteral("*") : QString());
    QByteArray out = header.join(QLatin1Char('\t')).toUtf8() + '\n';
    for (int r = 0; r < table.RecordCount(); ++r) {
        QStringList cells;
        for (int f = 0; f < table.FieldCount(); ++f)
            cells << formatValue(table, r, f);
        out += cells.join(QLatin1Char('\t')).toUtf8() + '\n';
    }
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("build"))
        return build(args[2], args[3]);
    if (args.size() == 3 && args[1] == QLatin1String("dump"))
        return dump(args[2]);
    printErr(QStringLiteral("użycie: tvdtables build ŹRÓDŁO.txt TABELA.DB | tvdtables dump TABELA.DB"));
    return 2;
}
