// The spelling library on outside text: any bytes as a user dictionary file
// and as a line of a document (fuzz/spell_exercise.h).
#include "fuzz/spell_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    spellfuzz::ExerciseSpelling(data, size);
    return 0;
}
