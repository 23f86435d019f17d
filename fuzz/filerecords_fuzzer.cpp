// Arbitrary bytes as the node-stream records of attachments and file links
// (see filerecords_exercise.h).
#include "fuzz/filerecords_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseFileRecords(data, size))
        __builtin_trap();
    return 0;
}
