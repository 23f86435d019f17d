// Arbitrary bytes read as a mail message.
#include "fuzz/mailwire_message_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ExerciseMessageBytes(data, size);
    return 0;
}
