#include "selector/SelectorEdit.h"

#include <algorithm>

bool CSelectorEdit::Create(const std::string& text, bool bSelectAll)
{
    m_text = text;
    m_bModified = false;
    if (bSelectAll)
        SetSel(0, GetLineLength());
    else
        SetSel(0, 0);
    return true;
}

void CSelectorEdit::SetText(const std::string& text)
{
    m_text = text;
    SetCaret(GetLineLength());
}

int CSelectorEdit::Clamp(int nPos) const
{
    nPos = std::clamp(nPos, 0, GetLineLength());
    // Never inside a multi-byte character.
    while (nPos > 0 && nPos < GetLineLength() && (static_cast<unsigned char>(m_text[nPos]) & 0xC0) == 0x80)
        --nPos;
    return nPos;
}

void CSelectorEdit::SetSel(int nStart, int nEnd)
{
    m_nSelStart = Clamp(nStart);
    m_nSelEnd = Clamp(nEnd);
}

void CSelectorEdit::ReplaceSel(const std::string& text)
{
    if (m_bReadOnly)
        return;
    const int nFrom = std::min(m_nSelStart, m_nSelEnd);
    const int nTo = std::max(m_nSelStart, m_nSelEnd);
    m_text.replace(static_cast<std::size_t>(nFrom), static_cast<std::size_t>(nTo - nFrom), text);
    SetCaret(nFrom + static_cast<int>(text.size()));
    m_bModified = true;
}
