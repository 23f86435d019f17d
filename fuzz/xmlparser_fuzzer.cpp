// Markup documents: the parse, the walk and additions against a fresh parse.
#include "fuzz/xmlparser_body.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!xmlparserfuzz::Run(data, size))
        std::abort();
    return 0;
}
