// The Selector's keyboard moves: every move hands the selected items to a
// target row at a position (AcceptSelection); the commands differ in the
// target they find and what becomes current afterwards.
#include "corestore/document/QBX.h"
#include "corestore/managers/Undo.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/tree/Element.h"
#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "selector/SelectorItem.h"
#include "selector/SelectorWnd.h"
#include "widgetkit/dMessage.h"

#include <cstdio>

namespace {

constexpr const char* kSource = "Move";

// The first three bits of the state word: saving all, read-only, busy.
bool IsIdle(const CQBX* pQBX)
{
    // Any of the three bits makes the document unavailable for moves, and so does a missing
    // document; higher bits are ignored.
    return pQBX && (pQBX->GetState().GetWord() & 0x7) == 0;
}

// Whether the parent lets the item go and the target takes it.
bool CanMoveInto(const CNode* pItem, const CNode* pTarget)
{
    const CNode* pParent = pItem ? pItem->GetParent() : nullptr;
    // CanAcceptNode returns null when it has no objection. An item without a parent cannot be
    // moved at all.
    return pParent && pTarget && pParent->CanDescendantNodeBeMovedOut(pItem) && pTarget->CanAcceptNode(pItem) == nullptr;
}

std::string Format(const char* pFormat, const std::string& arg)
{
    char buffer[256];
    // snprintf cuts longer text to 255 characters and its terminator, so a long name shortens the
    // question instead of overrunning the buffer.
    std::snprintf(buffer, sizeof buffer, pFormat, arg.c_str());
    return buffer;
}

std::string Format(const char* pFormat, int n)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pFormat, n);
    return buffer;
}

bool AskYes(const std::string& text)
{
    return YesNoEscMessageBox(text, IDI_QUESTION) == 1;
}

// The question in the singular for 0 or 1, else in the plural.
bool AskYes(const char* pOne, const char* pMore, int n)
{
    return AskYes(Format(n > 1 ? pMore : pOne, n));
}

}  // namespace

// Null stands for a row that does not exist, which callers may test for; a row that exists without
// a node is an error and raises.
CNode* CSelectorWnd::RowNode(int i) const
{
    const CSelectorItem* pRow = GetItem(i);
    CNode* pNode = pRow ? pRow->GetNode() : nullptr;
    if (pRow && !pNode)
        CQBXException::RaiseError("pNode != NULL", kSource, __FILE__, __LINE__);
    return pNode;
}

InsertPos CSelectorWnd::ResolvePosition(const CSelectorItem& target, InsertPos pos) const
{
    // The plain position means "directly after the row": into an open row
    // as its first child, else after it at its level. The document keeps
    // no view of its own, so the Selector says which it is.
    if (pos != 0)
        return pos;
    // GetMoveUpDownTarget works out the new parent by the same expanded test, so the two have to
    // be changed together.
    return target.IsExpanded() ? IP_HOT_SPOT : (IP_AFTER | 1);
}

// Hands the selected items to the target's node in one undo step, then restores a sensible
// selection. 0 means it stopped before the hand-over: no target, nothing selected, or the target
// itself among the selected items. 1 means the hand-over ran, not that every item was taken, since
// it stops at the first refusal and items moved before that stay moved.
int CSelectorWnd::AcceptSelection(CSelectorItem* pTarget, InsertPos pos, unsigned long effect, bool bDropEvents)
{
    _brtrace_("CSelectorWnd::AcceptSelection\n");
    CNode* pTargetNode = pTarget ? pTarget->GetNode() : nullptr;
    if (!pTargetNode || !m_pQBX) {
        CQBXException::RaiseError("pTargetNode != NULL", kSource, __FILE__, __LINE__);
        return 0;
    }
    // IDs are resolved to nodes up front, because rows may change once items start moving. An ID
    // that no longer finds a node is skipped.
    CNodeIDArray ids;
    GetSelectedIDs(ids);
    std::vector<CNode*> nodes;
    for (const CQBXID& id : ids) {
        CNode* pNode = m_pQBX->GetNodeByID(id, true, true);
        if (pNode == pTargetNode)
            return 0;
        if (pNode)
            nodes.push_back(pNode);
    }
    if (nodes.empty())
        return 0;
    const bool bWasEditing = InEditMode();
    ExitEditMode(false);
    const InsertPos resolved = ResolvePosition(*pTarget, pos);
    // Taken before the move, as it may change the target's state, its index or its row; the target
    // is found again later by its ID.
    const bool bTargetExpanded = pTarget->IsExpanded();
    const CQBXID targetID = pTarget->GetNodeID();
    CNode* pFormerParent = nodes.front()->GetParent();
    const CQBXID formerParentID = pFormerParent ? pFormerParent->GetID() : CQBXID();
    std::vector<CQBXID> handed;
    {
        // The block ends the undo bracket before the selection is put back, so that the selecting
        // stays outside it.
        CUndoBracket undo(&m_pQBX->GetUndoManager(), effect == DROPEFFECT_MOVE ? Undo::UA_MOVE : Undo::UA_COPY, true);
        LockRedraw();
        auto handOver = [&](CNode* pNode) {
            CNode* pNew = pTargetNode->AcceptNode(pNode, resolved, effect, nullptr);
            if (pNew) {
                handed.push_back(pNew->GetID());
                if (bDropEvents)
                    OnItemDropped(pNew->GetID(), formerParentID);
            }
            return pNew != nullptr;
        };
        // Into the end in their order; elsewhere last first, each in front.
        if (pos & IP_AT_END) {
            _brtrace_("CSelectorWnd::AcceptSelection::Bottom\n");
            for (CNode* pNode : nodes)
                if (!handOver(pNode))
                    break;
        } else {
            _brtrace_("CSelectorWnd::AcceptSelection::Top\n");
            for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
                if (!handOver(*it)) {
                    MessageInfo("Error moving data");
                    break;
                }
            }
        }
        UnlockRedraw();
        _brtrace_("CSelectorWnd::AcceptSelection::Undo\n");
    }
    if (!handed.empty()) {
        const bool bHotSpot = (pos & IP_HOT_SPOT) && (pos & 0xFFFFFF) > 0;
        // The target becomes current when the items went into it at a hot spot with a non-zero low
        // part, or when it was closed and the last item handed over has no visible row. The test
        // uses the position as passed, so a plain 0 that was resolved to the hot spot for an open
        // row does not count.
        if (bHotSpot || (!bTargetExpanded && GetItemIndexByNodeID(handed.back()) < 0)) {
            MakeCurrent(GetItemIndexByNodeID(targetID));
        } else {
            // The handed-over items selected again, the first current.
            ClearSelection();
            int nFirst = -1;
            for (auto it = handed.rbegin(); it != handed.rend(); ++it) {
                const int i = GetItemIndexByNodeID(*it);
                // The topmost row is sought by index, because handed holds the items in hand-over
                // order, which runs backwards in the second branch above.
                if (i >= 0 && (nFirst < 0 || i < nFirst))
                    nFirst = i;
            }
            if (nFirst >= 0) {
                MakeCurrent(nFirst);
                for (const CQBXID& id : handed)
                    if (const int i = GetItemIndexByNodeID(id); i >= 0 && i != nFirst)
                        Select(i, false);
            }
        }
    }
    // The editor was closed for the move and is opened again for keyboard moves only; with drop
    // events it stays closed.
    if (bWasEditing && !bDropEvents)
        EnterEditMode();
    _brtrace_("CSelectorWnd::AcceptSelection::End\n");
    return 1;
}

void CSelectorWnd::OnItemDropped(const CQBXID&, const CQBXID&) {}

// ---- targets ----------------------------------------------------------------

int CSelectorWnd::GetMoveUpDownTarget(bool bDown) const
{
    const int r = bDown ? GetLastSelectedIndex() : GetFirstSelectedIndex();
    const CSelectorItem* pRow = GetItem(r);
    if (!pRow || !pRow->GetParent())
        return -1;
    // Several rows can be moved together only if they form one group.
    if (GetSelectedCount() > 1 && !IsGroupSelected(false))
        return -1;
    // The plain position means directly after the target. Going down, the target is the row after
    // the item's visible subtree: row 4 with 2 rows below it gives 7. Going up it is two rows
    // higher, as landing after row 3 puts row 5 in front of row 4. If row 3 is the open parent,
    // the item becomes its first child, which is again in front of row 4. Row 1 gives -1 and so no
    // target.
    const int t = bDown ? r + 1 + CalcChildren(r) : r - 2;
    const CSelectorItem* pTarget = GetItem(t);
    if (!pTarget)
        return -1;
    const CSelectorItem* pNewParent = pTarget->IsExpanded() ? pTarget : pTarget->GetParent();
    if (!pNewParent)
        return -1;
    CNode* pNode = RowNode(r);
    // A change of parent needs the consent of both sides. Within one parent it is only a new
    // order, so the parent must allow that and must not sort its children itself.
    if (pNewParent != pRow->GetParent())
        return CanMoveInto(pNode, pNewParent->GetNode()) ? t : -1;
    const CNode* pParentNode = pRow->GetParent()->GetNode();
    return !AutoSorted(*pRow->GetParent()) && pParentNode && pParentNode->CanMoveChildren() ? t : -1;
}

int CSelectorWnd::GetMoveTopBottomTarget(bool bBottom) const
{
    const int r = bBottom ? GetLastSelectedIndex() : GetFirstSelectedIndex();
    const CSelectorItem* pRow = GetItem(r);
    if (!pRow)
        return -1;
    // An open row with visible children is its own target, meaning the command concerns its
    // children; any other row is moved within its parent. MoveTopBottom tells the two cases apart
    // by comparing the target with the row.
    const int t = pRow->IsExpanded() && HasVisibleChildren(r) ? r : GetIndexOf(pRow->GetParent());
    const CSelectorItem* pTarget = GetItem(t);
    if (!pTarget || AutoSorted(*pTarget))
        return -1;
    const CNode* pNode = pTarget->GetNode();
    return pNode && pNode->CanMoveChildren() ? t : -1;
}

CNode* CSelectorWnd::SideMoveNode(int r) const
{
    const CSelectorItem* pRow = GetItem(r);
    if (!pRow || !pRow->GetParent())
        return nullptr;
    CNode* pNode = RowNode(r);
    // The side moves use the parent node without testing it, so a missing one is raised here. A
    // missing row or one at the top level merely gives null.
    if (!pNode->GetParent())
        CQBXException::RaiseError("pParentNode != NULL", kSource, __FILE__, __LINE__);
    return pNode;
}

bool CSelectorWnd::HasSideMoveModes(int r) const
{
    const CSelectorItem* pRow = GetItem(r);
    // The row is used unchecked: call this only after SideMoveNode has returned a node for it.
    return GetSelectedCount() == 1 && pRow->IsExpanded() && pRow->GetNodeType() != NT_DATABASE;
}

// Finds both the target row and the kind of move, which MoveLeft carries out. Mode 0 puts the
// selection after its parent and returns the parent's row. Mode 1 promotes the row's children, and
// mode 2 promotes the row and takes its next siblings under it; both return the row itself. When
// no move is possible, both the mode and the result are -1.
int CSelectorWnd::GetMoveLeftTarget(int& nMode) const
{
    nMode = -1;
    const int r = GetFirstSelectedIndex();
    CNode* pNode = SideMoveNode(r);
    if (!pNode)
        return -1;
    const CSelectorItem* pRow = GetItem(r);
    const CNode* pParentNode = pNode->GetParent();
    if (HasSideMoveModes(r)) {
        if (HasVisibleChildren(r)) {
            const CNode* pFirst = RowNode(GetFirstChild(r));
            nMode = pFirst && pNode->CanDescendantNodeBeMovedOut(pFirst) ? 1 : -1;
            return nMode < 0 ? -1 : r;
        }
        // An open row without visible children takes mode 2 only if siblings follow it; as the
        // last child it falls through to the ordinary move.
        if (GetLastChild(GetIndexOf(pRow->GetParent())) != r) {
            nMode = pParentNode->GetParent() && pParentNode->CanDescendantNodeBeMovedOut(pNode) ? 2 : -1;
            return nMode < 0 ? -1 : r;
        }
    }
    const CSelectorItem* pParent = pRow->GetParent();
    // The parent needs a parent row of its own, or there would be no level to move out to.
    if (!pParent->GetParent() || !pParentNode->CanDescendantNodeBeMovedOut(pNode))
        return -1;
    nMode = 0;
    return GetIndexOf(pParent);
}

// The counterpart of GetMoveLeftTarget. Mode 0 returns the previous sibling, which takes the
// selection at its end. Mode 1 brings the next siblings under the row, and mode 2 puts the row
// into its previous sibling with its children lined up beside it; both return the row itself.
int CSelectorWnd::GetMoveRightTarget(int& nMode) const
{
    nMode = -1;
    const int r = GetFirstSelectedIndex();
    CNode* pNode = SideMoveNode(r);
    if (!pNode)
        return -1;
    const CSelectorItem* pRow = GetItem(r);
    if (HasSideMoveModes(r)) {
        if (!HasVisibleChildren(r) && GetLastChild(GetIndexOf(pRow->GetParent())) != r) {
            const int nNext = GetNextSibling(r);
            const CNode* pNext = RowNode(nNext);
            if (!pNext)
                return -1;
            // Only the first of the next siblings is asked; the others are left to the hand-over,
            // which stops at a refusal.
            nMode = CanMoveInto(pNext, pNode) ? 1 : -1;
            return nMode < 0 ? -1 : r;
        }
        if (HasVisibleChildren(r)) {
            const int nPrev = GetPrevSibling(r);
            const CSelectorItem* pPrev = GetItem(nPrev);
            const CNode* pFirst = RowNode(GetFirstChild(r));
            // Mode 2 is two moves, so both are tested here: the row into its previous sibling, and
            // the first child out of the row.
            if (!pPrev || !pPrev->IsExpandable() || !CanMoveInto(pNode, pPrev->GetNode()) || !pFirst ||
                !pNode->CanDescendantNodeBeMovedOut(pFirst))
                return -1;
            nMode = 2;
            return r;
        }
    }
    const int nPrev = GetPrevSibling(r);
    const CSelectorItem* pPrev = GetItem(nPrev);
    if (!pPrev || !pPrev->IsExpandable() || !CanMoveInto(pNode, pPrev->GetNode()))
        return -1;
    nMode = 0;
    return nPrev;
}

int CSelectorWnd::GetMoveIntoTarget(bool bNext) const
{
    const int r = bNext ? GetLastSelectedIndex() : GetFirstSelectedIndex();
    const CSelectorItem* pRow = GetItem(r);
    if (!pRow || !pRow->GetParent())
        return -1;
    const int s = bNext ? GetNextSibling(r) : GetPrevSibling(r);
    const CSelectorItem* pSibling = GetItem(s);
    if (!pSibling || !pSibling->IsExpandable())
        return -1;
    // The sibling only needs to be expandable, not open, since the item is handed to its node.
    return CanMoveInto(RowNode(r), pSibling->GetNode()) ? s : -1;
}

bool CSelectorWnd::CanMove(MoveCommand command) const
{
    // Comes before any target is sought, so no move is offered while the document is busy, saving
    // or read-only. The modes found below are dropped; the commands work them out again.
    if (!IsIdle(m_pQBX))
        return false;
    int nMode = -1;
    switch (command) {
    case MoveCommand::Up: return GetMoveUpDownTarget(false) >= 0;
    case MoveCommand::Down: return GetMoveUpDownTarget(true) >= 0;
    case MoveCommand::Top: return GetMoveTopBottomTarget(false) >= 0;
    case MoveCommand::Bottom: return GetMoveTopBottomTarget(true) >= 0;
    case MoveCommand::Left: return GetMoveLeftTarget(nMode) >= 0;
    case MoveCommand::Right: return GetMoveRightTarget(nMode) >= 0;
    case MoveCommand::IntoPrevious: return GetMoveIntoTarget(false) >= 0;
    case MoveCommand::IntoNext: return GetMoveIntoTarget(true) >= 0;
    }
    return false;
}

// ---- commands ---------------------------------------------------------------

void CSelectorWnd::OnMove(MoveCommand command)
{
    // This check lets the handlers below use the targets they find without testing them again, so
    // they must not be called without it.
    if (!CanMove(command))
        return;
    switch (command) {
    case MoveCommand::Up:
    case MoveCommand::Down:
        AcceptSelection(GetItem(GetMoveUpDownTarget(command == MoveCommand::Down)), 0, DROPEFFECT_MOVE, false);
        break;
    case MoveCommand::Top:
    case MoveCommand::Bottom:
        MoveTopBottom(command == MoveCommand::Bottom);
        break;
    case MoveCommand::Left:
        MoveLeft();
        break;
    case MoveCommand::Right:
        MoveRight();
        break;
    case MoveCommand::IntoPrevious:
    case MoveCommand::IntoNext: {
        const bool bNext = command == MoveCommand::IntoNext;
        const int s = GetMoveIntoTarget(bNext);
        // Taking the item out shifts the rows, so the sibling is remembered by ID. Afterwards the
        // row on the other side of it, where the item came from, becomes current; without one the
        // selection left by AcceptSelection stands.
        const CQBXID siblingID = GetItem(s)->GetNodeID();
        if (AcceptSelection(GetItem(s), bNext ? IP_HOT_SPOT : IP_AT_END, DROPEFFECT_MOVE, false) == 0)
            break;
        const int nSibling = GetItemIndexByNodeID(siblingID);
        const int nNew = bNext ? GetPrevSibling(nSibling) : GetNextSibling(nSibling);
        if (IsValidIndex(nNew))
            MakeCurrent(nNew);
        break;
    }
    }
}

void CSelectorWnd::SelectRows(const std::vector<int>& rows)
{
    ClearSelection();
    // Only the first row is selected with true, the others join it.
    for (std::size_t k = 0; k < rows.size(); ++k)
        Select(rows[k], k == 0);
}

std::vector<int> CSelectorWnd::ChildRows(int i) const
{
    std::vector<int> rows;
    // Steps from sibling to sibling, so grandchildren shown in between are left out.
    for (int c = GetFirstChild(i); IsValidIndex(c); c = GetNextSibling(c))
        rows.push_back(c);
    return rows;
}

std::vector<int> CSelectorWnd::NextSiblingRows(int i) const
{
    std::vector<int> rows;
    for (int c = GetNextSibling(i); IsValidIndex(c); c = GetNextSibling(c))
        rows.push_back(c);
    return rows;
}

// Moves other rows relative to row r and makes r current again. The rows must not include r,
// because AcceptSelection refuses a target that is selected. The outer undo step spans the
// selection change and the move, and End gets true when the move did not run.
void CSelectorWnd::MoveRowsAround(int r, const std::vector<int>& rows, InsertPos pos)
{
    const CQBXID rowID = GetItem(r)->GetNodeID();
    CUndoManager& undo = m_pQBX->GetUndoManager();
    undo.Start(Undo::UA_MOVE, true, true);
    LockRedraw();
    SelectRows(rows);
    const int nRan = AcceptSelection(GetItem(r), pos, DROPEFFECT_MOVE, false);
    undo.End(nRan == 0);
    MakeCurrent(GetItemIndexByNodeID(rowID));
    UnlockRedraw();
}

void CSelectorWnd::MoveTopBottom(bool bBottom)
{
    const int t = GetMoveTopBottomTarget(bBottom);
    CSelectorItem* pTarget = GetItem(t);
    const int r = bBottom ? GetLastSelectedIndex() : GetFirstSelectedIndex();
    const CQBXID targetID = pTarget->GetNodeID();
    if (GetSelectedCount() == 1 && t == r) {
        const std::string kind = pTarget->GetNode()->NodeTypeName();
        if (!AskYes(Format(bBottom ? "Are you sure you want to place all filtered items at the bottom of this %s?\r\n"
                                   : "Are you sure you want to place all filtered items at the top of this %s?\r\n",
                           kind)))
            return;
        // Nothing is filtered, so no child is in the filter: nothing moves.
        MakeCurrent(GetItemIndexByNodeID(targetID));
        return;
    }
    if (!bBottom) {
        // The row following the selection is to become current, so that the user stays at the old
        // place. With A, B, C, D and C sent to the top, D becomes current; with D sent there is no
        // next one, and the last child C is taken. After the move pNext is tested only for null,
        // and its row is found through the ID.
        const int nFrom = GetSelectedCount() > 1 ? GetLastSelectedIndex() : GetFirstSelectedIndex();
        const CSelectorItem* pNext = GetItem(GetNextSibling(nFrom));
        const CQBXID nextID = pNext ? pNext->GetNodeID() : CQBXID();
        if (AcceptSelection(pTarget, 0, DROPEFFECT_MOVE, false) == 0)
            return;
        const int nNext = pNext ? GetItemIndexByNodeID(nextID) : -1;
        MakeCurrent(nNext >= 0 ? nNext : GetLastChild(GetItemIndexByNodeID(targetID)));
    } else {
        // For the bottom, the row before the selection marks the place: with B of A, B, C, D sent
        // down, the sibling after A, now C, becomes current. If the first child was sent, the new
        // first child is taken.
        const CSelectorItem* pPrev = GetItem(GetPrevSibling(GetFirstSelectedIndex()));
        const CQBXID prevID = pPrev ? pPrev->GetNodeID() : CQBXID();
        if (AcceptSelection(pTarget, IP_AT_END, DROPEFFECT_MOVE, false) == 0)
            return;
        const int nPrev = pPrev ? GetItemIndexByNodeID(prevID) : -1;
        MakeCurrent(nPrev >= 0 ? GetNextSibling(nPrev) : GetFirstChild(GetItemIndexByNodeID(targetID)));
    }
}

void CSelectorWnd::MoveLeft()
{
    int nMode = -1;
    const int t = GetMoveLeftTarget(nMode);
    const int r = GetFirstSelectedIndex();
    const CQBXID rowID = GetItem(r)->GetNodeID();
    if (nMode == 0) {
        const CQBXID parentID = GetItem(t)->GetNodeID();
        const CSelectorItem* pNext = GetItem(GetNextSibling(GetLastSelectedIndex()));
        const CQBXID nextID = pNext ? pNext->GetNodeID() : CQBXID();
        // The position is given in full because the parent is open: a plain 0 would be resolved to
        // its first child and keep the item inside.
        if (AcceptSelection(GetItem(t), IP_AFTER | 1, DROPEFFECT_MOVE, false) == 0)
            return;
        const int nNext = pNext ? GetItemIndexByNodeID(nextID) : -1;
        const int nParent = GetItemIndexByNodeID(parentID);
        const int nLast = GetLastChild(nParent);
        // Current becomes the next sibling, else the last child still left under the old parent,
        // else the parent itself.
        MakeCurrent(nNext >= 0 ? nNext : IsValidIndex(nLast) ? nLast : nParent);
        return;
    }
    CUndoManager& undo = m_pQBX->GetUndoManager();
    if (nMode == 1) {
        if (AskYes("Promote %d child of this Topic?\r\n", "Promote %d children of this Topic?\r\n",
                   GetChildrenCount(rowID)))
            MoveRowsAround(r, ChildRows(r), IP_AFTER | 1);
        return;
    }
    const std::vector<int> next = NextSiblingRows(r);
    if (!AskYes("Promote current Topic and move %d next sibling under it?\r\n",
                "Promote current Topic and move %d next siblings under it?\r\n", static_cast<int>(next.size())))
        return;
    // The question comes before the undo step and the redraw lock, so a refusal has nothing to
    // close. Both moves then share one undo step.
    undo.Start(Undo::UA_MOVE, true, true);
    LockRedraw();
    SelectRows(next);
    // The siblings go first, while they and the row still have the same parent. Position 0 puts
    // them inside the row because it is open, which HasSideMoveModes has made sure of.
    const int nRan = AcceptSelection(GetItem(r), 0, DROPEFFECT_MOVE, false);
    if (nRan != 0) {
        const int nRow = GetItemIndexByNodeID(rowID);
        // The siblings are still selected at this point. Making the row current narrows the
        // selection to it, so that the second call moves the row alone, with its new children
        // below it.
        MakeCurrent(nRow);
        if (CSelectorItem* pParent = GetItem(nRow)->GetParent())
            AcceptSelection(pParent, IP_AFTER | 1, DROPEFFECT_MOVE, false);
    }
    UnlockRedraw();
    undo.End(nRan == 0);
}

void CSelectorWnd::MoveRight()
{
    int nMode = -1;
    const int t = GetMoveRightTarget(nMode);
    const int r = GetFirstSelectedIndex();
    const CQBXID rowID = GetItem(r)->GetNodeID();
    CUndoManager& undo = m_pQBX->GetUndoManager();
    if (nMode == 0) {
        const int nLevel = GetItem(r)->GetIndent();
        // Looks for the first row after the selection that is neither selected nor deeper than it.
        // If row 5 at level 2 is selected and row 6 is its child at level 3, row 7 is remembered.
        // At the end of the list the last selected row is remembered instead.
        int nAfter = GetLastSelectedIndex() + 1;
        while (IsValidIndex(nAfter) && (IsSelected(nAfter) || GetItem(nAfter)->GetIndent() > nLevel))
            ++nAfter;
        const CQBXID rememberedID =
            IsValidIndex(nAfter) ? GetItem(nAfter)->GetNodeID() : GetItem(GetLastSelectedIndex())->GetNodeID();
        LockRedraw();
        const CQBXID targetID = GetItem(t)->GetNodeID();
        // If the target cannot be opened, nothing is moved. It is opened first so that the items
        // have visible rows once they are inside it.
        if (Expand(t, false)) {
            // Opening the row may have added rows under it; find it again.
            if (AcceptSelection(GetItem(GetItemIndexByNodeID(targetID)), IP_AT_END, DROPEFFECT_MOVE, false) != 0)
                MakeCurrent(GetItemIndexByNodeID(rememberedID));
        }
        UnlockRedraw();
        return;
    }
    if (nMode == 1) {
        const std::vector<int> next = NextSiblingRows(r);
        if (AskYes("Demote %d next sibling under this Topic?\r\n", "Demote %d next siblings under this Topic?\r\n",
                   static_cast<int>(next.size())))
            MoveRowsAround(r, next, 0);
        return;
    }
    if (!AskYes("Demote current Topic and align %d of its child with it?\r\n",
                "Demote current Topic and align %d of its children with it?\r\n", GetChildrenCount(rowID)))
        return;
    undo.Start(Undo::UA_MOVE, true, true);
    LockRedraw();
    const int nPrev = GetPrevSibling(r);
    if (!IsValidIndex(nPrev)) {
        // The lock and the undo step are already open, so both are closed before the error is
        // raised; otherwise the window would stay frozen and the step unfinished.
        UnlockRedraw();
        undo.End(true);
        CQBXException::RaiseError("IsValidIndex(idxPrev)", kSource, __FILE__, __LINE__);
        return;
    }
    const CQBXID prevID = GetItem(nPrev)->GetNodeID();
    // The children are aligned after the topic first, where it stands:
    // inside the previous sibling they might not move out of it any more
    // (nothing moves out of an item in a recycle bin; such a move copies),
    // and they came twice.
    std::vector<CQBXID> moved = {rowID};
    for (int c : ChildRows(r))
        moved.push_back(GetItem(c)->GetNodeID());
    SelectRows(ChildRows(r));
    int nRan = AcceptSelection(GetItem(r), IP_AFTER | 1, DROPEFFECT_MOVE, false);
    if (nRan != 0) {
        // The previous sibling is opened before the second move, and this can add rows, so the
        // indexes are looked up only afterwards.
        Expand(GetItemIndexByNodeID(prevID), false);
        std::vector<int> rows;
        for (const CQBXID& id : moved)
            rows.push_back(GetItemIndexByNodeID(id));
        SelectRows(rows);
        AcceptSelection(GetItem(GetItemIndexByNodeID(prevID)), IP_AT_END, DROPEFFECT_MOVE, false);
    }
    MakeCurrent(GetItemIndexByNodeID(rowID));
    UnlockRedraw();
    undo.End(nRan == 0);
}
