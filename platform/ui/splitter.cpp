/*
 * Keeps sizes for the places of a single row or column and turns them into child window positions.
 * Panes are looked up by id and not held, so a place can have sizes before its pane exists.
 * Setters and sash drags store ideal sizes, GetIdealSizes fits them to the client area, and
 * RecalcLayout applies the result. With a peer attached, RecalcLayout merely notifies it, and
 * TakeSizes stores what it laid out. CreateStatic has to succeed first, because before it there
 * are no places to index.
 */
#include "platform/ui/splitter.h"

#include <algorithm>

namespace {
// Ids of a row's panes step by one, of the rows by this.
constexpr int kRowStride = 16;
}  // namespace

BOOL CSplitterWnd::CreateStatic(CWnd* pParent, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
    if (GetSafeHwnd() || !pParent || nRows < 1 || nCols < 1 || (nRows != 1 && nCols != 1) ||
        std::max(nRows, nCols) > kMaxPanes)
        return FALSE;
    // The shape is set before the window is made, so that a size message arriving during CreateEx
    // finds its panes; a failure puts it back to zero.
    m_nRows = nRows;
    m_nCols = nCols;
    m_panes.assign(static_cast<size_t>(GetLineCount()), SPane{});
    CRect client;
    pParent->GetClientRect(&client);
    if (!CreateEx(0, dwStyle | WS_CHILD, "", client, pParent, nID)) {
        m_nRows = m_nCols = 0;
        m_panes.clear();
        return FALSE;
    }
    return TRUE;
}

int CSplitterWnd::IdFromRowCol(int row, int col) const
{
    // The stride equals kMaxPanes, so ids of different places cannot meet: row 2, column 0 is 32
    // past the first id.
    return static_cast<int>(AFX_IDW_PANE_FIRST) + row * kRowStride + col;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols)
        return nullptr;
    return GetDlgItem(static_cast<UINT>(IdFromRowCol(row, col)));
}

void CSplitterWnd::SetInfo(int index, int ideal, int min)
{
    if (index < 0 || index >= GetLineCount())
        return;
    m_panes[static_cast<size_t>(index)].nIdeal = std::max(0, ideal);
    m_panes[static_cast<size_t>(index)].nMin = std::max(0, min);
}

void CSplitterWnd::GetInfo(int index, int& cur, int& min) const
{
    cur = min = 0;
    if (index < 0 || index >= GetLineCount())
        return;
    cur = m_panes[static_cast<size_t>(index)].nCur;
    min = m_panes[static_cast<size_t>(index)].nMin;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
    if (IsHorizontal())
        SetInfo(col, cxIdeal, cxMin);
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
    cxCur = cxMin = 0;
    // A splitter of rows has one column, as wide as the client area and without a minimum.
    if (IsHorizontal())
        GetInfo(col, cxCur, cxMin);
    else if (col == 0) {
        CRect client;
        GetClientRect(&client);
        cxCur = client.Width();
    }
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
    if (!IsHorizontal())
        SetInfo(row, cyIdeal, cyMin);
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const
{
    cyCur = cyMin = 0;
    if (!IsHorizontal())
        GetInfo(row, cyCur, cyMin);
    else if (row == 0) {
        CRect client;
        GetClientRect(&client);
        cyCur = client.Height();
    }
}

std::vector<int> CSplitterWnd::GetIdealSizes() const
{
    CRect client;
    GetClientRect(&client);
    const int n = GetLineCount();
    // Sashes come off first: 300 pixels with three panes and sashes of 4 leave 292.
    int left = (IsHorizontal() ? client.Width() : client.Height()) - m_nSash * std::max(0, n - 1);
    std::vector<int> sizes;
    for (int i = 0; i < n; ++i) {
        const SPane& pane = m_panes[static_cast<size_t>(i)];
        // A pane narrower than its minimum is hidden, as a sash dragged over
        // it hides it.
        int size = i + 1 == n ? left : std::min(pane.nIdeal, std::max(0, left));
        // With 292 left, ideals of 100 and 50 and a minimum of 60 for the second, the sizes are
        // 100, 0 and 192: what a hidden pane gives up goes to those after it.
        if (size < pane.nMin)
            size = 0;
        // The last pane's share is negative when the client area is smaller than the sashes alone.
        size = std::max(0, size);
        sizes.push_back(size);
        left -= size;
    }
    return sizes;
}

void CSplitterWnd::RecalcLayout()
{
    if (!GetSafeHwnd())
        return;
    // A face lays the panes out itself and tells what it made of them.
    if (GetPeer()) {
        NotifyPeer(ui::PeerChange::Content);
        return;
    }
    const std::vector<int> sizes = GetIdealSizes();
    CRect client;
    GetClientRect(&client);
    int at = 0;
    for (int i = 0; i < GetLineCount(); ++i) {
        const int size = sizes[static_cast<size_t>(i)];
        m_panes[static_cast<size_t>(i)].nCur = size;
        CWnd* pane = IsHorizontal() ? GetPane(0, i) : GetPane(i, 0);
        if (pane) {
            if (IsHorizontal())
                pane->MoveWindow(at, 0, size, client.Height(), TRUE);
            else
                pane->MoveWindow(0, at, client.Width(), size, TRUE);
            pane->SendMessage(WM_SIZE, SIZE_RESTORED,
                              IsHorizontal() ? MAKELPARAM(static_cast<WORD>(size), static_cast<WORD>(client.Height()))
                                             : MAKELPARAM(static_cast<WORD>(client.Width()), static_cast<WORD>(size)));
        }
        // A hidden pane still has its sash: sizes 100, 0 and 192 start at 0, 104 and 108.
        at += size + m_nSash;
    }
}

void CSplitterWnd::TrackSize(int at, int index)
{
    if (index < 0 || index + 1 >= GetLineCount())
        return;
    // The panes before the sash keep their sizes; the one before it takes
    // what lies between them and the sash.
    int start = 0;
    for (int i = 0; i < index; ++i)
        start += m_panes[static_cast<size_t>(i)].nCur + m_nSash;
    // A sash dropped at 150 after pane 1, with pane 0 at 100 and a sash of 4, gives pane 1 an
    // ideal of 46.
    m_panes[static_cast<size_t>(index)].nIdeal = std::max(0, at - start);
    RecalcLayout();
}

void CSplitterWnd::TrackColumnSize(int x, int col)
{
    if (IsHorizontal())
        TrackSize(x, col);
}

void CSplitterWnd::TrackRowSize(int y, int row)
{
    if (!IsHorizontal())
        TrackSize(y, row);
}

void CSplitterWnd::TakeSizes(const std::vector<int>& sizes)
{
    // A list of another length changes just the places both have. No layout is started here, so
    // the peer is not notified of its own sizes.
    const size_t n = std::min(sizes.size(), m_panes.size());
    for (size_t i = 0; i < n; ++i) {
        m_panes[i].nCur = std::max(0, sizes[i]);
        m_panes[i].nIdeal = m_panes[i].nCur;
    }
}

void CSplitterWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (!GetPeer())
        RecalcLayout();
}

LRESULT CSplitterWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The panes' commands and notifications are the frame's, as when the
    // panes were its own children.
    if ((message == WM_COMMAND || message == WM_NOTIFY) && GetParent())
        return GetParent()->SendMessage(message, wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
}
