// Arbitrary bytes as the blocks the clipboard reads from other programs
// (see clipboard_exercise.h).
#include "fuzz/clipboard_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseClipboardReaders(data, size))
        __builtin_trap();
    return 0;
}
