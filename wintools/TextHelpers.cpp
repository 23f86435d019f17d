/*
 * Measures and wraps text, converts between paths and URLs, loads text files, tidies string lists,
 * and handles file names and folder copies. The functions are largely independent; the longest
 * chain is WordWrapString, which asks MapWidthToCharPos how much of a line fits, which in turn
 * measures through a CFitter. Text is treated as UTF-8 there: CFitter counts characters, while
 * lengths passed in and out are bytes. The table of e-mail field names is the state kept between
 * calls, filled on the first valid request.
 */
#include "wintools/TextHelpers.h"

#include "platform/logbook/logbook.h"
#include "platform/ui/shell.h"
#include "platform/wintypes/hexdigit.h"
#include "platform/wintypes/unicode.h"
#include "platform/xdg/xdgdirs.h"
#include "plaintools/FileSystem.h"
#include "plaintools/NativePath.h"
#include "platform/fsutil/fsutil.h"
#include "plaintools/StringResources.h"
#include "plaintools/StringUtils.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr DWORD kUrlBuffer = 2084;

// The text's characters as byte offsets (one more at the end).
std::vector<std::size_t> CharacterStarts(std::string_view text)
{
    // For "aé" the offsets are 0, 1 and 3. The extra one lets the end of any character be read as
    // the start of the next, without a special case for the last.
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < text.size();) {
        starts.push_back(pos);
        DecodeUtf8(text, pos);
    }
    starts.push_back(text.size());
    return starts;
}

// Answers measuring questions by character index over a UTF-8 text. It keeps a view of the text
// and a pointer to the tab stops, so both must outlive it. Indices are not checked: characters run
// from 0 to Count() - 1, and Bytes also takes Count().
class CFitter {
public:
    CFitter(HDC dc, std::string_view text, const std::vector<int>* tabStops, int average)
        : m_hDC(dc), m_text(text), m_starts(CharacterStarts(text)), m_pTabs(tabStops), m_nAverage(average)
    {
    }

    int Count() const { return static_cast<int>(m_starts.size()) - 1; }
    char32_t At(int i) const
    {
        std::size_t pos = m_starts[static_cast<std::size_t>(i)];
        return DecodeUtf8(m_text, pos);
    }
    std::size_t Bytes(int characters) const { return m_starts[static_cast<std::size_t>(characters)]; }

    // The extent of the characters first to last.
    int Extent(int first, int last) const
    {
        const std::size_t from = m_starts[static_cast<std::size_t>(first)];
        const std::size_t to = m_starts[static_cast<std::size_t>(last) + 1];
        // A count of 0 with a null array makes the call use its default tab stops, eight average
        // characters apart.
        const int tabCount = m_pTabs ? static_cast<int>(m_pTabs->size()) : 0;
        const DWORD extent = GetTabbedTextExtentA(m_hDC, m_text.data() + from, static_cast<int>(to - from), tabCount,
                                                  tabCount ? m_pTabs->data() : nullptr);
        // The call packs the width into the low word and the height into the high word.
        return static_cast<int>(extent & 0xFFFF);
    }

    int SingleWidth(int i) const
    {
        const char32_t c = At(i);
        // A tab has no useful glyph width, so the first tab stop stands in, or the default spacing
        // of eight average characters.
        if (c == U'\t')
            return m_pTabs && !m_pTabs->empty() ? (*m_pTabs)[0] : 8 * m_nAverage;
        int width = 0;
        GetCharWidth32A(m_hDC, static_cast<UINT>(c), static_cast<UINT>(c), &width);
        return width;
    }

    // A word end is the last character before a blank; in "ab cd" that is index 1 only. The text's
    // final character never counts, as nothing follows it.
    bool IsWordEnd(int i) const { return i + 1 < Count() && At(i) != U' ' && At(i + 1) == U' '; }

    // The word end strictly between the bounds nearest to the guess in the
    // preferred direction, else the other way; -1 when there is none.
    int WordEndNear(int guess, bool forward, int low, int high) const
    {
        // In "ab cd ef" the word ends are 1 and 4. With guess 3, low 1 and high 8, the upward
        // search finds 4; the downward one stops above 1 with nothing, and the search then turns
        // round and finds 4 as well.
        auto search = [&](bool up) {
            if (up) {
                for (int i = std::max(guess, low + 1); i < high; ++i)
                    if (IsWordEnd(i))
                        return i;
            } else {
                for (int i = std::min(guess, high - 1); i > low; --i)
                    if (IsWordEnd(i))
                        return i;
            }
            return -1;
        };
        int found = search(forward);
        return found >= 0 ? found : search(!forward);
    }

private:
    HDC m_hDC;
    std::string_view m_text;
    std::vector<std::size_t> m_starts;
    const std::vector<int>* m_pTabs;
    int m_nAverage;
};

bool IsUrlSafe(unsigned char c)
{
    // strchr also finds the terminating zero, so a zero byte is excluded separately. The limit of
    // 128 keeps out bytes that some locales class as letters. The percent sign passes unchanged.
    return std::isalnum(c) && c < 128 ? true : std::strchr("~!.*-:()'/\\%", c) != nullptr && c != 0;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal reads as many bytes from b as a has. Case is
    // folded byte by byte, so characters of several bytes are not folded as a whole.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Indexed by field number, so its order must follow the numbering of the fields.
constexpr bool kEMailFieldVisible[EMF_Last] = {true, true, true, false, false, false, true, true, false, false};
std::string g_eMailFieldNames[EMF_Last];
bool g_bEMailFieldNamesLoaded = false;

bool CopyOneFile(const std::string& from, const std::string& to)
{
    return fsutil::CopyFile(from, to, fsutil::SaveOptions {0644}) == 0;
}

bool IsFileOfType(const std::string& path, fsutil::FileType type)
{
    fsutil::FileStatus status;
    return fsutil::GetFileSystem().GetStatus(path, true, &status) == 0 && status.type == type;
}

}  // namespace

// Returns how many bytes from the start of the text fit into the width. It guesses a character
// from the average width, measures up to it and corrects the guess by the remaining difference.
// fitLast is the last character known to fit and tooLong the first known not to; each new guess
// must lie strictly between them, which makes the loop end. With a spaces mode other than
// AnyCharacter, guesses are moved to word ends.
int MapWidthToCharPos(CDC* dc, int width, const char* text, int length, const std::vector<int>* tabStops,
                      int* widthOut, TSpacesConsideration spaces, int aveCharWidth)
{
    if (widthOut)
        *widthOut = 0;
    if (!text || length == 0)
        return 0;
    const std::string_view view(text, length < 0 ? std::strlen(text) : static_cast<std::size_t>(length));
    HDC attrib = dc ? dc->m_hAttribDC : nullptr;
    int average = aveCharWidth;
    if (average < 1) {
        TEXTMETRICA metrics;
        GetTextMetricsA(attrib, &metrics);
        // At least 1, because the guesses below divide by it.
        average = std::max<int>(1, metrics.tmAveCharWidth);
    }
    CFitter fit(attrib, view, tabStops, average);
    const int count = fit.Count();
    if (count == 0)
        return 0;
    const int last = count - 1;

    int fitLast = 0, fitExtent = 0;
    bool fitKnown = false;
    int tooLong = count;   // one past the end until a prefix is known to be too long
    bool byWords = spaces != AnyCharacter;

    // With width 100 and average 7 this gives 100 / 7 - 1 = 13, the index of the fourteenth
    // character, held within the text.
    int guess = std::clamp(width / average - 1, 0, last);
    if (byWords && !fit.IsWordEnd(guess)) {
        int next = guess;
        // Without a word end ahead, the guess becomes the last character, so the whole text is
        // tried.
        while (next < last && !fit.IsWordEnd(next))
            ++next;
        guess = next;
    }
    bool stopped = false;
    for (;;) {
        int extent;
        if (fitLast == 0 || guess <= fitLast) {
            extent = fit.Extent(0, guess);
        } else {
            // Beyond a known fit only the new part is measured. The joint is what the pair at the
            // seam gains or loses by standing together: two characters of 10 each that measure 18
            // as a pair give -2.
            const int joint = fit.Extent(fitLast, fitLast + 1) - fit.SingleWidth(fitLast) - fit.SingleWidth(fitLast + 1);
            extent = fitExtent + fit.Extent(fitLast + 1, guess) + joint;
        }
        if (extent == width) {
            fitLast = guess;
            fitExtent = extent;
            fitKnown = true;
            break;
        }
        int next;
        bool forward;
        if (extent < width) {
            // fitLast is 0 both before anything fits and when only the first character does;
            // fitKnown tells the two apart.
            if (guess > fitLast || !fitKnown) {
                fitLast = guess;
                fitExtent = extent;
            }
            fitKnown = true;
            // With width 100, extent 72 and average 7 the guess moves 28 / 7 = 4 characters on.
            // The minimum of 1 keeps it moving when less than one average character is left, and
            // the next line holds it below the known limit.
            next = std::min(guess + std::max(1, (width - extent) / average), last);
            next = std::min(next, tooLong - 1);
            forward = true;
        } else {
            tooLong = std::min(tooLong, guess);
            // With extent 121 the guess goes back 21 / 7 = 3 characters, but never to or below
            // what already fits.
            next = std::max(guess - std::max(1, (extent - width) / average), fitLast + 1);
            forward = false;
        }
        if (byWords && next > fitLast && next < tooLong) {
            const int word = fit.WordEndNear(next, forward, fitLast, tooLong);
            if (word >= 0) {
                next = word;
            } else if (spaces == OnlyOnSpaces || fitLast > 0) {
                // No word end is left between the bounds, so the words found so far stand, or
                // nothing does under OnlyOnSpaces.
                stopped = true;
                break;
            } else {
                // Not even the first word fits and the mode allows a cut inside it, so the search
                // goes on by single characters.
                byWords = false;
            }
        }
        if (next <= fitLast || next >= tooLong)
            break;
        guess = next;
    }

    if (stopped && spaces == OnlyOnSpaces && !fitKnown)
        return 0;
    // The first character may never have been measured alone, so it is measured here before it is
    // accepted. Under OnlyOnSpaces a single character counts only if it is a word end or the whole
    // text.
    if (fitLast == 0) {
        const int first = fit.Extent(0, 0);
        if (first > width)
            return 0;
        if (spaces == OnlyOnSpaces && count > 1 && !fit.IsWordEnd(0))
            return 0;
        if (widthOut)
            *widthOut = first;
        return static_cast<int>(fit.Bytes(1));
    }
    if (widthOut)
        *widthOut = fitExtent;
    return static_cast<int>(fit.Bytes(fitLast + 1));
}

// Breaks the text into lines with '\r' and returns their number. An empty paragraph counts as a
// line, so empty text gives 1 and "a\r" gives 2 when "a" fits.
int WordWrapString(std::string& text, int width, CDC* dc, const std::vector<int>* tabStops)
{
    if (!(text.size() < 16000))
        _brassert_("S.GetLength() < 16000", __FILE__, __LINE__);
    ReplaceString(text, "\n", "", 0, 1);
    std::string out;
    int lines = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find('\r', start), text.size());
        std::string_view rest(text.data() + start, end - start);
        if (rest.empty())
            ++lines;
        while (!rest.empty()) {
            const int fits = MapWidthToCharPos(dc, width, rest.data(), static_cast<int>(rest.size()), tabStops,
                                               nullptr, AnyCharacter, 0);
            if (static_cast<std::size_t>(fits) >= rest.size()) {
                out.append(rest);
                ++lines;
                break;
            }
            std::size_t cut = 0;
            // The search starts at the first byte that does not fit, so a blank there may hang
            // over the edge: for "hello world" with 5 bytes fitting, the blank at 5 gives a cut of
            // 6 and the line "hello ". A blank at position 0 is ignored.
            const std::size_t space = rest.rfind(' ', static_cast<std::size_t>(fits));
            if (space != std::string_view::npos && space > 0)
                cut = space + 1;
            else if (fits > 0)
                cut = static_cast<std::size_t>(fits);
            else {
                // Nothing fits, yet one whole character is taken; otherwise the loop would not
                // advance, and a cut by bytes could split a UTF-8 sequence.
                std::size_t pos = 0;
                DecodeUtf8(rest, pos);
                cut = pos;
            }
            out.append(rest.substr(0, cut));
            ++lines;
            if (cut >= rest.size())
                break;   // the paragraph's last line: its own end follows
            out += '\r';
            rest.remove_prefix(cut);
        }
        if (end >= text.size())
            break;
        out += '\r';
        start = end + 1;
    }
    text = std::move(out);
    return lines;
}

std::string Path2Url(const std::string& path)
{
    char buffer[kUrlBuffer] = {};
    DWORD size = kUrlBuffer;
    const HRESULT hr = UrlCreateFromPathA(path.c_str(), buffer, &size, 0);
    if (!SUCCEEDED(hr)) {
        _brassert_("SUCCEEDED(hRes)", __FILE__, __LINE__);
        return {};
    }
    // Canonizing is asked to decode escapes, after which the loop encodes the bytes that IsUrlSafe
    // refuses; a blank, 0x20, becomes "%20".
    const std::string canonical = UlrCanonize(buffer);
    std::string out;
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : canonical) {
        if (IsUrlSafe(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string Url2Path(const std::string& url)
{
    char buffer[kUrlBuffer] = {};
    DWORD size = kUrlBuffer;
    if (!SUCCEEDED(PathCreateFromUrlA(url.c_str(), buffer, &size, 0)))
        return {};
    return UrlDecode(buffer);
}

// Lenient by design of its branches: "a%4" gives "a4", and a % followed by two characters that are
// not both hex digits gives one zero byte. A plus sign stays a plus sign.
std::string UrlDecode(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (text.size() - i - 1 < 2)
            continue;   // too short: the percent sign is dropped
        const int high = HexDigitValue(text[i + 1]), low = HexDigitValue(text[i + 2]);
        out += high < 0 || low < 0 ? '\0' : static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::string UlrCanonize(const std::string& url)
{
    // An escaped byte takes three characters, hence the factor; the result is then cut at its
    // first zero byte.
    std::string buffer(url.size() * 3 + 1024, '\0');
    DWORD size = static_cast<DWORD>(buffer.size());
    if (!InternetCanonicalizeUrlA(url.c_str(), buffer.data(), &size, ICU_DECODE))
        return {};
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

// Returns the file's length in bytes, which differs from the text's size after decoding. 0 stands
// for a file that is missing, empty, longer than 0x7FFFFFFF bytes or failed while reading, and the
// text is then empty.
DWORD LoadFileToString(std::string& text, const char* path, bool decodeUnicode)
{
    text.clear();
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
        return 0;
    try {
        const ULONGLONG length = file.GetLength();
        if (length == 0 || length > 0x7FFFFFFF)
            return 0;
        std::string bytes(static_cast<std::size_t>(length), '\0');
        const UINT got = file.Read(bytes.data(), static_cast<UINT>(length));
        if (!(got == length))
            _brassert_("dwRead == dwFileLength", __FILE__, __LINE__);
        bytes.resize(got);
        const bool utf16 = decodeUnicode && bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                           static_cast<unsigned char>(bytes[1]) == 0xFE;
        if (utf16) {
            std::u16string units;
            // Starts after the two-byte mark and joins the low byte with the high one, so 41 00
            // becomes 'A'. An odd byte at the end is ignored.
            for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
                units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                      static_cast<unsigned char>(bytes[i + 1]) << 8));
            text = Utf16ToUtf8(units);
        } else {
            text = std::move(bytes);
        }
        return static_cast<DWORD>(length);
    } catch (const CFileException&) {
        text.clear();
        return 0;
    }
}

void WriteStringToAnsiFile(CFile& file, const std::string& text)
{
    if (!text.empty())
        file.Write(text.data(), static_cast<UINT>(text.size()));
}

void AddTabsAtTheBeginningOfLines(std::string& text, int count)
{
    if (count < 1)
        return;
    const std::string tabs(static_cast<std::size_t>(count), '\t');
    std::string out = tabs;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '\r') {
            // A "\r\n" pair is copied whole so the tabs land after it; a lone '\n' starts no new
            // line. With count 1, "a\r\nb" becomes "\ta\r\n\tb".
            if (i + 1 < text.size() && text[i + 1] == '\n')
                out += text[++i];
            out += tabs;
        }
    }
    text = std::move(out);
}

std::string ReplaceTabsWithSpaces(const std::string& text)
{
    std::string out = text;
    std::replace(out.begin(), out.end(), '\t', ' ');
    return out;
}

void RemoveDuplicateStrings(CStringList& list)
{
    std::vector<std::string> kept;
    for (auto it = list.begin(); it != list.end();) {
        // The first spelling met is kept and the order stays: "Ab", "x", "AB" leaves "Ab", "x".
        // Each string is compared with all those kept, so the cost grows with the square of the
        // list.
        const bool seen = std::any_of(kept.begin(), kept.end(), [&](const std::string& k) { return EqualNoCase(k, *it); });
        if (seen) {
            it = list.erase(it);
        } else {
            kept.push_back(*it);
            ++it;
        }
    }
}

void BubbleSort(CStringList& list, bool ascending)
{
    const std::size_t count = list.size();
    for (std::size_t pass = 0; pass + 1 < count; ++pass) {
        bool swapped = false;
        auto it = list.begin();
        // Each pass carries one more string to its final place at the end, so the range shrinks.
        // Equal strings are not swapped and keep their order; strcmp compares bytes, so "B" sorts
        // before "a".
        for (std::size_t i = 0; i + 1 < count - pass; ++i) {
            auto next = std::next(it);
            const int order = std::strcmp(it->c_str(), next->c_str());
            if (ascending ? order > 0 : order < 0) {
                std::swap(*it, *next);
                swapped = true;
            }
            it = next;
        }
        if (!swapped)
            break;
    }
}

int GetStringDiskSizeEstimate(const std::string& text) { return static_cast<int>(text.size()) + 4; }

std::string GetEMailFieldName(int field)
{
    if (!(field >= 0 && field < EMF_Last)) {
        _brassert_("idx >= 0 && idx < EMF_Last", __FILE__, __LINE__);
        return {};
    }
    // All names are loaded together on the first valid request and reused afterwards, so a later
    // change of language resources would not show.
    if (!g_bEMailFieldNamesLoaded) {
        for (int i = 0; i < EMF_Last; ++i)
            g_eMailFieldNames[i] = LoadStringA(kEMailFieldNameIds[i]);
        g_bEMailFieldNamesLoaded = true;
    }
    return g_eMailFieldNames[field];
}

bool IsEMailFieldNameVisibleByDefault(int field)
{
    if (!(field >= 0 && field < EMF_Last)) {
        _brassert_("idx >= 0 && idx < EMF_Last", __FILE__, __LINE__);
        return false;
    }
    return kEMailFieldVisible[field];
}

// Judges by the extension alone, in any case; the content is not read.
bool IsImageFile(const std::string& path)
{
    std::string ext = FileSystem::ExtractExtension(path);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    static const char* const kImages[] = {"JPG", "PNG", "GIF", "BMP", "WMF", "EMF", "JPEG", "JPE"};
    return std::any_of(std::begin(kImages), std::end(kImages), [&](const char* e) { return ext == e; });
}

void GetUniqueTempFileName(std::string& name)
{
    // An exception from the folder lookup passes to the caller, unlike in
    // CTempList::GetUniqueFileName, which turns it into a CQBXException.
    std::string folder = xdg::GetPrivateTempFolder();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    name = folder + FileSystem::ExtractFile(name);
    if (FileSystem::FileExists(name.c_str())) {
        const int ok = GenerateAlternateName(name);
        if (!ok)
            _brassert_("bOk", __FILE__, __LINE__);
    }
    if (!name.empty() && FileSystem::FileExists(name.c_str()))
        _brassert_("!FileExists (FileName)", __FILE__, __LINE__);
}

bool MFCFileSystem::CopyDirectory(const std::string& sourceFolder, const std::string& targetFolder)
{
    std::string source, target;
    if (!fsutil::ToNativePath(sourceFolder, source) || !fsutil::ToNativePath(targetFolder, target))
        return false;
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    // An existing target is accepted, but the name may belong to something other than a folder, so
    // its type is checked next.
    if (const int error = fs.MakeFolder(target, 0700); error != 0 && error != EEXIST)
        return false;
    if (!IsFileOfType(target, fsutil::FileType::Folder))
        return false;
    if (source.back() != '/')
        source += '/';
    // A target named without its slash still takes the files inside it.
    if (target.back() != '/')
        target += '/';
    std::vector<std::string> names;
    if (fs.ListFolder(source, &names) != 0)
        return false;
    // Only regular files directly in the source are copied; subfolders are skipped. The first
    // failed copy ends the work, and files already copied stay in the target.
    for (const std::string& name : names) {
        if (IsFileOfType(source + name, fsutil::FileType::Regular) && !CopyOneFile(source + name, target + name))
            return false;
    }
    return true;
}
