// The docking bar, mini frame and tabbed bar of the item windows that sit
// outside the pane (pinned): a pinned bar stays out while the user works
// in it, even behind a menu or an in-place tip of one of its lists, and a
// tab that holds a pinned item window does not offer "Hide" (a hidden
// pinned bar could not be shown again; closing it is what ends it).
// User-interface thread only.
#pragma once

#include "platform/ui/dockbars.h"

class CQBXDockBar : public CBCGPDockingControlBar {
    QBX_DECLARE_DYNCREATE(CQBXDockBar)
public:
    // Stays out (FALSE) while the bar is active or not auto-hidden, a
    // toolkit menu is open, the bar's tip shows, or the pointer is over the
    // bar, its slider, a window inside either or an in-place tip, within
    // the bar and slider's rectangle, or on the bar's button; else slides
    // in (TRUE).
    BOOL CheckAutoHideCondition() override;
    // Whether the bar holds a pinned item window (the pin-up bar's answer).
    virtual bool IsPinupWindow() const { return false; }

protected:
    // The toolkit's creation; then the tabbed bars it makes are ours.
    int OnCreate(LPCREATESTRUCT create) override;
};

class CQBXMiniFrame : public CBCGPMiniFrameWnd {
    QBX_DECLARE_DYNCREATE(CQBXMiniFrame)
};

class CQBXTabbedControlBar : public CBCGPTabbedControlBar {
    QBX_DECLARE_DYNCREATE(CQBXTabbedControlBar)
public:
    CQBXTabbedControlBar() : CBCGPTabbedControlBar(FALSE) {}
    // The menu of a tab that holds a pinned item window loses "Hide";
    // always shown.
    BOOL OnBeforeShowControlBarMenu(CMenu& menu) override;

    // Moved, the bar tells the tab shown, so that its tabs can record
    // where they are.
    void OnAfterDock(CBCGPDockingControlBar* bar, const RECT* rect, int method) override;
    void OnAfterFloat() override;
    CBCGPAutoHideToolBar* SetAutoHideMode(BOOL mode, DWORD alignment, CBCGPAutoHideToolBar* currentBar = nullptr,
                                          BOOL useTimer = TRUE) override;

private:
    void TellShownTab();
};
