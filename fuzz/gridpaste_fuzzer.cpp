// Arbitrary bytes pasted into a database grid (see gridpaste_exercise.h).
#include "fuzz/gridpaste_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseGridPaste(data, size))
        __builtin_trap();
    return 0;
}
