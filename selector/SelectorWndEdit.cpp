// The Selector's caption editing: opening the editor on the current row,
// storing its text with one undo step, and the keys that leave the text.
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/managers/Undo.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/tree/Element.h"
#include "foundation/QBXException.h"
#include "joiner/QBXJoin.h"
#include "platform/gdi/gdi.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"
#include "platform/wintypes/editmessages.h"
#include "platform/wintypes/messages.h"
#include "selector/SelectorColors.h"
#include "selector/SelectorEdit.h"
#include "selector/SelectorItem.h"
#include "selector/SelectorWnd.h"

#include <QString>

namespace {

// A missing document or missing options count as false, so callers can pass m_pQBX without
// checking it first.
bool SelectorFlag(const CQBX* pQBX, const char* pKey)
{
    return pQBX && pQBX->GetOptions() && pQBX->GetOptions()->GetFlag("SelectorGroup", pKey);
}

std::string ChangeCase(const std::string& text, bool bLower)
{
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return (bLower ? s.toLower() : s.toUpper()).toUtf8().toStdString();
}

}  // namespace

// Stricter than EnterEditMode, which does not call it: a read-only element gets false here, yet
// EnterEditMode would still open a read-only editor on it.
bool CSelectorWnd::CanEditCaption() const
{
    // A selected count of 0 passes here; the current index then decides at the end.
    if (m_lockExternalEvents != 0 || !m_pQBX || m_pQBX->IsReadOnlyMode() || GetSelectedCount() > 1)
        return false;
    // A read-only item (one in a recycle bin too) keeps its caption: what
    // was typed would not be stored.
    if (const auto* pElement = dynamic_cast<const CElement*>(GetCurrentNode()); pElement && pElement->GetReadOnly())
        return false;
    return IsValidIndex(GetCurrentIndex());
}

// Returns true when an editor is open on return, including one that was open already and keeps its
// text. After false there is none and m_idEdited is null or unchanged.
bool CSelectorWnd::EnterEditMode(bool bSelectAll)
{
    // The main window hears of every start, opened or not; a click waiting
    // to edit is spent.
    static const UINT kMessagePosted = RegisterWindowMessage("WM_QBX_SELECTOR_MESSAGE_POSTED");
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->SendMessage(kMessagePosted, 0, 0);
    ResetDelayedEdit();
    m_bClickOnCurrentCaption = false;
    if (m_pEdit) {
        QBX_ASSERT(!m_pEdit);
        return true;
    }
    const int nCurrent = GetCurrentIndex();
    CSelectorItem* pRow = GetItem(nCurrent);
    if (!pRow || !m_pQBX)
        return false;
    CNode* pNode = pRow->GetNode();
    if (!pNode)
        return false;
    // The document may name another node to edit in the row's place. The caption and the read-only
    // state below come from the node chosen here.
    if (m_pDoc) {
        if (CNode* pEditNode = m_pDoc->GetEditNode(pNode, true))
            pNode = pEditNode;
    }
    auto* pElement = dynamic_cast<CElement*>(pNode);
    if (!pElement)
        return false;
    pNode->SetFileNotIdle();

    std::string text = pElement->GetCaption();
    bool bAll = bSelectAll;
    // The separate edit caption is offered only when bSelectAll is false; with it the editor gets
    // the plain caption.
    if (!bSelectAll && pElement->IsVirtualEditCaption())
        text = pElement->GetEditCaption();
    SetCurrentColumn(m_nCurrentColumn, true, false);  // the caption in view
    // Held locally until Create succeeds, because a non-null m_pEdit is what the other methods
    // take as editing.
    auto pEdit = std::make_unique<CSelectorEdit>(this);
    // Its colours are the row's from the first question on.
    m_idEdited = pRow->GetNodeID();
    // A failed start must clear the id again, or OnCtlColorEdit would go on looking up a row that
    // has no editor.
    if (!pEdit->Create(text, bAll)) {
        m_idEdited = CQBXID();
        return false;
    }
    if (pElement->GetReadOnly())
        pEdit->SetReadOnly(true);
    // ExitEditMode compares with the text as it was shown. An edit caption left untouched is
    // therefore not written back as the real caption.
    m_textBeforeEdit = text;
    m_pEdit = std::move(pEdit);
    // The view is told last, when the editor, its id and its starting text are all in place for
    // any call back into this class.
    m_pView->OnEditOpened(nCurrent, *m_pEdit);
    return true;
}

// The members are cleared and the text copied out before the view is told and the window
// destroyed. A nested call from either finds m_pEdit null and returns at once, so the text is
// stored no more than once.
void CSelectorWnd::ExitEditMode(bool bCancel)
{
    if (!m_pEdit)
        return;
    std::unique_ptr<CSelectorEdit> pEdit = std::move(m_pEdit);
    const std::string text = pEdit->GetText();
    const CQBXID id = m_idEdited;
    m_idEdited = CQBXID();
    m_pView->OnEditClosed();
    pEdit->DestroyWindow();
    // The node is looked up afresh by id, as it may have gone while the editor was open; the text
    // is then dropped.
    CNode* pNode = m_pQBX ? m_pQBX->GetNodeByID(id, true, true) : nullptr;
    if (pNode)
        pNode->SetFileNotIdle();
    auto* pElement = dynamic_cast<CElement*>(pNode);
    if (bCancel || !pElement || pEdit->IsReadOnly() || text == m_textBeforeEdit)
        return;
    // The undo step is added while the element still has its old caption; after SetCaption it
    // would come too late to take it.
    m_pQBX->GetUndoManager().Add(Undo::UA_CAPTION, &id, nullptr);
    pElement->SetCaption(text);
    SaveNode(pElement);
}

// The returned brush stays owned by this window and is deleted on the next call, so the caller
// must neither delete it nor keep it.
HBRUSH CSelectorWnd::OnCtlColorEdit(HDC dc)
{
    COLORREF text = selectorcolors::GetSchemeColor(selectorcolors::kText);
    CNode* pNode = m_pQBX && !m_idEdited.IsNull() ? m_pQBX->GetNodeByID(m_idEdited, true, true) : nullptr;
    if (const auto* pElement = dynamic_cast<const CElement*>(pNode)) {
        const int nColor = static_cast<int>(pElement->GetCaptionColor());
        // Only 0 to 15 pick a standard colour. Other values, such as -1 or 16, leave the scheme's
        // text colour.
        if (nColor >= 0 && nColor < 16)
            text = selectorcolors::GetStandardColor(nColor);
    }
    const COLORREF background = GetBackgroundColor();
    SetTextColor(dc, text);
    SetBkColor(dc, background);
    if (m_hEditBrush)
        DeleteObject(m_hEditBrush);
    m_hEditBrush = CreateSolidBrush(background);
    return m_hEditBrush;
}

// The editor has a font slot of its own. In the slot of GetAttributeFont, painting a row with
// other attributes would delete the font the editor is still using.
HFONT CSelectorWnd::GetEditFont()
{
    const CSelectorItem* pRow = GetCurrentItem();
    const auto* pElement = pRow ? dynamic_cast<const CElement*>(pRow->GetNode()) : nullptr;
    QBX_ASSERT(pRow != nullptr);
    // Symbol faces are for list marks, never for a typed caption.
    const unsigned bits = pElement ? CSelectorItem::GetAttributes(*pElement, *this) & 0xF : 0;
    // The mask keeps the bits 1, 2, 4 and 8 and drops 64 and 128, which choose symbol faces: 69
    // (64 + 4 + 1) becomes 5, heavier weight and strike-out.
    HFONT hFont = KeptAttributeFont(m_hEditFont, m_nEditFontBits, bits);
    QBX_ASSERT(bits == 0 || hFont != m_hFont);
    return hFont;
}

void CSelectorWnd::CreateNewLine(const char* pText)
{
    CQBXID id;
    // Without a current node nothing is fired. The const_cast only fits the command's parameter; a
    // recipient must not write through it.
    if (GetCurrentNodeID(id))
        m_recipients.FireSelectorCommand(SEL_NEW_LINE, id, const_cast<char*>(pText));
}

void CSelectorWnd::OnUpdateNewLine(CCmdUI* pCmdUI)
{
    QBX_ASSERT(pCmdUI != nullptr);
    if (pCmdUI)
        pCmdUI->Enable(TRUE);
}

BOOL CSelectorWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    // An open editor gets each command first, and TRUE ends the routing, so the window does not
    // handle the same command again.
    if (m_pEdit && m_pEdit->OnCmdMsg(id, code, extra, info))
        return TRUE;
    return CWnd::OnCmdMsg(id, code, extra, info);
}

void CSelectorWnd::OnCaptionClicked(int nRow, bool bWasCurrent)
{
    // Every click ends an earlier wait, even a click that starts no new one.
    ResetDelayedEdit();
    const CSelectorItem* pRow = GetItem(nRow);
    if (!pRow || !bWasCurrent || InEditMode() || GetSelectedCount() > 1)
        return;
    // The id is kept rather than the row number, since rows can move before the timer fires.
    m_idClicked = pRow->GetNodeID();
    SetDelayedEdit();
}

void CSelectorWnd::SetDelayedEdit()
{
    if (!SelectorFlag(m_pQBX, "SelectorEditCaptionOnClick"))
        return;
    m_bDelayedEdit = true;
    // Waits a tenth longer than a double click may take, so a second press can arrive first: 500
    // ms gives 550. Multiplying before dividing matters, as 11 / 10 alone is 1 in integers.
    m_pView->SetTimer(kDelayedEditTimer, m_pView->GetDoubleClickTime() * 11 / 10);
}

void CSelectorWnd::ResetDelayedEdit()
{
    if (!m_bDelayedEdit)
        return;
    m_bDelayedEdit = false;
    m_pView->KillTimer(kDelayedEditTimer);
}

void CSelectorWnd::OnTimer(unsigned nID)
{
    // A tick already queued when the timer was killed finds the flag false and is ignored.
    if (nID != kDelayedEditTimer || !m_bDelayedEdit)
        return;
    // The timer would repeat until killed, so it is stopped before anything else.
    ResetDelayedEdit();
    // Only while the clicked row is still the current one.
    const CSelectorItem* pRow = GetCurrentItem();
    if (!InEditMode() && pRow && pRow->GetNodeID() == m_idClicked)
        EnterEditMode();
}

// The saving itself is left to the main window. SendMessage returns only after the message was
// handled, so the pointer needs to stay valid just for this call.
void CSelectorWnd::SaveNode(CNode* pNode)
{
    if (!pNode)
        return;
    static const UINT kSaveNode = RegisterWindowMessage("WM_QBX_SAVE_NODE");
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->SendMessage(kSaveNode, reinterpret_cast<WPARAM>(pNode), 0);
}

// With an editor open only its text changes, and ExitEditMode stores it later. Without one the
// current caption is changed and saved at once, with its own undo step.
void CSelectorWnd::UpperLowerCase(bool bLower)
{
    if (m_pEdit) {
        if (m_pEdit->IsReadOnly())
            return;
        const int nStart = m_pEdit->GetSelStart(), nEnd = m_pEdit->GetSelEnd();
        std::string text = m_pEdit->GetText();
        // Offsets are in bytes. A selection made backwards has nStart above nEnd, so 7 to 3
        // changes bytes 3 to 7; without a selection the whole text changes.
        const auto nFrom = static_cast<std::size_t>(nStart == nEnd ? 0 : std::min(nStart, nEnd));
        const auto nTo = static_cast<std::size_t>(nStart == nEnd ? text.size() : std::max(nStart, nEnd));
        const std::string part = ChangeCase(text.substr(nFrom, nTo - nFrom), bLower);
        text = text.substr(0, nFrom) + part + text.substr(nTo);
        m_pEdit->SetText(text);
        m_pEdit->SetModified();
        // A case change can change the length of a character's bytes.
        const int nDelta = static_cast<int>(part.size()) - static_cast<int>(nTo - nFrom);
        // The later end moves by nDelta and the direction is kept. If bytes 2 to 5 shrink to two
        // bytes, nDelta is -1 and a selection from 5 to 2 becomes 4 to 2.
        if (nStart == nEnd)
            m_pEdit->SetSel(nStart, nEnd);
        else if (nStart < nEnd)
            m_pEdit->SetSel(nStart, nEnd + nDelta);
        else
            m_pEdit->SetSel(nStart + nDelta, nEnd);
        return;
    }
    const int nCurrent = GetCurrentIndex();
    if (!IsValidIndex(nCurrent))
        QBX_RAISE("IsValidIndex(idxCurrent)");
    auto* pElement = dynamic_cast<CElement*>(GetItem(nCurrent)->GetNode());
    if (!pElement)
        QBX_RAISE("pElem != NULL");
    const std::string caption = ChangeCase(pElement->GetCaption(), bLower);
    // A caption without letters to change, such as digits, adds no undo step and no save.
    if (caption == pElement->GetCaption())
        return;
    const CQBXID id = pElement->GetID();
    m_pQBX->GetUndoManager().Add(Undo::UA_CAPTION, &id, nullptr);
    pElement->SetCaption(caption);
    SaveNode(pElement);
}

// A negative nCaret means the end of the line. Sorting is held off because storing the old text
// could reorder the rows, and nTarget, a row number, would then make the wrong one current.
void CSelectorWnd::MoveEditTo(int nTarget, int nCaret)
{
    DisableAutoSort();
    ExitEditMode(false);
    MakeCurrent(nTarget);
    EnableAutoSort();
    m_pView->EnsureVisible(nTarget);
    m_pView->UpdateWindow();
    // The editor may fail to open, for instance on a row without an element. Callers must test
    // m_pEdit again before using it.
    if (EnterEditMode()) {
        m_pEdit->SetCaret(nCaret < 0 ? m_pEdit->GetLineLength() : nCaret);
    }
}

void CSelectorWnd::JoinFromEdit(bool bBackwards)
{
    const int nCurrent = GetCurrentIndex();
    const int nOther = bBackwards ? nCurrent - 1 : nCurrent + 1;
    CSelectorItem* pRow = GetItem(nCurrent);
    CSelectorItem* pOther = GetItem(nOther);
    if (!pOther || pOther->IsReadOnly()) {
        Beep();
        return;
    }
    // Read before ExitEditMode, which clears m_pEdit. Closing first also stores the typed text, so
    // the join works on it; a refusal further down leaves the editor closed.
    const int nCaret = m_pEdit ? m_pEdit->GetCaret() : 0;
    ExitEditMode(false);
    // Two siblings join into one item in its place, after the question.
    if (pOther->GetParent() != pRow->GetParent() || pRow->IsReadOnly() || !m_pQBX)
        return;
    // The upper row always comes first: from row 5, joining backwards takes 4 and 5, forwards 5
    // and 6.
    CNode* pFirst = (bBackwards ? pOther : pRow)->GetNode();
    CNode* pSecond = (bBackwards ? pRow : pOther)->GetNode();
    CNodeVector nodes;
    nodes.push_back(pFirst);
    nodes.push_back(pSecond);
    CQBXJoin join(m_pQBX);
    // The question comes last, so it is asked only about a pair that can be joined.
    if (!pFirst || !pSecond || !join.CanJoin(nodes) || !CQBXJoin::ConfirmJoin(pFirst, pSecond))
        return;
    // The old row pointers are not used after the join; the new item is found through its id.
    CNode* pNew = join.Join(nodes, true);
    if (!pNew || MakeCurrent(GetItemIndexByNodeID(pNew->GetID())) < 0)
        return;
    // After a forward join the caret returns to its old offset, the end of the first caption. A
    // backward join leaves the editor closed.
    if (!bBackwards && EnterEditMode()) {
        m_pEdit->SetCaret(nCaret);
    }
}

void CSelectorWnd::AfterEditKey()
{
    OnIdle(1);
    OnIdle(3);
    // UpdateWindow paints within this call instead of waiting for the message queue to run empty.
    m_pView->Invalidate();
    m_pView->UpdateWindow();
}

// True leaves the key to the editor; false means it was dealt with here. Several of the false
// paths destroy the editor or open another, so the caller must not go on using the one it called
// from.
bool CSelectorWnd::OnKeyFromEdit(unsigned nKey, bool bShift, bool bControl)
{
    const int nCurrent = GetCurrentIndex();
    if (!IsValidIndex(nCurrent))
        QBX_RAISE("IsValidIndex(idxCurrent)");
    if (!m_pEdit)
        QBX_RAISE("InEditMode()");
    CSelectorItem* pRow = GetItem(nCurrent);
    CNode* pNode = pRow->GetNode();
    if (!pNode)
        QBX_RAISE("pElem != NULL");
    pNode->SetFileNotIdle();
    // A selection makes both false, so the arrows and Backspace stay inside the text. In an empty
    // caption both are true.
    const bool bAtStart = !m_pEdit->HasSelection() && m_pEdit->GetCaret() == 0;
    const bool bAtEnd = !m_pEdit->HasSelection() && m_pEdit->GetCaret() == m_pEdit->GetLineLength();
    switch (nKey) {
    case VK_RETURN: {
        // Taken before the editor closes, because storing the caption hands control to other code
        // and pRow may not outlast it.
        const NODETYPE type = pRow->GetNodeType();
        ExitEditMode(false);
        if (type != NT_DELIVERY && type != NT_GROUP_DELIVERY && m_pDoc)
            m_pDoc->GoToElementView();
        return false;
    }
    case VK_ESCAPE:
        // With the option off, Esc stores the text just as Enter does.
        ExitEditMode(SelectorFlag(m_pQBX, "SelectorRejectCaptionEditingByEsc"));
        return false;
    case VK_TAB:
        // A tab would make a grid, and grids are not shown: nothing to move to.
        if (!bControl)
            Beep();
        return false;
    case VK_PRIOR:
    case VK_NEXT:
        return false;
    case VK_LEFT:
        if (bControl || bShift || !bAtStart)
            return true;
        if (!IsValidIndex(nCurrent - 1))
            Beep();
        else
            MoveEditTo(nCurrent - 1, -1);
        return false;
    case VK_RIGHT:
        if (bControl || bShift || !bAtEnd)
            return true;
        if (!IsValidIndex(nCurrent + 1))
            Beep();
        else
            MoveEditTo(nCurrent + 1, 0);
        return false;
    case VK_UP:
    case VK_DOWN: {
        if (bControl || bShift) {
            Beep();
            return false;
        }
        const int nTarget = nKey == VK_UP ? nCurrent - 1 : nCurrent + 1;
        if (!IsValidIndex(nTarget)) {
            Beep();
            return false;
        }
        // Between siblings whose captions start at the same x the caret
        // keeps its place on the screen, put there by a press at its x;
        // between other siblings it keeps its character; elsewhere it starts.
        const bool bSiblings = GetItem(nTarget)->GetParent() == pRow->GetParent();
        const bool bSameX = bSiblings && GetCaptionLeft(nCurrent) == GetCaptionLeft(nTarget);
        // Both x and the caret offset are read from the old editor, before MoveEditTo replaces it.
        const int x = m_pEdit->GetCaretX();
        MoveEditTo(nTarget, bSiblings && !bSameX ? m_pEdit->GetCaret() : 0);
        if (bSameX && m_pEdit)
            m_pEdit->PressAt(x + 1);
        return false;
    }
    case VK_BACK:
        if (bControl || bShift || !bAtStart)
            return true;
        JoinFromEdit(true);
        return false;
    case VK_DELETE:
        if (!bAtEnd)
            return true;
        JoinFromEdit(false);
        return false;
    // Letter keys arrive as their capitals' codes, so a plainly typed a or w lands here too and
    // must be passed on.
    case 'A':
        if (bControl && bShift) {
            UpperLowerCase(false);
            return false;
        }
        return true;
    case 'W':
        if (bControl) {
            UpperLowerCase(true);
            return false;
        }
        return true;
    default:
        return true;
    }
}
