// Arbitrary bytes as the lock record beside a file on an FTP server (see
// ftplock_exercise.h).
#include "fuzz/ftplock_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseFtpLockRecord(data, size))
        __builtin_trap();
    return 0;
}
