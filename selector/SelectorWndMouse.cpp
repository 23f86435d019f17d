/*
 * Turns mouse messages into selecting, expanding, caption editing, dragging, scrolling and the
 * context menu. Points are mapped to rows through the view's top index and one common row height,
 * and horizontal positions take the scroll offset into account. A left press records where it
 * fell, on which row, and whether it hit the caption of the row already current. Mouse moves use
 * the point and row to start a drag, and the release uses the caption flag to ask for an edit. A
 * press of another button clears the pressed row and the flag, so neither can follow from it.
 */
#include "selector/SelectorWnd.h"

#include "corestore/tree/Element.h"
#include "platform/ui/keyboard.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/editmessages.h"
#include "selector/SelectorEvents.h"
#include "selector/SelectorItem.h"

#include <cstdlib>

namespace {

constexpr int kExpanderCell = 16;   // the expander's square, an icon cell
constexpr int kWheelNotch = 120;
constexpr int kRowsPerNotch = 3;

}  // namespace

int CSelectorWnd::GetRowAt(int y) const
{
    if (y < 0)
        return -1;
    // The height is raised to at least 1 so that the division cannot fail. With top index 10 and
    // height 20, y = 45 gives row 12; a point below the last row gives -1.
    const int nRow = GetView().GetTopIndex() + y / std::max(GetItemHeight(), 1);
    return IsValidIndex(nRow) ? nRow : -1;
}

bool CSelectorWnd::RowHasExpander(int nRow) const
{
    const CSelectorItem* pRow = GetItem(nRow);
    if (!pRow || !pRow->IsExpandable())
        return false;
    // An expanded row keeps its expander even with no children left, as it can still be collapsed.
    // A collapsed one shows it only if there is something to open.
    if (pRow->IsExpanded())
        return true;
    const CNode* pNode = pRow->GetNode();
    return pNode && pNode->GetChildrenCount(pNode->GetActiveChildrenCollection()) > 0;
}

bool CSelectorWnd::GetExpanderRect(int nRow, RECT& rc) const
{
    const CSelectorItem* pRow = GetItem(nRow);
    const int rel = nRow - GetView().GetTopIndex();
    // A row equal to the page count is still accepted, which covers one row beyond the full page.
    if (!pRow || rel < 0 || rel > GetView().GetCountPerPage())
        return false;
    const int h = GetItemHeight();
    // The expander is the row's first icon.
    const int left = 1 + pRow->GetIndent() * GetIndent() - GetHScrollPos();
    // The square is centred in the row: with height 20, the third row below the top one starts at
    // 60 and its expander at 62.
    const int top = rel * h + (h - kExpanderCell) / 2;
    rc = RECT{left, top, left + kExpanderCell, top + kExpanderCell};
    return true;
}

int CSelectorWnd::GetCaptionLeft(int nRow)
{
    CSelectorItem* pRow = GetItem(nRow);
    if (!pRow)
        return 0;
    // Laid out now when it was not painted yet; the text follows the
    // caption area's leading space.
    UpdateRow(nRow);
    return pRow->GetLayoutCaptionX() + 3 - GetHScrollPos();
}

void CSelectorWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The back and forward buttons' presses come as the left one's, without
    // its bit: they pick nothing.
    if (!(nFlags & MK_LBUTTON)) {
        OnOtherButtonDown();
        return;
    }
    GetView().HideTip();
    // A plain click on the caption of the row already current may edit it
    // after a while.
    const bool bHadFocus = CWnd::GetFocus() == this;
    if (!bHadFocus)
        SetFocus();
    const int nRow = GetRowAt(point.y);
    m_pressAt = point;
    m_nPressRow = nRow;
    const bool bPlain = (nFlags & (MK_SHIFT | MK_CONTROL)) == 0 && GetKeyState(VK_MENU) >= 0;
    // Must be worked out before MakeCurrent runs, or each clicked row would already look like the
    // current one. The same holds for nPrevious below.
    m_bClickOnCurrentCaption =
        bHadFocus && nRow >= 0 && nRow == GetCurrentIndex() && bPlain && point.x >= GetCaptionLeft(nRow);
    ResetDelayedEdit();
    if (nRow < 0)
        return;
    const int nPrevious = GetCurrentIndex();
    RECT expander{};
    // Three more pixels on each side count as a hit: a square from 37 to 53 reacts from 34 up to
    // 55. Such a click opens or closes the row without making it current.
    if (RowHasExpander(nRow) && GetExpanderRect(nRow, expander) && point.x >= expander.left - 3 &&
        point.x < expander.right + 3 && point.y >= expander.top - 3 && point.y < expander.bottom + 3) {
        if (GetItem(nRow)->IsExpanded())
            Collapse(nRow, true);
        else
            Expand(nRow, true);
    } else {
        if (nFlags & (MK_SHIFT | MK_CONTROL)) {
            // When MultiSelect declines, the click falls back to a plain one.
            if (!MultiSelect(nRow, (nFlags & MK_SHIFT) != 0))
                MakeCurrent(nRow);
        } else {
            MakeCurrent(nRow);
        }
        SetColumnOnClick(nRow, point.x, nPrevious);
    }
    AfterInput();
}

void CSelectorWnd::OnLButtonUp(UINT, CPoint point)
{
    if (m_bClickOnCurrentCaption && !m_bRowDragging)
        OnCaptionClicked(GetRowAt(point.y), true);
    m_bClickOnCurrentCaption = false;
    m_nPressRow = -1;
}

void CSelectorWnd::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // Windows sends the double click in place of the second press, after the first click was
    // already completed, so an edit that click scheduled has to be cancelled here.
    ResetDelayedEdit();
    m_bClickOnCurrentCaption = false;
    const int nRow = GetRowAt(point.y);
    const CSelectorItem* pRow = GetItem(nRow);
    if (!pRow || !(nFlags & MK_LBUTTON))
        return;
    auto* pElement = dynamic_cast<CElement*>(pRow->GetNode());
    // A listener that handles the double click, by returning true, keeps the row from being opened
    // or closed.
    if (pElement && GetSelectorEventInformer().FireElementDblClick(pElement))
        return;
    if (pRow->IsExpanded())
        Collapse(nRow, true);
    else if (pRow->IsExpandable())
        Expand(nRow, true);
    AfterInput();
}

void CSelectorWnd::OnRButtonDown(UINT, CPoint)
{
    OnOtherButtonDown();
}

LRESULT CSelectorWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MBUTTONDOWN) {
        OnOtherButtonDown();
        return 0;
    }
    // The caption editor asks for its colours, from its creation on.
    if (message == WM_CTLCOLOREDIT) {
        // FromHandlePermanent finds only windows that already have an object, without making a
        // temporary one. Other edit controls, and editors of another selector, fall through to the
        // base class.
        const auto* pEdit = dynamic_cast<const CSelectorEdit*>(FromHandlePermanent(reinterpret_cast<HWND>(lParam)));
        if (pEdit && pEdit->GetSelector() == this)
            return reinterpret_cast<LRESULT>(OnCtlColorEdit(reinterpret_cast<HDC>(wParam)));
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CSelectorWnd::OnOtherButtonDown()
{
    GetView().HideTip();
    if (CWnd::GetFocus() != this)
        SetFocus();
    m_nPressRow = -1;
    m_bClickOnCurrentCaption = false;
    ResetDelayedEdit();
}

void CSelectorWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!(nFlags & MK_LBUTTON) || m_nPressRow < 0 || m_bRowDragging) {
        const int nRow = GetRowAt(point.y);
        GetView().TrackTip(point.x, point.y, nRow >= 0 ? GetTipAt(nRow, point.x) : std::string());
        return;
    }
    // A drag starts once the pointer leaves a square of a row's height
    // around the press.
    const int dx = point.x - m_pressAt.x;
    const int dy = point.y - m_pressAt.y;
    if (RefuseDragWhileBusy(dx, dy))
        return;
    // With a row height of 20 the drag starts at 10 pixels in either direction; at 9 in both it
    // does not.
    if (std::abs(dx) * 2 < GetItemHeight() && std::abs(dy) * 2 < GetItemHeight())
        return;
    const int nRow = m_nPressRow;
    // Cleared before the drag runs, so one press starts at most one drag, and the flag sends moves
    // arriving meanwhile to the tip branch above.
    m_nPressRow = -1;
    m_bRowDragging = true;
    CDnd::dwStartDrag = GetTickCount();
    GetView().RunRowDrag(nRow);
    m_bRowDragging = false;
}

BOOL CSelectorWnd::OnMouseWheel(UINT, short zDelta, CPoint)
{
    if (zDelta == 0)
        return FALSE;
    // Whole notches scroll; a finer wheel adds up to one.
    const int total = m_nWheelRest + zDelta;
    const int notches = total / kWheelNotch;
    m_nWheelRest = total - notches * kWheelNotch;
    if (notches != 0)
        GetView().ScrollRows(-notches * kRowsPerNotch);
    return TRUE;
}

void CSelectorWnd::OnContextMenu(CWnd*, CPoint point)
{
    GetView().HideTip();
    // The menu key gives no point: the menu is for the current row.
    const bool bKeyboard = point.x == -1 && point.y == -1;
    POINT at{-1, -1};
    if (!bKeyboard) {
        at = GetView().ScreenToRows(point);
        const int nRow = GetRowAt(at.y);
        // A right click inside the selection leaves it alone, so that the menu can serve several
        // rows; elsewhere the clicked row becomes current first. With the menu key the point stays
        // at -1, -1, which the overload called below takes as the current row.
        if (nRow >= 0 && !IsSelected(nRow))
            MakeCurrent(nRow);
    }
    OnContextMenu(at.x, at.y);
    AfterInput();
}
