// Where a text may break into lines (Unicode's line breaking, UAX #14) and
// where a caret may stand (between grapheme clusters, UAX #29), by ICU's
// break iterators, whose rules Qt's text layout follows too: a line breaks
// after a hyphen or a blank, at a zero-width space, between CJK ideographs,
// between Thai words (by ICU's dictionary), never inside a word or at a
// no-break space; a caret never stands inside a letter with its marks or an
// emoji with its modifiers. Positions count code points. Any thread.
#pragma once

#include "platform/ter/terdocument.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace ter {

// For each position from 0 to the text's end: whether a line may start
// there (never at 0; always at the end).
std::vector<bool> LineStartsOf(std::u32string_view text);
// For each position from 0 to the text's end: whether it is a grapheme
// cluster's edge (always at 0 and at the end).
std::vector<bool> CaretStopsOf(std::u32string_view text);

// The caret stop after (or before) an absolute position of a document: a
// paragraph end is a stop of its own, an object a cluster.
std::size_t NextCaretStop(const CDocument& doc, std::size_t pos, bool bForward);

}  // namespace ter
