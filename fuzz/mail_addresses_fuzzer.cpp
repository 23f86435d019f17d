// Arbitrary bytes as header texts of addresses (see mail_exercise.h): the
// model's splitters must stop inside the text and find what they report.
#include "fuzz/mail_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseMailAddresses(data, size))
        __builtin_trap();
    return 0;
}
