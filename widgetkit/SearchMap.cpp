#include "widgetkit/SearchMap.h"

#include "foundation/QBXException.h"
#include "platform/gdi/bitmaprows.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kMaxSide = 33;

int Stride24(int width)
{
    return (width * 3 + 3) & ~3;
}

}  // namespace

// ---- The collector ----------------------------------------------------------------

CSearchMapBuffer::CSearchMapBuffer(int batchSize, int lastIndex, CSearchMap* map)
    : m_nBatchSize(std::max(1, batchSize)), m_nLast(lastIndex), m_pMap(map),
      m_bits(static_cast<std::size_t>(std::max(1, batchSize)))
{
}

void CSearchMapBuffer::Add(int index, bool hit)
{
    m_bits[static_cast<std::size_t>(m_nCount)] = hit;
    ++m_nCount;
    if (m_nCount >= m_nBatchSize || index >= m_nLast) {
        m_pMap->TakeBatch(m_bits, m_nCount);
        m_nCount = 0;
    }
}

// ---- Reports ------------------------------------------------------------------------

void SearchCallBack(void* data, int index, bool hit, bool processed)
{
    if (!data) {
        _brassert_("pData != NULL", __FILE__, __LINE__);
        CQBXException::RaiseError("pData != NULL", nullptr, __FILE__, __LINE__);
    }
    auto* map = static_cast<CSearchMap*>(data);
    const HWND window = map->GetSafeHwnd();
    if (processed) {
        {
            std::lock_guard<std::recursive_mutex> lock(map->m_mutex);
            if (map->m_nProcessed == -1)
                map->m_nDrawn = 0;
            map->m_nProcessed = index + 1;
        }
        // Sent, outside the lock: the call returns once the map is redrawn.
        ::SendMessage(window, CSearchMap::WM_SEARCHMAP_DRAW, 0, 0);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(map->m_mutex);
    if (map->m_pSearchMapBuffer) {
        map->m_pSearchMapBuffer->Add(index, hit);
        return;
    }
    if (index < 0 || index >= map->m_nSearch) {
        _brassert_("iSearch < m_nSearch", __FILE__, __LINE__);
        CQBXException::RaiseError("iSearch < m_nSearch", nullptr, __FILE__, __LINE__);
    }
    map->m_nSearched = std::max(map->m_nSearched, index + 1);
    map->m_bits[static_cast<std::size_t>(index)] = hit;
    // Drawn on the window's thread, never here.
    ::PostMessage(window, CSearchMap::WM_SEARCHMAP_DRAW_CELL, static_cast<WPARAM>(index), 0);
}

// ---- The window -----------------------------------------------------------------------

CSearchMap::CSearchMap() : m_windowThread(std::this_thread::get_id()) {}

CSearchMap::~CSearchMap()
{
    if (GetSafeHwnd())
        DestroyWindow();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_pSearchMapBuffer.reset();
    m_buffer.clear();
}

BOOL CSearchMap::Create(const RECT& rect, CWnd* parent)
{
    m_windowThread = std::this_thread::get_id();
    if (!CreateEx(WS_EX_CLIENTEDGE, WS_CHILD | WS_VISIBLE, "Search Map", rect, parent, kId))
        return FALSE;
    // The map's own surface, kept as long as the window (remade at a
    // layout for another size).
    EnsureSurface();
    ClearSurface();
    return TRUE;
}

void CSearchMap::OnDestroy()
{
    if (m_hSurface) {
        if (m_hSurfaceOld)
            SelectObject(m_hSurface, m_hSurfaceOld);
        if (m_hSurfaceBitmap)
            DeleteObject(m_hSurfaceBitmap);
        DeleteDC(m_hSurface);
    }
    m_hSurface = nullptr;
    m_hSurfaceBitmap = nullptr;
    m_hSurfaceOld = nullptr;
    CWnd::OnDestroy();
}

void CSearchMap::ClearSurface()
{
    if (!m_hSurface)
        return;
    CRect client;
    GetClientRect(&client);
    FillSolidRect(m_hSurface, client, GetSysColor(COLOR_3DFACE));
}

int CSearchMap::GetSearched() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_nSearched;
}

int CSearchMap::GetProcessed() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_nProcessed;
}

bool CSearchMap::IsHit(int index) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return index >= 0 && index < static_cast<int>(m_bits.size()) && m_bits[static_cast<std::size_t>(index)];
}

void CSearchMap::LayOut(int items)
{
    m_nSearch = items == 0 ? 1 : items;
    m_nDrawn = m_nSearched = 0;
    m_nProcessed = -1;
    m_bits.assign(static_cast<std::size_t>(m_nSearch), false);
    CRect client;
    GetClientRect(&client);
    m_nWidth = client.Width();
    m_nHeight = client.Height();
    const int w = m_nWidth, h = m_nHeight, n = m_nSearch;
    const long long area = static_cast<long long>(w) * h / n;
    if (area >= 5 && w >= 3 && h >= 3) {
        const int side0 = static_cast<int>(std::floor(std::sqrt(static_cast<double>(area))));
        int cols = w / side0;
        int rows = (n - 1) / cols + 1;
        const int cellWidth = w / cols, cellHeight = h / rows;
        if (cellWidth > 0 && cellHeight > 0) {
            const int side = std::min({cellWidth, cellHeight, kMaxSide});
            cols = w / side;
            if (cols > 0) {
                rows = (n - 1) / cols + 1;
                if (rows > 0) {
                    m_nCols = cols;
                    m_nRows = rows;
                    m_nCellWidth = m_nCellHeight = side;
                    return;
                }
            }
        }
    }
    // One pixel a cell; a window without an area still gets a column.
    m_nCols = std::max(1, w);
    m_nRows = std::min((n - 1) / m_nCols + 1, std::max(1, h));
    m_nCellWidth = m_nCellHeight = 1;
}

void CSearchMap::MakeBuffer()
{
    m_pSearchMapBuffer = std::make_unique<CSearchMapBuffer>(m_nCols, m_nSearch - 1, this);
    m_buffer.clear();
    // The two images, read from the match bitmap.
    int width = 0, height = 0;
    std::vector<DWORD> match;
    const bool ok = m_hMatchBitmap && gdi::ReadBitmapRows(m_hMatchBitmap, width, height, match) && width >= 2;
    if (!ok) {
        m_hMatchBitmap = nullptr;
        _brassert_("ok", __FILE__, __LINE__);
        CQBXException::RaiseError("ok", "the search map has no match bitmap", __FILE__, __LINE__);
    }
    const int cw = m_nCellWidth, ch = m_nCellHeight;
    m_nBufferStride = Stride24((m_nCols + 2) * cw);
    m_buffer.assign(static_cast<std::size_t>(m_nBufferStride) * static_cast<std::size_t>(ch), 0);
    // Each half stretched into its cell, the nearest source pixel for each.
    const int half = width / 2;
    for (int image = 0; image < 2; ++image) {
        for (int y = 0; y < ch; ++y) {
            for (int x = 0; x < cw; ++x) {
                const int sx = image * half + x * half / cw;
                const int sy = y * height / ch;
                const DWORD pixel = match[static_cast<std::size_t>(sy * width + sx)];
                BYTE* to = &m_buffer[static_cast<std::size_t>(y * m_nBufferStride + (image * cw + x) * 3)];
                to[0] = static_cast<BYTE>(pixel);
                to[1] = static_cast<BYTE>(pixel >> 8);
                to[2] = static_cast<BYTE>(pixel >> 16);
            }
        }
    }
}

void CSearchMap::EnsureSurface()
{
    CRect client;
    GetClientRect(&client);
    const int width = std::max<LONG>(1, client.Width()), height = std::max<LONG>(1, client.Height());
    BITMAP info{};
    if (m_hSurfaceBitmap && GetObjectA(m_hSurfaceBitmap, sizeof(info), &info) && info.bmWidth == width &&
        info.bmHeight == height)
        return;
    if (!m_hSurface)
        m_hSurface = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(m_hSurface, width, height);
    if (!bitmap)
        return;
    HGDIOBJ old = SelectObject(m_hSurface, bitmap);
    if (!m_hSurfaceOld)
        m_hSurfaceOld = old;
    else if (m_hSurfaceBitmap)
        DeleteObject(m_hSurfaceBitmap);
    m_hSurfaceBitmap = bitmap;
}

void CSearchMap::Reset(int items)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    EnsureSurface();
    LayOut(items);
    m_nBlocks = 0;
    m_pSearchMapBuffer.reset();
    m_buffer.clear();
    MakeBuffer();
    ClearSurface();
    Invalidate(TRUE);
    UpdateWindow();
}

void CSearchMap::ResetKey()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_nDrawn = m_nSearched = 0;
    m_nProcessed = -1;
    if (m_pSearchMapBuffer)
        m_pSearchMapBuffer->Reset();
    std::fill(m_bits.begin(), m_bits.end(), false);
    Invalidate(TRUE);
    UpdateWindow();
}

void CSearchMap::SafeReset(int items)
{
    PostMessage(WM_SEARCHMAP_RESET, static_cast<WPARAM>(items), 0);
}

void CSearchMap::TakeBatch(const std::vector<bool>& bits, int count)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const int room = std::max(0, m_nSearch - m_nSearched);
    const int taken = std::min(count, room);
    for (int i = 0; i < taken; ++i)
        m_bits[static_cast<std::size_t>(m_nSearched + i)] = bits[static_cast<std::size_t>(i)];
    m_nSearched += taken;
    PostMessage(WM_SEARCHMAP_DRAW, 0, 0);
}

void CSearchMap::OnDrawBuffer()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_nProcessed == -1) {
        DrawStreamCell(m_nDrawn, m_nSearched - m_nDrawn);
        m_nDrawn = m_nSearched;
    } else {
        DrawStreamCell(m_nDrawn, m_nProcessed - m_nDrawn);
        m_nDrawn = m_nProcessed;
    }
}

void CSearchMap::ComposeCell(int index, int slot)
{
    const int cw = m_nCellWidth, ch = m_nCellHeight;
    BYTE* cell = &m_buffer[static_cast<std::size_t>(slot * cw * 3)];
    const bool hit = m_bits[static_cast<std::size_t>(index)];
    if (cw == 1 && ch == 1) {
        COLORREF colour = 0;
        if (index >= m_nSearched)
            colour = RGB(34, 34, 34);
        else if (hit)
            colour = RGB(0, 255, 0);
        cell[0] = GetBValue(colour);
        cell[1] = GetGValue(colour);
        cell[2] = GetRValue(colour);
        return;
    }
    int image = hit ? 0 : 1;
    if (m_nProcessed != -1 && index < m_nProcessed)
        image = 1;
    for (int y = 0; y < ch; ++y)
        std::memcpy(&m_buffer[static_cast<std::size_t>(y * m_nBufferStride + slot * cw * 3)],
                    &m_buffer[static_cast<std::size_t>(y * m_nBufferStride + image * cw * 3)], static_cast<std::size_t>(cw) * 3);
}

void CSearchMap::DrawStreamCell(int first, int count)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (std::this_thread::get_id() != m_windowThread)
        ++m_nForeignDraws;
    QBX_ASSERT(!m_buffer.empty());   // "pbmpBuffer"
    if (m_buffer.empty() || count <= 0 || !m_hSurface)
        return;
    first = std::max(0, first);
    const int end = std::min(first + count, m_nSearch);
    const int cw = m_nCellWidth, ch = m_nCellHeight;
    const BITMAPINFO info = gdi::TopDownInfo((m_nCols + 2) * cw, ch, 24);
    for (int row = first / m_nCols; row <= (end - 1) / m_nCols && row < m_nRows; ++row) {
        const int from = std::max(first, row * m_nCols);
        const int to = std::min(end, (row + 1) * m_nCols);
        if (to <= from)
            continue;
        for (int k = from; k < to; ++k)
            ComposeCell(k, 2 + (k - from));
        const int column = from - row * m_nCols;
        // The row's part in one block, from the buffer's third cell on.
        SetDIBitsToDevice(m_hSurface, cw * column, ch * row, static_cast<DWORD>((to - from) * cw), static_cast<DWORD>(ch),
                          2 * cw, 0, 0, static_cast<UINT>(ch), m_buffer.data(), &info, DIB_RGB_COLORS);
        ++m_nBlocks;
        if (!m_bPainting) {
            const RECT block{cw * column, ch * row, cw * (column + to - from), ch * (row + 1)};
            InvalidateRect(&block, FALSE);
        }
    }
}

void CSearchMap::DrawLine(int row, int column, int count)
{
    DrawStreamCell(row * m_nCols + column, count);
}

void CSearchMap::OnPaint()
{
    CPaintDC paint(this);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    CRect client;
    GetClientRect(&client);
    if (!m_buffer.empty()) {
        m_bPainting = true;
        ClearSurface();
        DrawStreamCell(0, m_nSearch);
        m_bPainting = false;
    }
    if (m_hSurface)
        BitBlt(paint.GetSafeHdc(), 0, 0, client.Width(), client.Height(), m_hSurface, 0, 0, SRCCOPY);
}

LRESULT CSearchMap::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SEARCHMAP_RESET:
        // Raised here it would cross the loop that dispatched the message.
        try {
            if (static_cast<int>(wParam) == -1)
                ResetKey();
            else
                Reset(static_cast<int>(wParam));
        } catch (const CQBXException&) {
            _brtrace_("CSearchMap: the reset found no match bitmap\n");
        }
        return 0;
    case WM_SEARCHMAP_DRAW: OnDrawBuffer(); return 0;
    case WM_SEARCHMAP_DRAW_CELL: {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        const int index = static_cast<int>(wParam);
        if (index < m_nSearch && !m_buffer.empty()) {
            DrawStreamCell(index, 1);
            m_nDrawn = std::max(m_nDrawn, index + 1);
        }
        return 0;
    }
    case WM_ERASEBKGND: {
        if (m_hSurface)
            ClearSurface();
        return TRUE;
    }
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}
