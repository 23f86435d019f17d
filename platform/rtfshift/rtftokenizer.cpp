#include "platform/rtfshift/rtftokenizer.h"

#include "platform/rtfshift/codepages.h"
#include "platform/wintypes/unicode.h"

#include <algorithm>
#include <array>
#include <set>

namespace rtf_shift {

namespace {

// Plain ranges keep the answer free of the locale and defined for bytes from 0x80 up, where char
// may be negative.
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The bytes that end a run of text: one look-up a byte instead of six
// comparisons.
constexpr std::array<bool, 256> kEndsText = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : {'\\', '{', '}', '\r', '\n', '\0'})
        table[c] = true;
    return table;
}();

}  // namespace

SRtfToken CRtfTokenizer::Next()
{
    // A token that Peek has read from this same position is handed over without a second scan.
    // Clearing the mark makes the next call scan afresh.
    if (m_nPeekedAt == m_nPos) {
        m_nPos = m_peeked.nEnd;
        m_nPeekedAt = std::string_view::npos;
        return m_peeked;
    }
    SRtfToken token;
    const std::size_t size = m_sInput.size();
    // Line ends and NUL bytes carry nothing in RTF.
    while (m_nPos < size && (m_sInput[m_nPos] == '\r' || m_sInput[m_nPos] == '\n' || m_sInput[m_nPos] == '\0'))
        ++m_nPos;
    // The offset is taken after the dropped bytes, so input from nOffset to nEnd is exactly the
    // token's own source text.
    token.nOffset = m_nPos;
    if (m_nPos >= size) {
        token.nEnd = m_nPos;
        return token;
    }
    char c = m_sInput[m_nPos];
    if (c == '{' || c == '}') {
        token.kind = c == '{' ? ERtfToken::GroupOpen : ERtfToken::GroupClose;
        token.nEnd = ++m_nPos;
        return token;
    }
    if (c != '\\') {
        std::size_t start = m_nPos;
        // Line ends and NUL stop the run because a view cannot leave bytes out: "ab\r\ncd" comes
        // as two Text tokens. The cast keeps bytes from 0x80 up from becoming negative indexes.
        while (m_nPos < size && !kEndsText[static_cast<unsigned char>(m_sInput[m_nPos])])
            ++m_nPos;
        token.kind = ERtfToken::Text;
        token.text = m_sInput.substr(start, m_nPos - start);
        token.nEnd = m_nPos;
        return token;
    }
    // A backslash.
    ++m_nPos;
    // A lone backslash at the end looks like an escaped one except that it is one byte long, not
    // two. CaptureGroup tells them apart by that length.
    if (m_nPos >= size) {
        token.kind = ERtfToken::Symbol;
        token.cSymbol = '\\';
        token.nEnd = m_nPos;
        return token;
    }
    c = m_sInput[m_nPos];
    if (IsLetter(c)) {
        std::size_t start = m_nPos;
        while (m_nPos < size && IsLetter(m_sInput[m_nPos]))
            ++m_nPos;
        token.kind = ERtfToken::Word;
        // Only the text is cut to the limit; all the letters are consumed, so the rest of an
        // overlong word never shows up as text.
        token.text = m_sInput.substr(start, std::min(m_nPos - start, kMaxWordLength));
        bool negative = false;
        // A minus belongs to the word only when a digit follows; otherwise it stays in the input
        // and begins the next text.
        if (m_nPos < size && m_sInput[m_nPos] == '-' && m_nPos + 1 < size && IsDigit(m_sInput[m_nPos + 1])) {
            negative = true;
            ++m_nPos;
        }
        if (m_nPos < size && IsDigit(m_sInput[m_nPos])) {
            std::int64_t value = 0;
            while (m_nPos < size && IsDigit(m_sInput[m_nPos])) {
                // Growth stops once the value has passed 2147483648, so it stays below 2147483648
                // * 10 + 10 and cannot overflow 64 bits, while the remaining digits are still
                // consumed. 99999999999 stops at 9999999999 and is clamped to 2147483647.
                if (value <= 0x80000000LL)
                    value = value * 10 + (m_sInput[m_nPos] - '0');
                ++m_nPos;
            }
            if (negative)
                value = -value;
            value = std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX);
            token.nParam = static_cast<std::int32_t>(value);
            token.bHasParam = true;
        }
        // One blank ends the word and is part of it; a second one is text.
        if (m_nPos < size && m_sInput[m_nPos] == ' ')
            ++m_nPos;
        if (token.text == "bin") {
            // The data follows at once; its length is checked against what
            // is left before anything is taken.
            std::size_t length = token.nParam > 0 ? static_cast<std::size_t>(token.nParam) : 0;
            // For \bin5 with three bytes left, the token holds those three while nParam still says
            // 5. CaptureGroup recognises cut-off data by this difference.
            length = std::min(length, size - m_nPos);
            token.kind = ERtfToken::Binary;
            token.text = m_sInput.substr(m_nPos, length);
            m_nPos += length;
        }
        token.nEnd = m_nPos;
        return token;
    }
    if (c == '\'') {
        ++m_nPos;
        // A digit beyond the end counts as invalid, so an escape cut off by the end of the input
        // takes the broken path below.
        int high = m_nPos < size ? HexDigitValue(m_sInput[m_nPos]) : -1;
        int low = m_nPos + 1 < size ? HexDigitValue(m_sInput[m_nPos + 1]) : -1;
        if (high >= 0 && low >= 0) {
            m_nPos += 2;
            token.kind = ERtfToken::Hex;
            token.nParam = high * 16 + low;
        } else {
            // A broken escape: nothing, and the digits that follow are text.
            token.kind = ERtfToken::Symbol;
            token.cSymbol = '\'';
        }
        token.nEnd = m_nPos;
        return token;
    }
    ++m_nPos;
    // Only one byte of a CR LF is taken here. The LF is dropped at the start of the next call, so
    // the pair gives one paragraph.
    if (c == '\r' || c == '\n') {
        // A backslash before a line end is a paragraph mark.
        token.kind = ERtfToken::Word;
        token.text = "par";
        token.nEnd = m_nPos;
        return token;
    }
    token.kind = ERtfToken::Symbol;
    token.cSymbol = c;
    token.nEnd = m_nPos;
    return token;
}

SRtfToken CRtfTokenizer::Peek()
{
    if (m_nPeekedAt == m_nPos)
        return m_peeked;
    // Next advances the position, so it is put back and remembered as the place for which m_peeked
    // holds. Any later move makes the stored token stale without further bookkeeping.
    std::size_t saved = m_nPos;
    m_peeked = Next();
    m_nPos = saved;
    m_nPeekedAt = saved;
    return m_peeked;
}

// The group's opening brace must already have been read, which is why the depth starts at 1.
// Returns the position after the matching brace, or the end of the input when it never comes.
std::size_t CRtfTokenizer::SkipGroup()
{
    std::size_t depth = 1;
    for (;;) {
        SRtfToken token = Next();
        if (token.kind == ERtfToken::End)
            return m_nPos;
        if (token.kind == ERtfToken::GroupOpen)
            ++depth;
        else if (token.kind == ERtfToken::GroupClose && --depth == 0)
            return m_nPos;
    }
}

// Appends the group's source text from groupStart, the offset of its brace, which must already
// have been read. The result has balanced braces even for cut-off input: "{\falt Ab\" loses its
// lone backslash, gets one brace for the open depth of 1 and becomes "{\falt Ab}".
void CRtfTokenizer::CaptureGroup(std::size_t groupStart, std::string& out)
{
    std::size_t depth = 1;
    // Where the last whole token ends: a cut-off input may end in binary
    // data shorter than it says or in a lone backslash, either of which
    // would swallow the braces added to close the group.
    std::size_t wholeEnd = m_nPos;
    for (;;) {
        SRtfToken token = Next();
        if (token.kind == ERtfToken::End)
            break;
        bool bCut = (token.kind == ERtfToken::Binary && static_cast<std::int64_t>(token.text.size()) < token.nParam) ||
                    (token.kind == ERtfToken::Symbol && token.cSymbol == '\\' && token.nEnd >= m_sInput.size() &&
                     token.nEnd - token.nOffset == 1);
        if (!bCut)
            wholeEnd = token.nEnd;
        if (token.kind == ERtfToken::GroupOpen)
            ++depth;
        else if (token.kind == ERtfToken::GroupClose && --depth == 0)
            break;
    }
    if (depth == 0) {
        out.append(m_sInput.substr(groupStart, m_nPos - groupStart));
        return;
    }
    out.append(m_sInput.substr(groupStart, wholeEnd - groupStart));
    out.append(depth, '}');
}

// Returns 0 for a word that stands for no character, so callers can use the result as the test.
// The match is exact, including case.
char32_t SymbolWordCodePoint(std::string_view word)
{
    struct SEntry {
        std::string_view word;
        char32_t code;
    };
    static constexpr SEntry kEntries[] = {
        {"bullet", 0x2022},   {"emdash", 0x2014},    {"emspace", 0x2003}, {"endash", 0x2013},
        {"enspace", 0x2002},  {"ldblquote", 0x201C}, {"lquote", 0x2018},  {"ltrmark", 0x200E},
        {"qmspace", 0x2005},  {"rdblquote", 0x201D}, {"rquote", 0x2019},  {"rtlmark", 0x200F},
        {"zwbo", 0x200B},     {"zwj", 0x200D},       {"zwnbo", 0xFEFF},   {"zwnj", 0x200C},
    };
    for (const SEntry& e : kEntries)
        if (e.word == word)
            return e.code;
    return 0;
}

// 0 means that the symbol gives no character; the quote of a broken hex escape ends up there as
// well.
char32_t ControlSymbolCodePoint(char symbol)
{
    switch (symbol) {
    case '~': return 0x00A0;
    case '-': return 0x00AD;
    case '_': return 0x2011;
    case '\\': return '\\';
    case '{': return '{';
    case '}': return '}';
    default: return 0;
    }
}

// Tells which group words introduce something other than running text. "fldrslt" is not listed, so
// field results stay visible while "fldinst" hides the instruction. "listtext" and "pntext" are
// listed, and a caller that wants list labels has to let them through first.
bool IsNonTextDestination(std::string_view word)
{
    static const std::set<std::string_view> kWords = {
        "aftncn", "aftnsep", "aftnsepc", "annotation", "atnauthor", "atndate", "atnicn", "atnid",
        "atnparent", "atnref", "atntime", "atrfend", "atrfstart", "author", "background", "bkmkend",
        "bkmkstart", "blipuid", "buptim", "category", "colorschememapping", "colortbl", "comment",
        "company", "creatim", "datafield", "datastore", "defchp", "defpap", "do", "doccomm",
        "docvar", "dptxbxtext", "ebcend", "ebcstart", "factoidname", "falt", "fchars", "ffdeftext",
        "ffentrymcr", "ffexitmcr", "ffformat", "ffhelptext", "ffl", "ffname", "ffstattext",
        "fldinst", "fldtype", "fname", "fontemb", "fontfile", "fonttbl", "footer", "footerf",
        "footerl", "footerr", "footnote", "formfield", "ftncn", "ftnsep", "ftnsepc", "g",
        "generator", "gridtbl", "header", "headerf", "headerl", "headerr", "hl", "hlfr", "hlinkbase",
        "hlloc", "hlsrc", "hsv", "htmltag", "info", "keycode", "keywords", "latentstyles",
        "lchars", "levelnumbers", "leveltext", "lfolevel", "linkval", "list", "listlevel",
        "listname", "listoverride", "listoverridetable", "listpicture", "liststylename", "listtable",
        "listtext", "lsdlockedexcept", "macc", "maccPr", "mailmerge", "manager", "nesttableprops",
        "nextfile", "nonesttables", "nonshppict", "objalias", "objclass", "objdata", "object",
        "objname", "objsect", "objtime", "oldcprops", "oldpprops", "oldsprops", "oldtprops",
        "operator", "panose", "password", "passwordhash", "pgdsctbl", "pgp", "pgptbl", "picprop",
        "pict", "pn", "pnseclvl", "pntext", "pntxta", "pntxtb", "printim", "private", "propname",
        "protend", "protstart", "protusertbl", "pxe", "result", "revtbl", "revtim", "rsidtbl",
        "rxe", "shp", "shpgrp", "shpinst", "shppict", "shprslt", "shptxt", "sn", "sp", "staticval",
        "stylesheet", "subject", "sv", "svb", "tc", "template", "themedata", "title", "txe",
        "ud", "upr", "userprops", "wgrffmtfilter", "windowcaption", "writereservation",
        "writereservhash", "xe", "xform", "xmlattrname", "xmlattrvalue", "xmlclose", "xmlname",
        "xmlnstbl", "xmlopen",
    };
    return kWords.count(word) != 0;
}

void CRtfTextDecoder::SetCodePage(int codePage, std::string& out)
{
    // Setting the same page again must not flush, or a double-byte character whose bytes lie on
    // both sides of the call would be torn apart.
    if (codePage == m_nCodePage)
        return;
    Flush(out);
    m_nCodePage = codePage;
}

void CRtfTextDecoder::AddUnicode(std::int32_t value, std::string& out)
{
    Flush(out);
    char16_t unit = static_cast<char16_t>(value < 0 ? value + 65536 : value);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (m_cHighSurrogate)
            AppendUtf8(out, 0xFFFD);
        m_cHighSurrogate = unit;
        return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (m_cHighSurrogate) {
            char32_t code = 0x10000 + ((char32_t(m_cHighSurrogate) - 0xD800) << 10) + (unit - 0xDC00);
            m_cHighSurrogate = 0;
            AppendUtf8(out, code);
        } else {
            AppendUtf8(out, 0xFFFD);
        }
        return;
    }
    if (m_cHighSurrogate) {
        AppendUtf8(out, 0xFFFD);
        m_cHighSurrogate = 0;
    }
    AppendUtf8(out, unit);
}

// Bytes wait until here so that a multi-byte character spread over several tokens is decoded
// whole, as with \'82\'a0 in code page 932. A held high surrogate is given up only when bytes have
// come after it; with none pending it stays, so a flush at a brace does not split a pair.
void CRtfTextDecoder::Flush(std::string& out)
{
    if (m_cHighSurrogate && !m_sPending.empty()) {
        AppendUtf8(out, 0xFFFD);
        m_cHighSurrogate = 0;
    }
    if (m_sPending.empty())
        return;
    DecodeCodePage(m_nCodePage, m_sPending, out);
    m_sPending.clear();
}

std::string_view CRtfUnicodeSkip::SkipText(std::string_view text)
{
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(m_nLeft), text.size());
    m_nLeft -= static_cast<int>(n);
    return text.substr(n);
}

// A known page given by \cpg wins over the character set; a set without a page of its own falls
// back on the document's page.
int SRtfFont::EffectiveCodePage(int ansiCodePage) const
{
    if (nCodePage > 0 && IsKnownCodePage(nCodePage))
        return nCodePage;
    int page = CodePageOfCharset(nCharset);
    return page ? page : ansiCodePage;
}

namespace {

// The slice keeps the parameter and the delimiting blank, so the word can be written out again as
// it stood.
void AppendWordVerbatim(std::string& out, std::string_view input, const SRtfToken& token)
{
    out.append(input.substr(token.nOffset, token.nEnd - token.nOffset));
}

void ApplyFontWord(SRtfFont& font, const SRtfToken& token, std::string_view input)
{
    std::string_view w = token.text;
    if (w == "f")
        font.nNumber = token.nParam;
    else if (w == "fnil" || w == "froman" || w == "fswiss" || w == "fmodern" || w == "fscript" ||
             w == "fdecor" || w == "ftech" || w == "fbidi")
        font.sFamily = std::string(w);
    else if (w == "fcharset")
        font.nCharset = token.nParam;
    else if (w == "fprq")
        font.nPitch = token.nParam;
    else if (w == "cpg")
        font.nCodePage = token.nParam;
    else
        AppendWordVerbatim(font.sExtra, input, token);
}

// A symbol font's name is ordinary text, not symbols.
int NameCodePage(const SRtfFont& font, int ansiCodePage)
{
    int page = font.EffectiveCodePage(ansiCodePage);
    return page == kSymbolCodePage ? kDefaultCodePage : page;
}

}  // namespace

std::vector<SRtfFont> ParseFontTable(CRtfTokenizer& tokenizer, int ansiCodePage)
{
    std::vector<SRtfFont> fonts;
    std::string_view input = tokenizer.GetInput();
    SRtfFont current;
    bool bHaveEntry = false;
    std::string nameBytes;
    CRtfUnicodeSkip skip;
    int uc = 1;
    std::string unicodeName;   // characters of \uN in the name, already UTF-8

    auto finishEntry = [&]() {
        if (!bHaveEntry)
            return;
        // Bytes still waiting came after the characters already in unicodeName, so they are
        // appended to it.
        std::string name = unicodeName;
        DecodeCodePage(NameCodePage(current, ansiCodePage), nameBytes, name);
        // Names hold no control characters; they end with ';' and may carry
        // blanks around them.
        name.erase(std::remove_if(name.begin(), name.end(),
                                  [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
                   name.end());
        while (!name.empty() && (name.back() == ' ' || name.back() == ';'))
            name.pop_back();
        std::size_t first = name.find_first_not_of(' ');
        current.sName = first == std::string::npos ? std::string() : name.substr(first);
        if (current.sFamily.empty())
            current.sFamily = "fnil";
        // The first entry of a font number wins; duplicates and entries beyond kMaxFonts are
        // dropped, but the state below is reset for them too.
        bool bSeen = std::any_of(fonts.begin(), fonts.end(),
                                 [&](const SRtfFont& f) { return f.nNumber == current.nNumber; });
        if (!bSeen && fonts.size() < kMaxFonts)
            fonts.push_back(std::move(current));
        current = SRtfFont();
        nameBytes.clear();
        unicodeName.clear();
        bHaveEntry = false;
    };

    // depth 1: inside {\fonttbl; depth 2: inside an entry's group; deeper:
    // sub-destinations of an entry (\panose, \falt, ...), kept verbatim.
    int depth = 1;
    for (;;) {
        SRtfToken token = tokenizer.Next();
        if (token.kind == ERtfToken::End)
            break;
        if (token.kind == ERtfToken::GroupClose) {
            skip.Stop();
            // Only an entry's own group ends it here. At depth 1 the table itself closes, and the
            // call after the loop finishes an entry still open.
            if (depth == 2)
                finishEntry();
            if (--depth == 0)
                break;
            continue;
        }
        if (token.kind == ERtfToken::GroupOpen) {
            skip.Stop();
            if (depth == 1) {
                // An entry without a group may still be open when a grouped one begins, and its
                // name must not run into the new one.
                finishEntry();
                ++depth;
                continue;
            }
            // A sub-destination of the entry: the alternative name and the
            // panose numbers are kept as they stand.
            tokenizer.CaptureGroup(token.nOffset, current.sExtra);
            continue;
        }
        if (token.kind == ERtfToken::Word) {
            if (skip.SkipOne())
                continue;
            // A waiting name shows that this \f begins the next entry; without one, it is the
            // number of the current entry.
            if (token.text == "f" && bHaveEntry && depth == 1 && !nameBytes.empty())
                finishEntry();   // entries without their own groups
            bHaveEntry = true;
            if (token.text == "uc")
                uc = std::clamp(token.nParam, 0, 16);
            else if (token.text == "u") {
                // Decoded now because the new character belongs after these bytes.
                DecodeCodePage(NameCodePage(current, ansiCodePage), nameBytes, unicodeName);
                nameBytes.clear();
                std::string tmp;
                CRtfTextDecoder decoder;
                decoder.AddUnicode(token.nParam, tmp);
                decoder.Flush(tmp);
                unicodeName += tmp;
                skip.Start(uc);
            } else
                ApplyFontWord(current, token, input);
            continue;
        }
        if (token.kind == ERtfToken::Hex) {
            if (skip.SkipOne())
                continue;
            bHaveEntry = true;
            nameBytes.push_back(static_cast<char>(token.nParam));
            continue;
        }
        if (token.kind == ERtfToken::Text) {
            std::string_view text = skip.SkipText(token.text);
            bHaveEntry = bHaveEntry || !text.empty();
            for (char c : text) {
                nameBytes.push_back(c);
                // Inside an entry's own group the brace ends the entry, and the ';' is trimmed
                // from the name there.
                if (c == ';' && depth == 1)
                    finishEntry();
            }
            continue;
        }
        // Escaped characters are part of the name; \* and binary data say
        // nothing about a font.
        if (token.kind == ERtfToken::Symbol && token.cSymbol != '*' && !skip.SkipOne()) {
            if (char32_t code = ControlSymbolCodePoint(token.cSymbol)) {
                bHaveEntry = true;
                DecodeCodePage(NameCodePage(current, ansiCodePage), nameBytes, unicodeName);
                nameBytes.clear();
                AppendUtf8(unicodeName, code);
            }
        }
    }
    // Catches a last entry without a ';' and one cut off by the end of the input; it does nothing
    // when no entry is open.
    finishEntry();
    return fonts;
}

}  // namespace rtf_shift
