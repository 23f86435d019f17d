/*
 * Registers the window messages the panes share and reports key presses to an owner window through
 * WM_NOTIFY. The message numbers are assigned at run time, so they cannot serve as case labels.
 */
#include "itempanes/ItemPaneMessages.h"

#include "platform/ui/wnd.h"
#include "platform/wintypes/messages.h"

#include <cstdint>

UINT WM_QB_POST_RESIZE = RegisterWindowMessageA("WM_QB_POST_RESIZE");
UINT WM_QB_FOLDERLINK_DOWN = RegisterWindowMessageA("WM_QB_FOLDERLINK_DOWN");
UINT WM_QB_RECREATE_FIELD = RegisterWindowMessageA("WM_QB_RECREATE_FIELD");
UINT WM_QB_NAVIGATION_COMPLETED = RegisterWindowMessageA("WM_QB_NAVIGATION_COMPLETED");
UINT WM_QB_DOCUMENT_COMPLETED = RegisterWindowMessageA("WM_QB_DOCUMENT_COMPLETED");

bool SendKeyNotification(CWnd& owner, HWND from, UINT controlId, UINT key, LPARAM keyFlags)
{
    SKeyNotify notify;
    notify.hdr.hwndFrom = from;
    notify.hdr.idFrom = controlId;
    notify.hdr.code = kKeyNotification;
    notify.key = key;
    // Keeps the upper 16 bits: 0x01500001 gives 0x0150.
    notify.flags = HIWORD(static_cast<std::uintptr_t>(keyFlags));
    // SendMessage returns only after handling, so the local structure outlives its use.
    return owner.SendMessage(WM_NOTIFY, controlId, reinterpret_cast<LPARAM>(&notify)) == 1;
}
