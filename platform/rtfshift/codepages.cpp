/*
 * Turns bytes of a Windows code page into UTF-8 and single code points back into page bytes.
 * Decoding tries UTF-8 and the symbol page first, then the built-in single-byte tables, then
 * iconv, and falls back to Windows-1252. Encoding uses a reversed table for single-byte pages and
 * iconv for the double-byte ones. The precomputed index and the reversed tables are shared by all
 * threads, while iconv descriptors belong to one thread and are reset before each conversion
 * because they carry state.
 */
#include "platform/rtfshift/codepages.h"

#include "platform/rtfshift/codepages_p.h"
#include "platform/wintypes/unicode.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace rtf_shift {

namespace {

// The UTF-8 form of each upper byte of a single-byte page.
struct SUtf8Char {
    // Three bytes are enough: table entries are 16-bit, and UTF-8 needs four bytes only above
    // U+FFFF.
    char aBytes[3];
    std::uint8_t nLength;
};

// Made once for every page: a text is decoded a short piece at a time,
// and the pages' numbers lie far apart in their tables.
struct SSingleByteIndex {
    // Position i here, in vUpper and in g_aSingleBytePages means the same page, so an index found
    // in one is valid in the others.
    std::vector<int> vCodePages;
    std::vector<std::array<SUtf8Char, 128>> vUpper;

    SSingleByteIndex() : vCodePages(detail::g_nSingleBytePages), vUpper(detail::g_nSingleBytePages)
    {
        for (std::size_t i = 0; i < detail::g_nSingleBytePages; ++i) {
            vCodePages[i] = detail::g_aSingleBytePages[i].nCodePage;
            for (std::size_t b = 0; b < 128; ++b) {
                std::string utf8;
                // Unassigned bytes hold U+FFFD in the table, so they become the replacement
                // character here and decoding needs no test for them.
                AppendUtf8(utf8, detail::g_aSingleBytePages[i].aUpper[b]);
                SUtf8Char& c = vUpper[i][b];
                c.nLength = static_cast<std::uint8_t>(utf8.size());
                std::copy(utf8.begin(), utf8.end(), c.aBytes);
            }
        }
    }
};

const SSingleByteIndex& SingleByteIndex()
{
    // A function-local static is constructed once even when several threads arrive together, and
    // it is read-only afterwards, so readers take no lock.
    static const SSingleByteIndex s_index;
    return s_index;
}

// The page's position in the tables, or -1.
int FindSingleBytePageIndex(const SSingleByteIndex& index, int codePage)
{
    for (std::size_t i = 0; i < index.vCodePages.size(); ++i)
        if (index.vCodePages[i] == codePage)
            return static_cast<int>(i);
    return -1;
}

// The result points into the static tables, so it stays valid and is not to be freed; null means
// that the page has no table.
const detail::SSingleBytePage* FindSingleBytePage(int codePage)
{
    int i = FindSingleBytePageIndex(SingleByteIndex(), codePage);
    return i < 0 ? nullptr : &detail::g_aSingleBytePages[i];
}

// The length of the run of ASCII bytes at the start, eight bytes at a time.
std::size_t AsciiPrefix(std::string_view bytes)
{
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        // memcpy reads the word without needing aligned input.
        std::memcpy(&word, bytes.data() + i, 8);
        // The mask tests the top bit of eight bytes at once, in any byte order. A hit tells only
        // that one of them is not ASCII; the byte loop below finds which. It also handles the last
        // bytes: with ten ASCII bytes and then 0xE9, one word is taken, and the loop stops at 10.
        if (word & 0x8080808080808080ULL)
            break;
    }
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    return i;
}

// glibc's name of a Windows code page that has no built-in table.
std::string IconvName(int codePage)
{
    switch (codePage) {
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1361: return "JOHAB";
    case 20127: return "ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 51932: return "EUC-JP";
    case 51936: return "EUC-CN";
    case 51949: return "EUC-KR";
    case 54936: return "GB18030";
    case 65001: return "UTF-8";
    default: break;
    }
    // The ISO pages are numbered in the order of their parts: 28591 gives ISO-8859-1 and 28605
    // gives ISO-8859-15.
    if (codePage >= 28591 && codePage <= 28606)
        return "ISO-8859-" + std::to_string(codePage - 28590);
    return "CP" + std::to_string(codePage);
}

// One iconv descriptor per code page and thread (a descriptor keeps state,
// so threads may not share one).
class CIconvCache {
public:
    ~CIconvCache()
    {
        // Failed opens are stored as well, and they must not be passed to iconv_close.
        for (auto& [page, cd] : m_mapDecoders)
            if (cd != reinterpret_cast<iconv_t>(-1))
                iconv_close(cd);
    }
    // A page's decoder (to UTF-8) or encoder (from UTF-8); (iconv_t)-1 when
    // glibc does not know the page.
    iconv_t Get(int codePage, bool bDecode)
    {
        // One map serves both directions: 932 is the decoder and -932 the encoder. This needs
        // positive page numbers.
        int key = bDecode ? codePage : -codePage;
        auto it = m_mapDecoders.find(key);
        if (it != m_mapDecoders.end())
            return it->second;
        std::string name = IconvName(codePage);
        iconv_t cd = bDecode ? iconv_open("UTF-8", name.c_str()) : iconv_open(name.c_str(), "UTF-8");
        // A failure is remembered too, so an unknown page costs one iconv_open per thread and
        // direction rather than one per call.
        m_mapDecoders.emplace(key, cd);
        return cd;
    }

private:
    std::map<int, iconv_t> m_mapDecoders;   // key: page, negated for encoders
};

iconv_t GetIconv(int codePage, bool bDecode)
{
    // The cache owns the descriptors and closes them when the thread ends; callers must neither
    // close them nor hand them to another thread.
    thread_local CIconvCache cache;
    return cache.Get(codePage, bDecode);
}

iconv_t GetDecoder(int codePage)
{
    return GetIconv(codePage, true);
}

// Returns false only when there is no descriptor, before anything is appended to out, so the
// caller can still decode the same bytes another way. Bad input does not make it fail.
bool DecodeWithIconv(int codePage, std::string_view bytes, std::string& out)
{
    iconv_t cd = GetDecoder(codePage);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // The descriptor is reused, so this drops any state that an earlier text left in it.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof(buffer);
        std::size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        // iconv may have converted a part before it stopped, so the output is taken before the
        // result is examined.
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (rc == static_cast<std::size_t>(-1)) {
            // The buffer is merely full: in and inLeft have already moved on, and the next round
            // continues with an empty buffer.
            if (errno == E2BIG)
                continue;
            // A byte that starts no character, or a character cut short at
            // the end: one replacement, and go on after that byte.
            AppendUtf8(out, 0xFFFD);
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return true;
}

// The reverse of a single-byte table, made on first use.
const std::unordered_map<char32_t, unsigned char>& ReverseTable(const detail::SSingleBytePage& page)
{
    static std::mutex s_mutex;
    static std::map<int, std::unique_ptr<std::unordered_map<char32_t, unsigned char>>> s_mapTables;
    // The lock covers both the lookup and the building. The returned reference outlives it because
    // tables are neither changed nor removed once built.
    std::lock_guard<std::mutex> lock(s_mutex);
    auto& slot = s_mapTables[page.nCodePage];
    if (!slot) {
        slot = std::make_unique<std::unordered_map<char32_t, unsigned char>>();
        // Goes downwards so that, where two bytes stand for the same character, the lower byte is
        // written last and wins. Unassigned entries are left out, so U+FFFD is never encoded as
        // one of them.
        for (int i = 127; i >= 0; --i)
            if (page.aUpper[i] != 0xFFFD)
                (*slot)[page.aUpper[i]] = static_cast<unsigned char>(0x80 + i);
    }
    return *slot;
}

}  // namespace

// Charsets 77 to 89 lead to the Macintosh pages numbered from 10000, except 82, which has no
// entry. A result of 0 is no page to decode with; the caller has to choose one.
int CodePageOfCharset(int charset)
{
    switch (charset) {
    case 2: return kSymbolCodePage;
    case 77: return 10000;
    case 78: return 10001;
    case 79: return 10003;
    case 80: return 10008;
    case 81: return 10002;
    case 83: return 10005;
    case 84: return 10004;
    case 85: return 10006;
    case 86: return 10081;
    case 87: return 10021;
    case 88: return 10029;
    case 89: return 10007;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

bool IsDoubleByteCodePage(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

bool IsLeadByte(int codePage, unsigned char byte)
{
    switch (codePage) {
    // The gap from 0xA0 to 0xDF is deliberate: in this page 0xA1 to 0xDF are one-byte katakana,
    // and taking them as lead bytes would swallow the next character.
    case 932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950: return byte >= 0x81 && byte <= 0xFE;
    case 1361: return (byte >= 0x84 && byte <= 0xD3) || (byte >= 0xD8 && byte <= 0xDE) || (byte >= 0xE0 && byte <= 0xF9);
    default: return false;
    }
}

bool IsKnownCodePage(int codePage)
{
    if (codePage == kSymbolCodePage || FindSingleBytePage(codePage))
        return true;
    // Asking opens the decoder and leaves it in this thread's cache, so a later decode finds it
    // ready. Zero and negative numbers never reach iconv, nor the cache, where a negative key
    // means an encoder.
    return codePage > 0 && GetDecoder(codePage) != reinterpret_cast<iconv_t>(-1);
}

void DecodeCodePage(int codePage, std::string_view bytes, std::string& out)
{
    if (codePage == 65001) {
        std::size_t pos = 0;
        while (pos < bytes.size()) {
            std::size_t ascii = AsciiPrefix(bytes.substr(pos));
            out.append(bytes.substr(pos, ascii));
            pos += ascii;
            // DecodeUtf8 moves pos past what it read, and the loop relies on that to advance.
            if (pos < bytes.size())
                AppendUtf8(out, DecodeUtf8(bytes, pos));
        }
        return;
    }
    if (codePage == kSymbolCodePage) {
        // ASCII stays itself, so that text reads the same whether or not
        // its font is known to be a symbol font when it is read.
        for (unsigned char b : bytes)
            AppendUtf8(out, b < 0x80 ? char32_t(b) : char32_t(0xF000 + b));
        return;
    }
    const SSingleByteIndex& index = SingleByteIndex();
    int page = FindSingleBytePageIndex(index, codePage);
    // The tables come first; iconv is tried only for a page without one.
    if (page < 0 && codePage > 0 && DecodeWithIconv(codePage, bytes, out))
        return;
    // The default page has to be among the built-in tables, since its index is used below without
    // a test.
    if (page < 0)
        page = FindSingleBytePageIndex(index, kDefaultCodePage);
    const SUtf8Char* upper = index.vUpper[static_cast<std::size_t>(page)].data();
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t ascii = AsciiPrefix(bytes.substr(pos));
        out.append(bytes.substr(pos, ascii));
        pos += ascii;
        for (; pos < bytes.size() && static_cast<unsigned char>(bytes[pos]) >= 0x80; ++pos) {
            // For example, 0xE9 in page 1252 takes entry 0x69 and appends the two bytes C3 A9.
            const SUtf8Char& c = upper[static_cast<unsigned char>(bytes[pos]) - 0x80];
            out.append(c.aBytes, c.nLength);
        }
    }
}

std::string EncodeCodePoint(int codePage, char32_t codePoint)
{
    if (codePoint < 0x80)
        return std::string(1, static_cast<char>(codePoint));
    if (codePage == kSymbolCodePage) {
        // The reverse of the symbol decoding, but wider: U+F0B7 gives 0xB7, and U+F041 gives 0x41
        // although decoding leaves that byte as plain ASCII.
        if (codePoint >= 0xF020 && codePoint <= 0xF0FF)
            return std::string(1, static_cast<char>(codePoint - 0xF000));
        return {};
    }
    if (codePage == 65001) {
        std::string out;
        AppendUtf8(out, codePoint);
        return out;
    }
    const detail::SSingleBytePage* page = FindSingleBytePage(codePage);
    if (!page && IsDoubleByteCodePage(codePage)) {
        iconv_t cd = GetIconv(codePage, false);
        if (cd == reinterpret_cast<iconv_t>(-1))
            return {};
        std::string utf8;
        AppendUtf8(utf8, codePoint);
        char* in = utf8.data();
        std::size_t inLeft = utf8.size();
        char buffer[8];
        char* dst = buffer;
        std::size_t dstLeft = sizeof(buffer);
        // Clears what an earlier, possibly failed, conversion left in the cached descriptor.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // A character that the page lacks makes iconv fail, and the empty result tells the caller
        // so.
        if (iconv(cd, &in, &inLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1))
            return {};
        return std::string(buffer, static_cast<std::size_t>(dst - buffer));
    }
    if (!page)
        page = FindSingleBytePage(kDefaultCodePage);
    const auto& reverse = ReverseTable(*page);
    auto it = reverse.find(codePoint);
    if (it == reverse.end())
        return {};
    return std::string(1, static_cast<char>(it->second));
}

}  // namespace rtf_shift
