// Arbitrary text as the source of a document merge (see
// docmerge_exercise.h): received mail may be one.
#include "fuzz/docmerge_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseDocumentMerge(data, size))
        __builtin_trap();
    return 0;
}
