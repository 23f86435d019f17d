// CElementPinupWnd: a docking bar that holds one item window outside the
// pane (pin-up mode). It floats, docks at any side, becomes a tab or hides
// itself, and records its place and state in the item's view data once it
// is set up, so that a pinned item comes back where it was. The bar owns
// its item window; destroying the bar's window closes both. User-interface
// thread only.
#pragma once

#include "itempanes/ElementWnd.h"
#include "widgetkit/DockBars.h"

#include <memory>

// The floating frame of a pin-up bar: a move of the frame is a move of the
// bar, which records its place.
class CPinupMiniFrame : public CQBXMiniFrame {
    QBX_DECLARE_DYNCREATE(CPinupMiniFrame)

protected:
    void OnMove(int x, int y) override;
};

class CElementPinupWnd : public CQBXDockBar {
public:
    // The pin-up states stored in the view data.
    static constexpr int kFloating = 1;
    static constexpr int kDocked = 2;
    static constexpr int kAutoHidden = 3;

    CElementPinupWnd();
    ~CElementPinupWnd() override;

    bool IsPinupWindow() const override { return true; }
    BOOL Create(const char* title, CWnd* parent, DWORD style, UINT id, const CSize& size);
    // The bar takes the window.
    BOOL Create(CElementWnd* wnd, CWnd* parent, DWORD style, UINT id, const CSize& size);
    CElementWnd* GetElementWnd() const { return m_pElementWnd.get(); }
    void SetElementWnd(CElementWnd* wnd) { m_pElementWnd.reset(wnd); }

    // Puts the item window into the bar, filling it, under the item's caption.
    void Reset();
    void RepositionControls();
    // Records a state (only once created, unlocked and with an item); a
    // change marks the item dirty.
    void SetPinupModeState(int state);
    // Records the state the bar is in now; a tab records the place of its
    // tabbed bar.
    void SetPinupModeState();
    void Created(bool on) { m_bCreated = on; }
    void LockUpdate() { m_bCreated = false; }
    bool IsCreated() const { return m_bCreated; }
    // While locked no bar records its state.
    static void Lock() { ++s_iLock; }
    static void Unlock() { --s_iLock; }

    // The bar's screen rectangle becomes the item's pin-up rectangle (once
    // the bar is set up).
    void StorePlacement();

    // Every pinned bar among the tabs of the bar's tabbed bar records its
    // group, its place among them, whether it is shown and the tabbed bar's
    // state; a bar that is no tab records that it is none.
    void StoreTabGroup();
    CBCGPTabbedControlBar* AttachToTabWnd(CBCGPDockingControlBar* target) override;

    void OnAfterDock(CBCGPDockingControlBar* bar, const RECT* rect, int method) override;
    void OnAfterFloat() override;
    void OnTabPlaceChanged() override { SetPinupModeState(); }
    CBCGPAutoHideToolBar* SetAutoHideMode(BOOL mode, DWORD alignment, CBCGPAutoHideToolBar* currentBar = nullptr,
                                          BOOL useTimer = TRUE) override;
    BOOL OnBeforeShowControlBarMenu(CMenu& menu) override;

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    void OnDestroy() override;

private:
    std::unique_ptr<CElementWnd> m_pElementWnd;
    bool m_bCreated = false;
    static int s_iLock;
};
