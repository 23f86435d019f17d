// What the item windows' dialog templates share: a modal frame with a
// caption in the shell dialog font, registered under the library's module.
#pragma once

#include "platform/ui/resources.h"
#include "platform/ui/wnd.h"

#include <mutex>
#include <set>

namespace itempanes {

inline DialogTemplate ModalTemplate(int cx, int cy, const char* caption)
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.cx = cx;
    dialog.cy = cy;
    dialog.caption = caption;
    dialog.fontFace = "MS Shell Dlg";
    return dialog;
}

inline void RegisterTemplate(UINT id, const DialogTemplate& dialog)
{
    RegisterDialogTemplate(RegisterModule("itempanes"), MAKEINTRESOURCE(id), dialog);
}

// The template the function makes, registered once per process.
inline void RegisterTemplateOnce(UINT id, DialogTemplate (*make)())
{
    static std::mutex mutex;
    static std::set<UINT> registered;
    std::lock_guard<std::mutex> lock(mutex);
    if (registered.insert(id).second)
        RegisterTemplate(id, make());
}

}  // namespace itempanes
