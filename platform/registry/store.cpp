/*
 * Turns the store's text into a map of keys and values and back, and builds the key paths that
 * index the map. ParseStore cuts the text into lines: a key line goes through AddKey and selects
 * the map that the value lines after it fill by way of ParseValueLine. SerializeStore walks the
 * map in its sorted order and writes the same syntax, so its output can be read again. Nothing
 * here opens a file, takes a lock or keeps state between calls. Reading stops at the first defect
 * and leaves the map empty.
 */
#include "platform/registry/store_p.h"

#include "platform/registry/registry.h"
#include "platform/wintypes/hexdigit.h"

#include <charconv>

namespace registry {
namespace {

// ParseStore compares the first line with this as a whole, so another final digit is refused. Its
// error message spells the header out again and must change along with it.
constexpr std::string_view kHeader = "Quillbox registry 1";

// Works without the locale: bytes of UTF-8 letters outside ASCII pass unchanged, so such letters
// differ by case.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Takes an unsigned char because, where char is signed, UTF-8 bytes would be negative and count as
// below 0x20.
bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

const char kHex[] = "0123456789abcdef";

// The inverse of ReadQuoted. The text must hold no zero byte: it would be written as \x00, which
// the reader refuses.
void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (IsControl(u)) {
                out += "\\x";
                out += kHex[u >> 4];
                out += kHex[u & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Reads a quoted text at line[pos]; advances pos past the closing quote.
bool ReadQuoted(std::string_view line, size_t& pos, std::string& out, std::string& error)
{
    if (pos >= line.size() || line[pos] != '"') {
        error = "a quoted text is expected";
        return false;
    }
    ++pos;
    out.clear();
    while (pos < line.size()) {
        char c = line[pos++];
        if (c == '"')
            return true;
        if (IsControl(static_cast<unsigned char>(c))) {
            error = "a control character is not escaped";
            return false;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // Leaves the loop, so a line ending in a lone backslash is reported as a text that is not
        // closed.
        if (pos >= line.size())
            break;
        char e = line[pos++];
        switch (e) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            // The length is tested first, which keeps both digit reads inside the line.
            if (pos + 2 > line.size() || HexDigitValue(line[pos]) < 0 || HexDigitValue(line[pos + 1]) < 0) {
                error = "a bad \\x escape";
                return false;
            }
            int value = HexDigitValue(line[pos]) * 16 + HexDigitValue(line[pos + 1]);
            pos += 2;
            if (value == 0) {
                error = "a zero byte inside a text";
                return false;
            }
            out += static_cast<char>(value);
            break;
        }
        default:
            error = "an unknown escape";
            return false;
        }
        if (out.size() > kMaxValueBytes) {
            error = "a text longer than the limit";
            return false;
        }
    }
    error = "a quoted text is not closed";
    return false;
}

// The empty path is the root and is valid. A trailing '\' is not, since the part after it is
// empty.
bool IsValidKeyPath(std::string_view path)
{
    if (path.empty())
        return true;
    size_t start = 0;
    for (;;) {
        size_t end = path.find('\\', start);
        std::string_view part = path.substr(start, end == std::string_view::npos ? end : end - start);
        if (part.empty())
            return false;
        for (char c : part)
            if (IsControl(static_cast<unsigned char>(c)))
                return false;
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

// The value enters the map as the last step, so a refused line leaves the map as it was.
bool ParseValueLine(std::string_view line, ValueMap& values, std::string& error)
{
    size_t pos = 0;
    std::string name;
    if (!line.empty() && line[0] == '@') {
        pos = 1;
    } else if (!ReadQuoted(line, pos, name, error)) {
        return false;
    }
    if (pos >= line.size() || line[pos] != '=') {
        error = "'=' is expected after the value name";
        return false;
    }
    ++pos;
    // The search starts behind the '=', so colons in the name are passed over, and those in a text
    // come after the one found here.
    size_t colon = line.find(':', pos);
    if (colon == std::string_view::npos) {
        error = "the value has no type";
        return false;
    }
    std::string_view type = line.substr(pos, colon - pos);
    std::string_view payload = line.substr(colon + 1);
    CValue value;
    if (type == "sz") {
        size_t p = 0;
        if (!ReadQuoted(payload, p, value.data, error))
            return false;
        // ReadQuoted stops behind the closing quote; this refuses a rest such as the x in "a" x.
        if (p != payload.size()) {
            error = "text follows the value";
            return false;
        }
        value.nType = REG_SZ;
    } else if (type == "dword") {
        DWORD number = 0;
        // from_chars takes no blank or sign for an unsigned number and reports 4294967296 as out
        // of range. It stops quietly at a stray character, as in 12a, hence the test of end.
        auto [end, ec] = std::from_chars(payload.data(), payload.data() + payload.size(), number, 10);
        if (ec != std::errc() || end != payload.data() + payload.size() || payload.empty()) {
            error = "a bad number";
            return false;
        }
        // Low byte first, whatever the machine's own order: 42 becomes 2A 00 00 00.
        for (int i = 0; i < 4; ++i)
            value.data += static_cast<char>((number >> (8 * i)) & 0xFF);
        value.nType = REG_DWORD;
    } else if (type == "binary") {
        // An even length guarantees that payload[i + 1] exists in the loop below. No digits at all
        // give an empty value.
        if (payload.size() % 2 != 0 || payload.size() / 2 > kMaxValueBytes) {
            error = "bad binary data";
            return false;
        }
        value.data.reserve(payload.size() / 2);
        for (size_t i = 0; i < payload.size(); i += 2) {
            int high = HexDigitValue(payload[i]);
            int low = HexDigitValue(payload[i + 1]);
            if (high < 0 || low < 0) {
                error = "bad binary data";
                return false;
            }
            value.data += static_cast<char>(high * 16 + low);
        }
        value.nType = REG_BINARY;
    } else {
        error = "an unknown value type";
        return false;
    }
    // A repeated name, even in other case, replaces the earlier value but keeps the earlier
    // spelling.
    values[name] = std::move(value);
    return true;
}

}  // namespace

// Names that differ in ASCII case alone are equivalent, so a map holds one of them. A name sorts
// before its own extensions, which puts a parent key ahead of its sub-keys in the file.
bool CNameLess::operator()(const std::string& a, const std::string& b) const
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        char x = Lower(a[i]);
        char y = Lower(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
}

// For A\B\C this adds A, A\B and A\B\C. try_emplace leaves a key that exists alone, with its
// values and spelling.
void AddKey(KeyMap& keys, const std::string& path)
{
    size_t pos = 0;
    while ((pos = path.find('\\', pos)) != std::string::npos) {
        keys.try_emplace(path.substr(0, pos));
        ++pos;
    }
    keys.try_emplace(path);
}

bool JoinKeyPath(const std::string& parent, const char* subKey, std::string& out)
{
    out = parent;
    if (!subKey || !*subKey)
        return true;
    std::string_view rest(subKey);
    // Must come before the trailing '\' is dropped: a lone "\" would otherwise become empty and
    // stand for the parent. "A\" is accepted as A, while a second trailing '\' is refused.
    if (rest.front() == '\\')
        return false;
    if (rest.back() == '\\')
        rest.remove_suffix(1);
    if (!IsValidKeyPath(rest))
        return false;
    if (!out.empty())
        out += '\\';
    out += rest;
    return true;
}

bool ParseStore(std::string_view text, KeyMap& keys, std::string& error)
{
    keys.clear();
    if (text.empty())
        return true;
    if (text.size() > kMaxStoreBytes) {
        error = "the file is larger than the limit";
        return false;
    }
    // The values of the latest key line. Map elements stay where they are when others are added,
    // so the pointer remains valid while keys grow.
    ValueMap* current = nullptr;
    size_t lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string defect;
        if (lineNumber == 1) {
            if (line != kHeader)
                defect = "it does not begin with \"Quillbox registry 1\"";
        } else if (line.empty()) {
            continue;
        } else if (line[0] == '[') {
            if (line.size() < 2 || line.back() != ']') {
                defect = "a key line does not end in ']'";
            } else {
                // The line [] gives the empty path, the root's own entry. A key line met twice
                // continues the same values.
                std::string path(line.substr(1, line.size() - 2));
                if (!IsValidKeyPath(path)) {
                    defect = "a bad key name";
                } else {
                    AddKey(keys, path);
                    current = &keys[path];
                }
            }
        } else if (!current) {
            defect = "a value stands before the first key";
        } else {
            // The result can be ignored because every failing path fills defect, which is tested
            // next.
            ParseValueLine(line, *current, defect);
        }
        if (!defect.empty()) {
            error = "line " + std::to_string(lineNumber) + ": " + defect;
            keys.clear();
            return false;
        }
    }
    return true;
}

// Paths are written without escapes, so they must already satisfy IsValidKeyPath.
std::string SerializeStore(const KeyMap& keys)
{
    std::string out(kHeader);
    out += '\n';
    for (const auto& [path, values] : keys) {
        out += '[';
        out += path;
        out += "]\n";
        for (const auto& [name, value] : values) {
            if (name.empty())
                out += '@';
            else
                AppendQuoted(out, name);
            switch (value.nType) {
            case REG_SZ:
                out += "=sz:";
                AppendQuoted(out, value.data);
                break;
            case REG_DWORD: {
                DWORD number = 0;
                // Missing bytes count as zero. The cast to unsigned char keeps a byte such as 0xEF
                // from spreading its sign into the higher bits.
                for (size_t i = 0; i < 4 && i < value.data.size(); ++i)
                    number |= static_cast<DWORD>(static_cast<unsigned char>(value.data[i])) << (8 * i);
                out += "=dword:";
                out += std::to_string(number);
                break;
            }
            // A value of another type is written as binary too, and would be read back as
            // REG_BINARY.
            default:
                out += "=binary:";
                for (char c : value.data) {
                    auto u = static_cast<unsigned char>(c);
                    out += kHex[u >> 4];
                    out += kHex[u & 0xF];
                }
                break;
            }
            out += '\n';
        }
    }
    return out;
}

}  // namespace registry
