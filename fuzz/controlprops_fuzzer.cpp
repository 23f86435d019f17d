// Arbitrary bytes as the saved properties of the automation controls (see
// controlprops_exercise.h).
#include "fuzz/controlprops_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseControlProperties(data, size))
        __builtin_trap();
    return 0;
}
