// CSearchMap: a child window that shows a search as a field of cells, one
// per searched item in search order (squares of at most 33 pixels, or one
// pixel each when the items are many), each drawn once the search reported
// its item: a hit in the left half of the match bitmap, a miss in the right
// half, and the hits the user has gone through as misses. The search thread
// reports through SearchCallBack; a row of reports is collected and handed
// to the window's thread by a posted message, and nothing is drawn on the
// search thread. The window's thread composes a row into its buffer and
// puts it on the map's surface in one block, which a paint shows.
//
// Threads: Create, SetMatchBitmap, Reset and ResetKey on the window's
// thread; SafeReset and SearchCallBack from any thread. One mutex guards the
// bits, the counters, the collector and the drawing.
#pragma once

#include "platform/ui/wnd.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CSearchMap;

// The reports of one row, handed to the map when the row is full or the
// last item came.
class CSearchMapBuffer {
public:
    CSearchMapBuffer(int batchSize, int lastIndex, CSearchMap* map);
    CSearchMapBuffer(const CSearchMapBuffer& other) = default;
    void Reset() { m_nCount = 0; }
    // One report; called under the map's mutex.
    void Add(int index, bool hit);

    int m_nBatchSize;
    int m_nCount = 0;
    int m_nLast;
    CSearchMap* m_pMap;
    std::vector<bool> m_bits;
};

// One report of the search (data: the map). processed false: the item of
// the running number was searched; true: the user went to that item.
// Raises CQBXException (asserting "pData != NULL") for a null map, and for
// an item beyond the layout ("iSearch < m_nSearch") without a collector.
void SearchCallBack(void* data, int index, bool hit, bool processed);

class CSearchMap : public CWnd {
public:
    static constexpr UINT kId = 4040;
    static constexpr UINT WM_SEARCHMAP_RESET = WM_USER + 1;
    static constexpr UINT WM_SEARCHMAP_DRAW = WM_USER + 2;
    static constexpr UINT WM_SEARCHMAP_DRAW_CELL = WM_USER + 3;

    CSearchMap();
    ~CSearchMap() override;

    // A visible child with a client edge, titled "Search Map", id 4040.
    BOOL Create(const RECT& rect, CWnd* parent);
    // The two cell images side by side (not owned); before Reset.
    void SetMatchBitmap(HBITMAP bitmap) { m_hMatchBitmap = bitmap; }
    // Lays the cells out for n items (0 counts as 1) in the client area
    // and clears everything. Raises CQBXException ("ok" asserted) when the
    // match bitmap is not set or cannot be read; the map then has no
    // buffer and draws nothing until a Reset succeeds.
    void Reset(int items);
    // Clears the reports of the layout (the same items searched again).
    void ResetKey();
    // Reset (items) or, for -1, ResetKey on the window's thread.
    void SafeReset(int items);

    // Draws a run of cells onto the surface, a block a row.
    void DrawStreamCell(int first, int count);
    void DrawLine(int row, int column, int count);

    // The layout and the state, for whoever shows or tests the map.
    int GetColumns() const { return m_nCols; }
    int GetRows() const { return m_nRows; }
    int GetCellWidth() const { return m_nCellWidth; }
    int GetCellHeight() const { return m_nCellHeight; }
    int GetSearchCount() const { return m_nSearch; }
    int GetSearched() const;
    int GetProcessed() const;
    bool IsHit(int index) const;
    bool HasBuffer() const { return !m_buffer.empty(); }
    // Blocks put on the surface since the last layout, and cells composed
    // on a thread other than the window's (never, if all is well).
    long GetBlockCount() const { return m_nBlocks.load(); }
    long GetForeignDraws() const { return m_nForeignDraws.load(); }
    // The surface: a memory DC of the client size holding what the map
    // shows (GetPixel reads it).
    HDC GetSurface() const { return m_hSurface; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnDestroy() override;
    // What was reported since the last draw.
    void OnDrawBuffer();

private:
    friend class CSearchMapBuffer;
    friend void SearchCallBack(void* data, int index, bool hit, bool processed);

    // Under the mutex: the collector's row after what was reported.
    void TakeBatch(const std::vector<bool>& bits, int count);
    void LayOut(int items);
    void MakeBuffer();
    void ClearSurface();
    void EnsureSurface();
    void ComposeCell(int index, int slot);

    std::thread::id m_windowThread;
    HDC m_hSurface = nullptr;
    HBITMAP m_hSurfaceBitmap = nullptr;
    HGDIOBJ m_hSurfaceOld = nullptr;
    std::vector<bool> m_bits;
    int m_nDrawn = 0;
    int m_nSearched = 0;
    int m_nSearch = 0;
    int m_nProcessed = -1;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nCols = 0;
    int m_nRows = 0;
    int m_nCellWidth = 0;
    int m_nCellHeight = 0;
    mutable std::recursive_mutex m_mutex;
    HBITMAP m_hMatchBitmap = nullptr;
    // The drawing buffer: (columns + 2) cells wide, a cell high, 24-bit
    // rows top down; the first two cells hold the two images.
    std::vector<BYTE> m_buffer;
    int m_nBufferStride = 0;
    std::unique_ptr<CSearchMapBuffer> m_pSearchMapBuffer;
    bool m_bPainting = false;
    std::atomic<long> m_nBlocks{0};
    std::atomic<long> m_nForeignDraws{0};
};
