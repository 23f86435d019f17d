// A picture of 6000 by 4000 pixels (24 megapixels) encoded as JPEG and PNG
// and decoded again by CCompressedImage, against libjpeg and libpng called
// directly on the same rows; medians of repetitions in one run.
#include "corestore/kinds/CompressedImage.h"
#include "platform/ui/prompt.h"
#include "wintools/DIB.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

// Compares CCompressedImage with direct calls of the codec libraries, for encoding and for
// decoding. Picture builds one bottom-up BGR bitmap that all the encoders read, and Encoded keeps
// one JPEG and one PNG made by the direct calls, so that both decoders of a format get identical
// bytes. These shared inputs are built on first use and kept until the process ends; the
// benchmarks ask for them before their timed loops. main pairs each CCompressedImage benchmark
// with its library counterpart by name.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kQuality = 90;
constexpr int kRepetitions = 5;

// Bytes per row, rounded up to a multiple of four as bitmaps require. For 6000 pixels that is
// 18000 with no padding; a width of 6001 would need 18003 and give 18004.
int Stride()
{
    return (kWidth * 3 + 3) & ~3;
}

// Gradients with some structure, so that neither codec meets a flat field.
const CDIBitmap& Picture()
{
    // Built once by the lambda and deliberately kept on the heap, so references to it stay valid
    // for the whole run.
    static const CDIBitmap* pPicture = [] {
        auto* pDib = new CDIBitmap;
        pDib->Create(kWidth, kHeight, 24);
        BYTE* pBits = pDib->GetImageBitsPtr();
        for (int y = 0; y < kHeight; ++y) {
            BYTE* pRow = pBits + static_cast<std::size_t>(y) * Stride();
            for (int x = 0; x < kWidth; ++x) {
                // The bytes are in the order blue, green, red. Blue grows with x, from 0 to 254 at
                // x = 5999, green grows likewise with y, and red is x ^ y, a pattern that repeats
                // every 256 pixels.
                pRow[x * 3] = static_cast<BYTE>(x * 255 / kWidth);
                pRow[x * 3 + 1] = static_cast<BYTE>(y * 255 / kHeight);
                pRow[x * 3 + 2] = static_cast<BYTE>((x ^ y) & 0xff);
            }
        }
        return pDib;
    }();
    return *pPicture;
}

// The rows top-down, as the codecs write them (the bitmap keeps them
// bottom-up).
const BYTE* Row(int y)
{
    // Row 0, the top of the picture, is the last in the buffer, at index 3999; row 3999 is at its
    // start.
    return Picture().GetImageBitsPtr() + static_cast<std::size_t>(kHeight - 1 - y) * Stride();
}

std::vector<BYTE> JpegDirect()
{
    jpeg_compress_struct info {};
    jpeg_error_mgr error {};
    // The standard error handler ends the process on a fatal error, which is why the libjpeg calls
    // here and in DecodeJpegDirect are not checked one by one.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* pOut = nullptr;
    unsigned long nOut = 0;
    // Given a null pointer and size 0, libjpeg allocates the output itself and enlarges it as
    // needed. Pointer and size are final after jpeg_finish_compress, and the buffer is the
    // caller's to release with free.
    jpeg_mem_dest(&info, &pOut, &nOut);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    // The colour space must be set before jpeg_set_defaults, which derives its settings from it,
    // and the quality after it, since the defaults would overwrite it. JCS_EXT_BGR, an extension
    // of libjpeg-turbo, takes the bitmap's bytes without a conversion beforehand.
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines advances next_scanline, which drives the loop. The cast is needed
        // because JSAMPROW is not const; compressing only reads the row.
        JSAMPROW row = const_cast<BYTE*>(Row(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<BYTE> bytes(pOut, pOut + nOut);
    std::free(pOut);
    return bytes;
}

bool DecodeJpegDirect(const std::vector<BYTE>& bytes, std::vector<BYTE>& pixels)
{
    jpeg_decompress_struct info {};
    jpeg_error_mgr error {};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    // This goes between reading the header, which chooses a default colour space, and starting the
    // decompression, which fixes it. output_height is known only after the start, so the buffer is
    // sized then.
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    pixels.resize(static_cast<std::size_t>(Stride()) * info.output_height);
    while (info.output_scanline < info.output_height) {
        // Scanlines arrive top-down and are stored bottom-up: scanline 0 goes to offset 3999 *
        // 18000. Stride is computed from kWidth, so the function suits pictures of that width
        // only.
        JSAMPROW row = pixels.data() + static_cast<std::size_t>(info.output_height - 1 - info.output_scanline) *
                                           Stride();
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

std::vector<BYTE> PngDirect()
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_BGR;
    png_alloc_size_t nSize = 0;
    // A negative stride: the rows bottom-up from the buffer's start, as the
    // bitmap keeps them.
    const BYTE* pBits = Picture().GetImageBitsPtr();
    // Without a buffer the call just reports in nSize how many bytes are needed; the second call
    // writes into a vector of that size and sets nSize to the bytes written.
    png_image_write_to_memory(&image, nullptr, &nSize, 0, pBits, -Stride(), nullptr);
    std::vector<BYTE> bytes(nSize);
    png_image_write_to_memory(&image, bytes.data(), &nSize, 0, pBits, -Stride(), nullptr);
    bytes.resize(nSize);
    return bytes;
}

bool DecodePngDirect(const std::vector<BYTE>& bytes, std::vector<BYTE>& pixels)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return false;
    // Reading the header fills in the file's own format; replacing it here asks libpng to deliver
    // BGR. The negative stride again stores the rows bottom-up.
    image.format = PNG_FORMAT_BGR;
    pixels.resize(static_cast<std::size_t>(Stride()) * image.height);
    const bool bOk = png_image_finish_read(&image, nullptr, pixels.data(), -Stride(), nullptr) != 0;
    png_image_free(&image);
    return bOk;
}

const std::vector<BYTE>& Encoded(CCompressedImage::ImageType type)
{
    // The first call makes both encodings, whichever type is asked for, so this must not happen
    // inside a timed loop.
    static const std::vector<BYTE> jpeg = JpegDirect();
    static const std::vector<BYTE> png = PngDirect();
    return type == CCompressedImage::JPEG_IMAGE ? jpeg : png;
}

void Encode(benchmark::State& state, CCompressedImage::ImageType type)
{
    const CDIBitmap& dib = Picture();
    for (auto _ : state) {
        // The object is made anew in each pass, so its construction and release are part of the
        // time, as the output vector's are in the direct benchmarks.
        CCompressedImage image;
        if (!image.CreateFromDIB(dib, type, kQuality, false))
            state.SkipWithError("the picture was not encoded");
        benchmark::DoNotOptimize(image.GetData().data());
    }
}

void Decode(benchmark::State& state, CCompressedImage::ImageType type)
{
    CCompressedImage image;
    if (!image.SetDataIndirect(Encoded(type), type))
        state.SkipWithError("the picture was not taken");
    for (auto _ : state) {
        CDIBitmap dib;
        // The size is checked as well, so a decoder that succeeds with a wrong picture does not
        // pass as a measurement.
        if (!image.GetDIB(dib) || dib.GetWidth() != kWidth || dib.GetHeight() != kHeight)
            state.SkipWithError("the picture was not decoded");
        benchmark::DoNotOptimize(dib.GetImageBitsPtr());
    }
}

void BM_EncodeJpegCompressedImage(benchmark::State& state) { Encode(state, CCompressedImage::JPEG_IMAGE); }
void BM_EncodePngCompressedImage(benchmark::State& state) { Encode(state, CCompressedImage::PNG_IMAGE); }
void BM_DecodeJpegCompressedImage(benchmark::State& state) { Decode(state, CCompressedImage::JPEG_IMAGE); }
void BM_DecodePngCompressedImage(benchmark::State& state) { Decode(state, CCompressedImage::PNG_IMAGE); }

void BM_EncodeJpegLibjpeg(benchmark::State& state)
{
    // Builds the bitmap now, so that the first timed pass does not pay for it.
    Picture();
    for (auto _ : state)
        benchmark::DoNotOptimize(JpegDirect().data());
}

void BM_EncodePngLibpng(benchmark::State& state)
{
    Picture();
    for (auto _ : state)
        benchmark::DoNotOptimize(PngDirect().data());
}

void BM_DecodeJpegLibjpeg(benchmark::State& state)
{
    const std::vector<BYTE>& bytes = Encoded(CCompressedImage::JPEG_IMAGE);
    for (auto _ : state) {
        // Declared inside the loop so that allocating the pixels is timed, matching the new
        // CDIBitmap of each pass in Decode.
        std::vector<BYTE> pixels;
        DecodeJpegDirect(bytes, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void BM_DecodePngLibpng(benchmark::State& state)
{
    const std::vector<BYTE>& bytes = Encoded(CCompressedImage::PNG_IMAGE);
    for (auto _ : state) {
        std::vector<BYTE> pixels;
        if (!DecodePngDirect(bytes, pixels))
            state.SkipWithError("libpng did not decode the picture");
        benchmark::DoNotOptimize(pixels.data());
    }
}

// One iteration per repetition, since a single pass over 24 megapixels is long enough to time. The
// function's name becomes the benchmark's name, which the pairs in main must spell the same way.
#define QBX_IMAGE_BENCHMARK(name)                                                                               \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)                   \
        ->DisplayAggregatesOnly(true)

QBX_IMAGE_BENCHMARK(BM_EncodeJpegCompressedImage);
QBX_IMAGE_BENCHMARK(BM_EncodeJpegLibjpeg);
QBX_IMAGE_BENCHMARK(BM_DecodeJpegCompressedImage);
QBX_IMAGE_BENCHMARK(BM_DecodeJpegLibjpeg);
QBX_IMAGE_BENCHMARK(BM_EncodePngCompressedImage);
QBX_IMAGE_BENCHMARK(BM_EncodePngLibpng);
QBX_IMAGE_BENCHMARK(BM_DecodePngCompressedImage);
QBX_IMAGE_BENCHMARK(BM_DecodePngLibpng);

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Pictures of 24 megapixels, medians of this run (CCompressedImage / the library):",
                              {{"BM_EncodeJpegCompressedImage", "BM_EncodeJpegLibjpeg"},
                               {"BM_DecodeJpegCompressedImage", "BM_DecodeJpegLibjpeg"},
                               {"BM_EncodePngCompressedImage", "BM_EncodePngLibpng"},
                               {"BM_DecodePngCompressedImage", "BM_DecodePngLibpng"}});
    });
}
