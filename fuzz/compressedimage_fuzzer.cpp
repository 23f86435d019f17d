// Arbitrary bytes as the compressed bytes of a PNG or JPEG picture and as a
// picture's stream record (see compressedimage_exercise.h).
#include "fuzz/compressedimage_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseCompressedImage(data, size))
        __builtin_trap();
    return 0;
}
