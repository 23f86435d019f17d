// The notifications every common control (the list, the tree) tells its
// parent through WM_NOTIFY.
#pragma once

#include "platform/wintypes/wintypes.h"

// A click and a double click on the control.
constexpr UINT NM_CLICK = static_cast<UINT>(-2);
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
// Return pressed in the control; the control took or lost the focus.
constexpr UINT NM_RETURN = static_cast<UINT>(-4);
constexpr UINT NM_SETFOCUS = static_cast<UINT>(-7);
constexpr UINT NM_KILLFOCUS = static_cast<UINT>(-8);
