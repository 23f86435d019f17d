/*
 * Builds RTF by appending to one string, with a single flag, m_bAfterWord, recording whether that
 * string ends in a control word. Words set the flag, and what follows consults it through
 * BeforeText or clears it, so a code path that appends to m_sOut must leave it right. Text splits
 * UTF-8 into plain runs, escapes and PutUnicode calls. The two free functions use the writer to
 * emit a document header and then a font's formatting; the header's group stays open for the
 * caller to close.
 */
#include "platform/rtfshift/rtfwriter.h"

#include "platform/rtfshift/codepages.h"
#include "platform/wintypes/unicode.h"

#include <charconv>

namespace rtf_shift {

namespace {

// Letters would lengthen the word, digits and '-' would read as its parameter, and a blank would
// be swallowed as its delimiter, so text starting with a blank needs a second one.
bool ExtendsWord(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-';
}

const char kHexDigits[] = "0123456789abcdef";

}  // namespace

void CRtfWriter::Word(std::string_view word)
{
    m_sOut.push_back('\\');
    m_sOut.append(word);
    m_bAfterWord = true;
}

// The longest 64-bit value takes 20 characters with its sign. to_chars adds no terminating zero,
// so the length comes from result.ptr.
void CRtfWriter::Word(std::string_view word, std::int64_t param)
{
    m_sOut.push_back('\\');
    m_sOut.append(word);
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof(digits), param);
    m_sOut.append(digits, result.ptr);
    m_bAfterWord = true;
}

void CRtfWriter::Star()
{
    m_sOut.append("\\*");
    m_bAfterWord = false;
}

// The flag is cleared even when no blank is added, because the text about to be written ends the
// word.
void CRtfWriter::BeforeText(char next)
{
    if (m_bAfterWord && ExtendsWord(next))
        m_sOut.push_back(' ');
    m_bAfterWord = false;
}

void CRtfWriter::PutUnicode(char32_t code, int codePage)
{
    std::string fallback = EncodeCodePoint(codePage, code);
    auto putUnit = [this](char16_t unit) {
        int value = unit > 32767 ? static_cast<int>(unit) - 65536 : static_cast<int>(unit);
        Word("u", value);
    };
    if (code > 0xFFFF) {
        char32_t v = code - 0x10000;
        putUnit(static_cast<char16_t>(0xD800 + (v >> 10)));
        BeforeText('?');
        m_sOut.push_back('?');
        putUnit(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        BeforeText('?');
        m_sOut.push_back('?');
        return;
    }
    putUnit(static_cast<char16_t>(code));
    if (fallback.size() == 1) {
        unsigned char b = static_cast<unsigned char>(fallback[0]);
        m_sOut.append("\\'");
        m_sOut.push_back(kHexDigits[b >> 4]);
        m_sOut.push_back(kHexDigits[b & 15]);
        m_bAfterWord = false;
    } else {
        BeforeText('?');
        m_sOut.push_back('?');
    }
}

void CRtfWriter::Text(std::string_view utf8, int codePage)
{
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        unsigned char b = static_cast<unsigned char>(utf8[pos]);
        if (b >= 0x20 && b < 0x80) {
            // Plain ASCII runs go out as they are.
            std::size_t start = pos;
            while (pos < utf8.size()) {
                unsigned char d = static_cast<unsigned char>(utf8[pos]);
                if (d < 0x20 || d >= 0x80 || d == '\\' || d == '{' || d == '}')
                    break;
                ++pos;
            }
            // An empty run means the byte at pos is a backslash or a brace, which is escaped
            // below.
            if (pos > start) {
                BeforeText(utf8[start]);
                m_sOut.append(utf8.substr(start, pos - start));
                continue;
            }
            m_sOut.push_back('\\');
            m_sOut.push_back(static_cast<char>(b));
            m_bAfterWord = false;
            ++pos;
            continue;
        }
        // DecodeUtf8 moves pos past the character, which is what advances the loop on this path.
        char32_t code = DecodeUtf8(utf8, pos);
        switch (code) {
        case '\t': Word("tab"); break;
        case 0x0B: Word("line"); break;
        case 0x0C: Word("page"); break;
        case 0x00A0: m_sOut.append("\\~"); m_bAfterWord = false; break;
        case 0x00AD: m_sOut.append("\\-"); m_bAfterWord = false; break;
        case 0x2011: m_sOut.append("\\_"); m_bAfterWord = false; break;
        default:
            // Other control characters keep their value as two hex digits: 0x0A becomes \'0a.
            if (code < 0x20) {
                m_sOut.append("\\'");
                m_sOut.push_back(kHexDigits[code >> 4]);
                m_sOut.push_back(kHexDigits[code & 15]);
                m_bAfterWord = false;
            } else {
                PutUnicode(code, codePage);
            }
            break;
        }
    }
}

void CRtfWriter::Raw(std::string_view rtf)
{
    if (rtf.empty())
        return;
    BeforeText(rtf.front());
    m_sOut.append(rtf);
    // A kept list of control words may end in one.
    std::size_t slash = rtf.rfind('\\');
    m_bAfterWord = false;
    // The flag is set again only if the characters after the last backslash could all belong to a
    // control word. "\b\fs24" sets it, so a following "5" gets a blank; "\'e9" does not, because
    // of the apostrophe.
    if (slash != std::string_view::npos && rtf.back() != '}' && rtf.back() != ' ') {
        bool bWord = slash + 1 < rtf.size();
        for (std::size_t i = slash + 1; i < rtf.size() && bWord; ++i) {
            char c = rtf[i];
            bWord = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        }
        m_bAfterWord = bWord;
    }
}

void CRtfWriter::Hex(std::string_view bytes)
{
    m_sOut.reserve(m_sOut.size() + bytes.size() * 2 + bytes.size() / 64 + 2);
    // Hex digits would otherwise run into a preceding word as its parameter.
    BeforeText('0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 64 == 0)
            m_sOut.append("\r\n");
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        m_sOut.push_back(kHexDigits[b >> 4]);
        m_sOut.push_back(kHexDigits[b & 15]);
    }
    m_bAfterWord = false;
}

void CRtfWriter::NewLine()
{
    m_sOut.append("\r\n");
    m_bAfterWord = false;
}

int WriteDocumentStart(CRtfWriter& w, const LOGFONT* font)
{
    w.Open();
    w.Word("rtf", 1);
    w.Word("ansi");
    w.Word("ansicpg", kDefaultCodePage);
    w.Word("uc", 1);
    if (!font)
        return kDefaultCodePage;
    w.Word("deff", 0);
    w.Open();
    w.Word("fonttbl");
    w.Open();
    w.Word("f", 0);
    w.Word("fnil");
    w.Word("fcharset", font->lfCharSet);
    // Going through Text escapes braces and backslashes in the face name; the semicolon ends the
    // font table entry.
    w.Text(GetLogFontFaceName(*font) + ";", kDefaultCodePage);
    w.Close();
    w.Close();
    int page = CodePageOfCharset(font->lfCharSet);
    // CodePageOfCharset gives 0 for a charset that names no page. Callers should pass the returned
    // page to Text, so that fallback bytes match the font's charset.
    return page ? page : kDefaultCodePage;
}

void WriteFontFormatting(CRtfWriter& w, const LOGFONT* font)
{
    w.Word("pard");
    w.Word("plain");
    if (!font)
        return;
    w.Word("f", 0);
    int points = LogFontHeightToPoints(font->lfHeight);
    // \fs counts half points, so 12 points become \fs24. Without a positive size the word is left
    // out and the default set by \plain holds.
    if (points > 0)
        w.Word("fs", points * 2);
    if (font->lfWeight >= FW_SEMIBOLD)
        w.Word("b");
    if (font->lfItalic)
        w.Word("i");
    if (font->lfUnderline)
        w.Word("ul");
    if (font->lfStrikeOut)
        w.Word("strike");
}

}  // namespace rtf_shift
