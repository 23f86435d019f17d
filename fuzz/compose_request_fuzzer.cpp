// Arbitrary bytes as a compose request (see compose_request_exercise.h).
#include "fuzz/compose_request_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseComposeRequest(data, size))
        __builtin_trap();
    return 0;
}
