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

// The text read again as if its bytes were in another charset: the bytes
// it has in fromCharset (the charset it was read in) are decoded in
// toCharset. False, and the text unchanged, when that is not lossless both
// ways (a character fromCharset lacks, bytes toCharset does not take, a
// result that does not give the same bytes back), for a charset that does
// not keep ASCII as it is (markup would not survive) and for a name the
// system's converter does not know.
bool ReDecodeText(std::string& text, const std::string& fromCharset, const std::string& toCharset);
