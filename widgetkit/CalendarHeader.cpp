#include "widgetkit/CalendarHeader.h"

#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/sysmetrics.h"
#include "widgetkit/DateWnd.h"

#include <algorithm>

using namespace calendarheader;

namespace {

constexpr int kArrowWidth = 50;
constexpr const char* kLongDate = "%A, %B %D, %Y";

std::string LongDate(const CDate& date)
{
    return date.IsValid() ? date.Format(kLongDate) : std::string();
}

}  // namespace

// ---- CBlackHeaderBar ---------------------------------------------------------

BOOL CBlackHeaderBar::Create(CWnd* parent, const RECT& rect)
{
    return CreateEx(0, WS_CHILD | WS_VISIBLE, "BlackDailyHeader", rect, parent, 1);
}

void CBlackHeaderBar::SetTip(CFlatButton& button, const std::string& text)
{
    // A tool of the same window is replaced.
    if (m_pToolTip && button.GetSafeHwnd())
        m_pToolTip->AddTool(&button, text);
}

int CBlackHeaderBar::OnCreate(LPCREATESTRUCT create)
{
    if (CWnd::OnCreate(create) == -1)
        return -1;
    CRect client;
    GetClientRect(&client);
    const COLORREF back = GetSysColor(COLOR_INACTIVECAPTION);
    const COLORREF text = GetSysColor(COLOR_INACTIVECAPTIONTEXT);
    CImageList& images = CDateWnd::GetButtonImages();
    struct Made {
        CFlatButton& button;
        UINT id;
        CRect place;
    };
    const Made made[] = {
        {m_btnPrev, NamesButtonsAtCreation() ? ID_PREV_DAY : ID_PREV_MONTH,
         CRect(client.left, client.top, client.left + kArrowWidth, client.bottom)},
        {m_btnNext, NamesButtonsAtCreation() ? ID_NEXT_DAY : ID_NEXT_MONTH,
         CRect(client.right - kArrowWidth, client.top, client.right, client.bottom)},
        {m_btnDate, ID_DATE, CRect(client.left + kArrowWidth, client.top, client.right - kArrowWidth, client.bottom)},
    };
    for (const Made& m : made) {
        if (!m.button.Create(this, m.id, &m.place))
            return -1;
        m.button.SetDrawFrame(false);
        m.button.SetOwnBackGroundColor(back);
        m.button.SetOwnTextColor(text);
        m.button.SetToolTip(m_pToolTip);
    }
    m_btnPrev.SetImage(&images, IMAGE_PREVIOUS);
    m_btnPrev.SetImageOnLeftOfText(true);
    m_btnPrev.SetNotifyOnRepeat(true);
    m_btnNext.SetImage(&images, IMAGE_NEXT);
    m_btnNext.SetImageOnLeftOfText(false);
    m_btnNext.SetNotifyOnRepeat(true);
    if (NamesButtonsAtCreation()) {
        m_btnPrev.SetWindowText(GetPrevTip());
        m_btnNext.SetWindowText(GetNextTip());
    }
    SetTip(m_btnPrev, GetPrevTip());
    SetTip(m_btnNext, GetNextTip());
    m_btnDate.SetWindowText("Date");
    m_btnDate.SetFontSize(12, true);
    SetTip(m_btnDate, "Click here to change date");
    RepositionWindows();
    return 0;
}

void CBlackHeaderBar::RepositionWindows()
{
    if (!m_btnPrev.GetSafeHwnd() || !CanLayOut())
        return;
    CRect client;
    GetClientRect(&client);
    m_bCompact = false;
    UpdatePrevNextButtonText();
    CSize prev = m_btnPrev.GetMinimumButtonSize();
    CSize next = m_btnNext.GetMinimumButtonSize();
    const CSize date = m_btnDate.GetMinimumButtonSize();
    if (prev.cx + next.cx + date.cx > client.Width()) {
        m_bCompact = true;
        UpdatePrevNextButtonText();
        prev = m_btnPrev.GetMinimumButtonSize();
        next = m_btnNext.GetMinimumButtonSize();
    }
    m_btnPrev.MoveWindow(client.left, client.top, prev.cx, client.Height());
    m_btnNext.MoveWindow(client.right - next.cx, client.top, next.cx, client.Height());
    m_btnDate.MoveWindow(client.left + prev.cx, client.top, std::max<int>(0, client.Width() - prev.cx - next.cx),
                         client.Height());
}

void CBlackHeaderBar::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RepositionWindows();
}

void CBlackHeaderBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, GetSysColor(COLOR_INACTIVECAPTION));
}

// ---- CBlackDailyHeader -------------------------------------------------------

CBlackDailyHeader::CBlackDailyHeader()
{
    MapCommand(ID_PREV_DAY, [this] { ForwardToParent(ID_PREV_DAY); });
    MapCommand(ID_NEXT_DAY, [this] { ForwardToParent(ID_NEXT_DAY); });
    MapCommand(ID_DATE, [] {});
}

void CBlackDailyHeader::ForwardToParent(UINT id)
{
    try {
        CWnd* parent = GetParent();
        if (!parent) {
            _brassert_("pParent != NULL", __FILE__, __LINE__);
            CQBXException::RaiseError("pParent != NULL", "CalendarHeader", __FILE__, __LINE__);
        }
        parent->SendMessage(WM_COMMAND, id, 0);
    } catch (const CQBXException& error) {
        error.ReportError(GetSafeHwnd());
    }
}

void CBlackDailyHeader::UpdatePrevNextButtonText()
{
    m_btnPrev.SetWindowText(m_bCompact ? "" : "Previous Day");
    m_btnNext.SetWindowText(m_bCompact ? "" : "Next Day");
}

void CBlackDailyHeader::SetDate(const CDate& date)
{
    m_date = date;
    UpdatePrevNextButtonText();
    m_btnDate.SetWindowText(LongDate(date));
    SetTip(m_btnPrev, LongDate(date - 1));
    SetTip(m_btnNext, LongDate(date + 1));
    m_btnDate.Redraw();
}

// ---- CBlackMonthlyHeader -----------------------------------------------------

CBlackMonthlyHeader::CBlackMonthlyHeader()
{
    MapCommand(ID_PREV_MONTH, [this] { OnChangeMonth(-1); });
    MapCommand(ID_NEXT_MONTH, [this] { OnChangeMonth(+1); });
    MapCommandRange(ID_STEP_FIRST, ID_STEP_LAST,
                    [this](UINT id) { OnChangeMonth(static_cast<int>(id) - static_cast<int>(ID_STEP_ZERO)); });
    MapCommand(ID_DATE, [] {});
}

void CBlackMonthlyHeader::SetDateWnd(CDateWnd* dateWnd)
{
    m_pDateWnd = dateWnd;
    RepositionWindows();
}

void CBlackMonthlyHeader::UpdatePrevNextButtonText()
{
    if (m_bCompact) {
        m_btnPrev.SetWindowText("");
        m_btnNext.SetWindowText("");
    } else if (m_bWeekMode) {
        m_btnPrev.SetWindowText("Previous Week");
        m_btnNext.SetWindowText("Next Week");
    } else {
        m_btnPrev.SetWindowText("Previous Month");
        m_btnNext.SetWindowText("Next Month");
    }
}

void CBlackMonthlyHeader::SetDate(const CDate& date, bool week)
{
    m_date = date;
    if (week != m_bWeekMode) {
        m_bWeekMode = week;
        SetTip(m_btnDate, week ? "Click here to change week" : "Click here to change month");
    }
    UpdatePrevNextButtonText();
    m_btnDate.SetWindowText(GetHeaderString(0));
    SetTip(m_btnPrev, GetHeaderString(-1));
    SetTip(m_btnNext, GetHeaderString(+1));
    m_btnDate.Redraw();
}

CDate CBlackMonthlyHeader::AddMonth(const CDate& date, int n) const
{
    if (m_bWeekMode)
        return date + 7 * n;
    int year = date.GetYear();
    int month = date.GetMonth();
    dategrid::StepMonth(year, month, n);
    const int day = std::min(date.GetDay(), CDate::dpm(year, month));
    return CDate(year, month, day);
}

std::string CBlackMonthlyHeader::GetHeaderString(int n) const
{
    if (!m_date.IsValid())
        return {};
    if (!m_bWeekMode) {
        CDate first(m_date.GetYear(), m_date.GetMonth(), 1);
        return AddMonth(first, n).Format("%B, %Y");
    }
    const CDate start = m_date + 7 * n;
    const CDate end = start + 6;
    if (start.GetYear() != end.GetYear())
        return start.Format("%B %D, %Y") + " - " + end.Format("%B %D, %Y");
    if (start.GetMonth() != end.GetMonth())
        return start.Format("%B %D") + " - " + end.Format("%B %D, %Y");
    return start.Format("%B %D") + " - " + end.Format("%D, %Y");
}

void CBlackMonthlyHeader::OnChangeMonth(int step)
{
    if (m_pDateWnd)
        m_pDateWnd->SetDate(AddMonth(m_date, step), true);
}
