// Arbitrary bytes as a compound file: opened, walked, changed, committed and
// opened again. Nothing may crash, hang, leak or take memory out of
// proportion to the input.
#include "fuzz/compoundfile_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!WalkCompoundFile(data, size))
        __builtin_trap();
    return 0;
}
