// Encrypted data files of the current scheme, of any shape, opened with a
// fixed password (fuzz/sealed_open_exercise.h). Nothing may crash, hang,
// leak or take memory out of proportion to the input.
#include "fuzz/sealed_open_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ExerciseSealedOpen(data, size);
    return 0;
}
