/*
 * Sends synchronously, so the caller's record stays valid until the host answers; a missing or
 * destroyed window gives 0.
 */
#include "corestore/texts/RTFRequest.h"

#include "corestore/events/QBXMessages.h"
#include "platform/wintypes/messages.h"
#include "textbridge/RtfOfscreenEditor.h"

LRESULT SendRTFRequest(CRTFRequest& request)
{
    HWND host = GetThreadMainWindow();
    if (!host || !IsWindow(host))
        return 0;
    return SendMessage(host, WM_QBX_RTF_REQUEST, reinterpret_cast<WPARAM>(&request), 0);
}
