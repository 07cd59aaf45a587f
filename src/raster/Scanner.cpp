#include "raster/Scanner.h"

#include <QLibrary>

namespace {

// SANE's C interface, the few calls used (sane/sane.h): a status of 0 is
// success, and the device list ends with a null pointer.
using SaneInit = int (*)(int* VersionCode, void* Authorize);
using SaneGetDevices = int (*)(const void*** DeviceList, int LocalOnly);
using SaneExit = void (*)();

} // namespace

int SaneScannerCount()
{
    QLibrary sane(QStringLiteral("sane"), 1);
    if (!sane.load())
        return 0;
    const auto init = reinterpret_cast<SaneInit>(sane.resolve("sane_init"));
    const auto devices = reinterpret_cast<SaneGetDevices>(sane.resolve("sane_get_devices"));
    const auto exit = reinterpret_cast<SaneExit>(sane.resolve("sane_exit"));
    if (!init || !devices || !exit)
        return 0;
    int version = 0;
    if (init(&version, nullptr) != 0)
        return 0;
    int count = 0;
    const void** list = nullptr;
    if (devices(&list, 0) == 0 && list)
        while (list[count])
            ++count;
    exit();
    return count;
}

TScannerProbe& ScannerProbe()
{
    static TScannerProbe probe = SaneScannerCount;
    return probe;
}
