// The TANGO import of arbitrary bytes into an empty map, written out again.
#include "FuzzTextExchange.h"
#include "formats/tango/TangoReader.h"
#include "formats/tango/TangoWriter.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    PrepareTextExchangeFuzzing(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzTextExchange(data, size, &ReadTango, &WriteTango);
}
