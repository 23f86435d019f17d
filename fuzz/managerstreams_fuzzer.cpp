// Arbitrary bytes as the streams of the link and bookmark managers and the
// automatic sort settings (see managerstreams_exercise.h).
#include "fuzz/managerstreams_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseManagerStreams(data, size))
        __builtin_trap();
    return 0;
}
