// Arbitrary bytes as delimited text imported into a database (see
// dbimport_exercise.h).
#include "fuzz/dbimport_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseDBImport(data, size))
        __builtin_trap();
    return 0;
}
