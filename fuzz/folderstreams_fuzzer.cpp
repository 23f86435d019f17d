// Arbitrary bytes as the streams of the filter and folder managers (see
// folderstreams_exercise.h).
#include "fuzz/folderstreams_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseFolderStreams(data, size))
        __builtin_trap();
    return 0;
}
