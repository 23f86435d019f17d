/*
 * Paints the client area in the menu colour on two paths, the erase message and PaintClient, which
 * share FillClient, and turns the open command into a shell open on the item.
 */
#include "itempanes/FileLinkWnd.h"

#include "corestore/kinds/FileLinkNode.h"
#include "itempanes/PaneDrawing.h"
#include "platform/gdi/gdi.h"

void CFileLinkWnd::FillClient(HDC dc)
{
    RECT client;
    GetClientRect(&client);
    itempanes::FillSolid(dc, client.left, client.top, client.right, client.bottom, GetSysColor(COLOR_MENU));
}

LRESULT CFileLinkWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // For this message wParam is the device context, and TRUE reports the background as erased.
    if (message == WM_ERASEBKGND) {
        FillClient(reinterpret_cast<HDC>(wParam));
        return TRUE;
    }
    return CElementWnd::WindowProc(message, wParam, lParam);
}

// The desktop's windows are not erased before they paint: the paint does
// what the erase would.
void CFileLinkWnd::PaintClient(CDC* dc)
{
    if (dc)
        FillClient(dc->GetSafeHdc());
}

BOOL CFileLinkWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A zero lParam marks a menu or accelerator command; a control's notification carries its
    // window handle there and goes to the base. The command counts as handled even when the node
    // is no file link.
    if (LOWORD(wParam) == ID_FILE_OPEN_LINKED && lParam == 0) {
        if (auto* link = dynamic_cast<CFileLinkNode*>(GetNode()))
            link->ExecuteShellOpen();
        return TRUE;
    }
    return CElementWnd::OnCommand(wParam, lParam);
}
