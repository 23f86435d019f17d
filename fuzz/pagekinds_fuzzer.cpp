// Arbitrary bytes as the content record of an HTML note, a web page, a
// report or an OLE object (see pagekinds_exercise.h).
#include "fuzz/pagekinds_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExercisePageKindRecord(data, size))
        __builtin_trap();
    return 0;
}
