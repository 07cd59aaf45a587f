/*
 * Keeps a cursor over one table, with a list of the records a filter accepts and a buffer of field
 * values not yet written. Row numbers index that list, while record numbers index the table;
 * Record() maps the first to the second. SetField fills the buffer, entering edit state if needed,
 * and Post writes it by Update or Append, then rebuilds the list. Moving, filtering, inserting and
 * refreshing post pending changes first and give up if that fails. The free functions at the end
 * obtain a writable copy of a table and append records from one table to another.
 */
#include "document/tables/DataSet.h"

#include "platform/AppPaths.h"
#include "platform/UserPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Closes the previous table first, so after a failed open the set is inactive and the error text
// is kept. The filter survives and applies to the new table at once.
bool TDataSet::Open(const QString& folder, const QString& name)
{
    Close();
    if (!table_.Open(folder, name))
        return fail(table_.ErrorText());
    // Assigned directly so that OnStateChange waits for setState below, when the row list and
    // cursor already belong to the new table.
    state_ = dsBrowse;
    rebuildRows(-1);
    row_ = rows_.isEmpty() ? -1 : 0;
    setState(dsBrowse);
    dataChanged();
    return true;
}

bool TDataSet::OpenFile(const QString& path)
{
    const QString p = AppPaths::NormalizeSeparators(path);
    const int slash = p.lastIndexOf(QLatin1Char('/'));
    return Open(slash < 0 ? QStringLiteral(".") : p.left(slash), p.mid(slash + 1));
}

// Drops the buffer without posting it, so a caller that wants pending changes kept must call Post
// first. The filter stays in place.
void TDataSet::Close()
{
    table_.Close();
    rows_.clear();
    row_ = -1;
    buffer_.clear();
    if (state_ != dsInactive)
        setState(dsInactive);
}

void TDataSet::SetFilter(std::function<bool(const ParadoxTable&, int)> Accept)
{
    if (!postBeforeMove())
        return;
    filter_ = std::move(Accept);
    rebuildRows(-1);
    row_ = rows_.isEmpty() ? -1 : 0;
    dataChanged();
}

// Compares the value as text, exactly and with case; records whose value is invalid are hidden. An
// empty field name removes the filter.
void TDataSet::SetFieldFilter(const QString& Field, const QString& Value)
{
    if (Field.isEmpty()) {
        SetFilter(nullptr);
        return;
    }
    SetFilter([Field, Value](const ParadoxTable& t, int r) {
        const QVariant v = t.Value(r, Field);
        return v.isValid() && v.toString() == Value;
    });
}

// With rows_ holding 2, 5, 9 and row_ at 1 this gives record 5. During an insert it gives -1
// although row_ still marks the row left behind, because the new record is not in the table yet.
int TDataSet::Record() const
{
    if (state_ == dsInsert || row_ < 0 || row_ >= rows_.size())
        return -1;
    return rows_[row_];
}

bool TDataSet::First()
{
    return MoveTo(0);
}

bool TDataSet::Prior()
{
    return MoveTo(row_ - 1);
}

bool TDataSet::Next()
{
    return MoveTo(row_ + 1);
}

bool TDataSet::Last()
{
    return MoveTo(RecordCount() - 1);
}

bool TDataSet::MoveTo(int Row)
{
    if (!Active() || Row < 0 || Row >= RecordCount())
        return false;
    if (!postBeforeMove())
        return false;
    // Tested after posting, so asking for the current row still writes pending changes.
    if (Row == row_)
        return true;
    row_ = Row;
    dataChanged();
    return true;
}

bool TDataSet::MoveToRecord(int TableRecord)
{
    const int row = int(rows_.indexOf(TableRecord));
    return row >= 0 && MoveTo(row);
}

// Match receives table record numbers, but the result is a row number, suitable for MoveTo.
// Records hidden by the filter are not searched.
int TDataSet::FindRow(const std::function<bool(const ParadoxTable&, int)>& Match) const
{
    for (int i = 0; i < rows_.size(); ++i) {
        if (Match(table_, rows_[i]))
            return i;
    }
    return -1;
}

QVariant TDataSet::Field(const QString& Name) const
{
    // Buffered values win over stored ones, so a reader sees an edit before it is posted. During
    // an insert a field not yet set comes out null, since Record() is -1.
    if (state_ == dsEdit || state_ == dsInsert) {
        for (const auto& [name, value] : buffer_) {
            if (name.compare(Name, Qt::CaseInsensitive) == 0)
                return value;
        }
    }
    const int r = Record();
    if (r < 0)
        return QVariant();
    const QVariant v = table_.Value(r, Name);
    return v.isValid() ? v : QVariant();
}

QString TDataSet::FieldText(const QString& Name) const
{
    const QVariant v = Field(Name);
    if (v.isNull())
        return QString();
    const int f = table_.FieldIndex(Name);
    // Fifteen significant digits hide binary rounding noise: 0.30000000000000004 is shown as 0.3.
    if (f >= 0 && (table_.FieldAt(f).type == ParadoxTable::Number || table_.FieldAt(f).type == ParadoxTable::Currency))
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

bool TDataSet::Edit()
{
    if (state_ == dsEdit || state_ == dsInsert)
        return true;
    if (state_ != dsBrowse || Record() < 0)
        return false;
    buffer_.clear();
    setState(dsEdit);
    return true;
}

// Turns entered text into the field's type. A null value, or blank text for a field other than
// Alpha, gives a null value with ok true, which means clearing the field rather than an error.
// Values that are not strings pass through unchanged.
QVariant TDataSet::Convert(const ParadoxTable::Field& f, const QVariant& value, bool* ok)
{
    *ok = true;
    if (value.isNull() || !value.isValid())
        return QVariant();
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    if (text.trimmed().isEmpty() && f.type != ParadoxTable::Alpha)
        return QVariant();
    switch (f.type) {
    case ParadoxTable::Alpha:
        return text;
    case ParadoxTable::Short:
    case ParadoxTable::Long:
    case ParadoxTable::AutoInc: {
        const int v = text.trimmed().toInt(ok);
        // The accepted range is symmetric: -32767 passes, while -32768 and 32768 are refused.
        if (*ok && f.type == ParadoxTable::Short && (v < -32767 || v > 32767))
            *ok = false;
        return v;
    }
    case ParadoxTable::Number:
    case ParadoxTable::Currency: {
        QString t = text.trimmed();
        // Accepts a decimal comma, so "12,5" becomes 12.5. A grouped number such as "1.234,5"
        // turns into "1.234.5" and is refused.
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        return t.toDouble(ok);
    }
    case ParadoxTable::Logical: {
        const QString t = text.trimmed().toLower();
        if (t == QLatin1String("prawda") || t == QLatin1String("true") || t == QLatin1String("1"))
            return true;
        if (t == QLatin1String("fałsz") || t == QLatin1String("false") || t == QLatin1String("0"))
            return false;
        *ok = false;
        return QVariant();
    }
    default:
        return value;
    }
}

bool TDataSet::SetField(const QString& Name, const QVariant& Value)
{
    const int f = table_.FieldIndex(Name);
    if (f < 0)
        return false;
    bool ok = false;
    // Conversion comes before Edit(), so a refused value changes neither the state nor the buffer.
    const QVariant v = Convert(table_.FieldAt(f), Value, &ok);
    if (!ok)
        return false;
    if (!Edit())
        return false;
    // The table's own spelling of the name is stored, and an existing entry is overwritten, so the
    // buffer holds one value per field however often it is set.
    const QString name = table_.FieldAt(f).name;
    bool replaced = false;
    for (auto& entry : buffer_) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = v;
            replaced = true;
        }
    }
    if (!replaced)
        buffer_.append({name, v});
    dataChanged();
    return true;
}

bool TDataSet::Insert()
{
    if (!Active() || !postBeforeMove())
        return false;
    buffer_.clear();
    setState(dsInsert);
    dataChanged();
    return true;
}

// On failure the buffer and the state stay as they were, so the values can be corrected and posted
// again, or dropped with Cancel.
bool TDataSet::Post()
{
    if (state_ == dsBrowse)
        return true;
    if (state_ == dsEdit) {
        const int r = Record();
        // An edit that set no field writes nothing. Otherwise the cursor follows the record number
        // Update returns; a negative one means failure.
        const int after = buffer_.isEmpty() ? r : table_.Update(r, buffer_);
        if (after < 0)
            return fail(table_.ErrorText());
        buffer_.clear();
        // OnStateChange fires here, before the rows are rebuilt; handlers that need the new list
        // belong in OnDataChange.
        setState(dsBrowse);
        rebuildRows(after);
        dataChanged();
        return true;
    }
    if (state_ == dsInsert) {
        const int added = table_.Append(buffer_);
        if (added < 0)
            return fail(table_.ErrorText());
        buffer_.clear();
        setState(dsBrowse);
        rebuildRows(added);
        // The filter may hide the record just added. rebuildRows has then left row_ at -1, and the
        // cursor goes to the first row, or stays at -1 when no rows are left.
        if (rows_.indexOf(added) < 0)
            row_ = rows_.isEmpty() ? -1 : std::min<int>(std::max(row_, 0), int(rows_.size()) - 1);
        dataChanged();
        return true;
    }
    return false;
}

// Insert leaves row_ alone, so cancelling one returns to the row that was current before it.
void TDataSet::Cancel()
{
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    buffer_.clear();
    setState(dsBrowse);
    dataChanged();
}

// Deleting during an insert only abandons the new record. During an edit the buffered changes are
// discarded, even if the table then refuses the deletion.
bool TDataSet::Delete()
{
    if (state_ == dsInsert) {
        Cancel();
        return true;
    }
    const int r = Record();
    if (r < 0)
        return false;
    buffer_.clear();
    if (state_ == dsEdit)
        setState(dsBrowse);
    if (!table_.Delete(r))
        return fail(table_.ErrorText());
    const int keep = row_;
    rebuildRows(-1);
    // The same row number now shows the following record. Deleting row 4 of five leaves four rows,
    // so the cursor steps back to row 3.
    row_ = rows_.isEmpty() ? -1 : std::min<int>(keep, int(rows_.size()) - 1);
    dataChanged();
    return true;
}

bool TDataSet::Refresh()
{
    if (!Active())
        return false;
    if (!postBeforeMove())
        return false;
    const int record = Record();
    const QString path = table_.FilePath();
    const QFileInfo fi(path);
    if (!table_.Open(fi.absolutePath(), fi.fileName())) {
        // Copied before Close() touches the table, so that the reason for the failed open is the
        // one reported.
        const QString why = table_.ErrorText();
        Close();
        return fail(why);
    }
    rebuildRows(record);
    if (row_ < 0 && !rows_.isEmpty())
        row_ = 0;
    dataChanged();
    return true;
}

// Reads the whole table, ignoring the filter and the buffer. Values come in order of first
// appearance, without empty ones.
QStringList TDataSet::DistinctValues(const QString& Name) const
{
    QStringList out;
    const int f = table_.FieldIndex(Name);
    if (f < 0)
        return out;
    for (int r = 0; r < table_.RecordCount(); ++r) {
        const QString v = table_.Value(r, f).toString();
        if (!v.isEmpty() && !out.contains(v))
            out.append(v);
    }
    return out;
}

bool TDataSet::postBeforeMove()
{
    if (state_ != dsEdit && state_ != dsInsert)
        return true;
    if (Post())
        return true;
    ShowError(error_);
    return false;
}

// Puts the cursor on keepRecord if the filter accepts it, otherwise at -1. With records 2, 5, 9
// accepted, keeping 5 gives row 1 and keeping 4 gives -1. Callers that want another row must set
// row_ afterwards.
void TDataSet::rebuildRows(int keepRecord)
{
    rows_.clear();
    for (int r = 0; r < table_.RecordCount(); ++r) {
        if (!filter_ || filter_(table_, r))
            rows_.append(r);
    }
    row_ = keepRecord >= 0 ? int(rows_.indexOf(keepRecord)) : -1;
}

void TDataSet::dataChanged()
{
    if (OnDataChange)
        OnDataChange();
}

void TDataSet::setState(TState s)
{
    state_ = s;
    if (OnStateChange)
        OnStateChange();
}

bool TDataSet::fail(const QString& text)
{
    error_ = QStringLiteral("Błąd bazy danych: %1").arg(text);
    return false;
}

QString WritableTablePath(const QString& Path, QString* Error)
{
    const QFileInfo fi(Path);
    // Both the file and its folder must be writable for the table to be used in place. A missing
    // file also returns its path unchanged.
    if (!fi.exists() || (fi.isWritable() && QFileInfo(fi.absolutePath()).isWritable()))
        return Path;
    const QString dataDir = QDir(AppPaths::DataDir()).absolutePath();
    const QString writable = QDir(AppPaths::WritableDir()).absolutePath();
    const QString rel = QDir(dataDir).relativeFilePath(fi.absoluteFilePath());
    // Only tables below the data folder are copied, because the relative path is reused under the
    // writable folder: tab/x.db keeps its subfolder there.
    if (rel.startsWith(QLatin1String("..")) || dataDir == writable)
        return Path;
    const QString target = QDir(writable).filePath(rel);
    QDir().mkpath(QFileInfo(target).absolutePath());
    auto copy = [&](const QString& from, const QString& to) {
        QFile::remove(to);
        if (QFile::copy(from, to)) {
            // QFile::copy carries over the permissions, so a copy of a read-only table would be
            // read-only as well.
            QFile(to).setPermissions(QFile(to).permissions() | QFileDevice::WriteOwner);
            return true;
        }
        if (Error)
            *Error = QStringLiteral("Nie można skopiować tabeli %1 do %2").arg(from, to);
        return false;
    };
    if (!copy(fi.absoluteFilePath(), target))
        return QString();
    for (const char* ext : {".PX", ".px"}) {
        const QString px = fi.absoluteDir().filePath(fi.completeBaseName() + QLatin1String(ext));
        if (QFileInfo::exists(px)) {
            const QFileInfo tf(target);
            copy(px, tf.absoluteDir().filePath(tf.completeBaseName() + QLatin1String(ext)));
            // On a file system that ignores case both spellings name the same file, so one copy is
            // enough.
            break;
        }
    }
    return target;
}

// Fills Target's buffer from one source record, matching fields by name; the caller posts or
// cancels. Fields with "ID" in the name, on either side, and blank source fields are skipped.
bool CopyRecordFields(const ParadoxTable& Source, int Record, TDataSet& Target, QString* Error)
{
    const QString id = QStringLiteral("ID");
    for (int f = 0; f < Source.FieldCount(); ++f) {
        const ParadoxTable::Field& field = Source.FieldAt(f);
        if (field.name.contains(id) || Source.IsBlank(Record, f))
            continue;
        const int t = Target.Table().FieldIndex(field.name);
        if (t < 0 || Target.Table().FieldAt(t).name.contains(id))
            continue;
        const QVariant v = Source.Value(Record, f);
        if (!v.isValid() || v.isNull())
            continue;
        QVariant copy;
        // Most values travel as text so that SetField converts them to the target's type, which
        // may differ: 3.7 fits an Alpha field but is refused by a Long one. Dates and times stay
        // typed, as Convert has no parsing for them.
        switch (field.type) {
        case ParadoxTable::Date:
        case ParadoxTable::Time:
        case ParadoxTable::Timestamp:
            copy = v;
            break;
        case ParadoxTable::Number:
        case ParadoxTable::Currency:
            copy = QString::number(v.toDouble(), 'g', 15);
            break;
        case ParadoxTable::Logical:
            copy = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
            break;
        default:
            copy = v.toString();
            break;
        }
        if (!Target.SetField(field.name, copy)) {
            if (Error)
                *Error = QStringLiteral("Błąd bazy danych: wartość \"%1\" nie pasuje do pola %2")
                             .arg(copy.toString(), Target.Table().FieldAt(t).name);
            return false;
        }
    }
    return true;
}

// Stops at the first record that fails. Records posted before it stay in Target, and Appended
// tells how many there are.
bool AppendTableRecords(TDataSet& Target, const QString& SourcePath, QString* Error, int* Appended)
{
    if (Appended)
        *Appended = 0;
    ParadoxTable source;
    const QFileInfo fi(AppPaths::NormalizeSeparators(SourcePath));
    if (!source.Open(fi.absolutePath(), fi.fileName())) {
        if (Error)
            *Error = QStringLiteral("Błąd bazy danych: %1").arg(source.ErrorText());
        return false;
    }
    // The whole source is in memory now (the class reads a table whole), so
    // appending to the same file adds what it held when the append began.
    const int count = source.RecordCount();
    if (!Target.Post()) {
        if (Error)
            *Error = Target.ErrorText();
        return false;
    }
    for (int r = 0; r < count; ++r) {
        if (!Target.Insert())
            break;
        QString why;
        if (!CopyRecordFields(source, r, Target, &why)) {
            if (Error)
                *Error = why;
            // Leaves insert state, so the half-filled record is not posted by the next move.
            Target.Cancel();
            return false;
        }
        if (!Target.Post()) {
            if (Error)
                *Error = Target.ErrorText();
            Target.Cancel();
            return false;
        }
        if (Appended)
            ++*Appended;
    }
    return true;
}
