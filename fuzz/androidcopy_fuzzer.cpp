// Arbitrary bytes as the phone copy of a data file (see datafile_exercise.h):
// nothing may crash, hang or take memory out of proportion to the input.
#include "fuzz/datafile_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseAndroidCopy(data, size))
        __builtin_trap();
    return 0;
}
