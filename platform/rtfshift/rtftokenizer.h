// The lexical layer of RTF shared by every RTF reader of the program: a
// tokenizer over a byte view, the vocabulary of special characters and
// destinations, the decoder that turns text bytes, \'hh and \uN into UTF-8,
// and the parser of the font table. The tokenizer never reads past its view,
// never allocates per token and clamps every number, so any bytes give a
// finite token stream. One object per thread; the input must outlive it.
#pragma once

#include "platform/wintypes/hexdigit.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rtf_shift {

// Limits that readers of outside RTF enforce.
constexpr int kMaxGroupDepth = 256;            // deeper groups are flattened
constexpr std::size_t kMaxWordLength = 32;     // longer control words are cut
constexpr std::size_t kMaxFonts = 16384;       // font table entries kept

enum class ERtfToken : std::uint8_t {
    End,          // no more input
    GroupOpen,    // '{'
    GroupClose,   // '}'
    Word,         // \name with an optional parameter
    Symbol,       // \ followed by a non-letter (\~, \-, \*, \\, ...)
    Hex,          // \'hh
    Text,         // a run of text bytes (line ends removed)
    Binary,       // the data of \binN
};

struct SRtfToken {
    ERtfToken kind = ERtfToken::End;
    std::string_view text;        // Word: the name; Text and Binary: the bytes
    std::int32_t nParam = 0;      // Word: parameter (clamped to 32 bits); Hex: the byte
    bool bHasParam = false;
    char cSymbol = 0;             // Symbol: the character after the backslash
    std::size_t nOffset = 0;      // where the token starts in the input
    std::size_t nEnd = 0;         // just after the token

    bool IsWord(std::string_view name) const { return kind == ERtfToken::Word && text == name; }
};

class CRtfTokenizer {
public:
    // The view must outlive the tokenizer.
    explicit CRtfTokenizer(std::string_view input) : m_sInput(input) {}

    SRtfToken Next();
    // The next token without consuming it.
    SRtfToken Peek();
    // After a GroupOpen: consumes up to and including the matching '}' (or
    // to the end of the input) and returns the offset just past it.
    std::size_t SkipGroup();
    // The same, appending the group's bytes from its '{' at groupStart to
    // out, with the '}' that a cut-off input lacks added so that what is
    // kept is balanced.
    void CaptureGroup(std::size_t groupStart, std::string& out);

    std::size_t GetOffset() const { return m_nPos; }
    std::string_view GetInput() const { return m_sInput; }

private:
    std::string_view m_sInput;
    std::size_t m_nPos = 0;
    // A peeked token is not read twice: most groups are peeked at and
    // then read.
    std::size_t m_nPeekedAt = std::string_view::npos;
    SRtfToken m_peeked;
};

// The character a symbol word stands for (\emdash, \bullet, \lquote, ...);
// 0 when the word is not one.
char32_t SymbolWordCodePoint(std::string_view word);
// The character a control symbol stands for (\~ no-break space, \- optional
// hyphen, \_ no-break hyphen, \\ \{ \} themselves); 0 when none.
char32_t ControlSymbolCodePoint(char symbol);
// True for a destination whose content is not body text (font and colour
// tables, style sheet, information, pictures, objects, headers, footnotes,
// field instructions, list tables, ...). Unknown destinations marked with
// \* are not listed: readers treat every {\* group as one.
bool IsNonTextDestination(std::string_view word);

// Collects text of one stream: bytes of a code page (text runs and \'hh)
// and \uN characters, and appends them as UTF-8 when flushed. Two-byte
// characters whose halves come as separate \'hh are joined.
class CRtfTextDecoder {
public:
    // Bytes collected so far are decoded in the old page first.
    void SetCodePage(int codePage, std::string& out);
    int GetCodePage() const { return m_nCodePage; }
    void AddBytes(std::string_view bytes) { m_sPending.append(bytes); }
    void AddByte(unsigned char byte) { m_sPending.push_back(static_cast<char>(byte)); }
    // True when bytes wait to be decoded; else Flush does nothing.
    bool HasPending() const { return !m_sPending.empty(); }
    // A \uN value (negative values are UTF-16 units above 32767); surrogate
    // halves in a row make one character.
    void AddUnicode(std::int32_t value, std::string& out);
    // Decodes what is pending into out.
    void Flush(std::string& out);

private:
    int m_nCodePage = 1252;
    std::string m_sPending;
    char16_t m_cHighSurrogate = 0;
};

// How many characters after \uN a reader skips (\ucN) and the skipping
// itself: text bytes, \'hh and control words each count as one.
class CRtfUnicodeSkip {
public:
    void Start(int count) { m_nLeft = count < 0 ? 0 : count; }
    void Stop() { m_nLeft = 0; }
    bool IsActive() const { return m_nLeft > 0; }
    // Consumes one counted token; true when it was skipped.
    bool SkipOne()
    {
        if (m_nLeft <= 0)
            return false;
        --m_nLeft;
        return true;
    }
    // Drops skipped bytes from the front of a text run.
    std::string_view SkipText(std::string_view text);

private:
    int m_nLeft = 0;
};

// One entry of the font table.
struct SRtfFont {
    int nNumber = 0;
    std::string sFamily;        // "froman", "fswiss", ... ("fnil" when none)
    int nCharset = -1;          // \fcharset, -1 when absent
    int nPitch = -1;            // \fprq, -1 when absent
    int nCodePage = 0;          // \cpg, 0 when absent
    std::string sName;          // UTF-8, without the ';'
    std::string sExtra;         // other words and groups of the entry, verbatim

    // The page this font's text is written in; ansiCodePage when the font
    // names none of its own.
    int EffectiveCodePage(int ansiCodePage) const;
};

// Reads the entries after "{\fonttbl" up to and including its '}'. Entries
// after kMaxFonts are skipped; a font number seen again replaces nothing
// (the first entry holds).
std::vector<SRtfFont> ParseFontTable(CRtfTokenizer& tokenizer, int ansiCodePage);

}  // namespace rtf_shift
