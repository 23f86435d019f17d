#include "itempanes/ItemPaneMessages.h"

#include "platform/wintypes/messages.h"

UINT WM_QB_POST_RESIZE = RegisterWindowMessageA("WM_QB_POST_RESIZE");
UINT WM_QB_FOLDERLINK_DOWN = RegisterWindowMessageA("WM_QB_FOLDERLINK_DOWN");
UINT WM_QB_RECREATE_FIELD = RegisterWindowMessageA("WM_QB_RECREATE_FIELD");
UINT WM_QB_NAVIGATION_COMPLETED = RegisterWindowMessageA("WM_QB_NAVIGATION_COMPLETED");
UINT WM_QB_DOCUMENT_COMPLETED = RegisterWindowMessageA("WM_QB_DOCUMENT_COMPLETED");
