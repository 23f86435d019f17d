// The messages an edit control answers beside the window's own: the
// clipboard's, the selection's and one step of undo, with the numbers the
// platform gives them. Apart from messages.h so that only the code that
// sends or answers them depends on them.
#pragma once

#include "platform/wintypes/wintypes.h"

// wParam start, lParam end (characters); start -1 takes the selection
// away, end -1 selects to the end.
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_SCROLLCARET = 0x00B7;
// wParam non-zero: the change may be undone; lParam the text (const char*).
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_CANUNDO = 0x00C6;
// wParam a character: where it stands in the client area, MAKELONG(x, y)
// (the text's end for a character past it).
constexpr UINT EM_POSFROMCHAR = 0x00D6;
// lParam MAKELPARAM(x, y) of the client area: the nearest character
// boundary in the low word, its line in the high word.
constexpr UINT EM_CHARFROMPOS = 0x00D7;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
// Sent by an edit control to its parent before it shows its text: wParam
// a DC whose text and background colours the parent sets, lParam the
// control; the answer is the brush of the background (0: the defaults).
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
