// The escaped form in which settings files keep texts: control bytes and the
// backslash become backslash sequences, and the whole text goes between "<"
// and ">". The settings file and the older files' settings readers use these
// functions. Any thread.
//
// Escaping, byte by byte: a byte of 32 or more other than the backslash is
// copied (UTF-8 passes unchanged); backslash gives "\\", tab "\t", LF "\n",
// CR "\r"; with commands set, 0x01 gives "\b" and 0x02 "\e"; every other
// byte below 32 gives "\x" and two upper-case hexadecimal digits.
//
// Unescaping: "\?" gives "?", "\\" a backslash, "\n", "\r" and "\t" their
// byte, "\x" or "\X" with two hexadecimal digits (either case) that byte;
// with commands set "\b" gives 0x01 and "\e" 0x02. Any other backslash pair
// stays as it is, and so does a backslash at the very end. A "\x00" ends the
// text. A text without backslashes reads back unchanged.
//
// Texts end at their first zero byte.
#pragma once

#include <string>

// text becomes "<" + its escaped form + ">". The settings file passes
// commands false, so that 0x01 and 0x02 are written as "\x01" and "\x02";
// texts of items pass true.
void FormatStringForWriteToINI(std::string& text, bool commands = true);

// Drops one leading "<", unescapes, then drops one trailing ">" of the
// result. The reverse of FormatStringForWriteToINI with the same flag.
void FormatStringFromReadINI(std::string& text, bool commands = true);

// The escaped form of text.
std::string atofa(const std::string& text, bool commands);

// Escapes into out while fewer than max bytes have been written (a byte
// takes at most four), then writes a zero; returns a pointer to that zero.
// out must hold max + 4 bytes.
char* atofa(const char* text, char* out, int max, bool commands);

// The unescaped form of text.
std::string fatoa(const std::string& text, bool commands);

// Unescapes into out, which never receives more than text holds; out may be
// text itself. Returns a pointer to the terminating zero written.
char* fatoa(const char* text, char* out, bool commands);
