/*
 * Keeps one entry per window with the tracking flags it asked for and its hover time; nothing here
 * sends a message or runs a timer. TrackMouseEvent adds, cancels or reports a request,
 * GetMouseTracking reads the entry, and EndMouseTracking clears flags and drops the entry once
 * none is left.
 */
#include "platform/ui/mousetrack.h"

#include "platform/wintypes/messages.h"

#include <map>

namespace {

struct STracking {
    DWORD flags = 0;
    DWORD hoverMs = 0;
};

// User-interface thread only, as the windows are.
std::map<HWND, STracking>& Tracked()
{
    static std::map<HWND, STracking> tracked;
    return tracked;
}

// Windows' own default (SPI_GETMOUSEHOVERTIME).
constexpr DWORD kDefaultHoverMs = 400;

}  // namespace

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track)
{
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT))
        return FALSE;
    auto& tracked = Tracked();
    // Answered before the IsWindow test, so a query succeeds for any handle, with zeros when there
    // is no entry.
    if (track->dwFlags & TME_QUERY) {
        const auto found = tracked.find(track->hwndTrack);
        track->dwFlags = found == tracked.end() ? 0 : found->second.flags;
        track->dwHoverTime = found == tracked.end() ? 0 : found->second.hoverMs;
        return TRUE;
    }
    if (!IsWindow(track->hwndTrack))
        return FALSE;
    const DWORD asked = track->dwFlags & (TME_HOVER | TME_LEAVE);
    if (track->dwFlags & TME_CANCEL) {
        ui::EndMouseTracking(track->hwndTrack, asked);
        return TRUE;
    }
    STracking& entry = tracked[track->hwndTrack];
    // Requests add up: a hover request after a leave request keeps both. The hover time changes
    // only when hover is asked for.
    entry.flags |= asked;
    if (asked & TME_HOVER)
        entry.hoverMs = track->dwHoverTime == HOVER_DEFAULT ? kDefaultHoverMs : track->dwHoverTime;
    return TRUE;
}

namespace ui {

DWORD GetMouseTracking(HWND window, DWORD* hoverMs)
{
    const auto& tracked = Tracked();
    const auto found = tracked.find(window);
    if (found == tracked.end())
        return 0;
    if (hoverMs)
        *hoverMs = found->second.hoverMs;
    return found->second.flags;
}

void EndMouseTracking(HWND window, DWORD flags)
{
    auto& tracked = Tracked();
    const auto found = tracked.find(window);
    if (found == tracked.end())
        return;
    found->second.flags &= ~flags;
    if (found->second.flags == 0)
        tracked.erase(found);
}

}  // namespace ui
