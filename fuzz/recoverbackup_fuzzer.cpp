// Arbitrary bytes as the damage done to a data file that has a whole backup
// beside it, read as qbx recover does (see recoverbackup_exercise.h).
#include "fuzz/recoverbackup_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseRecoveryWithBackup(data, size))
        __builtin_trap();
    return 0;
}
