// Pictures read by the picture loader: BMP, JPEG, GIF and icons.
#include "fuzz/picture_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    picturefuzz::ExercisePicture(data, size);
    return 0;
}
