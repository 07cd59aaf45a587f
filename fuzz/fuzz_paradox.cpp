// A Paradox table (symbol, line, hint and point tables) from arbitrary
// bytes, opened through our table layer, every value of every record read
// and a record looked up by its first field.
#include "FuzzSupport.h"
#include "document/tables/ParadoxTable.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        QFile f(FuzzFilePath("FUZZ.DB"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
            std::fprintf(stderr, "cannot write the fuzz input\n");
            std::abort();
        }
    }
    ParadoxTable table;
    if (!table.Open(FuzzFileFolder(), QStringLiteral("fuzz")))
        return 0;
    for (int r = 0; r < table.RecordCount(); ++r) {
        for (int f = 0; f < table.FieldCount(); ++f) {
            (void)table.Value(r, f);
            (void)table.IsBlank(r, f);
        }
    }
    if (table.FieldCount() > 0 && table.RecordCount() > 0)
        (void)table.Locate(table.FieldAt(0).name, table.Value(table.RecordCount() - 1, 0));
    return 0;
}
