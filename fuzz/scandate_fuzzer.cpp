// Typed dates: the short-layout scanner, month names and time markers.
#include "fuzz/scandate_body.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!scandatefuzz::Run(data, size))
        std::abort();
    return 0;
}
