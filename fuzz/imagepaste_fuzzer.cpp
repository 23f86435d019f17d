// Arbitrary bytes pasted into the image view as CF_DIB or inserted as a
// picture file (see imagepaste_exercise.h).
#include "fuzz/imagepaste_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseImagePaste(data, size))
        __builtin_trap();
    return 0;
}
