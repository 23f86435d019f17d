// The registered window messages of the item windows themselves, registered
// when the library loads. Read them on any thread after that.
#pragma once

#include "platform/wintypes/messages.h"
#include "platform/wintypes/wintypes.h"

// A window posts it to itself after creation to lay out its child windows.
extern UINT WM_QB_POST_RESIZE;
// To a folder-link window: make the item of a folder current; lParam is a
// copy of the folder's path made with strdup, which the receiver frees.
extern UINT WM_QB_FOLDERLINK_DOWN;
// A field window to its form window: build me again; lParam is the field
// window's dialog id.
extern UINT WM_QB_RECREATE_FIELD;
// A browser control host to its parent: the document's navigation, or the
// document itself, is complete (wParam, lParam 0).
extern UINT WM_QB_NAVIGATION_COMPLETED;
extern UINT WM_QB_DOCUMENT_COMPLETED;

// A body editor to its owner for every key going down (WM_NOTIFY with this
// code): the virtual key and the key message's flags (lParam's high word).
// An owner that answers 1 has taken the key.
constexpr UINT kKeyNotification = 42801;
struct SKeyNotify {
    NMHDR hdr;
    UINT key = 0;
    UINT flags = 0;
};
class CWnd;
// Sends the notification from the control to its owner; true when the
// owner took the key.
bool SendKeyNotification(CWnd& owner, HWND from, UINT controlId, UINT key, LPARAM keyFlags);
