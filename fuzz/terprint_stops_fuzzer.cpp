// The page records handed back into CQBTer::Print over any value.
#include "fuzz/terprint_exercise.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!terprintfuzz::Run(data, size))
        std::abort();
    return 0;
}
