#include "geotagging/fuzz/GPXReaderFuzzEntry.h"

#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reader logs each file's creator; keep the fuzzer's own output readable.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzGPXReader(data, size);
    return 0;
}
