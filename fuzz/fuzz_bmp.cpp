// Pictures from arbitrary bytes, as a raster of a map reads them from disk:
// every row read, the picture turned into a toolkit image and written back.
#include "FuzzSupport.h"
#include "raster/Bitmap.h"

#include <QFile>
#include <QGuiApplication>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenGui(argc, argv);
    LimitRasterMemory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzFilePath("fuzz.bmp");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            Fail("cannot write the fuzz input");
    }
    TBitmap bitmap;
    if (!bitmap.LoadFromFile(path) || bitmap.Empty())
        return 0;
    unsigned sum = 0;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        if (row)
            sum += row[0];
    }
    (void)sum;
    (void)bitmap.SaveToFile(FuzzFilePath("out.bmp"));
    return 0;
}
