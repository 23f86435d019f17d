#include "fuzz/compressedimage_exercise.h"
#include "fuzz/memory_stream.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/kinds/CompressedImage.h"
#include "foundation/QBXException.h"
#include "platform/com/com.h"
#include "platform/gdi/imagecodec.h"
#include "wintools/DIB.h"

#include <cstring>
#include <vector>

namespace {

// Written and read again: the same picture. A record without bytes or of
// no known type has nothing to show and is written as an empty one.
bool RecordReadsBack(const CCompressedImage& image, CSaveLoad& file)
{
    CQBXStreamHelper out(&file, StreamOf(nullptr, 0));
    image.Save(out);
    const std::vector<BYTE> bytes = BytesOf(out.GetStream());
    CQBXStreamHelper in(&file, StreamOf(bytes.data(), bytes.size()));
    CCompressedImage back;
    back.Load(in);
    if (in.GetRemaining() != 0)
        return false;
    if (image.GetData().empty() || image.GetType() == CCompressedImage::UNKNOWN_IMAGE)
        return back.GetData().empty();
    return back.IsDataEqual(image);
}

bool SizeIsTheBitmaps(const CCompressedImage& image)
{
    CDIBitmap dib;
    if (!image.GetDIB(dib))
        return false;
    const CSize size = image.GetDimensions();
    return size.cx == dib.GetWidth() && size.cy == dib.GetHeight();
}

// The bytes as a picture's compressed bytes of the type.
bool ExercisePicture(const BYTE* data, std::size_t size, CCompressedImage::ImageType eType, CSaveLoad& file)
{
    // A large picture is decoded as a small one is, only slower: its size
    // from the header is all that is asked of it.
    int width = 0, height = 0;
    const bool bHeader = eType == CCompressedImage::PNG_IMAGE ? gdi::GetPngDimensions(data, size, width, height)
                                                              : gdi::GetJpegDimensions(data, size, width, height);
    if (size == 0 || (bHeader && static_cast<long long>(width) * height > (1 << 20)))
        return true;
    CCompressedImage image;
    if (!image.SetDataIndirect(std::vector<BYTE>(data, data + size), eType))
        return image.IsEmpty();  // refused bytes leave nothing behind
    if (!SizeIsTheBitmaps(image) || !RecordReadsBack(image, file))
        return false;
    CCompressedImage other(image);
    const bool bChanged = eType == CCompressedImage::PNG_IMAGE ? other.ChangeIntoJpeg() : other.ChangeIntoPng();
    return bChanged && other.GetDimensions() == image.GetDimensions() && SizeIsTheBitmaps(other);
}

}  // namespace

bool ExerciseCompressedImage(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return true;
    CSaveLoad file(nullptr, nullptr, false, true);
    const auto eType = (data[0] & 1) ? CCompressedImage::PNG_IMAGE : CCompressedImage::JPEG_IMAGE;
    if (!ExercisePicture(data + 1, size - 1, eType, file))
        return false;

    CQBXStreamHelper in(&file, StreamOf(data + 1, size - 1));
    CCompressedImage record;
    try {
        record.Load(in);
    } catch (const CQBXException&) {
        return true;
    }
    return RecordReadsBack(record, file);
}
