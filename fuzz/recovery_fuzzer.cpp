// Arbitrary bytes as a damaged data file of the older family read by
// recovery (see datafile_exercise.h): nothing may crash, hang or take memory
// out of proportion to the input, and what is rebuilt must be a tree that
// writes back and reads the same.
#include "fuzz/datafile_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseRecovery(data, size))
        __builtin_trap();
    return 0;
}
