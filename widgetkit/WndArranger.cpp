#include "widgetkit/WndArranger.h"

#include "platform/logbook/logbook.h"

#include <algorithm>
#include <cmath>

namespace {

// The length of the vector from the host's top-left corner, cut to a whole number.
long DistanceOf(const CRect& place)
{
    return static_cast<long>(std::hypot(static_cast<double>(place.left), static_cast<double>(place.top)));
}

// A top-down merge sort that takes the left one of equals: windows the order
// cannot compare (items of other parents) keep their places in the list.
void MergeSort(CWndArranger::WindowList& list)
{
    if (list.size() < 2)
        return;
    const auto middle = list.begin() + static_cast<long>(list.size() / 2);
    CWndArranger::WindowList left(list.begin(), middle);
    CWndArranger::WindowList right(middle, list.end());
    MergeSort(left);
    MergeSort(right);
    std::size_t l = 0, r = 0, out = 0;
    while (l < left.size() && r < right.size())
        list[out++] = CWndArranger::NodeOrderLess(right[r], left[l]) ? right[r++] : left[l++];
    while (l < left.size())
        list[out++] = left[l++];
    while (r < right.size())
        list[out++] = right[r++];
}

CRect Sized(int left, int top, int width, int height)
{
    return CRect(left, top, left + width, top + height);
}

}  // namespace

bool CWndArranger::ArrangeAll(CWnd* host, WindowList* windows, int top)
{
    if (!host || !windows)
        return false;
    StartArrangement(host, windows, top);
    WindowList ordered = *windows;
    MergeSort(ordered);
    for (IArrangedWindow* window : ordered)
        AddWindow(window);
    return true;
}

bool CWndArranger::PlaceWindow(IArrangedWindow* window, CWnd* host, WindowList* windows, int top)
{
    if (!host || !windows)
        return false;
    StartArrangement(host, windows, top);
    for (IArrangedWindow* other : *windows) {
        if (other != window)
            m_Placed.push_back(other);
    }
    MergeSort(m_Placed);
    for (IArrangedWindow* other : m_Placed)
        m_nLowestBottom = std::max(m_nLowestBottom, static_cast<int>(other->GetTileRect().bottom));
    if (window)
        AddWindow(window);
    return true;
}

void CWndArranger::StartArrangement(CWnd* host, WindowList* windows, int top)
{
    m_pWindows = windows;
    m_pHost = host;
    CRect client(0, 0, 0, 0);
    if (host)
        host->GetClientRect(&client);
    m_nHostWidth = host ? client.Width() : 0;
    m_nLowestBottom = top - 1;
    m_Placed.clear();
}

bool CWndArranger::AddWindow(IArrangedWindow* window)
{
    if (!window)
        return false;
    const CRect tile = window->GetTileRect();
    const int width = tile.Width();
    const int height = tile.Height();
    bool found = false;
    long best = 1000000;
    CRect place;
    auto consider = [&](const CRect& candidate) {
        if (!IsFree(candidate))
            return;
        const long distance = DistanceOf(candidate);
        if (!found || distance < best) {
            found = true;
            best = distance;
            place = candidate;
        }
    };
    for (const IArrangedWindow* placed : m_Placed) {
        const CRect r = placed->GetTileRect();
        const CRect right = Sized(r.right + 1, r.top, width, height);
        if (right.right < m_nHostWidth)
            consider(right);
        if (r.bottom + height <= m_nLowestBottom)
            consider(Sized(r.left, r.bottom + 1, width, height));
    }
    if (!found)
        place = Sized(0, m_nLowestBottom + 1, width, height);
    window->SetTileRect(place);
    m_Placed.push_back(window);
    m_nLowestBottom = std::max(m_nLowestBottom, static_cast<int>(place.bottom));
    return true;
}

bool CWndArranger::IsFree(const CRect& rect) const
{
    for (const IArrangedWindow* placed : m_Placed) {
        const CRect q = placed->GetTileRect();
        if (rect.left <= q.right && rect.right >= q.left && rect.top <= q.bottom && rect.bottom >= q.top)
            return false;
    }
    return true;
}

bool CWndArranger::NodeOrderLess(const IArrangedWindow* first, const IArrangedWindow* second)
{
    if (!first || !second) {
        _brassert_("NULL != pWnd1 && NULL != pWnd2", __FILE__, __LINE__);
        return false;
    }
    const void* parent = first->GetItemParent();
    if (!parent || parent != second->GetItemParent())
        return false;
    return first->GetItemIndex() < second->GetItemIndex();
}
