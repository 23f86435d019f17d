// The keys of an editor window, as the library's window procedure takes
// them (ter.h): a key going down (WM_KEYDOWN: the caret's moves, Delete,
// Ctrl with Backspace, the clipboard's and undo's keys, Ctrl+B, I and U) and
// a character typed (WM_CHAR: text, Backspace, Return, Shift+Return for a
// line break, Tab). The moves by lines go by the layout the text is shown
// in; Left, Right and Delete step over a grapheme cluster, Backspace takes
// back one character. Word edges are here too, for a view's mouse. One
// thread at a time, the editor's.
#pragma once

#include "platform/ter/tereditor.h"
#include "platform/ter/terlayout.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace ter {

// The start of the word before a position (over the blanks before it), or
// after the word and its blanks from a position; a paragraph end or an
// object is a word of its own.
std::size_t WordEdge(const CDocument& doc, std::size_t pos, bool bForward);
// The word around a position: from the first word character before it to
// the last after it (from == to between two non-word characters).
void WordAt(const CDocument& doc, std::size_t pos, std::size_t& from, std::size_t& to);
// Whether a character belongs to a word (letters, digits, '_').
bool IsWordChar(char32_t c);

// What the keys need from where they come: the shift keys' state, the
// layout the text is shown in (laid out when asked for) and how many lines
// a page holds, and how a command of a key runs (Ctrl+C: ID_TER_COPY, ...),
// which a view may route its own way. A step that is empty does nothing.
struct SKeyContext {
    bool bShift = false;
    bool bCtrl = false;
    std::function<const CLayout*()> layout;
    int nPageLines = 1;
    std::function<bool(unsigned command)> runCommand;
};

// What the keys remember between presses: the x that moves up and down
// keep while the caret stays where the last one put it.
struct SKeyMemory {
    int nWantedX = -1;
    std::size_t nWantedAt = static_cast<std::size_t>(-1);
};

// A key going down (a virtual key); true when it did something.
bool HandleKeyDown(CEditor& editor, const SKeyContext& context, SKeyMemory& memory, unsigned virtualKey);
// A character typed; true when it changed the text. A read-only text takes
// none.
bool HandleChar(CEditor& editor, const SKeyContext& context, char32_t character);

}  // namespace ter
