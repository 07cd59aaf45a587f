/*
 * Turns table text into entries and back, and looks codes up in three tables that last as long as
 * the program. Loading splits the bytes into lines, parses each into a source and a target and
 * appends them to a table, whose index is then what every look-up goes through. Saving runs the
 * other way: rows become lines, and the finished bytes go to the atomic writer. Index keys and
 * looked-up codes pass through the same upper-casing, so a change to it must serve both.
 */
#include "formats/recode/RecodeTable.h"

#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The index stores the position the entry is about to take, so the insert has to come before the
// append. With two entries held, a third gets index 2. An entry with an empty source is listed but
// not indexed.
void TRecodeTable::Append(const QString& Source, const QString& Target)
{
    RecodeEntry e{Source.left(RecodeFieldLength), Target.left(RecodeFieldLength)};
    // First entry wins: a later duplicate never takes over the index.
    if (!e.Source.isEmpty()) {
        const QString key = RecodeUpper(e.Source);
        if (!index_.contains(key))
            index_.insert(key, int(entries_.size()));
    }
    entries_.append(std::move(e));
}

void TRecodeTable::Clear()
{
    entries_.clear();
    index_.clear();
}

// The pointer leads into the table's own list, so it must not be kept across an Append or Clear.
const QString* TRecodeTable::Find(const QString& Code) const
{
    if (Code.isEmpty())
        return nullptr;
    const auto it = index_.constFind(RecodeUpper(Code));
    return it == index_.constEnd() ? nullptr : &entries_.at(it.value()).Target;
}

QString RecodeUpper(const QString& Text)
{
    QString out = Text;
    for (QChar& ch : out) {
        const QChar up = ch.toUpper();
        unsigned char byte = 0;
        // The capital is taken only when it can be encoded: ą becomes Ą, while ÿ stays, its
        // capital having no byte in the code page.
        if (up != ch && cp1250::fromUnicode(up, byte))
            ch = up;
    }
    return out;
}

namespace {

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ');
}

// The target part: blanks skipped, then the word up to the next blank or
// carriage return, TABs taken out, upper-cased.
QString ParseTarget(const QString& Part)
{
    // Only blanks are skipped here. A TAB goes on to the word loop, which drops it without ending
    // the word, so "A", TAB, "B C" gives "AB".
    qsizetype i = 0;
    while (i < Part.size() && IsBlank(Part.at(i)))
        ++i;
    QString word;
    for (; i < Part.size(); ++i) {
        const QChar c = Part.at(i);
        if (IsBlank(c) || c == QLatin1Char('\r'))
            break;
        if (c != QLatin1Char('\t'))
            word.append(c);
    }
    return RecodeUpper(word);
}

} // namespace

RecodeEntry ParseRecodeLine(const QString& Line)
{
    RecodeEntry e;
    // The first "=" decides the form and wins over any blank before it: "a b=c" gives source "a b"
    // and target "C", and "a=b=c" gives source "a" and target "B=C".
    const qsizetype eq = Line.indexOf(QLatin1Char('='));
    if (eq >= 0) {
        e.Source = Line.left(eq);
        e.Target = ParseTarget(Line.mid(eq + 1));
    } else {
        qsizetype i = 0;
        while (i < Line.size() && IsBlank(Line.at(i)))
            ++i;
        const qsizetype start = i;
        while (i < Line.size() && !IsBlank(Line.at(i)) && Line.at(i) != QLatin1Char('\t')
               && Line.at(i) != QLatin1Char(','))
            ++i;
        e.Source = RecodeUpper(Line.mid(start, i - start));
        // A line that ends with its source gets an empty target.
        if (i < Line.size()) {
            if (IsBlank(Line.at(i))) {
                while (i < Line.size() && IsBlank(Line.at(i)))
                    ++i;
                // At most one TAB or comma is taken as part of the separator. "k1 , s2" gives "K1"
                // and "S2", but in "k1,,s2" the second comma stays in the target: ",S2".
                if (i < Line.size() && (Line.at(i) == QLatin1Char('\t') || Line.at(i) == QLatin1Char(',')))
                    ++i;
            } else {
                ++i; // the TAB or comma that ended the source
            }
        }
        e.Target = ParseTarget(Line.mid(i));
    }
    e.Source.truncate(RecodeFieldLength);
    e.Target.truncate(RecodeFieldLength);
    return e;
}

void LoadRecodeTableBytes(TRecodeTable& List, const QByteArray& Bytes)
{
    List.Clear();
    // Lines are cut on the raw bytes and then decoded one by one. A line end at the end of the
    // file adds no entry, because pos then equals the size; a last line without one is still read.
    qsizetype pos = 0;
    while (pos < Bytes.size()) {
        qsizetype end = Bytes.indexOf('\n', pos);
        const bool last = end < 0;
        if (last)
            end = Bytes.size();
        qsizetype len = end - pos;
        // One carriage return is dropped here, or a line holding only a source would keep it as
        // part of that source.
        if (len > 0 && Bytes.at(pos + len - 1) == '\r')
            --len;
        const RecodeEntry e = ParseRecodeLine(cp1250::decode(Bytes.constData() + pos, len));
        List.Append(e.Source, e.Target);
        pos = end + 1;
    }
}

bool LoadRecodeTable(TRecodeTable& List, const QString& FileName, QString* Error)
{
    // Cleared before opening, so that each failing path returns an empty table and not the
    // previous one.
    List.Clear();
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (Error)
            *Error = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    // readAll gives no sign of failure in its result, so a read that broke off is told from a
    // short file only by the error state.
    if (f.error() != QFileDevice::NoError) {
        if (Error)
            *Error = f.errorString();
        return false;
    }
    LoadRecodeTableBytes(List, bytes);
    return true;
}

void ClearRecodeTable(TRecodeTable& List)
{
    List.Clear();
}

// A matching entry with an empty target yields an empty text, not the code; the code comes back
// only when nothing matches.
QString LookupRecodeTable(const TRecodeTable& List, const QString& Code)
{
    const QString* target = List.Find(Code);
    return target ? *target : Code;
}

namespace {

// Whether "source target" reads back as this source: not when the source
// is empty (the target would become the source) or holds a character that
// ends a source word or starts the "=" form.
bool NeedsEquals(const QString& Source)
{
    if (Source.isEmpty())
        return true;
    for (const QChar c : Source) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char(',') || c == QLatin1Char('='))
            return true;
    }
    return false;
}

} // namespace

// The rows "A"/"5", "A B"/"5" and empty/"5" become "A 5", "A B=5" and "=5". With AlwaysEquals a
// wholly empty row becomes a lone "=".
QByteArray RecodeTableBytes(const QList<RecodeEntry>& Rows, bool AlwaysEquals)
{
    QByteArray out;
    for (const RecodeEntry& r : Rows) {
        QString line;
        if (!AlwaysEquals && r.Source.isEmpty() && r.Target.isEmpty())
            line = QStringLiteral(" ");
        else if (AlwaysEquals || NeedsEquals(r.Source))
            line = r.Source + QLatin1Char('=') + r.Target;
        else
            line = r.Source + QLatin1Char(' ') + r.Target;
        out += cp1250::encode(line);
        out += "\r\n";
    }
    return out;
}

bool SaveRecodeTable(const QString& FileName, const QList<RecodeEntry>& Rows, bool AlwaysEquals, QString* Error)
{
    // The folder is created first because the path from RecodeTableWritePath may lie in a user
    // folder that does not exist yet.
    const QString dir = QFileInfo(FileName).absolutePath();
    if (!QDir().mkpath(dir)) {
        if (Error)
            *Error = QStringLiteral("Nie można utworzyć folderu %1").arg(QDir::toNativeSeparators(dir));
        return false;
    }
    return WriteFileAtomically(FileName, RecodeTableBytes(Rows, AlwaysEquals), Error);
}

QString RecodeTableWritePath(const QString& FileName)
{
    return RecodeTableWritePath(FileName, AppPaths::DataDir(), AppPaths::WritableDir());
}

QString RecodeTableWritePath(const QString& FileName, const QString& DataDir, const QString& WritableDir)
{
    const QFileInfo fi(FileName);
    const QString dataDir = QDir(DataDir).absolutePath();
    // With one folder serving as both there is no separate place for a user copy.
    if (dataDir == QDir(WritableDir).absolutePath())
        return FileName;
    const QString folder = QDir(fi.absolutePath()).absolutePath();
    const QString shipped = AppPaths::FindCaseInsensitive(dataDir, QStringLiteral("SYMBOLE"));
    // Only a file directly in the shipped SYMBOLE folder is redirected; one in a subfolder or
    // anywhere else is saved where it was asked for.
    if (shipped.isEmpty() || QDir(shipped).absolutePath() != folder)
        return FileName;
    // A file that does not exist yet cannot forbid writing, so the folder's mode alone decides for
    // it.
    const bool writable = fi.exists() ? AtomicFile::ModeAllowsWriting(fi.absoluteFilePath()) : true;
    if (writable && AtomicFile::ModeAllowsWriting(folder))
        return FileName;
    // An existing user folder is reused whatever the case of its name. Otherwise the path is only
    // composed here, and SaveRecodeTable makes the folder.
    const QString copyDir = AppPaths::FindCaseInsensitive(WritableDir, QStringLiteral("SYMBOLE"));
    return QDir(copyDir.isEmpty() ? QDir(WritableDir).filePath(QStringLiteral("SYMBOLE")) : copyDir)
        .filePath(fi.fileName());
}

namespace {

struct TRecodeTables {
    TRecodeTable Symbols;
    TRecodeTable Lines;
    TRecodeTable Layers;
};

// Built on first use and never replaced, so references to the three tables stay valid; only their
// contents change.
TRecodeTables& Tables()
{
    static TRecodeTables tables;
    return tables;
}

} // namespace

TRecodeTable& SymbolList()
{
    return Tables().Symbols;
}

TRecodeTable& LineList()
{
    return Tables().Lines;
}

TRecodeTable& LayerList()
{
    return Tables().Layers;
}

// From here on the Recode functions return their input unchanged, until a table is filled again.
void ClearTables()
{
    SymbolList().Clear();
    LineList().Clear();
    LayerList().Clear();
}

QString RecodeSymbolCode(const QString& Code)
{
    return LookupRecodeTable(SymbolList(), Code);
}

QString RecodeLineCode(const QString& Code)
{
    return LookupRecodeTable(LineList(), Code);
}

QString RecodeLayerName(const QString& Name)
{
    return LookupRecodeTable(LayerList(), Name);
}
