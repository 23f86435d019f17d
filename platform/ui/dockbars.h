// The toolkit's docking bars, headless as wnd.h. A docking bar is a child of
// its frame (the dock site): docked at an edge of the frame's client area
// with a slider beside it, floating in a mini frame (a small top-level
// window made from the bar's mini frame class), or one tab of a tabbed bar
// (made from the bar's tabbed bar class when one bar is put onto another).
// A docked bar in auto-hide mode is out of the way: a button on the
// auto-hide tool bar of its edge stands for it, and the bar slides out over
// the frame while the user works in it; a timer then asks the bar
// (CheckAutoHideCondition) whether it slides back in. The bar's menu (a
// right click on it) floats, docks, auto-hides or hides it. With a
// realiser the bars, sliders, tool bars and mini frames get peers as any
// window does. User-interface thread only.
#pragma once

#include "platform/ui/menu.h"
#include "platform/ui/wnd.h"
#include "platform/wintypes/cobject.h"

#include <memory>
#include <string>
#include <vector>

// What the user may do with a bar (its control bar style).
constexpr DWORD CBRS_BCGP_FLOAT = 0x1;
constexpr DWORD CBRS_BCGP_AUTOHIDE = 0x2;
constexpr DWORD CBRS_BCGP_RESIZE = 0x4;
constexpr DWORD CBRS_BCGP_CLOSE = 0x8;
// The tabbed style of the tabbed bars a bar makes.
constexpr DWORD CBRS_BCGP_REGULAR_TABS = 0x20;
// The edge of the frame a bar docks at.
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;

// The commands of a bar's menu. "Hide" leaves the bar in the frame without
// a window to show; only a bar that something else can show again offers it.
constexpr UINT ID_BCGBARRES_FLOATING = static_cast<UINT>(-102);
constexpr UINT ID_BCGBARRES_DOCKING = static_cast<UINT>(-103);
constexpr UINT ID_BCGBARRES_AUTOHIDE = static_cast<UINT>(-104);
constexpr UINT ID_BCGBARRES_HIDE = static_cast<UINT>(-105);

class CBCGPDockingControlBar;

// The band beside a docked bar (a child of the frame) that stands for the
// bar's inner edge. Dragged with the left button it resizes a bar that may
// be resized: the edge follows the pointer, the bar kept at least
// kMinBarSize across and leaving the band inside the frame's client area.
class CBCGPSlider : public CWnd {
public:
    explicit CBCGPSlider(CBCGPDockingControlBar& bar) : m_bar(bar) {}
    CBCGPDockingControlBar& GetBar() const { return m_bar; }
    static constexpr int kThickness = 4;
    static constexpr int kMinBarSize = 20;

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    // The resize cursor across the band.
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;

private:
    CBCGPDockingControlBar& m_bar;
    bool m_bTracking = false;
    CPoint m_start;          // where the press was, in screen coordinates
    int m_nStartSize = 0;    // the bar's size across then
};

// A bar's tool tip (the tips of its caption buttons): a top-level window
// that stays on top.
class CBCGPToolTipCtrl : public CWnd {
public:
    const char* GetWindowClassName() const override { return "tooltips_class32"; }
};

// The toolkit's in-place tip: a control's clipped text shown whole over
// the control, a top-level window that stays on top.
class CBCGPInplaceToolTipCtrl : public CWnd {
public:
    // Shows the text with its top left corner at the screen point.
    BOOL Show(const std::string& text, const CRect& screenRect);
    void Hide();
};

// The strip along the edge of a frame that holds the button of an
// auto-hidden bar (a child of the frame, made and destroyed by the bar);
// the strips of one edge lie side by side. Pointing at the button, or
// clicking it, slides the bar out.
class CBCGPAutoHideToolBar : public CWnd {
public:
    static constexpr int kThickness = 22;
    static constexpr int kButtonLength = 80;

    explicit CBCGPAutoHideToolBar(CBCGPDockingControlBar& bar) : m_bar(bar) {}
    CBCGPDockingControlBar& GetBar() const { return m_bar; }
    // The bar's button, in the strip's client coordinates.
    CRect GetButtonRect() const;

protected:
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;

private:
    CBCGPDockingControlBar& m_bar;
};

// The small frame a floating bar lives in; made by class (the bar's mini
// frame class) and deleted when its window goes.
class CBCGPMiniFrameWnd : public CWnd {
    QBX_DECLARE_DYNCREATE(CBCGPMiniFrameWnd)
public:
    CBCGPDockingControlBar* GetControlBar() const { return m_pBar; }
    // The frame's window rectangle whose client area is the screen
    // rectangle (where its bar lies).
    CRect GetRectAround(const CRect& screenRect) const;

protected:
    // Closing the mini frame closes its bar; without one it goes itself.
    void OnClose() override;
    void OnSize(UINT type, int cx, int cy) override;
    void PostNcDestroy() override;

private:
    friend class CBCGPDockingControlBar;
    CBCGPDockingControlBar* m_pBar = nullptr;
};

class CBCGPTabbedControlBar;

// The tabs of a tabbed bar: each tab shows one bar (a child of the tab
// window); only the active one is visible.
class CBCGPTabWnd : public CWnd {
public:
    static constexpr int kTabHeight = 20;

    int GetTabsNum() const { return static_cast<int>(m_tabs.size()); }
    // -1 without tabs.
    int GetActiveTab() const { return m_nActive; }
    BOOL SetActiveTab(int index);
    // Null for an index out of range.
    CWnd* GetTabWnd(int index) const;
    int GetTabFromHwnd(HWND window) const;
    // Places the tabs' windows over the area above the tab row.
    void RecalcLayout();

protected:
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;

private:
    friend class CBCGPTabbedControlBar;
    void AddTab(CWnd* window);
    // The tab's window stays where it is; the active tab moves to a neighbour.
    void RemoveTab(int index);

    std::vector<CWnd*> m_tabs;
    int m_nActive = -1;
};

class CBCGPDockingControlBar : public CWnd {
    QBX_DECLARE_DYNCREATE(CBCGPDockingControlBar)
public:
    CBCGPDockingControlBar();
    ~CBCGPDockingControlBar() override;

    // Makes the bar a child of the frame, docked at its left edge with the
    // size given (the width for a side, the height for the top or the
    // bottom), with its slider. style holds the window styles; tabbedStyle
    // the style of the tabbed bars it makes; controlBarStyle what the user
    // may do (CBRS_BCGP_...).
    virtual BOOL Create(const char* title, CWnd* parent, const CSize& size, BOOL hasGripper, UINT id, DWORD style,
                        DWORD tabbedStyle = CBRS_BCGP_REGULAR_TABS,
                        DWORD controlBarStyle = CBRS_BCGP_FLOAT | CBRS_BCGP_AUTOHIDE | CBRS_BCGP_RESIZE |
                                                CBRS_BCGP_CLOSE);
    DWORD GetControlBarStyle() const { return m_dwControlBarStyle; }
    DWORD GetTabbedStyle() const { return m_dwTabbedStyle; }
    BOOL HasGripper() const { return m_bHasGripper; }
    // The frame the bar docks in.
    CWnd* GetDockSite() const { return m_pDockSite; }

    // The classes of the tabbed bars and mini frames the bar makes; the
    // toolkit's own when not set.
    void SetTabbedControlBarRTC(const CRuntimeClass* cls) { m_pTabbedRTC = cls; }
    const CRuntimeClass* GetTabbedControlBarRTC() const;
    void SetMiniFrameRTC(const CRuntimeClass* cls) { m_pMiniFrameRTC = cls; }
    const CRuntimeClass* GetMiniFrameRTC() const;

    // Where the bar is: docked at an edge (auto-hidden or not), floating in a
    // mini frame, or a tab of a tabbed bar.
    BOOL IsDocked() const { return !m_pMiniFrame && !m_pTabbedBar; }
    BOOL IsFloating() const { return m_pMiniFrame != nullptr; }
    CBCGPMiniFrameWnd* GetParentMiniFrame() const { return m_pMiniFrame; }
    CBCGPTabbedControlBar* GetParentTabbedBar() const { return m_pTabbedBar; }
    // CBRS_ALIGN_... of the edge it docks at (the last one while it floats).
    DWORD GetCurrentAlignment() const { return m_dwAlignment; }
    CSize GetDockedSize() const { return m_size; }
    // The size it docks with (the width for a side, the height for the top
    // or the bottom counts), placed again when docked.
    void SetDockedSize(const CSize& size);

    // Docks the bar at the frame's edge (out of a mini frame or a tabbed
    // bar), then OnAfterDock. FALSE for no edge.
    BOOL DockToFrame(DWORD alignment);
    // Puts the bar in a new mini frame, the bar at the screen rectangle
    // (the frame around it), then
    // OnAfterFloat. FALSE when the bar may not float or no mini frame could
    // be made.
    BOOL FloatControlBar(const CRect& screenRect);
    // Makes the bar a tab of the target: of the target itself when it is a
    // tabbed bar, else of a new tabbed bar (the target's tabbed bar class)
    // that takes the target's place and holds both. The tabbed bar, or null
    // when none could be made.
    virtual CBCGPTabbedControlBar* AttachToTabWnd(CBCGPDockingControlBar* target);

    BOOL IsAutoHideMode() const { return m_bAutoHide; }
    // Into auto-hide mode (a docked bar that may auto-hide): the bar slides
    // in behind its button on a strip at its edge, which it answers (the
    // strip given, or its own made now); out of it: the bar is docked and
    // shown again, null answered.
    virtual CBCGPAutoHideToolBar* SetAutoHideMode(BOOL mode, DWORD alignment,
                                                 CBCGPAutoHideToolBar* currentBar = nullptr, BOOL useTimer = TRUE);
    CBCGPAutoHideToolBar* GetAutoHideToolBar() const { return m_pAutoHideBar.get(); }
    // An auto-hidden bar shows itself over the frame (out) or hides (in);
    // out, a timer asks CheckAutoHideCondition every kAutoHideCheckMs. The
    // bar moves at once (there is no animation).
    virtual void Slide(BOOL slideOut, BOOL useTimer = TRUE);
    BOOL IsSlidOut() const { return m_bSlidOut; }
    static constexpr UINT_PTR kAutoHideTimerId = 0xB001;
    static constexpr UINT kAutoHideCheckMs = 100;
    // Whether an auto-hidden bar that is out slides back in: FALSE while the
    // bar is active or not auto-hidden, or the pointer is over it, its
    // slider or its button; otherwise it slides in and TRUE is answered.
    virtual BOOL CheckAutoHideCondition();

    // The keyboard focus is in the bar (the bar or a window inside it).
    virtual BOOL IsActive() const;
    // Places a docked bar (and its slider and strip) at its edge again: the
    // frame calls it when its client area changed size.
    void PlaceDocked();
    CBCGPSlider* GetDefaultSlider() const { return m_pSlider.get(); }
    // The tip of the caption buttons: shown at the screen point, hidden; the
    // window, null until it was first shown.
    void ShowCaptionTip(const std::string& text, CPoint screenPoint);
    void HideCaptionTip();
    CBCGPToolTipCtrl* GetToolTip() const { return m_pToolTip.get(); }

    // The bar's menu (the tabbed bar's when the bar is a tab): its entries
    // for the bar's place and style, then OnBeforeShowControlBarMenu, then
    // shown at the screen point and the command picked run. FALSE when
    // OnBeforeShowControlBarMenu refused it.
    BOOL ShowControlBarMenu(CPoint screenPoint);
    // The entries of the bar's menu.
    void FillControlBarMenu(CMenu& menu) const;
    // Runs a command of the bar's menu; FALSE for one that is not the bar's
    // or not possible now.
    BOOL RunControlBarCommand(UINT id);

    // The bar's place kept across runs in the workspace's part of the
    // registry, section "<profile>\DockingBar-<id>[-<index>]" (the id
    // given, else the bar's own): the edge it docks at and its docked size
    // (a tab's are its tabbed bar's).
    // Loading takes them (a docked bar is placed again) and leaves the rest
    // as it is. FALSE without a workspace or an id, or when nothing
    // readable was stored.
    virtual BOOL SaveState(const char* profileName = nullptr, int index = -1, UINT id = static_cast<UINT>(-1));
    virtual BOOL LoadState(const char* profileName = nullptr, int index = -1, UINT id = static_cast<UINT>(-1));
    static constexpr int kMaxStoredSize = 16384;

    // After the bar was docked (bar: the bar it docked to, null for the
    // frame) and after it floated.
    virtual void OnAfterDock(CBCGPDockingControlBar* bar, const RECT* rect, int method);
    virtual void OnAfterFloat();
    // The bar is a tab and the tabs changed: the one shown, or the tabbed
    // bar's place.
    virtual void OnTabPlaceChanged() {}
    // The bar's menu is about to show; FALSE keeps it from showing.
    virtual BOOL OnBeforeShowControlBarMenu(CMenu& menu);

protected:
    // Whether the screen point lies in the union of the bar's rectangle and
    // its slider's, and whether on the bar's auto-hide button.
    BOOL IsPointNearBar(POINT screenPoint) const;
    BOOL IsPointOnAutoHideButton(POINT screenPoint) const;
    // Whether the window is the bar, its slider, or lies inside either.
    BOOL IsBarOrInside(const CWnd* window) const;

    void OnTimer(UINT_PTR id) override;
    void OnContextMenu(CWnd* window, CPoint screenPoint) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    // After the title band, in the same paint: what a bar draws around the
    // windows it holds.
    virtual void OnDrawClientArea(CDC& dc);
    void OnDestroy() override;

private:
    friend class CBCGPTabbedControlBar;
    friend class CBCGPMiniFrameWnd;
    // Takes the bar out of its mini frame or tabbed bar.
    void Detach();
    // The registry path of the bar's state; empty without a workspace or id.
    std::string StatePath(const char* profileName, int index, UINT id) const;
    void LeaveAutoHide();

    CWnd* m_pDockSite = nullptr;
    const CRuntimeClass* m_pTabbedRTC = nullptr;
    const CRuntimeClass* m_pMiniFrameRTC = nullptr;
    DWORD m_dwControlBarStyle = 0;
    DWORD m_dwTabbedStyle = CBRS_BCGP_REGULAR_TABS;
    BOOL m_bHasGripper = FALSE;
    DWORD m_dwAlignment = CBRS_ALIGN_LEFT;
    CSize m_size{200, 200};
    std::unique_ptr<CBCGPSlider> m_pSlider;
    std::unique_ptr<CBCGPToolTipCtrl> m_pToolTip;
    CBCGPMiniFrameWnd* m_pMiniFrame = nullptr;
    CBCGPTabbedControlBar* m_pTabbedBar = nullptr;
    std::unique_ptr<CBCGPAutoHideToolBar> m_pAutoHideBar;
    BOOL m_bAutoHide = FALSE;
    BOOL m_bSlidOut = FALSE;
};

// A docking bar whose content is a tab window of other bars. Made by class
// (a bar's tabbed bar class); with automatic destruction it deletes itself
// when its window goes (the toolkit sets it on the bars it makes).
class CBCGPTabbedControlBar : public CBCGPDockingControlBar {
    QBX_DECLARE_DYNCREATE(CBCGPTabbedControlBar)
public:
    explicit CBCGPTabbedControlBar(BOOL autoDestroy = FALSE) : m_bAutoDestroy(autoDestroy) {}
    void SetAutoDestroy(BOOL autoDestroy) { m_bAutoDestroy = autoDestroy; }
    BOOL IsAutoDestroy() const { return m_bAutoDestroy; }

    BOOL Create(const char* title, CWnd* parent, const CSize& size, BOOL hasGripper, UINT id, DWORD style,
                DWORD tabbedStyle = CBRS_BCGP_REGULAR_TABS,
                DWORD controlBarStyle = CBRS_BCGP_FLOAT | CBRS_BCGP_AUTOHIDE | CBRS_BCGP_RESIZE |
                                        CBRS_BCGP_CLOSE) override;
    // The tab window.
    CBCGPTabWnd* GetUnderlinedWindow() const { return m_pTabWnd.get(); }
    // Adds the bar as the active tab; FALSE when it is one already.
    BOOL AddTab(CBCGPDockingControlBar* bar);
    // Takes the bar out of the tabs (it becomes the dock site's child
    // again, hidden, unless it is going); once no tab is left the tabbed bar
    // closes itself (a posted WM_CLOSE).
    void RemoveTab(CBCGPDockingControlBar* bar, bool reparent = true);

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void PostNcDestroy() override;

private:
    BOOL m_bAutoDestroy;
    std::unique_ptr<CBCGPTabWnd> m_pTabWnd;
};
