// Arbitrary bytes as another program's MIME data (see mimeformats_exercise.h).
#include "fuzz/mimeformats_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseMimeFormats(data, size))
        __builtin_trap();
    return 0;
}
