// CElementWindowContainer: the window of the right-hand pane in which items
// are shown in their element windows. It shows one level of the tree at a
// time: the current item and its siblings between two maximised siblings,
// at most 40 of them around the target item when the level is larger, with
// one active window. Before it rebuilds its set every window saves its
// content, so switching items saves. It holds the factory that makes the
// window of an item's kind, and closes the windows of removed items and
// closed data files. User-interface thread only.
#pragma once

#include "itempanes/ElementWnd.h"

#include <list>
#include <memory>
#include <vector>

class CElementPinupWnd;
class CElementViewEvents;
class CNode;
class CQBX;
class CQBXFrame;

// The window of the item's kind, not created yet; null for kinds without
// one. A field shows in its form's window: pass the form.
std::unique_ptr<CElementWnd> NewElementWnd(const CNode& shown);

class CElementWindowContainer : public CWnd, public CQBEventReceiver, public IElementContainer {
public:
    // The largest run of windows a rebuild shows.
    static constexpr std::size_t kMaxWindows = 40;
    // A rebuild of more windows shows its progress in a box.
    static constexpr std::size_t kProgressAbove = 10;
    static constexpr UINT ID_MAXIMIZE = 40476;
    static constexpr UINT ID_RESTORE = 40477;

    CElementWindowContainer();
    ~CElementWindowContainer() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Moves the registration from the old document's events to the new one.
    void SetQBX(CQBX* qbx);
    CQBX* GetQBX() const { return m_pQBX; }
    void SetCurrentNode(CNode* node) { m_pCurrentNode = node; }
    CNode* GetCurrentNode() const { return m_pCurrentNode; }
    void SetEventOwner(CElementViewEvents* owner) { m_pEventOwner = owner; }
    void SetQBXFrame(CQBXFrame* frame) { m_pFrame = frame; }

    // Whether items of the kind are shown in the workspace.
    static bool IsShowableNode(const CNode* node);
    // The window of the item's kind, created, or null for kinds without one
    // (and for an item whose data cannot be loaded).
    virtual CElementWnd* CreateChildWnd(CNode* node, UINT id, CWnd* parent);
    // A window for an item outside a rebuild: a pinned item's in a pin-up
    // bar of the main window (or of the bar given as the parent), floating
    // where it was stored.
    CElementWnd* CreateElementWindow(CNode* node, CWnd* parent);
    // The pinned bars stored as tabs of one group become tabs of one tabbed
    // bar again, in their order, where the group's first bar was, the tab
    // shown as it was; the number of bars made tabs.
    int RestorePinnedTabs();
    const std::list<CElementWnd*>& GetPinnedWindows() const { return m_pinned; }
    // Closes the pinned windows and their bars (their file closes).
    void DestroyPinnedWindows();
    // A pinned window whose bar is closing leaves the container's lists
    // (the bar keeps its item pinned).
    void ForgetPinnedWindow(CElementWnd* wnd);
    // Closes the item's window: its workspace window, or its pin-up bar.
    void CloseNodeWindow(CNode* node);

    // Rebuilds the set around the current node; the item to activate, when
    // given, must be among the items shown.
    void Reset(CNode* activate, bool recreateAll);
    void DestroyChildWindows();
    CElementWnd* FindChildWindow(const CNode* node) const;
    CElementWnd* FindNodeWindow(const CNode* node) const;
    bool IsNodeShown(const CNode* node) const;
    UINT GetMaxChildrenID() const;
    void ActivateNode(CNode* node);
    void SetActiveWindow(CElementWnd* wnd);
    CElementWnd* GetActiveWindow() const { return m_pActive; }
    const std::list<CElementWnd*>& GetChildWindows() const { return m_children; }
    const std::list<CNode*>& GetNodeList() const { return m_nodes; }
    // The band of a large level: its top and whether items lie beyond it.
    int GetBandTop() const { return m_nBandTop; }
    bool IsPaging() const { return m_bPaging; }
    bool HasMoreAbove() const { return m_bMoreAbove; }
    bool HasMoreBelow() const { return m_bMoreBelow; }
    // Maximises the active window, or restores it and brings back its
    // siblings.
    void MaximizeActive();
    void RestoreActive();

    // The workspace: its extent from the windows' rectangles and the scroll
    // origin, and the bars, shown in each direction the client is smaller
    // than the extent (none while the active window is maximised); a hidden
    // bar takes the origin in its direction back to 0.
    SIZE GetExtent() const;
    void UpdateScrollBars();
    // A scroll message's code (SB_*) and thumb position in one direction:
    // moves the windows and stores their places.
    void OnScroll(int bar, UINT code, int thumb);

    // IElementContainer
    POINT GetScrollOrigin() const override { return m_ScrollOrigin; }
    void ActivateWindow(CElementWnd* wnd) override;
    void EnsureVisible(CElementWnd* wnd) override;

    // CQBEventReceiver
    void OnEventBegin(const CQBEvent* event) override;
    void OnEventEnd(const CQBEvent* event) override;

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT create) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void BuildNodeList();
    // Keeps the 40 items nearest to the target; sets the band.
    void LimitNodeList(CNode* activate);
    void PlaceWindow(CElementWnd* wnd);
    // A new bar's rectangle on the screen when its item stores none: where
    // the item's window lay in the workspace, or at the panes' top right,
    // over the panes below the main window's menu and tool bars, inside
    // the work area and at most half the panes' width.
    RECT FirstPinupPlace(const CNode* node) const;
    // The rectangle of a window from its item's view data, in client
    // coordinates.
    RECT PlacementOf(CElementWnd& wnd);
    void SaveAllContent(CWnd& window);
    void DestroyChild(CElementWnd* wnd);
    void StorePosition(CElementWnd* wnd);
    // A pinned item without a window gets its bar.
    void ShowInItsBar(CNode* node);
    // Moves the origin by (dx, dy) and every window the other way.
    void ScrollBy(long dx, long dy);

    // Deletes the windows closed under an event walk.
    static constexpr UINT kDeleteClosedWindows = WM_USER + 0x1D1;

    std::list<CElementWnd*> m_children;   // owned
    std::vector<std::unique_ptr<CElementWnd>> m_closed;   // closed under an event walk, not yet deleted
    std::list<CElementWnd*> m_pinned;
    std::list<std::unique_ptr<CElementPinupWnd>> m_bars;   // the bars the container made
    std::list<CNode*> m_nodes;
    std::list<CNode*> m_pinnedNodes;
    CElementWnd* m_pActive = nullptr;
    CQBX* m_pQBX = nullptr;
    CNode* m_pCurrentNode = nullptr;
    POINT m_ScrollOrigin{};
    CElementViewEvents* m_pEventOwner = nullptr;
    CQBXFrame* m_pFrame = nullptr;
    int m_nBandTop = 0;
    bool m_bPaging = false;
    bool m_bMoreBelow = false;
    bool m_bMoreAbove = false;
    bool m_bResetting = false;
    bool m_bRepaging = false;
};
