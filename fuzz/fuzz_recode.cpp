// The recoding-table reader (.tkd) on arbitrary bytes. Besides the
// sanitizers' findings it checks the index against a walk of the entries
// (the first equal source wins) and that both ways of writing a table read
// back as the same entries.
#include "FuzzSupport.h"
#include "formats/recode/RecodeTable.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {

// The look-up as the format describes it: a walk in file order.
QString Walk(const TRecodeTable& t, const QString& code)
{
    if (code.isEmpty())
        return code;
    for (const RecodeEntry& e : t.Entries()) {
        if (RecodeUpper(e.Source) == RecodeUpper(code))
            return e.Target;
    }
    return code;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TRecodeTable table;
    LoadRecodeTableBytes(table, bytes);
    for (const RecodeEntry& e : table.Entries()) {
        if (e.Source.size() > RecodeFieldLength || e.Target.size() > RecodeFieldLength)
            Fail("a field longer than a table keeps");
        for (const QString& code : {e.Source, e.Target, e.Source.toLower()}) {
            if (LookupRecodeTable(table, code) != Walk(table, code))
                Fail("the index and the walk disagree");
        }
    }
    for (const bool equals : {true, false}) {
        TRecodeTable again;
        LoadRecodeTableBytes(again, RecodeTableBytes(table.Entries(), equals));
        if (again.Count() != table.Count())
            Fail("a written table reads back with another number of entries");
        for (int i = 0; i < table.Count(); ++i) {
            const RecodeEntry& a = table.Entries().at(i);
            const RecodeEntry& b = again.Entries().at(i);
            const bool same = equals ? a.Source == b.Source : RecodeUpper(a.Source) == RecodeUpper(b.Source);
            if (!same || a.Target != b.Target)
                Fail("a written entry reads back otherwise");
        }
    }
    return 0;
}
