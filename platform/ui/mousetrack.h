// Telling a window when the pointer rests on it or leaves it, and when the
// user moves it: Windows asks for the first two per window (TrackMouseEvent)
// and sends WM_MOVING while a window is dragged by its caption. The
// realiser, which sees the pointer and the window system, sends them.
#pragma once

#include "platform/wintypes/messages.h"

constexpr UINT WM_MOVING = 0x0216;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_MOUSELEAVE = 0x02A3;

constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_QUERY = 0x40000000;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;

struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
using LPTRACKMOUSEEVENT = TRACKMOUSEEVENT*;

// Asks for WM_MOUSEHOVER (once, after the pointer has rested dwHoverTime ms)
// and WM_MOUSELEAVE (once; it ends both) for the window; TME_CANCEL takes
// the flags back, TME_QUERY fills the structure with what is asked.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track);

namespace ui {

// What the window has asked for, for the realiser: TME_HOVER, TME_LEAVE.
DWORD GetMouseTracking(HWND window, DWORD* hoverMs = nullptr);
// The realiser has sent the messages of the flags: they are no longer asked.
void EndMouseTracking(HWND window, DWORD flags);

}  // namespace ui
