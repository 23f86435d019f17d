// Free functions on texts: replacing and inserting, searching that ignores
// case or skips commands, walking a text with a cursor, trimming and shaping
// lines, and a few small helpers. Texts are UTF-8; "character" means a
// whole UTF-8 character, positions are byte offsets. In item texts a
// command is the byte 0x01, the command text and the byte 0x02 and is
// invisible; the byte 0x17 ends a line like CR.
//
// Nothing here throws except std::bad_alloc; failures show in the result.
// A failed precondition is asserted through logbook and the function goes
// on with its input as it is. Any thread, except where a function says.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <string>
#include <string_view>

constexpr char kCommandStart = '\x01';
constexpr char kCommandEnd = '\x02';
constexpr char kSoftLineEnd = '\x17';

// --- Replacing and inserting -------------------------------------------------

// Replaces every occurrence of find in text, left to right without overlaps,
// comparing characters after upper-casing them unless exactCase is non-zero.
// Returns the number of replacements; 0 for an empty text; -1 for an empty
// find text. When the result would pass 2147483645 characters (with its
// terminating zero), the text is left alone and -1 returned, unless partial
// is non-zero: then only as many occurrences as fit are replaced and their
// number returned.
int ReplaceString(std::string& text, std::string find, std::string replace, int partial, int exactCase);

// A copy of text with every occurrence of find (exact case, left to right,
// no overlaps) replaced; an empty find gives text unchanged.
std::string SubStringReplace(const std::string& text, const std::string& find, const std::string& replace);

// toCharacters non-zero: the two-character "\t" becomes a tab and "\r" a CR
// (case ignored, so "\T" and "\R" too); zero: the reverse.
void ReplaceLiteralsInString(std::string& text, int toCharacters);

// Every CR and every LF becomes CR LF (an existing CR LF becomes CR LF CR LF).
void ReplaceEOLAndNL(std::string& text);

// Inserts at byte position pos (clamped to the text). An empty inserted text
// is asserted.
void InsertString(const std::string& inserted, std::string& text, int pos);
void InsertString(char c, std::string& text, int pos);

// --- Searching and testing ---------------------------------------------------

// The first place in text where find occurs, characters compared after
// upper-casing; null when either is null or there is none; an empty find
// gives text.
const char* InString(const char* find, const char* text);

// As InString, but commands in text are skipped, both where a match may
// start and inside a match. An unterminated command is asserted and gives
// null.
const char* InStringSkipCommands(const char* find, const char* text);

// The line of text holding byte position pos. When text[pos] is CR or LF:
// line is empty and pos is returned. Otherwise the line runs from pos (from
// the start of its line when wholeLine is non-zero) to the next CR or LF or
// the end; line receives it followed by CR, and its start is returned.
int LineContaining(const std::string& text, std::string& line, int pos, int wholeLine);

// The first position after pos that holds CR or 0x17, or the text's length.
int next_eol(const std::string& text, int pos);

// The position of the character behind the first single "&" ("&&" is a
// literal ampersand), or -1.
int GetAcceleratorPos(const std::string& label);

// len > 4 and the text begins with "{\rtf" in any case.
bool IsRTFText(const char* text, int len);

// The number of runs of characters that are not white space.
int WordCount(const char* text);

// Whether the text holds only white space or nothing (also for null).
bool IsSpaceOrEmpty(const char* text);

// Whether some character is a letter (of any script).
bool ContainsAlpha(const std::string& text);
bool ContainsAlpha(const char* text);

// The text with every character upper-cased by Unicode's simple case
// mapping, the same in every locale; bytes that are not UTF-8 stay as they
// are.
std::string MakeUpperText(std::string_view text);
// Whether the texts are equal when every character of both is upper-cased.
bool EqualsNoCase(std::string_view a, std::string_view b);

// --- Walking a text with a cursor ---------------------------------------------
// Here white space is blank, tab, CR and LF unless a function says otherwise.
// Every walk stops at the terminating zero.

// Skips white space, then takes the characters up to the next white space or
// the end; the cursor stays on the character that ended the token. Returns
// whether the token is non-empty.
bool GetToken(const char** cursor, std::string& token);

// The n-th token of text (n calls of GetToken from its start, n counted from
// 1); returns whether it is non-empty.
bool nth_token_cpy(std::string& token, const std::string& text, int n);

// out = the characters from the cursor up to the next stop character or the
// end; the cursor stays on the stop character. Returns out.
std::string& GetStrUpTo(const char*& cursor, char stop, std::string& out);

// out = the text up to its first CR or LF. Returns out.
std::string& GetFirstLine(const char* text, std::string& out);

// Moves past blanks, tabs, CR and LF.
void SkipInvisible(const char*& cursor);
// The kind of value a text holds for sorting, after leading blanks, tabs, CR
// and LF: 1 a date in the locale's short layout, 3 a number, 2 anything else
// (and a null text). Defined beside the date scanner.
int DetermineSortType(const char* text);
// Moves past white space of any script.
void SkipSpaces(const char*& cursor);
// Moves to the next decimal digit or the end.
void SkipToDigit(const char*& cursor);
// Moves to the next LF, CR or 0x17, or the end.
void SkipToEOL(const char*& cursor);
// Moves to the next blank, tab, CR or LF, or the end.
void SkipVisible(const char*& cursor);

// --- Shaping texts -------------------------------------------------------------

// Removes leading and trailing blanks (only the blank). Returns text.
std::string& TrimEdges(std::string& text);

// A copy without the parts in round brackets (nested brackets count;
// brackets inside double quotes are kept), trimmed of white space.
std::string RemoveComments(const char* text);

// Removes every LF, and every CR that directly follows a kept CR, so that no
// empty line remains and lines end in CR alone.
void RemoveEmptyLines(std::string& text);

// Appends a CR unless the text ends in one.
void InsureEolAtEnd(std::string& text);

// Puts (width - characters x charWidth) / 2 blanks in front (none when that
// is negative).
void CenterText(std::string& text, int width, int charWidth);

// Every character except keep becomes "A" (a letter), "0" (a digit) or a
// blank.
void classify(std::string& text, char keep);

// Writes the letter form of n >= 1 into buffer: letter (n - 1) mod 26,
// "a".."z" (or "A".."Z" with upper non-zero), repeated (n - 1) / 26 + 1
// times, then a zero; 1 gives "a", 27 "aa". n < 1 writes the zero alone.
// The buffer must hold (n - 1) / 26 + 2 bytes.
void AlphaFormat(char* buffer, int n, int upper);

// Backslashes become "|" and every other character lower case, so that the
// text can name a system-wide lock. An empty name is asserted.
void ValidMutexName(std::string& name);

// "c_" followed by the text up to its first blank, with every character that
// is not a letter or a digit replaced by "_".
std::string ConvertStringIntoContextString(const std::string& text);

// --- Small helpers ---------------------------------------------------------------

// A 32-bit identity: the random generator, seeded once per process from the
// tick count, shifted left by 8, OR the low byte of the tick count. A zero
// result is asserted.
DWORD GenerateIdentity();

// Takes the first pending keyboard message (WM_KEYFIRST to WM_KEYLAST) off
// the calling thread's message queue and tells whether it was the Escape
// key; false when none is pending.
bool EscapeKeyWasPressed();
