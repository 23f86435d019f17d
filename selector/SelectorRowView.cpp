#include "selector/SelectorRowView.h"

#include <algorithm>

void CSelectorRowView::InsertItems(int nIndex, int n)
{
    if (n < 1)
        return;
    nIndex = std::clamp(nIndex, 0, GetItemCount());
    m_States.insert(m_States.begin() + nIndex, static_cast<std::size_t>(n), 0);
    OnRowsChanged();
}

void CSelectorRowView::DeleteItems(int nFirst, int n)
{
    if (nFirst < 0 || nFirst >= GetItemCount() || n < 1)
        return;
    n = std::min(n, GetItemCount() - nFirst);
    m_States.erase(m_States.begin() + nFirst, m_States.begin() + nFirst + n);
    ClampTop();
    OnRowsChanged();
}

void CSelectorRowView::DeleteAllItems()
{
    m_States.clear();
    ClampTop();
    OnRowsChanged();
}

void CSelectorRowView::SetItemCount(int nCount)
{
    const std::size_t nOld = m_States.size();
    m_States.resize(static_cast<std::size_t>(std::max(nCount, 0)), 0);
    ClampTop();
    if (m_States.size() != nOld)
        OnRowsChanged();
}

unsigned CSelectorRowView::GetItemState(int nRow, unsigned mask) const
{
    if (nRow < 0 || nRow >= GetItemCount())
        return 0;
    return m_States[static_cast<std::size_t>(nRow)] & mask;
}

bool CSelectorRowView::SetItemState(int nRow, unsigned state, unsigned mask)
{
    mask &= LVIS_FOCUSED | LVIS_SELECTED;
    if (nRow < -1 || nRow >= GetItemCount())
        return false;
    auto apply = [&](int row, unsigned newBits) {
        const unsigned old = m_States[static_cast<std::size_t>(row)];
        const unsigned now = (old & ~mask) | (newBits & mask);
        if (old == now)
            return;
        m_States[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(now);
        StateChanged(row, old, now);
    };
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) {
        for (int i = 0; i < GetItemCount(); ++i) {
            if (i != nRow && (m_States[static_cast<std::size_t>(i)] & LVIS_FOCUSED)) {
                const unsigned old = m_States[static_cast<std::size_t>(i)];
                m_States[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(old & ~LVIS_FOCUSED);
                StateChanged(i, old, old & ~LVIS_FOCUSED);
            }
        }
    }
    if (nRow >= 0) {
        apply(nRow, state);
    } else {
        for (int i = 0; i < GetItemCount(); ++i)
            apply(i, state);
    }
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
    for (int i = std::max(nStart + 1, 0); i < GetItemCount(); ++i) {
        if ((m_States[static_cast<std::size_t>(i)] & flags) == flags)
            return i;
    }
    return -1;
}

int CSelectorRowView::GetSelectedCount() const
{
    return static_cast<int>(std::count_if(m_States.begin(), m_States.end(),
                                          [](std::uint8_t s) { return (s & LVIS_SELECTED) != 0; }));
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
    if (m_nTop != nOld) {
        OnScrolled(m_nTop - nOld);
        OnTopChanged();
    }
}

void CSelectorRowView::EnsureVisible(int nRow)
{
    if (nRow < 0 || nRow >= GetItemCount())
        return;
    if (nRow < m_nTop)
        ScrollRows(nRow - m_nTop);
    else if (nRow >= m_nTop + m_nPerPage)
        ScrollRows(nRow - (m_nTop + m_nPerPage) + 1);
}

void CSelectorRowView::SetRedraw(bool bOn)
{
    m_bRedraw = bOn;
    if (bOn)
        Invalidate();
}

void CSelectorRowView::RedrawItems(int, int) {}

void CSelectorRowView::Invalidate() {}

void CSelectorRowView::ClampTop()
{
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
