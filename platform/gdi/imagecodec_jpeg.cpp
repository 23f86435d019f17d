// JPEG through libjpeg: its errors end the work through a jump back to a
// frame that holds no object with a destructor.
#include "platform/gdi/imagecodec.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// The C callbacks receive only cinfo->err, so errors must stay the first member: the pointer to it
// is cast back to the whole Failure to reach jump.
struct Failure {
    jpeg_error_mgr errors {};
    std::jmp_buf jump {};
};

// Replaces libjpeg's own error_exit, which would end the process. It must not return, because the
// library relies on that; control comes out at the setjmp of ReadHeader, Decode or Encode, which
// then gives false.
[[noreturn]] void OnError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<Failure*>(cinfo->err)->jump, 1); }

// Level -1 is a warning, 0 and above are trace messages. The memory source raises JWRN_JPEG_EOF
// when it runs out of bytes and would go on with a made-up end marker; jumping here turns that
// into a failure. Other messages are dropped and the work continues.
void OnMessage(j_common_ptr cinfo, int level)
{
    // A warning that the data ended before the picture did: a cut file.
    if (level == -1 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        std::longjmp(reinterpret_cast<Failure*>(cinfo->err)->jump, 1);
}

void Silent(j_common_ptr) {}

void InitErrors(Failure& failure)
{
    // Fills the whole table with defaults, so the handlers below must be set after it.
    jpeg_std_error(&failure.errors);
    failure.errors.error_exit = OnError;
    failure.errors.emit_message = OnMessage;
    failure.errors.output_message = Silent;
}

// Reads the header; no object with a destructor lives here.
bool ReadHeader(jpeg_decompress_struct* cinfo, Failure* failure, const BYTE* data, std::size_t size)
{
    if (setjmp(failure->jump))
        return false;
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    return jpeg_read_header(cinfo, TRUE) == JPEG_HEADER_OK;
}

// Unit 1 is dots per inch: 96 gives 96 x 10000 / 254 + 0.5 = 3780.03, cut to 3780. Unit 2 is dots
// per centimetre: 38 gives 3800. Any other unit states no absolute size, so the result is 0.
LONG DensityToPelsPerMeter(int unit, unsigned density)
{
    if (unit == 1)
        return static_cast<LONG>(density * 10000.0 / 254.0 + 0.5);
    if (unit == 2)
        return static_cast<LONG>(density) * 100;
    return 0;
}

bool Decode(jpeg_decompress_struct* cinfo, Failure* failure, const BYTE* data, std::size_t size,
            const gdi::BgrAllocator* allocate)
{
    // After a jump only the return runs, so no local changed since setjmp is read again.
    if (setjmp(failure->jump))
        return false;
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK)
        return false;
    // The limit itself is allowed: 8192 x 8192 is exactly 1 << 26 and passes, 8192 x 8193 does
    // not. The check must precede jpeg_start_decompress, which allocates the working buffers.
    if (cinfo->image_width < 1 || cinfo->image_height < 1 ||
        static_cast<long long>(cinfo->image_width) * cinfo->image_height > gdi::kMaxCodecPixels)
        return false;
    const bool gray = cinfo->num_components == 1;
    // Belongs between jpeg_read_header, which puts in a default, and jpeg_start_decompress, which
    // acts on it.
    cinfo->out_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    // Progressive pictures keep their coefficients; the size check above
    // bounds them, and this bounds what the library may take besides.
    cinfo->mem->max_memory_to_use = 1L << 30;
    jpeg_start_decompress(cinfo);
    const int components = cinfo->output_components;
    if (components != 1 && components != 3)
        return false;
    // A plain record: nothing here has a destructor that a jump could skip.
    gdi::BgrPicture target;
    target.width = static_cast<int>(cinfo->output_width);
    target.height = static_cast<int>(cinfo->output_height);
    target.xPelsPerMeter = DensityToPelsPerMeter(cinfo->density_unit, cinfo->X_density);
    target.yPelsPerMeter = DensityToPelsPerMeter(cinfo->density_unit, cinfo->Y_density);
    // Called once, when size and densities are final. If a later row fails, the rows written so
    // far stay in the caller's block and the result is still false.
    if (!(*allocate)(target) || !target.bits)
        return false;
    // The row comes from the library's image pool, so it is released with the decompressor even
    // when a jump leaves this function.
    JSAMPARRAY line = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                   static_cast<JDIMENSION>(target.width * components), 1);
    const std::size_t stride = target.Stride();
    while (cinfo->output_scanline < cinfo->output_height) {
        // jpeg_read_scanlines advances output_scanline, so y must be taken before the call.
        const int y = static_cast<int>(cinfo->output_scanline);
        if (jpeg_read_scanlines(cinfo, line, 1) != 1)
            return false;
        // The file runs top-down and the bitmap bottom-up: with height 3, scanline 0 goes to row
        // 2. With width 5, 15 bytes are written into a stride of 16 and the padding byte is left
        // untouched.
        BYTE* row = target.bits + static_cast<std::size_t>(target.height - 1 - y) * stride;
        const JSAMPLE* p = line[0];
        for (int x = 0; x < target.width; ++x, p += components, row += 3) {
            if (components == 1) {
                row[0] = row[1] = row[2] = p[0];
            } else {
                row[0] = p[2];
                row[1] = p[1];
                row[2] = p[0];
            }
        }
    }
    // Reads on to the end marker, so a file that holds every row but is cut before that marker
    // still gives false.
    jpeg_finish_decompress(cinfo);
    return true;
}

// The manager must stay the first member, since the callbacks cast cinfo->dest back to
// Destination.
struct Destination {
    jpeg_destination_mgr manager {};
    std::vector<BYTE>* out = nullptr;
    std::size_t used = 0;
};

constexpr std::size_t kGrowth = 65536;

void InitDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    dest->out->resize(kGrowth);
    dest->used = 0;
    dest->manager.next_output_byte = dest->out->data();
    dest->manager.free_in_buffer = dest->out->size();
}

// Grows by half, but at least by kGrowth: 65536, 131072, 196608, 294912. The resize may move the
// block, so the write pointer is taken anew from data().
boolean EmptyBuffer(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    // The whole buffer is full when the library calls here.
    std::size_t used = dest->out->size();
    dest->out->resize(used + std::max(kGrowth, used / 2));
    dest->manager.next_output_byte = dest->out->data() + used;
    dest->manager.free_in_buffer = dest->out->size() - used;
    return TRUE;
}

// Runs from jpeg_finish_compress and cuts the unused tail: 131072 bytes with 1072 free leave
// 130000. After a jump it does not run, and EncodeBgrToJpeg clears the vector instead.
void TermDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    dest->out->resize(dest->out->size() - dest->manager.free_in_buffer);
}

bool Encode(jpeg_compress_struct* cinfo, Failure* failure, const gdi::BgrPicture* source, int quality, bool grayscale,
            Destination* dest, JSAMPLE* line)
{
    if (setjmp(failure->jump))
        return false;
    dest->manager.init_destination = InitDestination;
    dest->manager.empty_output_buffer = EmptyBuffer;
    dest->manager.term_destination = TermDestination;
    cinfo->dest = &dest->manager;
    cinfo->image_width = static_cast<JDIMENSION>(source->width);
    cinfo->image_height = static_cast<JDIMENSION>(source->height);
    cinfo->input_components = grayscale ? 1 : 3;
    cinfo->in_color_space = grayscale ? JCS_GRAYSCALE : JCS_RGB;
    // Chooses its defaults by in_color_space, so that is set before; it also resets quality and
    // density, so those must follow.
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    cinfo->density_unit = 1;
    // For example 3780 x 2.54 / 100 + 0.5 = 96.512, cut to 96.
    cinfo->X_density = static_cast<UINT16>(source->xPelsPerMeter * 2.54 / 100 + 0.5);
    cinfo->Y_density = static_cast<UINT16>(source->yPelsPerMeter * 2.54 / 100 + 0.5);
    jpeg_start_compress(cinfo, TRUE);
    const std::size_t stride = source->Stride();
    JSAMPROW rows[1] = {line};
    while (cinfo->next_scanline < cinfo->image_height) {
        const int y = static_cast<int>(cinfo->next_scanline);
        const BYTE* p = source->bits + static_cast<std::size_t>(source->height - 1 - y) * stride;
        JSAMPLE* q = line;
        // In grayscale a pure red pixel gives 0.299 x 255 = 76.245, stored as 76.
        for (int x = 0; x < source->width; ++x, p += 3) {
            if (grayscale) {
                *q++ = static_cast<JSAMPLE>(0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0]);
            } else {
                *q++ = p[2];
                *q++ = p[1];
                *q++ = p[0];
            }
        }
        jpeg_write_scanlines(cinfo, rows, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

// Runs the step on a decompressor whose errors end it; the step's
// functions hold the jump targets.
template <class Step>
bool WithDecompressor(const Step& step)
{
    Failure failure;
    InitErrors(failure);
    jpeg_decompress_struct cinfo {};
    // Set before jpeg_create_decompress, which clears the rest of the struct but keeps err.
    cinfo.err = &failure.errors;
    jpeg_create_decompress(&cinfo);
    const bool ok = step(&cinfo, &failure);
    // Reached after a failure too, because the jumps land inside the step's functions, which then
    // return normally.
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

}  // namespace

namespace gdi {

bool GetJpegDimensions(const BYTE* data, std::size_t size, int& width, int& height)
{
    width = height = 0;
    // jpeg_mem_src takes the size as unsigned long, 32 bits wide on Windows, where the cast would
    // cut a larger value.
    if (!data || size == 0 || size > 0xFFFFFFFFu)
        return false;
    return WithDecompressor([&](jpeg_decompress_struct* cinfo, Failure* failure) {
        if (!ReadHeader(cinfo, failure, data, size))
            return false;
        width = static_cast<int>(cinfo->image_width);
        height = static_cast<int>(cinfo->image_height);
        return true;
    });
}

bool DecodeJpegToBgr(const BYTE* data, std::size_t size, const BgrAllocator& allocate)
{
    // An empty allocator is refused up front, because calling it would throw past
    // jpeg_destroy_decompress.
    if (!data || size == 0 || size > 0xFFFFFFFFu || !allocate)
        return false;
    return WithDecompressor([&](jpeg_decompress_struct* cinfo, Failure* failure) {
        return Decode(cinfo, failure, data, size, &allocate);
    });
}

bool EncodeBgrToJpeg(const BgrPicture& source, int quality, bool grayscale, std::vector<BYTE>& out)
{
    out.clear();
    if (!source.bits || source.width < 1 || source.height < 1 ||
        static_cast<long long>(source.width) * source.height > kMaxCodecPixels)
        return false;
    if (quality < 0)
        quality = 0;
    if (quality > 100)
        quality = 100;
    // The row buffer lives here and not in Encode, so that a jump cannot skip its destructor.
    std::vector<JSAMPLE> line(static_cast<std::size_t>(source.width) * (grayscale ? 1 : 3));
    Failure failure;
    InitErrors(failure);
    jpeg_compress_struct cinfo {};
    cinfo.err = &failure.errors;
    jpeg_create_compress(&cinfo);
    Destination dest;
    dest.out = &out;
    bool ok = Encode(&cinfo, &failure, &source, quality, grayscale, &dest, line.data());
    jpeg_destroy_compress(&cinfo);
    if (!ok)
        out.clear();
    return ok;
}

}  // namespace gdi
