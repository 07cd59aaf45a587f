#pragma once
// Paradox tables (.DB), read here and written through pxlib: the symbol and
// line catalogues, the K-1 hint tables and the point tables shared with the
// calculation program.
//
// How a table is handled
// - Open() reads the whole .DB file into memory and reads the header, the
//   field list and the chain of data blocks here, with bounds checks on
//   every count and pointer: a truncated or damaged file is refused with a
//   message. Every allocation is bounded by the size of the file actually
//   read. pxlib's own reader is not used for this: it trusts the header
//   (short reads go unnoticed, a non-terminated table name is copied past
//   its buffer), it reads an empty data block as tens of thousands of
//   records, and its long-integer decoder reads eight bytes from a
//   four-byte buffer on 64-bit Linux.
// - Field values are decoded and encoded here too. Alpha fields are
//   Windows-1250 on disk and cross through platform/Cp1250.h, never through
//   pxlib's iconv recoding.
// - Writing is pxlib's: every change (Append, Update, Delete) is written at
//   once, as a posted record would be. pxlib writes the whole table anew
//   (into memory), the result is read back and compared with our records,
//   and it replaces the old file through a temporary file in the same
//   folder, so a failed write leaves the old table whole and the change is
//   undone in memory. A write costs time in proportion to the table:
//   BeginBatch()/EndBatch() group many changes into one write.
// - No locking. A change made by another program between our Open() and our
//   write is lost (our copy wins).
//
// Keyed tables (a primary key on the leading fields, e.g. a point table on
// NRNUM, NR) stay usable by other programs:
// - records are kept in key order: Append and Update put a record at its
//   key's place, and a second record with an equal key is refused;
// - after every write the primary index (.PX) is written anew from the data
//   (pxlib's PX_write_primary_index), beside the .DB with the same base name.
// Limits, all of them checked and reported rather than ignored:
// - the index has at most two levels (pxlib writes no more): a table that
//   would need a third one (with 4 KiB blocks and a 24-byte key, past about
//   18000 data blocks) is refused for writing;
// - key order is kept by inserting at the key's place: a file whose records
//   are out of order stays so;
// - secondary indexes (.Xnn/.Ynn) cannot be maintained: a table that has any
//   is read normally but refused for writing, so that the other program
//   never meets a stale index;
// - alpha key fields are ordered byte by byte under the ASCII sort order and
//   by Windows-1250 letters folded to upper case (ties byte by byte) under
//   any other sort order: the language-specific collation a sort-order
//   byte names is approximated by that folding, not reproduced;
// - the written file is Paradox 7 (or 5 when the old one was older), with
//   pxlib's sort-order name; block size, code page, sort-order byte and the
//   next auto-increment value are kept; the .DB and .PX are renamed one
//   after the other, not as one atomic step;
// - memo, BLOB, BCD and bytes fields keep their stored bytes untouched
//   (the .MB file is never rewritten) but cannot be read or set here;
// - encrypted tables are refused.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <functional>

class ParadoxTable {
public:
    // Paradox field type codes as stored in the header.
    enum FieldType : unsigned char {
        Alpha = 0x01,
        Date = 0x02,
        Short = 0x03,
        Long = 0x04,
        Currency = 0x05,
        Number = 0x06,
        Logical = 0x09,
        Memo = 0x0C,
        Blob = 0x0D,
        FormattedMemo = 0x0E,
        Ole = 0x0F,
        Graphic = 0x10,
        Time = 0x14,
        Timestamp = 0x15,
        AutoInc = 0x16,
        Bcd = 0x17,
        Bytes = 0x18,
    };

    struct Field {
        QString name;
        FieldType type = Alpha;
        int size = 0;   // bytes in the record (alpha: its width)
        int offset = 0; // position in the record
        int digits = 0; // BCD: digits after the decimal point
    };

    // A field of a table to create: size is the width of alpha fields and
    // is ignored for the fixed-size types.
    struct FieldDef {
        QString name;
        FieldType type = Alpha;
        int size = 0;
    };

    // Field values by name (letter case ignored). A null or invalid QVariant
    // stores a blank value.
    using Values = QList<QPair<QString, QVariant>>;

    ParadoxTable();
    ~ParadoxTable();
    ParadoxTable(const ParadoxTable&) = delete;
    ParadoxTable& operator=(const ParadoxTable&) = delete;

    // Opens folder/name: the name may lack ".DB" ("lk1") and letter case is
    // ignored for the folder's files. False with ErrorText() when the table
    // is missing or damaged; the table is then closed.
    bool Open(const QString& folder, const QString& name);
    // Creates folder/name (".DB" added when missing) with the fields given,
    // the first keyFields of them forming the primary key, and leaves it open
    // and empty. An existing table of that name is replaced only when
    // replace is set.
    bool Create(const QString& folder, const QString& name, const QList<FieldDef>& fields,
                int keyFields = 0, bool replace = false);
    void Close();

    bool IsOpen() const { return open_; }
    QString FilePath() const { return path_; }
    QString ErrorText() const { return error_; }

    int FieldCount() const { return int(fields_.size()); }
    const Field& FieldAt(int index) const { return fields_.at(index); }
    // Index of the field of that name without regard to letter case, -1 when
    // the table has none.
    int FieldIndex(const QString& name) const;
    int KeyFieldCount() const { return keyFields_; }
    int RecordCount() const { return int(records_.size()); }

    // Value of a field: QString (alpha), int (short, long, auto-increment),
    // double (number, currency), bool (logical), QDate, QTime, QDateTime;
    // a null QVariant for a blank value; an invalid QVariant for a type this
    // class cannot read or a field that does not exist.
    QVariant Value(int record, int field) const;
    QVariant Value(int record, const QString& field) const;
    bool IsBlank(int record, int field) const;

    // First record at or after `from` whose fields equal the values (alpha
    // exactly, letter case included); -1 when none or when a field is
    // missing.
    int Locate(const QStringList& fields, const QVariantList& values, int from = 0) const;
    int Locate(const QString& field, const QVariant& value, int from = 0) const;

    // Adds a record (fields not named stay blank, a blank auto-increment
    // field gets the next number). Returns its index, -1 on failure.
    int Append(const Values& values);
    // Changes the named fields of a record; in a keyed table the record may
    // move. Returns its index afterwards, -1 on failure.
    int Update(int record, const Values& values);
    bool Delete(int record);

    // Whether a secondary index (.Xnn, .Ynn, .XGn, letter case ignored) lies
    // beside the table: our writes would leave it stale, so such a table is
    // not written.
    bool HasSecondaryIndexes() const;

    // Changes between BeginBatch() and the matching EndBatch() are written
    // once, by EndBatch(), which returns false when that write fails.
    void BeginBatch();
    bool EndBatch();

    // "Name:TYPE" as the table tools write it (A20, S, I, N, $, L, D, T, @,
    // +, M10, B10, F10, O10, G10, #2, Y8).
    static QString TypeText(const Field& field);
    // The reverse, for a text field description; false when unknown.
    static bool ParseTypeText(const QString& text, FieldType& type, int& size);

private:
    struct Header; // facts read from the file header

    bool fail(const QString& message);
    bool readFile(const QString& path);
    bool checkStructure(const QByteArray& bytes, Header& header);
    bool encodeValue(const Field& f, const QVariant& value, char* out);
    bool applyValues(QByteArray& record, const Values& values);
    int keyPlace(const QByteArray& record, int skip, bool* duplicate) const;
    int compareKeys(const QByteArray& a, const QByteArray& b) const;
    void noteAutoInc(const QByteArray& record);
    bool post(const std::function<void()>& change);
    bool writeOut();
    bool writeFile(const QString& dbPath, const QString& pxPath);
    QString primaryIndexPath() const;

    bool open_ = false;
    QString path_;
    QString error_;
    QList<Field> fields_;
    QList<QByteArray> records_;
    int recordSize_ = 0;
    int keyFields_ = 0;
    int blockKb_ = 2;          // data block size in KiB
    int fileVersion_ = 70;     // 70 or 50 as written back
    int codePage_ = 1250;
    unsigned char sortOrder_ = 0x62;
    qint32 autoInc_ = 0;
    int batchDepth_ = 0;
    bool batchDirty_ = false;
    QList<QByteArray> batchRecords_; // restored when the batch's write fails
    qint32 batchAutoInc_ = 0;
};
