// Charset names from outside in the mail encoding lookup (see
// mailencoding_exercise.h).
#include "fuzz/mailencoding_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseMailEncoding(data, size))
        __builtin_trap();
    return 0;
}
