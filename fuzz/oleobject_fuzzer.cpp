// Damaged storages and OLE 1 forms loaded as embedded objects (see
// oleobject_exercise.h).
#include "fuzz/oleobject_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseOleObject(data, size))
        __builtin_trap();
    return 0;
}
