// Arbitrary bytes filed as a received message into a data file with a filter
// and a delivery (see mailfiling_exercise.h).
#include "fuzz/mailfiling_exercise.h"

#include "platform/ui/prompt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ui::CScopedHeadlessPrompt prompt;
    if (!ExerciseMailFiling(data, size))
        __builtin_trap();
    return 0;
}
