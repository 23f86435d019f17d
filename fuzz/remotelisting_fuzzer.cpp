// Arbitrary bytes as the listing of a folder on an FTP server (see
// remotelisting_exercise.h).
#include "fuzz/remotelisting_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseRemoteListing(data, size))
        __builtin_trap();
    return 0;
}
