// Drag and drop for the program's own controls: a window class that takes
// drops derives from CDnd as a second base and overrides its operations;
// CDndDropTarget turns the drop target's calls into them, works out the
// effect from the keys, scrolls the window while the mouse rests near an
// edge, and refuses a drop that comes within 200 ms of the drag's start.
// User-interface thread.
#pragma once

#include "platform/ui/dragdrop.h"

// Bits: near the bottom, top, right, left edge; 0xFFFF outside the band.
enum tagDNDSCROLLDIR : UINT {
    DNDSCROLL_DOWN = 1,
    DNDSCROLL_UP = 2,
    DNDSCROLL_RIGHT = 4,
    DNDSCROLL_LEFT = 8,
    DNDSCROLL_NONE = 0xFFFF,
};

class CDndDropTarget;

class CDnd {
public:
    CDnd() = default;
    virtual ~CDnd() = default;
    CDnd(const CDnd&) {}
    CDnd& operator=(const CDnd&) { return *this; }

    // The tick at which the last drag really started.
    static DWORD dwStartDrag;
    // The mouse buttons of the last key state that held any.
    static DWORD s_dwLastMouseState;

    // Whether an OLE link can be made from the data ("Link Source").
    virtual BOOL DndIsLinkAllowed(COleDataObject* data);
    virtual DROPEFFECT DndEnter(COleDataObject* data, CPoint point);
    virtual void DndLeave();
    virtual DROPEFFECT DndDrag(COleDataObject* data, CPoint point);
    // The drop feedback of the effect.
    virtual void DndEffect(DROPEFFECT effect, CPoint point);
    // TRUE when it scrolled.
    virtual BOOL DndScroll(UINT direction, CPoint point);
    virtual BOOL DndDrop(COleDataObject* data, DROPEFFECT effect, CPoint point);
    // None within 200 ms of the drag's start, else -1 (on to the drop).
    virtual DROPEFFECT DndPreDrop(COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList, CPoint point);

protected:
    // A target for the window; null when it cannot be registered (the
    // window takes no drops). The window's owner keeps it for _DndRevoke.
    CDndDropTarget* _DndRegister(CWnd* window);
    void _DndRevoke(CDndDropTarget* target);
};

class CDndDropTarget : public COleDropTarget {
public:
    BOOL Register(CDnd* owner, CWnd* window);
    UINT GetScrollMode(CPoint point) const;
    DROPEFFECT DndEffectFromKeys(DWORD keyState, DROPEFFECT effect);
    bool IsDragging() const { return m_bAmDragging; }

    DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) override;
    BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, CPoint point) override;
    DROPEFFECT OnDropEx(CWnd* window, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                        CPoint point) override;
    void OnDragLeave(CWnd* window) override;
    DROPEFFECT OnDragScroll(CWnd* window, DWORD keyState, CPoint point) override;

private:
    BOOL m_bLinkAllowed = FALSE;
    bool m_bAmDragging = false;
    CDnd* m_pDnd = nullptr;
};

class CDndDataSource : public COleDataSource {
public:
    // Runs the drag through the drag seam; the effect the drop took.
    DROPEFFECT StartDrag(DROPEFFECT allowed, COleDropSource* source = nullptr);
};

class CDndDropSource : public COleDropSource {
public:
    // Whether the user really drags: from the start rectangle (screen
    // coordinates; without one the pointer's place; an empty one that is
    // not all zero grown by the drag distance, an all-zero one so that the
    // first move starts) the mouse must leave before a button changes or
    // Escape is pressed. Tracked for the main window.
    BOOL CanStartDrag(const RECT* startRect = nullptr);
    // With the mouse captured for the window, takes the user's input one
    // message at a time (not dispatched): a button down or up, or Escape
    // down, ends without a drag; any other input outside the start
    // rectangle starts it (CDnd::dwStartDrag then the tick count). Input
    // stops when the realiser has none to wait for. The started flag.
    virtual BOOL OnBeginDrag(CWnd* window);
};
