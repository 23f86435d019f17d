// Arbitrary bytes as a search query and a text (see search_exercise.h):
// nothing may crash, recurse without bound or hang.
#include "fuzz/search_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseSearchQuery(data, size))
        __builtin_trap();
    return 0;
}
