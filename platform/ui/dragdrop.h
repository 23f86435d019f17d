// OLE drag and drop as MFC offers it: a drop target registered for a window
// (COleDropTarget), whose entry points the toolkit's drag events call, and
// the start of a drag (DoDragDrop) through the drag seam. Headless: a test
// or the toolkit calls the entry points; a drag started headless is recorded
// and answered as scripted. User-interface thread.
#pragma once

#include "platform/ui/dropeffect.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/oledata.h"
#include "platform/ui/wnd.h"

#include <deque>
#include <vector>


constexpr DWORD MK_ALT = 0x20;

class COleDropTarget {
public:
    COleDropTarget() = default;
    virtual ~COleDropTarget();
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;

    // The window takes drops through this target; FALSE when it has no
    // window or a target already.
    BOOL Register(CWnd* window);
    void Revoke();
    // The target registered for the window, or null.
    static COleDropTarget* FromWindow(HWND window);

    // What the toolkit calls (the point in screen coordinates): each turns
    // the point into the window's client coordinates and runs the
    // overridables as MFC does (the scroll first; a drop asks OnDropEx, and
    // when that answers -1, OnDrop).
    DROPEFFECT DragEnter(COleDataObject* data, DWORD keyState, POINT screen);
    DROPEFFECT DragOver(COleDataObject* data, DWORD keyState, POINT screen);
    void DragLeave();
    DROPEFFECT Drop(COleDataObject* data, DWORD keyState, POINT screen, DROPEFFECT allowed);

    virtual DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point);
    virtual BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, CPoint point);
    // -1 goes on to OnDrop.
    virtual DROPEFFECT OnDropEx(CWnd* window, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                                CPoint point);
    virtual void OnDragLeave(CWnd* window);
    virtual DROPEFFECT OnDragScroll(CWnd* window, DWORD keyState, CPoint point);

    // The framework's settings: the band along the edges where a drag
    // scrolls, the pause before the first step and between steps (ms).
    static int nScrollInset;
    static UINT nScrollDelay;
    static UINT nScrollInterval;

    HWND m_hWnd = nullptr;

protected:
    // The scroll state: the last direction, the tick of the last step, the
    // current pause.
    UINT m_nTimerID = 0xFFFF;
    DWORD m_dwLastTick = 0;
    UINT m_nScrollDelay = 0;
};

class COleDropSource {
public:
    COleDropSource() = default;
    virtual ~COleDropSource() = default;
    // The framework's setting: how far the mouse goes before a drag starts.
    static int nDragMinDist;

    CRect m_rectStartDrag;
    BOOL m_bDragStarted = FALSE;
    DWORD m_dwButtonCancel = 0;
    DWORD m_dwButtonDrop = 0;
};

namespace ui {

// Runs a drag of the source's data; answers the effect the drop took.
class IDragSource {
public:
    virtual ~IDragSource() = default;
    virtual DROPEFFECT DoDragDrop(const COleDataSource& data, DROPEFFECT allowed) = 0;
};

// Headless: records the formats of each drag, answers the next scripted
// effect (none when none is scripted).
class CHeadlessDragSource : public IDragSource {
public:
    DROPEFFECT DoDragDrop(const COleDataSource& data, DROPEFFECT allowed) override;
    void QueueEffect(DROPEFFECT effect) { m_effects.push_back(effect); }
    struct Record {
        std::vector<CLIPFORMAT> formats;
        DROPEFFECT allowed = 0;
    };
    const std::vector<Record>& GetRecords() const { return m_records; }

private:
    std::vector<Record> m_records;
    std::deque<DROPEFFECT> m_effects;
};

IDragSource& GetDragSource();
// Installs a drag source, which must outlive its use; null restores the
// process-wide headless one.
void SetDragSource(IDragSource* source);

}  // namespace ui
