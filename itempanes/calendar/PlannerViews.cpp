// The program's planner views: holiday captions (Holidays.h), the week
// view's own grid, captions and keys, the day view's first row kept in the
// calendar's view data, and the boxes of the calendar's tasks with their
// alarm, done and series marks, in the day variant (duration strip, times
// at the top, a pink tint when selected) and the box variant (one line,
// times in front).
#include "itempanes/calendar/BCGCalendarView.h"
#include "itempanes/calendar/BCGPCalendarCtrl.h"
#include "itempanes/calendar/Holidays.h"

#include "corestore/kinds/CalendarTask.h"
#include "corestore/kinds/CalendarViewData.h"
#include "plaintools/ColorUtils.h"
#include "platform/gdi/region.h"
#include "platform/ui/keyboard.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

// Midnight of the same day. Views compare days through m_dt, which works only when both sides have
// lost their time of day.
COleDateTime DateOnly(const COleDateTime& t) { return COleDateTime(t.GetYear(), t.GetMonth(), t.GetDay(), 0, 0, 0); }
COleDateTime AddDays(const COleDateTime& t, int days) { return t + COleDateTimeSpan(days, 0, 0, 0); }
bool SameDate(const COleDateTime& a, const COleDateTime& b) { return DateOnly(a).m_dt == DateOnly(b).m_dt; }
COleDateTime TodayMidnight() { return DateOnly(COleDateTime::GetCurrentTime()); }

// A one-pixel horizontal or vertical line, the end not included.
void Line(CDC* pDC, int x1, int y1, int x2, int y2, COLORREF color)
{
    // The ends may come in either order. A slanted line matches neither case and draws nothing.
    if (x1 == x2)
        pDC->FillSolidRect(CRect(x1, std::min(y1, y2), x1 + 1, std::max(y1, y2)), color);
    else if (y1 == y2)
        pDC->FillSolidRect(CRect(std::min(x1, x2), y1, std::max(x1, x2), y1 + 1), color);
}

// The right and bottom of a rectangle lie just outside it, so the far edges are drawn one pixel
// in: a box from 0 to 10 has its edges at 0 and 9.
void Frame(CDC* pDC, const CRect& r, COLORREF color)
{
    if (r.IsRectEmpty())
        return;
    Line(pDC, r.left, r.top, r.right, r.top, color);
    Line(pDC, r.left, r.bottom - 1, r.right, r.bottom - 1, color);
    Line(pDC, r.left, r.top, r.left, r.bottom, color);
    Line(pDC, r.right - 1, r.top, r.right - 1, r.bottom, color);
}

// For its lifetime the DC's clip is narrowed by the region (device
// pixels); the clip before comes back after.
class CRegionClip {
public:
    CRegionClip(CDC* pDC, HRGN region) : m_pDC(pDC)
    {
        // GetClipRgn fills an existing region and does not create one, so an empty one is made
        // first.
        m_Saved.CreateRectRgn(0, 0, 0, 0);
        // The result is 1 when the DC had a clip region and 0 when it had none; the destructor
        // needs the difference.
        m_nHad = ::GetClipRgn(pDC->m_hDC, m_Saved);
        ::ExtSelectClipRgn(pDC->m_hDC, region, RGN_AND);
    }
    // Copying a null region removes the clip altogether, which is the earlier state when there was
    // none.
    ~CRegionClip() { ::ExtSelectClipRgn(m_pDC->m_hDC, m_nHad == 1 ? static_cast<HRGN>(m_Saved) : nullptr, RGN_COPY); }
    // A copy would restore the clip a second time, at the wrong moment.
    CRegionClip(const CRegionClip&) = delete;
    CRegionClip& operator=(const CRegionClip&) = delete;

private:
    CDC* m_pDC;
    CRgn m_Saved;
    int m_nHad = 0;
};

// The first holiday's name of the date, "" for none; the count.
int HolidayOf(const COleDateTime& date, std::string& first)
{
    // The names come back separated by NUL characters, and the views have room for one. On 11
    // November with the Canadian and US groups on, the count is 2 and the name is "Remembrance
    // Day", since the Canadian rules run first.
    std::string names;
    const int count = GetHolidays(CDate(date), &names);
    first = names.substr(0, names.find('\0'));
    return count;
}

// The name beside a right-aligned date text in the caption, when there is
// room for any of it.
void DrawHolidayName(CBCGPPlannerView& view, CDC* pDC, const CRect& caption, const CRect& cell, int textWidth,
                     const std::string& name, BOOL highlight)
{
    // The name gets what the date text leaves free: in a caption from 100 to 200 with a text 30
    // wide, the name may use 100 to 170.
    const CRect names(cell.left, cell.top, caption.right - textWidth, caption.bottom);
    if (names.Width() > 0)
        view.DrawCaptionText(pDC, names, name, kHolidayCaptionColor, 0, highlight);
}

// ---- The boxes --------------------------------------------------------------------------------

struct BoxInputs {
    CBCGPPlannerManagerCtrl& planner;
    CBCGPCalendarCtrl* pCalendar;
    DWORD flags;
    bool selected;
    bool allDay;     // all-day or a piece of a multi-day appointment
    bool multiDay;   // such a piece that is not all-day by its switch
    // Starts and ends at the same moment without being all-day; the day variant then draws a
    // triangle instead of a duration strip, and no finish time is shown.
    bool zero;
    bool alarmDue;
    bool blinkOn;
    // The times this box shows. For the first or last piece of a multi-day appointment one of them
    // is moved to midnight by Prepare.
    COleDateTime start, finish;
};

// Gathers what DrawBox needs and, as a side effect, renews the appointment's images, so it must
// run before the images are drawn. Alarm and done state belong to the series task, while the date
// of the occurrence picks which day of it is meant.
BoxInputs Prepare(CBCGPPlannerView& view, CBCGPAppointment* pApp, CBCGPAppointmentDrawStruct* pDS)
{
    CBCGPPlannerManagerCtrl& planner = view.GetPlanner();
    auto* pCalendar = dynamic_cast<CBCGPCalendarCtrl*>(&planner);
    CTask* pSeries = pCalendar ? pCalendar->GetOriginalTask(pApp) : dynamic_cast<CTask*>(pApp);
    const auto* pTask = dynamic_cast<const CTask*>(pApp);
    const CDate begin(pTask ? pTask->GetBegin() : pApp->GetStart());
    // Outside a calendar there is no blinking, and the constant true keeps the fill in its normal
    // colour.
    const bool blinkOn = pCalendar ? pCalendar->IsBlinkOn() != FALSE : true;
    SetTaskImages(pApp, pSeries, begin, blinkOn);
    BoxInputs in {planner, pCalendar, planner.GetDrawFlags(), planner.IsAppointmentSelected(pApp), false, false,
                  false, pSeries && pSeries->IsAlarmed(begin), blinkOn, pApp->GetStart(), pApp->GetFinish()};
    const bool oneDay = CBCGPPlannerView::IsOneDay(in.start, in.finish);
    // An appointment that crosses days is drawn like an all-day one. This and the two flags below
    // describe the whole appointment, so they are set before the times are cut to the piece.
    in.allDay = pApp->IsAllDay() || !oneDay;
    in.multiDay = in.allDay && !pApp->IsAllDay();
    in.zero = !pApp->IsAllDay() && in.start.m_dt == in.finish.m_dt;
    // From 3 May 22:00 to 5 May 09:00, the piece holding only the start becomes 3 May 22:00 to 5
    // May 00:00, and the piece holding only the finish becomes 5 May 00:00 to 09:00. A piece with
    // both ends or neither keeps the full times.
    if (!pApp->IsAllDay() && !oneDay) {
        if (pDS->m_Border == CBCGPAppointmentDrawStruct::BORDER_START)
            in.finish = DateOnly(in.finish);
        else if (pDS->m_Border == CBCGPAppointmentDrawStruct::BORDER_FINISH)
            in.start = DateOnly(in.finish);
    }
    return in;
}

std::string TimeText(const COleDateTime& t, bool b24)
{
    std::string text = GetFormattedTimeString(t, b24);
    // The cast to unsigned char is needed because tolower is undefined for negative characters.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// False at midnight exactly, which keeps a multi-day piece from showing a time for an end at
// 00:00.
bool HasTimeOfDay(const COleDateTime& t) { return t.GetHour() || t.GetMinute() || t.GetSecond(); }

// The images from the left edge: the series mark, then the appointment's
// own; false when one did not fit.
bool DrawImages(CBCGPPlannerManagerCtrl& planner, CDC* pDC, CBCGPAppointment* pApp, CRect& work, int y, DWORD flags)
{
    // Without an image list there is nothing to cut, so the result is true and the work area stays
    // as it was.
    const CSize image = planner.GetImageSize();
    if (image.cx <= 0)
        return true;
    int left = work.left + 1;
    // The series mark asks for more than one and a half image widths, over 24 pixels for a 16
    // pixel image. When it is left out for lack of room the result is still true; only the
    // appointment's own images count as cut.
    if (pApp->IsRecurrenceClone() && !(flags & BCGP_PLANNER_DRAW_APP_NO_RECURRENCE_IMAGE) &&
        (work.right - left) * 2 > image.cx * 3) {
        planner.DrawImageIcon(pDC, CPoint(left, y),
                              pApp->IsRecurrence() && pApp->GetRecurrence()->IsException(pApp->GetCloneDate())
                                  ? PLANNER_IMAGE_CHANGED_OCCURRENCE
                                  : PLANNER_IMAGE_OCCURRENCE);
        left += image.cx;
    }
    bool cut = false;
    if (!(flags & BCGP_PLANNER_DRAW_APP_NO_IMAGES))
        for (int number : pApp->GetImages()) {
            // An image is drawn only if some room remains beside it. The first that fails ends the
            // row, so the images shown are the leading ones of the list.
            if (work.right - left <= image.cx) {
                cut = true;
                break;
            }
            planner.DrawImageIcon(pDC, CPoint(left, y), number);
            left += image.cx;
        }
    // The area shrinks only when something was drawn. From 10 with two 16 pixel images, left runs
    // 11, 27, 43 and the area then begins at 44.
    if (left > work.left + 1)
        work.left = left + 1;
    return !cut;
}

// Draws one appointment in either variant. The work rectangle starts as the whole box and shrinks
// as the strip, times and images take their share, and the description gets the rest, so the order
// of the blocks is the layout from left to right. Anything left out sets tipNeeded, which goes to
// pDS at the end.
void DrawBox(CBCGPPlannerView& view, CDC* pDC, CBCGPAppointment* pApp, CBCGPAppointmentDrawStruct* pDS,
             bool dayVariant)
{
    // On this return, and on the one for a box that its insets made empty, the edit rectangles and
    // the tooltip flag in pDS are left unchanged.
    if (!pDC || !pDC->GetSafeHdc() || !pApp || !pDS || pDS->m_rect.IsRectEmpty())
        return;
    BoxInputs in = Prepare(view, pApp, pDS);
    CBCGPPlannerManagerCtrl& planner = in.planner;
    const CBCGPPlannerVisualManager& vm = CBCGPPlannerVisualManager::GetInstance();
    const bool override = (in.flags & BCGP_PLANNER_DRAW_APP_OVERRIDE_SELECTION) != 0;
    const bool timed = !in.allDay;
    const bool b24 = planner.Is24Hours() != FALSE;
    CRect rect = pDS->m_rect;

    // Colours: a due alarm flashes the fill between it and its inverse.
    COLORREF fill = pApp->GetBackgroundColor() == BCGP_PLANNER_DEFAULT_COLOR ? vm.GetDefaultAppointmentColor()
                                                                             : pApp->GetBackgroundColor();
    COLORREF fill2 = fill, frame1 = 0, frame2 = 0, text = pApp->GetForegroundColor();
    // The box variant hands the inverted colour to the visual manager, while the day variant
    // inverts after the manager has chosen. Setting fill2 as well keeps a gradient from running
    // between a normal and an inverted colour.
    if (!dayVariant && in.alarmDue && !in.blinkOn)
        fill = fill2 = InvertColor(fill);
    vm.GetAppointmentColors(in.selected, !in.allDay, in.flags, fill, fill2, frame1, frame2, text);
    if (dayVariant) {
        if (in.alarmDue && !in.blinkOn)
            fill = fill2 = InvertColor(fill);
        // Applied after the inversion, so a selected box is tinted in both phases of the blinking.
        if (in.selected)
            fill = fill2 = CBCGPDrawManager::PixelAlpha(fill, RGB(255, 0, 128), 50);
    }
    // Checked after the manager had its chance to set a colour; black is the last resort.
    if (text == BCGP_PLANNER_DEFAULT_COLOR)
        text = RGB(0, 0, 0);

    // The box: narrowed as the variant and the ends it holds ask.
    const bool holdsStart = pDS->m_Border & CBCGPAppointmentDrawStruct::BORDER_START;
    // Both ends are tested as bits, since a box may hold the start and the finish together.
    const bool holdsFinish = pDS->m_Border & CBCGPAppointmentDrawStruct::BORDER_FINISH;
    // Only a real end is inset. A piece that continues elsewhere runs to the edge of its cell on
    // that side.
    if (in.allDay) {
        const int inset = dayVariant ? 4 : 3;
        rect.left += holdsStart ? inset : 0;
        rect.right -= holdsFinish ? inset : 0;
    } else if (!dayVariant) {
        // An unselected timed box from 0 to 100 is drawn from 5 to 95; a selected one takes the
        // full width, unless the override flag fixes the inset at 3.
        const int inset = override ? 3 : in.selected ? 0 : 5;
        rect.DeflateRect(inset, 0);
    }
    // The insets can use up a narrow cell, so the size is checked again.
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;

    // The duration strip of the day variant: the exact fractions of the
    // rows the appointment covers.
    CRect strip;
    // Stays true when the strip is not computed, and then the day variant prints no time text
    // either.
    bool onGrid = true;
    if (dayVariant && timed && !(in.flags & BCGP_PLANNER_DRAW_APP_NO_DURATION)) {
        const int step = CBCGPPlannerManagerCtrl::GetTimeDeltaInMinuts(planner.GetTimeDelta());
        // Position in rows, counted from midnight. With 30 minute rows, 09:10 is 550 / 30 = 18.33
        // and 09:50 is 590 / 30 = 19.67.
        const double startSlot = (in.start.GetHour() * 60 + in.start.GetMinute()) / static_cast<double>(step);
        const bool sameDay = SameDate(in.start, in.finish);
        // A finish on another date counts as 1440 minutes, the end of the day; its own 00:00 would
        // put the end before the start.
        const double endSlot =
            (sameDay ? in.finish.GetHour() * 60 + in.finish.GetMinute() : 1440) / static_cast<double>(step);
        onGrid = startSlot == std::floor(startSlot) && endSlot == std::floor(endSlot);
        strip = CRect(rect.left, rect.top, rect.left + 6, rect.bottom);
        if (!in.zero) {
            // The box covers whole rows, here 20 - 18 = 2. The lower limit of 1 avoids a division
            // by zero when start and finish differ only by seconds.
            const double rows = std::max(1.0, std::ceil(endSlot) - std::floor(startSlot));
            const double scale = rect.Height() / rows;
            // In a box 40 pixels high a row is 20, so the strip starts 0.33 * 20, rounded to 7,
            // below the top and ends 7 above the bottom.
            strip.top = rect.top + static_cast<int>(std::lround((startSlot - std::floor(startSlot)) * scale));
            strip.bottom = rect.bottom - static_cast<int>(std::lround((std::ceil(endSlot) - endSlot) * scale));
        }
    }

    pDC->SetBkMode(TRANSPARENT);
    {
        // Rounded corners through a clip region in device pixels.
        const bool rounded = (in.flags & BCGP_PLANNER_DRAW_APP_ROUNDED_CORNERS) && ::GetMapMode(pDC->m_hDC) == MM_TEXT &&
                             pDC->GetViewportOrg() == pDC->GetWindowOrg();
        CRgn region;
        // The clip lasts to the end of this block. Shadow and fill are cut to the round corners,
        // but strip, text, frame and resize handles are drawn with the earlier clip back in place.
        std::unique_ptr<CRegionClip> clip;
        if (rounded) {
            const CPoint origin = pDC->GetViewportOrg();
            region.CreateRoundRectRgn(rect.left, rect.top, rect.right + 1, rect.bottom + 1, 5, 5);
            region.OffsetRgn(origin.x, origin.y);
            clip = std::make_unique<CRegionClip>(pDC, region);
        }
        if (view.IsDrawAppsShadow() && !in.selected && (!dayVariant || !in.allDay))
            CBCGPDrawManager(*pDC).DrawShadow(CRect(rect.left, rect.top, rect.right, rect.bottom + 1), 5, 100, 75);
        const bool solidSelected = in.selected && !override && !dayVariant;
        // A timed box of the box variant that has the default colour, no gradient and no solid
        // selection matches neither branch: it gets no fill and the day's background shows
        // through.
        if (!solidSelected && (in.flags & BCGP_PLANNER_DRAW_APP_GRADIENT_FILL))
            CBCGPDrawManager(*pDC).FillGradient(rect, fill, fill2, TRUE, 0, 0);
        else if (solidSelected || pApp->GetBackgroundColor() != BCGP_PLANNER_DEFAULT_COLOR || in.allDay || dayVariant)
            pDC->FillSolidRect(rect, fill);
    }

    CRect work = rect;
    if (!strip.IsRectEmpty()) {
        const COLORREF duration = pApp->GetDurationColor() == BCGP_PLANNER_DEFAULT_COLOR ? vm.GetDefaultDurationColor()
                                                                                         : pApp->GetDurationColor();
        // The white column has the full height of the box, and the strip over it covers only the
        // time really taken.
        CRect area(rect.left, rect.top, rect.left + 6, rect.bottom);
        pDC->FillSolidRect(area, RGB(255, 255, 255));
        if (in.zero) {
            // A zero-length appointment: a right-angled triangle at the top.
            const CPoint origin = pDC->GetViewportOrg();
            POINT triangle[3] = {{area.left, area.top}, {area.right, area.top}, {area.left, area.top + 6}};
            CRgn shape;
            shape.CreatePolygonRgn(triangle, 3, ALTERNATE);
            HBRUSH brush = ::CreateSolidBrush(duration);
            ::FillRgn(pDC->m_hDC, shape, brush);
            ::DeleteObject(brush);
            (void)origin;
        } else {
            pDC->FillSolidRect(strip, duration);
        }
        Line(pDC, area.right, rect.top, area.right, rect.bottom, frame1);
        // One pixel is kept for the dividing line: with the box at 20, the column is 20 to 25, the
        // line is at 26 and the contents start at 27.
        work.left = area.right + 1;
    }

    // The previous colour is kept to be put back at the end; in between, the time texts switch to
    // their own colour and return to this one.
    const COLORREF oldText = pDC->SetTextColor(text);
    bool tipNeeded = false;
    const int textHeight = pDC->GetTextExtent("Ag").cy;

    // Times of the box variant and of all-day pieces: in front.
    auto drawIcons = [&](CRect& r, bool finishToo) {
        const CSize icon = planner.GetClockIconSize();
        // With a 16 pixel icon the first needs 48 pixels. It takes 19, and the finish icon needs
        // 64 of what is left, so both appear from a width of 83.
        if (icon.cx <= 0 || r.Width() < 3 * icon.cx)
            return false;
        const int y = r.top + (r.Height() - icon.cy) / 2;
        planner.DrawClockIcon(pDC, CPoint(r.left + 1, y), in.start);
        r.left += icon.cx + 3;
        if (finishToo && !in.zero && view.IsDrawTimeFinish() && r.Width() >= 4 * icon.cx) {
            planner.DrawClockIcon(pDC, CPoint(r.left + 1, y), in.finish);
            r.left += icon.cx + 3;
        }
        // The times now stand in the box only as clock pictures, so the tooltip is asked for.
        tipNeeded = true;
        return true;
    };
    const bool iconsWanted =
        view.IsDrawTimeAsIcons() || (in.multiDay && !(in.flags & BCGP_PLANNER_DRAW_APP_NO_MULTIDAY_CLOCKS));
    // An appointment that is all-day by its switch shows no times. Timed boxes of the day variant
    // are left out here too, because their times follow the images further down.
    if (!pApp->IsAllDay() && (!dayVariant || in.multiDay)) {
        const std::string startText = TimeText(in.start, b24), finishText = TimeText(in.finish, b24);
        if (iconsWanted && planner.GetClockIconSize().cx > 0) {
            if (timed)
                drawIcons(work, true);
            else {
                // A multi-day piece puts the start at the left and the finish at the right, each
                // only where the piece holds that end, so the description sits between them.
                const CSize icon = planner.GetClockIconSize();
                const int y = work.top + (work.Height() - icon.cy) / 2;
                if (holdsStart && HasTimeOfDay(in.start)) {
                    planner.DrawClockIcon(pDC, CPoint(work.left + 1, y), in.start);
                    work.left += icon.cx + 3;
                }
                if (holdsFinish && HasTimeOfDay(in.finish)) {
                    planner.DrawClockIcon(pDC, CPoint(work.right - icon.cx - 1, y), in.finish);
                    work.right -= icon.cx + 3;
                }
            }
        } else if (!startText.empty()) {
            const COLORREF timeColor = vm.GetTimeTextColor(in.selected);
            if (timeColor != BCGP_PLANNER_DEFAULT_COLOR)
                pDC->SetTextColor(timeColor);
            // Each time gets a column as wide as this late time of day, not as wide as its own
            // text, so the descriptions of boxes one below another start at the same place.
            std::string reference = TimeText(COleDateTime(2005, 1, 1, 23, 59, 0), b24);
            const int column = pDC->GetTextExtent(reference.c_str()).cx;
            const int gap = pDC->GetTextExtent(" ").cx;
            if (timed) {
                // With a column of 40 and a gap of 4, the start needs a width of 88 and takes 44.
                // The finish then needs 120 of the rest, 164 in all; below that it is left to the
                // tooltip.
                if (work.Width() >= 2 * (gap + column)) {
                    CRect t(work.left, work.top, work.left + column, work.bottom);
                    pDC->DrawText(startText.c_str(), -1, &t, 0x826);
                    work.left += column + gap;
                    if (!in.zero && view.IsDrawTimeFinish() && work.Width() >= 3 * column) {
                        CRect f(work.left, work.top, work.left + column, work.bottom);
                        pDC->DrawText(finishText.c_str(), -1, &f, 0x826);
                        work.left += column + gap;
                    } else if (!in.zero) {
                        tipNeeded = true;
                    }
                } else {
                    tipNeeded = true;
                }
            } else if (work.Width() >= 3 * (gap + column)) {
                if (holdsStart && HasTimeOfDay(in.start)) {
                    CRect t(work.left + 2, work.top, work.left + 2 + column, work.bottom);
                    pDC->DrawText(startText.c_str(), -1, &t, 0x826);
                    work.left = t.right + gap;
                }
                if (holdsFinish && HasTimeOfDay(in.finish)) {
                    CRect t(work.right - 3 - column, work.top, work.right - 3, work.bottom);
                    pDC->DrawText(finishText.c_str(), -1, &t, 0x826);
                    work.right = t.left - gap;
                }
            } else {
                tipNeeded = true;
            }
            pDC->SetTextColor(text);
        }
    }

    // Edit rectangles: where the text is edited and hit.
    pDS->m_rectEditHitTest = CRect(work.left, rect.top, rect.right, rect.bottom);
    // One pixel on every side leaves the frame outside.
    pDS->m_rectEditHitTest.DeflateRect(1, 1);
    // The editor may cover the times of the box variant, but in a timed day box it starts beside
    // the duration strip.
    pDS->m_rectEdit = CRect(dayVariant && timed ? work.left : rect.left, rect.top, rect.right, rect.bottom);
    pDS->m_rectEdit.DeflateRect(1, 1);

    // Images, then the times of a timed day box, then the description.
    const CSize image = planner.GetImageSize();
    // A timed day box can be many rows high, so its images stay at the top beside the first line
    // of text; other boxes centre them.
    const int imageY = dayVariant && timed ? work.top + 1 : work.top + (work.Height() - image.cy) / 2;
    if (dayVariant && timed)
        work.left += 3;
    // DrawImages moves work.left past what it drew, so the text rectangle below must be copied
    // after this call.
    const bool imagesWhole = DrawImages(planner, pDC, pApp, work, imageY, in.flags);
    if (!imagesWhole)
        tipNeeded = true;
    CRect textRect = work;
    if (dayVariant && timed && imagesWhole) {
        if (view.IsDrawTimeAsIcons()) {
            CRect top(work.left, work.top, work.right, work.top + planner.GetClockIconSize().cy + 2);
            drawIcons(top, true);
            work.left = top.left;
        } else if (!onGrid) {
            // Only times off the row grid are written out, as in 09:10 to 09:50 with 30 minute
            // rows. For the others the position of the box in the grid already tells them.
            std::string times = TimeText(in.start, b24);
            const std::string finishText = TimeText(in.finish, b24);
            if (!finishText.empty() && !in.zero)
                times += "-" + finishText;
            const COLORREF timeColor = vm.GetTimeTextColor(in.selected);
            if (timeColor != BCGP_PLANNER_DEFAULT_COLOR)
                pDC->SetTextColor(timeColor);
            CRect t(work.left + 4, work.top + 1, work.right, work.bottom);
            pDC->DrawText(times.c_str(), -1, &t, 0x800);
            pDC->SetTextColor(text);
            const int width = pDC->GetTextExtent(times.c_str()).cx + pDC->GetTextExtent(" ").cx;
            const std::string& description = pApp->GetDescription();
            // With a work width of 120 and times 60 wide, 56 remain. A description of 50 needs 50
            // + 8 = 58 and moves down a line, provided the box is higher than two lines; otherwise
            // it stays beside the times.
            const int room = work.Width() - 4 - width;
            if (!description.empty() && pDC->GetTextExtent(description.c_str()).cx + 8 > room &&
                rect.Height() > 2 * textHeight) {
                // Too long beside the times: it goes one line down.
                textRect = CRect(pDS->m_rect.left + 4 + (strip.IsRectEmpty() ? 0 : 11) - 4, work.top + textHeight,
                                 work.right, work.bottom);
            } else {
                // The 4 added and taken away is the margin that the description's rectangle adds
                // again below.
                textRect.left = work.left + 4 + width - 4;
            }
        }
    }
    const std::string& description = pApp->GetDescription();
    // When the images were cut there is no room left for text, so the description is skipped and
    // goes to the tooltip.
    if (!description.empty() && imagesWhole) {
        const int width = pDC->GetTextExtent(description.c_str()).cx;
        if (dayVariant && timed) {
            CRect d(textRect.left + 4, textRect.top + 1, textRect.right - 1, textRect.bottom);
            if (!d.IsRectEmpty()) {
                // DT_CALCRECT overwrites the rectangle it is given and draws nothing, so the
                // measuring works on a copy and d keeps the real space.
                CRect measure = d;
                pDC->DrawText(description.c_str(), -1, &measure, 0x800 | DT_WORDBREAK | DT_CALCRECT);
                pDC->DrawText(description.c_str(), -1, &d, 0x800 | DT_WORDBREAK);
                if (measure.Height() > d.Height() || measure.Width() > d.Width())
                    tipNeeded = true;
            } else {
                tipNeeded = true;
            }
        } else {
            CRect d(textRect.left + 4, textRect.top, textRect.right - 1, textRect.bottom - 1);
            UINT format = 0x824;
            // Centred only when it fits and nothing stands in front of it; a text too wide for the
            // box keeps its beginning visible.
            if (in.allDay && width < d.Width() && pApp->GetImages().empty() && !pApp->IsRecurrenceClone())
                format |= DT_CENTER;
            if (d.Width() > 0)
                pDC->DrawText(description.c_str(), -1, &d, format);
            if (width > d.Width())
                tipNeeded = true;
        }
    } else if (!description.empty()) {
        tipNeeded = true;
    }

    // The frame, drawn last; resize handles on a selected day box.
    if (timed || !dayVariant || (in.flags & BCGP_PLANNER_DRAW_APP_ROUNDED_CORNERS) == 0) {
        // A timed box of the box variant gets a frame only when it is selected under the override
        // flag. The second frame colour marks a selection, except in the day variant without
        // override, which shows its own inside the first.
        if (in.allDay || (in.selected && override) || dayVariant)
            Frame(pDC, rect, in.selected && (override || !dayVariant) ? frame2 : frame1);
    }
    if (dayVariant && timed && in.selected && !override) {
        const COLORREF handle = pApp->GetDurationColor() == BCGP_PLANNER_DEFAULT_COLOR ? vm.GetDefaultDurationColor()
                                                                                       : pApp->GetDurationColor();
        // The handles lie outside the box, four pixels above and below, and only at an end this
        // box really holds.
        if (holdsStart)
            pDC->FillSolidRect(CRect(rect.left + 1, rect.top - 4, rect.right - 1, rect.top), handle);
        if (holdsFinish)
            pDC->FillSolidRect(CRect(rect.left + 1, rect.bottom, rect.right - 1, rect.bottom + 4), handle);
        CRect inner = rect;
        inner.DeflateRect(1, 1);
        Frame(pDC, inner, frame2);
    }
    pDC->SetTextColor(oldText);
    // Written last, since each block above may still have asked for the tooltip.
    pDS->m_bToolTipNeeded = tipNeeded;
}

}  // namespace

// Called for every drawing, so it clears the list first; otherwise the marks would pile up. An
// appointment without a task ends with no images.
void SetTaskImages(CBCGPAppointment* pApp, const CTask* pSeriesTask, const CDate& date, BOOL blinkOn)
{
    if (!pApp)
        return;
    pApp->RemoveAllImages();
    if (!pSeriesTask)
        return;
    // The due picture alternates with the plain alarm picture as the blinking changes, and DrawBox
    // inverts the fill in the phase that shows the plain one.
    if (pSeriesTask->GetAlarm())
        pApp->AddImage(blinkOn && pSeriesTask->IsAlarmed(date) ? PLANNER_IMAGE_ALARM_DUE : PLANNER_IMAGE_ALARM, true);
    // Asked for the given date, so one occurrence of a series can be done while the others are
    // open.
    if (pSeriesTask->GetIsDone(date))
        pApp->AddImage(PLANNER_IMAGE_DONE, true);
}

// ---- Day view -----------------------------------------------------------------------------------

void CBCGPPlannerViewDay2::OnDrawHeader(CDC* pDC, const CRect& rect)
{
    const int n = GetViewDuration();
    // With fewer rectangles than days the loop below would read past the end, so the base header
    // is left as it is.
    if (m_DayRects.empty() || static_cast<int>(m_DayRects.size()) < n) {
        CBCGPPlannerViewDay::OnDrawHeader(pDC, rect);
        return;
    }
    // The base chooses the caption picture that fits; the captions are ours.
    CBCGPPlannerViewDay::OnDrawHeader(pDC, rect);
    const COleDateTime today = TodayMidnight();
    COleDateTime date = GetDateStart();
    for (int i = 0; i < n; ++i) {
        // Each caption takes its width from the day's column and its height from the header.
        const CRect caption(m_DayRects[i].left, rect.top, m_DayRects[i].right, rect.bottom);
        PrepareCaption(true);
        COLORREF color = OnFillPlannerCaption(pDC, caption, date.m_dt == today.m_dt, FALSE, FALSE);
        // The fill returns the usual text colour, so the holiday colour can replace it only
        // afterwards. The day view shows no holiday name.
        if (GetHolidays(CDate(date)) > 0)
            color = kHolidayCaptionColor;
        DrawCaptionText(pDC, caption, date, color, 1, FALSE);
        date = AddDays(date, 1);
    }
}

void CBCGPPlannerViewDay2::DrawAppointmentBox(CDC* pDC, CBCGPAppointment* pApp, CBCGPAppointmentDrawStruct* pDS)
{
    DrawBox(*this, pDC, pApp, pDS, true);
}

void CBCGPPlannerViewDay2::OnDeactivate(CBCGPPlannerManagerCtrl& planner)
{
    // A planner outside a calendar view has no view data to keep it in.
    if (dynamic_cast<CBCGPCalendarCtrl*>(&planner))
        if (auto* pView = dynamic_cast<CBCGCalendarView*>(planner.GetParent()))
            if (CCalendarViewData* pData = pView->GetViewData()) {
                // The row is kept together with the time step because it means nothing without it:
                // counted from midnight, row 18 is 09:00 with 30 minute rows and 18:00 with hourly
                // ones.
                pData->m_nWindowValue1 = GetFirstViewRow();
                pData->m_nWindowValue2 = planner.GetTimeDelta();
            }
    CBCGPPlannerViewDay::OnDeactivate(planner);
}

// The counterpart of OnDeactivate: takes the row and time step kept there and ignores the row when
// the planner's step has changed since.
void CBCGPPlannerViewDay2::RestoreFirstRow(int row, int timeStep)
{
    // The layout is brought up to date before the row is set, and again after it so that the
    // rectangles follow the new row.
    AdjustLayout(FALSE);
    if (m_Planner.GetTimeDelta() == timeStep) {
        SetFirstViewRow(row);
        AdjustLayout(TRUE);
    }
}

void CBCGPPlannerViewWorkWeek2::DrawAppointmentBox(CDC* pDC, CBCGPAppointment* pApp, CBCGPAppointmentDrawStruct* pDS)
{
    DrawBox(*this, pDC, pApp, pDS, false);
}

// ---- Week view ----------------------------------------------------------------------------------

COleDateTime CBCGPPlannerViewWeek2::CalculateDateStart(const COleDateTime& date) const
{
    // The planner counts the first day from 0 and GetFirstWeekDay from 1, hence the added 1.
    return GetFirstWeekDay(date, m_Planner.GetFirstDayOfWeek() + 1);
}

void CBCGPPlannerViewWeek2::OnDrawClient(CDC* pDC, const CRect& rect)
{
    const int n = GetViewDuration();
    // Until the layout has made exactly one rectangle per day nothing is drawn; the loop and the
    // grid lines index the rectangles by day.
    if (static_cast<int>(m_DayRects.size()) != n)
        return;
    const COLORREF grid = CBCGPPlannerVisualManager::GetInstance().GetGridLineColor();
    COleDateTime date = GetDateStart();
    const COleDateTime today = TodayMidnight();
    for (int i = 0; i < n; ++i) {
        const CRect& r = m_DayRects[i];
        const bool isToday = date.m_dt == today.m_dt;
        const bool selected = IsDateInSelection(date) != FALSE;
        PrepareDayBackground(isToday, selected);
        OnFillPlanner(pDC, r, TRUE);
        CRect caption = r;
        // In a very low cell the caption ends with the cell and does not run into the one below.
        caption.bottom = std::min(r.bottom, r.top + m_nCaptionHeight);
        PrepareCaption(false);
        COLORREF color = OnFillPlannerCaption(pDC, caption, isToday, selected, FALSE);
        std::string name;
        const int count = HolidayOf(date, name);
        if (count > 0)
            color = kHolidayCaptionColor;
        DrawCaptionText(pDC, caption, date, color, 2, isToday && selected);
        if (count > 0) {
            // Measured with the same format the caption was drawn in, so that the holiday name
            // ends where the date begins.
            const int width = pDC->GetTextExtent(FormatPlannerDate(date, GetCaptionFormat()).c_str()).cx;
            DrawHolidayName(*this, pDC, caption, caption, width, name, isToday && selected);
        }
        date = AddDays(date, 1);
    }
    // The grid after the cells: the platform's cells touch, and a fill
    // would cover lines drawn before it.
    Line(pDC, m_DayRects[0].right, rect.top, m_DayRects[0].right, rect.bottom, grid);
    // Each line lies one pixel above a day that does not stand in the top row.
    for (int i = 1; i < 7 && i < n; ++i)
        if (m_DayRects[i].top != m_rectApps.top)
            Line(pDC, m_DayRects[i].left, m_DayRects[i].top - 1, m_DayRects[i].right, m_DayRects[i].top - 1, grid);
}

void CBCGPPlannerViewWeek2::DrawAppointmentBox(CDC* pDC, CBCGPAppointment* pApp, CBCGPAppointmentDrawStruct* pDS)
{
    DrawBox(*this, pDC, pApp, pDS, false);
}

BOOL CBCGPPlannerViewWeek2::OnKeyDown(UINT key, UINT, UINT)
{
    // While the mouse is captured or a text is being edited, any key only cancels that and is used
    // up; the selection does not move.
    if (IsCaptureOrEdit()) {
        m_Planner.SendMessage(WM_CANCELMODE);
        return TRUE;
    }
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const int firstDay = m_Planner.GetFirstDayOfWeek() + 1;
    const COleDateTime selStart = DateOnly(GetSelectionStart());
    const COleDateTime selEnd = DateOnly(GetSelectionEnd());
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
        OnVScroll(key == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN, 0, nullptr);
        // The start is read after the paging, and a selection of several days shrinks to that one.
        SetSelection(DateOnly(GetSelectionStart()), DateOnly(GetSelectionStart()), TRUE);
        return TRUE;
    case VK_HOME:
    case VK_END: {
        // In a week from Monday the 5th with the 7th to 8th selected, Home gives the 5th and End
        // the 11th; with Shift they give the 5th to 7th and the 8th to 11th.
        COleDateTime day = GetFirstWeekDay(selStart, firstDay);
        if (key == VK_END)
            day = AddDays(day, 6);
        if (!shift)
            SetSelection(day, day, TRUE);
        else if (key == VK_HOME)
            SetSelection(day, selStart, TRUE);
        else
            SetSelection(selEnd, day, TRUE);
        return TRUE;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
        break;
    default:
        // Nothing has been changed yet, so an unknown key is reported as not handled.
        return FALSE;
    }
    const COleDateTime first = GetDateStart();
    const COleDateTime lastShown = AddDays(first, 6);
    COleDateTime cur = DateOnly(GetSelectionLast());
    if (key == VK_UP)
        cur = AddDays(cur, -1);
    else if (key == VK_DOWN)
        cur = AddDays(cur, 1);
    else {
        // The days stand in two columns of three, the seventh sharing a place with the sixth. Left
        // from the seventh day therefore counts from the sixth and lands on the third.
        if (cur.m_dt == lastShown.m_dt)
            cur = AddDays(cur, -1);
        cur = AddDays(cur, key == VK_LEFT ? -3 : 3);
        // Leaving the week crosses the shared place, which takes one more day. Left from the first
        // day goes 4 back to the fourth day of the week before; right from the fifth goes 4 on to
        // the second day of the next.
        if (cur < first)
            cur = AddDays(cur, -1);
        else if (lastShown < cur)
            cur = AddDays(cur, 1);
    }
    bool scrolled = false;
    // The view scrolls before the new day is selected, so that the selection falls in the week
    // shown.
    if (cur < first) {
        OnVScroll(SB_LINEUP, 0, nullptr);
        scrolled = true;
    } else if (!(cur < AddDays(first, GetViewDuration()))) {
        OnVScroll(SB_LINEDOWN, 0, nullptr);
        scrolled = true;
    }
    // Shift extends from the anchor only within the week shown; a step that scrolled selects the
    // single new day.
    if (shift && !scrolled)
        SetSelection(DateOnly(GetSelectionAnchor()), cur, TRUE);
    else
        SetSelection(cur, cur, TRUE);
    return TRUE;
}

// ---- Month view ---------------------------------------------------------------------------------

void CBCGPPlannerViewMonth2::OnDrawClient(CDC* pDC, const CRect& rect)
{
    const int weeks = GetViewDuration() / 7;
    const int rects = static_cast<int>(m_DayRects.size());
    COleDateTime date = GetDateStart();
    const COleDateTime today = TodayMidnight();
    const COLORREF grid = CBCGPPlannerVisualManager::GetInstance().GetGridLineColor();
    // Index in the week of the upper of two stacked weekend days, found by two neighbours sharing
    // a right edge. In a week from Monday the match is at 6, so this becomes 5.
    int pair = 0;
    for (int i = 1; i < 7 && i < rects; ++i)
        if (m_DayRects[i].right == m_DayRects[i - 1].right) {
            pair = i - 1;
            break;
        }
    // The date advances in the loop header, so a cell skipped by continue still moves it on and
    // the later cells keep their dates.
    for (int w = 0; w < weeks; ++w)
        for (int d = 0; d < 7; ++d, date = AddDays(date, 1)) {
            if (7 * w + d >= rects)
                break;
            const CRect& r = m_DayRects[7 * w + d];
            const bool isToday = date.m_dt == today.m_dt;
            const bool selected = IsDateInSelection(date) != FALSE;
            if (m_nCaptionHeight > r.Height() + 2)
                continue;
            PrepareDayBackground(isToday, selected);
            // Odd and even months get different backgrounds. December and January differ too, as
            // 12 is even and 1 is odd.
            OnFillPlanner(pDC, r, date.GetMonth() % 2);
            CRect caption = r;
            caption.bottom = r.top + m_nCaptionHeight + 1;
            const bool newYear = date.GetMonth() == 1 && date.GetDay() == 1;
            // The month is named in the first cell shown and on the first of a month, elsewhere
            // the day number is enough.
            std::string picture = (w == 0 && d == 0) || date.GetDay() == 1 ? "d MMMM" : "d";
            if (newYear)
                picture += " yyyy";
            std::string text = FormatPlannerDate(date, picture);
            // A text too wide for the cell gets the short month, so "1 January 2025" becomes "1
            // Jan 25". A plain day number has no shorter form.
            if (caption.Width() - 4 < pDC->GetTextExtent(text.c_str()).cx && picture != "d") {
                picture = newYear ? "d MMM yy" : "d MMM";
                text = FormatPlannerDate(date, picture);
            }
            if (isToday)
                caption.bottom -= 1;
            PrepareCaption(false);
            COLORREF color = OnFillPlannerCaption(pDC, caption, isToday, selected, TRUE);
            std::string name;
            const int count = HolidayOf(date, name);
            if (count > 0)
                color = kHolidayCaptionColor;
            DrawCaptionText(pDC, caption, text, color, 2, isToday && selected);
            if (count > 0)
                DrawHolidayName(*this, pDC, caption, r, pDC->GetTextExtent(text.c_str()).cx, name, isToday && selected);
        }
    // The grid after the cells, which touch here: along the bottom edges
    // (their last pixel row), between the columns and between the stacked
    // weekend days.
    for (int i = 1; i < 7 && i < rects; ++i)
        Line(pDC, m_DayRects[i].left - 1, rect.top, m_DayRects[i].left - 1, rect.bottom, grid);
    // Only weeks with all seven rectangles get a bottom line, since it is taken from the seventh
    // day.
    for (int w = 0; w < weeks && 7 * w + 6 < rects; ++w) {
        const CRect& last = m_DayRects[7 * w + 6];
        Line(pDC, rect.left, last.bottom - 1, rect.right, last.bottom - 1, grid);
        // The line between the stacked days runs under the upper one; pair is used only here,
        // where the weekend is compressed.
        if (IsCompressWeekend() && 7 * w + pair < rects) {
            const CRect& sat = m_DayRects[7 * w + pair];
            Line(pDC, sat.left, sat.bottom - 1, sat.right, sat.bottom - 1, grid);
        }
    }
}

void CBCGPPlannerViewMonth2::DrawAppointmentBox(CDC* pDC, CBCGPAppointment* pApp, CBCGPAppointmentDrawStruct* pDS)
{
    DrawBox(*this, pDC, pApp, pDS, false);
}
