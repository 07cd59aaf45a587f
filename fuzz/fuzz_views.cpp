// The print views reader on arbitrary bytes. Besides the sanitizers'
// findings it checks that a table read is written and read back to the
// same table, and that a refused file leaves the table as it was.
#include "FuzzSupport.h"
#include "print/PrintViews.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TPrintViews views;
    TPrintView before;
    before.Name = QStringLiteral("stary");
    before.X = 1;
    views.Add(before);
    QString error;
    const TPrintViews::TLoad result = views.LoadFromBytes(bytes, &error);
    if (result != TPrintViews::TLoad::Loaded) {
        if (views.ViewsCntr() != 1 || !(views.View(0) == before))
            Fail("a refused views file changed the table");
        if ((result == TPrintViews::TLoad::Bad) == error.isEmpty())
            Fail("a damaged views file without a reason, or a reason without damage");
        return 0;
    }
    if (views.ViewsCntr() < 0 || views.ViewsCntr() > MaxPrintViews)
        Fail("the table holds more views than it can");
    const QByteArray written = views.ToBytes();
    TPrintViews again;
    if (again.LoadFromBytes(written) != TPrintViews::TLoad::Loaded)
        Fail("a views file written by the program does not read back");
    if (again.ViewsCntr() != views.ViewsCntr())
        Fail("the views file read back holds another number of views");
    for (int i = 0; i < views.ViewsCntr(); ++i)
        if (again.View(i).Name != views.View(i).Name || again.View(i).Portrait != views.View(i).Portrait)
            Fail("a view read back has another name or orientation");
    // Fifteen digits name a normal double exactly, so a second writing
    // repeats the first; a subnormal one needs one more round.
    const QByteArray second = again.ToBytes();
    TPrintViews third;
    if (third.LoadFromBytes(second) != TPrintViews::TLoad::Loaded || third.ToBytes() != second)
        Fail("the views file written again differs");
    return 0;
}
