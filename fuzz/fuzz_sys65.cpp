// The 1965 correction file on arbitrary bytes, and every set it gives
// evaluated at its own centre and far from it.
#include "geodesy/core/System65Correction.h"

#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    System65CorrectionTable table;
    QString error;
    if (!ParseSystem65Correction(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), table, &error))
        return 0;
    SetSystem65Correction(&table);
    for (int zone = 0; zone <= 5; ++zone) {
        for (int dir = 0; dir <= 1; ++dir) {
            if (const System65CorrectionSet* set = System65CorrectionSetOf(zone, dir)) {
                for (const double d : {0.0, 1e3, 1e7}) {
                    double x = d, y = -d;
                    EvaluateSystem65Correction(*set, x, y);
                }
            }
        }
    }
    SetSystem65Correction(nullptr);
    return 0;
}
