// Outside bytes through the converter's readers (see legacyimport_exercise.h):
// nothing may crash, hang or take memory out of proportion to the input.
#include "fuzz/legacyimport_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseOldFile(data, size))
        __builtin_trap();
    return 0;
}
