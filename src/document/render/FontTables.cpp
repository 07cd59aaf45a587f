/*
 * Walks the table in two passes: from the Latin and default scripts through their languages and
 * features to mark the lookups in use, then through the subtables of the marked lookups. A single
 * disqualifying subtable settles the answer as false. Every number is read through one
 * bounds-checked reader whose failure flag ends the loops and becomes the result.
 */
#include "document/render/FontTables.h"

#include <QByteArrayView>
#include <vector>

bool KernsPairByPair(const QByteArray& Gpos)
{
    if (Gpos.isEmpty())
        return true;
    bool ok = true;
    // Big-endian: bytes 0x01 0x02 give 258. A read past the end yields 0, so a count read there
    // runs no loop.
    const auto u16 = [&](qsizetype At) -> qsizetype {
        if (At < 0 || At + 2 > Gpos.size()) {
            ok = false;
            return 0;
        }
        return qsizetype(uchar(Gpos[At])) << 8 | uchar(Gpos[At + 1]);
    };
    const qsizetype scripts = u16(4), features = u16(6), lookups = u16(8);
    const qsizetype featureCount = u16(features), lookupCount = u16(lookups);
    std::vector<bool> used(std::size_t(lookupCount), false);
    const auto useFeature = [&](qsizetype Index) {
        // Also drops 0xFFFF, since a 16-bit count is at most 65535.
        if (Index >= featureCount)
            return;
        // Records follow the 2-byte count, each a 4-byte tag and an offset, so record 0's offset
        // is at 6 and record 1's at 12.
        const qsizetype feature = features + u16(features + 6 + 6 * Index);
        for (qsizetype k = 0, n = u16(feature + 2); k < n && ok; ++k) {
            const qsizetype lookup = u16(feature + 4 + 2 * k);
            if (lookup < lookupCount)
                used[std::size_t(lookup)] = true;
        }
    };
    const auto useLanguage = [&](qsizetype LangSys) {
        useFeature(u16(LangSys + 2)); // the required one, 0xFFFF for none
        for (qsizetype k = 0, n = u16(LangSys + 4); k < n && ok; ++k)
            useFeature(u16(LangSys + 6 + 2 * k));
    };
    bool found = false;
    for (qsizetype i = 0, n = u16(scripts); i < n && ok; ++i) {
        const qsizetype at = scripts + 2 + 6 * i;
        if (at + 6 > Gpos.size()) {
            ok = false;
            break;
        }
        const QByteArrayView tag(Gpos.constData() + at, 4);
        if (tag != "latn" && tag != "DFLT")
            continue;
        found = true;
        const qsizetype script = scripts + u16(at + 4);
        // Offset 0 means the script has no default language.
        if (const qsizetype defaultLanguage = u16(script))
            useLanguage(script + defaultLanguage);
        for (qsizetype k = 0, m = u16(script + 2); k < m && ok; ++k)
            useLanguage(script + u16(script + 8 + 6 * k));
    }
    if (!found)
        return false;
    for (qsizetype i = 0; i < lookupCount && ok; ++i) {
        if (!used[std::size_t(i)])
            continue;
        const qsizetype lookup = lookups + u16(lookups + 2 + 2 * i);
        const qsizetype type = u16(lookup);
        for (qsizetype k = 0, n = u16(lookup + 4); k < n && ok; ++k) {
            qsizetype sub = lookup + u16(lookup + 6 + 2 * k);
            qsizetype kind = type;
            if (kind == 9) { // an extension: the subtable's own type and a 32-bit offset
                kind = u16(sub + 2);
                // The offset counts from the extension subtable itself; halves 1 and 2 make 65538.
                sub += u16(sub + 4) << 16 | u16(sub + 6);
            }
            // Pairs moving their second glyph, cursive attachment, context.
            if ((kind == 2 && u16(sub + 6) != 0) || kind == 3 || kind == 7 || kind == 8)
                return false;
        }
    }
    return ok;
}
