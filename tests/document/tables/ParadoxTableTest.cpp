#include "document/tables/ParadoxTable.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kPolish = QStringLiteral("Zażółć gęślą jaźń ĄĆĘŁŃÓŚŹŻ");

QList<ParadoxTable::FieldDef> sampleFields()
{
    return {
        {QStringLiteral("Kod"), ParadoxTable::Alpha, 20},
        {QStringLiteral("Opis"), ParadoxTable::Alpha, 60},
        {QStringLiteral("Liczba"), ParadoxTable::Short, 0},
        {QStringLiteral("Duza"), ParadoxTable::Long, 0},
        {QStringLiteral("Wartosc"), ParadoxTable::Number, 0},
        {QStringLiteral("Flaga"), ParadoxTable::Logical, 0},
        {QStringLiteral("Dzien"), ParadoxTable::Date, 0},
    };
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Windows-1250 bytes of a text according to iconv, not to our codec.
QByteArray iconvCp1250(const QString& text)
{
    int rc = -1;
    const QByteArray out = RunCommand(QStringLiteral("iconv"),
                                      {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"),
                                       QStringLiteral("CP1250")},
                                      text.toUtf8(), &rc);
    return rc == 0 ? out : QByteArray();
}

quint16 le16(const QByteArray& b, int at)
{
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}

// A short integer in record data: big-endian, sign bit inverted.
int dataShort(const QByteArray& b, int at)
{
    return qint16(quint16(((quint8(b[at]) ^ 0x80) << 8) | quint8(b[at + 1])));
}

} // namespace

TEST(ParadoxTable, RoundTripWithPolishLettersStoredAsCp1250)
{
    QTemporaryDir dir;
    ParadoxTable t;
    ASSERT_TRUE(t.Create(dir.path(), QStringLiteral("Proba.DB"), sampleFields())) << qPrintable(t.ErrorText());
    EXPECT_EQ(t.Append({{QStringLiteral("Kod"), QStringLiteral("A1")},
                        {QStringLiteral("Opis"), kPolish},
                        {QStringLiteral("Liczba"), -12},
                        {QStringLiteral("Duza"), 2000000000},
                        {QStringLiteral("Wartosc"), -1234.5625},
                        {QStringLiteral("Flaga"), true},
                        {QStringLiteral("Dzien"), QDate(1996, 5, 4)}}),
              0);
    EXPECT_EQ(t.Append({{QStringLiteral("KOD"), QStringLiteral("B2")}, {QStringLiteral("opis"), QStringLiteral("żuraw")},
                        {QStringLiteral("Flaga"), false}, {QStringLiteral("Wartosc"), 0.0}}),
              1);
    EXPECT_EQ(t.Append({{QStringLiteral("Kod"), QStringLiteral("C3")}, {QStringLiteral("Liczba"), QStringLiteral("7")}}), 2);

    EXPECT_EQ(t.Locate(QStringLiteral("Opis"), kPolish), 0);
    EXPECT_EQ(t.Locate(QStringLiteral("Opis"), QStringLiteral("ŻURAW")), -1); // exact, letter case included
    EXPECT_EQ(t.Locate({QStringLiteral("Kod"), QStringLiteral("Flaga")}, {QStringLiteral("B2"), false}), 1);
    EXPECT_EQ(t.Locate(QStringLiteral("Liczba"), 7), 2);
    EXPECT_EQ(t.Locate(QStringLiteral("Brak"), 7), -1);

    EXPECT_EQ(t.Update(1, {{QStringLiteral("Opis"), QStringLiteral("Łódź")}, {QStringLiteral("Liczba"), 32767}}), 1);
    EXPECT_TRUE(t.Delete(2));
    t.Close();

    // The Paradox day number of 4 May 1996 is 728783 (0x000B1ECF, sign bit
    // inverted), and the alpha bytes are what iconv makes of the text.
    const QByteArray disk = readAll(dir.filePath(QStringLiteral("Proba.DB")));
    EXPECT_TRUE(disk.contains(QByteArray::fromHex("800b1ecf")));
    const QByteArray cp = iconvCp1250(kPolish);
    if (!cp.isEmpty()) {
        EXPECT_TRUE(disk.contains(cp));
        EXPECT_TRUE(disk.contains(iconvCp1250(QStringLiteral("Łódź"))));
    }
    EXPECT_FALSE(disk.contains(kPolish.toUtf8()));

    ParadoxTable r;
    ASSERT_TRUE(r.Open(dir.path(), QStringLiteral("proba"))) << qPrintable(r.ErrorText());
    ASSERT_EQ(r.RecordCount(), 2);
    EXPECT_EQ(r.Value(0, QStringLiteral("Opis")).toString(), kPolish);
    EXPECT_EQ(r.Value(0, QStringLiteral("Liczba")).toInt(), -12);
    EXPECT_EQ(r.Value(0, QStringLiteral("Duza")).toInt(), 2000000000);
    EXPECT_EQ(r.Value(0, QStringLiteral("Wartosc")).toDouble(), -1234.5625);
    EXPECT_EQ(r.Value(0, QStringLiteral("Flaga")).toBool(), true);
    EXPECT_EQ(r.Value(0, QStringLiteral("Dzien")).toDate(), QDate(1996, 5, 4));
    EXPECT_EQ(r.Value(1, QStringLiteral("Opis")).toString(), QStringLiteral("Łódź"));
    EXPECT_EQ(r.Value(1, QStringLiteral("Liczba")).toInt(), 32767);
    // A stored false and zero are values, an unset field is blank.
    EXPECT_FALSE(r.Value(1, QStringLiteral("Flaga")).isNull());
    EXPECT_FALSE(r.Value(1, QStringLiteral("Wartosc")).isNull());
    EXPECT_TRUE(r.Value(1, QStringLiteral("Dzien")).isNull());
    EXPECT_TRUE(r.Value(1, QStringLiteral("Duza")).isNull());
}

TEST(ParadoxTable, TableAndFieldNamesIgnoreLetterCase)
{
    QTemporaryDir dir;
    {
        ParadoxTable t;
        ASSERT_TRUE(t.Create(dir.path(), QStringLiteral("LK1.DB"), sampleFields()));
        ASSERT_EQ(t.Append({{QStringLiteral("Kod"), QStringLiteral("x")}}), 0);
    }
    for (const QString& name : {QStringLiteral("LK1.DB"), QStringLiteral("lk1"), QStringLiteral("Lk1.db")}) {
        ParadoxTable t;
        ASSERT_TRUE(t.Open(dir.path(), name)) << qPrintable(name);
        EXPECT_EQ(QFileInfo(t.FilePath()).fileName(), QStringLiteral("LK1.DB"));
        EXPECT_EQ(t.FieldIndex(QStringLiteral("opis")), 1);
        EXPECT_EQ(t.FieldIndex(QStringLiteral("OPIS")), 1);
        EXPECT_EQ(t.FieldIndex(QStringLiteral("Opisy")), -1);
        EXPECT_EQ(t.Value(0, QStringLiteral("KOD")).toString(), QStringLiteral("x"));
    }
    ParadoxTable missing;
    EXPECT_FALSE(missing.Open(dir.path(), QStringLiteral("lk2")));
    EXPECT_FALSE(missing.ErrorText().isEmpty());
    // Creating over an existing table of another letter case needs consent.
    ParadoxTable again;
    EXPECT_FALSE(again.Create(dir.path(), QStringLiteral("lk1.db"), sampleFields()));
}

TEST(ParadoxTable, BadValuesAreRefusedAndLeaveTheTableUnchanged)
{
    QTemporaryDir dir;
    ParadoxTable t;
    ASSERT_TRUE(t.Create(dir.path(), QStringLiteral("T.DB"), sampleFields()));
    ASSERT_EQ(t.Append({{QStringLiteral("Kod"), QStringLiteral("ok")}}), 0);
    const QByteArray before = readAll(t.FilePath());
    const QList<ParadoxTable::Values> bad = {
        {{QStringLiteral("Kod"), QString(21, QLatin1Char('x'))}}, // wider than the field
        {{QStringLiteral("Liczba"), 40000}},
        {{QStringLiteral("Liczba"), -32768}}, // would be stored as the blank
        {{QStringLiteral("Duza"), QStringLiteral("12a")}},
        {{QStringLiteral("Wartosc"), QStringLiteral("7,5")}},
        {{QStringLiteral("Flaga"), QStringLiteral("tak")}},
        {{QStringLiteral("Dzien"), QStringLiteral("2024-13-01")}},
        {{QStringLiteral("Brak"), 1}},
    };
    for (const ParadoxTable::Values& v : bad) {
        EXPECT_EQ(t.Append(v), -1) << qPrintable(v.first().first);
        EXPECT_FALSE(t.ErrorText().isEmpty());
        EXPECT_EQ(t.Update(0, v), -1);
    }
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.Value(0, QStringLiteral("Kod")).toString(), QStringLiteral("ok"));
    EXPECT_FALSE(t.Delete(5));
    EXPECT_EQ(readAll(t.FilePath()), before);
}

// A keyed table (as the point table on NRNUM, NR) keeps its records in key
// order, refuses a second record with the same key and gets its primary
// index written anew, one entry per data block with the block's first key.
TEST(ParadoxTable, KeyedTableKeepsKeyOrderAndWritesItsPrimaryIndex)
{
    QTemporaryDir dir;
    ParadoxTable t;
    ASSERT_TRUE(t.Create(dir.path(), QStringLiteral("POINTS.DB"),
                         {{QStringLiteral("NRNUM"), ParadoxTable::Long, 0},
                          {QStringLiteral("NR"), ParadoxTable::Alpha, 20},
                          {QStringLiteral("X"), ParadoxTable::Number, 0}},
                         2))
        << qPrintable(t.ErrorText());
    // 600 records of 32 bytes: 127 to a 4 KiB block, five data blocks.
    t.BeginBatch();
    for (int i = 0; i < 300; ++i) {
        const int n = (i * 7919) % 300 + 1; // every number once, shuffled
        ASSERT_GE(t.Append({{QStringLiteral("NRNUM"), n}, {QStringLiteral("NR"), QString::number(n)},
                            {QStringLiteral("X"), n * 0.5}}),
                  0);
        ASSERT_GE(t.Append({{QStringLiteral("NRNUM"), n}, {QStringLiteral("NR"), QString::number(n) + QLatin1Char('a')},
                            {QStringLiteral("X"), -n}}),
                  0);
    }
    ASSERT_TRUE(t.EndBatch()) << qPrintable(t.ErrorText());
    EXPECT_EQ(t.Append({{QStringLiteral("NRNUM"), 17}, {QStringLiteral("NR"), QStringLiteral("17a")}}), -1);
    // Renumbering moves the record to its new place.
    const int moved = t.Update(t.Locate(QStringLiteral("NR"), QStringLiteral("1")),
                               {{QStringLiteral("NRNUM"), 1000}, {QStringLiteral("NR"), QStringLiteral("1000")}});
    EXPECT_EQ(moved, 599);
    t.Close();

    ParadoxTable r;
    ASSERT_TRUE(r.Open(dir.path(), QStringLiteral("points")));
    ASSERT_EQ(r.RecordCount(), 600);
    EXPECT_EQ(r.KeyFieldCount(), 2);
    EXPECT_EQ(r.Value(0, QStringLiteral("NR")).toString(), QStringLiteral("1a"));
    EXPECT_EQ(r.Value(1, QStringLiteral("NR")).toString(), QStringLiteral("2"));
    EXPECT_EQ(r.Value(2, QStringLiteral("NR")).toString(), QStringLiteral("2a"));
    EXPECT_EQ(r.Value(599, QStringLiteral("NR")).toString(), QStringLiteral("1000"));
    for (int i = 1; i < r.RecordCount(); ++i)
        ASSERT_LE(r.Value(i - 1, QStringLiteral("NRNUM")).toInt(), r.Value(i, QStringLiteral("NRNUM")).toInt());

    const QByteArray px = readAll(dir.filePath(QStringLiteral("POINTS.PX")));
    ASSERT_GT(px.size(), 0x58);
    EXPECT_EQ(int(px[4]), 1);              // primary index file
    EXPECT_EQ(le16(px, 0), 4 + 20 + 6);    // key fields and three counters
    EXPECT_EQ(int(px[6]) | int(px[7]) << 8, 5); // one entry per data block
    const int headerSize = le16(px, 2);
    const int blockSize = 1024 * int(quint8(px[5]));
    const int entries = (int(quint8(px[headerSize + 4])) | int(quint8(px[headerSize + 5])) << 8) / 30 + 1;
    ASSERT_EQ(entries, 5);
    ASSERT_GE(px.size(), headerSize + blockSize);
    for (int e = 0; e < entries; ++e) {
        const int at = headerSize + 6 + e * 30;
        const int first = e * 127;
        // NRNUM of the block's first record, big-endian with the sign bit set.
        const quint32 nrnum = quint32(r.Value(first, QStringLiteral("NRNUM")).toInt()) | 0x80000000u;
        EXPECT_EQ(px.mid(at, 4), QByteArray::fromHex(QByteArray::number(nrnum, 16).rightJustified(8, '0')));
        EXPECT_EQ(px.mid(at + 4, 20).left(r.Value(first, QStringLiteral("NR")).toString().size()),
                  r.Value(first, QStringLiteral("NR")).toString().toLatin1());
        EXPECT_EQ(dataShort(px, at + 24), e + 1);                        // data block number
        EXPECT_EQ(dataShort(px, at + 26), e < 4 ? 127 : 600 - 4 * 127); // its records
    }

    // An index this program cannot keep up to date stops every write.
    writeAll(dir.filePath(QStringLiteral("points.x02")), QByteArray("stale"));
    const QByteArray before = readAll(r.FilePath());
    EXPECT_EQ(r.Append({{QStringLiteral("NRNUM"), 5000}, {QStringLiteral("NR"), QStringLiteral("5000")}}), -1);
    EXPECT_TRUE(r.ErrorText().contains(QStringLiteral("indeksy")));
    EXPECT_EQ(r.RecordCount(), 600);
    EXPECT_EQ(readAll(r.FilePath()), before);
    // A batch whose write fails is undone as a whole.
    r.BeginBatch();
    EXPECT_GE(r.Append({{QStringLiteral("NRNUM"), 5000}, {QStringLiteral("NR"), QStringLiteral("5000")}}), 0);
    EXPECT_TRUE(r.Delete(0));
    EXPECT_FALSE(r.EndBatch());
    EXPECT_EQ(r.RecordCount(), 600);
    EXPECT_EQ(r.Value(0, QStringLiteral("NR")).toString(), QStringLiteral("1a"));
    EXPECT_EQ(readAll(r.FilePath()), before);
}

// Which files beside a table count as its secondary indexes, the check that
// refuses writes here and the measurement tables' refusal to open share:
// .Xnn, .Ynn and .XGn/.YGn of the table's own name, letter case ignored.
TEST(ParadoxTable, SecondaryIndexesBesideTheTable)
{
    const struct {
        const char* file;
        bool counts;
    } cases[] = {
        {"POINTS.X02", true}, {"points.y0a", true}, {"Points.XG0", true}, {"POINTS.YGF1", true},
        {"POINTS.X", false},  {"POINTS.X123", false}, {"POINTS.PX", false}, {"POINTS.VAL", false},
        {"OTHER.X02", false}, {"POINTS.DB.X02", false},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ParadoxTable t;
        ASSERT_TRUE(t.Create(dir.path(), QStringLiteral("POINTS.DB"), {{QStringLiteral("NR"), ParadoxTable::Alpha, 20}}))
            << qPrintable(t.ErrorText());
        EXPECT_FALSE(t.HasSecondaryIndexes());
        QFile f(dir.filePath(QLatin1String(c.file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        EXPECT_EQ(t.HasSecondaryIndexes(), c.counts) << c.file;
    }
}

// Tables written by the other program: their code page and sort order
// survive our writes, the sort order decides the key order, and a block
// emptied by deletions but left in the chain reads as empty.
TEST(ParadoxTable, ForeignHeaderValuesAndEmptyBlocks)
{
    QTemporaryDir dir;
    {
        ParadoxTable t;
        ASSERT_TRUE(t.Create(dir.path(), QStringLiteral("K.DB"),
                             {{QStringLiteral("Nr"), ParadoxTable::Alpha, 10}, {QStringLiteral("V"), ParadoxTable::Short, 0}}, 1));
        t.BeginBatch();
        for (int i = 0; i < 400; ++i) // 12-byte records: 340 in the first 4 KiB block
            t.Append({{QStringLiteral("Nr"), QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0'))}, {QStringLiteral("V"), i}});
        ASSERT_TRUE(t.EndBatch());
    }
    const QString path = dir.filePath(QStringLiteral("K.DB"));
    QByteArray bytes = readAll(path);
    const int headerSize = le16(bytes, 2);
    ASSERT_EQ(le16(bytes, 0x0C), 2); // two data blocks
    bytes[0x29] = 0;                 // ASCII sort order
    bytes[0x6A] = char(0x54);        // DOS code page 852
    bytes[0x6B] = char(0x03);

    QByteArray emptied = bytes;
    emptied.replace(headerSize + 4, 2, QByteArray::fromHex("f4ff")); // no records in block 1
    emptied.replace(6, 4, QByteArray::fromHex("3c000000"));          // 60 records left
    writeAll(path, emptied);
    {
        ParadoxTable t;
        ASSERT_TRUE(t.Open(dir.path(), QStringLiteral("k"))) << qPrintable(t.ErrorText());
        ASSERT_EQ(t.RecordCount(), 60);
        EXPECT_EQ(t.Value(0, QStringLiteral("Nr")).toString(), QStringLiteral("n340"));
        EXPECT_EQ(t.Value(59, QStringLiteral("V")).toInt(), 399);
    }

    writeAll(path, bytes);
    {
        ParadoxTable t;
        ASSERT_TRUE(t.Open(dir.path(), QStringLiteral("k")));
        EXPECT_EQ(t.Append({{QStringLiteral("Nr"), QStringLiteral("a")}}), 0);
        EXPECT_EQ(t.Append({{QStringLiteral("Nr"), QStringLiteral("B")}}), 0); // 'B' before 'a' in ASCII
    }
    const QByteArray after = readAll(path);
    EXPECT_EQ(int(after[0x29]), 0);
    EXPECT_EQ(le16(after, 0x6A), 852);
    ParadoxTable t;
    ASSERT_TRUE(t.Open(dir.path(), QStringLiteral("k")));
    ASSERT_EQ(t.RecordCount(), 402);
    EXPECT_EQ(t.Value(0, QStringLiteral("Nr")).toString(), QStringLiteral("B"));
    EXPECT_EQ(t.Value(1, QStringLiteral("Nr")).toString(), QStringLiteral("a"));
    EXPECT_EQ(t.Value(2, QStringLiteral("Nr")).toString(), QStringLiteral("n000"));
    // Under the default (international) order the letter case is folded.
    ParadoxTable u;
    ASSERT_TRUE(u.Create(dir.path(), QStringLiteral("U.DB"), {{QStringLiteral("Nr"), ParadoxTable::Alpha, 10}}, 1));
    EXPECT_EQ(u.Append({{QStringLiteral("Nr"), QStringLiteral("a")}}), 0);
    EXPECT_EQ(u.Append({{QStringLiteral("Nr"), QStringLiteral("B")}}), 1);
}

// Damaged files of every kind are refused with a message, never read.
TEST(ParadoxTable, DamagedTablesAreRefused)
{
    QTemporaryDir dir;
    QByteArray good;
    {
        ParadoxTable t;
        ASSERT_TRUE(t.Create(dir.path(), QStringLiteral("GOOD.DB"), sampleFields()));
        t.BeginBatch();
        for (int i = 0; i < 40; ++i)
            t.Append({{QStringLiteral("Kod"), QString::number(i)}, {QStringLiteral("Opis"), kPolish}});
        ASSERT_TRUE(t.EndBatch());
        good = readAll(t.FilePath());
    }
    const int headerSize = le16(good, 2);
    ASSERT_GT(good.size(), headerSize + 1024);
    // Field types, table name pointer, field name pointers, table name.
    const int namesAt = 0x78 + 7 * 2 + 4 + 7 * 4 + 261;
    auto patched = [&](int at, QByteArray bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    const QList<QPair<const char*, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"ten bytes", good.left(10)},
        {"cut in the header", good.left(0x57)},
        {"header only", good.left(headerSize - 1)},
        {"cut in the data", good.left(headerSize + 100)},
        {"last byte missing", good.left(good.size() - 1)},
        {"huge record count", patched(6, QByteArray::fromHex("ffffff7f"))},
        {"negative record count", patched(6, QByteArray::fromHex("ffffffff"))},
        {"huge block count", patched(0x0C, QByteArray::fromHex("ffff"))},
        {"no fields", patched(0x21, QByteArray::fromHex("0000"))},
        {"too many fields", patched(0x21, QByteArray::fromHex("2c01"))},
        {"record size differs", patched(0, QByteArray::fromHex("0500"))},
        {"header size past the file", patched(2, QByteArray::fromHex("ffff"))},
        {"block size zero", patched(5, QByteArray::fromHex("00"))},
        {"unknown field type", patched(0x78, QByteArray::fromHex("7f14"))},
        {"block chain loops", patched(headerSize, QByteArray::fromHex("0100"))},
        {"block overfull", patched(headerSize + 4, QByteArray::fromHex("ff7f"))},
        {"field names unterminated", patched(namesAt, QByteArray(headerSize - namesAt, 'N'))},
        {"encrypted", patched(0x5C, QByteArray::fromHex("01020304"))},
        {"index file", patched(4, QByteArray::fromHex("01"))},
    };
    for (const auto& [what, bytes] : cases) {
        writeAll(dir.filePath(QStringLiteral("BAD.DB")), bytes);
        ParadoxTable t;
        EXPECT_FALSE(t.Open(dir.path(), QStringLiteral("bad"))) << what;
        EXPECT_FALSE(t.ErrorText().isEmpty()) << what;
        EXPECT_FALSE(t.IsOpen()) << what;
        EXPECT_EQ(t.RecordCount(), 0) << what;
    }
    // The unpatched copy reads, so the cases above fail for their damage.
    writeAll(dir.filePath(QStringLiteral("BAD.DB")), good);
    ParadoxTable t;
    EXPECT_TRUE(t.Open(dir.path(), QStringLiteral("bad"))) << qPrintable(t.ErrorText());
    EXPECT_EQ(t.RecordCount(), 40);
}
