// Link blocks and RTF from outside in the small rich-text field (see
// richedit_exercise.h).
#include "fuzz/richedit_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseRichEdit(data, size))
        __builtin_trap();
    return 0;
}
