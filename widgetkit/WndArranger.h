// Lays out item windows that float side by side in a host window: from the
// host's top, each window goes to the free place nearest to the host's
// top-left corner, to the right of or below a window already placed, the
// windows taken in the order of their items in the tree. User-interface
// thread.
#pragma once

#include "platform/ui/wnd.h"

#include <vector>

// What the arranger asks of an item window.
class IArrangedWindow {
public:
    virtual ~IArrangedWindow() = default;
    // The window's place in the host's client coordinates.
    virtual CRect GetTileRect() const = 0;
    virtual void SetTileRect(const CRect& rect) = 0;
    // The parent of the window's item (null for a window without one) and
    // the item's index among that parent's children.
    virtual const void* GetItemParent() const = 0;
    virtual long GetItemIndex() const = 0;
};

class CWndArranger {
public:
    using WindowList = std::vector<IArrangedWindow*>;

    CWndArranger() = default;

    // Places every window of the list; false without a host or a list.
    bool ArrangeAll(CWnd* host, WindowList* windows, int top);
    // Places one window among the others of the list, which keep their
    // places; false without a host or a list.
    bool PlaceWindow(IArrangedWindow* window, CWnd* host, WindowList* windows, int top);

    void StartArrangement(CWnd* host, WindowList* windows, int top);
    // Puts the window at its best free place.
    bool AddWindow(IArrangedWindow* window);
    // Whether no placed window touches or overlaps the rectangle.
    bool IsFree(const CRect& rect) const;
    // Whether the first window's item comes before the second's among the
    // children of one parent.
    static bool NodeOrderLess(const IArrangedWindow* first, const IArrangedWindow* second);

private:
    WindowList* m_pWindows = nullptr;
    WindowList m_Placed;
    CWnd* m_pHost = nullptr;
    int m_nHostWidth = 0;
    int m_nLowestBottom = -1;
};
