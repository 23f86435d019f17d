#include "corestore/search/TermMatcher.h"

#include "plaintools/CharClasses.h"

#include <algorithm>
#include <cstring>

namespace {

char32_t Fold(char32_t c, bool bCaseSensitive)
{
    return bCaseSensitive ? c : charclass::Upper(c);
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
    if (m_nChars > 0 && chars[0] < 128 && !(bPattern && chars[0] == 0)) {
        char c = static_cast<char>(chars[0]);
        m_cFirst[0] = c;
        m_cFirst[1] = bCaseSensitive ? c : static_cast<char>(charclass::Lower(static_cast<char32_t>(c)));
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
    std::size_t nextFirst[2] = {0, 0};
    bool bHaveNext[2] = {false, false};
    while (pos < text.size()) {
        if (!bPending && m_cFirst[0] != 0 && !m_bWholeWords) {
            // Skip to the nearer byte form of the first character.
            std::size_t best = text.size();
            for (int k = 0; k < 2; ++k) {
                if (k == 1 && m_cFirst[1] == m_cFirst[0])
                    break;
                if (!bHaveNext[k] || nextFirst[k] < pos) {
                    const void* hit = std::memchr(text.data() + pos, m_cFirst[k], text.size() - pos);
                    nextFirst[k] = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data())
                                       : text.size();
                    bHaveNext[k] = true;
                }
                best = std::min(best, nextFirst[k]);
            }
            if (best >= text.size())
                return;
            pos = best;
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
