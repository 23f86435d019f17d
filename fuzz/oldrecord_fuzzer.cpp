// One old item's record of any type code at a version the input chooses
// (see legacyimport_exercise.h): nothing may crash, hang or take memory out
// of proportion to the input, and what reads writes back stably.
#include "fuzz/legacyimport_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseOldRecord(data, size))
        __builtin_trap();
    return 0;
}
