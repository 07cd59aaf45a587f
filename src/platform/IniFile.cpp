/*
 * Parses ini text into an ordered list of sections, each an ordered list of entries, and turns
 * that list back into text. Names are compared without regard to case and the first match counts.
 * The integer and boolean access is built on ReadString and WriteString. Edits change only what is
 * in memory until UpdateFile or SaveAs encodes the whole text and writes it out. Lines without a
 * key keep their raw text and their place among the others.
 */
#include "platform/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1250.h"

#include <QFile>

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

bool ReadCp1250File(const QString& fileName, QString& text)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // readAll has no failure result of its own, so without this check a partly read file would
    // pass as whole. On failure text is left untouched.
    if (f.error() != QFileDevice::NoError)
        return false;
    text = cp1250::decode(bytes);
    return true;
}

bool WriteCp1250File(const QString& fileName, const QString& text)
{
    return WriteFileAtomically(fileName, cp1250::encode(text));
}

IniFile::IniFile(const QString& fileName) : fileName_(fileName)
{
    QString text;
    if (ReadCp1250File(fileName, text)) {
        loaded_ = true;
        LoadFromText(text);
    }
}

// Replaces the preamble and sections held so far; fileName_ and loaded_ stay as they are.
void IniFile::LoadFromText(const QString& text)
{
    preamble_.clear();
    sections_.clear();
    // The list that takes the next entry. A push_back on sections_ may move the sections, so the
    // pointer is taken anew after each one.
    std::vector<Entry>* target = &preamble_;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The split leaves an empty piece after the last line end.
        if (i == lines.size() - 1 && line.isEmpty())
            break;
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'))) {
            sections_.push_back({t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed(), {}});
            target = &sections_.back().entries;
            continue;
        }
        Entry e;
        e.raw = line;
        // The first '=' divides: "a=b=c" gives key "a" and value "b=c". A line starting with '='
        // or ';' gets no key and is written back from raw.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && !t.startsWith(QLatin1Char(';'))) {
            e.key = line.left(eq).trimmed();
            e.value = line.mid(eq + 1).trimmed();
        }
        target->push_back(std::move(e));
    }
}

// Key lines in sections are rebuilt from their parts, so "a = 1" comes back as "a=1". Preamble
// lines go out raw even when they hold a key, since no edit reaches them.
QString IniFile::ToText() const
{
    QString out;
    auto put = [&out](const QString& line) {
        out += line;
        out += QLatin1String("\r\n");
    };
    for (const Entry& e : preamble_)
        put(e.raw);
    for (const Section& s : sections_) {
        put(QLatin1Char('[') + s.name + QLatin1Char(']'));
        for (const Entry& e : s.entries)
            put(e.key.isEmpty() ? e.raw : e.key + QLatin1Char('=') + e.value);
    }
    return out;
}

IniFile::Section* IniFile::findSection(const QString& name)
{
    for (Section& s : sections_)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    for (const Section& s : sections_)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

// Entries without a key are skipped, so an empty key never matches a comment or a blank line.
const IniFile::Entry* IniFile::findEntry(const Section& s, const QString& key)
{
    for (const Entry& e : s.entries)
        if (!e.key.isEmpty() && sameName(e.key, key))
            return &e;
    return nullptr;
}

bool IniFile::SectionExists(const QString& section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    return s && findEntry(*s, key);
}

QStringList IniFile::Sections() const
{
    QStringList out;
    for (const Section& s : sections_)
        out << s.name;
    return out;
}

QStringList IniFile::Keys(const QString& section) const
{
    QStringList out;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (!e.key.isEmpty())
                out << e.key;
    return out;
}

// The default is for a missing section or key; a key with nothing after its '=' gives an empty
// string.
QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Section* s = findSection(section);
    if (!s)
        return def;
    const Entry* e = findEntry(*s, key);
    return e ? e->value : def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const QString v = ReadString(section, key, QString());
    if (v.isEmpty())
        return def;
    // Parsed in 64 bits so that the range can be tested afterwards: "$FF" gives 255, while
    // "$FFFFFFFF" is 4294967295, above INT32_MAX, and gives the default.
    bool ok = false;
    qlonglong n;
    if (v.startsWith(QLatin1Char('$')))
        n = v.mid(1).toLongLong(&ok, 16);
    else if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = v.mid(2).toLongLong(&ok, 16);
    else
        n = v.toLongLong(&ok, 10);
    if (!ok || n < INT32_MIN || n > INT32_MAX)
        return def;
    return static_cast<int>(n);
}

// A word such as "yes" is no integer, so it gives def, carried through ReadInteger as 1 or 0.
bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& rawValue)
{
    // A line break inside a value would end the line and let the rest of the
    // value pose as keys or sections of its own on the next read.
    QString value = rawValue;
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    Section* s = findSection(section);
    if (!s) {
        sections_.push_back({section, {}});
        // Taken after the push_back, which may move the sections.
        s = &sections_.back();
    }
    for (Entry& e : s->entries) {
        if (!e.key.isEmpty() && sameName(e.key, key)) {
            e.value = value;
            return;
        }
    }
    // New keys go after the last key of the section, before trailing blank
    // lines, so the file keeps its paragraphs.
    auto pos = s->entries.end();
    // With a=1, b=2 and a blank line, pos steps back over the blank and the new key lands after
    // b=2; a comment stops the walk. The key is tested first because entries added here have an
    // empty raw and would otherwise pass for blank lines.
    while (pos != s->entries.begin() && std::prev(pos)->key.isEmpty()
           && std::prev(pos)->raw.trimmed().isEmpty())
        --pos;
    s->entries.insert(pos, Entry{QString(), key, value});
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Removes the first match only; a later entry of the same name is then the one that reads find.
void IniFile::DeleteKey(const QString& section, const QString& key)
{
    Section* s = findSection(section);
    if (!s)
        return;
    for (auto it = s->entries.begin(); it != s->entries.end(); ++it) {
        if (!it->key.isEmpty() && sameName(it->key, key)) {
            s->entries.erase(it);
            return;
        }
    }
}

void IniFile::EraseSection(const QString& section)
{
    for (auto it = sections_.begin(); it != sections_.end(); ++it) {
        if (sameName(it->name, section)) {
            sections_.erase(it);
            return;
        }
    }
}

bool IniFile::UpdateFile() const
{
    return !fileName_.isEmpty() && SaveAs(fileName_);
}

// fileName_ is not changed, so a later UpdateFile still writes to the name given at construction.
bool IniFile::SaveAs(const QString& fileName) const
{
    return WriteCp1250File(fileName, ToText());
}
