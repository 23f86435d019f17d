// Arbitrary bytes as the planner's clipboard block (see
// planner_clipboard_exercise.h): nothing may crash or hang, and what reads
// must write back and read the same.
#include "fuzz/planner_clipboard_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExercisePlannerClipboard(data, size))
        __builtin_trap();
    return 0;
}
