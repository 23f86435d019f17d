// The headless shell, the shell's calls, dropped file lists and "file:"
// addresses.
#include "platform/ui/shell.h"

#include "platform/ui/clipboard.h"
#include "platform/wintypes/codepage.h"
#include "platform/wintypes/hexdigit.h"
#include "platform/wintypes/unicode.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace {

// The shell set by SetShell. Null stands for the process-wide headless one, and the pointer is
// borrowed: nothing here deletes it.
ui::IShell* g_pShell = nullptr;

// A colon counts as a separator too, so "C:notes.txt" gives "notes.txt". A path that ends in a
// separator gives an empty string, which the callers take as having no name.
std::string LastPart(const std::string& path)
{
    std::size_t at = path.find_last_of("\\/:");
    return at == std::string::npos ? path : path.substr(at + 1);
}

// Cuts to at most max bytes without splitting a UTF-8 character.
std::size_t CutLength(const std::string& text, std::size_t max)
{
    if (text.size() <= max)
        return text.size();
    // text[n] is the first byte left out. While it is a continuation byte (10xxxxxx) the cut would
    // fall inside a character, so n steps back to that character's lead byte. For the bytes 61 C3
    // A9 and max 2, text[2] is A9, so n becomes 1 and only the "a" is kept.
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// *size is the buffer's capacity on entry. On success it becomes the length without the closing
// zero, on failure the size needed with it: "C:\x" asks for 5 but reports 4 once copied. The
// callers check the pointers first.
HRESULT CopyOut(const std::string& text, char* buffer, DWORD* size)
{
    if (*size < text.size() + 1) {
        *size = static_cast<DWORD>(text.size() + 1);
        return E_POINTER;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *size = static_cast<DWORD>(text.size());
    return S_OK;
}

// Decodes %XX escapes; a percent sign without two hexadecimal digits stays.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a "%4" at the end is copied as it stands.
        // Decoded output is not scanned again: "%2541" gives "%41", not "A".
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = HexDigitValue(text[i + 1]), lo = HexDigitValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

bool HasScheme(const std::string& text)
{
    std::size_t colon = text.find(':');
    // A scheme needs at least two characters before the colon, which keeps the drive letter of
    // "C:\x" from passing as one.
    if (colon == std::string::npos || colon < 2)
        return false;
    for (std::size_t i = 0; i < colon; ++i) {
        char c = text[i];
        if (!(std::isalpha(static_cast<unsigned char>(c)) || (i > 0 && (std::isdigit(static_cast<unsigned char>(c)) ||
                                                                         c == '+' || c == '-' || c == '.'))))
            return false;
    }
    return true;
}

std::string EscapePath(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char ch : path) {
        // Plain char may be signed. Without the cast, bytes from 0x80 up could compare as negative
        // and index hex out of its range.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            out.push_back('/');
        } else if (c <= 0x20 || c >= 0x7F || c == '%' || c == '#') {
            // Each byte is escaped on its own, so a two-byte UTF-8 character C3 A9 becomes
            // "%C3%A9". Escaping '%' itself is what lets Unescape give back the same path.
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// Resolves "." and ".." segments of a path that begins with '/'.
std::string RemoveDotSegments(const std::string& path)
{
    // The segments act as a stack: a name is pushed, ".." pops one and is ignored when none is
    // left, so "/../x" gives "/x". For "/a/./b/../c/" the stack ends as a, c; the empty piece
    // behind the last '/' is not pushed, and the trailing flag puts that slash back, giving
    // "/a/c/".
    std::vector<std::string> segments;
    std::size_t start = 1;
    const bool trailing = path.size() > 1 && path.back() == '/';
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string segment = path.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (segment != "." && !(segment.empty() && end == path.size())) {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& s : segments)
        out += "/" + s;
    if (out.empty() || (trailing && out.back() != '/'))
        out += "/";
    return out;
}

}  // namespace

namespace ui {

HICON CHeadlessShell::GetFileIcon(const std::string&, bool, bool, int) { return nullptr; }

std::string CHeadlessShell::GetDisplayName(const std::string& path) { return LastPart(path); }

HICON CHeadlessShell::GetShortcutArrowIcon() { return nullptr; }

bool CHeadlessShell::NotifyIcon(DWORD message, const NOTIFYICONDATAA& data)
{
    // Held over the lookup and the change together, so two threads adding the same icon cannot
    // both find it absent.
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto key = std::make_pair(data.hWnd, data.uID);
    auto found = m_icons.find(key);
    switch (message) {
    case NIM_ADD:
        if (found != m_icons.end())
            return false;
        m_icons[key] = data;
        return true;
    case NIM_MODIFY:
        if (found == m_icons.end())
            return false;
        found->second = data;
        return true;
    case NIM_DELETE:
        if (found == m_icons.end())
            return false;
        m_icons.erase(found);
        return true;
    default:
        return false;
    }
}

std::map<std::pair<HWND, UINT>, NOTIFYICONDATAA> CHeadlessShell::GetNotifyIcons() const
{
    // The caller gets a copy made under the lock and can walk it while other threads change the
    // icons.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_icons;
}

CHeadlessShell& GetHeadlessShell()
{
    // Made on the first call and never deleted, so it can still be used while static objects are
    // destroyed at exit.
    static auto* shell = new CHeadlessShell;
    return *shell;
}

IShell& GetShell() { return g_pShell ? *g_pShell : GetHeadlessShell(); }

void SetShell(IShell* shell) { g_pShell = shell; }

}  // namespace ui

// Returns 1 only when every part asked for by SHGFI_ICON and SHGFI_DISPLAYNAME was obtained. After
// a 0 one part may still have been filled in, so an icon can be present although the name was
// empty.
std::uintptr_t SHGetFileInfoA(const char* path, DWORD fileAttributes, SHFILEINFOA* info, UINT size, UINT flags)
{
    if (!path || !info || size < sizeof(SHFILEINFOA))
        return 0;
    bool complete = true;
    if (flags & SHGFI_ICON) {
        const bool typeOnly = (flags & SHGFI_USEFILEATTRIBUTES) != 0;
        std::string asked = path;
        // GetFileIcon takes no attributes and knows a folder by its closing separator, so one is
        // added here. For an empty path, npos equals size() - 1 after the wrap-around, and nothing
        // is added.
        if (typeOnly && (fileAttributes & FILE_ATTRIBUTE_DIRECTORY) && asked.find_last_of("\\/") != asked.size() - 1)
            asked += "/";
        const int side = GetSystemMetrics((flags & SHGFI_SMALLICON) ? SM_CXSMICON : SM_CXICON);
        info->hIcon = ui::GetShell().GetFileIcon(asked, typeOnly, (flags & SHGFI_LINKOVERLAY) != 0, side);
        if (!info->hIcon && !(flags & SHGFI_USEFILEATTRIBUTES))
            info->hIcon = StandInFileIcon(path);
        complete = complete && info->hIcon;
    }
    if (flags & SHGFI_DISPLAYNAME) {
        std::string name = ui::GetShell().GetDisplayName(path);
        // One byte is kept back for the closing zero. A name that had to be cut still counts as
        // obtained.
        std::size_t n = CutLength(name, sizeof info->szDisplayName - 1);
        std::memcpy(info->szDisplayName, name.data(), n);
        info->szDisplayName[n] = 0;
        complete = complete && !name.empty();
    }
    return complete ? 1 : 0;
}

BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data)
{
    if (!data)
        return FALSE;
    return ui::GetShell().NotifyIcon(message, *data) ? TRUE : FALSE;
}

short GetFileTitleA(const char* path, char* buffer, WORD size)
{
    if (!path || !*path)
        return -1;
    const std::string text = path;
    // The text is not empty here, so size() - 1 cannot wrap around.
    if (text.find_last_of("\\/:") == text.size() - 1)
        return -1;
    std::string title = ui::GetShell().GetDisplayName(text);
    if (title.empty())
        return -1;
    // A null buffer asks for the size as well. The answer is capped at 0x7FFF, the largest short,
    // because a larger one would turn negative and look like the -1 of a path without a title.
    if (!buffer || size < title.size() + 1)
        return static_cast<short>(title.size() + 1 > 0x7FFF ? 0x7FFF : title.size() + 1);
    std::memcpy(buffer, title.c_str(), title.size() + 1);
    return 0;
}

// Every call reads the whole list afresh and answers only if it is complete, so the count and each
// name come from the same checks.
UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size)
{
    const size_t blockSize = GlobalSize(drop);
    if (!drop || blockSize < 20)
        return 0;
    const BYTE* block = static_cast<const BYTE*>(GlobalLock(drop));
    if (!block)
        return 0;
    // Put together byte by byte, low byte first, so neither the block's alignment nor the
    // machine's byte order matters. The 20-byte minimum above covers the reads at 0 and 16.
    auto dword = [&](std::size_t at) {
        return static_cast<DWORD>(block[at]) | (static_cast<DWORD>(block[at + 1]) << 8) |
               (static_cast<DWORD>(block[at + 2]) << 16) | (static_cast<DWORD>(block[at + 3]) << 24);
    };
    const DWORD offset = dword(0);
    const bool wide = dword(16) != 0;
    std::vector<std::string> names;
    bool whole = false;
    // Names may not overlap the record or start beyond the block. An offset equal to the block's
    // size passes, but the loop then reads nothing and the list does not count as whole.
    if (offset >= 20 && offset <= blockSize) {
        std::size_t at = offset;
        const std::size_t unit = wide ? 2 : 1;
        // With the wide name "a" at offset 20 the bytes are 61 00, 00 00, 00 00: end stops at 22,
        // the name is stored, and at moves to 24. There the zero comes at once, end equals at, and
        // the list is whole.
        while (at + unit <= blockSize) {
            std::size_t end = at;
            bool terminated = false;
            while (end + unit <= blockSize) {
                if (block[end] == 0 && (!wide || block[end + 1] == 0)) {
                    terminated = true;
                    break;
                }
                end += unit;
            }
            // The name ran to the end of the block without a zero; whole stays false and the call
            // returns 0, even for the names read before it.
            if (!terminated)
                break;
            if (end == at) {
                whole = true;   // the closing zero
                break;
            }
            if (wide) {
                std::u16string units;
                for (std::size_t i = at; i < end; i += 2)
                    units.push_back(static_cast<char16_t>(block[i] | (block[i + 1] << 8)));
                names.push_back(Utf16ToUtf8(units));
            } else {
                names.push_back(StoredBytesToUtf8(std::string(reinterpret_cast<const char*>(block + at), end - at)));
            }
            at = end + unit;
        }
    }
    // The names are copies by now, so block is not needed any more. Every path after the lock
    // comes through here.
    GlobalUnlock(drop);
    if (!whole)
        return 0;
    if (index == 0xFFFFFFFF)
        return static_cast<UINT>(names.size());
    if (index >= names.size())
        return 0;
    const std::string& name = names[index];
    if (buffer && size > 0) {
        std::size_t n = CutLength(name, size - 1);
        std::memcpy(buffer, name.data(), n);
        buffer[n] = 0;
        return static_cast<UINT>(n);
    }
    return static_cast<UINT>(name.size());
}

std::vector<std::string> DragQueryFileNames(HDROP drop)
{
    std::vector<std::string> names;
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileA(drop, i, nullptr, 0);
        // One byte more than the length, for the zero that DragQueryFileA writes; without it the
        // last character would be cut. The resize drops the zero again.
        std::string name(length + 1, '\0');
        DragQueryFileA(drop, i, name.data(), length + 1);
        name.resize(length);
        names.push_back(name);
    }
    return names;
}

// The handle must not be used afterwards.
void DragFinish(HDROP drop)
{
    if (drop)
        GlobalFree(drop);
}

HGLOBAL CreateDropFilesBlock(const std::vector<std::string>& names)
{
    // Bytes left at zero are the drop point and the other flag. Byte 0 is the low byte of the
    // offset, 20, so the names follow the record directly.
    std::vector<BYTE> bytes(20, 0);
    bytes[0] = 20;
    bytes[16] = 1;   // wide
    for (const std::string& name : names) {
        for (char16_t u : Utf8ToUtf16(name)) {
            // Low byte first, as DragQueryFileA reads it: 0x20AC is stored as AC 20.
            bytes.push_back(static_cast<BYTE>(u));
            bytes.push_back(static_cast<BYTE>(u >> 8));
        }
        bytes.push_back(0);
        bytes.push_back(0);
    }
    // The closing zero of the list. An empty name would read as this end, so the names must not be
    // empty.
    bytes.push_back(0);
    bytes.push_back(0);
    HGLOBAL block = GlobalBlockOf(bytes.data(), bytes.size(), GMEM_MOVEABLE | GMEM_SHARE);
    return block;
}

HRESULT UrlCreateFromPathA(const char* path, char* url, DWORD* size, DWORD)
{
    if (!path || !url || !size)
        return E_POINTER;
    const std::string text = path;
    if (text.empty())
        return E_INVALIDARG;
    // An address is handed through unescaped; escaping it again would turn its "%20" into "%2520".
    if (HasScheme(text) && !(text.size() >= 2 && text[1] == ':')) {
        HRESULT hr = CopyOut(text, url, size);
        return SUCCEEDED(hr) ? S_FALSE : hr;
    }
    std::string out;
    if (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':')
        out = "file:///" + EscapePath(text);
    else if (text.size() >= 2 && (text[0] == '\\' || text[0] == '/') && text[0] == text[1])
        out = "file:" + EscapePath(text);   // "//server/share/..."
    else if (text[0] == '/' || text[0] == '\\')
        out = "file://" + EscapePath(text);
    else
        out = "file:" + EscapePath(text);
    return CopyOut(out, url, size);
}

HRESULT PathCreateFromUrlA(const char* url, char* path, DWORD* size, DWORD)
{
    if (!url || !path || !size)
        return E_POINTER;
    std::string text = url;
    if (text.size() < 5 || (text.compare(0, 5, "file:") != 0 && text.compare(0, 5, "FILE:") != 0))
        return E_INVALIDARG;
    std::string rest = text.substr(5);
    std::string out;
    if (rest.compare(0, 2, "//") == 0) {
        rest = rest.substr(2);
        // Without a slash the whole rest is the host and the tail is empty.
        std::size_t slash = rest.find('/');
        std::string host = rest.substr(0, slash);
        std::string tail = slash == std::string::npos ? std::string() : rest.substr(slash);
        if (host == "localhost" || host == "LOCALHOST")
            host.clear();
        if (!host.empty()) {
            // The tail brings its own leading slash, which the loop turns into the backslash
            // behind the host. Only the tail is decoded.
            out = "\\\\" + host + Unescape(tail);
            for (char& c : out)
                if (c == '/')
                    c = '\\';
            return CopyOut(out, path, size);
        }
        rest = tail;
    }
    // Decoded before the drive test, so "/C%3A/x" is seen as a drive path too.
    rest = Unescape(rest);
    // "/C:/x" or "/C|/x": a drive path.
    if (rest.size() >= 3 && rest[0] == '/' && std::isalpha(static_cast<unsigned char>(rest[1])) &&
        (rest[2] == ':' || rest[2] == '|')) {
        // "/C|/x" loses its first slash, then the bar becomes a colon and the slashes turn, giving
        // "C:\x".
        out = rest.substr(1);
        out[1] = ':';
        for (char& c : out)
            if (c == '/')
                c = '\\';
    } else {
        out = rest;
    }
    if (out.empty())
        return E_INVALIDARG;
    return CopyOut(out, path, size);
}

BOOL InternetCanonicalizeUrlA(const char* url, char* buffer, DWORD* size, DWORD flags)
{
    if (!url || !*url || !buffer || !size)
        return FALSE;
    // Working on a copy lets url and buffer be the same memory.
    std::string text = url;
    // The path begins behind "scheme://host" (or behind "scheme:").
    std::size_t pathAt = std::string::npos;
    std::size_t colon = text.find(':');
    if (HasScheme(text) && colon != std::string::npos) {
        if (text.compare(colon + 1, 2, "//") == 0)
            pathAt = text.find('/', colon + 3);
        else if (colon + 1 < text.size() && text[colon + 1] == '/')
            pathAt = colon + 1;
    }
    if (pathAt != std::string::npos) {
        std::size_t end = text.find_first_of("?#", pathAt);
        std::string path = text.substr(pathAt, end == std::string::npos ? std::string::npos : end - pathAt);
        text = text.substr(0, pathAt) + RemoveDotSegments(path) + (end == std::string::npos ? "" : text.substr(end));
    }
    // Decoding comes after the split, so an escaped "%3F" in the path is not taken for the start
    // of a query.
    if (flags & ICU_DECODE)
        text = Unescape(text);
    // *size follows the same convention as in CopyOut: with the zero on failure, without it on
    // success.
    if (*size < text.size() + 1) {
        *size = static_cast<DWORD>(text.size() + 1);
        return FALSE;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *size = static_cast<DWORD>(text.size());
    return TRUE;
}
