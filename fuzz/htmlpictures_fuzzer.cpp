// Arbitrary bytes as an HTML text whose pictures are pointed at embedded
// objects' files (see pagekinds_exercise.h).
#include "fuzz/pagekinds_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseHtmlPictureSources(data, size))
        __builtin_trap();
    return 0;
}
