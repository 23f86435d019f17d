/*
 * Converts clipboard blocks to MIME entries and back. Going out, MimeFromDataSource collects the
 * source's blocks and MimeFromFormats turns them into entries, sometimes two for one block. Coming
 * in, FormatsFromMime builds blocks from the entries and DataSourceFromMime hands them to the
 * source as global memory. Bitmaps, URI lists and copied-file lists have a converter for each
 * direction; the ones that read outside data answer with an empty or false result when it does not
 * parse, and FormatsFromMime then leaves that entry out. No state is kept here between calls.
 */
#include "platform/ui/mimeformats.h"

#include "platform/ui/shell.h"
#include "platform/wintypes/hexdigit.h"
#include "platform/wintypes/unicode.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <strings.h>

namespace ui {

const char kQuillboxMimePrefix[] = "application/x-quillbox-";
const char kCopiedFilesMime[] = "x-special/gnome-copied-files";

namespace {

constexpr char kTextMime[] = "text/plain;charset=utf-8";
constexpr char kUriListMime[] = "text/uri-list";
constexpr char kBmpMime[] = "image/bmp";
constexpr char kRtfMime[] = "text/rtf";
constexpr char kHtmlMime[] = "text/html";

// Puts the value together byte by byte, so the host's byte order and alignment do not matter. Each
// byte passes through unsigned char, since a negative char would fill the upper bits with ones.
// The caller must have checked that at + 3 lies inside the string.
std::uint32_t Le32(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

std::uint16_t Le16(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

void PutLe32(std::string& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// EscapeName and UnescapeName share this test, which keeps them each other's inverse. The ranges
// are spelled out so that the locale has no say in which bytes count as letters.
bool IsNameByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.' || c == '_';
}

std::string EscapeName(const std::string& name)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if (IsNameByte(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            // Two upper-case digits per byte: a space (0x20) becomes "%20", so "Rich Text Format"
            // becomes "Rich%20Text%20Format".
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

// Only what EscapeName makes reads back; anything else is no name of ours.
std::optional<std::string> UnescapeName(const std::string& escaped)
{
    std::string out;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(escaped[i]);
        if (IsNameByte(c)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // Both digits must lie inside the string: a "%4" at the very end is refused before it is
        // read.
        if (c != '%' || i + 2 >= escaped.size())
            return std::nullopt;
        const int high = HexDigitValue(escaped[i + 1]);
        const int low = HexDigitValue(escaped[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        const auto decoded = static_cast<unsigned char>(high * 16 + low);
        // An escape for a byte that EscapeName leaves plain is refused, such as "%41" for "A". A
        // zero is refused because the name is later passed on as a C string, which would end
        // there.
        if (IsNameByte(decoded) || decoded == 0)
            return std::nullopt;
        out.push_back(static_cast<char>(decoded));
        i += 2;
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

std::string RegisteredName(CLIPFORMAT format)
{
    // Empty when the format has no registered name, which MimeTypeOfFormat takes as a format not
    // offered.
    char name[256];
    int length = GetClipboardFormatNameA(format, name, sizeof(name));
    return length > 0 ? std::string(name, static_cast<std::size_t>(length)) : std::string();
}

// Text leaves with the desktop's line ends: CR LF, and a lone CR, become LF.
std::string WithLineFeeds(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out.push_back(text[i]);
            continue;
        }
        // The line feed is written for the CR, and a LF right after it is skipped, so "a\r\nb\rc"
        // becomes "a\nb\nc".
        out.push_back('\n');
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    return out;
}

// A decimal offset of a CF_HTML header ("StartHTML:0000000105"); -1 when
// the key is missing or its value does not read.
long long HtmlOffset(const std::string& header, const char* key)
{
    const std::size_t at = header.find(key);
    if (at == std::string::npos)
        return -1;
    long long value = 0;
    std::size_t i = at + std::strlen(key);
    // A digit must follow the key directly. "StartHTML:-1" therefore counts as missing, and the
    // caller goes on to the fragment offsets.
    if (i >= header.size() || !std::isdigit(static_cast<unsigned char>(header[i])))
        return -1;
    for (; i < header.size() && std::isdigit(static_cast<unsigned char>(header[i])); ++i) {
        value = value * 10 + (header[i] - '0');
        // Checked after each digit, so the next multiplication by ten stays far from overflowing.
        if (value > (1LL << 40))
            return -1;
    }
    return value;
}

// The document a CF_HTML block ("HTML Format": a header of offsets, then
// the HTML) holds: from StartHTML to EndHTML, else its fragment; empty when
// the offsets do not lie inside the block.
std::string HtmlOfClipboardHtml(const std::string& block)
{
    // The header ends at the first "<", or takes the whole block when there is none. Searching
    // only there keeps a key that appears in the document's own text from being read as an offset.
    const std::string header = block.substr(0, block.find('<'));
    const auto size = static_cast<long long>(block.size());
    for (const auto& [from, to] : {std::pair{"StartHTML:", "EndHTML:"}, std::pair{"StartFragment:", "EndFragment:"}}) {
        const long long start = HtmlOffset(header, from), end = HtmlOffset(header, to);
        // A missing offset is -1 and fails here, as does a start inside the header or an end past
        // the block. In a block of 300 bytes with a 105-byte header, offsets 105 and 300 give the
        // last 195 bytes.
        if (start >= static_cast<long long>(header.size()) && start <= end && end <= size)
            return block.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    }
    return std::string();
}

// The text up to its zero.
std::string UpToZero(const std::string& bytes)
{
    return bytes.substr(0, bytes.find('\0'));
}

std::u16string WideUpToZero(const std::string& bytes)
{
    std::u16string text;
    // Units are read low byte first, up to a zero unit or the end of the block; an odd last byte
    // is ignored.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}

void Cache(FormatBlocks& blocks, UINT format, std::string bytes)
{
    blocks.emplace_back(format, std::move(bytes));
}

HGLOBAL BlockOf(const std::string& bytes)
{
    return GlobalBlockOf(bytes.data(), bytes.size());
}

std::vector<std::string> PathsOfDrop(const std::string& bytes)
{
    std::vector<std::string> paths;
    // DragQueryFileNames takes a global block, so the bytes go into a temporary one, which is
    // freed here once the names are out.
    HGLOBAL block = BlockOf(bytes);
    if (!block)
        return paths;
    paths = DragQueryFileNames(block);
    GlobalFree(block);
    return paths;
}

// Does a MIME type (parameters aside) name this type?
bool IsType(const std::string& mime, const char* type)
{
    // The prefix is compared without regard to case, and must then end the string or be followed
    // by ";" or a space: "text/plain;charset=utf-8" is "text/plain", while "text/plainer" is not.
    const std::size_t length = std::strlen(type);
    return mime.size() >= length && strncasecmp(mime.c_str(), type, length) == 0 &&
           (mime.size() == length || mime[length] == ';' || mime[length] == ' ');
}

}  // namespace

namespace {

// What a BMP file has in front of the bitmap block: "BM", the file size, four reserved bytes and
// the pixels' offset (2 + 4 + 4 + 4).
constexpr std::size_t kBmpFileHeader = 14;

// Where a device-independent bitmap's pixels begin and how many bytes they
// take, from its header alone; nullopt for a header we do not read.
struct DibLayout {
    // Counted from the start of the block, not of the file. Both fields have 64 bits so that sizes
    // claimed by a header can be compared with the real size without wrapping.
    std::uint64_t pixelsAt;
    std::uint64_t pixelBytes;
};

std::optional<DibLayout> LayoutOfDib(const std::string& dib)
{
    constexpr std::size_t kInfoHeader = 40;
    // The lower bound covers every field read below, the last of which ends at byte 35. The upper
    // bound keeps the file size that BmpFileOfDib writes, 14 bytes more than the block, within 32
    // bits.
    if (dib.size() < kInfoHeader || dib.size() > 0xFFFFFFFFu - kBmpFileHeader)
        return std::nullopt;
    const std::uint32_t headerSize = Le32(dib, 0);
    const auto width = static_cast<std::int32_t>(Le32(dib, 4));
    const auto height = static_cast<std::int32_t>(Le32(dib, 8));
    const std::uint16_t planes = Le16(dib, 12);
    const std::uint16_t bits = Le16(dib, 14);
    const std::uint32_t compression = Le32(dib, 16);
    const std::uint32_t colorsUsed = Le32(dib, 32);
    const bool knownHeader = headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
                             headerSize == 124;
    const bool knownBits = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    // Plain pixels or bit-field masks; run-length and embedded pictures are
    // not taken (their sizes cannot be checked against the block).
    if (!knownHeader || headerSize > dib.size() || width <= 0 || height == 0 || height == INT32_MIN || planes != 1 ||
        !knownBits || (compression != 0 && compression != 3) || (compression == 3 && bits != 16 && bits != 32))
        return std::nullopt;
    // A count of zero means a full table at 8 bits and below, so 4 bits give 16 colours. At
    // greater depths the count is taken as stated, and an absurd one fails when HoldsItsPixels
    // compares the sizes.
    std::uint64_t colors = colorsUsed;
    if (colors == 0 && bits <= 8)
        colors = 1u << bits;
    if (colors > 256 && bits <= 8)
        return std::nullopt;
    // Three masks of four bytes follow the 40-byte header only; the longer headers hold the masks
    // within themselves.
    const std::uint64_t masks = (compression == 3 && headerSize == kInfoHeader) ? 12 : 0;
    // Rows are padded to a multiple of four bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) /
    // 32 = 8 words, so 32 bytes.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    // A negative height marks a bitmap stored from the top row down; it has as many rows as its
    // absolute value. It is widened before the sign is turned.
    const std::uint64_t rows = height < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(height))
                                          : static_cast<std::uint64_t>(height);
    // The product cannot wrap: a row takes at most 4 * (2^31 - 1) bytes and there are at most 2^31
    // - 1 rows, which stays below 2^64.
    return DibLayout{headerSize + masks + colors * 4, stride * rows};
}

bool HoldsItsPixels(const std::string& dib, const DibLayout& layout)
{
    // The first test must come first, since it keeps the subtraction in the second from going
    // below zero. Bytes left over after the pixels are allowed.
    return layout.pixelsAt <= dib.size() && layout.pixelBytes <= dib.size() - layout.pixelsAt;
}

}  // namespace

std::string BmpFileOfDib(const std::string& dib)
{
    const std::optional<DibLayout> layout = LayoutOfDib(dib);
    if (!layout || !HoldsItsPixels(dib, *layout))
        return std::string();
    std::string file = "BM";
    // Then come the reserved zeros and the offset of the pixels counted from the file's start: 14
    // + 40 = 54 for a 24-bit picture with a 40-byte header and no colours. Both casts fit, because
    // LayoutOfDib has limited the block's size and the pixels are known to lie inside it.
    PutLe32(file, static_cast<std::uint32_t>(kBmpFileHeader + dib.size()));
    PutLe32(file, 0);
    PutLe32(file, static_cast<std::uint32_t>(kBmpFileHeader + layout->pixelsAt));
    file += dib;
    return file;
}

std::string DibOfBmpFile(const std::string& file)
{
    if (file.size() < kBmpFileHeader || file.compare(0, 2, "BM") != 0)
        return std::string();
    // This offset counts from the start of the file, while the layout's counts from the block,
    // hence the 14 added in the comparison below.
    const std::uint32_t pixelsAt = Le32(file, 10);
    std::string dib = file.substr(kBmpFileHeader);
    const std::optional<DibLayout> layout = LayoutOfDib(dib);
    // The pixels may lie after a gap, never inside the header or colours.
    if (!layout || layout->pixelsAt > dib.size() || pixelsAt < kBmpFileHeader + layout->pixelsAt ||
        pixelsAt > file.size())
        return std::string();
    // Closes a gap by cutting the block after its colours and appending the file from the pixels
    // on. With a 40-byte header, no colours and an offset of 70, the 16 bytes from 54 to 69 drop
    // out.
    dib.resize(static_cast<std::size_t>(layout->pixelsAt));
    dib.append(file, pixelsAt, std::string::npos);
    // Only now is it known how many pixel bytes there are, since a gap made the block look longer
    // than it is.
    if (!HoldsItsPixels(dib, *layout))
        return std::string();
    return dib;
}

std::string MimeTypeOfFormat(CLIPFORMAT format)
{
    if (format == CF_TEXT || format == CF_UNICODETEXT)
        return kTextMime;
    if (format == CF_DIB)
        return kBmpMime;
    if (format == CF_HDROP)
        return kUriListMime;
    std::string name = RegisteredName(format);
    // This format's name is a MIME type already, so file managers recognise it only without the
    // prefix and the escaping.
    if (name == kCopiedFilesMime)
        return name;
    return name.empty() ? std::string() : kQuillboxMimePrefix + EscapeName(name);
}

MimeEntries MimeFromFormats(const FormatBlocks& blocks)
{
    MimeEntries mime;
    bool text = false;
    auto bytesOf = [&blocks](UINT format) -> const std::string* {
        for (const auto& [f, bytes] : blocks)
            if (f == format)
                return &bytes;
        return nullptr;
    };
    for (const auto& [format, bytes] : blocks) {
        // Both text formats share one entry, placed where the first of them stands; the second
        // adds nothing.
        if ((format == CF_TEXT || format == CF_UNICODETEXT) && !text) {
            std::string utf8;
            // The wide text is preferred wherever it stands in the list, because its encoding is
            // certain, while that of CF_TEXT has to be judged from its bytes.
            if (const std::string* wide = bytesOf(CF_UNICODETEXT)) {
                utf8 = Utf16ToUtf8(WideUpToZero(*wide));
            } else {
                // Our own CF_TEXT is UTF-8; other bytes are taken as Latin-1.
                std::string raw = UpToZero(bytes);
                if (IsValidUtf8(raw)) {
                    utf8 = raw;
                } else {
                    // A Latin-1 byte equals its code point: 0xE9 goes out as the two bytes C3 A9.
                    for (unsigned char c : raw)
                        AppendUtf8(utf8, c);
                }
            }
            mime.emplace_back(kTextMime, WithLineFeeds(utf8));
            text = true;
        } else if (format == CF_HDROP) {
            mime.emplace_back(kUriListMime, UriListOfPaths(PathsOfDrop(bytes)));
        } else if (format == CF_DIB) {
            if (std::string file = BmpFileOfDib(bytes); !file.empty())
                mime.emplace_back(kBmpMime, std::move(file));
        } else if (format != CF_TEXT && format != CF_UNICODETEXT) {
            std::string type = MimeTypeOfFormat(static_cast<CLIPFORMAT>(format));
            if (!type.empty())
                mime.emplace_back(type, bytes);
            // Rich text and HTML go also as the types word processors and
            // browsers take.
            const std::string name = RegisteredName(static_cast<CLIPFORMAT>(format));
            if (name == "Rich Text Format") {
                // The block's closing zero, and whatever follows it, has no place in the MIME
                // text.
                mime.emplace_back(kRtfMime, UpToZero(bytes));
            } else if (name == "HTML Format") {
                if (std::string html = HtmlOfClipboardHtml(UpToZero(bytes)); !html.empty())
                    mime.emplace_back(kHtmlMime, std::move(html));
            }
        }
    }
    return mime;
}

FormatBlocks FormatsFromMime(const MimeEntries& mime)
{
    FormatBlocks source;
    const std::size_t prefix = std::strlen(kQuillboxMimePrefix);
    // The first entry of a kind that reads wins. A list without local files or a picture that does
    // not read leaves its flag unset, so a later entry of that kind still gets its turn.
    bool text = false;
    bool files = false;
    bool picture = false;
    for (const auto& [type, bytes] : mime) {
        if (!text && IsType(type, "text/plain")) {
            // Another program's text: whatever it holds, it goes on as UTF-8.
            std::string utf8 = IsValidUtf8(bytes) ? bytes : Utf16ToUtf8(Utf8ToUtf16(bytes));
            // With the line ends text leaves with, so that it goes out again
            // as it came.
            utf8 = WithLineFeeds(UpToZero(utf8));
            std::u16string wide = Utf8ToUtf16(utf8);
            std::string wideBytes;
            // Low byte first, as WideUpToZero reads it: "A" becomes 41 00. Two zero bytes close
            // the text, and one closes the CF_TEXT block.
            for (char16_t unit : wide) {
                wideBytes.push_back(static_cast<char>(unit & 0xFF));
                wideBytes.push_back(static_cast<char>(unit >> 8));
            }
            wideBytes.append(2, '\0');
            Cache(source, CF_UNICODETEXT, wideBytes);
            Cache(source, CF_TEXT, utf8 + '\0');
            text = true;
        } else if (!files && IsType(type, kUriListMime)) {
            std::vector<std::string> paths = PathsOfUriList(bytes);
            if (paths.empty())
                continue;
            if (HGLOBAL block = CreateDropFilesBlock(paths)) {
                // Cache takes its bytes as a string of its own, so the block can be freed right
                // after.
                Cache(source, CF_HDROP, GlobalBlockBytes(block));
                GlobalFree(block);
            }
            files = true;
        } else if (!picture && (IsType(type, kBmpMime) || IsType(type, "image/x-bmp"))) {
            std::string dib = DibOfBmpFile(bytes);
            if (dib.empty())
                continue;
            Cache(source, CF_DIB, std::move(dib));
            picture = true;
        } else if (IsType(type, kCopiedFilesMime)) {
            std::vector<std::string> paths;
            bool cut = false;
            // Parsed only as a check: the paths and the verb are dropped and the original bytes
            // are stored, so "cut" or "copy" travels on unchanged.
            if (PathsOfCopiedFiles(bytes, paths, cut))
                Cache(source, RegisterClipboardFormatA(kCopiedFilesMime), bytes);
        } else if (type.size() > prefix && strncasecmp(type.c_str(), kQuillboxMimePrefix, prefix) == 0) {
            // The prefix matches in either case, but the name is taken as written. A parameter
            // after the name makes it fail, since ";" is not a plain name byte.
            std::optional<std::string> name = UnescapeName(type.substr(prefix));
            if (!name)
                continue;
            // Zero means that registering failed, and a larger number would lose bits when
            // DataSourceFromMime narrows it to CLIPFORMAT.
            if (UINT format = RegisterClipboardFormatA(name->c_str()); format && format <= 0xFFFF)
                Cache(source, format, bytes);
        }
    }
    return source;
}

MimeEntries MimeFromDataSource(const COleDataSource& source)
{
    FormatBlocks blocks;
    for (CLIPFORMAT format : source.GetFormats())
        blocks.emplace_back(format, source.GetBytes(format));
    return MimeFromFormats(blocks);
}

void DataSourceFromMime(const MimeEntries& mime, COleDataSource& source)
{
    for (auto& [format, bytes] : FormatsFromMime(mime)) {
        // The block is not freed here: as in MFC, CacheGlobalData takes it over.
        if (HGLOBAL block = BlockOf(bytes))
            source.CacheGlobalData(static_cast<CLIPFORMAT>(format), block);
    }
}

std::vector<std::string> PathsOfUriList(const std::string& list)
{
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('\n', start);
        std::string line = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A last line without a line end still counts; start then moves to the end of the list and
        // the loop stops.
        start = end == std::string::npos ? list.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#' || line.find('\0') != std::string::npos)
            continue;
        if (strncasecmp(line.c_str(), "file:", 5) != 0)
            continue;
        // "file:///x", "file://localhost/x"; another host is no local file.
        std::string rest = line.substr(5);
        if (rest.rfind("//", 0) == 0) {
            // The search starts behind the two slashes. "//localhost/x" gives the host "localhost"
            // and leaves "/x"; "///x" gives an empty host. An address with a host but no path
            // names no file. "file:/x", without a host part, skips this block.
            std::size_t slash = rest.find('/', 2);
            std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
            if (!host.empty() && strcasecmp(host.c_str(), "localhost") != 0)
                continue;
            if (slash == std::string::npos)
                continue;
            rest = rest.substr(slash);
        }
        // A zero would cut the path short: some other file than the one named.
        if (rest.empty() || rest[0] != '/' || rest.find("%00") != std::string::npos)
            continue;
        // Rebuilt with an empty host, so the accepted spellings all reach the decoder in one form.
        std::string address = "file://" + rest;
        DWORD size = 0;
        char probe[1];
        // Asks for the length first: with a size of zero the call must answer E_POINTER and put
        // the room needed in size. Any other answer drops the line.
        if (PathCreateFromUrlA(address.c_str(), probe, &size, 0) != E_POINTER || size == 0)
            continue;
        std::string path(size, '\0');
        if (PathCreateFromUrlA(address.c_str(), path.data(), &size, 0) != S_OK)
            continue;
        // The room included the closing zero, so the string is cut back to the path itself.
        path.resize(std::strlen(path.c_str()));
        if (path.empty() || path[0] != '/')
            continue;
        paths.push_back(path);
    }
    return paths;
}

std::string UriListOfPaths(const std::vector<std::string>& paths)
{
    // Every byte but the path's own characters escaped, so that the list
    // reads back to the same names ("\\" and "%" included).
    static const char kHex[] = "0123456789ABCDEF";
    std::string list;
    for (const std::string& path : paths) {
        // A file URI needs an absolute path; a relative one is left out.
        if (path.empty() || path[0] != '/')
            continue;
        std::string address = "file://";
        for (unsigned char c : path) {
            if (std::isalnum(c) || std::strchr("/-._~!$&'()*+,;=:@", c)) {
                address.push_back(static_cast<char>(c));
            } else {
                address.push_back('%');
                address.push_back(kHex[c >> 4]);
                address.push_back(kHex[c & 0xF]);
            }
        }
        list += address + "\r\n";
    }
    return list;
}

std::string CopiedFilesOfPaths(const std::vector<std::string>& paths, bool cut)
{
    std::string out = cut ? "cut" : "copy";
    const std::string list = UriListOfPaths(paths);
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = list.find("\r\n", at);
        out += '\n';
        out += list.substr(at, end - at);
        at = end + 2;
    }
    return out;
}

bool PathsOfCopiedFiles(const std::string& bytes, std::vector<std::string>& paths, bool& cut)
{
    // Without a line feed the whole input is the verb, and the missing list then makes the call
    // fail.
    const std::size_t end = bytes.find('\n');
    std::string verb = bytes.substr(0, end);
    if (!verb.empty() && verb.back() == '\r')
        verb.pop_back();
    if (verb != "copy" && verb != "cut")
        return false;
    std::vector<std::string> named = end == std::string::npos ? std::vector<std::string>() : PathsOfUriList(bytes.substr(end + 1));
    if (named.empty())
        return false;
    // The results are written only after the last check, so a failed call leaves the caller's
    // variables as they were.
    paths = std::move(named);
    cut = verb == "cut";
    return true;
}

}  // namespace ui
