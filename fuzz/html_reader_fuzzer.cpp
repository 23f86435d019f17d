// HTML from anywhere: mail bodies, the clipboard, HTML notes.
#include "fuzz/html_reader_body.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!htmlfuzz::Run(data, size))
        std::abort();
    return 0;
}
