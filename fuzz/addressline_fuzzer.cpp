// Field text with link markup in the address line (see
// addressline_exercise.h).
#include "fuzz/addressline_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseAddressLine(data, size))
        __builtin_trap();
    return 0;
}
