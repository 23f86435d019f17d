// Arbitrary bytes as the stored records of forms: value types, field values,
// a field's content and its common extra data (see dbrecords_exercise.h).
#include "fuzz/dbrecords_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ExerciseDBRecords(data, size))
        __builtin_trap();
    return 0;
}
