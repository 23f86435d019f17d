// Every environment value of a settings file through ReadWriteINI.
#include "fuzz/printenv_body.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!printenvfuzz::Run(data, size))
        std::abort();
    return 0;
}
