// Arbitrary bytes as a settings file's search options and search folders
// (see searchsettings_exercise.h).
#include "fuzz/searchsettings_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseSearchSettings(data, size))
        __builtin_trap();
    return 0;
}
