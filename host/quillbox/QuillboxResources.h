// The desktop program's resources: the main frame's menu, accelerators and
// tool bar (resource IDR_MAINFRAME), the texts of its commands (the status
// bar's prompt, then a line feed and the tool tip) and the pictures of its
// tool bar buttons, registered with the executable's module.
#pragma once

#include "platform/wintypes/wintypes.h"

namespace quillbox {

constexpr UINT IDR_MAINFRAME = 128;

// Registers everything above; safe to call more than once.
void RegisterResources();

}  // namespace quillbox
