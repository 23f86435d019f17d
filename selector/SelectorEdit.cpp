#include "selector/SelectorEdit.h"

#include "platform/ui/keyboard.h"
#include "selector/SelectorWnd.h"

#include <QApplication>

#include <algorithm>

namespace {

// Characters (code points) before a byte offset of UTF-8, and back.
int CharsBefore(const std::string& text, int nBytes)
{
    return static_cast<int>(std::count_if(text.begin(), text.begin() + nBytes,
                                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

int BytesBefore(const std::string& text, int nChars)
{
    int nBytes = 0;
    for (int counted = 0; nBytes < static_cast<int>(text.size()); ++nBytes) {
        if ((static_cast<unsigned char>(text[static_cast<std::size_t>(nBytes)]) & 0xC0) != 0x80 && counted++ == nChars)
            break;
    }
    return nBytes;
}

}  // namespace

bool CSelectorEdit::Create(const std::string& text, bool bSelectAll)
{
    m_bModified = false;
    if (m_pSelector)
        SetFont(m_pSelector->GetEditFont(), FALSE);
    if (m_pSelector && m_pSelector->GetSafeHwnd()) {
        if (!CreateEx(0, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, text, RECT{}, m_pSelector, kControlID))
            return false;
    } else {
        SetWindowText(text);
    }
    if (bSelectAll)
        SetSel(0, GetLineLength());
    else
        SetSel(0, 0);
    if (GetSafeHwnd())
        SetFocus();
    return true;
}

void CSelectorEdit::SetText(const std::string& text)
{
    SetWindowText(text);
    SetCaret(GetLineLength());
}

int CSelectorEdit::Clamp(const std::string& text, int nPos) const
{
    const int nLength = static_cast<int>(text.size());
    nPos = std::clamp(nPos, 0, nLength);
    // Never inside a multi-byte character.
    while (nPos > 0 && nPos < nLength && (static_cast<unsigned char>(text[static_cast<std::size_t>(nPos)]) & 0xC0) == 0x80)
        --nPos;
    return nPos;
}

int CSelectorEdit::GetSelStart() const
{
    int nStart = 0, nEnd = 0;
    GetSel(nStart, nEnd);
    return BytesBefore(GetWindowText(), nStart);
}

int CSelectorEdit::GetSelEnd() const
{
    int nStart = 0, nEnd = 0;
    GetSel(nStart, nEnd);
    return BytesBefore(GetWindowText(), nEnd);
}

void CSelectorEdit::SetSel(int nStart, int nEnd)
{
    const std::string text = GetWindowText();
    CEdit::SetSel(CharsBefore(text, Clamp(text, nStart)), CharsBefore(text, Clamp(text, nEnd)));
}

void CSelectorEdit::ReplaceSel(const std::string& text)
{
    if (IsReadOnly())
        return;
    CEdit::ReplaceSel(text.c_str());
    m_bModified = true;
}

void CSelectorEdit::OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags)
{
    CSelectorWnd* pSelector = m_pSelector;
    const bool bShift = GetKeyState(VK_SHIFT) < 0;
    const bool bControl = GetKeyState(VK_CONTROL) < 0;
    // The Selector may close this editor (and delete it) on the way.
    if (pSelector && pSelector->InEditMode() && pSelector->GetSelectorEditCtrl() == this &&
        !pSelector->OnKeyFromEdit(nKey, bShift, bControl)) {
        pSelector->AfterEditKey();
        return;
    }
    CEdit::OnKeyDown(nKey, nRepeat, nFlags);
}

void CSelectorEdit::OnKillFocus(CWnd* pNewFocus)
{
    CEdit::OnKillFocus(pNewFocus);
    // A menu over the editor (its own, or the frame's) leaves it open.
    if (QApplication::activePopupWidget())
        return;
    if (m_pSelector && m_pSelector->GetSelectorEditCtrl() == this)
        m_pSelector->ExitEditMode(false);
}

BOOL CSelectorEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE)
        m_bModified = true;
    return CEdit::OnChildNotify(message, wParam, lParam, pResult);
}
