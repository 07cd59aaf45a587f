// A Paradox table (symbol, line, hint and point tables) from arbitrary
// bytes, opened through our table layer, every value of every record read
// and a record looked up by its first field.
#include "document/tables/ParadoxTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
QTemporaryDir* g_dir = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    g_dir = new QTemporaryDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        QFile f(QDir(g_dir->path()).filePath(QStringLiteral("FUZZ.DB")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
            std::fprintf(stderr, "cannot write the fuzz input\n");
            std::abort();
        }
    }
    ParadoxTable table;
    if (!table.Open(g_dir->path(), QStringLiteral("fuzz")))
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
