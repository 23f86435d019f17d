// Arbitrary bytes as the lists of a grid paste and the files another program
// drops into the Selector (see selector_paste_exercise.h).
#include "fuzz/selector_paste_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseSelectorPaste(data, size))
        __builtin_trap();
    return 0;
}
