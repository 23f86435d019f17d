/*
 * Keeps one byte of states per row, and beside it the focused row, the number of selected rows and
 * a span that holds them all. Every insertion or deletion corrects these three, through Shift or
 * by a plain reset, and every single change of state goes through Apply, which also tells the
 * listener and then the derived face. Searches and deselections use the span to skip rows that
 * cannot match. The top row and the horizontal position are held inside their ranges by ClampTop
 * and SetHPos, which run again whenever a range changes.
 */
#include "selector/SelectorRowView.h"

#include <algorithm>

void CSelectorRowView::InsertItems(int nIndex, int n)
{
    if (n < 1)
        return;
    // An index past the end appends and a negative one puts the rows first.
    nIndex = std::clamp(nIndex, 0, GetItemCount());
    m_States.insert(m_States.begin() + nIndex, static_cast<std::size_t>(n), 0);
    Shift(nIndex, n);
    OnRowsChanged();
}

void CSelectorRowView::DeleteItems(int nFirst, int n)
{
    if (nFirst < 0 || nFirst >= GetItemCount() || n < 1)
        return;
    n = std::min(n, GetItemCount() - nFirst);
    // Shift reads the states of the rows that go, so it must run before the erase. Deleting rows 2
    // and 3 calls Shift(2, -2), and a focus on row 5 moves to 3.
    Shift(nFirst, -n);
    m_States.erase(m_States.begin() + nFirst, m_States.begin() + nFirst + n);
    ClampTop();
    OnRowsChanged();
}

void CSelectorRowView::DeleteAllItems()
{
    m_States.clear();
    m_nFocused = -1;
    m_nSelected = 0;
    m_nSelectedFirst = 0;
    m_nSelectedLast = -1;
    ClampTop();
    OnRowsChanged();
}

void CSelectorRowView::SetItemCount(int nCount)
{
    const int nOld = GetItemCount();
    nCount = std::max(nCount, 0);
    // From 10 rows to 7 this is Shift(7, -3), again before the states are lost. Growing needs no
    // shift, as the new rows follow all others.
    if (nCount < nOld)
        Shift(nCount, nCount - nOld);
    m_States.resize(static_cast<std::size_t>(nCount), 0);
    ClampTop();
    if (nCount != nOld)
        OnRowsChanged();
}

void CSelectorRowView::Shift(int nIndex, int n)
{
    if (n < 0) {
        const int nEnd = nIndex - n;
        if (m_nFocused >= nIndex && m_nFocused < nEnd)
            m_nFocused = -1;
        // Only where the deleted rows overlap the span can a selected row be lost. The listener is
        // not told of states that go with their rows.
        if (m_nSelected > 0)
            for (int i = std::max(nIndex, m_nSelectedFirst); i < std::min(nEnd, m_nSelectedLast + 1); ++i) {
                ++m_nStatesVisited;
                if (m_States[static_cast<std::size_t>(i)] & LVIS_SELECTED)
                    --m_nSelected;
            }
    }
    // A row at or after the place moves by n; one deleted goes to the place.
    auto moved = [nIndex, n](int nRow, int nDeletedTo) {
        if (nRow < nIndex)
            return nRow;
        if (n < 0 && nRow < nIndex - n)
            return nDeletedTo;
        return nRow + n;
    };
    if (m_nFocused >= 0)
        m_nFocused = moved(m_nFocused, -1);
    // A deleted end of the span moves inwards to the nearest place left. With the span 3 to 8,
    // deleting rows 2 to 6 leaves 2 to 3, the old rows 7 and 8.
    if (m_nSelected > 0) {
        m_nSelectedFirst = moved(m_nSelectedFirst, nIndex);
        m_nSelectedLast = moved(m_nSelectedLast, nIndex - 1);
    } else {
        m_nSelectedFirst = 0;
        m_nSelectedLast = -1;
    }
}

unsigned CSelectorRowView::GetItemState(int nRow, unsigned mask) const
{
    if (nRow < 0 || nRow >= GetItemCount())
        return 0;
    return m_States[static_cast<std::size_t>(nRow)] & mask;
}

// The caller has checked the row and, when giving the focus, has already taken it from the row
// that had it.
void CSelectorRowView::Apply(int nRow, unsigned state, unsigned mask)
{
    ++m_nStatesVisited;
    const unsigned old = m_States[static_cast<std::size_t>(nRow)];
    const unsigned now = (old & ~mask) | (state & mask);
    if (old == now)
        return;
    m_States[static_cast<std::size_t>(nRow)] = static_cast<std::uint8_t>(now);
    if (now & LVIS_FOCUSED)
        m_nFocused = nRow;
    else if (m_nFocused == nRow)
        m_nFocused = -1;
    // A deselection only lowers the count, and the span shrinks to empty once that reaches 0, so
    // no search for the new ends is needed.
    if ((old ^ now) & LVIS_SELECTED) {
        if (now & LVIS_SELECTED) {
            m_nSelectedFirst = m_nSelected == 0 ? nRow : std::min(m_nSelectedFirst, nRow);
            m_nSelectedLast = m_nSelected == 0 ? nRow : std::max(m_nSelectedLast, nRow);
            ++m_nSelected;
        } else if (--m_nSelected == 0) {
            m_nSelectedFirst = 0;
            m_nSelectedLast = -1;
        }
    }
    // Told last, so that a listener asking the view finds the focus, count and span up to date.
    StateChanged(nRow, old, now);
}

bool CSelectorRowView::SetItemState(int nRow, unsigned state, unsigned mask)
{
    mask &= LVIS_FOCUSED | LVIS_SELECTED;
    if (nRow < -1 || nRow >= GetItemCount())
        return false;
    if (nRow >= 0) {
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED) && m_nFocused >= 0 && m_nFocused != nRow)
            Apply(m_nFocused, 0, LVIS_FOCUSED);
        Apply(nRow, state, mask);
        return true;
    }
    // The focus stays in the mask, so for row -1 it can still be cleared.
    state &= ~LVIS_FOCUSED;
    if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED)) {
        for (int i = 0; i < GetItemCount(); ++i)
            Apply(i, state, mask);
        return true;
    }
    // What is cleared lies among the selected rows and the focused one,
    // told in the order of the rows.
    const int nFocused = mask & LVIS_FOCUSED ? m_nFocused : -1;
    // Copied before the loop, because Apply resets the span when the last selected row is cleared.
    // Without the selected flag in the mask the loop runs over nothing.
    const int nFirst = m_nSelectedFirst, nLast = mask & LVIS_SELECTED ? m_nSelectedLast : -1;
    if (nFocused >= 0 && nFocused < nFirst)
        Apply(nFocused, state, mask);
    for (int i = nFirst; i <= nLast; ++i)
        Apply(i, state, mask);
    // A focused row inside the span was already cleared by the loop, and this second Apply finds
    // no change and tells nobody.
    if (nFocused >= nFirst)
        Apply(nFocused, state, mask);
    return true;
}

void CSelectorRowView::StateChanged(int nRow, unsigned oldState, unsigned newState)
{
    if (m_pNotify)
        m_pNotify->OnRowStateChanged(nRow, oldState, newState);
    OnRowStateShown(nRow, oldState, newState);
}

int CSelectorRowView::GetNextItem(int nStart, unsigned flags) const
{
    const int nFrom = std::max(nStart + 1, 0);
    // At most one row can match, so a single look replaces the search. The flags are compared
    // directly with the state bits.
    if (flags & LVNI_FOCUSED) {
        ++m_nStatesVisited;
        return m_nFocused >= nFrom && (m_States[static_cast<std::size_t>(m_nFocused)] & flags) == flags ? m_nFocused
                                                                                                       : -1;
    }
    int i = nFrom;
    int nEnd = GetItemCount();
    if (flags & LVNI_SELECTED) {
        i = std::max(i, m_nSelectedFirst);
        nEnd = std::min(nEnd, m_nSelectedLast + 1);
    }
    for (; i < nEnd; ++i) {
        ++m_nStatesVisited;
        if ((m_States[static_cast<std::size_t>(i)] & flags) == flags)
            return i;
    }
    return -1;
}

void CSelectorRowView::SetCountPerPage(int nRows)
{
    m_nPerPage = std::max(nRows, 1);
    ClampTop();
}

void CSelectorRowView::ScrollRows(int nRows)
{
    const int nOld = m_nTop;
    m_nTop += nRows;
    ClampTop();
    // The hooks get the distance really moved after clamping, and hear nothing when the top stays.
    if (m_nTop != nOld) {
        OnScrolled(m_nTop - nOld);
        OnTopChanged();
    }
}

void CSelectorRowView::EnsureVisible(int nRow)
{
    if (nRow < 0 || nRow >= GetItemCount())
        return;
    // With top 0 and 10 rows per page, row 12 scrolls by 3, which makes it the last whole row.
    if (nRow < m_nTop)
        ScrollRows(nRow - m_nTop);
    else if (nRow >= m_nTop + m_nPerPage)
        ScrollRows(nRow - (m_nTop + m_nPerPage) + 1);
}

void CSelectorRowView::SetRedraw(bool bOn)
{
    m_bRedraw = bOn;
    // Requests made while redrawing was off may have been dropped, so everything is asked for
    // again.
    if (bOn)
        Invalidate();
}

void CSelectorRowView::RedrawItems(int, int) {}

void CSelectorRowView::Invalidate() {}

void CSelectorRowView::ClampTop()
{
    // A list shorter than a page has its top at 0. The change is silent here; only ScrollRows
    // reports it.
    m_nTop = std::clamp(m_nTop, 0, std::max(GetItemCount() - m_nPerPage, 0));
}

void CSelectorRowView::SetColumnWidth(int nWidth)
{
    m_nColumnWidth = std::max(nWidth, 0);
    SetHPos(m_nHPos);
}

void CSelectorRowView::SetClientWidth(int nWidth)
{
    m_nClientWidth = std::max(nWidth, 0);
    SetHPos(m_nHPos);
}

bool CSelectorRowView::GetHScrollRange(int& nMin, int& nMax, int& nPage) const
{
    nMin = 0;
    nPage = m_nClientWidth;
    // A column of 300 in a client of 200 gives maximum 299 and page 200, so the last position is
    // 299 - 200 + 1 = 100, the same limit SetHPos keeps.
    nMax = m_nColumnWidth > m_nClientWidth ? m_nColumnWidth - 1 : 0;
    return nMax > 0;
}

void CSelectorRowView::ScrollHorizontal(int dx)
{
    SetHPos(m_nHPos + dx);
}

void CSelectorRowView::SetHPos(int nPos)
{
    nPos = std::clamp(nPos, 0, std::max(m_nColumnWidth - m_nClientWidth, 0));
    if (nPos == m_nHPos)
        return;
    m_nHPos = nPos;
    Invalidate();
    OnHScrollChanged();
}
