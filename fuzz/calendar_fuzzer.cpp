// Arbitrary bytes through one of the calendar's readers (see
// calendar_exercise.h): nothing may crash or hang, and what is read must
// write back and read the same.
#include "fuzz/calendar_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseCalendar(data, size))
        __builtin_trap();
    return 0;
}
