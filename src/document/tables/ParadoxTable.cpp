/*
 * Keeps a whole Paradox table in memory as raw record images, decodes and encodes single fields on
 * demand, and rewrites the complete file through pxlib when something changes. Open reads the file
 * with readFile, and checkStructure fills fields_ and records_ only after the image has passed its
 * checks. Append, Update and Delete prepare a record copy and pass the change to post, which
 * writes at once, or leaves the writing to EndBatch while a batch is open; a failed write puts the
 * earlier records back. writeFile builds the .DB and .PX images in memory, reads the table image
 * back with checkStructure and then replaces the files on disk. Failures put their text into
 * error_ through fail.
 */
#include "document/tables/ParadoxTable.h"

#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// pxlib's header declares C functions without extern "C".
extern "C" {
#include <paradox.h>
}

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <sys/stat.h>

namespace {

// Larger tables than this are not ours to read into memory.
constexpr qint64 kMaxFileSize = 512LL * 1024 * 1024;
// Julian day of 31 December 1 BC: Paradox counts 1 January 1 as day 1.
constexpr qint64 kParadoxDayZero = 1721425;
constexpr qint64 kMsPerDay = 86400000;
// A data block starts with its link to the next block at byte 0 and a signed fill offset at byte
// 4; the records follow from byte 6.
constexpr int kBlockHeader = 6;
// Counted in characters, and applied to the names given to Create; names read from an existing
// file are not held to it.
constexpr int kMaxFieldName = 25;

// The cast stops a byte of 0x80 or more from becoming negative. None of these readers checks the
// position, so the caller must have compared it with the image size first.
unsigned u8(const QByteArray& b, qint64 at)
{
    return static_cast<unsigned char>(b[at]);
}
// Header and block numbers are little-endian, unlike field values: the bytes 34 12 give 0x1234.
unsigned u16(const QByteArray& b, qint64 at)
{
    return u8(b, at) | (u8(b, at + 1) << 8);
}
// Needed for counts that may be negative, such as the fill offset of an empty block.
int s16(const QByteArray& b, qint64 at)
{
    return static_cast<qint16>(u16(b, at));
}
quint32 u32(const QByteArray& b, qint64 at)
{
    return quint32(u16(b, at)) | (quint32(u16(b, at + 2)) << 16);
}

// Paradox stores numbers big-endian with the sign bit inverted, so that a
// record of zero bytes is blank and byte order is numeric order.
bool allZero(const char* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

// Reads n big-endian bytes after turning the sign bit back. In two bytes, 80 05 becomes 00 05 and
// gives 5, while 7F FF becomes FF FF and gives -1.
qint64 getInteger(const char* p, int n)
{
    quint64 v = static_cast<unsigned char>(p[0]) ^ 0x80u;
    for (int i = 1; i < n; ++i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    // Sign-extend from n bytes.
    const int shift = 64 - 8 * n;
    // Moving the value's top bit to bit 63 first makes the signed shift back fill the upper bytes
    // with the sign.
    return static_cast<qint64>(v << shift) >> shift;
}

// The reverse of getInteger: 5 in two bytes is stored as 80 05, and -1 as 7F FF. Bytes that do not
// fit are dropped silently, so the range has to be checked before the call.
void putInteger(char* p, int n, qint64 value)
{
    quint64 v = static_cast<quint64>(value);
    for (int i = n - 1; i >= 0; --i) {
        p[i] = char(v & 0xFF);
        v >>= 8;
    }
    p[0] = char(static_cast<unsigned char>(p[0]) ^ 0x80u);
}

// A set top bit marks a number that was not negative, and only that bit is turned back; otherwise
// the eight bytes were all complemented. BF F0 00... gives 1.0, and 40 0F FF... gives -1.0.
double getDouble(const char* p)
{
    unsigned char b[8];
    std::memcpy(b, p, 8);
    if (b[0] & 0x80) {
        b[0] &= 0x7F;
    } else {
        for (unsigned char& c : b)
            c = static_cast<unsigned char>(~c);
    }
    // Building the bits by shifting keeps the result independent of the machine's byte order.
    quint64 bits = 0;
    for (unsigned char c : b)
        bits = (bits << 8) | c;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// Complementing the negatives makes larger magnitudes sort lower. Zero is stored as 80 followed by
// zero bytes and so stays distinct from a blank; negative zero takes the same branch and gets the
// same bytes.
void putDouble(char* p, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    unsigned char b[8];
    for (int i = 7; i >= 0; --i) {
        b[i] = static_cast<unsigned char>(bits & 0xFF);
        bits >>= 8;
    }
    if (value >= 0) {
        b[0] |= 0x80;
    } else {
        for (unsigned char& c : b)
            c = static_cast<unsigned char>(~c);
    }
    std::memcpy(p, b, 8);
}

// A text that fills its field has no terminator, so the search stops at the field width and
// returns that width when no NUL is found.
int alphaLength(const char* p, int size)
{
    const void* nul = std::memchr(p, 0, size_t(size));
    return nul ? int(static_cast<const char*>(nul) - p) : size;
}

// Fixed sizes of the types that have one; 0 for the sized ones.
int fixedSize(ParadoxTable::FieldType t)
{
    switch (t) {
    case ParadoxTable::Date:
    case ParadoxTable::Long:
    case ParadoxTable::Time:
    case ParadoxTable::AutoInc:
        return 4;
    case ParadoxTable::Short:
        return 2;
    case ParadoxTable::Currency:
    case ParadoxTable::Number:
    case ParadoxTable::Timestamp:
        return 8;
    case ParadoxTable::Logical:
        return 1;
    case ParadoxTable::Bcd:
        return 17;
    default:
        return 0;
    }
}

bool isBlobType(ParadoxTable::FieldType t)
{
    return t == ParadoxTable::Memo || t == ParadoxTable::Blob || t == ParadoxTable::FormattedMemo
        || t == ParadoxTable::Ole || t == ParadoxTable::Graphic;
}

// Takes the raw type byte of a file, so that it can be tested before it is cast to FieldType.
bool isKnownType(unsigned t)
{
    switch (t) {
    case ParadoxTable::Alpha: case ParadoxTable::Date: case ParadoxTable::Short:
    case ParadoxTable::Long: case ParadoxTable::Currency: case ParadoxTable::Number:
    case ParadoxTable::Logical: case ParadoxTable::Memo: case ParadoxTable::Blob:
    case ParadoxTable::FormattedMemo: case ParadoxTable::Ole: case ParadoxTable::Graphic:
    case ParadoxTable::Time: case ParadoxTable::Timestamp: case ParadoxTable::AutoInc:
    case ParadoxTable::Bcd: case ParadoxTable::Bytes:
        return true;
    default:
        return false;
    }
}

// Types whose values this class reads and writes.
bool isValueType(ParadoxTable::FieldType t)
{
    return !isBlobType(t) && t != ParadoxTable::Bcd && t != ParadoxTable::Bytes;
}

// A blank value still carries the type of its field, so a caller can tell an empty date from an
// empty number; types without a readable value give an invalid QVariant.
QVariant nullOf(ParadoxTable::FieldType t)
{
    switch (t) {
    case ParadoxTable::Alpha: return QVariant(QMetaType::fromType<QString>());
    case ParadoxTable::Short:
    case ParadoxTable::Long:
    case ParadoxTable::AutoInc: return QVariant(QMetaType::fromType<int>());
    case ParadoxTable::Number:
    case ParadoxTable::Currency: return QVariant(QMetaType::fromType<double>());
    case ParadoxTable::Logical: return QVariant(QMetaType::fromType<bool>());
    case ParadoxTable::Date: return QVariant(QMetaType::fromType<QDate>());
    case ParadoxTable::Time: return QVariant(QMetaType::fromType<QTime>());
    case ParadoxTable::Timestamp: return QVariant(QMetaType::fromType<QDateTime>());
    default: return QVariant();
    }
}

QVariant decodeField(const ParadoxTable::Field& f, const char* p)
{
    if (!isValueType(f.type))
        return QVariant();
    // This must come before the decoding: zero bytes would otherwise read as -32768 in a Short
    // field and as a NaN in a Number field.
    if (allZero(p, f.size))
        return nullOf(f.type);
    switch (f.type) {
    case ParadoxTable::Alpha:
        return cp1250::decode(p, alphaLength(p, f.size));
    case ParadoxTable::Short:
    case ParadoxTable::Long:
    case ParadoxTable::AutoInc:
        return int(getInteger(p, f.size));
    case ParadoxTable::Number:
    case ParadoxTable::Currency:
        return getDouble(p);
    case ParadoxTable::Logical:
        // The top bit only says that a value is present: 0x81 is true and 0x80 is false.
        return (static_cast<unsigned char>(p[0]) & 0x7F) != 0;
    case ParadoxTable::Date: {
        // Stored day 1 becomes Julian day 1721426, which is 1 January of year 1.
        const QDate d = QDate::fromJulianDay(getInteger(p, 4) + kParadoxDayZero);
        return d.isValid() ? QVariant(d) : nullOf(f.type);
    }
    case ParadoxTable::Time: {
        const qint64 ms = getInteger(p, 4);
        // A number outside one day is no time of day and is shown as blank.
        if (ms < 0 || ms >= kMsPerDay)
            return nullOf(f.type);
        return QTime::fromMSecsSinceStartOfDay(int(ms));
    }
    case ParadoxTable::Timestamp: {
        const double ms = getDouble(p);
        // The bounds are tested before the cast, because converting a NaN or a too large double to
        // an integer is undefined.
        if (!std::isfinite(ms) || std::fabs(ms) > 1e15)
            return nullOf(f.type);
        const qint64 whole = qint64(std::floor(ms));
        // The value counts milliseconds with day 1 as in a Date field. 129600000 splits into day 1
        // and a remainder of 43200000, which is noon on 1 January of year 1.
        const qint64 day = whole / kMsPerDay;
        const QDate d = QDate::fromJulianDay(day + kParadoxDayZero);
        if (!d.isValid())
            return nullOf(f.type);
        return QDateTime(d, QTime::fromMSecsSinceStartOfDay(int(whole - day * kMsPerDay)));
    }
    default:
        return QVariant();
    }
}

// Returns whether the text was understood, not the value; out keeps its old content when it was
// not.
bool parseLogical(const QString& text, bool& out)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("1")) {
        out = true;
        return true;
    }
    if (t == QLatin1String("false") || t == QLatin1String("f") || t == QLatin1String("0")) {
        out = false;
        return true;
    }
    return false;
}

// Encodes a value into the field's bytes. A null value, or an empty text
// for any type, is the blank value.
bool encodeField(const ParadoxTable::Field& f, const QVariant& value, char* out, QString* error)
{
    // Gives false so that a check can return it directly. The error pointer may be null, as when
    // Locate merely wants to know whether a value fits.
    auto refuse = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Pole %1: %2").arg(f.name, why);
        return false;
    };
    // Clearing first makes the early return below produce a blank, and pads a text shorter than
    // its field with zero bytes.
    std::memset(out, 0, size_t(f.size));
    const bool isText = value.metaType() == QMetaType::fromType<QString>();
    // Tested before the type, so blanking is accepted even for types whose values cannot be
    // written. A text of spaces is not empty: an Alpha field stores it, and the other types refuse
    // it.
    if (!value.isValid() || value.isNull() || (isText && value.toString().isEmpty()))
        return true;
    if (!isValueType(f.type))
        return refuse(QStringLiteral("tego typu pola nie można zmieniać"));
    switch (f.type) {
    case ParadoxTable::Alpha: {
        const QByteArray bytes = cp1250::encode(value.toString());
        // alphaLength would end the text at the NUL on the next read, and the rest would be lost.
        if (bytes.contains('\0'))
            return refuse(QStringLiteral("tekst zawiera znak NUL"));
        // The limit is applied to the encoded bytes. A text of exactly the field width is accepted
        // and stored without a terminator.
        if (bytes.size() > f.size)
            return refuse(QStringLiteral("tekst dłuższy niż %1 znaków").arg(f.size));
        std::memcpy(out, bytes.constData(), size_t(bytes.size()));
        return true;
    }
    case ParadoxTable::Short:
    case ParadoxTable::Long:
    case ParadoxTable::AutoInc: {
        bool ok = false;
        const qlonglong v = isText ? value.toString().trimmed().toLongLong(&ok) : value.toLongLong(&ok);
        // The most negative value of each width encodes as the blank.
        const qlonglong limit = f.size == 2 ? 32767 : 2147483647;
        // In two bytes -32768 is 80 00, and turning the sign bit makes it 00 00, the same as a
        // blank; hence the range -32767 to 32767.
        if (!ok || v < -limit || v > limit)
            return refuse(QStringLiteral("niepoprawna liczba całkowita \"%1\"").arg(value.toString()));
        putInteger(out, f.size, v);
        return true;
    }
    case ParadoxTable::Number:
    case ParadoxTable::Currency: {
        bool ok = false;
        const double v = isText ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
        // Texts such as "inf" and "nan" convert successfully, so the finite test is needed as
        // well.
        if (!ok || !std::isfinite(v))
            return refuse(QStringLiteral("niepoprawna liczba \"%1\"").arg(value.toString()));
        putDouble(out, v);
        return true;
    }
    case ParadoxTable::Logical: {
        bool b = false;
        if (isText) {
            if (!parseLogical(value.toString(), b))
                return refuse(QStringLiteral("niepoprawna wartość logiczna \"%1\"").arg(value.toString()));
        } else {
            b = value.toBool();
        }
        // False is 0x80 and not zero, because a zero byte would read back as a blank.
        out[0] = char(b ? 0x81 : 0x80);
        return true;
    }
    case ParadoxTable::Date: {
        const QDate d = isText ? QDate::fromString(value.toString().trimmed(), Qt::ISODate) : value.toDate();
        // Day numbers start at 1 with year 1, so earlier years are refused; they would give zero
        // or negative days.
        if (!d.isValid() || d.year() < 1)
            return refuse(QStringLiteral("niepoprawna data \"%1\"").arg(value.toString()));
        putInteger(out, 4, d.toJulianDay() - kParadoxDayZero);
        return true;
    }
    case ParadoxTable::Time: {
        const QTime t = isText ? QTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs) : value.toTime();
        if (!t.isValid())
            return refuse(QStringLiteral("niepoprawny czas \"%1\"").arg(value.toString()));
        // Midnight is 0 milliseconds but is stored as 80 00 00 00, so it does not turn into a
        // blank.
        putInteger(out, 4, t.msecsSinceStartOfDay());
        return true;
    }
    case ParadoxTable::Timestamp: {
        const QDateTime dt = isText ? QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs)
                                    : value.toDateTime();
        if (!dt.isValid() || dt.date().year() < 1)
            return refuse(QStringLiteral("niepoprawna data i czas \"%1\"").arg(value.toString()));
        // Whole milliseconds of four-digit years stay well below 2^53, so the double holds them
        // exactly. The date and time are taken as the QDateTime shows them; its time zone is not
        // stored.
        const double ms = double(dt.date().toJulianDay() - kParadoxDayZero) * double(kMsPerDay)
            + double(dt.time().msecsSinceStartOfDay());
        putDouble(out, ms);
        return true;
    }
    default:
        return refuse(QStringLiteral("tego typu pola nie można zmieniać"));
    }
}

// pxlib reports through this; warnings (a recalculated record position)
// are not failures.
void collectPxError(pxdoc_t*, int level, const char* msg, void* data)
{
    // The data pointer is the QString that PxDoc hands to PX_new3, and create and finish work on
    // that same document.
    if (level == PX_Warning || !data)
        return;
    auto* text = static_cast<QString*>(data);
    // The first message is kept; later ones from the same document are ignored.
    if (text->isEmpty())
        *text = QString::fromLocal8Bit(msg);
}

// The dot is looked for in the last path segment alone: "data.v1/codes" becomes
// "data.v1/codes.DB", while "codes.db" is left as it is.
QString withDbSuffix(const QString& name)
{
    const QString n = AppPaths::NormalizeSeparators(name);
    const QString last = n.section(QLatin1Char('/'), -1);
    return last.contains(QLatin1Char('.')) ? n : n + QStringLiteral(".DB");
}

} // namespace

// Carries the header values from checkStructure to its caller. A value that the file's version
// does not have keeps its default, such as codePage 0, for which readFile takes 1250.
struct ParadoxTable::Header {
    int recordSize = 0;
    int headerSize = 0;
    int blockSize = 0;
    int fileBlocks = 0;
    int numRecords = 0;
    int keyFields = 0;
    int versionId = 0;
    int codePage = 0;
    unsigned char sortOrder = 0;
    qint32 autoInc = 0;
    bool writeProtected = false;
};

ParadoxTable::ParadoxTable() = default;

ParadoxTable::~ParadoxTable() = default;

// The constant false lets a check record its text and leave in one statement.
bool ParadoxTable::fail(const QString& message)
{
    error_ = message;
    return false;
}

// Leaves error_ alone, so that Open can close after a failed read and still report the reason. A
// batch still open is dropped together with its unwritten changes.
void ParadoxTable::Close()
{
    open_ = false;
    path_.clear();
    fields_.clear();
    records_.clear();
    recordSize_ = 0;
    keyFields_ = 0;
    batchDepth_ = 0;
    batchDirty_ = false;
    batchRecords_.clear();
}

bool ParadoxTable::Open(const QString& folder, const QString& name)
{
    Close();
    error_.clear();
    const QString file = withDbSuffix(name);
    // Finds the file whatever the letter case of its name on disk, and path_ then keeps the
    // spelling found.
    const QString path = AppPaths::FindCaseInsensitive(folder, file);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return fail(QStringLiteral("Nie znaleziono tabeli %1").arg(QDir(folder).filePath(file)));
    if (!readFile(path)) {
        Close();
        return false;
    }
    // An absolute path keeps later writes on the same file even if the working directory changes.
    // It is set only after the whole file was accepted.
    path_ = QFileInfo(path).absoluteFilePath();
    open_ = true;
    return true;
}

bool ParadoxTable::readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Nie można odczytać tabeli %1: %2").arg(path, f.errorString()));
    // Tested before readAll, so that an oversized file is not loaded just to be refused.
    if (f.size() > kMaxFileSize)
        return fail(QStringLiteral("Tabela %1 jest za duża").arg(path));
    const QByteArray bytes = f.readAll();
    if (bytes.size() != f.size())
        return fail(QStringLiteral("Nie można odczytać tabeli %1").arg(path));
    Header h;
    if (!checkStructure(bytes, h)) {
        // checkStructure knows only the bytes, so its reason is wrapped here with the path.
        error_ = QStringLiteral("Uszkodzona tabela %1: %2").arg(path, error_);
        return false;
    }
    recordSize_ = h.recordSize;
    keyFields_ = h.keyFields;
    // Block size, version, code page and sort order are remembered because writeFile builds a new
    // file from them instead of patching the old one.
    blockKb_ = h.blockSize / 1024;
    // Turns the id byte into the number pxlib expects when writing: id 12 becomes 70, and the
    // lower accepted ids become 50.
    fileVersion_ = h.versionId >= 12 ? 70 : 50;
    codePage_ = h.codePage > 0 ? h.codePage : 1250;
    sortOrder_ = h.sortOrder;
    autoInc_ = h.autoInc;
    // Lifts the counter to the largest number found in the records, in case the header holds a
    // smaller one; the next Append would otherwise hand out a number already in use.
    for (const QByteArray& r : records_)
        noteAutoInc(r);
    return true;
}

// Reads the header, the field list and every record of a .DB image,
// trusting no count and no pointer in it.
bool ParadoxTable::checkStructure(const QByteArray& b, Header& h)
{
    const qint64 size = b.size();
    // The fields read unconditionally below end before 0x58, so this one test covers them.
    if (size < 0x58)
        return fail(QStringLiteral("plik krótszy niż nagłówek"));
    h.recordSize = int(u16(b, 0));
    h.headerSize = int(u16(b, 2));
    const unsigned fileType = u8(b, 4);
    const unsigned maxTableSize = u8(b, 5);
    const qint32 numRecords = qint32(u32(b, 6));
    h.fileBlocks = int(u16(b, 0x0C));
    const int firstBlock = int(u16(b, 0x0E));
    const int numFields = s16(b, 0x21);
    const int keyFields = s16(b, 0x23);
    const quint32 encryption1 = u32(b, 0x25);
    h.sortOrder = static_cast<unsigned char>(u8(b, 0x29));
    h.writeProtected = u8(b, 0x38) != 0;
    h.versionId = int(u8(b, 0x39));
    h.autoInc = qint32(u32(b, 0x49));

    if (fileType != pxfFileTypIndexDB && fileType != pxfFileTypNonIndexDB)
        return fail(QStringLiteral("to nie jest plik danych tabeli (typ %1)").arg(fileType));
    if (h.versionId < 3 || h.versionId > 12)
        return fail(QStringLiteral("nieznana wersja pliku (%1)").arg(h.versionId));
    if (maxTableSize < 1 || maxTableSize > 32)
        return fail(QStringLiteral("nieznany rozmiar bloku (%1)").arg(maxTableSize));
    // The header gives the block size in KiB: 4 means blocks of 4096 bytes.
    h.blockSize = int(maxTableSize) * 1024;
    if (h.headerSize < 0x58 || h.headerSize > size)
        return fail(QStringLiteral("niepoprawny rozmiar nagłówka (%1)").arg(h.headerSize));
    // At least one whole record has to fit behind the block header; this also keeps the later
    // division by recordSize from being one by zero.
    if (h.recordSize < 1 || h.recordSize > h.blockSize - kBlockHeader)
        return fail(QStringLiteral("niepoprawny rozmiar rekordu (%1)").arg(h.recordSize));
    if (numFields < 1 || numFields > 255)
        return fail(QStringLiteral("niepoprawna liczba pól (%1)").arg(numFields));
    if (numRecords < 0)
        return fail(QStringLiteral("niepoprawna liczba rekordów"));
    h.numRecords = numRecords;

    const bool dataHeader = h.versionId >= 5;
    if (dataHeader) {
        // From version 5 on the fixed header reaches to 0x78. The length is tested before the
        // reads at 0x5C and 0x6A.
        if (h.headerSize < 0x78)
            return fail(QStringLiteral("niepoprawny rozmiar nagłówka (%1)").arg(h.headerSize));
        if (encryption1 != 0xFF00FF00u && encryption1 != 0)
            return fail(QStringLiteral("tabela zaszyfrowana"));
        if (u32(b, 0x5C) != 0)
            return fail(QStringLiteral("tabela zaszyfrowana"));
        h.codePage = int(u16(b, 0x6A));
    } else if (encryption1 != 0) {
        return fail(QStringLiteral("tabela zaszyfrowana"));
    }

    // The key count means something only in a table with a primary index; in the other type the
    // header's number is ignored and the key is empty.
    if (fileType == pxfFileTypIndexDB) {
        if (keyFields < 1 || keyFields > numFields)
            return fail(QStringLiteral("niepoprawna liczba pól klucza (%1)").arg(keyFields));
        h.keyFields = keyFields;
    } else {
        h.keyFields = 0;
    }

    // Field types, then (after the table name pointer, the field name
    // pointers and the table name) the field names.
    qint64 pos = dataHeader ? 0x78 : 0x58;
    const int nameLen = h.versionId >= 12 ? 261 : 79;
    // Each field takes two bytes for type and size and four for a name pointer, with one more
    // pointer for the table name. With 3 fields and version 12 this is 120 + 6 + 4 + 12 = 142, so
    // the field names start at 142 + 261 = 403.
    const qint64 namesAt = pos + 2LL * numFields + 4 + 4LL * numFields;
    if (namesAt + nameLen > h.headerSize)
        return fail(QStringLiteral("lista pól nie mieści się w nagłówku"));
    QList<Field> fields;
    int offset = 0;
    for (int i = 0; i < numFields; ++i) {
        const unsigned type = u8(b, pos + 2 * i);
        const int fsize = int(u8(b, pos + 2 * i + 1));
        if (!isKnownType(type))
            return fail(QStringLiteral("nieznany typ pola (%1)").arg(type));
        Field f;
        f.type = static_cast<FieldType>(type);
        const int fixed = fixedSize(f.type);
        // For BCD the size byte holds the digits and not the width, which is fixed at 17 bytes.
        if (f.type == Bcd) {
            if (fsize > 32)
                return fail(QStringLiteral("niepoprawne pole BCD"));
            f.size = 17;
            f.digits = fsize;
        } else if (fixed != 0) {
            if (fsize != fixed)
                return fail(QStringLiteral("niepoprawny rozmiar pola nr %1").arg(i + 1));
            f.size = fsize;
        } else {
            // A BLOB field needs ten bytes at least, the amount TypeText takes off its size for
            // display.
            if (fsize < 1 || (isBlobType(f.type) && fsize < 10))
                return fail(QStringLiteral("niepoprawny rozmiar pola nr %1").arg(i + 1));
            f.size = fsize;
        }
        if (i < h.keyFields && (isBlobType(f.type)))
            return fail(QStringLiteral("pole klucza typu BLOB"));
        f.offset = offset;
        offset += f.size;
        fields.append(f);
    }
    // This equality keeps each field's offset plus size inside a record, which is why decodeField
    // and compareKeys can work without bounds checks.
    if (offset != h.recordSize)
        return fail(QStringLiteral("rozmiar rekordu niezgodny z polami"));
    qint64 at = namesAt;
    // The table name itself is not kept. Its area has a fixed width, so the field names start
    // after the full width and not after the terminator.
    if (!std::memchr(b.constData() + at, 0, size_t(nameLen)))
        return fail(QStringLiteral("nazwa tabeli bez zakończenia"));
    at += nameLen;
    for (int i = 0; i < numFields; ++i) {
        // The search stays within what is left of the header, so a missing terminator cannot lead
        // it into the data blocks.
        const void* nul = std::memchr(b.constData() + at, 0, size_t(h.headerSize - at));
        if (!nul)
            return fail(QStringLiteral("nazwy pól nie mieszczą się w nagłówku"));
        const qint64 len = static_cast<const char*>(nul) - (b.constData() + at);
        fields[i].name = cp1250::decode(b.constData() + at, len);
        at += len + 1;
    }

    // The chain of data blocks, each block at most once.
    if (qint64(h.headerSize) + qint64(h.fileBlocks) * h.blockSize > size)
        return fail(QStringLiteral("plik obcięty: nagłówek zapowiada %1 bloków danych").arg(h.fileBlocks));
    // With 4 KiB blocks and records of 100 bytes this is 4090 / 100 = 40 records.
    const int perBlock = (h.blockSize - kBlockHeader) / h.recordSize;
    QList<QByteArray> records;
    // Block numbers start at 1, hence the extra entry; 0 ends the chain.
    QList<bool> seen(h.fileBlocks + 1, false);
    // A table without records and blocks has no chain, whatever its first-block field says.
    int block = h.numRecords == 0 && h.fileBlocks == 0 ? 0 : firstBlock;
    while (block != 0) {
        // Refusing a block already visited breaks cycles, so the loop ends after at most
        // fileBlocks rounds.
        if (block > h.fileBlocks || seen[block])
            return fail(QStringLiteral("uszkodzony łańcuch bloków danych"));
        seen[block] = true;
        const qint64 start = h.headerSize + qint64(block - 1) * h.blockSize;
        const int add = s16(b, start + 4);
        // The fill offset points at the last record relative to the first. With records of 100
        // bytes, 200 means three records and -100 means none; anything lower or between multiples
        // is damage.
        if (add % h.recordSize != 0 || add < -h.recordSize)
            return fail(QStringLiteral("uszkodzony blok danych nr %1").arg(block));
        const int count = add / h.recordSize + 1;
        // Both limits are tested before copying: the first keeps the reads inside the block, the
        // second keeps the total within the header's count.
        if (count > perBlock || records.size() + count > h.numRecords)
            return fail(QStringLiteral("uszkodzony blok danych nr %1").arg(block));
        for (int r = 0; r < count; ++r)
            records.append(b.mid(start + kBlockHeader + qint64(r) * h.recordSize, h.recordSize));
        block = int(u16(b, start));
    }
    if (records.size() != h.numRecords)
        return fail(QStringLiteral("liczba rekordów niezgodna z nagłówkiem (%1 zamiast %2)")
                        .arg(records.size())
                        .arg(h.numRecords));
    // Assigned at the very end, so a refused image leaves the object's fields and records as they
    // were.
    fields_ = fields;
    records_ = records;
    return true;
}

// Closes whatever was open, checks the definitions and writes an empty table at once. The key is
// made of the first keyFields fields, in their order.
bool ParadoxTable::Create(const QString& folder, const QString& name, const QList<FieldDef>& defs,
                          int keyFields, bool replace)
{
    Close();
    error_.clear();
    if (defs.isEmpty() || defs.size() > 255)
        return fail(QStringLiteral("Niepoprawna liczba pól tabeli"));
    if (keyFields < 0 || keyFields > defs.size())
        return fail(QStringLiteral("Niepoprawna liczba pól klucza"));
    QList<Field> fields;
    int offset = 0;
    QStringList seen;
    for (const FieldDef& d : defs) {
        Field f;
        f.name = d.name;
        f.type = d.type;
        if (d.name.trimmed().isEmpty() || d.name.size() > kMaxFieldName)
            return fail(QStringLiteral("Niepoprawna nazwa pola \"%1\"").arg(d.name));
        // Names differing only in letter case count as repeated, because FieldIndex could then
        // reach only the first of them.
        if (seen.contains(d.name.toUpper()))
            return fail(QStringLiteral("Powtórzona nazwa pola \"%1\"").arg(d.name));
        seen.append(d.name.toUpper());
        if (!isValueType(d.type))
            return fail(QStringLiteral("Pola %1 tego typu nie można utworzyć").arg(d.name));
        if (d.type == Alpha) {
            if (d.size < 1 || d.size > 255)
                return fail(QStringLiteral("Niepoprawna szerokość pola %1").arg(d.name));
            f.size = d.size;
        } else {
            f.size = fixedSize(d.type);
        }
        f.offset = offset;
        offset += f.size;
        fields.append(f);
    }
    const QString file = withDbSuffix(name);
    // An existing file is found in any letter case and its own spelling is reused, so replacing it
    // does not leave two files that differ only in case.
    QString path = AppPaths::FindCaseInsensitive(folder, file);
    if (!path.isEmpty() && !replace)
        return fail(QStringLiteral("Tabela %1 już istnieje").arg(path));
    if (path.isEmpty())
        path = QDir(folder).filePath(file);
    int kb = 0;
    for (int candidate : {4, 8, 16, 32}) {
        // Takes the smallest block that holds one record: 5000 bytes do not fit into 4090, but do
        // into 8186, so 8 is chosen.
        if ((candidate * 1024 - kBlockHeader) / offset >= 1) {
            kb = candidate;
            break;
        }
    }
    if (kb == 0)
        return fail(QStringLiteral("Rekord tabeli jest za duży"));
    // writeOut works from the members, so they are set before it, and Close takes them back when
    // the writing fails.
    fields_ = fields;
    recordSize_ = offset;
    keyFields_ = keyFields;
    blockKb_ = kb;
    fileVersion_ = 70;
    codePage_ = 1250;
    sortOrder_ = 0x62; // the sort order pxlib names in the header
    autoInc_ = 0;
    path_ = QFileInfo(path).absoluteFilePath();
    open_ = true;
    if (!writeOut()) {
        const QString why = error_;
        Close();
        error_ = why;
        return false;
    }
    return true;
}

// Returns -1 for an unknown name, which the lookups by index then treat like any other position
// outside the table.
int ParadoxTable::FieldIndex(const QString& name) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A position outside the table gives an invalid QVariant, whereas a blank field of a readable type
// gives a null of that type.
QVariant ParadoxTable::Value(int record, int field) const
{
    if (record < 0 || record >= records_.size() || field < 0 || field >= fields_.size())
        return QVariant();
    const Field& f = fields_[field];
    return decodeField(f, records_[record].constData() + f.offset);
}

QVariant ParadoxTable::Value(int record, const QString& field) const
{
    return Value(record, FieldIndex(field));
}

bool ParadoxTable::IsBlank(int record, int field) const
{
    // Anything outside the table counts as blank.
    if (record < 0 || record >= records_.size() || field < 0 || field >= fields_.size())
        return true;
    const Field& f = fields_[field];
    return allZero(records_[record].constData() + f.offset, f.size);
}

// Encodes the wanted values once and compares stored bytes, so no record has to be decoded. An
// empty value finds blank fields. A failed search returns -1 without setting error_.
int ParadoxTable::Locate(const QStringList& names, const QVariantList& values, int from) const
{
    if (names.size() != values.size() || names.isEmpty())
        return -1;
    QList<int> idx;
    QList<QByteArray> want;
    for (int i = 0; i < names.size(); ++i) {
        const int fi = FieldIndex(names[i]);
        if (fi < 0)
            return -1;
        const Field& f = fields_[fi];
        QByteArray bytes(f.size, '\0');
        // A value the field cannot hold cannot be in the table either, so the search ends here.
        if (!encodeField(f, values[i], bytes.data(), nullptr))
            return -1;
        idx.append(fi);
        want.append(bytes);
    }
    // The search includes the record at from, so finding the next match means passing the last
    // result plus one.
    for (int r = qMax(0, from); r < records_.size(); ++r) {
        bool match = true;
        for (int i = 0; i < idx.size() && match; ++i) {
            const Field& f = fields_[idx[i]];
            const char* p = records_[r].constData() + f.offset;
            // Text is compared up to its terminator, letter case included, so bytes that a file
            // may hold behind the terminator do not matter.
            if (f.type == Alpha) {
                const int len = alphaLength(p, f.size);
                match = len == alphaLength(want[i].constData(), f.size)
                    && std::memcmp(p, want[i].constData(), size_t(len)) == 0;
            } else {
                match = std::memcmp(p, want[i].constData(), size_t(f.size)) == 0;
            }
        }
        if (match)
            return r;
    }
    return -1;
}

int ParadoxTable::Locate(const QString& field, const QVariant& value, int from) const
{
    return Locate(QStringList{field}, QVariantList{value}, from);
}

// Works on the caller's copy of the record: when a later field is refused, the fields already
// changed in that copy never reach the table.
bool ParadoxTable::applyValues(QByteArray& record, const Values& values)
{
    for (const auto& [name, value] : values) {
        const int fi = FieldIndex(name);
        if (fi < 0)
            return fail(QStringLiteral("Tabela nie ma pola %1").arg(name));
        const Field& f = fields_[fi];
        QByteArray bytes(f.size, '\0');
        QString why;
        if (!encodeField(f, value, bytes.data(), &why))
            return fail(why);
        std::memcpy(record.data() + f.offset, bytes.constData(), size_t(f.size));
    }
    return true;
}

// Returns a negative, zero or positive number like memcmp. It gives 0 for a table without a key,
// so the callers test keyFields_ first.
int ParadoxTable::compareKeys(const QByteArray& a, const QByteArray& b) const
{
    for (int i = 0; i < keyFields_; ++i) {
        const Field& f = fields_[i];
        const char* pa = a.constData() + f.offset;
        const char* pb = b.constData() + f.offset;
        if (f.type != Alpha) {
            // The stored form sorts like the value, blanks first.
            const int c = std::memcmp(pa, pb, size_t(f.size));
            if (c != 0)
                return c;
            continue;
        }
        const int la = alphaLength(pa, f.size);
        const int lb = alphaLength(pb, f.size);
        // With a sort order set, text is compared in upper case first and the raw bytes below
        // merely break ties: "abc" goes before "Zed", and "ABC" goes just before "abc" as a
        // different key.
        if (sortOrder_ != 0) {
            const QString fa = cp1250::decode(pa, la).toUpper();
            const QString fb = cp1250::decode(pb, lb).toUpper();
            const int c = std::memcmp(cp1250::encode(fa).constData(), cp1250::encode(fb).constData(),
                                      size_t(qMin(fa.size(), fb.size())));
            if (c != 0)
                return c;
            if (fa.size() != fb.size())
                return fa.size() < fb.size() ? -1 : 1;
        }
        // The common part decides first, then the length: "ab" comes before "abc".
        const int c = std::memcmp(pa, pb, size_t(qMin(la, lb)));
        if (c != 0)
            return c;
        if (la != lb)
            return la < lb ? -1 : 1;
    }
    return 0;
}

// Place of a record in key order (after records of smaller keys).
int ParadoxTable::keyPlace(const QByteArray& record, int skip, bool* duplicate) const
{
    // A binary search for the first record whose key is not smaller; records_ must already be in
    // key order. With keys 10, 20, 20, 30 and a wanted 20, the range shrinks to 0..2, then 0..1,
    // and the result is 1.
    int lo = 0;
    int hi = int(records_.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (compareKeys(records_[mid], record) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    *duplicate = false;
    // Records of equal key stand together from lo on. skip is the record being updated, which must
    // not count as its own duplicate.
    for (int i = lo; i < records_.size() && compareKeys(records_[i], record) == 0; ++i)
        if (i != skip)
            *duplicate = true;
    return lo;
}

// Only raises the counter, so deleting the record with the highest number does not free that
// number for the next Append.
void ParadoxTable::noteAutoInc(const QByteArray& record)
{
    for (const Field& f : fields_)
        if (f.type == AutoInc && !allZero(record.constData() + f.offset, 4))
            autoInc_ = qint32(qMax<qint64>(autoInc_, getInteger(record.constData() + f.offset, 4)));
}

// Applies a change that its caller has already checked. Inside a batch it reports success at once,
// and a write error shows up only in EndBatch.
bool ParadoxTable::post(const std::function<void()>& change)
{
    if (batchDepth_ > 0) {
        change();
        batchDirty_ = true;
        return true;
    }
    // QList shares its data until one side changes, so keeping the old state does not copy the
    // records' bytes.
    const QList<QByteArray> before = records_;
    const qint32 autoBefore = autoInc_;
    change();
    if (writeOut())
        return true;
    records_ = before;
    autoInc_ = autoBefore;
    return false;
}

int ParadoxTable::Append(const Values& values)
{
    error_.clear();
    // The comma operator drops the false of fail and returns -1, since 0 would be a valid
    // position.
    if (!open_)
        return fail(QStringLiteral("Tabela nie jest otwarta")), -1;
    QByteArray record(recordSize_, '\0');
    if (!applyValues(record, values))
        return -1;
    // Counts in a local copy, so a refused record uses up no number. With the counter at 7 the new
    // record gets 8; a number given by the caller is kept instead.
    qint64 next = autoInc_;
    for (const Field& f : fields_) {
        if (f.type != AutoInc || !allZero(record.constData() + f.offset, 4))
            continue;
        if (next >= std::numeric_limits<qint32>::max())
            return fail(QStringLiteral("Wyczerpany licznik pola %1").arg(f.name)), -1;
        putInteger(record.data() + f.offset, 4, ++next);
    }
    // Without a key, records stay in the order they were added.
    int place = int(records_.size());
    if (keyFields_ > 0) {
        bool duplicate = false;
        place = keyPlace(record, -1, &duplicate);
        if (duplicate)
            return fail(QStringLiteral("Rekord o takim kluczu już istnieje")), -1;
    }
    const bool ok = post([&] {
        records_.insert(place, record);
        noteAutoInc(record);
    });
    return ok ? place : -1;
}

// Returns the record's position afterwards, which differs from index when a changed key moves it.
int ParadoxTable::Update(int index, const Values& values)
{
    error_.clear();
    if (!open_ || index < 0 || index >= records_.size())
        return fail(QStringLiteral("Brak rekordu nr %1").arg(index + 1)), -1;
    QByteArray record = records_[index];
    if (!applyValues(record, values))
        return -1;
    int place = index;
    if (keyFields_ > 0) {
        bool duplicate = false;
        // Called for the duplicate test alone; the place it returns still counts the old record
        // and is not used.
        keyPlace(record, index, &duplicate);
        if (duplicate)
            return fail(QStringLiteral("Rekord o takim kluczu już istnieje")), -1;
    }
    const bool ok = post([&] {
        if (keyFields_ > 0) {
            bool duplicate = false;
            records_.removeAt(index);
            // The place is looked up after the removal. Changing 10 to 25 in 10, 20, 30 leaves 20,
            // 30 and gives place 1; with the old record still present it would have been 2.
            place = keyPlace(record, -1, &duplicate);
            records_.insert(place, record);
        } else {
            records_[index] = record;
        }
        noteAutoInc(record);
    });
    return ok ? place : -1;
}

bool ParadoxTable::Delete(int index)
{
    error_.clear();
    if (!open_ || index < 0 || index >= records_.size())
        return fail(QStringLiteral("Brak rekordu nr %1").arg(index + 1));
    // The records behind it move up by one, so positions held by a caller beyond index are no
    // longer right.
    return post([&] { records_.removeAt(index); });
}

// Batches nest. The state to return to is saved by the outermost call alone, so a failed write
// undoes the whole batch.
void ParadoxTable::BeginBatch()
{
    if (batchDepth_++ == 0) {
        batchRecords_ = records_;
        batchAutoInc_ = autoInc_;
        batchDirty_ = false;
    }
}

bool ParadoxTable::EndBatch()
{
    // An unmatched call and the end of an inner batch both succeed without writing.
    if (batchDepth_ == 0 || --batchDepth_ > 0)
        return true;
    bool ok = true;
    // A batch in which nothing was posted leaves the file untouched.
    if (batchDirty_ && !writeOut()) {
        records_ = batchRecords_;
        autoInc_ = batchAutoInc_;
        ok = false;
    }
    batchRecords_.clear();
    batchDirty_ = false;
    return ok;
}

bool ParadoxTable::writeOut()
{
    // Tested before each write: changed data beside secondary indexes that were not updated would
    // leave those indexes out of step with the table.
    if (HasSecondaryIndexes())
        return fail(QStringLiteral("Tabela %1 ma indeksy wtórne, których program nie umie uaktualnić; "
                                   "zmiany nie zapisano")
                        .arg(path_));
    return writeFile(path_, keyFields_ > 0 ? primaryIndexPath() : QString());
}

QString ParadoxTable::primaryIndexPath() const
{
    const QFileInfo fi(path_);
    const QString base = fi.completeBaseName();
    const QString found = AppPaths::FindCaseInsensitive(fi.absolutePath(), base + QStringLiteral(".PX"));
    if (!found.isEmpty())
        return found;
    // A new index follows the letter case of the table's extension: codes.db gets codes.px, and
    // CODES.DB gets CODES.PX.
    const bool lower = fi.suffix() == fi.suffix().toLower();
    return fi.absoluteDir().filePath(base + (lower ? QStringLiteral(".px") : QStringLiteral(".PX")));
}

bool ParadoxTable::HasSecondaryIndexes() const
{
    const QFileInfo fi(path_);
    // Matches extensions such as X01, Y0A and XG0 on files with the table's base name; the primary
    // index PX does not match.
    static const QRegularExpression ext(QStringLiteral("^(X|Y)(G?[0-9A-F]{1,2})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QStringList names = fi.absoluteDir().entryList(QDir::Files);
    for (const QString& n : names) {
        const QFileInfo other(n);
        if (other.completeBaseName().compare(fi.completeBaseName(), Qt::CaseInsensitive) == 0
            && ext.match(other.suffix()).hasMatch())
            return true;
    }
    return false;
}

namespace {

// pxlib writes through stdio with a seek before nearly every small write;
// on a disk file that costs a system call each. It writes into memory here
// and the finished bytes go to disk in one piece.
struct MemoryFile {
    // The stream writes straight into this storage, so the array must not be resized or released
    // while fp is open.
    QByteArray buffer;
    FILE* fp = nullptr;
    explicit MemoryFile(qint64 capacity)
        : buffer(capacity, '\0')
    {
        // The stream cannot grow past the capacity. fp is null when fmemopen fails, which
        // PxDoc::create tests; closing it is left to the PxDoc.
        fp = fmemopen(buffer.data(), size_t(buffer.size()), "w+b");
    }
};

// A pxlib document with its error text. Deleting it closes its stream.
struct PxDoc {
    QString error;
    pxdoc_t* doc = nullptr;
    // pxlib keeps the address of error for its callback, so the object must stay where it is;
    // copying is therefore disabled.
    PxDoc() { doc = PX_new3(collectPxError, nullptr, nullptr, nullptr, &error); }
    ~PxDoc()
    {
        if (!doc)
            return;
        if (doc->px_stream)
            doc->px_stream->close = px_true; // pxlib then closes and frees its stream
        PX_delete(doc);
    }
    PxDoc(const PxDoc&) = delete;
    PxDoc& operator=(const PxDoc&) = delete;

    // Creates a file of the given fields on fp; on failure fp is closed.
    bool create(const QList<ParadoxTable::Field>& fields, int count, FILE* fp, int type)
    {
        if (!doc || !fp) {
            if (fp)
                std::fclose(fp);
            error = QStringLiteral("brak pamięci");
            return false;
        }
        // The descriptions belong to the document once it is created.
        auto* pf = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * size_t(count), "fields"));
        if (!pf) {
            std::fclose(fp);
            return false;
        }
        for (int i = 0; i < count; ++i) {
            const ParadoxTable::Field& f = fields[i];
            // Names are duplicated with the document's own allocator, like the array above,
            // because the document later frees them.
            pf[i].px_fname = PX_strdup(doc, cp1250::encode(f.name).constData());
            pf[i].px_ftype = char(f.type);
            pf[i].px_flen = f.size;
            pf[i].px_fdc = f.type == ParadoxTable::Bcd ? f.digits : 0;
        }
        // After a failure px_head tells whether the document took over the field descriptions, and
        // px_stream whether it took over fp. What it did not take is released here, so nothing is
        // freed twice.
        if (PX_create_fp(doc, pf, count, fp, type) < 0) {
            if (!doc->px_head) {
                for (int i = 0; i < count; ++i)
                    doc->free(doc, pf[i].px_fname);
                doc->free(doc, pf);
            }
            if (!doc->px_stream)
                std::fclose(fp);
            return false;
        }
        return true;
    }

    // Ends the writing and returns the file: pxlib keeps the block it last
    // wrote in a cache of its own until the document is closed.
    QByteArray finish(const MemoryFile& file)
    {
        const pxhead_t* h = doc->px_head;
        // Computed before PX_close, while the header is still there. A header of 2048 bytes and
        // three blocks of 4 KiB give 2048 + 3 * 4096 = 14336 bytes.
        const qint64 size = h->px_headersize + qint64(h->px_fileblocks) * h->px_maxtablesize * 1024;
        if (!doc->px_stream)
            return QByteArray();
        doc->px_stream->close = px_true;
        PX_close(doc); // also closes the memory stream, which flushes it
        // A stream still present means that closing failed, and a size beyond the buffer means
        // that the file did not fit. Both give an empty array, which the caller takes as failure.
        if (doc->px_stream || size > file.buffer.size())
            return QByteArray();
        return file.buffer.left(size);
    }
};

// Writes the bytes into a finished temporary beside path; the caller puts
// it in place.
bool prepareFile(AtomicFile& file, const QByteArray& bytes, const struct stat* like)
{
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    if (like)
        file.SetMode(like->st_mode & 07777);
    return file.Open() && file.Write(bytes) && file.Finish();
}

} // namespace

bool ParadoxTable::writeFile(const QString& dbPath, const QString& pxPath)
{
    const int blockSize = blockKb_ * 1024;
    const qint64 perData = (blockSize - kBlockHeader) / recordSize_;
    // Rounds up: at 40 records to a block, 81 records need (81 + 39) / 40 = 3 blocks.
    const qint64 dataBlocks = (records_.size() + perData - 1) / perData;
    // Block numbers are stored in 16 bits.
    if (dataBlocks > 65535)
        return fail(QStringLiteral("Tabela %1 ma za dużo rekordów").arg(dbPath));
    // pxlib writes a primary index of at most two levels.
    const int keyLen = keyFields_ > 0 ? fields_[keyFields_ - 1].offset + fields_[keyFields_ - 1].size : 0;
    // An index entry is the key plus six bytes. With 4 KiB blocks and a 255-byte key that is 4090
    // / 261 = 15 entries, so two levels reach 15 * 15 = 225 data blocks.
    const qint64 perIndex = (blockSize - kBlockHeader) / (keyLen + 6);
    if (keyFields_ > 0 && (perIndex < 2 || (dataBlocks + perIndex - 1) / perIndex > perIndex))
        return fail(QStringLiteral("Tabela %1 ma za dużo rekordów dla indeksu głównego").arg(dbPath));
    // The header of 255 fields with the longest names stays under 16 KiB.
    constexpr qint64 kHeaderRoom = 64 * 1024;
    // Leaves room for the terminator in the 79-byte name area of the older header.
    const QByteArray tableName = cp1250::encode(QFileInfo(dbPath).fileName()).left(78);

    QByteArray dbBytes;
    QByteArray pxBytes;
    {
        // Declared before the PxDoc, so it is destroyed after it: the document closes its stream
        // while the memory behind it still exists.
        MemoryFile dbFile(kHeaderRoom + (dataBlocks + 1) * blockSize);
        PxDoc db;
        if (!db.create(fields_, int(fields_.size()), dbFile.fp,
                       keyFields_ > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB))
            return fail(QStringLiteral("Nie można zapisać tabeli %1: %2").arg(dbPath, db.error));
        pxhead_t* h = db.doc->px_head;
        // The block size has to be set before the first record is put, since it decides where the
        // blocks lie.
        h->px_maxtablesize = blockKb_;
        h->px_doscodepage = codePage_;
        h->px_sortorder = char(sortOrder_);
        h->px_autoinc = autoInc_;
        h->px_fileversion = fileVersion_;
        bool ok = keyFields_ == 0 || PX_set_value(db.doc, "numprimkeys", float(keyFields_)) == 0;
        ok = ok && PX_set_tablename(db.doc, tableName.constData()) == 0;
        QByteArray buffer(recordSize_, '\0');
        for (int i = 0; ok && i < records_.size(); ++i) {
            // pxlib takes a writable buffer, so it gets a copy and records_ stays as it was for
            // the comparison below.
            std::memcpy(buffer.data(), records_[i].constData(), size_t(recordSize_));
            ok = PX_put_recordn(db.doc, buffer.data(), i) >= 0;
        }
        if (ok && keyFields_ > 0) {
            // With 100 data blocks and 15 entries to a block this gives 6 + 3 = 9 blocks: seven
            // for the entries, one for the upper level and one spare.
            const qint64 indexBlocks = dataBlocks / perIndex + 3;
            MemoryFile pxFile(kHeaderRoom + indexBlocks * blockSize);
            PxDoc px;
            ok = px.create(fields_, keyFields_, pxFile.fp, pxfFileTypPrimIndex);
            if (ok) {
                px.doc->px_head->px_maxtablesize = blockKb_;
                px.doc->px_head->px_fileversion = fileVersion_;
                // The index is built from the table document, so this has to happen before
                // db.finish closes it.
                ok = PX_set_tablename(px.doc, tableName.constData()) == 0
                    && PX_write_primary_index(db.doc, px.doc) >= 0;
                pxBytes = ok ? px.finish(pxFile) : QByteArray();
                ok = !pxBytes.isEmpty();
            }
            if (!ok && !px.error.isEmpty())
                db.error = px.error;
        }
        if (ok)
            dbBytes = db.finish(dbFile);
        // dbBytes is filled only when each step before succeeded, so this one test covers the
        // failures of the table and of the index.
        if (dbBytes.isEmpty())
            return fail(QStringLiteral("Nie można zapisać tabeli %1: %2").arg(dbPath, db.error));
    }

    // What pxlib wrote must read back as exactly our records.
    ParadoxTable check;
    Header h;
    // Uses the same reader as Open, so what passes here can also be opened again. The disk has not
    // been touched yet.
    if (!check.checkStructure(dbBytes, h) || check.records_ != records_ || check.fields_.size() != fields_.size()
        || h.keyFields != keyFields_) {
        return fail(QStringLiteral("Nie można zapisać tabeli %1: zapisany plik jest niezgodny (%2)")
                        .arg(dbPath, check.error_));
    }

    // Both files are complete on the disk before either replaces its old
    // one, so a full disk cannot leave a new table beside an old index. The
    // index gets the table's permissions.
    struct stat table {};
    // For a table that does not exist yet there are no permissions to carry over, and null is
    // passed on.
    const bool hadTable = ::stat(QFile::encodeName(dbPath).constData(), &table) == 0;
    AtomicFile dbFile(dbPath);
    AtomicFile pxFile(pxPath);
    // The writer's reason ends the message: a full disk, a read-only file.
    auto refused = [this](const char* what, const QString& path, const AtomicFile& file) {
        const QString why = file.ErrorString();
        return fail(QStringLiteral("Nie można zapisać %1 %2%3")
                        .arg(QLatin1String(what), path, why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    };
    if (!prepareFile(dbFile, dbBytes, hadTable ? &table : nullptr))
        return refused("tabeli", dbPath, dbFile);
    if (!pxPath.isEmpty() && !prepareFile(pxFile, pxBytes, hadTable ? &table : nullptr))
        return refused("indeksu", pxPath, pxFile);
    if (!dbFile.Replace())
        return refused("tabeli", dbPath, dbFile);
    if (!pxPath.isEmpty() && !pxFile.Replace())
        return refused("indeksu", pxPath, pxFile);
    return true;
}

// A BLOB type shows its size less ten bytes: a Memo field of 20 bytes is "M10". For the types
// Create accepts, ParseTypeText reads the text back.
QString ParadoxTable::TypeText(const Field& f)
{
    switch (f.type) {
    case Alpha: return QStringLiteral("A%1").arg(f.size);
    case Date: return QStringLiteral("D");
    case Short: return QStringLiteral("S");
    case Long: return QStringLiteral("I");
    case Currency: return QStringLiteral("$");
    case Number: return QStringLiteral("N");
    case Logical: return QStringLiteral("L");
    case Memo: return QStringLiteral("M%1").arg(f.size - 10);
    case Blob: return QStringLiteral("B%1").arg(f.size - 10);
    case FormattedMemo: return QStringLiteral("F%1").arg(f.size - 10);
    case Ole: return QStringLiteral("O%1").arg(f.size - 10);
    case Graphic: return QStringLiteral("G%1").arg(f.size - 10);
    case Time: return QStringLiteral("T");
    case Timestamp: return QStringLiteral("@");
    case AutoInc: return QStringLiteral("+");
    case Bcd: return QStringLiteral("#%1").arg(f.digits);
    case Bytes: return QStringLiteral("Y%1").arg(f.size);
    }
    return QStringLiteral("?");
}

// Reads " a20 " as Alpha of size 20 and "s" as Short of size 2. Types that Create would refuse are
// not recognised. The outputs may have changed even when the result is false.
bool ParadoxTable::ParseTypeText(const QString& text, FieldType& type, int& size)
{
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty())
        return false;
    const QChar c = t.at(0);
    const QString rest = t.mid(1);
    size = 0;
    if (c == QLatin1Char('A')) {
        bool ok = false;
        size = rest.toInt(&ok);
        type = Alpha;
        return ok && size >= 1 && size <= 255;
    }
    // Only Alpha takes a size; "S2" is refused rather than read as "S".
    if (!rest.isEmpty())
        return false;
    switch (c.unicode()) {
    case 'S': type = Short; break;
    case 'I': type = Long; break;
    case 'N': type = Number; break;
    case '$': type = Currency; break;
    case 'L': type = Logical; break;
    case 'D': type = Date; break;
    case 'T': type = Time; break;
    case '@': type = Timestamp; break;
    case '+': type = AutoInc; break;
    default: return false;
    }
    size = fixedSize(type);
    return true;
}
