// The page header's format over any text and any page number.
#include "fuzz/pageheader_body.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!pageheaderfuzz::Run(data, size))
        std::abort();
    return 0;
}
