// Arbitrary bytes typed into the filtered edit (see parsededit_exercise.h).
#include "fuzz/parsededit_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseParsedEdit(data, size))
        __builtin_trap();
    return 0;
}
