// The message a window gets when a mouse button is pressed in it (or in a
// window inside it) while the keyboard focus is elsewhere, with the answers
// the platform gives it. Apart from messages.h so that only the code that
// sends or answers it depends on it.
#pragma once

#include "platform/wintypes/wintypes.h"

// wParam the top-level window, lParam the hit-test code (low word) and the
// button's message (high word). A child asks its parent first; the first
// non-zero answer holds.
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr LRESULT MA_ACTIVATE = 1;
// The press is not delivered: it only moved the focus.
constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr LRESULT MA_NOACTIVATEANDEAT = 4;
