/*
 * Drives the bitmap class and the picture loader with one input, and aborts through Require at the
 * first broken rule. ExerciseBmp loads the bytes from a memory file and from a stream, compares a
 * saved and reloaded copy, and hands each loaded bitmap to Edit. ExercisePicture loads and renders
 * through IPicture and then gives smaller pictures to the bitmap class as well.
 */
#include "fuzz/picture_exercise.h"

#include "platform/gdi/picture.h"
#include "wintools/DIB.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace picturefuzz {

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// Copies the input into a movable block and returns a stream that the caller must release, or
// null. TRUE makes the stream own the block and free it on its last release; only when no stream
// was made is it freed here.
IStream* StreamOver(const std::uint8_t* data, std::size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return nullptr;
    if (size)
        std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
        GlobalFree(block);
        return nullptr;
    }
    return stream;
}

std::string Bytes(const CDIBitmap& bmp)
{
    std::string out(reinterpret_cast<const char*>(bmp.GetHeader()), bmp.GetInfoLength());
    out.append(reinterpret_cast<const char*>(bmp.GetImageBitsPtr()), bmp.GetBitsSize());
    return out;
}

// The same info block and the same pixels (the padding behind each row's
// last pixel may differ).
bool SamePixels(const CDIBitmap& a, const CDIBitmap& b)
{
    // Equal info blocks come first, so that the size and depth of a hold for b in the loop below.
    if (a.GetInfoLength() != b.GetInfoLength() ||
        std::memcmp(a.GetHeader(), b.GetHeader(), a.GetInfoLength()) != 0)
        return false;
    const std::size_t bits = static_cast<std::size_t>(a.GetWidth()) * a.GetBitCount();
    const std::size_t stride = a.DWAlignedBytesPerLine();
    for (int row = 0; row < a.GetHeight(); ++row) {
        const BYTE* p = a.GetImageBitsPtr() + row * stride;
        const BYTE* q = b.GetImageBitsPtr() + row * stride;
        if (std::memcmp(p, q, bits / 8) != 0)
            return false;
        // Ten pixels of 1 bit fill one byte and 2 bits of the next: 0xFF00 >> 2 cut to a byte is
        // 0xC0, the two leftmost pixels. When the bits fill whole bytes the next byte is not read,
        // as it may lie past the row.
        const BYTE mask = static_cast<BYTE>(0xFF00 >> (bits % 8));
        if (bits % 8 && (p[bits / 8] & mask) != (q[bits / 8] & mask))
            return false;
    }
    return true;
}

void Edit(const CDIBitmap& loaded)
{
    // Big pictures are read, not edited: the operations' cost grows with
    // the pixels, not with the input.
    if (static_cast<long long>(loaded.GetWidth()) * loaded.GetHeight() > (1 << 14))
        return;
    // The four corners are the outermost valid coordinates.
    for (int x : {0, loaded.GetWidth() - 1})
        for (int y : {0, loaded.GetHeight() - 1})
            loaded.GetPixelColor(CPoint(x, y));
    CDIBitmap bmp;
    Require(bmp.CopyFrom(loaded) == S_OK);
    // Mirror, a quarter turn, three quarter turns and Mirror again cancel out, so the result must
    // match the loaded picture. After the first turn the width must be the old height.
    bmp.Mirror();
    bmp.Rotate(CDIBitmap::eRotate90);
    Require(bmp.GetWidth() == loaded.GetHeight() && bmp.GetBitCount() == loaded.GetBitCount());
    bmp.Rotate(CDIBitmap::eRotate270);
    bmp.Mirror();
    Require(SamePixels(bmp, loaded));
    bmp.AdjustContrastBrightness(20, -10);
    bmp.AdjustRGB(5, 0, -5);
    bmp.BlackAndWhite();
    // One pixel goes from each side, so a side of 3 leaves 1; smaller sides would leave an empty
    // rectangle.
    if (bmp.GetWidth() > 2 && bmp.GetHeight() > 2)
        bmp.Crop(CRect(1, 1, bmp.GetWidth() - 1, bmp.GetHeight() - 1));
    CDIBitmap copy;
    if (copy.CopyAs24Bits(loaded)) {
        Require(copy.Paste(loaded, CPoint(0, 0)));
        Require(copy.CanvasSize(1, -1, 2, 0, RGB(1, 2, 3)) == 1 || copy.GetWidth() + 2 < 1);
        Require(copy.Resize(CSize(5, 3)) == 1);
        // The 5 pixels of Resize and a border on either side make 7.
        Require(copy.AddBorders(1, 1, 1, 1, 0) == 1 && copy.GetWidth() == 7);
    }
}

}  // namespace

bool ExerciseBmp(const std::uint8_t* data, std::size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    bool loaded = false;
    for (bool fileHeader : {true, false}) {
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        CDIBitmap bmp;
        if (!bmp.Load(file, fileHeader)) {
            // A refused load must not leave a half-filled bitmap that passes for a valid one.
            Require(!bmp.IsValid());
            continue;
        }
        // Only the round with the file header counts for the return value.
        loaded = loaded || fileHeader;
        CMemFile written;
        Require(bmp.Save(written, fileHeader));
        Require(written.GetLength() % 4 == 0);
        CDIBitmap again;
        Require(again.Load(written, fileHeader));
        Require(Bytes(again) == Bytes(bmp));
        Edit(bmp);
    }
    if (IStream* stream = StreamOver(data, size)) {
        CDIBitmap bmp;
        if (bmp.CreateFromBMPFile(stream))
            Edit(bmp);
        else
            Require(!bmp.IsValid());
        stream->Release();
    }
    return loaded;
}

bool ExercisePicture(const std::uint8_t* data, std::size_t size)
{
    IStream* stream = StreamOver(data, size);
    if (!stream)
        return false;
    IPicture* picture = nullptr;
    const bool read = SUCCEEDED(OleLoadPicture(stream, 0, FALSE, IID_IPicture, reinterpret_cast<void**>(&picture)));
    if (read) {
        OLE_XSIZE_HIMETRIC width = 0;
        OLE_YSIZE_HIMETRIC height = 0;
        picture->get_Width(&width);
        picture->get_Height(&height);
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP target = CreateCompatibleBitmap(dc, 16, 16);
        HGDIOBJ old = SelectObject(dc, target);
        // The picture runs from x = -3 to 17 on a target 16 wide, so it is clipped on both sides.
        // The source starts at height and extends by -height because HIMETRIC y grows upwards.
        Require(SUCCEEDED(picture->Render(dc, -3, 2, 20, 9, 0, height, width, -height, nullptr)));
        // A bitmap must be deselected before it can be deleted.
        SelectObject(dc, old);
        DeleteObject(target);
        DeleteDC(dc);
        picture->Release();
        // About 1000 pixels per HIMETRIC millimetre squared at 96 dpi.
        if (static_cast<long long>(width) * height < 100LL * 1000 * 1000) {
            CDIBitmap bmp;
            // The loader has already read from this stream and nothing here rewinds it, yet the
            // bitmap class must still find the picture.
            Require(bmp.CreateFromAnyFile(stream) == 1);
        }
    }
    stream->Release();
    return read;
}

}  // namespace picturefuzz
