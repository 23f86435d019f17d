// The registered window messages of the item windows themselves, registered
// when the library loads. Read them on any thread after that.
#pragma once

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
