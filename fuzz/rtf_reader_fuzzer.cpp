// RTF from anywhere: the editor library's reader and writer, and the
// plain-text parser.
#include "fuzz/rtf_reader_body.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!rtffuzz::Run(data, size))
        std::abort();
    return 0;
}
