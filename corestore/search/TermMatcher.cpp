#include "corestore/search/TermMatcher.h"

#include "plaintools/CharClasses.h"

#include <algorithm>
#include <cstring>

namespace {

char32_t Fold(char32_t c, bool bCaseSensitive)
{
    return bCaseSensitive ? c : charclass::Upper(c);
}

// How often an ASCII character stands in prose, roughly per thousand bytes
// (a capital a tenth of its small letter); the skip picks the rarest.
int Frequency(char c)
{
    static const int letters[26] = {65, 12, 22, 35, 100, 18, 16, 50, 57, 1, 6, 33, 20,
                                    55, 62, 15, 1,  48, 52, 75, 22, 8,  19, 1, 16, 1};
    if (c >= 'a' && c <= 'z')
        return letters[c - 'a'] * 10;
    if (c >= 'A' && c <= 'Z')
        return letters[c - 'A'];
    if (c == ' ')
        return 1800;
    if (c >= '0' && c <= '9')
        return 50;
    return 30;
}

}  // namespace

CTermMatcher::CTermMatcher(std::string_view term, bool bCaseSensitive, bool bWholeWords, bool bPattern)
    : m_bCaseSensitive(bCaseSensitive), m_bWholeWords(bWholeWords)
{
    std::vector<char32_t> chars;
    for (std::size_t pos = 0; pos < term.size();)
        chars.push_back(Fold(charclass::Next(term, pos), bCaseSensitive));
    m_nChars = chars.size();
    m_nWords = (m_nChars + 63) / 64;
    m_wild.assign(m_nWords, 0);
    for (std::size_t i = 0; i < m_nChars; ++i)
        if (bPattern && chars[i] == 0)
            m_wild[i / 64] |= std::uint64_t{1} << (i % 64);
    m_ascii.resize(128 * m_nWords);
    for (int c = 0; c < 128; ++c)
        std::copy(m_wild.begin(), m_wild.end(), m_ascii.begin() + c * static_cast<std::ptrdiff_t>(m_nWords));
    for (char32_t c : chars)
        if (c >= 128)
            m_wideChars.push_back(c);
    std::sort(m_wideChars.begin(), m_wideChars.end());
    m_wideChars.erase(std::unique(m_wideChars.begin(), m_wideChars.end()), m_wideChars.end());
    m_wide.resize(m_wideChars.size() * m_nWords);
    for (std::size_t k = 0; k < m_wideChars.size(); ++k)
        std::copy(m_wild.begin(), m_wild.end(), m_wide.begin() + static_cast<std::ptrdiff_t>(k * m_nWords));
    for (std::size_t i = 0; i < m_nChars; ++i) {
        if (bPattern && chars[i] == 0)
            continue;
        std::uint64_t bit = std::uint64_t{1} << (i % 64);
        if (chars[i] < 128) {
            m_ascii[chars[i] * m_nWords + i / 64] |= bit;
        } else {
            auto at = std::lower_bound(m_wideChars.begin(), m_wideChars.end(), chars[i]) - m_wideChars.begin();
            m_wide[static_cast<std::size_t>(at) * m_nWords + i / 64] |= bit;
        }
    }
    // The skip: the rarest ASCII character of the term's leading run of ASCII
    // characters that are no wildcards. Without case, "S" and "I" also stand
    // for the two-byte long s and dotless i, so the skip cannot be one of them
    // and a match may begin up to two bytes a character before it.
    std::size_t run = 0;
    while (run < m_nChars && chars[run] < 128 && !(bPattern && chars[run] == 0))
        ++run;
    int rarest = 1 << 30;
    for (std::size_t k = 0; k < run; ++k) {
        const char c = static_cast<char>(chars[k]);
        if (!bCaseSensitive && (c == 'S' || c == 'I'))
            continue;
        const int frequency = Frequency(c);
        if (frequency < rarest) {
            rarest = frequency;
            m_nSkipChar = k;
        }
    }
    if (rarest != 1 << 30) {
        const char c = static_cast<char>(chars[m_nSkipChar]);
        m_cSkip[0] = c;
        m_cSkip[1] = bCaseSensitive ? c : static_cast<char>(charclass::Lower(static_cast<char32_t>(c)));
        m_nSkipBack = m_nSkipChar;
        for (std::size_t k = 0; k < m_nSkipChar && !bCaseSensitive; ++k)
            m_nSkipBack += chars[k] == 'S' || chars[k] == 'I';
        for (std::size_t k = 0; k < run; ++k)
            m_sLead.push_back(static_cast<char>(chars[k]));
    }
}

const std::uint64_t* CTermMatcher::MaskOf(char32_t c) const
{
    if (c < 128)
        return &m_ascii[c * m_nWords];
    auto it = std::lower_bound(m_wideChars.begin(), m_wideChars.end(), c);
    if (it != m_wideChars.end() && *it == c)
        return &m_wide[static_cast<std::size_t>(it - m_wideChars.begin()) * m_nWords];
    return m_wild.data();
}

bool CTermMatcher::RuledOut(std::string_view text, std::size_t from, std::size_t hit) const
{
    // Only ASCII before the skip character: the match can begin at one place.
    const std::size_t back = std::min(hit, m_nSkipBack);
    for (std::size_t i = hit - back; i < hit; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    if (hit < from + m_nSkipChar)
        return true;
    const std::size_t start = hit - m_nSkipChar;
    if (text.size() - start < m_sLead.size())
        return true;
    for (std::size_t k = 0; k < m_sLead.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(text[start + k]);
        if (c >= 0x80)
            return false;  // may be a character that folds to the term's
        const char folded = m_bCaseSensitive || c < 'a' || c > 'z' ? static_cast<char>(c) : static_cast<char>(c - 32);
        if (folded != m_sLead[k])
            return true;
    }
    return false;
}

namespace {

// The first position from `from` of either byte, or the text's size.
std::size_t NearerByte(std::string_view text, std::size_t from, char one, char other)
{
    // Both byte forms are looked for a piece at a time: a form the text
    // lacks is then never looked for to the end, once per hit of the other.
    constexpr std::size_t kPiece = 4096;
    for (std::size_t at = from; at < text.size(); at += kPiece) {
        const std::size_t size = std::min(kPiece, text.size() - at);
        const char* piece = text.data() + at;
        const auto* first = static_cast<const char*>(std::memchr(piece, one, size));
        if (other != one) {
            const std::size_t before = first ? static_cast<std::size_t>(first - piece) : size;
            if (const auto* hit = static_cast<const char*>(std::memchr(piece, other, before)))
                return at + static_cast<std::size_t>(hit - piece);
        }
        if (first)
            return at + static_cast<std::size_t>(first - piece);
    }
    return text.size();
}

}  // namespace

template <class F>
void CTermMatcher::Scan(std::string_view text, std::size_t from, F onMatch) const
{
    if (m_nChars == 0) {
        if (from <= text.size())
            onMatch(from);
        return;
    }
    // Whether the character before `from` is a letter or digit.
    bool bPrevAlnum = false;
    if (m_bWholeWords && from > 0) {
        std::size_t back = from > 4 ? from - 4 : 0;
        char32_t prev = 0;
        for (std::size_t pos = back; pos < from;)
            prev = charclass::Next(text, pos);
        bPrevAlnum = charclass::IsAlnum(prev);
    }
    // Start offsets and the alnum class of the last m+1 characters.
    const std::size_t ring = m_nChars + 1;
    std::vector<std::size_t> starts(ring, 0);
    std::vector<unsigned char> alnum(ring, 0);
    std::vector<std::uint64_t> state(m_nWords, 0);
    const std::size_t top = (m_nChars - 1) / 64;
    const std::uint64_t topBit = std::uint64_t{1} << ((m_nChars - 1) % 64);
    std::size_t count = 0;  // characters read
    bool bPending = false;   // some bit of state is set
    std::size_t pos = from;
    while (pos < text.size()) {
        if (!bPending && m_cSkip[0] != 0 && !m_bWholeWords) {
            // Skip to the nearer byte form of the skip character, which stands
            // at least m_nSkipChar bytes after a match's start; a candidate
            // that plain ASCII bytes rule out is passed over without the
            // automaton.
            std::size_t look = pos + m_nSkipChar;
            std::size_t best = text.size();
            for (;;) {
                if (look >= text.size())
                    return;
                best = NearerByte(text, look, m_cSkip[0], m_cSkip[1]);
                if (best >= text.size())
                    return;
                if (!RuledOut(text, pos, best))
                    break;
                look = best + 1;
            }
            pos = std::max(pos, best - std::min(best, m_nSkipBack));
        }
        std::size_t start = pos;
        char32_t c = charclass::Next(text, pos);
        const std::uint64_t* mask = MaskOf(Fold(c, m_bCaseSensitive));
        std::uint64_t carry = 1;
        std::uint64_t any = 0;
        for (std::size_t w = 0; w < m_nWords; ++w) {
            std::uint64_t next = ((state[w] << 1) | carry) & mask[w];
            carry = state[w] >> 63;
            state[w] = next;
            any |= next;
        }
        bPending = any != 0;
        std::size_t slot = count % ring;
        starts[slot] = start;
        if (m_bWholeWords)
            alnum[slot] = charclass::IsAlnum(c) ? 1 : 0;
        ++count;
        if (!(state[top] & topBit))
            continue;
        std::size_t first = count - m_nChars;  // the match's first character
        std::size_t matchStart = starts[first % ring];
        if (m_bWholeWords) {
            bool bBefore = first == 0 ? bPrevAlnum : alnum[(first - 1) % ring] != 0;
            if (bBefore)
                continue;
            if (pos < text.size()) {
                std::size_t peek = pos;
                if (charclass::IsAlnum(charclass::Next(text, peek)))
                    continue;
            }
        }
        if (onMatch(matchStart))
            return;
    }
}

long long CTermMatcher::Find(std::string_view text, std::size_t from) const
{
    long long found = -1;
    Scan(text, from, [&](std::size_t at) {
        found = static_cast<long long>(at);
        return true;
    });
    return found;
}

long long CTermMatcher::FindLast(std::string_view text, std::size_t last) const
{
    long long found = -1;
    Scan(text, 0, [&](std::size_t at) {
        if (at > last)
            return true;
        found = static_cast<long long>(at);
        return false;
    });
    return found;
}
