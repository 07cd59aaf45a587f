// The calibration pairs file on arbitrary bytes, and the fits, residuals
// and list lines made from what it yields. Besides the sanitizers' findings
// it checks that a refused file leaves the table as it was and that a read
// table holds only finite coordinates within its size.
#include "FuzzSupport.h"
#include "raster/calib/Calibrate.h"
#include "raster/calib/Trafo.h"

#include <QFile>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString name = FuzzFilePath("pary.txt");
    {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Fail("the temporary file cannot be written");
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    static TransformTab tab;
    ClearTransformTab(tab);
    tab[0].xp = 7; // a marker a refused file must leave in place
    int count = -1;
    QString error;
    if (!ReadCalibPairs(name, tab, count, error)) {
        if (error.isEmpty())
            Fail("a refused pairs file without a reason");
        if (count != -1 || tab[0].xp != 7)
            Fail("a refused pairs file changed the table");
        return 0;
    }
    if (count < 0 || count > TransformTabSize)
        Fail("more pairs read than the table holds");
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(tab[i].xp) || !std::isfinite(tab[i].yp) || !std::isfinite(tab[i].xw)
            || !std::isfinite(tab[i].yw))
            Fail("a pair read with a coordinate that is no number");
    TTransformRec rec;
    if (!FitTransformation(tab, count, rec, 0, 0))
        return 0;
    for (const bool helmert : {true, false}) {
        FillResiduals(tab, count, rec, helmert);
        for (int i = 0; i < count; ++i)
            (void)CalibListLine(i, tab[i]);
    }
    return 0;
}
