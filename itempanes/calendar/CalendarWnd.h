// The calendar window's side that the calendar view needs now: the one
// calendar options object that the host hands to all calendar windows.
// The window itself (frame, bars, dialogs) comes with the calendar window.
// User-interface thread only.
#pragma once

class CCalendarOptions;

// The host's options for every calendar window; not owned (null: none).
void SetCalendarOptions(CCalendarOptions* pOptions);
CCalendarOptions* GetCalendarOptions();
