// Vertical sliders of their own drawing. CSlider maps whole positions 0 to
// its resolution (snapped to its step) onto its height and marks the
// current one with a line the user sets with the mouse. CSlabSlider shows
// slabs (ranges of positions with a colour, kept sorted by top and then
// bottom) as coloured bands, hatched where they overlap; the user selects a
// slab, moves it or drags its top or bottom edge, never making it shorter
// than the minimum size nor moving it outside 0 to the resolution (such a
// move is refused), and a right click during a drag puts it back. A derived
// class hears of changes through OnSelect, OnNewPosition and
// OnLastPosition, called only while a notify target is set.
// User-interface thread only.
#pragma once

#include "platform/ui/wnd.h"

#include <memory>
#include <vector>

class CSlab {
public:
    // The fields are left unset.
    CSlab() = default;
    CSlab(int top, int bottom, COLORREF color) : m_nTop(top), m_nBottom(bottom), m_clrColor(color) {}
    CSlab(const CSlab&) = default;
    CSlab& operator=(const CSlab&) = default;
    bool operator==(const CSlab& other) const = default;

    int m_nTop;
    int m_nBottom;
    COLORREF m_clrColor;
};

class CSlider : public CWnd {
public:
    CSlider() = default;

    // A visible child named "Slider"; the height is worked out and the
    // notify target kept (the notifications run only with one).
    int Create(const RECT& rect, CWnd* parent, UINT id, CWnd* notifyTarget);

    int GetCurrentPos() const { return m_nCurrentPos; }
    int GetResolution() const { return m_nResolution; }
    int GetResStep() const { return m_nResStep; }
    bool IsDragging() const { return m_nDragMode != 0; }
    int GetDragMode() const { return m_nDragMode; }
    int GetHeight() const { return m_nHeight; }

    // A position 0 to the resolution, or -1 for none; another is refused
    // (traced) and changes nothing. With notify and a target, OnSelect
    // hears the position before.
    void SetCurrentPos(int position, bool notify);
    void SetCurrentColor(COLORREF color);
    void SetResolution(int resolution);
    void SetResStep(int step) { m_nResStep = step > 0 ? step : 1; }

    // position x height / resolution + margin, and back (snapped down to
    // the step).
    int Map2Pix(int position) const;
    int Map2Pos(int pixel) const;

    // What a paint draws, into any DC of the client size.
    void Paint(CDC* dc);

protected:
    // The three notifications; nothing here.
    virtual void OnSelect(int previous) { (void)previous; }
    virtual void OnNewPosition(int previous) { (void)previous; }
    virtual void OnLastPosition(int position) { (void)position; }
    virtual COLORREF GetBackgroundColor() const;
    virtual void DrawSlider(CDC* dc, const CRect& rect);
    // A raised outer edge one pixel in; the rectangle is left two in.
    virtual void DrawFrame(CDC* dc, CRect& rect);
    virtual void UpdateHeight();

    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnSetFocus(CWnd* oldFocus) override;
    void OnKillFocus(CWnd* newFocus) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;

    bool IsValidPosition(int position) const { return position >= 0 && position <= m_nResolution; }

    bool m_bCreated = false;
    int m_nResolution = 1000;
    int m_nResStep = 1;
    int m_nPrevPos = -1;
    int m_nCurrentPos = -1;
    int m_nPressedPos = -1;
    COLORREF m_clrCurrent = RGB(0, 255, 0);
    int m_nDragMode = 0;
    int m_nHeight = 0;
    int m_nMargin = 1;
    CWnd* m_pNotify = nullptr;
};

class CSlabSlider : public CSlider {
public:
    enum DragMode { kNone = 0, kMove = 1, kTopEdge = 4, kBottomEdge = 8 };

    CSlabSlider();
    ~CSlabSlider() override;

    // Puts a copy in its sorted place (a slab at or before the current one
    // moves the current one up); the new slab's index.
    int Add(int top, int bottom, COLORREF color);
    int Add(const CSlab& slab);
    // -1: the last. A current slab deleted leaves none current.
    void DeleteAt(int index);
    // Asserts "(SlabIndex >= 0) && (SlabIndex < Size)"; raises CQBXException
    // (E_INVALIDARG) for an index outside.
    CSlab* GetAt(int index) const;
    int GetSize() const { return static_cast<int>(m_slabs.size()); }
    bool IsEmpty() const { return m_slabs.empty(); }
    void Reset();
    // The minimum before; -1 leaves it as it is.
    int SetMinSlabSize(int size);

    // The band of a slab in pixels, and its grab zone at each edge; with
    // extension, a band under 17 pixels counts its grab zone taller at both
    // ends.
    void GetBand(int index, bool extended, int& top, int& bottom, int& zone) const;

protected:
    static int CompareSlabs(const CSlab& a, const CSlab& b);
    // Puts the slab at its sorted place again; its new index.
    int ReSort(int index);
    int SlabTop(int index) const { return GetAt(index)->m_nTop; }
    int SlabBottom(int index) const { return GetAt(index)->m_nBottom; }
    COLORREF SlabColor(int index) const { return GetAt(index)->m_clrColor; }
    virtual bool IsActive() const { return true; }
    // One run of overlapping slabs from the index; the index is left at the
    // first slab after it, drawnTo at the run's bottom pixel.
    virtual void DrawSlab(CDC* dc, const CRect& rect, int& index);
    void DrawSlider(CDC* dc, const CRect& rect) override;

    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;

private:
    void InsertSlab(int index, const CSlab& slab);
    // The first slab from start whose band holds the y.
    int FindSlab(int y, bool extended, int from, bool stopBelow) const;
    void TakeDrag(int index, int y);
    bool FocusInParent() const;

    HBRUSH m_hOverlapBrush = nullptr;
    std::vector<std::unique_ptr<CSlab>> m_slabs;
    int m_nGrabOffset = 0;
    int m_nSlabLength = 0;
    CSlab m_savedSlab{0, 0, 0};
    int m_nMinSlabSize = 1;
    // Where the run being drawn has reached, in pixels.
    int m_nDrawnTo = 0;
};
