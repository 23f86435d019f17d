// Arbitrary bytes as an e-mail filter's rule and the texts of a message (see
// mail_exercise.h): nothing may crash or hang, however the rule nests, and
// the answer must not change between two evaluations.
#include "fuzz/mail_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseFilterRule(data, size))
        __builtin_trap();
    return 0;
}
