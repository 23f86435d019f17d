// The wrapper's own text commands: delete word, select the current word,
// letter case of words and sentences, trailing white space.
#include "itempanes/QBTer.h"

#include "plaintools/CharClasses.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"

#include <cctype>
#include <set>

namespace {

// Null when there is no window or no editor behind it; callers test for that before they read
// text.
const ter::CDocument* DocumentOf(HWND ter)
{
    ter::CEditor* editor = ter ? TerGetEditor(ter) : nullptr;
    return editor ? &editor->GetDocument() : nullptr;
}

// The first code point of a UTF-8 text (0 for an empty one).
char32_t FirstCodePoint(const std::string& text)
{
    if (text.empty())
        return 0;
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char c = b(0);
    if (c < 0x80)
        return c;
    // The lead byte tells how many bytes follow. For E2 82 AC, n is 2 and the mask 0x3F >> 2 keeps
    // 0x2; the next bytes make it 0x82 and then 0x20AC. A text cut short ends the loop early
    // instead of reading past its end.
    int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    char32_t cp = c & (0x3F >> n);
    for (int i = 1; i <= n && static_cast<std::size_t>(i) < text.size(); ++i)
        cp = (cp << 6) | (b(static_cast<std::size_t>(i)) & 0x3F);
    return cp;
}

}  // namespace

// The value 0 that CharAt gives outside the text is a control character and so ends a word, which
// stops the word loops at the borders. The underscore and the apostrophe end words as well:
// "don't" is "don" and "t".
bool CQBTer::IsPunct(char32_t c)
{
    // Letters and digits of any script are word characters; the ASCII
    // punctuation, controls and blanks end words.
    if (c >= 0x80)
        return c == 0xA0;
    return std::ispunct(static_cast<int>(c)) || std::iscntrl(static_cast<int>(c)) || std::isspace(static_cast<int>(c));
}

char32_t CQBTer::CharAt(long pos) const
{
    const ter::CDocument* doc = DocumentOf(GetTerWindow());
    if (!doc || pos < 0 || static_cast<std::size_t>(pos) >= doc->GetLength())
        return 0;
    std::string text = doc->GetPlainText(static_cast<std::size_t>(pos), static_cast<std::size_t>(pos) + 1);
    // A position inside the document that has no plain text yields 0x18, a control character, so
    // it separates words and differs from the 0 for a position outside.
    return text.empty() ? U'\x18' : FirstCodePoint(text);
}

// Deletes the selection if there is one, otherwise from the caret to the end of the word. In "one
// two three" with the caret before "two", the word and its blank go, leaving "one three". With the
// caret after the "t", only "wo" goes, leaving "one t three".
void CQBTer::OnDelWord()
{
    HWND ter = GetTerWindow();
    if (!ter || IsReadOnly())
        return;
    if (GetSelection(static_cast<long*>(nullptr), static_cast<long*>(nullptr))) {
        TerDeleteSelection(ter, TRUE);
        return;
    }
    long line = 0, column = 0;
    TerGetCursorPos(ter, &line, &column);
    long p = TerRowColToAbs(ter, line, column);
    long t = GetTotalLength();
    auto blank = [](char32_t c) { return c == U' ' || c == U'\t'; };
    bool bWordStart = column == 0 || blank(CharAt(p - 1));
    long s = p, e = p;
    if (!bWordStart) {
        // On the blank behind a word, that blank is taken along with the next word: in "one two
        // three" with the caret after "one", " two" is deleted.
        if (blank(CharAt(p)))
            e = p + 1;
        else if (column >= TerGetLineLength(ter, line, 0))
            bWordStart = true;
    }
    if (e < t) {
        while (e < t && !IsPunct(CharAt(e)))
            ++e;
        if (e < t && CharAt(e) == U' ') {
            while (e < t && CharAt(e) == U' ')
                ++e;
            // Inside a word one blank stays between its rest and the next.
            if (!bWordStart)
                --e;
        } else if (e == p) {
            // The caret stands on a character that is neither part of a word nor a space, such as
            // a comma, and that one character goes alone.
            e = p + 1;
        }
    }
    if (e > s) {
        TerSelectBlock(ter, s, -1, e, -1, FALSE);
        TerDeleteSelection(ter, TRUE);
    }
}

// Grows the range from the caret in both directions until IsPunct stops it: in "say hello" with
// the caret at 6, the range is 4 to 9. This replaces the caret by a selection, so a caller that
// wants the caret back must read it first, as SetFontCase does.
bool CQBTer::SelectCurrentWord()
{
    HWND ter = GetTerWindow();
    long p = ter ? TerGetCaretPos(ter) : -1;
    QBX_ASSERT(-1 != p);
    if (p < 0)
        return false;
    long s = p;
    while (s > 0 && !IsPunct(CharAt(s - 1)))
        --s;
    long e = p;
    long t = GetTotalLength();
    while (e < t && !IsPunct(CharAt(e)))
        ++e;
    if (e < s)
        return false;
    return TerSelectBlock(ter, s, -1, e, -1, FALSE) != FALSE;
}

// Returns only the part of the word before the caret, "hel" when the caret stands after the first
// three letters of "hello". It is empty at the start of the text and directly after a blank or
// punctuation.
std::string CQBTer::GetCurrentWordStart() const
{
    HWND ter = GetTerWindow();
    long p = ter ? TerGetCaretPos(ter) : -1;
    if (p <= 0)
        return {};
    long s = p;
    while (s > 0 && !IsPunct(CharAt(s - 1)))
        --s;
    const ter::CDocument* doc = DocumentOf(ter);
    return doc ? doc->GetPlainText(static_cast<std::size_t>(s), static_cast<std::size_t>(p)) : std::string();
}

bool CQBTer::IsSentenceStart(long pos) const
{
    if (pos <= 0)
        return true;
    for (long i = pos - 1; i >= 0; --i) {
        char32_t c = CharAt(i);
        if (c == U'!' || c == U'?' || c == U'.')
            return true;
        // Line ends and control characters are skipped like blanks, so a new line after text
        // without a closing mark does not count as a sentence start.
        if (c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c < 0x20)
            continue;
        return false;
    }
    // Only blanks before: the first character of the text.
    return true;
}

// The start of the next word after pos (the text's end when none).
long CQBTer::NextWordStart(long pos) const
{
    // First leaves the word at pos, then the separators behind it: from 0 in "ab, cd" it passes 2
    // and stops at 4. While pos is before the text's end the result is greater than pos, and the
    // loop in UpperCaseWordStarts relies on that to finish.
    long t = GetTotalLength();
    while (pos < t && !IsPunct(CharAt(pos)))
        ++pos;
    while (pos < t && IsPunct(CharAt(pos)))
        ++pos;
    return pos;
}

// The start of the word that holds pos or stands before it.
long CQBTer::WordStartAt(long pos) const
{
    // At the end of the text CharAt gives 0, which counts as a separator, so the last word is
    // found from there too.
    while (pos > 0 && IsPunct(CharAt(pos)))
        --pos;
    while (pos > 0 && !IsPunct(CharAt(pos - 1)))
        --pos;
    return pos;
}

// Collects the positions of the first letters and then changes them in a single ChangeLetters
// call, in which the other characters are returned as they are.
bool CQBTer::UpperCaseWordStarts(bool onlySentenceStarts)
{
    HWND ter = GetTerWindow();
    ter::CEditor* editor = ter ? TerGetEditor(ter) : nullptr;
    if (!editor)
        return false;
    long c = TerGetCaretPos(ter);
    long start = 0, end = 0;
    const bool selection = GetSelection(&start, &end) != 0;
    std::set<std::size_t> starts;
    auto take = [&](long pos) {
        if (!onlySentenceStarts || IsSentenceStart(pos))
            starts.insert(static_cast<std::size_t>(pos));
    };
    if (selection) {
        for (long pos = IsPunct(CharAt(start)) ? NextWordStart(start) : WordStartAt(start); pos < end;
             pos = NextWordStart(pos))
            take(pos);
    } else {
        const long pos = WordStartAt(c);
        take(pos);
        end = pos + 1;
        start = pos;
    }
    // A selection that begins inside a word takes that word's start too, which lies before start.
    // For "hello world" selected from 2 to 8, starts holds 0 and 6, and the changed range has to
    // run from 0 to 8.
    if (!starts.empty())
        editor->ChangeLetters(static_cast<std::size_t>(std::min(start, static_cast<long>(*starts.begin()))),
                              static_cast<std::size_t>(end), [&starts](std::size_t pos, char32_t ch) {
                                  return starts.count(pos) ? charclass::Upper(ch) : ch;
                              });
    // start was not moved to the earlier word start, so the user gets back the selection as it
    // was.
    if (selection)
        TerSelectBlock(ter, start, -1, end, -1, TRUE);
    else
        TerSetCaretPos(ter, c);
    return true;
}

bool CQBTer::SetFontCase(int command)
{
    HWND ter = GetTerWindow();
    ter::CEditor* editor = ter ? TerGetEditor(ter) : nullptr;
    if (!editor || editor->IsReadOnly())
        return false;
    // Read before SelectCurrentWord turns the caret into a selection; it is put back at the end in
    // that case only.
    const long caret = TerGetCaretPos(ter);
    const bool selectedWord = !editor->HasSelection() && SelectCurrentWord();
    std::size_t from = 0, to = 0;
    editor->GetSelection(from, to);
    // One character for one, by Unicode's simple mapping: only letters
    // change, pictures, fields' codes and formats stay as they are.
    editor->ChangeLetters(from, to, [command](std::size_t, char32_t ch) {
        switch (command) {
        case kLowerCase: return charclass::Lower(ch);
        case kUpperCase: return charclass::Upper(ch);
        case kInvertCase: {
            const char32_t upper = charclass::Upper(ch);
            // "a" has a different upper case and becomes "A"; "A" has none and becomes "a"; a
            // digit comes through both mappings unchanged.
            return upper != ch ? upper : charclass::Lower(ch);
        }
        default: return ch;
        }
    });
    if (selectedWord)
        TerSetCaretPos(ter, caret);
    return false;
}

bool CQBTer::CapitalizeWords()
{
    return UpperCaseWordStarts(false);
}

bool CQBTer::SentenceFontCase()
{
    return UpperCaseWordStarts(true);
}

// Returns a column within the line, or -1 when the line is blank or has no usable length. For "ab"
// followed by two blanks and a line end, it is 1.
int CQBTer::GetLastNonWhiteSpaceCharIdx(int line) const
{
    HWND ter = GetTerWindow();
    int length = ter ? TerGetLineLength(ter, line, 0) : 0;
    if (length <= 0 || length == 9999)
        return -1;
    long start = TerRowColToAbs(ter, line, 0);
    int i = length - 1;
    for (; i >= 0; --i) {
        char32_t ch = CharAt(start + i);
        // A picture counts as content, whatever character CharAt gives for it.
        if (TerGetFontParam(ter, TerGetFontId(ter, line, i), TER_OBJ_IS_PICTURE) != 0)
            break;
        if (ch != U' ' && ch != U'\r' && ch != U'\n' && ch != U'\t' && ch != 0x15)
            break;
    }
    return i;
}

void CQBTer::RemoveTrailingWhiteSpace()
{
    HWND ter = GetTerWindow();
    if (!ter || IsReadOnly())
        return;
    // Drawing is off while lines are deleted, and the earlier setting comes back below.
    BOOL bRepaint = TerSetRepaint(ter, FALSE);
    long caretLine = 0, caretColumn = 0;
    BOOL bCursorPosOk = TerGetCursorPos(ter, &caretLine, &caretColumn);
    QBX_ASSERT(bCursorPosOk);
    bool bDeleted = false;
    for (;;) {
        long lines = GetLineCount();
        if (lines <= 1)
            break;
        long last = lines - 1;
        if (GetLastNonWhiteSpaceCharIdx(static_cast<int>(last)) >= 0)
            break;
        // The blank last line goes with the end before it.
        long end = TerRowColToAbs(ter, last - 1, TerGetLineLength(ter, last - 1, 0));
        TerSelectBlock(ter, end, -1, GetTotalLength(), -1, FALSE);
        TerDeleteSelection(ter, FALSE);
        bDeleted = true;
        // If the deletion did not reduce the number of lines, another round would find the same
        // blank line again, and the loop would not end.
        if (GetLineCount() >= lines)
            break;
    }
    long last = GetLineCount() - 1;
    int i = GetLastNonWhiteSpaceCharIdx(static_cast<int>(last));
    // A text of one blank line keeps its first character.
    if (i < 0 && last == 0)
        i = 0;
    int length = TerGetLineLength(ter, last, 0);
    // What is left behind the last visible character goes: "end" with two blanks has length 5 and
    // i = 2, so columns 3 and 4 are deleted.
    if (length != 9999 && i + 1 < length) {
        long from = TerRowColToAbs(ter, last, i + 1);
        TerSelectBlock(ter, from, -1, TerRowColToAbs(ter, last, length), -1, FALSE);
        TerDeleteSelection(ter, TRUE);
        bDeleted = true;
    }
    TerSetRepaint(ter, bRepaint);
    if (bDeleted && bCursorPosOk)
        TerSetCursorPos(ter, caretLine, caretColumn, TRUE);
}
