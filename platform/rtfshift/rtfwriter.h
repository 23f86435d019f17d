// Writing RTF text: control words, groups, escaped UTF-8 text and verbatim
// pieces, with the delimiter blank put in only where the next byte would
// otherwise run into a control word. Text outside ASCII is written as \uN
// followed by one fallback character in the font's code page (the document
// header must say \uc1, which every writer of the program does). One object
// per document being written; any thread.
#pragma once

#include "platform/wintypes/logfont.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rtf_shift {

class CRtfWriter {
public:
    void Open() { Put('{'); }
    void Close() { Put('}'); }
    void Word(std::string_view word);
    void Word(std::string_view word, std::int64_t param);
    // \* before a destination word.
    void Star();
    // Escaped text of a font whose code page is given (for the fallback).
    void Text(std::string_view utf8, int codePage);
    // Bytes that are RTF already (a kept group, a control word list).
    void Raw(std::string_view rtf);
    // Binary data as hexadecimal digits, 128 to a line.
    void Hex(std::string_view bytes);
    // A line end for readability; RTF ignores it.
    void NewLine();

    const std::string& GetText() const { return m_sOut; }
    std::string TakeText() { return std::move(m_sOut); }
    void Reserve(std::size_t bytes) { m_sOut.reserve(bytes); }

private:
    void Put(char c)
    {
        m_sOut.push_back(c);
        m_bAfterWord = false;
    }
    void BeforeText(char next);
    void PutUnicode(char32_t code, int codePage);

    std::string m_sOut;
    bool m_bAfterWord = false;   // the last thing written was a control word
};

// The start of a document of the program's writers: the open group, \rtf1,
// ANSI in Windows-1252 and \uc1; with a font, \deff0 and a font table of
// that one font as \f0. Returns the code page of the text.
int WriteDocumentStart(CRtfWriter& w, const LOGFONT* font);
// \pard\plain, then with a font \f0 and its size, weight, slant,
// underline and strike-out.
void WriteFontFormatting(CRtfWriter& w, const LOGFONT* font);

}  // namespace rtf_shift
