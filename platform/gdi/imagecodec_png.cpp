// PNG through libpng: its errors end the work through a jump back to a
// frame that holds no object with a destructor.
#include "platform/gdi/imagecodec.h"

#include "platform/logbook/logbook.h"

#include <csetjmp>
#include <cstring>

#include <png.h>

namespace {

// A cursor over the caller's bytes, which are not copied; pos never passes size.
struct Reader {
    const BYTE* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
};

// Comparing n with the remainder, instead of adding it to pos, cannot overflow. png_error does not
// return, so a short file never reaches the memcpy.
void ReadData(png_structp png, png_bytep out, png_size_t n)
{
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (reader->size - reader->pos < n)
        png_error(png, "Read Error");
    std::memcpy(out, reader->data + reader->pos, n);
    reader->pos += n;
}

// libpng requires that an error handler does not return. The jump lands in the setjmp of
// ReadDimensions or Decode, which gives false.
[[noreturn]] void OnReadError(png_structp png, png_const_charp message)
{
    _brtrace_("Cannot read PNG format:\n%s\n", message);
    png_longjmp(png, 1);
}

void OnReadWarning(png_structp, png_const_charp message)
{
    _brtrace_("PNG reading warning: %s\n", message);
}

[[noreturn]] void OnWriteError(png_structp png, png_const_charp message)
{
    _brtrace_("Cannot convert into PNG format:\n%s\n", message);
    png_longjmp(png, 1);
}

void OnWriteWarning(png_structp, png_const_charp message)
{
    _brtrace_("PNG writing warning: %s\n", message);
}

// Appends each piece to the vector handed to png_set_write_fn, so the file builds up there in
// order.
void WriteData(png_structp png, png_bytep data, png_size_t n)
{
    auto* out = static_cast<std::vector<BYTE>*>(png_get_io_ptr(png));
    try {
        out->insert(out->end(), data, data + n);
    } catch (...) {
        png_error(png, "Write Error");
    }
}

// Memory needs no flushing, but the function must be given: with a null pointer libpng would use
// its default, which treats the io pointer as a FILE.
void Flush(png_structp) {}

// Chunks the reader keeps in memory (text, profiles) stay below this.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;
// No side longer than this: the library's row buffers grow with the width.
constexpr png_uint_32 kMaxSide = 1u << 20;

// The product is taken in 64 bits, since two sides of 1 << 20 would give 1 << 40. A picture of
// 1048576 x 64 is exactly at the limit and passes.
bool HeaderOk(png_structp png, png_infop info)
{
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    return width >= 1 && height >= 1 && static_cast<long long>(width) * height <= gdi::kMaxCodecPixels;
}

// No object with a destructor lives in this frame.
bool ReadDimensions(png_structp png, png_infop info, int* width, int* height)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Reads every chunk ahead of the image data, so damage there fails even though only the size
    // is wanted.
    png_read_info(png, info);
    *width = static_cast<int>(png_get_image_width(png, info));
    *height = static_cast<int>(png_get_image_height(png, info));
    return *width > 0 && *height > 0;
}

bool Decode(png_structp png, png_infop info, COLORREF background, bool ignoreFileBackground,
            const gdi::BgrAllocator* allocate)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    if (!HeaderOk(png, info))
        return false;
    // Colour type and depth are those of the file. The requests that follow only register
    // conversions, which take effect at png_read_update_info; together they must leave three 8-bit
    // channels.
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    // Scales to the full range: a 4-bit value of 5 becomes 85, and 15 becomes 255.
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    // Turns the transparency chunk into an alpha channel, which the background step below then
    // composes away.
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_color_16p pFileBackground = nullptr;
    // The file's background is stored in the file's own form, such as a palette index, so
    // need_expand is 1. The caller's colour is already 8-bit RGB and takes 0.
    if (!ignoreFileBackground && png_get_bKGD(png, info, &pFileBackground) && pFileBackground) {
        png_set_background(png, pFileBackground, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
    } else {
        png_color_16 given {};
        given.red = GetRValue(background);
        given.green = GetGValue(background);
        given.blue = GetBValue(background);
        given.gray = given.green;
        png_set_background(png, &given, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    }
    double fileGamma = 0;
    // The screen gamma comes first, the file's second. A file gamma of 0.45455 times 2.2 is about
    // 1, which leaves opaque pixels practically unchanged.
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.2, fileGamma);
    // Must come before png_read_update_info. Gives 7 passes for an interlaced file and 1
    // otherwise.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    gdi::BgrPicture target;
    target.width = static_cast<int>(png_get_image_width(png, info));
    target.height = static_cast<int>(png_get_image_height(png, info));
    // png_read_row writes as many bytes as the library's row holds, so a row that still had alpha
    // would overrun the stride. This is checked before the allocator is asked.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(target.width) * 3 ||
        png_get_channels(png, info) != 3)
        return false;
    png_uint_32 xRes = 0, yRes = 0;
    int unit = 0;
    // Values above 0x7FFFFFFF would not fit a LONG; the densities then stay 0, as they do without
    // a metric unit.
    if (png_get_pHYs(png, info, &xRes, &yRes, &unit) && unit == PNG_RESOLUTION_METER && xRes <= 0x7FFFFFFF &&
        yRes <= 0x7FFFFFFF) {
        target.xPelsPerMeter = static_cast<LONG>(xRes);
        target.yPelsPerMeter = static_cast<LONG>(yRes);
    }
    if (!(*allocate)(target) || !target.bits)
        return false;
    const std::size_t stride = target.Stride();
    // Each pass goes over all rows and must get the same row memory again, because an interlaced
    // pass adds its pixels to those of the earlier ones.
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < target.height; ++y)
            png_read_row(png, target.bits + static_cast<std::size_t>(target.height - 1 - y) * stride, nullptr);
    }
    // Reads through to the closing chunk, so a file cut after its last row still gives false.
    png_read_end(png, nullptr);
    return true;
}

bool Encode(png_structp png, png_infop info, const gdi::BgrPicture* source, std::vector<BYTE>* out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, WriteData, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(source->width), static_cast<png_uint_32>(source->height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Both densities must be known; otherwise the chunk is left out and decoding the result gives
    // 0 for both. It has to be set before png_write_info, which writes it.
    if (source->xPelsPerMeter > 0 && source->yPelsPerMeter > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(source->xPelsPerMeter),
                     static_cast<png_uint_32>(source->yPelsPerMeter), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    png_set_bgr(png);
    const std::size_t stride = source->Stride();
    // Starts with the last row in memory, which is the top of the picture. libpng takes width x 3
    // bytes from each, so the padding is not written.
    for (int y = 0; y < source->height; ++y)
        png_write_row(png, source->bits + static_cast<std::size_t>(source->height - 1 - y) * stride);
    png_write_end(png, info);
    return true;
}

// The size is tested before png_sig_cmp looks at 8 bytes. Nothing is consumed: WithReader starts
// at position 0 and libpng reads the signature again.
bool HasSignature(const BYTE* data, std::size_t size)
{
    return data && size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

// Reads through the step with a reader on the bytes, limits set; false
// when the library cannot be set up.
template <class Step>
bool WithReader(const BYTE* data, std::size_t size, const Step& step)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnReadError, OnReadWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Must outlive the step, since libpng keeps a pointer to it for ReadData.
    Reader reader {data, size, 0};
    bool ok = false;
    if (info) {
        png_set_read_fn(png, &reader, ReadData);
        png_set_chunk_malloc_max(png, kMaxChunkBytes);
        // A longer side makes png_read_info raise an error, before HeaderOk is reached.
        png_set_user_limits(png, kMaxSide, kMaxSide);
        ok = step(png, info);
    }
    // Runs after success, failure and a missing info struct alike, because a jump ends inside the
    // step's function.
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return ok;
}

}  // namespace

namespace gdi {

bool GetPngDimensions(const BYTE* data, std::size_t size, int& width, int& height)
{
    width = height = 0;
    const bool ok = HasSignature(data, size) && WithReader(data, size, [&](png_structp png, png_infop info) {
        return ReadDimensions(png, info, &width, &height);
    });
    // ReadDimensions writes through the pointers before its final check, so a failure sets them
    // back to 0.
    if (!ok)
        width = height = 0;
    return ok;
}

bool DecodePngToBgr(const BYTE* data, std::size_t size, COLORREF background, bool ignoreFileBackground,
                    const BgrAllocator& allocate)
{
    if (!HasSignature(data, size) || !allocate)
        return false;
    return WithReader(data, size, [&](png_structp png, png_infop info) {
        return Decode(png, info, background, ignoreFileBackground, &allocate);
    });
}

bool EncodeBgrToPng(const BgrPicture& source, std::vector<BYTE>& out)
{
    out.clear();
    if (!source.bits || source.width < 1 || source.height < 1 ||
        static_cast<long long>(source.width) * source.height > kMaxCodecPixels)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnWriteError, OnWriteWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Without an info struct Encode is skipped and ok stays false, but the write struct is still
    // destroyed.
    bool ok = info && Encode(png, info, &source, &out);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // Drops the part of the file that was written before the failure.
    if (!ok)
        out.clear();
    return ok;
}

}  // namespace gdi
