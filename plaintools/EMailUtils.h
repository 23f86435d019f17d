// E-mail and web addresses in texts: reading the entries of an address list,
// building an address text from an address and a display name, finding the
// e-mail addresses in free text and recognising a web or e-mail address
// where a text begins. The walks compare bytes as ASCII: a byte of 0x80 or
// more ends an address like a control character. No shared state; any
// thread. Nothing raises but std::bad_alloc; a text that does not parse
// gives an empty address.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

using CStringSet = std::set<std::string>;

// Reads the first entry of an address list. An entry ends at a "," or ";"
// outside double quotes once an "@" has been seen (so a comma inside a
// display name does not split), or at the end of the list. With "<...>" in
// the entry the address is what the last "<" encloses and name the text
// before it, trimmed of blanks, tabs, quotes, CR and LF, without "<" or ">",
// backslash escapes resolved; otherwise the address is the whole entry and
// name empty. The address is then passed through RemoveComments with
// removeComments, else trimmed of white space. *next (when next is not null)
// points behind the separator, or is null at the end of the list.
std::string GetAddress(const char* list, std::string& name, const char** next, bool removeComments);

// The bare address of an address text: its last blank-separated word, with
// one "<" in front and one ">" behind removed when it has three or more
// characters.
std::string GetMailAddress(const std::string& text);

// Every non-empty address of the list (read by GetAddress, comments
// removed) with its display name; an address seen twice keeps its first
// name. out is cleared first.
void ExtractEMailAddresses(const std::string& list, std::map<std::string, std::string>& out);

// The bare addresses of the pieces between ";" that are longer than four
// characters. out is cleared first.
void ExtractEMailAddresses(const std::string& list, std::vector<std::string>& out);

// Inserts into out every e-mail address that begins a word of text. Returns 0.
int CollectEMails(std::string text, CStringSet& out);

// out = the name in double quotes (its quotes and backslashes escaped with a
// backslash) when it is not empty, then the address: after a name a blank
// and the address in angle brackets, else the bare address. Returns whether
// the address is not empty.
bool CreateEMailReference(const char* address, const char* name, std::string& out);

// Not empty, a "." that is not the first character, no "." at the end,
// exactly one "@" and no blank. A null text is asserted.
bool IsLooksLikeEmailAddress(const char* text);

// Whether a web address ("http://" and the other schemes, "www.", "file://")
// or an e-mail address (with or without "mailto:") begins at text; length
// receives its length in bytes and isMail whether it is an e-mail address
// (isMail is left alone when the text begins with a scheme, or cannot begin
// an address). Characters that end a sentence or enclose an address are not
// part of it.
bool IsValidURL(const char* text, int& length, bool& isMail);

// Whether the text is a link outside the program; there are none: false.
bool IsExternalLink(const char* text);

// Finds a postal address in text: a block of 3 to 6 lines (ending in CR or
// 0x17; CR LF counts as one) that begins at the first printable ASCII
// character, has lines of 7 to 255 characters on average, ends where the
// text ends or the next line is empty or begins with ".", and whose last
// character is a digit or "'" (which becomes a blank in text). address
// receives the first line and each further line from its first letter or
// digit, each followed by CR. Returns 1 when found, else 0.
int ExtractAddress(std::string& text, std::string& address);
