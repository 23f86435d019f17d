// An HTML e-mail body from outside through the text steps before it is
// shown (see htmlmailtext_exercise.h).
#include "fuzz/htmlmailtext_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseHTMLMailText(data, size))
        __builtin_trap();
    return 0;
}
