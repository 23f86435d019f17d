// The Selector as a drop target and a drag source: the drop position a
// point over a row means, whether the row would take what is dragged,
// the proposed effect, the insertion mark, and the drop itself (dragged
// rows through AcceptSelection, outside data as new items).
#include "corestore/document/QBX.h"
#include "corestore/managers/ClipboardManager.h"
#include "corestore/managers/Undo.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/tree/Element.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/frame.h"
#include "platform/ui/sound.h"
#include "platform/ui/window.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/messages.h"
#include "selector/SelectorItem.h"
#include "selector/SelectorWnd.h"
#include "wintools/WndUtils.h"

#include <cmath>

namespace {

// A drop position is a set of flags plus a count of levels in the low 24 bits. The flags are
// tested with &, and the count is read through kCountMask.
constexpr InsertPos kBelow = IP_LEVELS_UP;
constexpr InsertPos kLeft = IP_AFTER;
constexpr InsertPos kBottom = IP_AT_END;
constexpr InsertPos kInside = IP_HOT_SPOT;
constexpr InsertPos kCountMask = 0xFFFFFF;

// A local mail row counts as a container even when it is not expandable.
bool TakesChildren(const CSelectorItem& row)
{
    return row.IsExpandable() || row.GetNodeType() == NT_LOCAL_MAIL;
}

// Sends 1 when a drag enters and 0 when it leaves or is turned down before the drop. The message
// number is registered once and kept, and SendMessage waits for the main window to finish.
void TellMainWindow(WPARAM entering)
{
    static const UINT kDragDrop = RegisterWindowMessage("WM_QBX_SELECTOR_DRAG_DROP");
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->SendMessage(kDragDrop, entering, 0);
}

}  // namespace

// ---- geometry ---------------------------------------------------------------

int CSelectorWnd::RowFromPoint(int y) const
{
    // The height test also guards the division below.
    if (y < 0 || m_metrics.nRowHeight <= 0)
        return -1;
    // With top index 10 and row height 20, y = 45 gives 10 + 2 = row 12. A point under the last
    // row gives -1.
    const int nRow = m_pView->GetTopIndex() + y / m_metrics.nRowHeight;
    return IsValidIndex(nRow) ? nRow : -1;
}

int CSelectorWnd::GetRowTop(int nRow) const
{
    // Negative for a row scrolled off above the top row.
    return (nRow - m_pView->GetTopIndex()) * m_metrics.nRowHeight;
}

int CSelectorWnd::GetCaptionStart(int nRow) const
{
    const CSelectorItem* pRow = GetItem(nRow);
    // Measured from the column's left edge, not from the scrolled view, so it may be compared only
    // with an x that already includes the scroll position.
    return pRow ? m_metrics.nIndentBase + pRow->GetIndent() * m_metrics.nIndentStep + m_metrics.nCellWidth + 2 : 0;
}

bool CSelectorWnd::IsDraggedRow(const CSelectorItem& row) const
{
    return m_pQBX && m_pQBX->GetClipboardManager().IsDraggedNode(row.GetNodeID());
}

// ---- positions --------------------------------------------------------------

InsertPos CSelectorWnd::DndGetLeftDropPosition(int nRow, int x) const
{
    // Returns 0 when x is not left of the row's indentation, otherwise kLeft with the number of
    // levels the point reaches to the left.
    const CSelectorItem* pRow = GetItem(nRow);
    if (!pRow)
        return 0;
    int x0 = m_metrics.nIndentBase + pRow->GetIndent() * m_metrics.nIndentStep;
    if (x >= x0)
        return 0;
    InsertPos n = 1;
    // With base 4, step 16 and indent 3, x0 starts at 52. For x = 20 it moves to 36 and n becomes
    // 2; the next test, 20 < 20, fails, so the result is kLeft | 2. The lower limit of 6 ends the
    // count near the column's left edge.
    while (x < x0 - m_metrics.nIndentStep && x0 - m_metrics.nIndentStep >= 6) {
        x0 -= m_metrics.nIndentStep;
        ++n;
    }
    return kLeft | n;
}

// Expects x with the horizontal scroll already added, but y relative to the view, as GetRowTop
// gives it. kAbove is only an interim answer, which DndHelper turns into a position on an earlier
// row.
InsertPos CSelectorWnd::DndGetDropPosition(int nRow, int x, int y) const
{
    const CSelectorItem* pRow = GetItem(nRow);
    if (!pRow)
        return kNoDropPosition;
    const int top = GetRowTop(nRow), h = m_metrics.nRowHeight;
    const int middle = top + h / 2;
    if (!TakesChildren(*pRow)) {
        // A shortcut is not split into halves. Unless the point lies left of its indentation it
        // answers 0, for which GetDndMark shows no mark.
        if (pRow->GetNodeType() == NT_SHORTCUT) {
            const InsertPos left = DndGetLeftDropPosition(nRow, x);
            return left ? left : 0;
        }
        if (y > middle) {
            const InsertPos left = DndGetLeftDropPosition(nRow, x);
            return left ? left : kBelow;
        }
        return kAbove;
    }
    const bool bDragged = IsDraggedRow(*pRow);
    InsertPos r;
    // A collapsed container has three zones. With a height of 20, offsets 0 to 5 mean above, 6 to
    // 14 inside, and 15 or more below. Expanded rows, forms and the dragged row itself have only
    // two halves.
    if (!pRow->IsExpanded() && pRow->GetNodeType() != NT_FORM && !bDragged) {
        const int quarter = h / 4;
        if (y - top <= quarter)
            return kAbove;
        r = top + h - y <= quarter ? kBelow : kInside;
    } else {
        if (y <= middle)
            return kAbove;
        // Under an expanded row comes its first child, so the lower half means into the row, not
        // after its whole subtree.
        r = pRow->IsExpanded() ? kInside : kBelow;
    }
    // The left margin outranks the zones, but only in the lower part of the row, since kAbove has
    // already returned. A row without a parent has no outer level to go to.
    if (pRow->GetParent()) {
        if (const InsertPos left = DndGetLeftDropPosition(nRow, x))
            return left;
    }
    const NODETYPE type = pRow->GetNodeType();
    if ((type == NT_FILE || type == NT_ROOT) && !pRow->IsExpanded()) {
        // Below a row without a parent would need a parent that does not exist, so the position is
        // refused. The same rule closes the method.
        if (!pRow->GetParent() && r == kBelow)
            return kNoDropPosition;
        return r;
    }
    // Right of the indentation, left of the caption: the expander's cell.
    const int x0 = m_metrics.nIndentBase + pRow->GetIndent() * m_metrics.nIndentStep + 1;
    if (!bDragged && x < GetCaptionStart(nRow)) {
        // Over the expander's cell of a collapsed row the drop goes to the end of its children,
        // even where the zones above said below or inside.
        if (x >= x0 && !pRow->IsExpanded())
            return kBottom;
        if (x < x0 && pRow->IsExpanded())
            return pRow->GetParent() ? kBelow : kNoDropPosition;
    } else if (bDragged && x >= x0 && x < GetCaptionStart(nRow)) {
        // The dragged row gives way here: its expander's cell stands for the place before it,
        // whatever y is.
        return kAbove;
    }
    if (!pRow->GetParent() && r == kBelow)
        return kNoDropPosition;
    return r;
}

// Turns a point into the row that carries the mark, a position relative to that row and the row
// that would become the parent. A null result means no drop here. pos stays untouched when no row
// is hit, so callers must initialise it.
CSelectorItem* CSelectorWnd::DndHelper(int x, int y, int& nRow, InsertPos& pos, CSelectorItem*& pParent) const
{
    x += GetHScrollPos();  // rows are laid out from the column's left edge
    nRow = RowFromPoint(y);
    pParent = nullptr;
    if (nRow < 0)
        return nullptr;
    pos = DndGetDropPosition(nRow, x, y);
    if (pos == kNoDropPosition)
        return nullptr;
    // Above a row means below the row before it, asked for the same point.
    while (pos == kAbove) {
        // Nothing precedes the first row, so there is no row to hang the mark on.
        if (nRow == 0)
            return nullptr;
        --nRow;
        // The point now lies past the bottom of the earlier row, so that row normally answers
        // below, or inside if it is expanded. It is a loop because the dragged row can answer
        // kAbove again from its expander's cell.
        pos = DndGetDropPosition(nRow, x, y);
        if (pos == kNoDropPosition)
            return nullptr;
    }
    CSelectorItem* pRow = GetItem(nRow);
    pParent = pRow->GetParent();
    if (pos & kInside) {
        pParent = pRow;
        if ((pos & kCountMask) > 0)
            return nullptr;  // hot spots are not shown
    }
    if (pos & kLeft) {
        InsertPos n = pos & kCountMask;
        // One level left of the dragged row itself means the end of its own siblings; without this
        // the row would merely be put after itself.
        if (n == 1 && nRow == m_nDragOrigin && pParent)
            pRow = GetItem(GetLastChild(GetIndexOf(pParent)));
        // Climbs n - 1 levels but stops while pParent still exists, so a point far to the left
        // ends at the outermost level that has a parent.
        for (; n > 1 && pParent && pParent->GetParent(); --n) {
            pRow = pParent;
            pParent = pParent->GetParent();
        }
        // The mark goes under the last row of the chosen row's subtree.
        const int nAnchor = GetIndexOf(pRow);
        nRow = nAnchor + CalcChildren(nAnchor);
        // The count is redone from the row under the mark, which may lie deeper than the chosen
        // row. If it is two levels below the chosen row, m is 3: itself, its parent and the chosen
        // row. CanRowAccept climbs by this count to reach the same pParent.
        InsertPos m = 0;
        for (const CSelectorItem* p = GetItem(nRow); p && p != pParent; p = p->GetParent())
            ++m;
        pos = kBelow | m;
    }
    if (pos == kBottom) {
        pParent = GetItem(nRow);
        // kBelow is added so that the mark is drawn under the row, while kBottom still says that
        // the row itself is the parent.
        pos = kBottom | kBelow;
    }
    if (!pParent)
        return nullptr;
    return GetItem(nRow);
}

// ---- acceptance -------------------------------------------------------------

const char* CSelectorWnd::CanRowAccept(int nRow, const CNode* pItem, COleDataObject* pData, InsertPos pos) const
{
    const CSelectorItem* pRow = GetItem(nRow);
    if (!pRow)
        return "Item is NULL";
    CNode* pNode = pRow->GetNode();
    if (!pNode)
        return "Item is NULL";
    if (TakesChildren(*pRow)) {
        if (pRow->IsExpanded() && pItem && pItem == pNode && (pos & kBelow))
            return "to just after last child itself";
        // For acceptance, the end of the children is the same question as inside. Replacing the
        // whole value also drops the kBelow that DndHelper added.
        if (pos & kBottom)
            pos = kInside;
        if ((pos & kInside) || (pos == 0 && pRow->IsExpanded())) {
            if (pRow->GetNodeType() == NT_FORM && !pRow->IsExpanded())
                return "Item type is incompatible";
            if (pItem)
                return pNode->CanAcceptNode(pItem);
            // Files are taken without asking the node.
            if (pData && pData->IsDataAvailable(CF_HDROP))
                return nullptr;
            return pNode->CanAcceptDataObject(pData);
        }
    } else if (pos & kInside) {
        return "Item is incompatible";
    }
    // After the row: the parent row (or an ancestor further up) takes it.
    InsertPos n = pos & kCountMask;
    int nParent = GetIndexOf(pRow->GetParent());
    // A count of 0 or 1 means the direct parent, 2 the grandparent, and so on, stopping at the
    // outermost row.
    for (; n > 1 && IsValidIndex(nParent) && GetItem(nParent)->GetParent(); --n)
        nParent = GetIndexOf(GetItem(nParent)->GetParent());
    if (!IsValidIndex(nParent))
        return "Item is incompatible";
    // Recurses only once: with kInside, either branch above returns before this point.
    return CanRowAccept(nParent, pItem, pData, kInside);
}

// Also writes the status text, so each call replaces the last reason, or clears it when the
// position is fine.
bool CSelectorWnd::DndValidPosition(int nRow, COleDataObject* pData, InsertPos pos)
{
    if (!IsValidIndex(nRow))
        return false;
    const CNode* pDragged = m_pQBX ? m_pQBX->GetClipboardManager().GetDraggedNode() : nullptr;
    const char* pReason = nullptr;
    // Both conditions are needed for a drag that began in this window. A dragged node without an
    // origin row here is judged as outside data.
    if (pDragged && m_nDragOrigin >= 0) {
        // A node without a parent has nowhere to be moved from, so it is refused before any row is
        // asked.
        if (pDragged->GetNodeType() == NT_GRID_HEADER || !pDragged->GetParent())
            pReason = "Item is incompatible";
        else
            pReason = CanRowAccept(nRow, pDragged, nullptr, pos);
    } else {
        pReason = CanRowAccept(nRow, nullptr, pData, pos);
    }
    m_dndStatus = pReason ? std::string("Can't drag: ") + pReason : std::string();
    ShowDndStatus();
    return pReason == nullptr;
}

void CSelectorWnd::ShowDndStatus()
{
    if (m_pFrame)
        m_pFrame->SetStatusText(m_dndStatus, 0);
    else
        GetView().ShowStatusText(m_dndStatus);
}

// The effect depends on the row that would receive the drop, which is the parent and not the row
// under the mark.
unsigned long CSelectorWnd::GetDefaultDropEffect(const CSelectorItem& parent, COleDataObject* pData) const
{
    const NODETYPE type = parent.GetNodeType();
    const CNode* pDragged =
        m_pQBX && m_nDragOrigin >= 0 ? m_pQBX->GetClipboardManager().GetDraggedNode() : nullptr;
    if (type == NT_FOLDER_LINK || type == NT_FILE_MANAGER)
        return DROPEFFECT_MOVE;
    if (type == NT_SHORTCUT)
        return pDragged ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    if (!TakesChildren(parent))
        return 0;
    // For outside data, rich text or plain text proposes a copy, an element in the clipboard
    // manager's own format a move, and anything else a link.
    if (!pDragged) {
        if (pData && (pData->IsDataAvailable(m_pQBX->GetClipboardManager().GetFormat(CClipboardManager::CF_QBX_RTF)) ||
                      pData->IsDataAvailable(CF_TEXT)))
            return DROPEFFECT_COPY;
        return pData && pData->IsDataAvailable(m_pQBX->GetClipboardManager().GetFormat(CClipboardManager::CF_QBX_ELEMENT))
                   ? DROPEFFECT_MOVE
                   : kDropEffectLink;
    }
    // Taking a node away would change its parent, so a read-only parent leaves only a copy.
    const auto* pParent = dynamic_cast<const CElement*>(pDragged->GetParent());
    return pParent && pParent->GetReadOnly() ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

BOOL CSelectorWnd::ConnectToOleDragging()
{
    // Registers once; a second call keeps the existing target. DisconnectFromOleDragging clears
    // the pointer, so it can be repeated and followed by a new registration.
    if (!m_pDropTarget)
        m_pDropTarget = _DndRegister(this);
    return m_pDropTarget != nullptr;
}

void CSelectorWnd::DisconnectFromOleDragging()
{
    if (m_pDropTarget)
        _DndRevoke(m_pDropTarget);
    m_pDropTarget = nullptr;
}

int CSelectorWnd::OnCreate(LPCREATESTRUCT create)
{
    if (CWnd::OnCreate(create) == -1)
        return -1;
    // A failed registration is reported, but the window is still created.
    if (!ConnectToOleDragging())
        _brassert_("NULL != m_pDropTarget", __FILE__, __LINE__);
    return 0;
}

void CSelectorWnd::OnDestroy()
{
    // Revoked before the base class handles the destruction, while the window still exists.
    DisconnectFromOleDragging();
    CWnd::OnDestroy();
}

BOOL CSelectorWnd::DndIsLinkAllowed(COleDataObject* pData)
{
    return m_nDragOrigin >= 0 || CDnd::DndIsLinkAllowed(pData);
}

// ---- the drag over the window -----------------------------------------------

DROPEFFECT CSelectorWnd::DndEnter(COleDataObject* pData, CPoint point)
{
    m_bDndMarkShown = false;
    TellMainWindow(1);
    return DndDrag(pData, point);
}

DROPEFFECT CSelectorWnd::DndDrag(COleDataObject* pData, CPoint point)
{
    const int x = point.x, y = point.y;
    int nRow = -1;
    InsertPos pos = 0;
    CSelectorItem* pParent = nullptr;
    CSelectorItem* pRow = DndHelper(x, y, nRow, pos, pParent);
    // The old mark must be hidden before the members change, because DndHideTracker finds the rows
    // to repaint through m_pDndRow.
    if (pRow != m_pDndRow || pos != m_dndPos || pParent != m_pDndParent) {
        DndHideTracker();
        m_pDndRow = pRow;
        m_dndPos = pos;
        m_pDndParent = pParent;
    }
    if (!pRow || !pParent || !DndValidPosition(nRow, pData, pos)) {
        DndHideTracker();
        return 0;
    }
    // The flag is set before the redraw since GetDndMark reports nothing without it. It also keeps
    // further moves over the same target from repainting. The mark lies on the border of two rows,
    // so the next one is redrawn as well.
    if (!m_bDndMarkShown) {
        m_bDndMarkShown = true;
        RedrawItem(nRow);
        if (pos & kBelow)
            RedrawItem(nRow + 1);
    }
    return GetDefaultDropEffect(*pParent, pData);
}

void CSelectorWnd::DndHideTracker()
{
    if (!m_bDndMarkShown)
        return;
    // Cleared first, so that the repainted rows no longer find a mark.
    m_bDndMarkShown = false;
    const int nRow = GetIndexOf(m_pDndRow);
    if (IsValidIndex(nRow)) {
        RedrawItem(nRow);
        if (IsValidIndex(nRow + 1))
            RedrawItem(nRow + 1);
    }
}

// Scrolls by one row vertically and by one row height horizontally, and returns TRUE only if
// something can move in the wanted direction.
BOOL CSelectorWnd::DndScroll(UINT nDirection, CPoint)
{
    if (nDirection == DNDSCROLL_NONE)
        return FALSE;
    int dy = 0, dx = 0;
    const int nTop = m_pView->GetTopIndex();
    if ((nDirection & DNDSCROLL_DOWN) && nTop + m_pView->GetCountPerPage() < GetCount())
        dy = 1;
    else if ((nDirection & DNDSCROLL_UP) && nTop > 0)
        dy = -1;
    int nMin = 0, nMax = 0, nPage = 0;
    if (m_pView->GetHScrollRange(nMin, nMax, nPage)) {
        const int nPos = m_pView->GetHScrollPos();
        // nMax is inclusive: with nMax 299 and a page of 100, position 199 still scrolls right and
        // position 200 does not.
        if ((nDirection & DNDSCROLL_RIGHT) && nPos + nPage <= nMax)
            dx = GetItemHeight();
        else if ((nDirection & DNDSCROLL_LEFT) && nPos > nMin)
            dx = -GetItemHeight();
    }
    if (dy == 0 && dx == 0)
        return FALSE;
    // The mark goes before the rows shift, otherwise its image would move along with them. The
    // next DndDrag shows it again for the row then under the point.
    DndHideTracker();
    if (dy != 0)
        m_pView->ScrollRows(dy);
    if (dx != 0)
        OnHScroll(dx);
    return TRUE;
}

void CSelectorWnd::DndLeave()
{
    DndHideTracker();
    m_dndPos = 0;
    m_dndStatus = "Ready";
    ShowDndStatus();
    m_pDndRow = nullptr;
    m_pDndParent = nullptr;
    TellMainWindow(0);
}

// Gives the painting code the mark's row and left end; the outputs hold only when it returns true.
bool CSelectorWnd::GetDndMark(int& nRow, int& xBar, bool& bArrows) const
{
    if (!m_bDndMarkShown || !m_pDndRow || m_dndPos == 0)
        return false;
    nRow = GetIndexOf(m_pDndRow);
    if (!IsValidIndex(nRow))
        return false;
    bArrows = (m_dndPos & kInside) != 0 && TakesChildren(*m_pDndRow);
    // The bar starts at the indentation the new item would have, one level inside its parent. With
    // base 4, step 16, a parent at indent 1 and a scroll of 10, xBar is 4 + 32 - 10 = 26.
    const int nLevel = m_pDndParent ? m_pDndParent->GetIndent() + 1 : m_pDndRow->GetIndent();
    xBar = m_metrics.nIndentBase + nLevel * m_metrics.nIndentStep - GetHScrollPos();
    return true;
}

DROPEFFECT CSelectorWnd::DndPreDrop(COleDataObject* pData, DROPEFFECT dropDefault, DROPEFFECT dropList,
                                    CPoint point)
{
    if (CDnd::DndPreDrop(pData, dropDefault, dropList, point) == DROPEFFECT_NONE) {
        TellMainWindow(0);
        DndHideTracker();
        return DROPEFFECT_NONE;
    }
    // As with OnDropEx in MFC, -1 stands for letting the ordinary drop follow, while
    // DROPEFFECT_NONE ends it here.
    constexpr DROPEFFECT kGoOn = static_cast<DROPEFFECT>(-1);
    const int x = point.x, y = point.y;
    int nRow = -1;
    InsertPos pos = 0;
    CSelectorItem* pParent = nullptr;
    CSelectorItem* pRow = DndHelper(x, y, nRow, pos, pParent);
    DndHideTracker();
    if (!pRow)
        return DROPEFFECT_NONE;
    if (!pParent || !TakesChildren(*pParent))
        return kGoOn;
    // A container whose node is not a CElement is refused in the same way as a read-only one.
    const auto* pElement = dynamic_cast<const CElement*>(pParent->GetNode());
    if (pElement && !pElement->GetReadOnly())
        return kGoOn;
    Beep();
    return DROPEFFECT_NONE;
}

BOOL CSelectorWnd::DndDrop(COleDataObject* pData, DROPEFFECT effect, CPoint point)
{
    // The Control key is read at the moment of the drop and matters only for outside data.
    // AfterInput runs whether or not anything was dropped.
    const bool bDropped = DropAt(pData, effect, point.x, point.y, GetKeyState(VK_CONTROL) < 0);
    AfterInput();
    return bDropped;
}

bool CSelectorWnd::DropAt(COleDataObject* pData, DROPEFFECT effect, int x, int y, bool bControl)
{
    int nRow = -1;
    InsertPos pos = 0;
    CSelectorItem* pParent = nullptr;
    // The position is worked out afresh from the point, not taken from the members left by the
    // last DndDrag.
    CSelectorItem* pRow = DndHelper(x, y, nRow, pos, pParent);
    DndHideTracker();
    if (!pRow || !m_pQBX || !DndValidPosition(nRow, pData, pos))
        return false;
    CClipboardManager& clipboard = m_pQBX->GetClipboardManager();
    CUndoManager& undo = m_pQBX->GetUndoManager();
    CNode* pDragged = clipboard.GetDraggedNode();
    if (pDragged && m_nDragOrigin >= 0) {
        const CSelectorItem* pOrigin = GetItem(m_nDragOrigin);
        // Dropping a row right beside itself changes nothing: with origin 5 and the same parent, a
        // mark under row 4 or row 5 is the place it already has.
        if (pOrigin && pParent == pOrigin->GetParent() && (nRow == m_nDragOrigin || nRow + 1 == m_nDragOrigin) &&
            !(pos & kInside) && effect != kDropEffectLink)
            return false;
        if (effect == kDropEffectLink)
            return false;  // links between items are not built
        // Several selected rows go through AcceptSelection as one undo step.
        if (GetSelectedCount() > 1) {
            undo.Start(Undo::UA_MOVE_DRAG, true, true);
            const int nRan = AcceptSelection(pRow, pos, effect, true);
            undo.End(false);
            return nRan != 0;
        }
        // Read before AcceptNode, which may give the node a new parent. The target is likewise
        // remembered by id, because row indexes can change during the move.
        CNode* pFormerParent = pDragged->GetParent();
        const CQBXID targetID = pRow->GetNodeID();
        CNode* pTargetNode = pRow->GetNode();
        undo.Start(Undo::UA_MOVE_DRAG, true, true);
        MakeCurrent(nRow);
        CNode* pNew = pTargetNode ? pTargetNode->AcceptNode(pDragged, pos, effect, nullptr) : nullptr;
        if (pNew) {
            CheckTab(dynamic_cast<CElement*>(pNew), dynamic_cast<const CElement*>(pNew->GetParent()));
            SaveNode(pNew);
        }
        // The former parent is saved even if the target refused the node, and the undo step is
        // closed on both outcomes.
        SaveNode(pFormerParent);
        undo.End(false);
        if (!pNew)
            return false;
        clipboard.WasDropTargetNode();
        // After a drop inside, the target becomes current; after a drop beside it, the placed node
        // does. Both are looked up again by id.
        MakeCurrent((pos & kInside) ? GetItemIndexByNodeID(targetID) : GetItemIndexByNodeID(pNew->GetID()));
        return true;
    }
    if (!pRow->GetNode() || !m_pDoc)
        return true;
    undo.Start(Undo::UA_DRAG, true, false);
    CNodeVector nodes;
    clipboard.PasteAsNodes(pData, pRow->GetNode(), nodes, bControl, 0);
    if (!nodes.empty()) {
        const CQBXID targetID = pRow->GetNodeID();
        MakeCurrent(nRow);
        CNode* pTargetNode = pRow->GetNode();
        std::vector<CQBXID> placed;
        // Only accepted nodes are recorded, by id; a refused one is given back to DiscardNewNode
        // so that it does not stay behind unplaced.
        auto place = [&](CNode* pNode) {
            if (CNode* pNew = pTargetNode->AcceptNode(pNode, pos, DROPEFFECT_MOVE, nullptr))
                placed.push_back(pNew->GetID());
            else
                m_pQBX->DiscardNewNode(pNode);
        };
        // At the end of the children the nodes go in first to last. Elsewhere each is put at the
        // same spot, so A, B, C are placed as C, B, A to keep their order.
        if (pos & kBottom)
            for (CNode* pNode : nodes)
                place(pNode);
        else
            for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
                place(*it);
        if (pos & kInside) {
            MakeCurrent(GetItemIndexByNodeID(targetID));
        } else if (!placed.empty()) {
            // Either way this is the first accepted node in the data's order: front() after
            // forward placing, back() after reverse placing.
            const CQBXID& first = (pos & kBottom) ? placed.front() : placed.back();
            MakeCurrent(GetItemIndexByNodeID(first));
            undo.SetSelectStatus(first, true, true, 0, false);
        }
    }
    undo.End(false);
    return !nodes.empty();
}

// ---- the drag out of the window ---------------------------------------------

unsigned long CSelectorWnd::GetAllowedDragEffects(int nRow) const
{
    const CSelectorItem* pRow = GetItem(nRow);
    // The first row cannot be dragged, and no row can while the state is not idle. BeginDragOf
    // relies on the 0 returned here, which also covers a null m_pQBX.
    if (!pRow || nRow == 0 || !m_pQBX || !m_pQBX->GetState().IsIdle())
        return 0;
    unsigned long effects = DROPEFFECT_COPY;
    const CSelectorItem* pParent = pRow->GetParent();
    const auto* pParentElement = pParent ? dynamic_cast<const CElement*>(pParent->GetNode()) : nullptr;
    // Moving needs a parent that can give the row up; under a folder link, a file manager or a
    // read-only element only the copy remains.
    if (pParent && pParent->GetNodeType() != NT_FOLDER_LINK && pParent->GetNodeType() != NT_FILE_MANAGER &&
        !(pParentElement && pParentElement->GetReadOnly()))
        effects |= DROPEFFECT_MOVE;
    return effects;
}

COleDataSource* CSelectorWnd::BeginDragOf(int nRow)
{
    if (GetAllowedDragEffects(nRow) == 0)
        return nullptr;
    COleDataSource* pSource = m_pQBX->GetClipboardManager().BeginDrag(GetItem(nRow)->GetNodeID());
    // Set only once a drag has really begun. An origin of 0 or more is how the drop side
    // recognises a drag of its own rows, so EndDrag must reset it to -1.
    if (pSource)
        m_nDragOrigin = nRow;
    return pSource;
}

void CSelectorWnd::EndDrag()
{
    m_nDragOrigin = -1;
    if (m_pQBX)
        m_pQBX->GetClipboardManager().StopDragNode();
}

// Returns true when the drag must not start. dx and dy are the distance moved so far, and they
// decide only whether the user is told.
bool CSelectorWnd::RefuseDragWhileBusy(int dx, int dy)
{
    if (!m_pQBX || m_pQBX->GetState().IsIdle())
        return false;
    // A small slip of the mouse stays silent: (3, 4) is exactly 5.0 and shows nothing, (4, 4) is
    // about 5.7 and does.
    if (std::hypot(static_cast<double>(dx), static_cast<double>(dy)) > 5.0) {
        const ULONGLONG now = GetTickCount64();
        // The flag lets the first alert through without a valid earlier time; after that, alerts
        // are more than kDragAlertPeriodMs apart.
        if (!m_bDragAlertShown || now - m_nLastDragAlert > kDragAlertPeriodMs) {
            m_bDragAlertShown = true;
            m_nLastDragAlert = now;
            WndUtils::ShowAlert(WndUtils::Warning, "Drag and Drop operations are temporaly disabled\nbecause of "
                                                   "background processes\nPlease try again later.");
        }
    }
    return true;
}
