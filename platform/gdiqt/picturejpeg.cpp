// JPEG pictures for the picture loader, through libjpeg. Its errors end the
// decoding through a jump back to the one frame that holds no object with a
// destructor; a file that ends early is refused as damaged.
#include "platform/gdiqt/picture_p.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace {

struct JpegSession {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    HRESULT failure = CTL_E_INVALIDPICTURE;
};

JpegSession* SessionOf(j_common_ptr cinfo)
{
    return reinterpret_cast<JpegSession*>(reinterpret_cast<char*>(cinfo) - offsetof(JpegSession, cinfo));
}

[[noreturn]] void OnError(j_common_ptr cinfo) { std::longjmp(SessionOf(cinfo)->jump, 1); }

void OnMessage(j_common_ptr cinfo, int level)
{
    // Level -1 is a warning about the data; the end of the data coming
    // before the picture's end means a damaged file.
    if (level == -1 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        std::longjmp(SessionOf(cinfo)->jump, 1);
}

void Silent(j_common_ptr) {}

// No object with a destructor lives in this frame: libjpeg's errors jump
// back into it.
bool Decode(JpegSession* session, const BYTE* data, std::size_t size, gdi::CRaster* out)
{
    jpeg_decompress_struct* cinfo = &session->cinfo;
    if (setjmp(session->jump))
        return false;
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(cinfo, TRUE);
    if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK)
        return false;
    if (cinfo->image_width < 1 || cinfo->image_height < 1 ||
        static_cast<long long>(cinfo->image_width) * cinfo->image_height > gdi::kMaxPicturePixels)
        return false;
    const bool gray = cinfo->num_components == 1;
    cinfo->out_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(cinfo);
    const int width = static_cast<int>(cinfo->output_width);
    const int height = static_cast<int>(cinfo->output_height);
    const int components = cinfo->output_components;
    if ((components != 1 && components != 3) || !out->Allocate(width, height)) {
        session->failure = components != 1 && components != 3 ? CTL_E_INVALIDPICTURE : E_OUTOFMEMORY;
        return false;
    }
    JSAMPARRAY line = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                   static_cast<JDIMENSION>(width * components), 1);
    while (cinfo->output_scanline < cinfo->output_height) {
        const int y = static_cast<int>(cinfo->output_scanline);
        if (jpeg_read_scanlines(cinfo, line, 1) != 1)
            return false;
        const JSAMPLE* p = line[0];
        for (int x = 0; x < width; ++x, p += components)
            out->Set(x, y, components == 1 ? RGB(p[0], p[0], p[0]) : RGB(p[0], p[1], p[2]));
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

}  // namespace

namespace gdi {

HRESULT DecodeJpeg(const BYTE* data, std::size_t size, CRaster& out)
{
    if (size > 0xFFFFFFFFu)
        return CTL_E_INVALIDPICTURE;
    JpegSession session;
    session.cinfo.err = jpeg_std_error(&session.errors);
    session.errors.error_exit = OnError;
    session.errors.emit_message = OnMessage;
    session.errors.output_message = Silent;
    jpeg_create_decompress(&session.cinfo);
    bool ok = Decode(&session, data, size, &out);
    jpeg_destroy_decompress(&session.cinfo);
    if (!ok) {
        CRaster none;
        out = std::move(none);
        return session.failure;
    }
    return S_OK;
}

}  // namespace gdi
