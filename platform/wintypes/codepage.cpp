/*
 * Converts text between UTF-8 and code pages, with a process-wide atomic setting that says which
 * page CP_ACP means. Both directions first resolve CP_ACP, handle UTF-8 on its own, and then try
 * iconv for pages other than 1252. The built-in 1252 table serves that page and is also the
 * fallback when iconv cannot open the converter. ConvertCharset uses the same iconv loop in its
 * strict form, which gives up where the other callers put a replacement mark.
 */
#include "platform/wintypes/codepage.h"

#include "platform/wintypes/unicode.h"

#include <atomic>
#include <cerrno>
#include <iconv.h>

namespace {

std::atomic<UINT> g_legacyCodePage{1252};

// Windows-1252 bytes 0x80 to 0x9F; the five bytes it leaves undefined map to
// the C1 controls of the same value, as Windows does, so they round-trip.
const char16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t Decode1252(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return k1252High[byte - 0x80];
    return byte;
}

// Returns the byte, or -1 when the page lacks the character. ASCII and U+00A0 to U+00FF keep their
// value; the rest is searched in the table, so U+20AC, at index 0, gives 0x80, while U+0080 is not
// in it and gives -1.
int Encode1252(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i) {
        if (k1252High[i] == cp)
            return 0x80 + i;
    }
    return -1;
}

UINT Resolve(UINT codePage)
{
    return codePage == CP_ACP ? g_legacyCodePage.load() : codePage;
}

std::string IconvName(UINT codePage)
{
    return "CP" + std::to_string(codePage);
}

// Converts through iconv; false when iconv does not know a name, and, when
// strict, at the first unit that does not convert (or converts only
// approximately). Otherwise such a unit is marked and stepped over.
bool Iconv(const std::string& from, const std::string& to, std::string_view input, std::string& out, bool* lossy,
           bool strict = false)
{
    iconv_t cd = ::iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    out.clear();
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    bool ok = true;
    char buffer[1024];
    // The last round (no input) ends a stateful charset's shift.
    for (bool flushing = false;;) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t r = flushing ? ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                            : ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        // Only the buffer was full: its content is already appended and iconv has moved `in`
        // forward, so the next round goes on with an empty buffer.
        if (r == static_cast<size_t>(-1) && errno == E2BIG)
            continue;
        // A positive result counts characters that iconv converted in a non-reversible way, so
        // strict mode accepts nothing but 0.
        if (strict && r != 0) {
            ok = false;
            break;
        }
        if (r == static_cast<size_t>(-1)) {
            // An unconvertible or malformed unit: mark it and step over it.
            if (lossy)
                *lossy = true;
            if (to == "UTF-8") {
                // Writes U+FFFD in UTF-8 and skips a single byte, so decoding resumes at the very
                // next one.
                out += "\xEF\xBF\xBD";
                ++in;
                --inLeft;
            } else {
                out += '?';
                // Here the input is UTF-8, so the whole character is skipped; skipping one byte
                // would give a '?' for each of its continuation bytes as well.
                size_t pos = static_cast<size_t>(in - input.data());
                size_t next = pos;
                DecodeUtf8(input, next);
                inLeft -= next - pos;
                in += next - pos;
            }
            continue;
        }
        if (flushing)
            break;
        // With the input used up, one more round flushes the converter. Empty input takes this
        // path too and ends with an empty result.
        flushing = inLeft == 0;
    }
    ::iconv_close(cd);
    return ok;
}

}  // namespace

UINT GetLegacyCodePage()
{
    return g_legacyCodePage.load();
}

void SetLegacyCodePage(UINT codePage)
{
    g_legacyCodePage.store(codePage == CP_ACP ? 1252 : codePage);
}

std::string CodePageToUtf8(std::string_view bytes, UINT codePage)
{
    codePage = Resolve(codePage);
    std::string out;
    if (codePage == CP_UTF8) {
        size_t pos = 0;
        while (pos < bytes.size())
            AppendUtf8(out, DecodeUtf8(bytes, pos));
        return out;
    }
    // False means that no converter was opened and `out` is untouched, so the 1252 decoding below
    // starts from an empty string.
    if (codePage != 1252 && Iconv(IconvName(codePage), "UTF-8", bytes, out, nullptr))
        return out;
    out.reserve(bytes.size());
    for (unsigned char byte : bytes)
        AppendUtf8(out, Decode1252(byte));
    return out;
}

std::string Utf8ToCodePage(std::string_view text, UINT codePage, bool* lossy)
{
    codePage = Resolve(codePage);
    if (lossy)
        *lossy = false;
    if (codePage == CP_UTF8)
        return std::string(text);
    std::string out;
    if (codePage != 1252 && Iconv("UTF-8", IconvName(codePage), text, out, lossy))
        return out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        int byte = Encode1252(DecodeUtf8(text, pos));
        if (byte < 0) {
            byte = '?';
            if (lossy)
                *lossy = true;
        }
        out += static_cast<char>(byte);
    }
    return out;
}

std::string StoredBytesToUtf8(std::string_view bytes)
{
    // The validity test decides alone: a lone byte 0xE9 is not valid UTF-8 and becomes U+00E9
    // under page 1252, whereas the pair C3 A9 is valid and stays as it is.
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    return CodePageToUtf8(bytes, CP_ACP);
}

bool ConvertCharset(const std::string& fromCharset, const std::string& toCharset, std::string_view input,
                    std::string& out)
{
    return Iconv(fromCharset, toCharset, input, out, nullptr, true);
}
