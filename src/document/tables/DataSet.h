#pragma once
// A table being browsed and edited record by record, as the record editors
// and the K-1 code browser need it: a current record, an optional filter,
// an edit buffer that is posted to the table (each post written at once by
// ParadoxTable) or cancelled, and look-ups that compare values. No query
// text is ever built from what the user typed.
//
// Moving to another record posts a pending edit first; when that post
// fails the move does not happen, the buffer stays and the error is shown.
#include "document/tables/ParadoxTable.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class TDataSet {
public:
    enum TState { dsInactive, dsBrowse, dsEdit, dsInsert };

    TDataSet() = default;
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // Opens folder/name (see ParadoxTable::Open); the first record becomes
    // current. False with ErrorText() when the table cannot be opened.
    bool Open(const QString& folder, const QString& name);
    // Opens a full file path ('/' or '\\' before the name).
    bool OpenFile(const QString& path);
    void Close();
    bool Active() const { return state_ != dsInactive; }
    TState State() const { return state_; }
    QString ErrorText() const { return error_; }
    QString FilePath() const { return table_.FilePath(); }
    const ParadoxTable& Table() const { return table_; }

    // The records shown: those the filter accepts (a table record index),
    // in table order. Setting a filter makes the first of them current.
    void SetFilter(std::function<bool(const ParadoxTable&, int)> Accept);
    // Records whose field, as text, equals Value (letter case included);
    // an empty Field shows every record.
    void SetFieldFilter(const QString& Field, const QString& Value);

    int RecordCount() const { return int(rows_.size()); }
    // Position among the shown records, -1 when there is none.
    int RecNo() const { return row_; }
    // The current table record, -1 when none (or a record being inserted).
    int Record() const;
    // The table record shown at a position.
    int RowRecord(int Row) const { return Row >= 0 && Row < rows_.size() ? rows_[Row] : -1; }
    bool Bof() const { return row_ <= 0; }
    bool Eof() const { return row_ < 0 || row_ >= RecordCount() - 1; }

    bool First();
    bool Prior();
    bool Next();
    bool Last();
    bool MoveTo(int Row);
    // Makes the shown record of that table record current; false when the
    // filter hides it.
    bool MoveToRecord(int TableRecord);
    // The first shown record for which Match is true, -1 when none.
    int FindRow(const std::function<bool(const ParadoxTable&, int)>& Match) const;

    // The current record's value (the edit buffer's while editing); a null
    // QVariant when there is no current record or no such field.
    QVariant Field(const QString& Name) const;
    QString FieldText(const QString& Name) const;
    bool HasField(const QString& Name) const { return table_.FieldIndex(Name) >= 0; }

    // Puts the current record into edit state (nothing to do when it
    // already is); false when there is no record.
    bool Edit();
    // Changes a field of the buffer, entering edit state first. A text
    // value is converted to the field's type; false (nothing changed) when
    // it does not convert.
    bool SetField(const QString& Name, const QVariant& Value);
    // A new blank record, added to the table by Post.
    bool Insert();
    // Writes the buffer; in browse state there is nothing to write and it
    // succeeds. False with ErrorText() when the table refused the record;
    // the buffer is kept.
    bool Post();
    void Cancel();
    bool Delete();
    // Reads the table again, keeping the current record where it can.
    bool Refresh();

    // Distinct non-blank texts of a field over the whole table, in order of
    // first appearance.
    QStringList DistinctValues(const QString& Name) const;

    // Called after the current record or a field value changed, and after
    // the state changed.
    std::function<void()> OnDataChange;
    std::function<void()> OnStateChange;

private:
    bool postBeforeMove();
    void rebuildRows(int keepRecord);
    void dataChanged();
    void setState(TState s);
    bool fail(const QString& text);
    static QVariant Convert(const ParadoxTable::Field& f, const QVariant& value, bool* ok);

    ParadoxTable table_;
    TState state_ = dsInactive;
    QString error_;
    std::function<bool(const ParadoxTable&, int)> filter_;
    QList<int> rows_;
    int row_ = -1;
    ParadoxTable::Values buffer_;
};

// A table file that may be written: the path itself when its file and folder
// are writable; a shipped table of the read-only data folder is first copied
// (with its primary index) to the same place under the writable folder,
// where the program's look-ups find it first from then on. Empty, with
// Error, when the copy fails.
QString WritableTablePath(const QString& Path, QString* Error = nullptr);

// Puts the fields of a source record into the data set's buffer (entering
// edit or insert state as the caller chose): every non-blank field whose
// name holds no "ID" (letter case as written) into the target field of the
// same name, when that exists and its name holds no "ID" either. Dates and
// times are copied as values, everything else as its text. False, with
// Error, when a value does not fit its target field.
bool CopyRecordFields(const ParadoxTable& Source, int Record, TDataSet& Target, QString* Error = nullptr);
// Appends every record of the table file to Target, each posted on its own.
// The source is read whole before the first append, so a table appended to
// itself gets the records it had, once. False with Error when the source
// cannot be read or a record is refused (the records posted before stay);
// Appended counts the posted records.
bool AppendTableRecords(TDataSet& Target, const QString& SourcePath, QString* Error, int* Appended = nullptr);
