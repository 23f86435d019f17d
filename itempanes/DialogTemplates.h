// What the item windows' dialog templates share: a modal frame with a
// caption in the shell dialog font, registered under the library's module.
#pragma once

#include "platform/ui/resources.h"
#include "platform/ui/wnd.h"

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

}  // namespace itempanes
