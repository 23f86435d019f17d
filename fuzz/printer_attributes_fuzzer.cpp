// A print service's printer attributes made into a device mode.
#include "fuzz/printerattrs_body.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!printerattrsfuzz::Run(data, size))
        std::abort();
    return 0;
}
