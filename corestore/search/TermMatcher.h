// CTermMatcher: finds a search term in a text character by character, with
// or without case, whole words only or anywhere, a NUL character of the
// term matching any one character when it is a pattern. The scan is one
// pass over the text whatever the term (a bit-parallel automaton over the
// term's characters), so a long term against a long text costs the text's
// length times the term's length in 64-character words. Built once per term;
// const use from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CTermMatcher {
public:
    CTermMatcher(std::string_view term, bool bCaseSensitive, bool bWholeWords, bool bPattern);

    // The byte offset of the first match that starts at `from` or later, or
    // -1. An empty term is found at `from`.
    long long Find(std::string_view text, std::size_t from = 0) const;
    // The byte offset of the last match that starts at `last` or before, or -1.
    long long FindLast(std::string_view text, std::size_t last) const;
    // The term's length in characters.
    std::size_t Length() const { return m_nChars; }

private:
    // Calls onMatch(start) for each match from `from` on until it answers true.
    template <class F>
    void Scan(std::string_view text, std::size_t from, F onMatch) const;
    const std::uint64_t* MaskOf(char32_t c) const;
    // Whether no match that begins at `from` or later holds the skip
    // character at `hit`, as far as plain ASCII bytes tell.
    bool RuledOut(std::string_view text, std::size_t from, std::size_t hit) const;

    bool m_bCaseSensitive;
    bool m_bWholeWords;
    std::size_t m_nChars = 0;
    std::size_t m_nWords = 0;
    // Masks per ASCII character, then per other character (sorted), each
    // m_nWords long; m_wild for a character the term does not hold.
    std::vector<std::uint64_t> m_ascii;
    std::vector<char32_t> m_wideChars;
    std::vector<std::uint64_t> m_wide;
    std::vector<std::uint64_t> m_wild;
    // The byte forms of a rare ASCII character of the term, its character
    // index, and how many bytes before it a match may begin at the most: the
    // scan skips to it while nothing is pending. No forms: no skip.
    char m_cSkip[2] = {0, 0};
    std::size_t m_nSkipChar = 0;
    std::size_t m_nSkipBack = 0;
    // The term's leading run of ASCII characters that are no wildcards, folded.
    std::string m_sLead;
};
