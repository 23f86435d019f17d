// Old note texts to RTF and back, and any bytes read as RTF into the old
// note format.
#include "fuzz/oldnote_body.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!oldnotefuzz::Run(data, size))
        std::abort();
    return 0;
}
