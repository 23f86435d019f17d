// The editor's link queries: the hyperlink field at a position and web or
// mail addresses written in plain text.
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/wintypes/unicode.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool StartsWithNoCase(std::u32string_view text, const char* prefix)
{
    std::size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = text[i];
        if (c >= U'A' && c <= U'Z')
            c += 32;
        if (c != static_cast<unsigned char>(prefix[i]))
            return false;
    }
    return true;
}

// Blanks, quotes and brackets end an address; so does every control.
bool EndsAddress(char32_t c)
{
    return c <= U' ' || c == U'"' || c == U'<' || c == U'>' || c == U'(' || c == U')' || c == U'[' ||
           c == U']' || c == U'{' || c == U'}' || c == 0xA0 || c == 0xFFFC || c == U'\'' || c == 0x2018 ||
           c == 0x2019 || c == 0x201C || c == 0x201D;
}

bool IsAsciiLetterOrDigit(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

// name@label.label...: letters, digits, '.', '_', '-', '+' before the '@';
// at least one '.' with something on both sides after it.
bool IsMailAddress(std::u32string_view token)
{
    std::size_t at = token.find(U'@');
    // Besides a missing or leading '@', a second one refuses the token, so the part after the
    // first '@' can be checked as a plain domain.
    if (at == 0 || at == std::u32string_view::npos || token.find(U'@', at + 1) != std::u32string_view::npos)
        return false;
    for (std::size_t i = 0; i < at; ++i)
        if (!IsAsciiLetterOrDigit(token[i]) && token[i] != U'.' && token[i] != U'_' && token[i] != U'-' &&
            token[i] != U'+')
            return false;
    std::u32string_view domain = token.substr(at + 1);
    std::size_t dot = domain.rfind(U'.');
    if (dot == 0 || dot == std::u32string_view::npos || dot + 1 >= domain.size())
        return false;
    for (char32_t c : domain)
        if (!IsAsciiLetterOrDigit(c) && c != U'.' && c != U'-')
            return false;
    return true;
}

bool IsAddress(std::u32string_view token)
{
    static const char* const kPrefixes[] = {"http://", "https://", "ftp://", "mailto:", "file://", "news:", "www."};
    for (const char* prefix : kPrefixes)
        if (StartsWithNoCase(token, prefix))
            return token.size() > std::strlen(prefix);
    return IsMailAddress(token);
}

// Where the hyperlink field at a position stands: [from, to).
// Its field index, -1 when there is none.
int FieldExtent(const ter::CDocument& doc, std::size_t pos, std::size_t& from, std::size_t& to)
{
    ter::SLocation at = doc.Locate(pos);
    int field = -1;
    std::size_t offset = 0;
    for (const ter::CRun& run : doc.m_vParas[at.nPara].vRuns) {
        // Both edges of a run count, so a caret right behind a link still finds it. The search
        // stops only when the position lies before the run's end: with field 0 over offsets 0 to 5
        // and field 1 over 5 to 9, offset 5 first takes 0, then 1 replaces it. If plain text
        // follows instead, 0 stays.
        if (run.nChars && at.nOffset >= offset && at.nOffset <= offset + run.nChars && run.nField >= 0) {
            field = run.nField;
            if (at.nOffset < offset + run.nChars)
                break;
        }
        offset += run.nChars;
    }
    // The run may belong to a field nested in the link, so this climbs the parents until a
    // hyperlink is found. Running out of parents gives a negative index, which the test below
    // turns into -1.
    while (field >= 0 && static_cast<std::size_t>(field) < doc.m_vFields.size() &&
           !doc.m_vFields[static_cast<std::size_t>(field)].IsHyperlink())
        field = doc.m_vFields[static_cast<std::size_t>(field)].nParent;
    if (field < 0 || static_cast<std::size_t>(field) >= doc.m_vFields.size())
        return -1;
    // Text of fields nested in the link belongs to its extent as well, hence the climb from each
    // run's field instead of a plain comparison.
    auto inField = [&](int f) {
        while (f >= 0 && f != field && static_cast<std::size_t>(f) < doc.m_vFields.size())
            f = doc.m_vFields[static_cast<std::size_t>(f)].nParent;
        return f == field;
    };
    // Walks the document from its start, counting positions, and takes the field's first unbroken
    // stretch. Empty runs neither start nor end it; a non-empty run outside the field or the
    // paragraph's end does end it, so the extent stays within one paragraph. from and to are set
    // only when such a stretch exists.
    bool seen = false;
    std::size_t position = 0;
    for (const ter::CParagraph& para : doc.m_vParas) {
        for (const ter::CRun& run : para.vRuns) {
            if (run.nChars && inField(run.nField)) {
                if (!seen)
                    from = position;
                seen = true;
                to = position + run.nChars;
            } else if (seen && run.nChars) {
                return field;
            }
            position += run.nChars;
        }
        if (seen)
            return field;
        position += 1;   // the paragraph's end
    }
    return seen ? field : -1;
}

}  // namespace

// text and address are written only on success; on FALSE they keep what the caller had in them.
BOOL TerGetHyperlink(HWND window, long pos, std::string& text, std::string& address)
{
    ter::CEditor* editor = TerGetEditor(window);
    if (!editor || pos < 0)
        return FALSE;
    const ter::CDocument& doc = editor->GetDocument();
    std::size_t from = 0, to = 0;
    int field = FieldExtent(doc, static_cast<std::size_t>(pos), from, to);
    if (field < 0)
        return FALSE;
    ter::SPlainTextOptions options;
    options.sParaEnd = "\n";
    text = doc.GetPlainText(from, to, options);
    address = doc.m_vFields[static_cast<std::size_t>(field)].GetHyperlinkTarget();
    return TRUE;
}

BOOL TerLocateUrl(HWND window, long line, long column, long* firstColumn, long* length)
{
    // Both results are optional and are zeroed before any check, so each FALSE return leaves them
    // at 0.
    if (firstColumn)
        *firstColumn = 0;
    if (length)
        *length = 0;
    ter::CEditor* editor = TerGetEditor(window);
    if (!editor || line < 0 || column < 0)
        return FALSE;
    const ter::CDocument& doc = editor->GetDocument();
    if (static_cast<std::size_t>(line) >= doc.GetLineCount())
        return FALSE;
    std::size_t start = doc.GetLineStart(static_cast<std::size_t>(line));
    std::size_t count = doc.GetLineLength(static_cast<std::size_t>(line));
    if (static_cast<std::size_t>(column) >= count)
        return FALSE;
    // An object is written as the UTF-8 bytes of U+FFFC and a paragraph end as one blank, so that
    // each position gives one character and a column can index chars directly. Both also end an
    // address.
    ter::SPlainTextOptions options;
    options.sObject = "\xEF\xBF\xBC";
    options.sParaEnd = " ";
    std::string utf8 = doc.GetPlainText(start, start + count, options);
    std::u32string chars;
    for (std::size_t i = 0; i < utf8.size();)
        chars.push_back(DecodeUtf8(utf8, i));
    // If the decoded text does not have one character per position, columns would point at the
    // wrong characters, so the search gives up.
    if (chars.size() != count || EndsAddress(chars[static_cast<std::size_t>(column)]))
        return FALSE;
    std::size_t from = static_cast<std::size_t>(column);
    while (from > 0 && !EndsAddress(chars[from - 1]))
        --from;
    std::size_t to = static_cast<std::size_t>(column) + 1;
    while (to < chars.size() && !EndsAddress(chars[to]))
        ++to;
    // Sentence punctuation after an address is not part of it.
    while (to > from && std::u32string_view(U".,;:!?").find(chars[to - 1]) != std::u32string_view::npos)
        --to;
    if (static_cast<std::size_t>(column) >= to)
        return FALSE;
    std::u32string_view token(chars.data() + from, to - from);
    if (!IsAddress(token))
        return FALSE;
    if (firstColumn)
        *firstColumn = static_cast<long>(from);
    if (length)
        *length = static_cast<long>(to - from);
    return TRUE;
}

namespace {

// Text as RTF: the control characters escaped, everything beyond ASCII as
// \uN? (UTF-16 units, signed).
std::string RtfText(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = DecodeUtf8(utf8, i);
        if (c == U'\\' || c == U'{' || c == U'}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == U'\r' || c == U'\n' || c == U'\t') {
            // Line ends and tabs become blanks, so the text stays in one paragraph; other control
            // characters match no branch and are dropped.
            out += ' ';
        } else if (c >= 0x20 && c < 0x80) {
            out += static_cast<char>(c);
        } else if (c >= 0x20) {
            std::string one;
            AppendUtf8(one, c);
            for (char16_t unit : Utf8ToUtf16(one)) {
                out += "\\u" + std::to_string(static_cast<int>(static_cast<std::int16_t>(unit))) + "?";
            }
        }
    }
    return out;
}

}  // namespace

std::string TerHyperlinkRtf(const std::string& label, const std::string& address)
{
    // Two layers of escaping, in this order: first for the quoted argument of the field
    // instruction, then RtfText for RTF itself. The address C:\a becomes C:\\a here and C:\\\\a in
    // the result.
    std::string quoted;
    for (char c : address) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    // An empty label shows the address itself, taken without the field quoting because it is
    // ordinary text there.
    return "{\\rtf1\\ansi{\\field{\\*\\fldinst HYPERLINK \"" + RtfText(quoted) + "\"}{\\fldrslt " +
           RtfText(label.empty() ? address : label) + "}}}";
}

BOOL TerInsertHyperlink(HWND window, const char* label, const char* address, BOOL)
{
    ter::CEditor* editor = TerGetEditor(window);
    if (!editor || !address || !*address || editor->IsReadOnly())
        return FALSE;
    // Runs after the argument and read-only checks, so a refused call leaves the selection alone.
    // The caret is read only afterwards, since the deletion can move it.
    if (editor->HasSelection() && !editor->DeleteSelection())
        return FALSE;
    return editor->InsertRtf(editor->GetCaret(), TerHyperlinkRtf(label ? label : "", address)) ? TRUE : FALSE;
}

BOOL TerInsertCheckBox(HWND window, const char* name, BOOL bChecked, BOOL)
{
    ter::CEditor* editor = TerGetEditor(window);
    if (!editor || editor->IsReadOnly())
        return FALSE;
    if (editor->HasSelection() && !editor->DeleteSelection())
        return FALSE;
    // The state is written twice and must agree: as the form field's \ffdefres value and as the
    // visible character, U+2612 for checked or U+2610 for unchecked. The name passes through
    // RtfText so that braces or backslashes in it cannot break the group.
    const std::string rtf = std::string("{\\rtf1\\ansi{\\field{\\*\\fldinst FORMCHECKBOX {\\*\\formfield{\\fftype1\\ffres25"
                                        "\\fftypetxt0\\ffhps20") +
                            (bChecked ? "\\ffdefres1" : "\\ffdefres0") + "{\\*\\ffname " + RtfText(name ? name : "") +
                            "}}}}{\\fldrslt " + (bChecked ? "\\u9746?" : "\\u9744?") + "}}}";
    return editor->InsertRtf(editor->GetCaret(), rtf) ? TRUE : FALSE;
}

BOOL TerSetHyperlink(HWND window, const char* label, const char* address, BOOL)
{
    ter::CEditor* editor = TerGetEditor(window);
    if (!editor || !address || !*address || editor->IsReadOnly())
        return FALSE;
    std::size_t from = 0, to = 0;
    // Works on the link at the caret, including one that ends right there; without a link nothing
    // is changed.
    if (FieldExtent(editor->GetDocument(), editor->GetCaret(), from, to) < 0)
        return FALSE;
    if (!editor->DeleteRange(from, to))
        return FALSE;
    // from is still valid because only text from there on was deleted. The old shown text is not
    // kept: a null or empty label makes the new address the shown text.
    return editor->InsertRtf(from, TerHyperlinkRtf(label ? label : "", address)) ? TRUE : FALSE;
}
