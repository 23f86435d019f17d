/*
 * Spells control bytes and the backslash as backslash sequences and turns them back. Both escaping
 * functions go through EscapeByte byte by byte, and the string form of unescaping runs the pointer
 * form in place on its own copy. A text written with commands set must also be read with it set,
 * or "\b" and "\e" stay as two characters; "\x01" and "\x02" are read either way.
 */
#include "plaintools/IniEscape.h"

#include "platform/wintypes/hexdigit.h"

#include <cstring>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes the escaped form of one byte; returns its length (1 to 4).
int EscapeByte(unsigned char c, bool commands, char* out)
{
    // The byte arrives unsigned, so UTF-8 bytes from 0x80 up pass this test; as signed values they
    // would be negative and get escaped.
    if (c >= 32 && c != '\\') {
        out[0] = static_cast<char>(c);
        return 1;
    }
    char code = 0;
    switch (c) {
    case '\\': code = '\\'; break;
    case '\t': code = 't'; break;
    case '\n': code = 'n'; break;
    case '\r': code = 'r'; break;
    case 0x01: code = commands ? 'b' : 0; break;
    case 0x02: code = commands ? 'e' : 0; break;
    default: break;
    }
    // A code still 0 here means no short form, so without commands 0x01 takes the four-byte form
    // "\x01".
    out[0] = '\\';
    if (code) {
        out[1] = code;
        return 2;
    }
    out[1] = 'x';
    out[2] = kHexDigits[c >> 4];
    out[3] = kHexDigits[c & 0x0F];
    return 4;
}

}  // namespace

std::string atofa(const std::string& text, bool commands)
{
    std::string out;
    out.reserve(text.size() + 2);
    char element[4];
    for (const char* p = text.c_str(); *p; ++p)
        out.append(element, static_cast<std::size_t>(EscapeByte(static_cast<unsigned char>(*p), commands, element)));
    return out;
}

// The limit is tested before each byte, not after it. With max 10, a four-byte sequence may start
// at 9 and end at 12, which puts the zero at out[13], the last of max + 4 bytes.
char* atofa(const char* text, char* out, int max, bool commands)
{
    int written = 0;
    if (text) {
        for (const char* p = text; *p && written < max; ++p)
            written += EscapeByte(static_cast<unsigned char>(*p), commands, out + written);
    }
    out[written] = '\0';
    return out + written;
}

char* fatoa(const char* text, char* out, bool commands)
{
    // The output never runs ahead of the input, so out may be text.
    const char* in = text ? text : "";
    char* o = out;
    while (*in) {
        if (*in != '\\') {
            *o++ = *in++;
            continue;
        }
        char next = in[1];
        char byte = 0;
        int taken = 2;
        switch (next) {
        case '?': byte = '?'; break;
        case '\\': byte = '\\'; break;
        case 'n': byte = '\n'; break;
        case 'r': byte = '\r'; break;
        case 't': byte = '\t'; break;
        case 'b': byte = commands ? '\x01' : 0; break;
        case 'e': byte = commands ? '\x02' : 0; break;
        case 'x':
        case 'X': {
            int high = HexDigitValue(in[2]);
            // The second digit is looked at only after a valid first one, so a text ending in "\x"
            // is not read beyond its zero.
            int low = high < 0 ? -1 : HexDigitValue(in[3]);
            if (low >= 0) {
                byte = static_cast<char>(high * 16 + low);
                taken = 4;
                if (byte == '\0') {
                    *o = '\0';
                    return o;
                }
            }
            break;
        }
        default: break;
        }
        // A zero byte means that nothing was recognised: "\x0G" keeps "\x", and "0G" follows as
        // ordinary characters.
        if (byte) {
            *o++ = byte;
            in += taken;
        } else if (next == '\0') {
            *o++ = *in++;
        } else {
            // Unknown pair: kept as it stands.
            *o++ = in[0];
            *o++ = in[1];
            in += 2;
        }
    }
    *o = '\0';
    return o;
}

std::string fatoa(const std::string& text, bool commands)
{
    std::string out(text.c_str());
    char* end = fatoa(out.data(), out.data(), commands);
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

void FormatStringForWriteToINI(std::string& text, bool commands)
{
    text = "<" + atofa(text, commands) + ">";
}

void FormatStringFromReadINI(std::string& text, bool commands)
{
    std::string inner(text.c_str());
    if (!inner.empty() && inner.front() == '<')
        inner.erase(0, 1);
    inner = fatoa(inner, commands);
    if (!inner.empty() && inner.back() == '>')
        inner.pop_back();
    text = std::move(inner);
}
