// BMP files and packed bitmaps read by CDIBitmap.
#include "fuzz/picture_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    picturefuzz::ExerciseBmp(data, size);
    return 0;
}
