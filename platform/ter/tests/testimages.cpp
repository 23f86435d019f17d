/*
 * Makes single-colour PNG pictures in memory, reads PNG bytes back with libpng, and turns bytes
 * into hexadecimal or base64 text. MakePng and ReadPng give libpng their own callbacks, so no file
 * on disk is needed: Append collects what is written and Take hands out what is read. An error
 * inside libpng jumps back to the setjmp point of the function that was running, which frees the
 * libpng structs and then throws or returns false.
 */
#include "platform/ter/tests/testimages.h"

#include <png.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace testimages {

namespace {

void Append(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

struct SSource {
    const std::string* bytes;
    std::size_t pos;
};

void Take(png_structp png, png_bytep data, png_size_t length)
{
    auto* source = static_cast<SSource*>(png_get_io_ptr(png));
    // libpng wants all of length or nothing. png_error does not return, so a cut-off picture never
    // reaches the copy and ReadPng gives false.
    if (source->pos + length > source->bytes->size())
        png_error(png, "short");
    std::memcpy(data, source->bytes->data() + source->pos, length);
    source->pos += length;
}

}  // namespace

std::string MakePng(int width, int height, unsigned char red, unsigned char green, unsigned char blue)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("png write failed");
    }
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[x * 3] = red;
        row[x * 3 + 1] = green;
        row[x * 3 + 2] = blue;
    }
    for (int y = 0; y < height; ++y)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool ReadPng(const std::string& bytes, int& width, int& height)
{
    // The size is tested first because the signature check reads eight bytes.
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    SSource source{&bytes, 0};
    std::vector<unsigned char> row;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, Take);
    png_read_info(png, info);
    // Set before the rows are read, so both may have changed even when a broken row then makes the
    // result false.
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    row.resize(png_get_rowbytes(png, info));
    for (int y = 0; y < height; ++y)
        png_read_row(png, row.data(), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Taken as unsigned, so 0xE9 picks digits 14 and 9, "e9"; a negative char would index before
    // the table.
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

std::string Base64(const std::string& bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // A lone last byte 0x41 gives v = 0x410000. Its first two groups of six bits are both 16,
        // so the result is "QQ" and then "==" for the two absent bytes.
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 2]);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[v & 63] : '=';
    }
    return out;
}

}  // namespace testimages
