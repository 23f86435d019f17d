// Arbitrary bytes as an item text's node-stream record (see
// datafile_exercise.h): nothing may crash, hang or take memory out of
// proportion to the input, and what is read must write back and read the same.
#include "fuzz/datafile_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseItemText(data, size))
        __builtin_trap();
    return 0;
}
