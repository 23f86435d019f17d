// The caption editor's spelling check: the words of the selection (or of
// the whole text) go to the host's speller, which offers corrections of a
// wrong word; web addresses and the parts of dotted names are passed over.
#include "selector/SelectorEdit.h"

#include "platform/logbook/logbook.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "selector/SelectorWnd.h"
#include "widgetkit/Speller.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool EqualsNoCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both strings must end together, so "http" does not match "https".
    return i == a.size() && !b[i];
}

std::size_t NextStop(const std::string& text, std::size_t from, bool bDotToo)
{
    // Stops at a blank, or also at a dot when bDotToo is set, and gives the text's size when
    // neither follows.
    while (from < text.size() && !IsBlank(text[from]) && !(bDotToo && text[from] == '.'))
        ++from;
    return from;
}

}  // namespace

bool CSelectorEdit::IsAddressWord(const std::string& text, const std::string& word, int nStart, int& nPos)
{
    const std::size_t start = static_cast<std::size_t>(nStart);
    const std::size_t end = start + word.size();
    if (EqualsNoCase(word, "http") || EqualsNoCase(word, "https") || EqualsNoCase(word, "www")) {
        nPos = static_cast<int>(NextStop(text, end, false));
        return true;
    }
    // The first part of a dotted name has no dot before it and is therefore checked like an
    // ordinary word.
    if (start == 0 || text[start - 1] != '.')
        return false;
    // A part of a dotted name: its last part is a word, the others are not.
    if (end < text.size() && text[end] == '.') {
        nPos = static_cast<int>(end + 1);
        return true;
    }
    // A last part is passed over only if it has at least 40 bytes and runs on into a character
    // that is not a blank; the skip then reaches to the next blank or dot.
    if (word.size() < 40 || end >= text.size() || IsBlank(text[end]))
        return false;
    nPos = static_cast<int>(NextStop(text, end, true));
    return true;
}

bool CSelectorEdit::SpellCheck(bool bShowSummary, long* pChecked, long* pIncorrect)
{
    QBX_ASSERT(m_pSelector);
    CQBXFrame* pFrame = m_pSelector ? m_pSelector->GetFrame() : nullptr;
    QBX_ASSERT(pFrame);
    CSpeller* pSpeller = pFrame ? pFrame->GetSpeller() : nullptr;
    if (!pSpeller)
        return false;
    std::string text = GetText();
    int nFrom = GetSelStart(), nTo = GetSelEnd();
    if (nFrom == nTo) {
        nFrom = 0;
        nTo = GetLineLength();
    }
    long nChecked = 0, nIncorrect = 0;
    int nPos = nFrom;
    for (;;) {
        char word[kSpellMaxWord];
        int nStart = nPos, nLength = 0;
        // nStart goes in as the place to search from and comes back as the word's start. Only the
        // start is compared with nTo, so a word that crosses the end of the selection is still
        // checked whole.
        if (pSpeller->ParseLine(text.c_str(), word, &nStart, &nLength, static_cast<int>(text.size())) <= 0 || nStart >= nTo)
            break;
        nPos = nStart + nLength;
        const std::string sWord = text.substr(static_cast<std::size_t>(nStart), static_cast<std::size_t>(nLength));
        int nSkipTo = nPos;
        if (IsAddressWord(text, sWord, nStart, nSkipTo)) {
            nPos = std::max(nSkipTo, nPos);
            continue;
        }
        // Words passed over as addresses never get here and are missing from both counts.
        ++nChecked;
        StrStResult result;
        // This first call only tests the word; a correct or ignored one needs no dialogue.
        if (pSpeller->SpellWord(word, 0, nullptr, &result) || (result.dwFlags & SPELL_WORD_IGNORED))
            continue;
        ++nIncorrect;
        // The selection marks the word in question and is also what ReplaceSel below replaces, so
        // it must cover exactly this word.
        SetSel(nStart, nStart + nLength);
        pSpeller->SpellWord(word, CSpeller::kOfferCorrections | 1, nullptr, &result);
        // Cancelling ends only the loop: the word stays counted as incorrect, and the counts are
        // still handed out below.
        if (result.dwFlags & SPELL_CHECK_CANCELLED)
            break;
        const std::string replacement = result.szReplacement;
        if (!(result.dwFlags & SPELL_WORD_IGNORED) && !replacement.empty() && !IsReadOnly()) {
            ReplaceSel(replacement);
            text = GetText();
            // Later offsets move with the change in length. When "wrng" becomes "wrong" in "wrng
            // word", nShift is 1, nPos goes from 4 to 5 and nTo from 9 to 10.
            const int nShift = static_cast<int>(replacement.size()) - nLength;
            nPos += nShift;
            nTo += nShift;
            }
    }
    pSpeller->ResetUserDict(nullptr, nullptr);
    if (pChecked)
        *pChecked = nChecked;
    if (pIncorrect)
        *pIncorrect = nIncorrect;
    if (bShowSummary) {
        char text[96];
        std::snprintf(text, sizeof text, "Words Checked: %ld, Incorrect Words: %ld", nChecked, nIncorrect);
        MessageBox(nullptr, text, "Spell checking session over.", MB_OK);
    }
    return true;
}
