/*
 * Turns key presses and typed characters into caret moves, edits and commands on a CEditor.
 * HandleKeyDown tries the Ctrl keys first, then Shift with Delete or Insert, then moves and
 * deletions, and returns false for what it does not take; HandleChar takes the characters. A move
 * works out its target position first and hands it to MoveCaret, which sets the caret or extends
 * the selection. SKeyMemory is the state kept between presses, and only VerticalMove uses it.
 */
#include "platform/ter/terkeys.h"

#include "platform/ter/ter.h"
#include "platform/ter/terbreaks.h"
#include "platform/ui/keyboard.h"
#include "platform/wintypes/unicode.h"

#include <algorithm>

namespace ter {
namespace {

// The character at a position: a paragraph end is '\n', an object U+FFFC.
char32_t CharAt(const CDocument& doc, std::size_t pos)
{
    const std::string text = doc.GetPlainText(pos, pos + 1, SPlainTextOptions{"\n", "\xEF\xBF\xBC", true, false});
    // No text at the position counts as a paragraph end, which is neither a word character nor a
    // blank, so the word scans stop there.
    if (text.empty())
        return '\n';
    std::size_t at = 0;
    return DecodeUtf8(text, at);
}

// The layout line that shows a position (SIZE_MAX: none) and its x.
std::size_t LineIndexOf(const CDocument& doc, const CLayout& layout, std::size_t pos, int& x)
{
    int y = 0;
    if (!layout.PositionToPoint(doc, pos, x, y))
        return SIZE_MAX;
    return layout.LineAt(y);
}

std::size_t LineEdge(const CDocument& doc, const CLayout& layout, std::size_t pos, bool bEnd)
{
    int x = 0;
    const std::size_t index = LineIndexOf(doc, layout, pos, x);
    if (index == SIZE_MAX)
        return pos;
    const SLayoutLine& line = layout.GetLines()[index];
    // A line's nStart counts from its paragraph: with the paragraph at 100, nStart 20 and nLength
    // 15, Home gives 120 and End 135.
    const std::size_t start = doc.GetParaStart(line.nPara) + line.nStart;
    return bEnd ? start + line.nLength : start;
}

// The position count lines above (negative) or below, at the x the moves
// keep.
std::size_t VerticalMove(const CDocument& doc, const CLayout& layout, SKeyMemory& memory, std::size_t pos, int count)
{
    int x = 0;
    const std::size_t current = LineIndexOf(doc, layout, pos, x);
    if (current == SIZE_MAX)
        return pos;
    // The kept x holds only while the caret is where the last vertical move left it; once it
    // stands elsewhere the x is taken afresh. So a caret at x 3000 that passes a line only 500
    // wide comes back to 3000 on the next long one.
    if (memory.nWantedAt == pos && memory.nWantedX >= 0)
        x = memory.nWantedX;
    memory.nWantedX = x;
    const auto& lines = layout.GetLines();
    const long long index = static_cast<long long>(current) + count;
    std::size_t to = 0;
    if (index < 0)
        to = 0;
    else if (index >= static_cast<long long>(lines.size()))
        to = doc.GetLength();
    else
        to = layout.PointToPosition(doc, x, lines[static_cast<std::size_t>(index)].nTop);
    memory.nWantedAt = to;
    return to;
}

void MoveCaret(CEditor& editor, std::size_t pos, bool bExtend)
{
    if (bExtend) {
        std::size_t from = 0, to = 0;
        editor.GetSelection(from, to);
        // The end where the caret is not is the anchor and stays put. With 5 to 9 selected and the
        // caret at 9, a move to 3 calls Select(5, 3).
        const std::size_t anchor = editor.GetCaret() == from ? to : from;
        editor.Select(anchor, pos);
    } else {
        editor.SetCaret(pos);
    }
}

bool Run(const SKeyContext& context, unsigned command)
{
    return context.runCommand && context.runCommand(command);
}

}  // namespace

// From U+00C0 up everything counts as a letter except the multiplication and division signs,
// U+2000 to U+2BFF (dashes, quotes, arrows) and the object mark. A no-break space (U+00A0) lies
// below that and ends a word.
bool IsWordChar(char32_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7 && !(c >= 0x2000 && c <= 0x2BFF) && c != 0xFFFC);
}

// In "cat  dog" with two blanks, forward from 0 passes the letters to 3 and the blanks to 5;
// backward from 5 goes over the blanks to 3, then to 0. Positions past the end are clamped.
std::size_t WordEdge(const CDocument& doc, std::size_t pos, bool bForward)
{
    const std::size_t length = doc.GetLength();
    if (bForward) {
        if (pos >= length)
            return length;
        const char32_t here = CharAt(doc, pos);
        if (!IsWordChar(here) && here != ' ')
            return pos + 1;
        std::size_t p = pos;
        while (p < length && IsWordChar(CharAt(doc, p)))
            ++p;
        while (p < length && CharAt(doc, p) == ' ')
            ++p;
        return p;
    }
    std::size_t p = std::min(pos, length);
    while (p > 0 && CharAt(doc, p - 1) == ' ')
        --p;
    if (p > 0 && !IsWordChar(CharAt(doc, p - 1)))
        return p - 1;
    while (p > 0 && IsWordChar(CharAt(doc, p - 1)))
        --p;
    return p;
}

// Looks both ways, so a position just after a word still finds it: in "one two" position 3 gives 0
// to 3.
void WordAt(const CDocument& doc, std::size_t pos, std::size_t& from, std::size_t& to)
{
    const std::size_t length = doc.GetLength();
    from = to = std::min(pos, length);
    while (from > 0 && IsWordChar(CharAt(doc, from - 1)))
        --from;
    while (to < length && IsWordChar(CharAt(doc, to)))
        ++to;
}

bool HandleKeyDown(CEditor& editor, const SKeyContext& context, SKeyMemory& memory, unsigned virtualKey)
{
    const bool bShift = context.bShift;
    const bool bCtrl = context.bCtrl;
    const CDocument& doc = editor.GetDocument();
    const std::size_t caret = editor.GetCaret();
    const std::size_t length = doc.GetLength();
    if (bCtrl) {
        // The keys of the editing commands, as every editor has them.
        struct SCommandKey {
            unsigned key;
            bool bShift;
            unsigned command;
        };
        static const SCommandKey kCommandKeys[] = {
            {'C', false, ID_TER_COPY},       {VK_INSERT, false, ID_TER_COPY}, {'X', false, ID_TER_CUT},
            {'V', false, ID_TER_PASTE},      {'Z', false, ID_TER_UNDO},       {'Y', false, ID_TER_REDO},
            {'Z', true, ID_TER_REDO},        {'A', false, ID_TER_SELECT_ALL},
        };
        // Shift must match exactly: Ctrl+Shift+Z finds redo, while Ctrl+Shift+C finds nothing and
        // goes on to the code below. A match returns at once, even when the command reports false.
        for (const SCommandKey& entry : kCommandKeys)
            if (entry.key == virtualKey && entry.bShift == bShift)
                return Run(context, entry.command);
        if (!bShift && (virtualKey == 'B' || virtualKey == 'I' || virtualKey == 'U')) {
            const std::uint32_t bit = virtualKey == 'B' ? TS_BOLD : virtualKey == 'I' ? TS_ITALIC : TS_ULINE;
            std::size_t from = 0, to = 0;
            editor.GetSelection(from, to);
            if (from >= to) {
                // No selection: the look of what is typed next.
                if (editor.IsReadOnly())
                    return false;
                editor.SetTypingStyle(bit, (doc.GetFormat(editor.GetTypingFormat()).nStyle & bit) == 0);
                return true;
            }
            // The first selected character decides for the whole range: bold there takes bold off
            // everywhere, otherwise all of it becomes bold.
            const bool bOn = (doc.GetFormat(doc.GetFormatAt(from)).nStyle & bit) == 0;
            return editor.SetStyle(from, to, bit, bOn);
        }
    }
    if (bShift && !bCtrl && virtualKey == VK_DELETE)
        return Run(context, ID_TER_CUT);
    if (bShift && !bCtrl && virtualKey == VK_INSERT)
        return Run(context, ID_TER_PASTE);
    auto layout = [&]() -> const CLayout* { return context.layout ? context.layout() : nullptr; };
    switch (virtualKey) {
    case VK_LEFT:
    case VK_RIGHT: {
        const bool bForward = virtualKey == VK_RIGHT;
        // A plain arrow drops the selection and lands on its edge instead of moving one further,
        // with Ctrl too.
        if (editor.HasSelection() && !bShift) {
            std::size_t from = 0, to = 0;
            editor.GetSelection(from, to);
            MoveCaret(editor, bForward ? to : from, false);
        } else if (bCtrl) {
            MoveCaret(editor, WordEdge(doc, caret, bForward), bShift);
        } else {
            MoveCaret(editor, NextCaretStop(doc, caret, bForward), bShift);
        }
        return true;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        const CLayout* shown = layout();
        if (!shown)
            return false;
        const int page = std::max(context.nPageLines, 1);
        const int count = virtualKey == VK_UP ? -1 : virtualKey == VK_DOWN ? 1 : virtualKey == VK_PRIOR ? -page : page;
        MoveCaret(editor, VerticalMove(doc, *shown, memory, caret, count), bShift);
        return true;
    }
    case VK_HOME:
    case VK_END: {
        const bool bEnd = virtualKey == VK_END;
        if (bCtrl) {
            MoveCaret(editor, bEnd ? length : 0, bShift);
            return true;
        }
        const CLayout* shown = layout();
        if (!shown)
            return false;
        MoveCaret(editor, LineEdge(doc, *shown, caret, bEnd), bShift);
        return true;
    }
    case VK_DELETE:
        if (editor.HasSelection())
            return editor.DeleteSelection();
        return caret < length &&
               editor.DeleteRange(caret, bCtrl ? WordEdge(doc, caret, true) : NextCaretStop(doc, caret, true));
    case VK_BACK:
        // Backspace alone types a character (WM_CHAR 8); with Ctrl it takes
        // the word before the caret.
        if (!bCtrl)
            return false;
        if (editor.HasSelection())
            return editor.DeleteSelection();
        return caret > 0 && editor.DeleteRange(WordEdge(doc, caret, false), caret);
    default: return false;
    }
}

bool HandleChar(CEditor& editor, const SKeyContext& context, char32_t character)
{
    if (editor.IsReadOnly())
        return false;
    switch (character) {
    case '\b': {
        // Backspace takes one character back, a mark before its letter.
        if (editor.HasSelection())
            return editor.DeleteSelection();
        const std::size_t caret = editor.GetCaret();
        return caret > 0 && editor.DeleteRange(caret - 1, caret);
    }
    // Shift+Return types character 0x0B, at which the layout ends a line without ending the
    // paragraph.
    case '\r': return editor.TypeText(context.bShift ? "\v" : "\r\n");
    case '\t': return editor.TypeText("\t");
    default: break;
    }
    // Ctrl with a letter also arrives as a control character (Ctrl+B as 2); it must not get into
    // the text.
    if (character < 0x20 || character == 0x7F)
        return false;
    std::string utf8;
    AppendUtf8(utf8, character);
    return editor.TypeText(utf8);
}

}  // namespace ter
