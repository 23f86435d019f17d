// Any text and runs laid out by the editor's headless layout.
#include "fuzz/ter_layout_body.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!terlayoutfuzz::Run(data, size))
        std::abort();
    return 0;
}
