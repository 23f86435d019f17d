// Arbitrary bytes pasted into the editor as HTML or RTF (see
// paste_exercise.h).
#include "fuzz/paste_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExercisePaste(data, size))
        __builtin_trap();
    return 0;
}
