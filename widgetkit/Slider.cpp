#include "widgetkit/Slider.h"

#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/hresult.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>

// ---- CSlider ---------------------------------------------------------------------

int CSlider::Create(const RECT& rect, CWnd* parent, UINT id, CWnd* notifyTarget)
{
    if (!CreateEx(0, WS_CHILD | WS_VISIBLE, "Slider", rect, parent, id))
        return FALSE;
    m_bCreated = true;
    UpdateHeight();
    m_pNotify = notifyTarget;
    return TRUE;
}

void CSlider::UpdateHeight()
{
    CRect client;
    GetClientRect(&client);
    m_nHeight = std::max(0, client.Height() - 2 * m_nMargin);
}

void CSlider::SetCurrentPos(int position, bool notify)
{
    if (position == m_nCurrentPos)
        return;
    if (position != -1 && !IsValidPosition(position)) {
        _brtrace_("CSlider: position %d is outside 0 to %d\n", position, m_nResolution);
        return;
    }
    m_nPrevPos = m_nCurrentPos;
    m_nCurrentPos = position;
    if (notify && m_pNotify)
        OnSelect(m_nPrevPos);
    Invalidate(TRUE);
}

void CSlider::SetCurrentColor(COLORREF color)
{
    m_clrCurrent = color;
    Invalidate(TRUE);
}

void CSlider::SetResolution(int resolution)
{
    m_nResolution = std::max(1, resolution);
    Invalidate(TRUE);
}

int CSlider::Map2Pix(int position) const
{
    return static_cast<int>(static_cast<long long>(position) * m_nHeight / m_nResolution) + m_nMargin;
}

int CSlider::Map2Pos(int pixel) const
{
    if (m_nHeight <= 0)
        return 0;
    const int position = static_cast<int>(static_cast<long long>(pixel - m_nMargin) * m_nResolution / m_nHeight);
    return position / m_nResStep * m_nResStep;
}

COLORREF CSlider::GetBackgroundColor() const
{
    return GetSysColor(COLOR_WINDOW);
}

void CSlider::DrawFrame(CDC* dc, CRect& rect)
{
    rect.DeflateRect(1, 1);
    RECT edge = rect;
    DrawEdge(dc->GetSafeHdc(), &edge, BDR_RAISEDOUTER, BF_RECT);
    rect.DeflateRect(1, 1);
}

void CSlider::DrawSlider(CDC* dc, const CRect& rect)
{
    if (m_nCurrentPos < 0)
        return;
    const int y = Map2Pix(m_nCurrentPos);
    FillSolidRect(dc->GetSafeHdc(), CRect(rect.left, y, rect.right + 1, y + 1), m_clrCurrent);
}

void CSlider::Paint(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    FillSolidRect(dc->GetSafeHdc(), client, GetBackgroundColor());
    CRect rect = client;
    DrawFrame(dc, rect);
    DrawSlider(dc, rect);
}

void CSlider::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    // Drawn whole off the screen, then put on it at once.
    CDC memory;
    memory.CreateCompatibleDC(&paint);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    QBX_ASSERT(bitmap.m_hObject != NULL);
    if (!bitmap.m_hObject)
        return;
    HGDIOBJ old = SelectObject(memory.GetSafeHdc(), bitmap);
    Paint(&memory);
    BitBlt(paint.GetSafeHdc(), 0, 0, client.Width(), client.Height(), memory.GetSafeHdc(), 0, 0, SRCCOPY);
    SelectObject(memory.GetSafeHdc(), old);
}

void CSlider::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (m_bCreated)
        UpdateHeight();
    Invalidate(TRUE);
}

void CSlider::OnLButtonDown(UINT, CPoint point)
{
    const int position = Map2Pos(point.y);
    if (!IsValidPosition(position))
        return;
    m_nPressedPos = position;
    if (position != m_nCurrentPos) {
        m_nPrevPos = m_nCurrentPos;
        m_nCurrentPos = position;
        Invalidate(TRUE);
    }
    m_nDragMode = 1;
    SetCapture();
}

void CSlider::OnMouseMove(UINT, CPoint point)
{
    if (!m_nDragMode)
        return;
    const int position = Map2Pos(point.y);
    if (!IsValidPosition(position))
        return;
    const int before = m_nCurrentPos;
    m_nPrevPos = before;
    m_nCurrentPos = position;
    if (m_pNotify)
        OnNewPosition(before);
    Invalidate(TRUE);
}

void CSlider::OnLButtonUp(UINT, CPoint)
{
    if (!m_nDragMode)
        return;
    m_nDragMode = 0;
    ReleaseCapture();
    if (m_pNotify)
        OnLastPosition(m_nPressedPos);
}

void CSlider::OnSetFocus(CWnd* oldFocus)
{
    CWnd::OnSetFocus(oldFocus);
    Invalidate(TRUE);
}

void CSlider::OnKillFocus(CWnd* newFocus)
{
    CWnd::OnKillFocus(newFocus);
    Invalidate(TRUE);
}

BOOL CSlider::OnSetCursor(CWnd*, UINT, UINT)
{
    // The cursor the last mouse move chose stays.
    return TRUE;
}

// ---- CSlabSlider -------------------------------------------------------------------

CSlabSlider::CSlabSlider() : m_hOverlapBrush(CreateHatchBrush(HS_DIAGCROSS, RGB(255, 255, 0)))
{
    // The inherited positions are slab indexes here.
    m_nCurrentPos = m_nPrevPos = m_nPressedPos = -1;
}

CSlabSlider::~CSlabSlider()
{
    if (m_hOverlapBrush)
        DeleteObject(m_hOverlapBrush);
}

int CSlabSlider::CompareSlabs(const CSlab& a, const CSlab& b)
{
    if (a.m_nTop != b.m_nTop)
        return a.m_nTop < b.m_nTop ? -1 : 1;
    if (a.m_nBottom != b.m_nBottom)
        return a.m_nBottom < b.m_nBottom ? -1 : 1;
    return 0;
}

void CSlabSlider::InsertSlab(int index, const CSlab& slab)
{
    m_slabs.insert(m_slabs.begin() + index, std::make_unique<CSlab>(slab));
}

int CSlabSlider::Add(int top, int bottom, COLORREF color)
{
    return Add(CSlab(top, bottom, color));
}

int CSlabSlider::Add(const CSlab& slab)
{
    // In front of the first slab that is not smaller.
    int index = 0;
    while (index < GetSize() && CompareSlabs(*m_slabs[static_cast<std::size_t>(index)], slab) < 0)
        ++index;
    InsertSlab(index, slab);
    if (m_nCurrentPos >= 0 && index <= m_nCurrentPos)
        ++m_nCurrentPos;
    Invalidate(TRUE);
    return index;
}

void CSlabSlider::DeleteAt(int index)
{
    if (index == -1)
        index = GetSize() - 1;
    GetAt(index);
    m_slabs.erase(m_slabs.begin() + index);
    if (m_nCurrentPos == index)
        m_nCurrentPos = -1;
    else if (m_nCurrentPos > index)
        --m_nCurrentPos;
    Invalidate(TRUE);
}

CSlab* CSlabSlider::GetAt(int index) const
{
    const int SlabIndex = index, Size = GetSize();
    QBX_ASSERT((SlabIndex >= 0) && (SlabIndex < Size));
    if (SlabIndex < 0 || SlabIndex >= Size)
        CQBXException::RaiseError(E_INVALIDARG, "CSlabSlider: no slab at that index", __FILE__, __LINE__);
    return m_slabs[static_cast<std::size_t>(index)].get();
}

void CSlabSlider::Reset()
{
    m_slabs.clear();
    m_nCurrentPos = -1;
    Invalidate(TRUE);
}

int CSlabSlider::SetMinSlabSize(int size)
{
    const int previous = m_nMinSlabSize;
    if (size != -1)
        m_nMinSlabSize = size;
    return previous;
}

int CSlabSlider::ReSort(int index)
{
    const int Size = GetSize();
    if (Size < 2)
        return index;
    const int Index = index;
    QBX_ASSERT(Index >= 0 && Index < Size);
    GetAt(index);
    std::unique_ptr<CSlab> slab = std::move(m_slabs[static_cast<std::size_t>(index)]);
    m_slabs.erase(m_slabs.begin() + index);
    const bool wasCurrent = m_nCurrentPos == index;
    if (!wasCurrent && m_nCurrentPos > index)
        --m_nCurrentPos;
    auto at = [this](int i) -> const CSlab& { return *m_slabs[static_cast<std::size_t>(i)]; };
    int place = index;
    if (index > 0 && CompareSlabs(*slab, at(index - 1)) < 0) {
        place = index - 1;
        while (place > 0 && CompareSlabs(at(place - 1), *slab) >= 0)
            --place;
    } else {
        while (place < GetSize() && CompareSlabs(at(place), *slab) < 0)
            ++place;
    }
    m_slabs.insert(m_slabs.begin() + place, std::move(slab));
    if (wasCurrent)
        m_nCurrentPos = place;
    else if (m_nCurrentPos >= place)
        ++m_nCurrentPos;
    Invalidate(TRUE);
    return place;
}

void CSlabSlider::GetBand(int index, bool extended, int& top, int& bottom, int& zone) const
{
    top = Map2Pix(SlabTop(index));
    bottom = Map2Pix(SlabBottom(index));
    const int height = bottom - top;
    if (height < 17) {
        zone = std::min(4, height / 2);
        if (extended) {
            top -= zone;
            bottom += zone;
        }
    } else {
        zone = height / 4;
    }
}

int CSlabSlider::FindSlab(int y, bool extended, int from, bool stopBelow) const
{
    for (int i = from; i < GetSize(); ++i) {
        int top = 0, bottom = 0, zone = 0;
        GetBand(i, extended, top, bottom, zone);
        if (stopBelow && top > y)
            return -1;
        if (y >= top && y <= bottom)
            return i;
    }
    return -1;
}

void CSlabSlider::TakeDrag(int index, int y)
{
    const CSlab& slab = *GetAt(index);
    m_nSlabLength = slab.m_nBottom - slab.m_nTop;
    m_nGrabOffset = Map2Pos(y) - slab.m_nTop;
    m_savedSlab = slab;
}

void CSlabSlider::OnLButtonDown(UINT, CPoint point)
{
    m_nDragMode = kNone;
    m_nPrevPos = m_nCurrentPos;
    if (m_nCurrentPos >= 0 && m_nCurrentPos < GetSize()) {
        int top = 0, bottom = 0, zone = 0;
        GetBand(m_nCurrentPos, true, top, bottom, zone);
        if (point.y >= top && point.y <= bottom) {
            TakeDrag(m_nCurrentPos, point.y);
            // The grab zones lie inside the band as drawn.
            int drawnTop = 0, drawnBottom = 0;
            GetBand(m_nCurrentPos, false, drawnTop, drawnBottom, zone);
            if (point.y < drawnTop + zone)
                m_nDragMode = kTopEdge;
            else if (point.y > drawnBottom - zone)
                m_nDragMode = kBottomEdge;
            else
                m_nDragMode = kMove;
            SetCapture();
            return;
        }
    }
    const int found = FindSlab(point.y, true, 0, false);
    if (found >= 0) {
        SetCurrentPos(found, true);
        TakeDrag(found, point.y);
        m_nDragMode = kMove;
    }
    SetCapture();
}

void CSlabSlider::OnMouseMove(UINT, CPoint point)
{
    if (m_nCurrentPos < 0)
        return;
    const int CurrentPos = m_nCurrentPos;
    QBX_ASSERT(CurrentPos < GetSize());
    if (CurrentPos >= GetSize())
        return;
    const int p = Map2Pos(point.y);
    CSlab& slab = *GetAt(m_nCurrentPos);
    int newTop = slab.m_nTop, newBottom = slab.m_nBottom;
    switch (m_nDragMode) {
    case kNone: {
        int top = 0, bottom = 0, zone = 0;
        GetBand(m_nCurrentPos, false, top, bottom, zone);
        UINT cursor = IDC_ARROW;
        if (point.y >= top && point.y < top + zone)
            cursor = IDC_SIZENS;
        else if (point.y > bottom - zone && point.y <= bottom)
            cursor = IDC_SIZENS;
        ::SetCursor(LoadStandardCursor(cursor));
        return;
    }
    case kMove:
        newTop = p - m_nGrabOffset;
        newBottom = newTop + m_nSlabLength;
        break;
    case kTopEdge: newTop = std::min(p - m_nGrabOffset, slab.m_nBottom - m_nMinSlabSize); break;
    case kBottomEdge:
        newBottom = p + m_nSlabLength - m_nGrabOffset;
        if (newBottom < slab.m_nTop + m_nMinSlabSize)
            newBottom = slab.m_nTop + m_nMinSlabSize;
        else
            m_nGrabOffset = p - slab.m_nTop;
        break;
    default: return;
    }
    // A move that would leave 0 to the resolution is refused whole.
    if (newTop < 0 || newBottom > m_nResolution)
        return;
    slab.m_nTop = newTop;
    slab.m_nBottom = newBottom;
    m_nSlabLength = newBottom - newTop;
    const int before = m_nCurrentPos;
    m_nCurrentPos = ReSort(m_nCurrentPos);
    if (m_pNotify)
        OnNewPosition(before);
    Invalidate(TRUE);
}

void CSlabSlider::OnLButtonUp(UINT, CPoint point)
{
    if (m_nDragMode == kNone || m_nCurrentPos < 0) {
        m_nDragMode = kNone;
        ReleaseCapture();
        return;
    }
    const CSlab& slab = *GetAt(m_nCurrentPos);
    if (slab.m_nTop != m_savedSlab.m_nTop || slab.m_nBottom != m_savedSlab.m_nBottom) {
        if (m_pNotify)
            OnLastPosition(-1);
    } else if (m_nPrevPos == m_nCurrentPos) {
        // A second click on the current slab: the next one under the point,
        // so that clicks step through overlapping slabs.
        int found = FindSlab(point.y, false, m_nCurrentPos + 1, true);
        if (found < 0)
            found = FindSlab(point.y, false, 0, false);
        if (found >= 0 && found != m_nCurrentPos) {
            SetCurrentPos(found, true);
            TakeDrag(found, point.y);
        }
    }
    m_nDragMode = kNone;
    ReleaseCapture();
}

void CSlabSlider::OnRButtonUp(UINT flags, CPoint point)
{
    if (m_nDragMode == kNone || m_nCurrentPos < 0) {
        CSlider::OnRButtonUp(flags, point);
        return;
    }
    CSlab& slab = *GetAt(m_nCurrentPos);
    slab.m_nTop = m_savedSlab.m_nTop;
    slab.m_nBottom = m_savedSlab.m_nBottom;
    m_nCurrentPos = ReSort(m_nCurrentPos);
    m_nDragMode = kNone;
    Invalidate(TRUE);
}

bool CSlabSlider::FocusInParent() const
{
    CWnd* focus = CWnd::GetFocus();
    CWnd* parent = GetParent();
    return focus && parent && (focus == parent || parent->IsChild(focus));
}

void CSlabSlider::DrawSlab(CDC* dc, const CRect& rect, int& index)
{
    HDC hdc = dc->GetSafeHdc();
    auto colourOf = [this](int i, bool checkActive) {
        const bool current = i == m_nCurrentPos && (!checkActive || (IsActive() && FocusInParent()));
        return current ? m_clrCurrent : SlabColor(i);
    };
    COLORREF colour = colourOf(index, false);
    int start = std::max(Map2Pix(SlabTop(index)), m_nDrawnTo);
    int runBottom = Map2Pix(SlabBottom(index)) + 1;
    int next = index + 1;
    while (next < GetSize() && Map2Pix(SlabTop(next)) < runBottom) {
        const int top = Map2Pix(SlabTop(next));
        if (top > start)
            FillSolidRect(hdc, CRect(rect.left, start, rect.right, top), colour);
        start = std::max(start, top);
        const int slabBottom = Map2Pix(SlabBottom(next)) + 1;
        const int overlapEnd = std::min(runBottom, slabBottom);
        if (overlapEnd > start) {
            // The overlap in the hatch on black.
            HGDIOBJ oldBrush = SelectObject(hdc, m_hOverlapBrush);
            const COLORREF oldBk = SetBkColor(hdc, RGB(0, 0, 0));
            const int oldMode = SetBkMode(hdc, OPAQUE);
            PatBlt(hdc, rect.left, start, rect.Width(), overlapEnd - start, PATCOPY);
            SetBkMode(hdc, oldMode);
            SetBkColor(hdc, oldBk);
            SelectObject(hdc, oldBrush);
            start = overlapEnd;
        }
        if (slabBottom > runBottom) {
            runBottom = slabBottom;
            colour = colourOf(next, true);
        }
        ++next;
    }
    if (runBottom > start)
        FillSolidRect(hdc, CRect(rect.left, start, rect.right, runBottom), colour);
    m_nDrawnTo = runBottom;
    index = next;
}

void CSlabSlider::DrawSlider(CDC* dc, const CRect& rect)
{
    m_nDrawnTo = 0;
    int index = 0;
    while (index < GetSize())
        DrawSlab(dc, rect, index);
    if (m_nCurrentPos < 0 || m_nCurrentPos >= GetSize())
        return;
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    const CRect band(rect.left, Map2Pix(SlabTop(m_nCurrentPos)), rect.right, Map2Pix(SlabBottom(m_nCurrentPos)) + 1);
    FrameRect(dc->GetSafeHdc(), &band, frame);
    DeleteObject(frame);
}
