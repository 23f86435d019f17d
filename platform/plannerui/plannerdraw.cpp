// The planner's colours, fills, clock icons and the box drawing of an
// appointment that the views use unless a deriving view draws its own.
#include "platform/plannerui/plannerctrl.h"
#include "platform/plannerui/plannerdraw_p.h"

#include "platform/gdi/region.h"

#include <algorithm>
#include <vector>
#include <cmath>

using namespace plannerui;

namespace plannerui {

namespace {
// The clip a drawing started with (logical) and the narrower ones of the
// scopes open now, innermost last.
thread_local std::vector<RECT> t_clips;

// Clears the DC's clip before intersecting because IntersectClipRect can only narrow; without the
// reset, leaving a scope could not widen the clip back to the outer one. The reset also drops any
// region selected into the DC in between.
void ApplyClip(CDC* pDC)
{
    ::SelectClipRgn(pDC->m_hDC, nullptr);
    // With nothing on the stack the DC is left without a clip.
    if (!t_clips.empty())
        pDC->IntersectClipRect(t_clips.back().left, t_clips.back().top, t_clips.back().right, t_clips.back().bottom);
}
}  // namespace

// Sets the current stack aside, so a drawing started in the middle of another one counts its
// scopes from its own base. Needed before the first CClipScope if the clip the DC came with is to
// be respected and to return afterwards.
CBaseClip::CBaseClip(CDC* pDC) : m_saved(std::move(t_clips))
{
    // A moved-from vector is valid but its contents are unspecified, so it is emptied explicitly.
    t_clips.clear();
    RECT base{};
    ::GetClipBox(pDC->m_hDC, &base);
    // GetClipBox gives the bounding rectangle in logical units, the same units IntersectClipRect
    // takes later.
    t_clips.push_back(base);
}

// Puts the outer stack back but leaves the DC's own clip as it is.
CBaseClip::~CBaseClip() { t_clips = std::move(m_saved); }

// Pushes the overlap of the rectangle with the innermost clip, so a nested scope can never paint
// outside the one around it. With an empty stack the rectangle is taken as it stands.
CClipScope::CClipScope(CDC* pDC, const CRect& rect) : m_pDC(pDC)
{
    RECT r = rect;
    if (!t_clips.empty()) {
        const RECT& top = t_clips.back();
        r = RECT{std::max(r.left, top.left), std::max(r.top, top.top), std::min(r.right, top.right),
                 std::min(r.bottom, top.bottom)};
        // Rectangles that don't meet give an inverted result: 0 to 100 against 150 to 200 yields
        // left 150, right 100. Pulling right back to 150 makes it an empty clip, in which nothing
        // is painted.
        if (r.right < r.left)
            r.right = r.left;
        if (r.bottom < r.top)
            r.bottom = r.top;
    }
    t_clips.push_back(r);
    // Comes after the push because ApplyClip reads the last entry of the stack.
    ApplyClip(pDC);
}

// Pops whatever entry is last, so scopes must end in the reverse order of their start, and the DC
// must outlive them.
CClipScope::~CClipScope()
{
    if (!t_clips.empty())
        t_clips.pop_back();
    ApplyClip(m_pDC);
}

// Fills a rectangle one pixel thick instead of using a pen. The ends may come in either order, and
// the larger coordinate is the one left out: 10 to 20 and 20 to 10 both cover 10 to 19. A slanted
// line draws nothing.
void DrawLine(CDC* pDC, int x1, int y1, int x2, int y2, COLORREF color)
{
    if (x1 == x2)
        pDC->FillSolidRect(CRect(x1, std::min(y1, y2), x1 + 1, std::max(y1, y2)), color);
    else if (y1 == y2)
        pDC->FillSolidRect(CRect(std::min(x1, x2), y1, std::max(x1, x2), y1 + 1), color);
}

void DrawFrame(CDC* pDC, const CRect& r, COLORREF color)
{
    if (r.IsRectEmpty())
        return;
    // Right and bottom lie just outside the rectangle, hence the - 1 for those two sides.
    DrawLine(pDC, r.left, r.top, r.right, r.top, color);
    DrawLine(pDC, r.left, r.bottom - 1, r.right, r.bottom - 1, color);
    DrawLine(pDC, r.left, r.top, r.left, r.bottom, color);
    DrawLine(pDC, r.right - 1, r.top, r.right - 1, r.bottom, color);
}

}  // namespace plannerui

// ---- Visual manager --------------------------------------------------------------------

namespace {
// Not owned; null selects the built-in manager.
CBCGPPlannerVisualManager* g_pVisualManager = nullptr;

COLORREF Default(COLORREF color, COLORREF fallback) { return color == BCGP_PLANNER_DEFAULT_COLOR ? fallback : color; }
}  // namespace

// The built-in manager is made on first use. The installed one is looked up on every call, so a
// change shows at the next drawing.
CBCGPPlannerVisualManager& CBCGPPlannerVisualManager::GetInstance()
{
    static CBCGPPlannerVisualManager s_own;
    return g_pVisualManager ? *g_pVisualManager : s_own;
}

// Keeps only the pointer: the manager must stay alive until another one or null is set.
void CBCGPPlannerVisualManager::SetInstance(CBCGPPlannerVisualManager* manager) { g_pVisualManager = manager; }

COLORREF CBCGPPlannerVisualManager::GetPlannerBackColor(COLORREF configured) const
{
    return Default(configured, RGB(255, 255, 255));
}

// Selection wins outright. Otherwise the grey mix for non-working time comes first and today's
// tint goes on top of it, so a non-working today carries both.
COLORREF CBCGPPlannerVisualManager::GetDayBackColor(COLORREF back, bool working, bool today, bool selected) const
{
    if (selected)
        return GetSelectionColor();
    COLORREF color = working ? back : CBCGPDrawManager::PixelAlpha(back, RGB(128, 128, 128), 15);
    if (today)
        color = CBCGPDrawManager::PixelAlpha(color, RGB(255, 200, 0), 15);
    return color;
}

COLORREF CBCGPPlannerVisualManager::GetCaptionBackColor(bool today, bool selected) const
{
    // Tested first, so a caption that is both today and selected shows today's colour.
    if (today)
        return RGB(255, 213, 140);
    return selected ? RGB(210, 222, 240) : RGB(231, 231, 231);
}

COLORREF CBCGPPlannerVisualManager::GetCaptionTextColor(bool, bool) const { return RGB(0, 0, 0); }

// fill, fill2 and text are read as the configured colours and overwritten with the resolved ones;
// the two frame colours are output only.
void CBCGPPlannerVisualManager::GetAppointmentColors(bool selected, bool, DWORD, COLORREF& fill, COLORREF& fill2,
                                                     COLORREF& frame1, COLORREF& frame2, COLORREF& text) const
{
    fill = Default(fill, GetDefaultAppointmentColor());
    // Uses fill after it was resolved, so the order of these two lines matters.
    fill2 = Default(fill2, fill);
    // Equal fills would make a flat gradient, so the second end is darkened. DrawBoxAppointment
    // passes the same background for both and therefore gets this mix.
    if (fill2 == fill)
        fill2 = CBCGPDrawManager::PixelAlpha(fill, RGB(0, 0, 0), 12);
    frame1 = RGB(96, 96, 96);
    frame2 = selected ? RGB(0, 0, 0) : RGB(96, 96, 96);
    text = Default(text, RGB(0, 0, 0));
}

// Returns the marker for "no colour chosen", not a colour that can be drawn with.
COLORREF CBCGPPlannerVisualManager::GetTimeTextColor(bool) const { return BCGP_PLANNER_DEFAULT_COLOR; }

// ---- Clock icons -----------------------------------------------------------------------------

bool CBCGPPlannerClockIcons::Initialize()
{
    // The icons are drawn from pixels on demand, so there is nothing to load and this can't fail.
    m_bInitialized = true;
    return true;
}

void CBCGPPlannerClockIcons::DrawIcon(CDC* pDC, CPoint point, const COleDateTime& time)
{
    const CSize size = GetIconSize();
    const CRect face(point.x, point.y, point.x + size.cx, point.y + size.cy);
    pDC->FillSolidRect(face, RGB(255, 255, 255));
    DrawFrame(pDC, face, RGB(64, 64, 64));
    const int cx = point.x + size.cx / 2, cy = point.y + size.cy / 2;
    const double pi = 3.14159265358979;
    // Plots a hand pixel by pixel from the centre, both ends included. The angle runs clockwise
    // from twelve: sine moves right, and cosine is subtracted because y grows downwards. At pi / 2
    // and k = 4 the pixel lies four to the right of the centre.
    auto hand = [&](double angle, int length) {
        for (int k = 0; k <= length; ++k) {
            const int x = cx + static_cast<int>(std::lround(std::sin(angle) * k));
            const int y = cy - static_cast<int>(std::lround(std::cos(angle) * k));
            pDC->FillSolidRect(CRect(x, y, x + 1, y + 1), RGB(0, 0, 0));
        }
    };
    // The hour hand moves on with the minutes: 15:30 gives 3.5 * pi / 6, halfway between three and
    // four. It is two pixels shorter than the minute hand to tell them apart.
    hand((time.GetHour() % 12 + time.GetMinute() / 60.0) * pi / 6, size.cx / 2 - 3);
    hand(time.GetMinute() * pi / 30, size.cx / 2 - 1);
}

// ---- The box drawing ---------------------------------------------------------------------------

void CBCGPPlannerView::DrawBoxAppointment(CDC* pDC, CBCGPAppointment* pApp, CBCGPAppointmentDrawStruct* pDS,
                                          bool dayVariant)
{
    // The early returns, here and for an empty rectangle, leave pDS as the caller passed it.
    if (!pDC || !pDC->GetSafeHdc() || !pApp || !pDS)
        return;
    const CBCGPPlannerVisualManager& vm = CBCGPPlannerVisualManager::GetInstance();
    const DWORD flags = m_Planner.GetDrawFlags();
    const bool selected = m_Planner.IsAppointmentSelected(pApp);
    // Wider than the appointment's own flag: one that runs over several days is coloured and
    // centred like an all-day one, yet still gets its times below.
    const bool allDay = pApp->IsAllDay() || !IsTimedOneDay(*pApp);
    CRect rect = pDS->m_rect;
    if (rect.IsRectEmpty())
        return;

    COLORREF fill = pApp->GetBackgroundColor(), fill2 = pApp->GetBackgroundColor();
    COLORREF frame1 = 0, frame2 = 0, text = pApp->GetForegroundColor();
    vm.GetAppointmentColors(selected, allDay, flags, fill, fill2, frame1, frame2, text);

    // Painted before the box, so that the fill covers the part of the shadow under it.
    if (IsDrawAppsShadow() && !selected)
        CBCGPDrawManager(*pDC).DrawShadow(rect, 3);
    // Rounded corners where the DC's logical pixels are its device's.
    const bool rounded = (flags & BCGP_PLANNER_DRAW_APP_ROUNDED_CORNERS) && ::GetMapMode(pDC->m_hDC) == MM_TEXT &&
                         pDC->GetViewportOrg() == pDC->GetWindowOrg();
    CRgn region;
    if (rounded) {
        const CPoint origin = pDC->GetViewportOrg();
        region.CreateRoundRectRgn(rect.left, rect.top, rect.right + 1, rect.bottom + 1, 5, 5);
        region.OffsetRgn(origin.x, origin.y);
    }
    {
        // Holds the fill inside the box. When the scope ends the whole clip is set anew, which
        // also takes out the rounded region, so the frame below is drawn without it.
        CClipScope keep(pDC, rect);
        if (rounded)
            ::ExtSelectClipRgn(pDC->m_hDC, region, RGN_AND);
        if (flags & BCGP_PLANNER_DRAW_APP_GRADIENT_FILL)
            CBCGPDrawManager(*pDC).FillGradient(rect, fill, fill2);
        else
            pDC->FillSolidRect(rect, fill);
    }
    if (rounded) {
        HBRUSH frame = ::CreateSolidBrush(selected ? frame2 : frame1);
        // FrameRgn takes logical coordinates where the clip took device ones, so the earlier shift
        // is undone.
        region.OffsetRgn(-pDC->GetViewportOrg().x, -pDC->GetViewportOrg().y);
        ::FrameRgn(pDC->m_hDC, region, frame, selected ? 2 : 1, selected ? 2 : 1);
        ::DeleteObject(frame);
    } else {
        DrawFrame(pDC, rect, selected ? frame2 : frame1);
        // A second frame one pixel further in gives the same two-pixel border as the rounded case.
        if (selected) {
            CRect inner = rect;
            inner.DeflateRect(1, 1);
            DrawFrame(pDC, inner, frame2);
        }
    }

    // work is the space still free. Each part below moves its left edge past what it drew, so the
    // order strip, times, image, text is also the order on screen.
    CRect work = rect;
    work.DeflateRect(2, 1);
    if (dayVariant && !(flags & BCGP_PLANNER_DRAW_APP_NO_DURATION)) {
        // The duration strip: where in its rows the appointment begins and
        // ends.
        CRect strip(work.left, rect.top + 1, work.left + 5, rect.bottom - 1);
        pDC->FillSolidRect(strip, RGB(255, 255, 255));
        const int step = CBCGPPlannerManagerCtrl::GetTimeDeltaInMinuts(m_Planner.GetTimeDelta());
        const double startSlot = MinutesOfDay(pApp->GetStart()) / static_cast<double>(step);
        // A finish on a later day counts as the end of this day, 1440 minutes; midnight's own 0
        // would put the end before the start.
        const double endSlot = (DaysBetween(pApp->GetStart(), pApp->GetFinish()) > 0 ? 1440 : MinutesOfDay(pApp->GetFinish())) /
                               static_cast<double>(step);
        // Whole rows touched, at least one, which keeps the division below from being by zero.
        // With 30-minute rows, 9:10 to 9:50 is 18.33 to 19.67 and touches rows 18 and 19. In a
        // strip 40 pixels high each row gets 20, so the bar starts 6 pixels down and ends 6 pixels
        // above the bottom.
        const double rows = std::max(1.0, std::ceil(endSlot) - std::floor(startSlot));
        const double scale = strip.Height() / rows;
        CRect bar = strip;
        bar.top = strip.top + static_cast<int>((startSlot - std::floor(startSlot)) * scale);
        // At least one pixel high, so that a very short appointment stays visible.
        bar.bottom = std::max(bar.top + 1, strip.bottom - static_cast<int>((std::ceil(endSlot) - endSlot) * scale));
        pDC->FillSolidRect(bar, Default(pApp->GetDurationColor(), vm.GetDefaultDurationColor()));
        DrawLine(pDC, strip.right, rect.top + 1, strip.right, rect.bottom - 1, frame1);
        // Skips the separator line and one pixel of space.
        work.left = strip.right + 2;
    }

    pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldText = pDC->SetTextColor(text);
    bool tipNeeded = false;
    // Times in front of a timed box's text; at the top of a day box whose
    // times are not on the grid.
    const bool timed = !pApp->IsAllDay();
    if (timed) {
        const std::string start = GetFormattedTimeString(pApp->GetStart(), m_Planner.Is24Hours());
        const std::string finish = GetFormattedTimeString(pApp->GetFinish(), m_Planner.Is24Hours());
        // Also true for a finish before the start; the finish time is then not shown.
        const bool zero = !(pApp->GetStart() < pApp->GetFinish());
        if (m_Planner.IsDrawTimeAsIcons() && m_Planner.GetClockIconSize().cx > 0) {
            const CSize icon = m_Planner.GetClockIconSize();
            // The finish icon is tested against the width left after the first one. With icons 15
            // wide, the start needs 45 pixels and both need 78.
            if (work.Width() >= 3 * icon.cx) {
                m_Planner.DrawClockIcon(pDC, CPoint(work.left + 1, work.top + (work.Height() - icon.cy) / 2), pApp->GetStart());
                work.left += icon.cx + 3;
                if (!zero && m_Planner.IsDrawTimeFinish() && work.Width() >= 4 * icon.cx) {
                    m_Planner.DrawClockIcon(pDC, CPoint(work.left + 1, work.top + (work.Height() - icon.cy) / 2),
                                            pApp->GetFinish());
                    work.left += icon.cx + 3;
                }
            }
            // With icons on, the tip is asked for whether or not they fitted.
            tipNeeded = true;
        } else if (!dayVariant) {
            // A fixed sample time sets the column width, so times line up from box to box whatever
            // their digits.
            const int column = pDC->GetTextExtent(GetFormattedTimeString(COleDateTime(2005, 1, 1, 23, 59, 0), m_Planner.Is24Hours()).c_str()).cx;
            const int gap = pDC->GetTextExtent(" ").cx;
            // Times give way to the description in narrow boxes. With a column of 30 and a gap of
            // 4, the start needs 68 pixels; the finish needs 102 of what remains, so 136 in all.
            if (work.Width() >= 2 * (gap + column)) {
                CRect t(work.left, work.top, work.left + column, work.bottom);
                pDC->DrawText(start.c_str(), -1, &t, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
                work.left += column + gap;
                if (!zero && m_Planner.IsDrawTimeFinish() && work.Width() >= 3 * (gap + column)) {
                    CRect f(work.left, work.top, work.left + column, work.bottom);
                    pDC->DrawText(finish.c_str(), -1, &f, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
                    work.left += column + gap;
                } else if (!zero) {
                    tipNeeded = true;
                }
            } else {
                tipNeeded = true;
            }
        } else {
            const int step = CBCGPPlannerManagerCtrl::GetTimeDeltaInMinuts(m_Planner.GetTimeDelta());
            // The box's place in the rows already tells times that fall on row borders, so they
            // are written only when a start or finish lies between them. With 30-minute rows, 9:00
            // to 10:30 gets no text and 9:10 to 10:30 does.
            const bool onGrid = MinutesOfDay(pApp->GetStart()) % step == 0 && MinutesOfDay(pApp->GetFinish()) % step == 0 &&
                                pApp->GetStart().GetSecond() == 0 && pApp->GetFinish().GetSecond() == 0;
            if (!onGrid) {
                const std::string times = zero ? start : start + "-" + finish;
                CRect t(work.left + 2, work.top + 1, work.right, work.bottom);
                pDC->DrawText(times.c_str(), -1, &t, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
                // This can push work.left past the right edge; the width test for the image and
                // the empty test for the description then skip them.
                work.left += pDC->GetTextExtent(times.c_str()).cx + pDC->GetTextExtent(" ").cx + 2;
            }
        }
    }

    // Images: the series mark for an occurrence, then the appointment's own.
    if (pApp->IsRecurrenceClone() && !(flags & BCGP_PLANNER_DRAW_APP_NO_RECURRENCE_IMAGE)) {
        const CSize image = m_Planner.GetImageSize();
        // The image is left out unless half its width again stays free: one 16 wide needs more
        // than 24.
        if (image.cx > 0 && work.Width() > image.cx * 3 / 2) {
            const int y = dayVariant ? work.top + 1 : work.top + (work.Height() - image.cy) / 2;
            m_Planner.DrawImageIcon(pDC, CPoint(work.left + 1, y), 0);
            work.left += image.cx + 2;
        }
    }

    // Both rectangles cover the box to the right of what has been drawn so far, less a pixel on
    // each side. They are set even when there is no description.
    pDS->m_rectEditHitTest = CRect(work.left, rect.top, rect.right, rect.bottom);
    pDS->m_rectEditHitTest.DeflateRect(1, 1);
    pDS->m_rectEdit = rect;
    pDS->m_rectEdit.left = work.left;
    pDS->m_rectEdit.DeflateRect(1, 1);

    const std::string& description = pApp->GetDescription();
    if (!description.empty()) {
        CRect d(work.left + 2, work.top, work.right - 1, work.bottom);
        const int width = pDC->GetTextExtent(description.c_str()).cx;
        UINT format = DT_NOPREFIX;
        if (dayVariant) {
            d.top += 1;
            format |= DT_WORDBREAK;
        } else {
            format |= DT_SINGLELINE | DT_VCENTER;
            // Centred only when it fits; a longer text stays left-aligned so that its beginning is
            // readable.
            if (allDay && width < d.Width())
                format |= DT_CENTER;
        }
        if (!d.IsRectEmpty()) {
            // Kept within the appointment area as well, since a box may reach beyond it.
            CClipScope clip(pDC, CRect(std::max(d.left, m_rectApps.left), std::max(d.top, m_rectApps.top),
                                       std::min(d.right, m_rectApps.right), std::min(d.bottom, m_rectApps.bottom)));
            pDC->DrawText(description.c_str(), -1, &d, format);
        }
        // Estimates whether the text fits: its one-line width against the room of all the lines,
        // taking a line as the row height less 5. With rows of 20, a text area 45 high and 100
        // wide holds three lines, so a text wider than 300 needs the tip. A single-line box counts
        // as one line.
        if (width > d.Width() * (dayVariant ? std::max(1, d.Height() / std::max(1, m_nRowHeight - 5)) : 1))
            tipNeeded = true;
    }
    pDC->SetTextColor(oldText);
    pDS->m_bToolTipNeeded = tipNeeded;
}
