// Arbitrary bytes as a line of the extended list box (see
// xlistbox_line_exercise.h).
#include "fuzz/xlistbox_line_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseListLine(data, size))
        __builtin_trap();
    return 0;
}
