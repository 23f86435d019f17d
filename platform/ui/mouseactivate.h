// A press of a mouse button in a window that does not hold the keyboard
// focus: the window, and before it its parents, are asked with
// WM_MOUSEACTIVATE (platform/wintypes/activatemessages.h) whether the press
// is to be delivered. Window faces ask before they deliver such a press.
#pragma once

#include "platform/wintypes/wintypes.h"

namespace ui {

// True when the window's answer eats the press (it only moved the focus);
// buttonMessage is the button-down message the press would give.
bool IsPressEatenByMouseActivate(HWND window, UINT buttonMessage);

}  // namespace ui
