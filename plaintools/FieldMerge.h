// Merging field values into form texts (form letters): a marker such as
// "@1" in a text is replaced by a value, or an open marker such as "{Name"
// fills a fixed-width field "{Name      }". Any thread.
#pragma once

#include <string>

// Replaces the occurrences of marker in text (compared ignoring case) by
// value:
// - A closed marker (any marker but an open one) is replaced by the value
//   without a final 0x17; a "{" directly before it and a "}" directly after
//   it go too. With an empty value (nothing but commands, 0x17 and white
//   space) the occurrence is removed; when it stood as "{marker}" not at the
//   start of the text, its whole line goes.
// - An open marker ("{" + name, two or more characters, not ending in "}")
//   followed by blanks and "}" is a field as wide as its blanks: the value is
//   written and padded with blanks to that width (an empty value leaves the
//   blanks alone); one more "{" before and "}" after go too.
// An empty marker is asserted and changes nothing.
void MergeFieldIntoText(std::string& text, std::string marker, std::string value);

// Merges up to nine values into text under the markers "@1" to "@9": the
// values are the lines behind the line of the first occurrence of marker in
// source (commands skipped), each ending in LF (or 0x17 when no LF follows),
// up to the next occurrence of marker. Nothing happens when source or text
// is empty.
void ReplaceFields(const char* marker, const char* source, std::string& text);
