// Internal to platform/plannerui: the small drawing steps the views share
// (a line, a frame, a clip that is restored) and the dates they count in.
#pragma once

#include "platform/gdi/afxgdi.h"
#include "platform/planner/planner.h"

#include <vector>

namespace plannerui {

// Midnight of the date; the date moved by whole days keeping its time.
COleDateTime DateOnly(const COleDateTime& t);
COleDateTime AddDays(const COleDateTime& t, int days);
int DaysBetween(const COleDateTime& a, const COleDateTime& b);
int MinutesOfDay(const COleDateTime& t);
// The last day an appointment covers (a finish at midnight ends the day
// before).
COleDateTime LastDay(const CBCGPAppointment& app);
// Not all-day and within one day.
bool IsTimedOneDay(const CBCGPAppointment& app);

// A one-pixel line from (x1, y1) up to, not including, (x2, y2).
void DrawLine(CDC* pDC, int x1, int y1, int x2, int y2, COLORREF color);
// A one-pixel frame just inside the rectangle.
void DrawFrame(CDC* pDC, const CRect& rect, COLORREF color);

// For its lifetime, the DC's clip box is the clip that every scope below
// narrows (the paint's or the page's); scopes nest.
class CBaseClip {
public:
    explicit CBaseClip(CDC* pDC);
    ~CBaseClip();
    CBaseClip(const CBaseClip&) = delete;
    CBaseClip& operator=(const CBaseClip&) = delete;

private:
    std::vector<RECT> m_saved;
};

// Narrows the clip of the scope around it (or the base) to the rectangle
// for its lifetime; that clip comes back after.
class CClipScope {
public:
    CClipScope(CDC* pDC, const CRect& rect);
    ~CClipScope();
    CClipScope(const CClipScope&) = delete;
    CClipScope& operator=(const CClipScope&) = delete;

private:
    CDC* m_pDC;
};

}  // namespace plannerui
