// The character encodings a message can be shown in: the table behind the
// e-mail window's "Encoding" menu (a code page, a menu text and a MIME
// charset per row; code page -1 is a separator) and the lookup of a MIME
// charset name, as a message or a browser document reports it, to its
// Windows code page. Constant tables; any thread.
#pragma once

#include <string>
#include <string_view>

// The number of rows of the encoding table: 52.
int GetEncodingCount();
// The row's code page; -1 for a separator and for a row outside 0..51.
int GetEncodingCodePage(int row);
// The row's menu text; empty for a separator and outside the table.
std::string GetEncodingDisplayName(int row);
// The row's MIME charset name; empty for a separator and outside the table.
std::string GetEncodingCharset(int row);
// The code page of a charset name, its ASCII letters compared without
// regard to case; -1 for a name the table does not hold. Nothing is
// trimmed: " utf-8" or "\"utf-8\"" is not found.
int FindCodePageByCharset(std::string_view charset);
