/*
 * Runs a caption editor that works in UTF-8 byte offsets on top of an edit control that counts
 * characters. Positions are turned into bytes when read and back into characters when set, so the
 * commands can cut and join std::string directly. The constructor binds the commands; those that
 * rewrite the whole text put the caret back and set the modified flag themselves. Keys are offered
 * to the Selector first, and as it may delete the editor meanwhile, the code after such a call
 * uses only a saved Selector pointer.
 */
#include "selector/SelectorEdit.h"

#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/managers/ClipboardManager.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/keyboard.h"
#include "platform/wintypes/editmessages.h"
#include "selector/SelectorWnd.h"
#include "wintools/TextHelpers.h"

#include <QApplication>

#include <algorithm>

namespace {

// Characters (code points) before a byte offset of UTF-8, and back.
int CharsBefore(const std::string& text, int nBytes)
{
    // Counts the bytes that are not continuation bytes (10xxxxxx), so each character counts once,
    // at its first byte. For "aé" (61 C3 A9) 3 bytes give 2 characters. nBytes must lie within the
    // text, since the iterator is moved by it unchecked.
    return static_cast<int>(std::count_if(text.begin(), text.begin() + nBytes,
                                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

int BytesBefore(const std::string& text, int nChars)
{
    int nBytes = 0;
    for (int counted = 0; nBytes < static_cast<int>(text.size()); ++nBytes) {
        // The count rises only at the first byte of a character, because && skips counted++ on
        // continuation bytes. In "aéb" with nChars 2 the loop passes a, C3 and A9 and stops at b,
        // offset 3. A count beyond the text gives its size.
        if ((static_cast<unsigned char>(text[static_cast<std::size_t>(nBytes)]) & 0xC0) != 0x80 && counted++ == nChars)
            break;
    }
    return nBytes;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

CSelectorEdit::CSelectorEdit(CSelectorWnd* pSelector) : m_pSelector(pSelector)
{
    MapOwnCommands();
}

void CSelectorEdit::MapOwnCommands()
{
    const auto always = [](CCmdUI* pUI) { pUI->Enable(TRUE); };
    MapCommand(kCmdEditCaption, [this] {
        // Enter may end this editor: nothing of it is touched afterwards.
        CSelectorWnd* pSelector = m_pSelector;
        // A false answer means the Selector has used the key up, as in OnKeyDown; only then does
        // AfterEditKey follow.
        if (pSelector && pSelector->GetSelectorEditCtrl() == this && !pSelector->OnKeyFromEdit(VK_RETURN, false, false))
            pSelector->AfterEditKey();
    });
    MapUpdate(kCmdEditCaption, always);
    MapCommand(CSelectorWnd::kCmdCopy, [this] { OnCopyCut(false); });
    MapUpdate(CSelectorWnd::kCmdCopy, [this](CCmdUI* pUI) { pUI->Enable(HasSelection()); });
    MapCommand(CSelectorWnd::kCmdCut, [this] { OnCopyCut(true); });
    MapUpdate(CSelectorWnd::kCmdCut, [this](CCmdUI* pUI) { pUI->Enable(!IsReadOnly() && HasSelection()); });
    MapCommand(CSelectorWnd::kCmdPaste, [this] { OnPaste(); });
    MapUpdate(CSelectorWnd::kCmdPaste,
              [this](CCmdUI* pUI) { pUI->Enable(!IsReadOnly() && IsClipboardFormatAvailable(CF_TEXT)); });
    MapCommand(kCmdUndo, [this] { Ask(EM_UNDO); });
    MapUpdate(kCmdUndo, [this](CCmdUI* pUI) { pUI->Enable(CanUndo()); });
    MapCommand(kCmdSelectAll, [this] {
        SetSel(0, GetLineLength());
        Ask(EM_SCROLLCARET);
    });
    MapUpdate(kCmdSelectAll, always);
    MapCommandRange(kCmdInsertText, kCmdInsertTextToo, [this](UINT nCommand) { InsertCommandText(nCommand); });
    MapCommand(CSelectorWnd::kCmdSpelling, [this] { SpellCheck(true); });
    MapUpdate(CSelectorWnd::kCmdSpelling, always);
    MapCommand(CSelectorWnd::kCmdUpperCase, [this] {
        if (m_pSelector)
            m_pSelector->UpperLowerCase(false);
    });
    MapCommand(CSelectorWnd::kCmdLowerCase, [this] {
        if (m_pSelector)
            m_pSelector->UpperLowerCase(true);
    });
    MapCommand(kCmdNewLine, [this] { OnNewLine(); });
    MapUpdate(kCmdNewLine, [this](CCmdUI* pUI) {
        if (m_pSelector)
            m_pSelector->OnUpdateNewLine(pUI);
    });
    MapCommand(kCmdDeleteToNextWord, [this] { DeleteToNextWord(); });
}

LRESULT CSelectorEdit::Ask(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a window there is nothing to send to, so the message goes straight to the window
    // procedure and undo, copy or paste take the same path for an editor that is not realised.
    return GetSafeHwnd() ? SendMessage(message, wParam, lParam) : WindowProc(message, wParam, lParam);
}

int CSelectorEdit::GetCaretX()
{
    int nStart = 0, nEnd = 0;
    GetSel(nStart, nEnd);
    // The position comes packed with x in the low word. The cast to short keeps its sign for a
    // caret scrolled out to the left: 0xFFFB is -5, not 65531. nEnd stays in characters here, as
    // the message expects.
    return static_cast<short>(LOWORD(static_cast<std::uintptr_t>(Ask(EM_POSFROMCHAR, static_cast<WPARAM>(nEnd)))));
}

void CSelectorEdit::PressAt(int x)
{
    CRect client;
    GetClientRect(&client);
    // std::clamp needs its lower bound not above its upper one, which an empty client area would
    // break (0 and -1). The right edge is exclusive, hence the 1 taken off.
    if (!client.IsRectEmpty())
        x = std::clamp(x, static_cast<int>(client.left), static_cast<int>(client.right) - 1);
    const LPARAM at = MAKELPARAM(x, (client.top + client.bottom) / 2);
    Ask(WM_LBUTTONDOWN, MK_LBUTTON, at);
    Ask(WM_LBUTTONUP, 0, at);
}

void CSelectorEdit::OnCopyCut(bool bCut)
{
    if (!HasSelection() || (bCut && IsReadOnly()))
        return;
    CQBX* pQBX = m_pSelector ? m_pSelector->GetQBX() : nullptr;
    // Without a document there is no manager to ask, and the copy or cut goes ahead.
    if (pQBX && !pQBX->GetClipboardManager().ConfirmCopyCut())
        return;
    Ask(bCut ? WM_CUT : WM_COPY);
}

void CSelectorEdit::OnPaste()
{
    if (IsReadOnly())
        return;
    Ask(WM_PASTE);
    // The whole text is searched, not just the pasted part, so tabs that stood there before are
    // replaced too.
    const std::string text = GetText();
    if (text.find('\t') == std::string::npos)
        return;
    // Blank for tab, so the caret keeps its place.
    const int nCaret = GetCaret();
    SetWindowText(ReplaceTabsWithSpaces(text));
    SetCaret(nCaret);
    m_bModified = true;
    if (GetSafeHwnd())
        SetFocus();
}

void CSelectorEdit::InsertCommandText(UINT nCommand)
{
    if (IsReadOnly())
        return;
    CQBX* pQBX = m_pSelector ? m_pSelector->GetQBX() : nullptr;
    // Without a document or its options the inserted text is empty, which simply deletes the
    // selection.
    const CQBXOptions* pOptions = pQBX ? pQBX->GetOptions() : nullptr;
    // The selection gives way to the text; the clipboard keeps what it held.
    ReplaceSel(pOptions ? pOptions->GetCommandText(nCommand) : std::string());
    Ask(EM_SCROLLCARET);
}

void CSelectorEdit::OnNewLine()
{
    QBX_ASSERT(m_pSelector);
    if (IsReadOnly())
        return;
    const std::string text = GetText();
    // Both offsets are read before SetWindowText changes the text they refer to. With "two"
    // selected in "one two three" (4 to 7) the editor keeps "one ", the new item gets " three",
    // and "two" itself is dropped.
    const auto nStart = static_cast<std::size_t>(GetSelStart());
    const auto nEnd = static_cast<std::size_t>(GetSelEnd());
    const std::string after = text.substr(nEnd);
    SetWindowText(text.substr(0, nStart));
    SetCaret(static_cast<int>(nStart));
    m_bModified = true;
    // This comes last, when the editor's text, caret and flag are settled. With nothing after the
    // selection no item is made.
    if (m_pSelector && !after.empty())
        m_pSelector->CreateNewLine(after.c_str());
}

void CSelectorEdit::DeleteToNextWord()
{
    const std::string text = GetText();
    const int nLength = static_cast<int>(text.size());
    const int nBegin = GetSelStart();
    QBX_ASSERT(nBegin >= 0);
    if (IsReadOnly() || nBegin >= nLength)
        return;
    int nPos = GetSelEnd();
    // Only an empty selection is widened. In "one  two" with the caret at 0 the first loop stops
    // at 3 and the second at 5, leaving "two". In "one\r\ntwo" the second loop stops at once at
    // the \r; with the caret at 3, on that \r, both break characters go and "onetwo" remains.
    if (nPos == nBegin) {
        const auto at = [&text](int i) { return text[static_cast<std::size_t>(i)]; };
        while (nPos < nLength && !IsBlank(at(nPos)))
            ++nPos;
        while (nPos < nLength && IsBlank(at(nPos)) && (at(nPos) != '\r' || nPos == nBegin))
            ++nPos;
    }
    QBX_ASSERT(nPos <= nLength);
    // Both cuts fall between characters: the blanks are ASCII, and no byte of a multi-byte
    // character equals one.
    SetWindowText(text.substr(0, static_cast<std::size_t>(nBegin)) + text.substr(static_cast<std::size_t>(nPos)));
    SetCaret(nBegin);
    m_bModified = true;
}

bool CSelectorEdit::Create(const std::string& text, bool bSelectAll)
{
    m_bModified = false;
    if (m_pSelector)
        SetFont(m_pSelector->GetEditFont(), FALSE);
    // If the Selector has no window, the editor gets none either and just holds the text and
    // selection. False is returned only when creating the window fails.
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
    // Offsets outside the text go to its nearer end. The loop then steps back over continuation
    // bytes: in "aé" offset 2 becomes 1, while 3, the length, stays.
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
    // The control answers in characters; in "aéb" its 2 becomes byte 3.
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
    // Clamping has to come before the conversion, because CharsBefore would run past the text on a
    // larger offset.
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
    // Held in a local because AfterEditKey is called when this object, and m_pSelector with it,
    // may already be gone.
    CSelectorWnd* pSelector = m_pSelector;
    const bool bShift = GetKeyState(VK_SHIFT) < 0;
    const bool bControl = GetKeyState(VK_CONTROL) < 0;
    // The Selector may close this editor (and delete it) on the way.
    if (pSelector && pSelector->InEditMode() && pSelector->GetSelectorEditCtrl() == this &&
        !pSelector->OnKeyFromEdit(nKey, bShift, bControl)) {
        pSelector->AfterEditKey();
        // The base handling is left out: the key is used up, and the edit may no longer exist to
        // handle it.
        return;
    }
    CEdit::OnKeyDown(nKey, nRepeat, nFlags);
}

void CSelectorEdit::OnKillFocus(CWnd* pNewFocus)
{
    // The base class goes first, while the editor surely still exists; ExitEditMode below may end
    // it.
    CEdit::OnKillFocus(pNewFocus);
    // A menu over the editor (its own, or the frame's) leaves it open.
    if (QApplication::activePopupWidget())
        return;
    // An editor that the Selector no longer holds as its current one must not end the editing of
    // its successor.
    if (m_pSelector && m_pSelector->GetSelectorEditCtrl() == this)
        m_pSelector->ExitEditMode(false);
}

BOOL CSelectorEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The notification code travels in the high word of wParam. Typing does not pass through
    // ReplaceSel, so its changes are marked here.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE)
        m_bModified = true;
    return CEdit::OnChildNotify(message, wParam, lParam, pResult);
}
