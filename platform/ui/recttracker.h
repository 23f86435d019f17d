// CRectTracker: a rectangle the user moves with the mouse or draws as a
// rubber band, with a dotted or solid frame and (when the handle size is
// above 0) resize handles. Track and TrackRubberBand capture the mouse and
// take the user's input themselves until the left button goes up (done) or
// Escape or the right button cancels; a window without input cancels too.
// Coordinates are the window's client coordinates. User-interface thread.
#pragma once

#include "platform/ui/wnd.h"
#include "platform/wintypes/geometry.h"

class CDC;

class CRectTracker {
public:
    enum StyleFlags : UINT {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32,
    };
    enum TrackerHit : int {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8,
    };

    CRectTracker() = default;
    CRectTracker(const RECT& rect, UINT style) : m_rect(rect), m_nStyle(style) {}
    virtual ~CRectTracker() = default;

    // The frame (dotted or solid, in the text colour's opposite against
    // the picture under it: a focus rectangle for dotted) and the handles.
    void Draw(CDC* dc) const;
    // The rectangle with the handles around it when they lie outside.
    void GetTrueRect(RECT* rect) const;
    // What the point hits: a handle, the inside, or nothing.
    int HitTest(CPoint point) const;
    // Sets the cursor of the hit under the pointer when the message is for
    // the window's client area; FALSE when the pointer is outside.
    BOOL SetCursor(CWnd* wnd, UINT hitTest) const;

    // Moves (inside) or resizes (a handle) the rectangle after a press at
    // the point. TRUE when the button went up with the rectangle changed;
    // on cancel, or when nothing changed, the rectangle is as before and
    // the answer FALSE. Without allowInvert the rectangle stays normalised.
    BOOL Track(CWnd* wnd, CPoint point, BOOL allowInvert = FALSE, CWnd* wndClipTo = nullptr);
    // A new rectangle from the point to where the button goes up; TRUE
    // when it is not empty. With allowInvert it may run left or up of the
    // point (the caller normalises it).
    BOOL TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert = TRUE);

    CRect m_rect;
    UINT m_nStyle = 0;
    int m_nHandleSize = 0;
    CSize m_sizeMin{0, 0};

protected:
    // The handle hit's cursor (the standard cursors of the platform).
    virtual UINT CursorIdOf(int hit) const;

private:
    CRect HandleRect(int hit) const;
    BOOL TrackHandle(int hit, CWnd* wnd, CPoint point, BOOL allowInvert);
};
