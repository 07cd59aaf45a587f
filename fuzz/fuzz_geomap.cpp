// The GEO-MAP import of arbitrary bytes into an empty map, written out again.
#include "FuzzTextExchange.h"
#include "formats/geomap/GeoMapReader.h"
#include "formats/geomap/GeoMapWriter.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    PrepareTextExchangeFuzzing(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzTextExchange(data, size, &ReadGeoMap, &WriteGeoMap);
}
