// HTML turned into plain text through libxml2.
#include "fuzz/html2text_body.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!html2textfuzz::Run(data, size))
        std::abort();
    return 0;
}
