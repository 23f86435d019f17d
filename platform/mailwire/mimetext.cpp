#include "platform/mailwire/mime_p.h"

#include "platform/wintypes/unicode.h"

#include <gmime/gmime.h>

#include <mutex>

namespace mailwire::detail {

namespace {

// Windows-1252 from 0x80 to 0x9F; the five bytes it leaves open map to the
// control characters of the same value, as Windows itself reads them.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (unsigned char c : bytes) {
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else if (c < 0xA0)
            AppendUtf8(out, kCp1252High[c - 0x80]);
        else
            AppendUtf8(out, c);
    }
    return out;
}

bool IsAscii(std::string_view bytes)
{
    for (unsigned char c : bytes) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

}  // namespace

void EnsureGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

std::string CharsetToUtf8(std::string_view bytes, const std::string& charset)
{
    if (!charset.empty() && !(IsAscii(bytes) && g_ascii_strcasecmp(charset.c_str(), "us-ascii") == 0)) {
        EnsureGMime();
        const char* name = g_mime_charset_iconv_name(charset.c_str());
        gsize written = 0;
        GError* error = nullptr;
        gchar* converted = g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8",
                                     name ? name : charset.c_str(), nullptr, &written, &error);
        if (converted) {
            std::string out(converted, written);
            g_free(converted);
            if (IsValidUtf8(out))
                return out;
        }
        if (error)
            g_error_free(error);
    }
    if (IsAscii(bytes) || IsValidUtf8(bytes))
        return std::string(bytes);
    return Cp1252ToUtf8(bytes);
}

std::string MakeBareFileName(std::string_view name)
{
    size_t start = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '/' || name[i] == '\\' || name[i] == ':')
            start = i + 1;
    }
    std::string out;
    for (size_t i = start; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 0x20 && c != 0x7F)
            out.push_back(static_cast<char>(c));
    }
    size_t first = out.find_first_not_of(' ');
    size_t last = out.find_last_not_of(' ');
    out = first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
    if (out == "." || out == "..")
        out.clear();
    return out;
}

std::string ToCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace mailwire::detail
