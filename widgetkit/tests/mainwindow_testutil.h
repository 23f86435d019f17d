// A main window for the tests of the shared boxes: of the given client size,
// the application's main window while it lives, keeping the commands it is
// sent.
#pragma once

#include "platform/ui/wnd.h"
#include "platform/wintypes/sysmetrics.h"

#include <vector>

class CMainWindow : public CWnd {
public:
    explicit CMainWindow(int clientWidth = 1200, int clientHeight = 800)
    {
        int frame = GetSystemMetrics(SM_CXDLGFRAME);
        CreateEx(0, WS_POPUP | WS_CAPTION, "Main",
                 CRect(0, 0, clientWidth + 2 * frame, clientHeight + GetSystemMetrics(SM_CYCAPTION) + 2 * frame),
                 nullptr, 0);
        SetMainWindow(GetSafeHwnd());
    }
    ~CMainWindow() override { SetMainWindow(nullptr); }

    std::vector<UINT> m_commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        m_commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};
