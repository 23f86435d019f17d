// Windows metafiles as the clipboard and OLE hand them over, and the bitmap
// taken out of them.
#include "fuzz/metafile_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    metafilefuzz::ExerciseMetafile(data, size);
    return 0;
}
