// The planner control: its window, notifications, selection, the mouse
// and keys, in-place editing, the clipboard and printing.
#include "platform/plannerui/plannerctrl.h"
#include "platform/plannerui/plannerdraw_p.h"

#include "platform/mfcfile/afxarchive.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace plannerui;

// The control speaks to its parent through registered messages: any window that registers the same
// string gets the same number, so the texts are part of the interface. NotifyParent sends them
// with the appointment in lParam. A negative answer to this one refuses the new appointment.
const UINT BCGP_PLANNER_ADD_APPOINTMENT = RegisterWindowMessageA("BCGP_PLANNER_ADD_APPOINTMENT");
// Sent before a drag or an in-place edit takes effect, while the appointment still shows its old
// state. Any answer other than 0 refuses the change.
const UINT BCGP_PLANNER_BEFORE_UPDATE_APPOINTMENT = RegisterWindowMessageA("BCGP_PLANNER_BEFORE_UPDATE_APPOINTMENT");
// Sent once a change is in place, so the answer is not looked at.
const UINT BCGP_PLANNER_UPDATE_APPOINTMENT = RegisterWindowMessageA("BCGP_PLANNER_UPDATE_APPOINTMENT");
// A negative answer refuses the removal. For an occurrence of a series, 0 cancels that one date
// and a positive answer removes the whole series.
const UINT BCGP_PLANNER_REMOVE_APPOINTMENT = RegisterWindowMessageA("BCGP_PLANNER_REMOVE_APPOINTMENT");

namespace {

// The in-place editor's id among the control's children.
constexpr UINT kInPlaceEditId = 2;
// How far the mouse moves before a press becomes a drag.
constexpr int kDragThreshold = 3;

// The editor of a description: Enter keeps the text, Esc drops it.
class CPlannerInPlaceEdit : public CEdit {
public:
    // The planner owns the editor, so the reference stays good for the editor's life.
    explicit CPlannerInPlaceEdit(CBCGPPlannerManagerCtrl& planner) : m_Planner(planner) {}

    // Takes Enter and Esc before the message is dispatched, where a dialog could otherwise use
    // them for its default buttons. The base class must not see the message afterwards, as the
    // editor's window is already destroyed.
    BOOL PreTranslateMessage(MSG* message) override
    {
        if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE)) {
            m_Planner.EndInPlaceEdit(message->wParam == VK_RETURN);
            return TRUE;
        }
        return CEdit::PreTranslateMessage(message);
    }

protected:
    // Handles the same two keys when they reach the window without passing PreTranslateMessage.
    // After EndInPlaceEdit the object still exists, because the planner holds it as the retired
    // editor, but it has no window to pass the message to.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
            m_Planner.EndInPlaceEdit(wParam == VK_RETURN);
            return 0;
        }
        return CEdit::WindowProc(message, wParam, lParam);
    }

    // Leaving the editor for another window saves the text. The base class goes first, because
    // ending the edit destroys the window.
    void OnKillFocus(CWnd* newFocus) override
    {
        CEdit::OnKillFocus(newFocus);
        // EndInPlaceEdit takes the editor out of the planner before it destroys the window. The
        // focus loss this causes fails the test here, so the edit is not ended twice.
        if (m_Planner.GetInPlaceEdit() == this)
            m_Planner.EndInPlaceEdit(TRUE);
    }

private:
    CBCGPPlannerManagerCtrl& m_Planner;
};

}  // namespace

// Starts on today at midnight. No view is made yet: OnCreate or an earlier SetType does that.
CBCGPPlannerManagerCtrl::CBCGPPlannerManagerCtrl()
    : m_pStorage(std::make_unique<CBCGPAppointmentStorage>()), m_pClockIcons(std::make_unique<CBCGPPlannerClockIcons>())
{
    m_Date = DateOnly(COleDateTime::GetCurrentTime());
}

// The editors go first, while the planner they refer to is whole. The window is destroyed here and
// not left to the base class, because OnDestroy still uses members of this class.
CBCGPPlannerManagerCtrl::~CBCGPPlannerManagerCtrl()
{
    m_pInPlaceEdit.reset();
    m_pRetiredEdit.reset();
    if (GetSafeHwnd())
        DestroyWindow();
}

// The vertical scroll bar is forced on, whatever the caller's style says. GetLayoutRect and
// AdjustLayout look for that style to reserve its width and set its range.
BOOL CBCGPPlannerManagerCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, style | WS_CHILD | WS_VSCROLL, "", rect, parent, id);
}

int CBCGPPlannerManagerCtrl::OnCreate(LPCREATESTRUCT create)
{
    // An answer of -1 makes the creation of the window fail.
    if (CWnd::OnCreate(create) == -1)
        return -1;
    LOGFONTA font;
    // A negative height asks for the size of the characters rather than of the whole text cell.
    font.lfHeight = -12;
    std::strcpy(font.lfFaceName, "Arial");
    m_Font.CreateFontIndirect(&font);
    m_ToolTip.Create(this);
    m_ToolTip.AddTool(this, "");
    // A type chosen before the window existed has already made its view, and that one stays.
    if (!m_pCurrentView)
        SetType(m_nType, FALSE);
    // A layout made before this point had neither the client area nor this font, so it is done
    // again.
    AdjustLayout(FALSE);
    return 0;
}

void CBCGPPlannerManagerCtrl::OnDestroy()
{
    // A pending edit is dropped without saving, because the window that would show the result is
    // going away.
    m_pInPlaceEdit.reset();
    if (m_ToolTip.GetSafeHwnd())
        m_ToolTip.DestroyWindow();
    CWnd::OnDestroy();
}

// The single place where views are made. ViewOf keeps what it gets for the screen, while OnPrint
// asks for a separate view and throws it away. An unknown type gives null, which both callers
// handle.
std::unique_ptr<CBCGPPlannerView> CBCGPPlannerManagerCtrl::OnCreateView(int type)
{
    switch (type) {
    case BCGP_PLANNER_TYPE_DAY: return std::make_unique<CBCGPPlannerViewDay>(*this);
    case BCGP_PLANNER_TYPE_WORK_WEEK: return std::make_unique<CBCGPPlannerViewWorkWeek>(*this);
    case BCGP_PLANNER_TYPE_WEEK: return std::make_unique<CBCGPPlannerViewWeek>(*this);
    case BCGP_PLANNER_TYPE_MONTH: return std::make_unique<CBCGPPlannerViewMonth>(*this);
    default: return nullptr;
    }
}

CBCGPPlannerView* CBCGPPlannerManagerCtrl::ViewOf(int type)
{
    // The type is also the index into the array of four views, so it is checked before the array
    // is touched.
    if (type < 0 || type > 3)
        return nullptr;
    // Views are made on first use and then kept, so a return to an earlier type finds the same
    // view object again.
    if (!m_Views[type])
        m_Views[type] = OnCreateView(type);
    return m_Views[type].get();
}

CBCGPPlannerHooks* CBCGPPlannerManagerCtrl::GetHooks() const
{
    // Hooks set explicitly win. Otherwise the parent serves if its class implements the interface,
    // and with no parent or another kind of parent the result is null, so callers test it.
    return m_pHooks ? m_pHooks : dynamic_cast<CBCGPPlannerHooks*>(GetParent());
}

HFONT CBCGPPlannerManagerCtrl::GetPlannerFont() const
{
    // A font given to the window takes precedence over the one made in OnCreate.
    return GetFont() ? GetFont() : static_cast<HFONT>(m_Font.GetSafeHandle());
}

LRESULT CBCGPPlannerManagerCtrl::NotifyParent(UINT message, CBCGPAppointment* pApp) const
{
    // The answer 0 means "go ahead" to the callers that add or update. RemoveAppointment tests for
    // a silent parent by itself, because 0 has a different meaning there.
    if (!m_bNotifyParent || !GetParent())
        return 0;
    return GetParent()->SendMessage(message, 0, reinterpret_cast<LPARAM>(pApp));
}

void CBCGPPlannerManagerCtrl::Redraw()
{
    // Does nothing while WM_SETREDRAW has switched drawing off, so a batch of changes can pass
    // without repainting.
    if (m_bRedraw && GetSafeHwnd())
        Invalidate();
}

// ---- Views and dates -----------------------------------------------------------------

BOOL CBCGPPlannerManagerCtrl::SetType(int type, BOOL redraw)
{
    // The view is obtained before anything changes, so an unsupported type leaves the current view
    // as it was.
    CBCGPPlannerView* pView = ViewOf(type);
    if (!pView)
        return FALSE;
    if (pView == m_pCurrentView)
        return TRUE;
    // Ends the edit while the old view is still current, since saving may query and lay out that
    // view.
    EndInPlaceEdit(TRUE);
    const int oldType = m_nType;
    CBCGPPlannerView* pOld = m_pCurrentView;
    // The selected range moves along from the old view to the new one.
    COleDateTime selStart, selEnd;
    if (pOld) {
        selStart = pOld->GetSelectionStart();
        selEnd = pOld->GetSelectionEnd();
        pOld->OnDeactivate(*this);
    }
    m_nType = type;
    m_pCurrentView = pView;
    // The date comes before the selection and the query, because both work on the range that the
    // view shows.
    pView->SetDate(m_Date);
    if (pOld)
        pView->SetSelection(selStart, selEnd, FALSE);
    pView->OnActivate(*this, pOld);
    QueryAppointments();
    AdjustLayout(redraw);
    // The first view is no change of type, so no hook is called for it.
    if (pOld)
        if (CBCGPPlannerHooks* hooks = GetHooks())
            hooks->OnTypeChanged(oldType, type);
    return TRUE;
}

// Keeps the day alone, hands it to the view and asks the storage again when the shown range may
// have changed. Without a view the date is just remembered, and SetType passes it on later.
void CBCGPPlannerManagerCtrl::SetDate(const COleDateTime& date, BOOL redraw)
{
    const COleDateTime day = DateOnly(date);
    // True when the day lies outside the range shown so far. With seven days from 4 March, 10
    // March is 6 days on and inside, while 11 March is 7 days on and outside.
    const bool moved = !m_pCurrentView || DaysBetween(m_pCurrentView->GetDateStart(), day) < 0 ||
                       DaysBetween(m_pCurrentView->GetDateStart(), day) >= m_pCurrentView->GetViewDuration();
    m_Date = day;
    if (!m_pCurrentView)
        return;
    const COleDateTime oldStart = m_pCurrentView->GetDateStart();
    m_pCurrentView->SetDate(day);
    // Some dates inside the old range still move the view's first day, so the start is compared as
    // well.
    if (moved || m_pCurrentView->GetDateStart().m_dt != oldStart.m_dt)
        QueryAppointments();
    AdjustLayout(redraw);
    if (CBCGPPlannerHooks* hooks = GetHooks())
        hooks->OnDateChanged();
}

void CBCGPPlannerManagerCtrl::SetDateInterval(const COleDateTime& start, const COleDateTime& end, BOOL redraw)
{
    COleDateTime first = DateOnly(start), last = DateOnly(end);
    // Accepts the two dates in either order.
    if (last < first)
        std::swap(first, last);
    // Both ends count: 4 to 6 March is 3 days.
    const int days = DaysBetween(first, last) + 1;
    // The day view takes the length of the interval, seven days at most, even if another view is
    // showing. ViewOf makes it if needed.
    if (auto* pDay = dynamic_cast<CBCGPPlannerViewDay*>(ViewOf(BCGP_PLANNER_TYPE_DAY)))
        pDay->SetViewDuration(std::min(days, 7));
    SetDate(first, FALSE);
    // The two views with hours select the first day, and the views made of day boxes select the
    // whole interval.
    if (m_pCurrentView)
        m_pCurrentView->SetSelection(first, m_nType <= BCGP_PLANNER_TYPE_WORK_WEEK ? first : last, FALSE);
    // SetDate may have skipped its query because the first day was already shown, but a new length
    // of the day view also needs other appointments.
    QueryAppointments();
    AdjustLayout(redraw);
}

COleDateTime CBCGPPlannerManagerCtrl::GetFirstShownDate() const
{
    return m_pCurrentView ? m_pCurrentView->GetDateStart() : m_Date;
}

COleDateTime CBCGPPlannerManagerCtrl::GetLastShownDate() const
{
    return m_pCurrentView ? m_pCurrentView->GetDateEnd() : m_Date;
}

void CBCGPPlannerManagerCtrl::SetFirstDayOfWeek(int day)
{
    // Brings any number into 0 to 6, negative ones too, as the sign of % follows the left side: -1
    // becomes 6 and 8 becomes 1.
    m_nFirstDayOfWeek = ((day % 7) + 7) % 7;
    if (m_pCurrentView) {
        m_pCurrentView->SetDate(m_Date);
        QueryAppointments();
        AdjustLayout(TRUE);
    }
}

// The area for the view without the scroll bar. The right edge stays at or behind the left one
// when the window is narrower than the bar.
CRect CBCGPPlannerManagerCtrl::GetLayoutRect() const
{
    CRect client;
    GetClientRect(&client);
    if (GetStyle() & WS_VSCROLL)
        client.right = std::max(client.left, client.right - GetSystemMetrics(SM_CXVSCROLL));
    return client;
}

// Has the current view place its parts again, then brings the scroll bar in line. To be called
// after anything that changes dates, appointments, sizes or the time step.
void CBCGPPlannerManagerCtrl::AdjustLayout(BOOL redraw)
{
    if (!m_pCurrentView)
        return;
    // Layout also happens outside painting, so text is measured on a memory context with the
    // planner's font selected.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc.SelectObject(GetPlannerFont());
    m_pCurrentView->AdjustLayout(&dc, GetLayoutRect());
    dc.SelectObject(old);
    // The scroll range is read after the layout because it depends on the result.
    if (GetSafeHwnd() && (GetStyle() & WS_VSCROLL)) {
        SCROLLINFO info;
        m_pCurrentView->GetScrollState(info);
        SetScrollInfo(SB_VERT, &info, redraw);
    }
    if (redraw)
        Redraw();
}

void CBCGPPlannerManagerCtrl::DrawTo(CDC* pDC, const CRect& rect)
{
    if (!m_pCurrentView)
        return;
    CBaseClip base(pDC);
    HGDIOBJ old = pDC->SelectObject(GetPlannerFont());
    // The layout made for the screen is reused when the target has the same area. For any other
    // rectangle the view is laid out on the target context first.
    if (!(GetLayoutRect() == rect))
        m_pCurrentView->AdjustLayout(pDC, rect);
    m_pCurrentView->OnPaint(pDC, rect);
    pDC->SelectObject(old);
}

void CBCGPPlannerManagerCtrl::OnPaint()
{
    CPaintDC dc(this);
    DrawTo(&dc, GetLayoutRect());
}

void CBCGPPlannerManagerCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    AdjustLayout(TRUE);
}

// ---- Settings ------------------------------------------------------------------------------

void CBCGPPlannerManagerCtrl::SetBackgroundColor(COLORREF color, BOOL redraw)
{
    m_clrBackground = color;
    if (redraw)
        Redraw();
}

void CBCGPPlannerManagerCtrl::SetWorkingHourMinuteInterval(double first, double last, BOOL redraw)
{
    // The start is limited first, as it serves as the lower bound for the end. A call with 9 and 8
    // gives 9 to 9, so the interval cannot run backwards.
    m_dWorkFirst = std::clamp(first, 0.0, 23.59);
    m_dWorkLast = std::clamp(last, m_dWorkFirst, 24.0);
    if (redraw)
        Redraw();
}

void CBCGPPlannerManagerCtrl::SetTimeDelta(BCGP_PLANNER_TIME_DELTA delta, BOOL redraw)
{
    // Values outside the enumeration are ignored, and the old step stays.
    if (delta < BCGP_PLANNER_TIME_DELTA_60 || delta > BCGP_PLANNER_TIME_DELTA_5)
        return;
    // Taken before the change, because the rows below are converted from the old step to the new
    // one.
    const int oldStep = GetTimeDeltaInMinuts(m_TimeDelta);
    m_TimeDelta = delta;
    // Keeps the same time at the top of the views with hours: row 18 at 30 minutes is minute 540,
    // which is row 54 at 10 minutes. Reading `m_Views` directly leaves views that do not exist yet
    // unmade, and a negative row is not converted.
    for (int type : {BCGP_PLANNER_TYPE_DAY, BCGP_PLANNER_TYPE_WORK_WEEK})
        if (auto* pDay = dynamic_cast<CBCGPPlannerViewDay*>(m_Views[type].get()))
            if (pDay->GetFirstViewRow() >= 0)
                pDay->SetFirstViewRow(pDay->GetFirstViewRow() * oldStep / GetTimeDeltaInMinuts(delta));
    AdjustLayout(redraw);
}

int CBCGPPlannerManagerCtrl::GetTimeDeltaInMinuts(BCGP_PLANNER_TIME_DELTA delta)
{
    static const int kMinutes[] = {60, 30, 20, 15, 10, 6, 5};
    // The enumeration value is the index into the table. The fallback is not zero, because callers
    // divide by the result.
    return delta >= 0 && delta <= 6 ? kMinutes[delta] : 30;
}

void CBCGPPlannerManagerCtrl::SetDrawTimeFinish(BOOL set)
{
    m_bDrawTimeFinish = set;
    Redraw();
}

void CBCGPPlannerManagerCtrl::SetDrawTimeAsIcons(BOOL set)
{
    m_bDrawTimeAsIcons = set;
    Redraw();
}

void CBCGPPlannerManagerCtrl::SetCompressWeekend(BOOL set)
{
    // This setting changes the layout and not just the painting, so a plain redraw would not do.
    m_bCompressWeekend = set;
    AdjustLayout(TRUE);
}

void CBCGPPlannerManagerCtrl::SetDrawFlags(DWORD flags, BOOL redraw)
{
    m_dwDrawFlags = flags;
    if (redraw)
        Redraw();
}

// Replaces the icons with a bitmap from the resources. Identifier 0 returns to the marks that
// DrawImageIcon paints itself, and `m_bImagesOwn` records which of the two applies.
BOOL CBCGPPlannerManagerCtrl::SetImages(UINT resourceId, int cx, COLORREF transparent)
{
    m_Images.DeleteImageList();
    if (resourceId == 0) {
        m_bImagesOwn = true;
        return TRUE;
    }
    m_bImagesOwn = false;
    return m_Images.Create(resourceId, cx, 0, transparent);
}

CSize CBCGPPlannerManagerCtrl::GetImageSize() const
{
    if (!m_bImagesOwn) {
        return m_Images.GetImageSize();
    }
    // Must agree with the 11 by 11 square that DrawImageIcon paints its marks in.
    return CSize(11, 11);
}

void CBCGPPlannerManagerCtrl::DrawImageIcon(CDC* pDC, CPoint point, int index)
{
    if (!m_bImagesOwn) {
        m_Images.Draw(pDC, index, point, ILD_TRANSPARENT);
        return;
    }
    // The planner's own marks: a circling arrow for a series (0, 1 for a
    // changed occurrence), a bell for an alarm (6, 7 due), a tick for done (8).
    const CRect r(point.x, point.y, point.x + 11, point.y + 11);
    // A due alarm is drawn in red. The tick does not use this colour, as it brings its own green.
    const COLORREF ink = index == 7 ? RGB(200, 0, 0) : RGB(32, 32, 32);
    switch (index) {
    case 0:
    case 1:
        DrawFrame(pDC, CRect(r.left + 1, r.top + 2, r.right - 1, r.bottom - 2), ink);
        pDC->FillSolidRect(CRect(r.right - 4, r.top, r.right - 1, r.top + 3), ink);
        if (index == 1)
            DrawLine(pDC, r.left + 2, r.bottom - 3, r.right - 2, r.top + 3, ink);
        break;
    case 6:
    case 7:
        pDC->FillSolidRect(CRect(r.left + 3, r.top + 1, r.right - 3, r.bottom - 3), ink);
        pDC->FillSolidRect(CRect(r.left + 1, r.bottom - 3, r.right - 1, r.bottom - 2), ink);
        pDC->FillSolidRect(CRect(r.left + 5, r.bottom - 2, r.left + 7, r.bottom), ink);
        break;
    case 8:
        // The tick is made of small squares: four steps down to the right, then six steps up to
        // the right.
        for (int i = 0; i < 4; ++i)
            pDC->FillSolidRect(CRect(r.left + 1 + i, r.top + 5 + i, r.left + 3 + i, r.top + 7 + i), RGB(0, 128, 0));
        for (int i = 0; i < 6; ++i)
            pDC->FillSolidRect(CRect(r.left + 5 + i, r.top + 7 - i, r.left + 7 + i, r.top + 9 - i), RGB(0, 128, 0));
        break;
    default: break;
    }
}

// Takes ownership of the icons and initializes them if that has not happened yet. A null pointer
// is accepted: the icon size is then 0 by 0 and nothing is drawn.
void CBCGPPlannerManagerCtrl::SetClockIconsRTC(std::unique_ptr<CBCGPPlannerClockIcons> pIcons)
{
    m_pClockIcons = std::move(pIcons);
    if (m_pClockIcons && !m_pClockIcons->IsInitialized())
        m_pClockIcons->Initialize();
    Redraw();
}

CSize CBCGPPlannerManagerCtrl::GetClockIconSize() const
{
    return m_pClockIcons ? m_pClockIcons->GetIconSize() : CSize(0, 0);
}

void CBCGPPlannerManagerCtrl::DrawClockIcon(CDC* pDC, CPoint point, const COleDateTime& time)
{
    if (m_pClockIcons)
        m_pClockIcons->DrawIcon(pDC, point, time);
}

// ---- Appointments ----------------------------------------------------------------------------

void CBCGPPlannerManagerCtrl::QueryAppointments(CBCGPAppointmentArray& list, const COleDateTime& from,
                                                const COleDateTime& to) const
{
    // This overload fills the caller's list from the storage and leaves the view and the selection
    // alone.
    m_pStorage->Query(list, from, to);
}

// Describes the selection in a form that outlives a query, since a query may replace the objects
// for occurrences. A plain appointment is known by its pointer, an occurrence by its series and
// its day. The selected pointers are read here, so this must run while they are still alive.
std::vector<CBCGPPlannerManagerCtrl::SelectionKey> CBCGPPlannerManagerCtrl::SelectionKeys() const
{
    std::vector<SelectionKey> keys;
    for (CBCGPAppointment* p : m_Selected) {
        CBCGPAppointment* pSeries = GetRecurrenceSeries(p);
        // Exactly one of the first two fields is set, and RestoreSelection chooses its comparison
        // by that. The date has a meaning for occurrences alone.
        keys.push_back({pSeries ? nullptr : p, pSeries, pSeries ? DateOnly(p->GetStart()).m_dt : 0.0});
    }
    return keys;
}

// Looks each key up in the view's new list. A key without a match, such as an appointment that is
// no longer shown, drops out of the selection. No hook is called for this.
void CBCGPPlannerManagerCtrl::RestoreSelection(const std::vector<SelectionKey>& keys)
{
    m_Selected.clear();
    if (!m_pCurrentView)
        return;
    const CBCGPAppointmentArray& apps = m_pCurrentView->GetQueryedAppointments();
    for (const SelectionKey& key : keys) {
        for (std::size_t i = 0; i < apps.GetSize(); ++i) {
            CBCGPAppointment* p = apps[i];
            // For the occurrence on 8 January this finds the new object of the same series that
            // starts on that day, whatever its hour.
            const bool match = key.pApp ? p == key.pApp
                                        : apps.GetSeries(p) == key.pSeries && DateOnly(p->GetStart()).m_dt == key.date;
            if (match && !IsAppointmentSelected(p)) {
                m_Selected.push_back(p);
                break;
            }
        }
    }
}

// The order is the point: keys first, while the old objects exist, then the query, then the new
// pointers.
void CBCGPPlannerManagerCtrl::QueryAppointments()
{
    if (!m_pCurrentView)
        return;
    const std::vector<SelectionKey> keys = SelectionKeys();
    m_pCurrentView->QueryAppointments();
    RestoreSelection(keys);
}

// Finds the stored appointment behind an occurrence, or null for a plain one. The current view is
// asked first, then the others, because an occurrence may come from any view's list.
CBCGPAppointment* CBCGPPlannerManagerCtrl::GetRecurrenceSeries(const CBCGPAppointment* pOccurrence) const
{
    if (!pOccurrence || !pOccurrence->IsRecurrenceClone())
        return nullptr;
    if (m_pCurrentView)
        if (CBCGPAppointment* p = m_pCurrentView->GetQueryedAppointments().GetSeries(pOccurrence))
            return p;
    for (auto& view : m_Views)
        if (view)
            if (CBCGPAppointment* p = view->GetQueryedAppointments().GetSeries(pOccurrence))
                return p;
    return nullptr;
}

CBCGPAppointment* CBCGPPlannerManagerCtrl::AddAppointment(std::unique_ptr<CBCGPAppointment> pApp, BOOL query,
                                                          BOOL redraw)
{
    // A null pointer or a read-only planner ends here, and the appointment passed in is destroyed
    // with the argument.
    if (!pApp || m_bReadOnly)
        return nullptr;
    // The storage owns the appointment from here on. It is added before the parent is told, so the
    // parent's handler already finds it stored.
    CBCGPAppointment* p = m_pStorage->Add(std::move(pApp));
    // A parent that refuses the appointment keeps the planner as it was.
    if (NotifyParent(BCGP_PLANNER_ADD_APPOINTMENT, p) < 0) {
        m_pStorage->Remove(p);
        return nullptr;
    }
    if (CBCGPPlannerHooks* hooks = GetHooks())
        hooks->OnAppointmentAdded(p);
    // A caller that adds many passes FALSE and queries once at the end, as SerializeFrom does.
    if (query)
        QueryAppointments();
    if (query || redraw)
        AdjustLayout(redraw);
    return p;
}

// Removes a plain appointment, a single occurrence or a whole series. Which of the last two
// applies is up to the parent's answer.
BOOL CBCGPPlannerManagerCtrl::RemoveAppointment(CBCGPAppointment* pApp, BOOL query, BOOL redraw)
{
    if (!pApp || m_bReadOnly)
        return FALSE;
    // An occurrence is not in the storage itself, so it is recognised by its series. Anything that
    // is neither stored nor an occurrence is refused.
    CBCGPAppointment* pSeries = GetRecurrenceSeries(pApp);
    if (!pSeries && !m_pStorage->Contains(pApp))
        return FALSE;
    // The text is dropped, as there will be nothing left to save it to.
    if (pApp == m_pEditApp)
        EndInPlaceEdit(FALSE);
    // With no parent to ask, the answer counts as 1, so removing an occurrence then removes its
    // series.
    const LRESULT answer = m_bNotifyParent && GetParent() ? NotifyParent(BCGP_PLANNER_REMOVE_APPOINTMENT, pApp) : 1;
    if (answer < 0)
        return FALSE;
    // Taken out of the selection while the pointer is valid, since the next query reads every
    // selected appointment.
    m_Selected.erase(std::remove(m_Selected.begin(), m_Selected.end(), pApp), m_Selected.end());
    if (pSeries && answer == 0) {
        // The occurrence stays out as a cancelled date of its series.
        pSeries->GetRecurrence()->DoException(DateOnly(pApp->GetStart()), CBCGPAppointmentPropertyList(), true);
        if (CBCGPPlannerHooks* hooks = GetHooks())
            hooks->OnAppointmentUpdated(pSeries);
    } else {
        // For an occurrence the object to delete is the stored series.
        CBCGPAppointment* pStored = pSeries ? pSeries : pApp;
        // The hook is called while the appointment is still stored and can be read.
        if (CBCGPPlannerHooks* hooks = GetHooks())
            hooks->OnAppointmentDeleted(pStored);
        // The view's list may hold the appointment: ask again before it goes.
        std::unique_ptr<CBCGPAppointment> gone = m_pStorage->Detach(pStored);
        // The other selected occurrences of the same series go too. This has to happen before the
        // queries, while their series can still be looked up.
        m_Selected.erase(std::remove_if(m_Selected.begin(), m_Selected.end(),
                                        [&](CBCGPAppointment* p) { return GetRecurrenceSeries(p) == pStored; }),
                         m_Selected.end());
        // Views that are not showing keep lists of their own, which could still point to the
        // removed appointment.
        for (auto& view : m_Views)
            if (view && view.get() != m_pCurrentView)
                view->QueryAppointments();
        QueryAppointments();
    }
    // Needed for a cancelled occurrence, because that branch does not query by itself.
    if (query)
        QueryAppointments();
    AdjustLayout(redraw);
    return TRUE;
}

// Removes many stored appointments with one query at the end, where RemoveAppointment queries for
// each. Returns how many went.
int CBCGPPlannerManagerCtrl::RemoveStoredAppointments(const std::vector<CBCGPAppointment*>& apps, BOOL redraw)
{
    if (m_bReadOnly)
        return 0;
    int removed = 0;
    for (CBCGPAppointment* pApp : apps) {
        // Null pointers and anything not stored are skipped. An appointment listed twice is no
        // longer stored the second time, so it counts once.
        if (!pApp || !m_pStorage->Contains(pApp))
            continue;
        if (pApp == m_pEditApp)
            EndInPlaceEdit(FALSE);
        // A refusal keeps this one appointment, and the loop goes on with the rest.
        if (m_bNotifyParent && GetParent() && NotifyParent(BCGP_PLANNER_REMOVE_APPOINTMENT, pApp) < 0)
            continue;
        if (CBCGPPlannerHooks* hooks = GetHooks())
            hooks->OnAppointmentDeleted(pApp);
        // Drops the appointment itself and, if it is a series, its selected occurrences.
        // SelectionKeys would otherwise read pointers to deleted objects.
        m_Selected.erase(std::remove_if(m_Selected.begin(), m_Selected.end(),
                                        [&](CBCGPAppointment* p) { return p == pApp || GetRecurrenceSeries(p) == pApp; }),
                         m_Selected.end());
        // The views' lists still hold it: they are asked again below, before
        // anything reads them.
        m_pStorage->Detach(pApp);
        ++removed;
    }
    if (removed) {
        for (auto& view : m_Views)
            if (view && view.get() != m_pCurrentView)
                view->QueryAppointments();
        QueryAppointments();
        AdjustLayout(redraw);
    }
    return removed;
}

// Clears everything without telling the parent or the hooks. It does not look at the read-only
// setting, so SerializeRaw can load into a read-only planner as well.
void CBCGPPlannerManagerCtrl::RemoveAllAppointments(BOOL redraw)
{
    EndInPlaceEdit(FALSE);
    m_Selected.clear();
    // The views' lists are emptied before the storage deletes what they point to.
    for (auto& view : m_Views)
        if (view)
            const_cast<CBCGPAppointmentArray&>(view->GetQueryedAppointments()).RemoveAll();
    m_pStorage->RemoveAll();
    QueryAppointments();
    AdjustLayout(redraw);
}

BOOL CBCGPPlannerManagerCtrl::RemoveSelectedAppointments(BOOL query, BOOL redraw)
{
    // Plain appointments and series are removed once each.
    std::vector<SelectionKey> keys = SelectionKeys();
    BOOL all = TRUE;
    // Works from the keys and not from `m_Selected`, which changes with each removal.
    for (const SelectionKey& key : keys) {
        CBCGPAppointment* pApp = key.pApp;
        // An earlier removal may have run a query, so the occurrence is looked up again by series
        // and day.
        if (!pApp && m_pCurrentView) {
            const CBCGPAppointmentArray& apps = m_pCurrentView->GetQueryedAppointments();
            for (std::size_t i = 0; i < apps.GetSize() && !pApp; ++i)
                if (apps.GetSeries(apps[i]) == key.pSeries && DateOnly(apps[i]->GetStart()).m_dt == key.date)
                    pApp = apps[i];
        }
        // One that is not found or is refused turns the result to FALSE, but the others are still
        // removed.
        if (!pApp || !RemoveAppointment(pApp, FALSE, FALSE))
            all = FALSE;
    }
    if (query)
        QueryAppointments();
    AdjustLayout(redraw);
    return all;
}

// Announces a change that the caller has already made; it does not alter the appointment itself.
// The old date is accepted but not used. An appointment that is neither stored nor an occurrence
// is refused.
BOOL CBCGPPlannerManagerCtrl::UpdateAppointment(CBCGPAppointment* pApp, const COleDateTime&, BOOL query, BOOL redraw)
{
    if (!pApp || (!m_pStorage->Contains(pApp) && !GetRecurrenceSeries(pApp)))
        return FALSE;
    NotifyParent(BCGP_PLANNER_UPDATE_APPOINTMENT, pApp);
    if (CBCGPPlannerHooks* hooks = GetHooks())
        hooks->OnAppointmentUpdated(pApp);
    if (query)
        QueryAppointments();
    AdjustLayout(redraw);
    return TRUE;
}

// ---- Selection ---------------------------------------------------------------------------------

bool CBCGPPlannerManagerCtrl::IsAppointmentSelected(const CBCGPAppointment* pApp) const
{
    return std::find(m_Selected.begin(), m_Selected.end(), pApp) != m_Selected.end();
}

void CBCGPPlannerManagerCtrl::SelectAppointment(CBCGPAppointment* pApp, BOOL select, BOOL redraw)
{
    if (!pApp)
        return;
    const bool was = IsAppointmentSelected(pApp);
    if (select && !was)
        m_Selected.push_back(pApp);
    else if (!select && was)
        m_Selected.erase(std::remove(m_Selected.begin(), m_Selected.end(), pApp), m_Selected.end());
    // The hook hears of real changes, so selecting an appointment that is already selected stays
    // silent.
    if (was != static_cast<bool>(select))
        if (CBCGPPlannerHooks* hooks = GetHooks())
            hooks->OnSelectAppointment(pApp, select);
    if (redraw)
        Redraw();
}

void CBCGPPlannerManagerCtrl::ClearAppointmentSelection(BOOL redraw)
{
    // The hooks are called from a copy, after the list is empty. A hook that asks for the
    // selection or changes it does not disturb the loop.
    const std::vector<CBCGPAppointment*> was = m_Selected;
    m_Selected.clear();
    if (CBCGPPlannerHooks* hooks = GetHooks())
        for (CBCGPAppointment* p : was)
            hooks->OnSelectAppointment(p, FALSE);
    if (redraw)
        Redraw();
}

COleDateTime CBCGPPlannerManagerCtrl::GetSelectionStart() const
{
    return m_pCurrentView ? m_pCurrentView->GetSelectionStart() : m_Date;
}

COleDateTime CBCGPPlannerManagerCtrl::GetSelectionEnd() const
{
    return m_pCurrentView ? m_pCurrentView->GetSelectionEnd() : m_Date;
}

void CBCGPPlannerManagerCtrl::SetSelection(const COleDateTime& first, const COleDateTime& last, BOOL redraw)
{
    if (m_pCurrentView)
        m_pCurrentView->SetSelection(first, last, redraw);
}

// ---- Hit testing ---------------------------------------------------------------------------------

int CBCGPPlannerManagerCtrl::HitTest(CPoint point) const
{
    return m_pCurrentView ? m_pCurrentView->HitTest(point) : BCGP_PLANNER_HITTEST_NOWHERE;
}

CBCGPAppointment* CBCGPPlannerManagerCtrl::GetAppointmentFromPoint(CPoint point) const
{
    return m_pCurrentView ? m_pCurrentView->GetAppointmentFromPoint(point) : nullptr;
}

// ---- Mouse and keys -------------------------------------------------------------------------------

void CBCGPPlannerManagerCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    if (!m_pCurrentView)
        return;
    // Saving an edit can move or rename what lies under the mouse, so this comes before the hit
    // test.
    if (m_pInPlaceEdit)
        EndInPlaceEdit(TRUE);
    SetFocus();
    const int hit = HitTest(point);
    if (hit == BCGP_PLANNER_HITTEST_NOWHERE || hit == BCGP_PLANNER_HITTEST_TIMEBAR)
        return;
    // The hit codes from this one upwards stand for parts of an appointment: its body, its start
    // edge and its finish edge.
    CBCGPAppointment* pApp = hit >= BCGP_PLANNER_HITTEST_APPOINTMENT ? GetAppointmentFromPoint(point) : nullptr;
    // Clears what the last press left behind. The drag counts as active at the very end, so each
    // early return below leaves none running.
    m_Drag = Drag();
    m_Drag.start = point;
    m_Drag.hit = hit;
    m_Drag.grabDate = m_pCurrentView->GetDateFromPoint(point);
    if (pApp) {
        // Recorded before the selection changes. OnLButtonUp uses it to tell a click on a selected
        // appointment, which edits, from the click that selects it.
        m_Drag.wasSelected = IsAppointmentSelected(pApp);
        // With Ctrl the click switches this one appointment on or off and starts no drag.
        if (flags & MK_CONTROL) {
            SelectAppointment(pApp, !m_Drag.wasSelected, TRUE);
            return;
        }
        // Pressing on an appointment that is already selected leaves a larger selection as it is.
        if (!m_Drag.wasSelected) {
            ClearAppointmentSelection(FALSE);
            SelectAppointment(pApp, TRUE, TRUE);
        }
        m_Drag.pApp = pApp;
        // The original interval is the base for every step of the drag and is what a cancelled
        // drag returns to.
        m_Drag.origStart = pApp->GetStart();
        m_Drag.origFinish = pApp->GetFinish();
    } else {
        ClearAppointmentSelection(FALSE);
        // The point belongs to no date, so no range can start there.
        if (m_Drag.grabDate.GetStatus() != COleDateTime::valid)
            return;
        m_Drag.range = true;
        // With Shift the range grows from its old anchor; otherwise the pressed cell becomes both
        // ends and the new anchor.
        if (flags & MK_SHIFT)
            m_pCurrentView->SetSelection(m_pCurrentView->GetSelectionAnchor(), m_Drag.grabDate, TRUE);
        else
            m_pCurrentView->SetSelection(m_Drag.grabDate, m_Drag.grabDate, TRUE);
    }
    m_Drag.active = true;
    // With the mouse captured, its moves and the release arrive here even outside the window.
    SetCapture();
}

void CBCGPPlannerManagerCtrl::OnMouseMove(UINT flags, CPoint point)
{
    (void)flags;
    if (!m_Drag.active) {
        // Tips for an appointment whose texts do not fit.
        if (m_nShowToolTip && m_ToolTip.GetSafeHwnd() && m_pCurrentView) {
            // Stays empty when no piece matches, which clears the tip left by an earlier position.
            // With `m_nShowToolTip` at 2 every piece has a tip, and with other non-zero values
            // just those whose text is cut.
            std::string tip;
            for (const auto& piece : m_pCurrentView->GetPieces())
                if (piece.ds.m_rect.PtInRect(point) && (m_nShowToolTip == 2 || piece.ds.m_bToolTipNeeded))
                    tip = plannerui::GetClipboardText(*piece.pApp);
            m_ToolTip.UpdateTipText(tip, this);
        }
        return;
    }
    TrackDrag(point);
}

void CBCGPPlannerManagerCtrl::TrackDrag(CPoint point)
{
    if (!m_pCurrentView)
        return;
    // Small movements still count as a click: 3 pixels in both directions change nothing, and 4 in
    // either direction start the drag.
    if (!m_Drag.moved) {
        if (std::abs(point.x - m_Drag.start.x) <= kDragThreshold && std::abs(point.y - m_Drag.start.y) <= kDragThreshold)
            return;
        if (m_Drag.pApp) {
            // Occurrences and a read-only planner stay where they are.
            if (m_bReadOnly || m_Drag.pApp->IsRecurrenceClone() || !m_pStorage->Contains(m_Drag.pApp) ||
                !UpdateChangeOperation(BCGP_PLANNER_CHANGE_OPERATION_DRAG)) {
                // Without an appointment the rest of this press has no effect, while the capture
                // stays until the button is released.
                m_Drag.pApp = nullptr;
                return;
            }
        }
        // Reached with an appointment just if the change operation has begun. EndDrag relies on
        // that when it ends the operation.
        m_Drag.moved = true;
    }
    COleDateTime date = m_pCurrentView->GetDateFromPoint(point);
    // Over a spot without a date the appointment stays where the last move put it.
    if (date.GetStatus() != COleDateTime::valid)
        return;
    if (m_Drag.range) {
        m_pCurrentView->SetSelection(m_pCurrentView->GetSelectionAnchor(), date, TRUE);
        return;
    }
    if (!m_Drag.pApp || m_Drag.grabDate.GetStatus() != COleDateTime::valid)
        return;
    // An appointment moves by time slots when a view with hours is showing and it is timed within
    // one day. Everything else moves by whole days.
    const bool dayView = m_nType <= BCGP_PLANNER_TYPE_WORK_WEEK && IsTimedOneDay(*m_Drag.pApp);
    const COleDateTimeSpan unit = dayView ? m_pCurrentView->GetSelectionUnit() : COleDateTimeSpan(1.0);
    // Each move starts again from the original interval, so limits applied on the way do not add
    // up.
    COleDateTime start = m_Drag.origStart, finish = m_Drag.origFinish;
    if (!dayView || DateOnly(date).m_dt == date.m_dt) {
        // By whole days: a box view, or the header of a day view.
        const int days = DaysBetween(m_Drag.grabDate, date);
        // From a grab on 4 March to a pointer on 6 March, both ends move by 2 days and keep their
        // times of day.
        if (m_Drag.hit == BCGP_PLANNER_HITTEST_APPOINTMENT) {
            start = AddDays(start, days);
            finish = AddDays(finish, days);
        } else if (m_Drag.hit == BCGP_PLANNER_HITTEST_APPOINTMENT_START) {
            // The start never passes the finish.
            start = AddDays(start, days);
            if (finish < start)
                start = finish;
        } else {
            finish = AddDays(finish, days);
            if (finish < start)
                finish = start;
            // An all-day appointment keeps at least its one day.
            if (!(start < finish) && m_Drag.pApp->IsAllDay())
                finish = AddDays(start, 1);
        }
    } else {
        // The distance from the grabbed cell, not the pointer's own time. Grabbed at 10:00 and
        // held at 11:30, an appointment from 9:00 to 11:00 moves to 10:30.
        const COleDateTimeSpan delta = date - m_Drag.grabDate;
        if (m_Drag.hit == BCGP_PLANNER_HITTEST_APPOINTMENT) {
            start = start + delta;
            finish = finish + delta;
        } else if (m_Drag.hit == BCGP_PLANNER_HITTEST_APPOINTMENT_START) {
            // The start takes the pointer's time but leaves at least one slot. For 9:00 to 10:00
            // with slots of 30 minutes, a pointer at 10:30 gives a start of 9:30.
            start = date;
            if (!(start < finish))
                start = finish - unit;
        } else {
            // The slot under the pointer is included, hence the added unit: a pointer in the 11:00
            // slot gives a finish of 11:30. Pulled above the start, one slot remains.
            finish = date + unit;
            if (!(start < finish))
                finish = start + unit;
        }
    }
    // The stored appointment itself is changed so that the view shows the move. The parent is not
    // asked until EndDrag.
    m_Drag.pApp->SetInterval(start, finish);
    QueryAppointments();
    AdjustLayout(TRUE);
}

// Ends a press in every case: a drop, a cancel or a plain click. The appointment returns to its
// original interval, and a drop sets the new one again if the parent agrees.
void CBCGPPlannerManagerCtrl::EndDrag(bool drop)
{
    if (!m_Drag.active)
        return;
    // The state is copied and cleared before the capture is released, because the release can send
    // messages back to the window. A nested call then finds no active drag.
    Drag drag = m_Drag;
    m_Drag = Drag();
    if (GetCapture() == this)
        ReleaseCapture();
    // A click or a drag over a range has changed no appointment, and no operation was begun for
    // it.
    if (!drag.moved || !drag.pApp)
        return;
    CBCGPAppointment* pApp = drag.pApp;
    const COleDateTime newStart = pApp->GetStart(), newFinish = pApp->GetFinish();
    // The parent sees the appointment as it was before the change.
    pApp->SetInterval(drag.origStart, drag.origFinish);
    // An appointment dragged back to its old place is no change, and the parent is not asked.
    const bool changed = !(newStart == drag.origStart) || !(newFinish == drag.origFinish);
    BOOL result = FALSE;
    if (drop && changed && NotifyParent(BCGP_PLANNER_BEFORE_UPDATE_APPOINTMENT, pApp) == 0) {
        pApp->SetInterval(newStart, newFinish);
        // No query or layout here, as both follow below for every outcome.
        result = UpdateAppointment(pApp, drag.origStart, FALSE, FALSE);
    }
    // Frees the operation that TrackDrag began. Left in place, it would block each later drag, cut
    // or paste.
    UpdateChangeOperation(BCGP_PLANNER_CHANGE_OPERATION_NONE, result);
    QueryAppointments();
    AdjustLayout(TRUE);
}

void CBCGPPlannerManagerCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    (void)flags;
    if (!m_Drag.active)
        return;
    // A copy, since EndDrag clears the member and the checks below still need it.
    const Drag drag = m_Drag;
    if (drag.moved) {
        EndDrag(true);
        return;
    }
    EndDrag(false);
    // A click on the text of the one selected appointment edits it in place.
    if (drag.pApp && drag.wasSelected && drag.hit == BCGP_PLANNER_HITTEST_APPOINTMENT &&
        GetSelectedAppointmentsCount() == 1 && m_pCurrentView)
        for (const auto& piece : m_pCurrentView->GetPieces())
            if (piece.pApp == drag.pApp &&
                (piece.ds.m_rectEditHitTest.IsRectEmpty() ? piece.ds.m_rect : piece.ds.m_rectEditHitTest).PtInRect(point)) {
                EditAppointmentInPlace(drag.pApp);
                break;
            }
}

void CBCGPPlannerManagerCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
    // A press that belongs to the double click is undone before the hook runs, which may open a
    // dialog.
    if (m_Drag.active)
        EndDrag(false);
    if (CBCGPPlannerHooks* hooks = GetHooks())
        hooks->OnDblClkCtrl(flags, point);
}

void CBCGPPlannerManagerCtrl::OnCancelMode()
{
    EndDrag(false);
}

void CBCGPPlannerManagerCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // The editor's line leaves Enter and Esc to its parent on the desktop.
    if (m_pInPlaceEdit && (key == VK_RETURN || key == VK_ESCAPE)) {
        EndInPlaceEdit(key == VK_RETURN);
        return;
    }
    if (m_Drag.active) {
        // Any key ends a drag or resize as it began.
        OnCancelMode();
        return;
    }
    // The order of precedence for keys: the hooks, then the view, and Delete last. Each of the
    // first two can keep a key from the rest.
    if (CBCGPPlannerHooks* hooks = GetHooks())
        if (hooks->OnKeyDownCtrl(key, repeat, flags))
            return;
    if (m_pCurrentView && m_pCurrentView->OnKeyDown(key, repeat, flags))
        return;
    if (key == VK_DELETE && !m_bReadOnly && !m_Selected.empty())
        RemoveSelectedAppointments(TRUE, TRUE);
}

BOOL CBCGPPlannerManagerCtrl::OnMouseWheel(UINT, short delta, CPoint)
{
    if (!m_pCurrentView)
        return FALSE;
    // One message scrolls one line, whatever the size of its delta; a positive delta means up.
    m_pCurrentView->OnVScroll(delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0, nullptr);
    return TRUE;
}

void CBCGPPlannerManagerCtrl::OnVScroll(UINT code, UINT position, CWnd*)
{
    if (m_pCurrentView)
        m_pCurrentView->OnVScroll(code, position, nullptr);
}

BOOL CBCGPPlannerManagerCtrl::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(&point);
    // During a drag the cursor follows the part that was grabbed, even if the mouse has left it.
    const int hit = m_Drag.active ? m_Drag.hit : HitTest(point);
    const bool vertical = m_nType <= BCGP_PLANNER_TYPE_WORK_WEEK;
    if (hit == BCGP_PLANNER_HITTEST_APPOINTMENT_START || hit == BCGP_PLANNER_HITTEST_APPOINTMENT_FINISH) {
        CBCGPAppointment* pApp = m_Drag.active ? m_Drag.pApp : GetAppointmentFromPoint(point);
        // The edges of a timed appointment in a view with hours lie above and below, so the arrows
        // point up and down. In all other cases the edges are left and right.
        const bool timed = pApp && IsTimedOneDay(*pApp);
        ::SetCursor(LoadStandardCursor(vertical && timed ? IDC_SIZENS : IDC_SIZEWE));
        return TRUE;
    }
    return CWnd::OnSetCursor(window, hitTest, message);
}

BOOL CBCGPPlannerManagerCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return CWnd::OnCommand(wParam, lParam);
}

LRESULT CBCGPPlannerManagerCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CANCELMODE:
        OnCancelMode();
        return 0;
    // Just stores the switch that Redraw looks at. Switching it on again does not repaint by
    // itself.
    case WM_SETREDRAW:
        m_bRedraw = wParam != 0;
        return 0;
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}

// ---- In-place editing ------------------------------------------------------------------------------

BOOL CBCGPPlannerManagerCtrl::EditAppointmentInPlace(CBCGPAppointment* pApp)
{
    // One editor at a time, and none without a view and a window to place it in.
    if (!pApp || m_bReadOnly || !m_pCurrentView || !GetSafeHwnd() || m_pInPlaceEdit)
        return FALSE;
    CRect rect;
    // The first piece is used when the appointment is drawn in several. If it has none in the
    // view, the rectangle stays empty and the edit is refused.
    for (const auto& piece : m_pCurrentView->GetPieces())
        if (piece.pApp == pApp) {
            rect = piece.ds.m_rectEdit.IsRectEmpty() ? piece.ds.m_rect : piece.ds.m_rectEdit;
            break;
        }
    if (rect.IsRectEmpty())
        return FALSE;
    // The editor kept from the last edit is deleted at this point, outside its own message
    // handlers.
    m_pRetiredEdit.reset();
    auto pEdit = std::make_unique<CPlannerInPlaceEdit>(*this);
    if (!pEdit->CreateEx(0, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, pApp->GetDescription(), rect, this, kInPlaceEditId))
        return FALSE;
    pEdit->SetFont(GetPlannerFont());
    // Selects the whole text, so typing replaces it.
    pEdit->SetSel(0, -1);
    m_pEditApp = pApp;
    // Stored before the focus moves, so the handlers called by SetFocus already find the current
    // editor.
    m_pInPlaceEdit = std::move(pEdit);
    m_pInPlaceEdit->SetFocus();
    return TRUE;
}

void CBCGPPlannerManagerCtrl::EndInPlaceEdit(BOOL save)
{
    if (!m_pInPlaceEdit)
        return;
    // The editor may be ending from within its own handler: its window goes
    // now, the object at the next edit or with the control.
    m_pRetiredEdit = std::move(m_pInPlaceEdit);
    // Taken into a local and cleared, so nested calls see no edited appointment.
    CBCGPAppointment* pApp = m_pEditApp;
    m_pEditApp = nullptr;
    // The text has to be read before the window that holds it is destroyed.
    const std::string text = m_pRetiredEdit->GetWindowText();
    m_pRetiredEdit->DestroyWindow();
    if (GetSafeHwnd())
        SetFocus();
    // An unchanged text asks nothing of the parent and triggers no update.
    if (!save || !pApp || text == pApp->GetDescription())
        return;
    CBCGPAppointment* pTarget = m_pStorage->Contains(pApp) ? pApp : nullptr;
    if (!pTarget)
        return;   // an occurrence: its series is edited through the parent's dialog
    if (NotifyParent(BCGP_PLANNER_BEFORE_UPDATE_APPOINTMENT, pTarget) != 0)
        return;
    pTarget->SetDescription(text);
    UpdateAppointment(pTarget, pTarget->GetStart(), TRUE, TRUE);
}

// ---- Clipboard ------------------------------------------------------------------------------------

UINT CBCGPPlannerManagerCtrl::GetClipboardFormat()
{
    // Registered on the first call and kept, so copy and paste use the same number.
    static const UINT s_format = RegisterClipboardFormatA(GetClipboardFormatName());
    return s_format;
}

// Writes a given list and needs no planner. The overload below passes the selection to it.
BOOL CBCGPPlannerManagerCtrl::SerializeTo(CFile& file, const std::vector<const CBCGPAppointment*>& list)
{
    plannerui::SerializeAppointments(file, list);
    return TRUE;
}

BOOL CBCGPPlannerManagerCtrl::SerializeTo(CFile& file) const
{
    std::vector<const CBCGPAppointment*> list(m_Selected.begin(), m_Selected.end());
    return SerializeTo(file, list);
}

// Stores every appointment as one block with its length in front, or replaces them all from such a
// block. No parent or hook is asked for the individual appointments.
void CBCGPPlannerManagerCtrl::SerializeRaw(CArchive& ar)
{
    if (ar.IsStoring()) {
        std::vector<const CBCGPAppointment*> all;
        for (std::size_t i = 0; i < m_pStorage->GetCount(); ++i)
            all.push_back(m_pStorage->GetAt(i));
        // The block is built in memory first, because its size has to be written ahead of its
        // bytes.
        CMemFile block;
        plannerui::SerializeAppointments(block, all);
        std::string bytes(static_cast<std::size_t>(block.GetLength()), '\0');
        block.Seek(0, CFile::begin);
        block.Read(bytes.data(), static_cast<UINT>(bytes.size()));
        ar << static_cast<DWORD>(bytes.size());
        ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        return;
    }
    DWORD size = 0;
    ar >> size;
    // Read in pieces: a count the bytes do not hold ends at the file's end.
    std::string bytes;
    char piece[4096];
    // A size of 10000 is read as 4096, 4096 and 1808 bytes. Memory grows with what has really
    // arrived and not with the stored number.
    while (bytes.size() < size) {
        const UINT want = static_cast<UINT>(std::min<std::size_t>(sizeof piece, size - bytes.size()));
        const UINT got = ar.Read(piece, want);
        if (got == 0)
            throw CArchiveException(CArchiveException::endOfFile);
        bytes.append(piece, got);
    }
    // The whole block is read before the old appointments go. If it throws, the planner keeps what
    // it had.
    plannerui::CReadAppointments read = plannerui::ReadAppointments(bytes, [this] { return CreateAppointment(); });
    RemoveAllAppointments(FALSE);
    for (auto& pApp : read.apps)
        m_pStorage->Add(std::move(pApp));
    QueryAppointments();
    AdjustLayout(TRUE);
}

std::unique_ptr<CBCGPAppointment> CBCGPPlannerManagerCtrl::CreateAppointment() const
{
    // The reading functions get their empty appointments from here.
    return std::make_unique<CBCGPAppointment>();
}

// Adds the appointments in the rest of the file, shifted so that the block's reference time falls
// on `date`. An invalid date leaves them at their own times. Bad data throws, and the callers deal
// with that.
BOOL CBCGPPlannerManagerCtrl::SerializeFrom(CFile& file, const COleDateTime& date)
{
    if (m_bReadOnly)
        return FALSE;
    // Counted from the current position, so a file may carry something else in front.
    const ULONGLONG length = file.GetLength() - file.GetPosition();
    // The limit of 64 MB is checked before a buffer of that length is allocated.
    if (length > 64u * 1024 * 1024)
        throw CArchiveException(CArchiveException::badIndex);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    if (file.Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size())
        throw CArchiveException(CArchiveException::endOfFile);
    plannerui::CReadAppointments read = plannerui::ReadAppointments(bytes, [this] { return CreateAppointment(); });
    // A date at midnight moves by whole days and keeps the times of day.
    COleDateTimeSpan shift(0.0);
    if (!read.apps.empty() && date.GetStatus() == COleDateTime::valid) {
        // With a reference of 4 March 9:00, a date of 11 March at midnight shifts by 7 days and
        // keeps 9:00. A date of 11 March 14:00 shifts by 7 days and 5 hours.
        if (DateOnly(date).m_dt == date.m_dt)
            shift = COleDateTimeSpan(static_cast<double>(DaysBetween(read.reference, date)));
        else
            shift = date - read.reference;
    }
    // The pasted appointments become the new selection, so the old one goes first.
    ClearAppointmentSelection(FALSE);
    std::vector<CBCGPAppointment*> added;
    for (auto& p : read.apps) {
        p->SetInterval(p->GetStart() + shift, p->GetFinish() + shift);
        // An appointment that the parent refuses is left out, and the others are still added.
        if (CBCGPAppointment* pAdded = AddAppointment(std::move(p), FALSE, FALSE))
            added.push_back(pAdded);
    }
    QueryAppointments();
    // Selects after the query, and just what the current view lists. A pasted appointment outside
    // the shown dates is stored but not selected.
    for (CBCGPAppointment* p : added)
        if (m_pCurrentView && m_pCurrentView->GetQueryedAppointments().Contains(p))
            SelectAppointment(p, TRUE, FALSE);
    AdjustLayout(TRUE);
    return TRUE;
}

// Lets one change run at a time. Starting a drag, cut or paste while another runs returns FALSE,
// and passing NONE ends whatever is running.
BOOL CBCGPPlannerManagerCtrl::UpdateChangeOperation(BCGP_PLANNER_CHANGE_OPERATION operation, BOOL result)
{
    (void)result;
    if (operation == BCGP_PLANNER_CHANGE_OPERATION_NONE) {
        m_ChangeOperation = BCGP_PLANNER_CHANGE_OPERATION_NONE;
        return TRUE;
    }
    if (m_ChangeOperation != BCGP_PLANNER_CHANGE_OPERATION_NONE)
        return FALSE;
    m_ChangeOperation = operation;
    return TRUE;
}

BOOL CBCGPPlannerManagerCtrl::IsEditCopyEnabled() const { return m_pInPlaceEdit || !m_Selected.empty(); }

BOOL CBCGPPlannerManagerCtrl::IsEditPasteEnabled() const
{
    return !m_bReadOnly && IsClipboardFormatAvailable(GetClipboardFormat());
}

// The array argument is not used here. EditCopy passes one that lives until the data and the text
// are written.
std::vector<const CBCGPAppointment*> CBCGPPlannerManagerCtrl::GetAppointmentsToCopy(CBCGPAppointmentArray&) const
{
    return std::vector<const CBCGPAppointment*>(m_Selected.begin(), m_Selected.end());
}

void CBCGPPlannerManagerCtrl::RemoveCopiedAppointments() { RemoveSelectedAppointments(TRUE, TRUE); }

HWND CBCGPPlannerManagerCtrl::ClipboardOwner() const
{
    CWnd* main = AfxGetMainWnd();
    // The main window is the owner if there is one, and the planner's own window otherwise.
    return main && main->GetSafeHwnd() ? main->GetSafeHwnd() : GetSafeHwnd();
}

// Returns TRUE when appointments were placed on the clipboard. A copy inside the editor returns
// FALSE, as no appointment was copied.
BOOL CBCGPPlannerManagerCtrl::EditCopy()
{
    if (m_pInPlaceEdit) {
        m_pInPlaceEdit->SendMessage(WM_COPY);
        return FALSE;
    }
    if (!IsEditCopyEnabled() || !OpenClipboard(ClipboardOwner()))
        return FALSE;
    // Emptying also makes the owner passed to OpenClipboard the clipboard's owner. Every way out
    // from here on has to close the clipboard.
    if (!EmptyClipboard()) {
        CloseClipboard();
        return FALSE;
    }
    CBCGPAppointmentArray holder;
    const std::vector<const CBCGPAppointment*> list = GetAppointmentsToCopy(holder);
    CMemFile file(4096);
    BOOL placed = FALSE;
    try {
        SerializeTo(file, list);
        // One block of exactly the data: a paste reads the whole block.
        std::string bytes(static_cast<std::size_t>(file.GetLength()), '\0');
        file.Seek(0, CFile::begin);
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
        HGLOBAL block = GlobalBlockOf(bytes.data(), bytes.size(), GMEM_MOVEABLE | GMEM_SHARE);
        // After a success the block belongs to the system and must not be freed. After a failure
        // it is still ours, hence the release below.
        placed = SetClipboardData(GetClipboardFormat(), block) != nullptr;
        if (!placed && block)
            GlobalFree(block);
    } catch (const CArchiveException&) {
        placed = FALSE;
    } catch (const CFileException&) {
        placed = FALSE;
    }
    // The text is an extra: if placing it fails, the copy still counts as done.
    if (placed) {
        // The desktop's text beside the planner's own data.
        const std::string text = plannerui::JoinClipboardTexts(list);
        if (!text.empty())
            SetClipboardData(CF_TEXT, GlobalBlockOf(text.c_str(), text.size() + 1));
    }
    CloseClipboard();
    return placed;
}

BOOL CBCGPPlannerManagerCtrl::EditCut()
{
    if (m_pInPlaceEdit) {
        m_pInPlaceEdit->SendMessage(WM_CUT);
        return FALSE;
    }
    if (!IsEditCutEnabled())
        return FALSE;
    CChangeOperation operation(*this, BCGP_PLANNER_CHANGE_OPERATION_CUT);
    // Fails while a drag or another operation is running, and nothing has been touched by then.
    if (!operation.IsBegun())
        return FALSE;
    const BOOL copied = EditCopy();
    // The appointments go after the copy has succeeded, so a clipboard that cannot be opened loses
    // nothing.
    if (copied)
        RemoveCopiedAppointments();
    operation.SetResult(copied);
    return copied;
}

// A date of 0 means the start of the selection. While the editor is open, the paste goes to its
// text instead.
BOOL CBCGPPlannerManagerCtrl::EditPaste(const COleDateTime& date)
{
    if (m_pInPlaceEdit) {
        m_pInPlaceEdit->SendMessage(WM_PASTE);
        return FALSE;
    }
    if (!IsEditPasteEnabled())
        return FALSE;
    CChangeOperation operation(*this, BCGP_PLANNER_CHANGE_OPERATION_PASTE);
    if (!operation.IsBegun() || !OpenClipboard(ClipboardOwner()))
        return FALSE;
    // The block belongs to the clipboard, so its bytes are copied out before the clipboard is
    // closed.
    std::string bytes;
    if (HANDLE block = GetClipboardData(GetClipboardFormat()))
        bytes = GlobalBlockBytes(block);
    CloseClipboard();
    BOOL result = FALSE;
    bool failed = false;
    if (!bytes.empty()) {
        // The file works directly on `bytes`, which therefore has to outlive it.
        CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
        try {
            // SerializeFrom adds nothing unless the whole block reads.
            result = SerializeFrom(file, date.m_dt == 0.0 ? GetSelectionStart() : date);
        } catch (const CArchiveException&) {
            failed = true;
        } catch (const CFileException&) {
            failed = true;
        }
    }
    operation.SetResult(result);
    // Reported at the end, when the clipboard is closed and the result is recorded, so whatever
    // OnPasteFailed does holds up neither.
    if (failed)
        OnPasteFailed();
    return result;
}

// ---- Printing ----------------------------------------------------------------------------------------

BOOL CBCGPPlannerManagerCtrl::OnPreparePrinting(CPrintInfo* pInfo)
{
    if (!pInfo)
        return FALSE;
    // The view is fitted to the page, so there is one page whatever the dates.
    pInfo->SetMinPage(1);
    pInfo->SetMaxPage(1);
    return TRUE;
}

void CBCGPPlannerManagerCtrl::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CBCGPPlannerManagerCtrl::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    if (!pDC || !pInfo || !m_pCurrentView)
        return;
    // A view of its own lays the same dates out at the printer's size.
    std::unique_ptr<CBCGPPlannerView> pView = OnCreateView(m_nType);
    // The type may have no view, in which case nothing is printed.
    if (!pView)
        return;
    // A new day view does not know how many days the one on screen shows, so the number is carried
    // over before the date is set.
    if (auto* pDay = dynamic_cast<CBCGPPlannerViewDay*>(pView.get()))
        if (auto* pShown = dynamic_cast<CBCGPPlannerViewDay*>(m_pCurrentView))
            pDay->SetViewDuration(pShown->GetViewDuration());
    pView->SetDate(m_Date);
    // Empty dates stand in for a selection, so no selected range is carried over from the screen.
    pView->SetSelection(COleDateTime(), COleDateTime(), FALSE);
    pView->QueryAppointments();
    LOGFONTA font;
    m_Font.GetLogFont(&font);
    // Nine points at the printer's resolution: at 600 dots per inch this is 9 * 600 / 72 = 75,
    // negative for the height of the characters.
    font.lfHeight = -MulDiv(9, pDC->GetDeviceCaps(LOGPIXELSY), 72);
    CFont printFont;
    printFont.CreateFontIndirect(&font);
    CBaseClip base(pDC);
    CClipScope clip(pDC, pInfo->m_rectDraw);
    HGDIOBJ old = pDC->SelectObject(&printFont);
    // The selection and today's marks are not printed.
    std::vector<CBCGPAppointment*> selected;
    // The view reads the selection from the control while it draws. Swapping in an empty list
    // hides it, and the swap after painting brings it back without any hook being called.
    selected.swap(m_Selected);
    pView->AdjustLayout(pDC, pInfo->m_rectDraw);
    if (auto* pDay = dynamic_cast<CBCGPPlannerViewDay*>(pView.get())) {
        // All the working hours when they fit, from the first one.
        const int step = GetTimeDeltaInMinuts(m_TimeDelta);
        // The fraction of the hour is cut off: 8.5 with a step of 30 minutes gives 8 * 60 / 30 =
        // row 16, which is 8:00. A second layout is needed for the new first row.
        pDay->SetFirstViewRow(static_cast<int>(m_dWorkFirst) * 60 / step);
        pView->AdjustLayout(pDC, pInfo->m_rectDraw);
    }
    pView->OnPaint(pDC, pInfo->m_rectDraw);
    m_Selected.swap(selected);
    // The printer font is a local object and has to be out of the context before it is destroyed
    // at the end.
    pDC->SelectObject(old);
}

void CBCGPPlannerManagerCtrl::OnEndPrinting(CDC*, CPrintInfo*) {}
