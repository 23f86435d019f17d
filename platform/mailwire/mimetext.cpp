#include "platform/mailwire/mime_p.h"

#include "platform/wintypes/codepage.h"
#include "platform/wintypes/unicode.h"

#include <gmime/gmime.h>

#include <cstdint>
#include <cstring>
#include <mutex>

namespace mailwire::detail {

namespace {

// Eight bytes a step: a body of a mail is mostly ASCII, and this runs over
// every received byte.
bool IsAscii(std::string_view bytes)
{
    const char* p = bytes.data();
    size_t n = bytes.size();
    std::uint64_t high = 0;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        high |= word;
    }
    for (; n > 0; ++p, --n)
        high |= static_cast<unsigned char>(*p);
    return (high & 0x8080808080808080ull) == 0;
}

}  // namespace

void EnsureGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

namespace {

// ASCII is UTF-8 as it stands.
bool IsUtf8AsItStands(std::string_view bytes, const std::string& charset)
{
    return (charset.empty() || g_ascii_strcasecmp(charset.c_str(), "us-ascii") == 0) && IsAscii(bytes);
}

std::string ConvertToUtf8(std::string_view bytes, const std::string& charset)
{
    if (!charset.empty()) {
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
    return StoredBytesToUtf8(bytes);
}

}  // namespace

std::string CharsetToUtf8(std::string&& bytes, const std::string& charset)
{
    if (IsUtf8AsItStands(bytes, charset))
        return std::move(bytes);
    return ConvertToUtf8(bytes, charset);
}

std::string CharsetToUtf8(std::string_view bytes, const std::string& charset)
{
    if (IsUtf8AsItStands(bytes, charset))
        return std::string(bytes);
    return ConvertToUtf8(bytes, charset);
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
