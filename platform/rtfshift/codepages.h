// Windows code pages as RTF names them: the code page of a \fcharset value,
// decoding bytes of a code page into UTF-8, and encoding one character back
// into a code page's bytes. Single-byte pages come from built-in tables; the
// double-byte East Asian pages and any other page glibc knows go through
// iconv. Undecodable bytes become U+FFFD; nothing here fails or throws. Any
// thread.
#pragma once

#include <string>
#include <string_view>

namespace rtf_shift {

// The code page RTF files use when none is named.
constexpr int kDefaultCodePage = 1252;
// Pseudo code page of symbol fonts (\fcharset2): a byte b above 0x7F stands
// for U+F000 + b, as Windows shows it; ASCII stays ASCII.
constexpr int kSymbolCodePage = 42;

// The Windows code page of a \fcharset value; 0 for ANSI and default
// (0 and 1: the document's \ansicpg applies) and for values without one.
int CodePageOfCharset(int charset);

// True when the code page's lead bytes start two-byte characters (932, 936,
// 949, 950, 1361).
bool IsDoubleByteCodePage(int codePage);
bool IsLeadByte(int codePage, unsigned char byte);

// True when the page can be decoded (a built-in table, symbol, or iconv).
bool IsKnownCodePage(int codePage);

// Appends the UTF-8 form of bytes in the code page. An unknown page decodes
// as Windows-1252.
void DecodeCodePage(int codePage, std::string_view bytes, std::string& out);

// The bytes of one code point in the code page, empty when the page has no
// such character. ASCII is always itself.
std::string EncodeCodePoint(int codePage, char32_t codePoint);

}  // namespace rtf_shift
