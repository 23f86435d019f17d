/*
 * Offers RTF, UTF-16 and UTF-8 text to the Windows clipboard and reads the richest of them back as
 * one string. Both directions open the clipboard, move zero-terminated global memory blocks and
 * close it again. Block and Take do the copying under a lock, and Put settles who owns a block
 * afterwards.
 */
#include "platform/ter/ter.h"

#include "platform/ui/clipboard.h"
#include "platform/wintypes/codepage.h"
#include "platform/wintypes/unicode.h"

#include <cstring>

namespace {

// RTF travels under the registered clipboard format Windows programs use,
// the one the rest of the program reads and writes.
UINT RtfFormat()
{
    // Windows gives the same number for the same name during a session, so one registration serves
    // every later call.
    static const UINT s_nFormat = RegisterClipboardFormatA("Rich Text Format");
    return s_nFormat;
}

HANDLE Block(const void* bytes, std::size_t size)
{
    HGLOBAL block = GlobalAlloc(GHND, size);
    if (block) {
        std::memcpy(GlobalLock(block), bytes, size);
        GlobalUnlock(block);
    }
    return block;
}

bool Put(UINT format, HANDLE block)
{
    // Once SetClipboardData succeeds the system owns the block; it is freed here only when it was
    // not taken.
    if (block && SetClipboardData(format, block))
        return true;
    GlobalFree(block);
    return false;
}

// A zero-terminated text of the block (the block may lack the zero).
template <class TChar>
std::basic_string<TChar> Take(HANDLE block)
{
    std::size_t size = GlobalSize(block) / sizeof(TChar);
    const TChar* chars = static_cast<const TChar*>(GlobalLock(block));
    std::basic_string<TChar> text(chars ? chars : nullptr, chars ? size : 0);
    GlobalUnlock(block);
    // GlobalSize may report more than was asked for, so the text ends at the first zero.
    std::size_t zero = text.find(TChar(0));
    if (zero != std::basic_string<TChar>::npos)
        text.resize(zero);
    return text;
}

}  // namespace

namespace ter::detail {

// The program's clipboard (platform/ui): RTF, UTF-16 text and UTF-8 text.
class CSystemClipboard : public ITerClipboard {
public:
    bool SetData(const std::string& rtf, const std::string& text) override
    {
        if (!OpenClipboard(nullptr))
            return false;
        EmptyClipboard();
        std::u16string wide = Utf8ToUtf16(text);
        bool ok = Put(RtfFormat(), Block(rtf.c_str(), rtf.size() + 1));
        // The call stands before "&& ok", so a failed RTF block still leaves the plain text on
        // offer.
        ok = Put(CF_UNICODETEXT, Block(wide.c_str(), (wide.size() + 1) * sizeof(char16_t))) && ok;
        ok = Put(CF_TEXT, Block(text.c_str(), text.size() + 1)) && ok;
        CloseClipboard();
        return ok;
    }

    bool GetData(std::string& data, bool& bIsRtf) override
    {
        if (!OpenClipboard(nullptr))
            return false;
        bool ok = true;
        bIsRtf = false;
        if (HANDLE rtf = GetClipboardData(RtfFormat())) {
            data = Take<char>(rtf);
            bIsRtf = true;
        } else if (HANDLE wide = GetClipboardData(CF_UNICODETEXT)) {
            data = Utf16ToUtf8(Take<char16_t>(wide));
        } else if (HANDLE text = GetClipboardData(CF_TEXT)) {
            data = StoredBytesToUtf8(Take<char>(text));
        } else {
            ok = false;
        }
        CloseClipboard();
        return ok;
    }
};

ITerClipboard& SystemClipboard()
{
    static CSystemClipboard s_clipboard;
    return s_clipboard;
}

}  // namespace ter::detail
