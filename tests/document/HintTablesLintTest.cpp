// Checks the K-1 hint tables we ship (k1.db, prm.db), as built into the
// executables' folder, against the symbol and line tables of their family.
#include "document/Globals.h"
#include "document/tables/ParadoxTable.h"
#include "support/TestSupport.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

// One family of tables that must agree with each other. The hint table and the symbol tables are
// opened from the SYMBOLE folder, the line tables from LINIE.
struct HintFamily {
    const char* hints;
    QList<const char*> symbols;
    QList<const char*> lines;
};
const QList<HintFamily> kFamilies = {
    {"k1.db", {"SK1_500.DB", "SK1_1000.DB", "SK1_2000.DB", "SK1_5000.DB"}, {"LK1.DB"}},
    {"prm.db", {"Srm_500.DB", "Srm_1000.DB", "Srm_2000.DB", "Srm_5000.DB"},
     {"lrm500.DB", "lrm1000.DB", "lrm2000.DB", "lrm5000.DB"}},
};

// The K-1 groups every surveyor looks for.
const QStringList kK1Groups = {
    "Osnowa",          "Granice",           "Budynki",          "Budowle",     "Sieć wodociągowa",
    "Sieć kanalizacyjna", "Sieć ciepłownicza", "Sieć gazowa",     "Sieć energetyczna", "Telekomunikacja",
    "Komunikacja",     "Ogrodzenia",        "Wody",             "Roślinność",  "Rzeźba terenu",
};

// Collects one column of a table as trimmed text, so codes compare equal whatever padding they
// carry, and repeated codes merge. A failed open is recorded with EXPECT, since ASSERT cannot be
// used in a function that returns a value; the caller carries on with the set it gets.
QSet<QString> Codes(const QString& folder, const char* table, const char* field)
{
    QSet<QString> out;
    ParadoxTable t;
    EXPECT_TRUE(t.Open(folder, QLatin1String(table))) << qPrintable(t.ErrorText());
    for (int r = 0; r < t.RecordCount(); ++r)
        out.insert(t.Value(r, QLatin1String(field)).toString().trimmed());
    return out;
}

// Accepts three numbers of one to three digits, parted by any mix of spaces and commas. The
// pattern alone would let 256 to 999 through, so each number is also compared with 255:
// "255,128,0" passes, "256 0 0" matches the pattern but is refused in the loop.
bool ColourParses(const QString& text)
{
    static const QRegularExpression rgb(QStringLiteral("^\\s*(\\d{1,3})[ ,]+(\\d{1,3})[ ,]+(\\d{1,3})\\s*$"));
    const auto m = rgb.match(text);
    if (!m.hasMatch())
        return false;
    for (int i = 1; i <= 3; ++i) {
        if (m.captured(i).toInt() > 255)
            return false;
    }
    return true;
}

} // namespace

TEST(HintTablesLint, EveryShippedHintTableIsSound)
{
    const QString symbols = BinaryPath(QStringLiteral("bin/SYMBOLE"));
    const QString lines = BinaryPath(QStringLiteral("bin/LINIE"));
    // The allowed widths in tenths, the unit the Gr columns are compared in: a width of 1.3 is
    // entered as 13. Entries of LineWidths that are zero or less are left out.
    QSet<int> widths;
    for (double w : LineWidths) {
        if (w > 0)
            widths.insert(qRound(w * 10));
    }
    // Declared outside the family loop so that IDs of the second family are compared with those of
    // the first; the sets of IDs and codes further down start afresh for each family.
    QHash<int, QString> idMeaning; // ID -> numeric or letter code, across families
    for (const HintFamily& family : kFamilies) {
        SCOPED_TRACE(family.hints);
        // Kept as one set per table, not merged, because a hint's symbol has to be found in every
        // one of them.
        QList<QSet<QString>> symbolTables;
        for (const char* s : family.symbols)
            symbolTables.append(Codes(symbols, s, "Code"));
        QSet<QString> lineCodes;
        for (const char* l : family.lines) {
            const QSet<QString> codes = Codes(lines, l, "Code");
            // The first table seeds the set, and intersecting with the following ones drops a code
            // that one of them lacks.
            lineCodes = lineCodes.isEmpty() ? codes : lineCodes.intersect(codes);
        }
        ParadoxTable t;
        ASSERT_TRUE(t.Open(symbols, QLatin1String(family.hints))) << qPrintable(t.ErrorText());
        ASSERT_GT(t.RecordCount(), 150);
        // The rows below are read by column name, so a missing column ends the test here instead
        // of showing up as a failure in row after row.
        for (const char* f : {"ID", "KODL", "KODN", "Grupa", "Opis", "KodLinii", "Gr500", "Gr1000", "Gr2000", "Gr5000",
                              "Wys500", "Wys1000", "Wys2000", "Wys5000", "Styl", "Tekst", "Warstwa_S", "Warstwa_L",
                              "Warstwa_T", "Kolor"})
            ASSERT_GE(t.FieldIndex(QLatin1String(f)), 0) << f;
        QSet<int> ids;
        QSet<QString> kodn, kodl, groups;
        for (int r = 0; r < t.RecordCount(); ++r) {
            const int id = t.Value(r, QStringLiteral("ID")).toInt();
            const QString n = t.Value(r, QStringLiteral("KODN")).toString().trimmed();
            const QString l = t.Value(r, QStringLiteral("KODL")).toString().trimmed();
            SCOPED_TRACE(QStringLiteral("ID %1 %2 %3").arg(id).arg(n, l).toStdString());
            EXPECT_GT(id, 0);
            EXPECT_FALSE(ids.contains(id)) << "ID twice";
            ids.insert(id);
            // The same ID means the same object in both families: the
            // custom tool bar keeps IDs across a change of family.
            const QString meaning = n.isEmpty() ? l : n;
            if (idMeaning.contains(id))
                EXPECT_EQ(idMeaning.value(id), meaning);
            else
                idMeaning.insert(id, meaning);
            // The numeric code is optional. Blank ones are skipped, or the second row without a
            // number would count as a duplicate.
            if (!n.isEmpty()) {
                EXPECT_FALSE(kodn.contains(n)) << "KODN twice";
                kodn.insert(n);
            }
            ASSERT_FALSE(l.isEmpty());
            EXPECT_EQ(l, l.toUpper()) << "letter codes are looked up in upper case";
            EXPECT_LE(l.size(), 8);
            EXPECT_FALSE(kodl.contains(l)) << "KODL twice";
            kodl.insert(l);
            EXPECT_FALSE(t.Value(r, QStringLiteral("Opis")).toString().trimmed().isEmpty());
            const QString group = t.Value(r, QStringLiteral("Grupa")).toString();
            EXPECT_FALSE(group.trimmed().isEmpty());
            groups.insert(group);
            // Either code will do, and the choice is made per table: one may list the symbol by
            // number, another by letters.
            for (const QSet<QString>& s : symbolTables)
                EXPECT_TRUE(s.contains(n) || s.contains(l)) << "symbol missing from the family's tables";
            const QVariant line = t.Value(r, QStringLiteral("KodLinii"));
            // Line and widths go together: a row with a line needs an allowed width in all four
            // columns, a row without one must leave all four null. A stored 0 is not null and
            // fails there.
            for (const char* g : {"Gr500", "Gr1000", "Gr2000", "Gr5000"}) {
                const QVariant w = t.Value(r, QLatin1String(g));
                if (!line.isNull()) {
                    EXPECT_TRUE(!w.isNull() && widths.contains(w.toInt())) << g << " " << w.toInt();
                } else {
                    EXPECT_TRUE(w.isNull()) << g << " without a line";
                }
            }
            if (!line.isNull()) {
                // The line code is a number here but text in the line tables, so 12 matches "12"
                // and not "012".
                EXPECT_TRUE(lineCodes.contains(QString::number(line.toInt()))) << "line " << line.toInt();
                EXPECT_FALSE(t.Value(r, QStringLiteral("Warstwa_L")).toString().isEmpty());
            }
            for (const char* h : {"Wys500", "Wys1000", "Wys2000", "Wys5000"}) {
                // A null height reads as 0 and so passes.
                const int v = t.Value(r, QLatin1String(h)).toInt();
                EXPECT_TRUE(v >= 0 && v <= 100) << h << " " << v;
            }
            // Only the bits 1, 2 and 8 may be set: 3 or 11 passes, while 4 leaves a remainder and
            // fails.
            EXPECT_EQ(t.Value(r, QStringLiteral("Styl")).toInt() & ~11, 0);
            EXPECT_FALSE(t.Value(r, QStringLiteral("Warstwa_S")).toString().isEmpty());
            EXPECT_TRUE(ColourParses(t.Value(r, QStringLiteral("Kolor")).toString()))
                << qPrintable(t.Value(r, QStringLiteral("Kolor")).toString());
        }
        if (QLatin1String(family.hints) == QLatin1String("k1.db")) {
            // Group names were stored untrimmed, so a padded name in the table does not match
            // here. The other family may name its groups differently and only needs at least as
            // many.
            for (const QString& g : kK1Groups)
                EXPECT_TRUE(groups.contains(g)) << qPrintable(g);
        } else {
            EXPECT_GE(groups.size(), kK1Groups.size());
        }
    }
}

TEST(HintTablesLint, ColourChecker)
{
    for (const char* ok : {"0 0 0", "255,128,0", " 12 , 3 4 "})
        EXPECT_TRUE(ColourParses(QString::fromLatin1(ok))) << ok;
    // "0 0 0 0" fails because the pattern is anchored at both ends, "-1 0 0" because it has no
    // place for a sign.
    for (const char* bad : {"", "0 0", "0 0 0 0", "256 0 0", "a b c", "-1 0 0"})
        EXPECT_FALSE(ColourParses(QString::fromLatin1(bad))) << bad;
}
