// rtfshift: the program's RTF library for item texts. It gives the visible
// text of an RTF document (the clipboard, the item text and the e-mail
// items read plain text this way) and turns plain text into a complete RTF
// document. Text is UTF-8 in and out. The parser reads outside bytes: any
// input gives a finite result, never a crash, and the output never holds
// more characters than the input has bytes. One object per conversion; any
// thread.
#pragma once

#include "platform/wintypes/logfont.h"
#include "platform/wintypes/wintypes.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace rtf_shift {

// Reads the visible text of an RTF document in pieces: paragraph and line
// ends become CR LF, tabs and cell ends a tab, row ends CR LF; hidden text,
// pictures, objects, field instructions, headers, footnotes and every {\*
// destination give nothing; list labels and field results are text.
class CRTFToPlainTextPtrParser {
public:
    virtual ~CRTFToPlainTextPtrParser();
    CRTFToPlainTextPtrParser(const CRTFToPlainTextPtrParser&) = delete;
    CRTFToPlainTextPtrParser& operator=(const CRTFToPlainTextPtrParser&) = delete;

    // Appends up to nMaxChars characters (code points) of the text that
    // follows what earlier calls gave; bMore tells whether text remains.
    // Returns the number of characters appended.
    std::size_t Read(std::string& out, std::size_t nMaxChars, bool& bMore);

protected:
    // The bytes must outlive the parser.
    explicit CRTFToPlainTextPtrParser(std::string_view rtf);

private:
    class CImpl;
    std::unique_ptr<CImpl> m_pImpl;
};

// The parser over a byte buffer (which must outlive it).
class CBytePtrRTFToPlainTextPtrParser : public CRTFToPlainTextPtrParser {
public:
    CBytePtrRTFToPlainTextPtrParser(const BYTE* bytes, std::size_t size);
};

// The whole visible text of an RTF document, as the parser gives it.
std::string RtfToPlainText(std::string_view rtf);

// Plain text to RTF. Line ends (CR LF, CR or LF) become paragraph ends and
// tabs stay tabs; every character is kept.
class CPlainTextToRTF {
public:
    // Builds the document; with a font, its face, size, weight, slant,
    // underline, strike-out and character set apply to the whole text,
    // without one the document names no font. Always succeeds.
    bool Convert(std::string_view text, const LOGFONT* font);
    // The document of the last Convert (an empty document before any).
    bool Export(std::string& rtf) const;

private:
    std::string m_sRtf;
};

}  // namespace rtf_shift
