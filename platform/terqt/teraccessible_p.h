// Implementation-only: the editor's view as a screen reader reads it. A text
// (its characters, one per position: a paragraph end a line feed, a picture
// or object U+FFFC), the caret, the selection, the text around an offset,
// each stretch's font and colour; edits, caret moves and selections told as
// they happen. Offsets are Qt's (UTF-16 units). User-interface thread only.
#pragma once

class CTerView;

namespace teraccess {

// Registers the interface with Qt's factory (again: no change).
void Install();

// Tells a screen reader what changed since it was last told: the text, the
// caret, the selection.
void Changed(CTerView& view);

}  // namespace teraccess
