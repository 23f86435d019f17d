// The spelling library's calls, in place of SPELL32, over Hunspell with
// Debian's dictionaries: check a word, split a line into words, select the
// user dictionary, add a word to it and delete one from it.
//
// A word is correct when the main dictionary (Hunspell's, by default
// Debian's en_US) knows it or the selected user dictionary holds it: as
// written; a word with a capital first letter also as the same word with
// that letter in lower case; a word all in capitals also all in lower case
// and with only its first letter a capital (ASCII letters). A user
// dictionary is a text file of words separated by commas
// ("Quillbox,Brelmont,"); a missing file is an empty dictionary, made when
// a word is added. Every change rewrites the file whole beside the old one
// (platform/fsutil).
//
// The selected dictionary and the main dictionary are process-wide; every
// call may come from any thread and takes one lock.
#pragma once

#include "platform/wintypes/messages.h"

#include <cstddef>
#include <string>
#include <vector>

// The longest word handed out, with its terminating zero.
constexpr int kSpellMaxWord = 256;
// The largest user dictionary file that is read.
constexpr long kSpellMaxDictionaryBytes = 16L * 1024 * 1024;

// The outcome of a check: flags, then the replacement the user chose (an
// interactive check only; empty otherwise).
struct StrStResult {
    DWORD dwFlags = 0;
    char szReplacement[kSpellMaxWord] = {};
};

// Set by a check that found the word wrong.
constexpr DWORD SPELL_WORD_WRONG = 0x0001;
// The user chose to ignore the word (for the rest of the session): set by
// the correction and by every later check of the word.
constexpr DWORD SPELL_WORD_IGNORED = 0x0010;
// The user closed the correction without a choice.
constexpr DWORD SPELL_CHECK_CANCELLED = 0x0020;

// Checks the word (UTF-8). Mode 0 checks quietly; the library offers no
// interactive correction here, so every mode checks quietly. The owner is
// not used. Non-zero when the word is correct; otherwise 0 with
// SPELL_WORD_WRONG in the result's flags. The result may be null.
int SpellCheckWord(const char* word, UINT mode, HWND owner, StrStResult* result);

// The main dictionary's corrections of a word, best first, at most
// maxCount; none without a main dictionary.
std::vector<std::string> SpellSuggestWords(const char* word, std::size_t maxCount = 10);

// Selects the user dictionary that SpellAddWord and SpellDeleteWord work on
// and SpellCheckWord consults; null or empty deselects. With previous, the
// path selected before goes there (empty when none). Non-zero on success;
// 0 (nothing selected then) for a file that exists and cannot be read or
// is larger than kSpellMaxDictionaryBytes.
int SpellSelectUserDictionary(const char* path, std::string* previous);

// Finds the next word of the line from *position (a byte offset; the line
// is lineLength bytes long, or up to its zero byte when lineLength is
// negative). A word is a run of letters (ASCII letters and every character
// beyond ASCII but the blanks and punctuation of Latin-1 and of the
// general punctuation block), with the main dictionary's word characters
// (digits and the typographic apostrophe for en_US) and an ASCII
// apostrophe between two letters. On a word: its start to *position, its
// byte length to *length, the word (cut at a character boundary to fit
// kSpellMaxWord, zero-terminated) to word, and the length is returned. At
// the end of the line: 0, *length 0, word empty, *position unchanged.
int SpellParseLine(const char* line, char* word, int* position, int* length, int lineLength);

// Adds the word to the selected user dictionary and writes the file.
// Non-zero on success (also when it held the word already); 0 when nothing
// is selected, the word is empty, too long, not UTF-8, holds a comma or a
// control character, or the file cannot be written (the dictionary then stays as it
// was).
int SpellAddWord(const char* word);
// Deletes the word from the selected user dictionary and writes the file.
// Non-zero on success; 0 when nothing is selected, the dictionary does not
// hold the word, or the file cannot be written.
int SpellDeleteWord(const char* word);

// The main dictionary: "<base>.aff" and "<base>.dic". Until set,
// "/usr/share/hunspell/en_US". False (no main dictionary then: only the
// user dictionary's words are correct) when either file is missing.
bool SpellSetMainDictionary(const std::string& basePath);
// The base path of the main dictionary in use, empty when none.
std::string SpellGetMainDictionary();
