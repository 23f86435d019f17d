// GIF pictures for the picture loader, through giflib: the first image of
// the file on its logical screen; pixels of the transparent colour, and the
// screen around the image, are transparent.
#include "platform/gdiqt/picture_p.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <gif_lib.h>

namespace {

// Decodes the first image of a GIF held in memory into a raster the size of the logical screen.
// giflib pulls its bytes through ReadInput, which moves the position kept in GifInput, while
// DecodeGif walks the records in file order and remembers the transparent colour until an image
// arrives. The GifInput must outlive the giflib handle, and GifCloser closes that handle on every
// way out.
struct GifInput {
    const BYTE* data;
    std::size_t size;
    std::size_t at;
};

int ReadInput(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* input = static_cast<GifInput*>(gif->UserData);
    // The position never passes size, so the subtraction cannot wrap. A count shorter than length
    // tells giflib that the data has ended.
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), input->size - input->at);
    std::memcpy(buffer, input->data + input->at, n);
    input->at += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

}  // namespace

namespace gdi {

HRESULT DecodeGif(const BYTE* data, std::size_t size, CRaster& out)
{
    GifInput input{data, size, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, ReadInput, &error));
    if (!gif)
        return CTL_E_INVALIDPICTURE;
    // No pixel index is negative, so -1 means no transparent colour.
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            return CTL_E_INVALIDPICTURE;
        if (type == TERMINATE_RECORD_TYPE)
            return CTL_E_INVALIDPICTURE;  // no image
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                return CTL_E_INVALIDPICTURE;
            // block[0] is the length, block[1] the flags and block[4] the colour index, so a
            // length of 4 is needed to reach it. The bytes 4, 1, 0, 0, 7 make index 7 transparent;
            // a later block without the flag clears it again.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                transparent = (block[1] & 1) ? block[4] : -1;
            // The remaining sub-blocks have to be consumed before the next record type can be
            // read.
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return CTL_E_INVALIDPICTURE;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            return CTL_E_INVALIDPICTURE;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            return CTL_E_INVALIDPICTURE;
        const GifImageDesc& desc = gif->Image;
        // An image's own colour table takes precedence over the one shared by the file.
        const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        const int width = desc.Width;
        const int height = desc.Height;
        if (!colours || width < 1 || height < 1 ||
            static_cast<long long>(width) * height > kMaxPicturePixels)
            return CTL_E_INVALIDPICTURE;
        const int screenWidth = gif->SWidth > 0 ? gif->SWidth : desc.Left + width;
        const int screenHeight = gif->SHeight > 0 ? gif->SHeight : desc.Top + height;
        // Checked apart from the image, since a small image may sit on a huge screen.
        if (static_cast<long long>(screenWidth) * screenHeight > kMaxPicturePixels)
            return CTL_E_INVALIDPICTURE;
        if (!out.Allocate(screenWidth, screenHeight))
            return E_OUTOFMEMORY;
        std::vector<GifPixelType> line;
        try {
            line.resize(static_cast<std::size_t>(width));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        auto readRow = [&](int row) {
            if (DGifGetLine(gif.get(), line.data(), width) == GIF_ERROR)
                return false;
            const int y = desc.Top + row;
            // The row has been read by now, as the compressed data must be consumed in order even
            // for rows off the screen.
            if (y < 0 || y >= screenHeight)
                return true;
            for (int i = 0; i < width; ++i) {
                const int x = desc.Left + i;
                const int index = line[static_cast<std::size_t>(i)];
                // Skipped pixels keep the transparent value that Allocate gave them.
                if (x < 0 || x >= screenWidth || index == transparent || index >= colours->ColorCount)
                    continue;
                const GifColorType& c = colours->Colors[index];
                out.Set(x, y, RGB(c.Red, c.Green, c.Blue));
            }
            return true;
        };
        // Interlaced rows come in four passes: every eighth from 0, every
        // eighth from 4, every fourth from 2, every second from 1.
        const int starts[4] = {0, 4, 2, 1};
        // For 10 rows the passes take 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9: each
        // row once.
        const int steps[4] = {8, 8, 4, 2};
        const int passes = desc.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const int step = desc.Interlace ? steps[pass] : 1;
            for (int row = desc.Interlace ? starts[pass] : 0; row < height; row += step) {
                if (!readRow(row)) {
                    // Damaged data drops the rows drawn so far, so the caller gets an empty raster
                    // and not half a picture.
                    CRaster none;
                    out = std::move(none);
                    return CTL_E_INVALIDPICTURE;
                }
            }
        }
        // Leaves the record loop after one image; later frames are not read.
        return S_OK;
    }
}

}  // namespace gdi
