/*
 * Draws a month grid of six weeks, or one week of it, and lets mouse, keys and toolbar move a
 * selected date. m_dtDate is the selection, m_dtViewable picks the month shown and m_dtFirstCell
 * is the top-left day that all mapping between dates, cells and holiday bits counts from. Most
 * changes pass through SetDate, which checks the limits, lets SyncView move the grid, refreshes
 * the header and then tells the parent. Layout sizes come from SetDimensionsFor, which needs the
 * font heights measured by SetFont, and Paint relies on both.
 */
#include "widgetkit/DateWnd.h"

#include "foundation/QBXException.h"
#include "plaintools/ColorUtils.h"
#include "plaintools/HolidayDates.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/keyboard.h"
#include "platform/wintypes/sysmetrics.h"
#include "widgetkit/CalendarHeader.h"
#include "widgetkit/OurColors.h"
#include "widgetkit/WidgetKitModule.h"
#include "wintools/DrawHelpers.h"

#include <algorithm>
#include <cstring>

using namespace dategrid;

namespace {

constexpr DWORD kClipChildren = 0x02000000;   // WS_CLIPCHILDREN
constexpr LRESULT kWantArrows = 1;            // DLGC_WANTARROWS
// Six weeks of seven days. The holiday bits take one bit a cell, so 42 cells fit into the 48 bits
// of six bytes.
constexpr int kCells = 42;
constexpr int kHeaderBarHeight = 30;
constexpr const char* kSource = "DateWnd";

// Logs the failed condition, then throws, so no statement after a call runs. Guarded turns the
// exception into a report; outside it the exception reaches the caller.
[[noreturn]] void Raise(const char* expression, int line)
{
    _brassert_(expression, __FILE__, static_cast<unsigned>(line));
    CQBXException::RaiseError(expression, kSource, __FILE__, line);
}

bool SameMonth(const CDate& a, const CDate& b)
{
    return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth();
}

// Keeps a day that the target month lacks within it: day 31 carried into February 2023 becomes 28.
CDate CutDay(int year, int month, int day)
{
    return CDate(year, month, std::clamp(day, 1, CDate::dpm(year, month)));
}

// Sets count bits from the cell on, stopping after the last byte.
void SetBits(BYTE bits[6], int byteIndex, BYTE mask, int count)
{
    // The mask moves up through a byte and then starts again at bit 0 of the next. From byte 0
    // with mask 0x40, a count of 3 sets bits 6 and 7 of byte 0 and bit 0 of byte 1.
    while (count-- > 0 && byteIndex < 6) {
        bits[byteIndex] |= mask;
        mask = static_cast<BYTE>(mask << 1);
        if (mask == 0) {
            mask = 1;
            ++byteIndex;
        }
    }
}

// The movable days of one Gregorian year.
struct SYearDays {
    int year = 0;
    CDate easter;
    CDate passover;
    CDate roshHashanah;
    CDate chanukah;
};

SYearDays YearDays(int year)
{
    return SYearDays{year, holidays::EasterSunday(year), holidays::FirstDayOfPassover(year),
                     holidays::RoshHashanah(year), holidays::FirstDayOfChanukah(year)};
}

// The days (of the month) of the fixed-date and weekday holidays of the
// month, as (day, 1) for the Canadian and United States sets.
void WeekdayRuleDays(int year, int month, BYTE sets, std::vector<int>& days)
{
    days.clear();
    auto nth = [&](int k, int weekday) { return DayOfNthDOW(year, month, k, weekday); };
    // Weekdays count from 1 for Sunday, the same numbering that GetDayOfWeek results are tested
    // against in this code.
    constexpr int sunday = 1, monday = 2, wednesday = 4, thursday = 5;
    try {
        if (sets & HOLIDAYS_CANADIAN) {
            if (month == 5)
                days.push_back(nth(9, monday) - 7);
            if (month == 7)
                days.push_back(1);
            if (month == 12)
                days.push_back(26);
        }
        if (sets & HOLIDAYS_US) {
            switch (month) {
            case 1: days.insert(days.end(), {1, nth(3, monday)}); break;
            case 2: days.insert(days.end(), {14, nth(3, monday)}); break;
            case 3: days.push_back(17); break;
            case 4: days.insert(days.end(), {nth(1, sunday), nth(10, wednesday)}); break;
            case 5: days.insert(days.end(), {nth(2, sunday), nth(9, monday)}); break;
            case 6: days.push_back(nth(3, sunday)); break;
            case 7: days.push_back(4); break;
            case 9: days.push_back(nth(1, monday)); break;
            case 10: days.insert(days.end(), {nth(2, monday), nth(9, sunday), 31}); break;
            // The Tuesday after the first Monday, which is not always the first Tuesday: in
            // November 2022 the 1st was a Tuesday, the first Monday was the 7th, and so the 8th is
            // marked.
            case 11: days.insert(days.end(), {nth(1, monday) + 1, 11, nth(4, thursday)}); break;
            case 12: days.push_back(25); break;
            default: break;
            }
        }
    } catch (...) {
        // A month the weekday rules cannot count (before 1900) marks none.
        days.clear();
    }
}

}  // namespace

namespace dategrid {

// Carries over year ends in both directions: month 11 of 2023 plus 3 is 14, so month 2 of 2024;
// month 1 of 2024 minus 1 is month 12 of 2023. The years are not limited here; chMonth does that.
void StepMonth(int& year, int& month, int step)
{
    month += step;
    while (month > 12) {
        month -= 12;
        ++year;
    }
    while (month < 1) {
        month += 12;
        --year;
    }
}

// These two dates are the starting values of m_dtMin and m_dtMax, but the keyboard steps, chMonth,
// chYear and DrawDate use them directly. A narrower range from SetMinMax is enforced by SetDate
// and SetViewableDate instead.
CDate MinimumDate()
{
    return CDate(1971, 1, 1);
}

CDate MaximumDate()
{
    return CDate(2035, 12, 31);
}

// Cell i is bit i % 8 of byte i / 8, so cell 10 is bit 2 of byte 1; Paint reads the bits back the
// same way. With no sets or an invalid first cell all bits stay clear.
void ComputeHolidayBits(CDate firstCell, BYTE sets, BYTE bits[6])
{
    std::memset(bits, 0, 6);
    if (sets == 0 || !firstCell.IsValid())
        return;
    // Forty-two days in a row touch at most two calendar years, so two slots are enough and the
    // reference daysOf returns is not overwritten while it is in use.
    SYearDays years[2];
    int yearCount = 0;
    auto daysOf = [&](int year) -> const SYearDays& {
        for (int i = 0; i < yearCount; ++i)
            if (years[i].year == year)
                return years[i];
        years[yearCount % 2] = YearDays(year);
        return years[yearCount++ % 2];
    };
    std::vector<int> ruleDays;
    ruleDays.reserve(8);
    // No real date has year 0, so the first cell fills ruleDays; afterwards the rules run again
    // only when the walk enters another month.
    int ruleYear = 0, ruleMonth = 0;
    CDate d = firstCell;
    for (int i = 0; i < kCells; ++i, ++d) {
        const int byteIndex = i / 8;
        const BYTE mask = static_cast<BYTE>(1u << (i % 8));
        auto mark = [&](int count) { SetBits(bits, byteIndex, mask, count); };
        const SYearDays& year = daysOf(d.GetYear());
        if (sets & HOLIDAYS_JEWISH) {
            const CDate& rh = year.roshHashanah;
            if (!rh.IsNull()) {
                if (d == rh + holidays::kPurimFromRoshHashanah || d == rh + holidays::kShavuotFromRoshHashanah ||
                    d == rh || d == rh + holidays::kSukkotFromRoshHashanah)
                    mark(2);
                if (d == rh + holidays::kYomKippurFromRoshHashanah)
                    mark(1);
                // One call marks the whole run of eight days: starting at cell 3 it sets cells 3
                // to 10. SetBits cuts a run that goes on past the last byte.
                if (d == year.passover || d == year.chanukah)
                    mark(8);
            }
        }
        // All four United States days hang on Easter Sunday. For 31 March 2024 they are that day,
        // Good Friday on 29 March, Palm Sunday on 24 March and Ash Wednesday on 14 February. The
        // Canadian set marks Easter Monday.
        if (!year.easter.IsNull()) {
            if ((sets & HOLIDAYS_CANADIAN) && d == year.easter + 1)
                mark(1);
            if ((sets & HOLIDAYS_US) &&
                (d == year.easter || d == year.easter - 2 || d == year.easter - 46 || d == year.easter - 7))
                mark(1);
        }
        if (sets & (HOLIDAYS_CANADIAN | HOLIDAYS_US)) {
            if (d.GetYear() != ruleYear || d.GetMonth() != ruleMonth) {
                ruleYear = d.GetYear();
                ruleMonth = d.GetMonth();
                WeekdayRuleDays(ruleYear, ruleMonth, sets, ruleDays);
            }
            if (std::find(ruleDays.begin(), ruleDays.end(), d.GetDay()) != ruleDays.end())
                mark(1);
        }
    }
}

}  // namespace dategrid

// ---- CDateWnd ------------------------------------------------------------------

int CDateWnd::s_nViewYearCount = 12;
// Two characters for each number from 0 to 32, so day n starts at offset 2 * n: day 7 is at 14 and
// reads " 7". DrawDate gets its text from here without formatting anything.
const char* CDateWnd::DayNumberArray = " 0 1 2 3 4 5 6 7 8 91011121314151617181920212223242526272829303132";
CImageList CDateWnd::button_images;

// Loads the pictures on the first call and shares them among all windows of the class. InitButtons
// calls it while the resource handle points at this module, where the bitmap is looked for.
CImageList& CDateWnd::GetButtonImages()
{
    if (!button_images.IsCreated())
        button_images.Create(IDB_DATEWND_BUTTONS, 16, 16, RGB(0, 128, 0));
    return button_images;
}

CDateWnd::CDateWnd() : m_dtMin(MinimumDate()), m_dtMax(MaximumDate())
{
    MapCommand(ID_DEC_DATE, [this] { OnDecDate(); });
    MapCommand(ID_INC_DATE, [this] { OnIncDate(); });
    MapCommand(ID_DEC_MONTH, [this] { OnDecMonth(); });
    MapCommand(ID_INC_MONTH, [this] { OnIncMonth(); });
    MapCommand(ID_DEC_YEAR, [this] { OnDecYear(); });
    MapCommand(ID_INC_YEAR, [this] { OnIncYear(); });
    MapCommand(ID_TODAY, [this] { OnToday(); });
    MapCommand(ID_DIARY, [this] { OnDiary(); });
    MapCommand(ID_SPLIT_MODE, [this] { OnSplitMode(); });
}

CDateWnd::~CDateWnd()
{
    // Destroying the window runs OnDestroy, which deletes the header and clears its pointer. The
    // delete below then has something to free only if a header is left without that having
    // happened.
    if (GetSafeHwnd())
        DestroyWindow();
    delete m_pBlackMonthlyHeader;
}

// Keeps a CQBXException from leaving a message handler by reporting it against this window.
// Exceptions of other types pass through.
template <class Handler>
void CDateWnd::Guarded(Handler handler)
{
    try {
        handler();
    } catch (const CQBXException& error) {
        error.ReportError(GetSafeHwnd());
    }
}

BOOL CDateWnd::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The low three bits of the style are the control's own options and are masked out of the
    // window style: a style ending in 5 stores 5 and hands on the rest. The id is kept for
    // NotifyParent.
    m_dwOptions = style & 7;
    m_nID = id;
    const DWORD windowStyle = GetWindowStyle() | (style & ~static_cast<DWORD>(7));
    if (!LoadStandardCursor(IDC_ARROW))
        Raise("NULL != hCursor", __LINE__);
    const BOOL success = CreateEx(0, windowStyle, std::string(), rect, parent, id);
    if (!success)
        Raise("success ? true : false", __LINE__);
    return success;
}

DWORD CDateWnd::GetWindowStyle() const
{
    return WS_CHILD | WS_VISIBLE | kClipChildren;
}

int CDateWnd::Valid() const
{
    return GetSafeHwnd() != nullptr;
}

void CDateWnd::SetMinMax(CDate min, CDate max)
{
    m_dtMin = min;
    m_dtMax = max;
}

void CDateWnd::GetMinMax(CDate& min, CDate& max) const
{
    min = m_dtMin;
    max = m_dtMax;
}

void CDateWnd::SetFirstDayOfWeek(int day)
{
    // Any value: the weekday band counts round to it again.
    m_nFirstDayOfWeek = ((day % 7) + 7) % 7;
}

bool CDateWnd::HaveFocus() const
{
    return GetSafeHwnd() && CWnd::GetFocus() == this;
}

// The month whose cells count as belonging to the grid: that of the selected date, or that of the
// month in view when AllowGrayingViewableMonth is false. Cells of other months take the phantom
// colour.
int CDateWnd::CurrentMonth() const
{
    return AllowGrayingViewableMonth() ? m_dtDate.GetMonth() : m_dtViewable.GetMonth();
}

bool CDateWnd::DrawingPhantomCell() const
{
    return MonthDraw() != CurrentMonth() && !m_bWeeklyView;
}

void CDateWnd::SetFont(CFont* font, bool redraw)
{
    if (!font || !font->GetSafeHandle())
        Raise("(pFont != NULL) && ((HFONT)pFont->GetSafeHandle() != NULL)", __LINE__);
    // Builds its own regular and bold fonts from the description, so the caller's font may go away
    // afterwards; Initialize passes a local one.
    LOGFONTA description{};
    font->GetLogFont(&description);
    m_font.DeleteObject();
    m_fontBold.DeleteObject();
    m_font.CreateFontIndirect(&description);
    description.lfWeight = 700;
    m_fontBold.CreateFontIndirect(&description);
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, m_font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(screen, &metrics);
    SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    // At least 1, because DrawHeader divides by it to choose between long and short day names.
    m_nAveCharWidth = std::max<int>(1, metrics.tmAveCharWidth);
    m_nTextHeight = m_nDOWTextHeight = metrics.tmHeight;
    m_nDOWHeight = metrics.tmHeight + metrics.tmExternalLeading;
    if (redraw && GetSafeHwnd())
        Invalidate();
}

// ---- Creation ------------------------------------------------------------------

int CDateWnd::OnCreate(LPCREATESTRUCT create)
{
    // Goes first, since layout reads the heading height that SetFont measures and the header needs
    // a date.
    Initialize();
    if (CFrameWnd::OnCreate(create) == -1)
        return -1;
    HINSTANCE client = AfxGetResourceHandle();
    if (!client)
        Raise("NULL != hInstResourceClient", __LINE__);
    HINSTANCE library = GetModuleHandle(widgetkit::kModuleName);
    if (!library)
        Raise("NULL != hInstResourceDll", __LINE__);
    AfxSetResourceHandle(library);
    const BOOL made = m_wndToolBar.Create(this, IncludeEnhancements ? IDD_DATEWND_TOOLBAR_ENHANCED : IDD_DATEWND_TOOLBAR,
                                          CBRS_TOP, ID_TOOLBAR);
    // Put back before the result is tested, so that a raised error does not leave the client
    // looking up its resources in this module. InitButtons follows the same order.
    AfxSetResourceHandle(client);
    if (!made)
        Raise("false", __LINE__);
    m_wndToolBar.EnableWindow(TRUE);
    InitButtons();
    return 0;
}

void CDateWnd::Initialize()
{
    LOGFONTA description{};
    HDC screen = ::GetDC(nullptr);
    InitDefaultScreenFont(description, "Arial", 8, ::GetDeviceCaps(screen, LOGPIXELSY));
    ::ReleaseDC(nullptr, screen);
    CFont font;
    font.CreateFontIndirect(&description);
    SetFont(&font, true);
    m_nTrackWhere = 0;
    if (m_dtDate.IsNull()) {
        // With syncing off, SetDate only stores today and repaints. SyncView then takes it as the
        // month in view and computes the first cell and the holiday bits.
        m_bSyncOnSetDate = false;
        SetDate(Today(), false);
        m_bSyncOnSetDate = true;
        SyncView(true);
    }
    if (!m_pDropTarget) {
        m_pDropTarget = _DndRegister(this);
        if (!m_pDropTarget)
            _brassert_("NULL != m_pDropTarget", __FILE__, __LINE__);
    }
}

void CDateWnd::InitButtons()
{
    HINSTANCE resourceClient = AfxGetResourceHandle();
    if (!resourceClient)
        Raise("NULL != hInstResourceClient", __LINE__);
    HINSTANCE library = GetModuleHandle(widgetkit::kModuleName);
    if (!library)
        Raise("NULL != hInstResourceDll", __LINE__);
    AfxSetResourceHandle(library);
    CImageList& images = GetButtonImages();
    m_toolTip.Create(&m_wndToolBar, TTS_NOPREFIX);
    struct SButton {
        CFlatButton& button;
        UINT id;
        int image;   // -1: none
        const char* tip;
        bool enhancedOnly;
    };
    const bool enhanced = IncludeEnhancements;
    // An image of -1 means none. The split button has no tip here because UpdateHints gives it one
    // that depends on the view mode.
    const SButton buttons[] = {
        {m_btnDaily, ID_DAILY_VIEW, 18, "To Daily view", true},
        {m_btnWeekly, ID_WEEKLY_VIEW, 19, "To Weekly view", true},
        {m_btnMonthly, ID_MONTHLY_VIEW, 20, "To Monthly View", true},
        {m_btnSplitMode, ID_SPLIT_MODE, 21, nullptr, true},
        {m_btnPrevMonth, ID_DEC_MONTH, 10, "Previous Month", false},
        {m_btnNextMonth, ID_INC_MONTH, 11, "Next Month", false},
        {m_btnPrevYear, ID_DEC_YEAR, 10, "Previous Year", false},
        {m_btnNextYear, ID_INC_YEAR, 11, "Next Year", false},
        {m_btnToday, ID_TODAY, enhanced ? 17 : -1, "Go To Today", false},
        {m_btnWeekCaption, ID_WEEK_CAPTION, -1, nullptr, true},
        {m_btnDiary, ID_DIARY, 8, "Show Diary", true},
    };
    for (const SButton& b : buttons) {
        if (b.enhancedOnly && !enhanced)
            continue;
        // A button that cannot be made is left out and the rest go on; later code therefore tests
        // GetSafeHwnd before it touches a button.
        if (!b.button.Create(&m_wndToolBar, b.id, nullptr))
            continue;
        if (b.image >= 0)
            b.button.SetImage(&images, b.image);
        b.button.SetToolTip(&m_toolTip);
        if (b.tip)
            m_toolTip.AddTool(&b.button, b.tip);
        b.button.SetDrawFrame(false);
    }
    if (!enhanced)
        m_btnToday.SetWindowText("Today");
    for (CFlatButton* repeating : {&m_btnPrevMonth, &m_btnNextMonth, &m_btnPrevYear, &m_btnNextYear})
        repeating->SetNotifyOnRepeat(true);
    const bool bOk = m_wndToolBar.SubclassDlgItem(IDC_MONTH, &m_cbMonth) && m_wndToolBar.SubclassDlgItem(IDC_YEAR, &m_cbYear);
    AfxSetResourceHandle(resourceClient);
    if (!bOk)
        Raise("bOk ? true : false", __LINE__);
    if (enhanced) {
        if (m_pBlackMonthlyHeader)
            _brassert_("m_pBlackMonthlyHeader == NULL", __FILE__, __LINE__);
        delete m_pBlackMonthlyHeader;
        m_pBlackMonthlyHeader = new CBlackMonthlyHeader;
        m_pBlackMonthlyHeader->SetDateWnd(this);
        m_pBlackMonthlyHeader->SetToolTip(&m_toolTip);
        // Made at its height, so that the first layout counts it.
        CRect area;
        GetClientRect(&area);
        m_pBlackMonthlyHeader->Create(this, CRect(0, hhToolbar(), area.right, hhToolbar() + kHeaderBarHeight));
    }
    CRect area;
    GetClientRect(&area);
    SetDimensionsFor(area);
    // UpdateHeader does nothing until this is set, which covers the calls made by SetDate and
    // SyncView during Initialize, when the combo boxes are not attached yet. The explicit call
    // below fills them for the first time.
    m_bButtonsCreated = true;
    UpdateHeader();
}

void CDateWnd::OnDestroy()
{
    // The header window is destroyed and deleted here, ahead of the base class, and the pointer
    // cleared so that the destructor does not delete it twice.
    if (m_pBlackMonthlyHeader) {
        m_pBlackMonthlyHeader->DestroyWindow();
        delete m_pBlackMonthlyHeader;
        m_pBlackMonthlyHeader = nullptr;
    }
    CFrameWnd::OnDestroy();
    m_font.DeleteObject();
    m_fontBold.DeleteObject();
    if (m_pDropTarget) {
        _DndRevoke(m_pDropTarget);
        m_pDropTarget = nullptr;
    }
    m_bButtonsCreated = false;
}

// ---- Layout ----------------------------------------------------------------------

int CDateWnd::hhToolbar() const
{
    // Counts as no height while printing or when the bar sits under another parent, so the header
    // and grid move up by that much.
    if (m_bPrinting || !m_wndToolBar.GetSafeHwnd() || m_wndToolBar.GetParent() != this)
        return 0;
    CRect bar;
    m_wndToolBar.GetWindowRect(&bar);
    return bar.Height();
}

int CDateWnd::hhBlackMonthlyHeader() const
{
    if (!m_pBlackMonthlyHeader || !m_pBlackMonthlyHeader->GetSafeHwnd())
        return 0;
    CRect bar;
    m_pBlackMonthlyHeader->GetWindowRect(&bar);
    return bar.Height();
}

int CDateWnd::hhTotal() const
{
    // The y of the first grid row, and the border Map2Where tests against with the same sum. With
    // a toolbar of 26, a header of 30, day names of 14 and 3 spare pixels it is 75.
    return hhToolbar() + m_nExtraTop + m_nDOWHeight + hhBlackMonthlyHeader() + 2;
}

int CDateWnd::hhDOWTextTop() const
{
    return hhBlackMonthlyHeader() + hhToolbar() + m_nExtraTop / 2 + 1;
}

// Divides the client area into cells. At 300 x 245, with a toolbar of 26, a header of 30 and day
// names of 14, a cell is 42 wide and the grid starts at x = 3. 173 pixels of height remain, so six
// rows are 28 high and the 5 left over go to m_nExtraTop above the day names.
void CDateWnd::SetDimensionsFor(const CRect& client)
{
    m_nCellWidth = client.Width() / 7;
    // The floor of 4 keeps the cell sizes positive however small the window gets; Map2Date and
    // Paint divide by them.
    if (m_nCellWidth < 5)
        m_nCellWidth = 4;
    const int rows = m_bWeeklyView ? 1 : 6;
    const int available = client.Height() - m_nDOWHeight - hhBlackMonthlyHeader() - hhToolbar() - 2;
    m_nRowHeight = available / rows;
    if (m_nRowHeight < 5)
        m_nRowHeight = 4;
    m_nExtraTop = std::max(0, available - m_nRowHeight * rows);
    m_nGridLeft = (client.Width() - 7 * m_nCellWidth) / 2;
    if (m_bPrinting)
        return;
    if (m_pBlackMonthlyHeader && m_pBlackMonthlyHeader->GetSafeHwnd())
    {
        m_pBlackMonthlyHeader->MoveWindow(0, hhToolbar(), client.right, kHeaderBarHeight);
        m_pBlackMonthlyHeader->RepositionWindows();
    }
    if (IncludeEnhancements && m_wndToolBar.GetSafeHwnd())
        PlaceEnhancedButtons();
}

void CDateWnd::PlaceEnhancedButtons()
{
    CRect bar;
    m_wndToolBar.GetClientRect(&bar);
    // Fills the bar from the right: each window takes its own width plus a gap of 2, so the first
    // in the array ends up rightmost. The tops stay as they are.
    int right = bar.right - 10;
    CWnd* placed[] = {&m_btnToday,     &m_btnDaily, &m_btnWeekly, &m_btnMonthly, &m_btnSplitMode,
                      m_wndToolBar.GetDlgItem(IDC_TOOLBAR_SEPARATOR), &m_btnDiary};
    for (CWnd* window : placed) {
        if (!window || !window->GetSafeHwnd())
            continue;
        CRect place;
        window->GetWindowRect(&place);
        m_wndToolBar.ScreenToClient(&place);
        window->MoveWindow(right - place.Width(), place.top, place.Width(), place.Height());
        right -= place.Width() + 2;
    }
    if (m_btnWeekCaption.GetSafeHwnd() && m_btnSplitMode.GetSafeHwnd()) {
        CRect caption, split;
        m_btnWeekCaption.GetWindowRect(&caption);
        m_btnSplitMode.GetWindowRect(&split);
        // The caption gives way when the buttons, placed from the right, reach it in a narrow
        // window.
        m_btnWeekCaption.ShowWindow(caption.right > split.left ? SW_HIDE : SW_SHOW);
    }
}

void CDateWnd::OnSize(UINT type, int cx, int cy)
{
    CFrameWnd::OnSize(type, cx, cy);
    // The frame keeps its dialog bar as wide as itself.
    if (m_wndToolBar.GetSafeHwnd() && !m_bPrinting)
        m_wndToolBar.MoveWindow(0, 0, cx, m_wndToolBar.GetDefaultSize().cy);
    SetDimensionsFor(CRect(0, 0, cx, cy));
}

CRect CDateWnd::Map2Rect(CDate date) const
{
    // Counts days from the first cell: 10 days on is row 1, column 3. In weekly view there is one
    // row, so a date lands in its weekday's column whatever its week.
    const long n = date - m_dtFirstCell;
    const long row = m_bWeeklyView ? 0 : n / 7;
    const int left = m_nGridLeft + static_cast<int>(n % 7) * m_nCellWidth;
    const int top = hhTotal() + m_nRowHeight * static_cast<int>(row);
    return CRect(left, top, left + m_nCellWidth, top + m_nRowHeight);
}

int CDateWnd::Map2Row(CDate date) const
{
    return static_cast<int>((date - m_dtFirstCell) / 7);
}

CDate CDateWnd::Map2Date(CPoint point) const
{
    CRect client;
    GetClientRect(&client);
    client.top = hhTotal();
    if (point.x < 0 || !client.PtInRect(point) || m_dtFirstCell.IsNull())
        return {};
    // Pixels in the side margins are clamped to the nearest column. In weekly view the row under
    // the mouse is the week shown, not the one computed from y.
    const int row = m_bWeeklyView ? m_nWeekRow : std::clamp((point.y - client.top) / m_nRowHeight, 0, 5);
    const int column = std::clamp((point.x - m_nGridLeft) / m_nCellWidth, 0, 6);
    return m_dtFirstCell + (row * 7 + column);
}

int CDateWnd::Map2Where(CPoint point) const
{
    return point.y >= hhBlackMonthlyHeader() + 2 + hhToolbar() + m_nExtraTop + m_nDOWHeight ? 1 : 0;
}

bool CDateWnd::Map2Diary(CPoint point) const
{
    // The rectangles are what DrawDate overrides add to the vector Paint hands them; the base
    // DrawDate adds none.
    return std::any_of(m_arrDiaryRects.begin(), m_arrDiaryRects.end(),
                       [point](const CRect& rect) { return rect.PtInRect(point); });
}

// ---- The month -------------------------------------------------------------------

CDate CDateWnd::CalcDate0(CDate date) const
{
    const CDate first(date.GetYear(), date.GetMonth(), 1);
    // Sunday is 0 here. The rule below always puts 1 to 8 days of the month before in front, which
    // OnLButtonUp and ScrollMonths count on, and the longest month still ends by cell 38. With
    // weeks from Sunday, 1 May 2024 is a Wednesday and the grid starts 3 days back on 28 April; 1
    // September 2024 is a Sunday and it starts 7 days back, on 25 August.
    const int w = first.GetDayOfWeek() - 1;
    const int f = m_nFirstDayOfWeek;
    int back = w - f;
    if (w < f + 2)
        back += 7;
    return first - back;
}

// Works from m_dtViewable, which the caller must have set before. Returns true only when the first
// cell moved; the holiday bits are renewed together with it, since they are indexed from that
// cell.
bool CDateWnd::UpdateMonth(CDate)
{
    if (!m_dtViewable.IsValid())
        return false;
    const CDate first = CalcDate0(m_dtViewable);
    if (first == m_dtFirstCell)
        return false;
    m_dtFirstCell = first;
    UpdateHolidays();
    if (GetSafeHwnd()) {
        UpdateHeader();
        Invalidate();
    }
    return true;
}

void CDateWnd::SetViewableDate(CDate date)
{
    if (date < m_dtMin || date > m_dtMax)
        return;
    // Within the same month the grid stays as it is and m_dtViewable keeps its old day; only a
    // weekly view is refreshed, because its row may have been changed.
    if (SameMonth(date, m_dtViewable)) {
        if (m_bWeeklyView) {
            Invalidate();
            UpdateHeader();
        }
        return;
    }
    m_dtViewable = date;
    UpdateMonth(date);
}

// Returns true when the whole window was invalidated, either for another month or for another week
// row in weekly view. SetDate uses this to decide whether repainting single cells is enough.
bool CDateWnd::SyncView(bool fromSelection)
{
    if (fromSelection)
        m_dtViewable = m_dtDate;
    if (UpdateMonth(m_dtViewable)) {
        // The row must be taken after UpdateMonth, as Map2Row counts from the new first cell.
        m_nWeekRow = Map2Row(m_dtViewable);
        UpdateHeader();
        return true;
    }
    if (!m_bWeeklyView)
        return false;
    const int row = Map2Row(m_dtViewable);
    if (row == m_nWeekRow)
        return false;
    m_nWeekRow = row;
    UpdateHeader();
    Invalidate();
    return true;
}

// The date that stands for what is on screen. In monthly view the selection counts if it lies in
// the month shown, otherwise the 1st does. In weekly view, with a week starting on 5 May, a
// selection of 9 May is 4 days in and is returned, while 12 May is 7 days on and gives 5 May.
CDate CDateWnd::GetWeekDate(bool preferSelection) const
{
    if (!m_bWeeklyView) {
        if (!preferSelection)
            return m_dtViewable;
        if (SameMonth(m_dtDate, m_dtViewable))
            return m_dtDate;
        return CDate(m_dtViewable.GetYear(), m_dtViewable.GetMonth(), 1);
    }
    const CDate start = m_dtFirstCell + 7 * m_nWeekRow;
    const long after = m_dtDate - start;
    if (preferSelection && after >= 0 && after <= 6)
        return m_dtDate;
    return start;
}

void CDateWnd::UpdateHolidays()
{
    ComputeHolidayBits(m_dtFirstCell, m_bHolidaySets, m_abHolidayBits);
}

bool CDateWnd::IsDateOn(CDate date, CDate start, int offset) const
{
    return !start.IsNull() && date == start + offset;
}

void CDateWnd::GenerateBits(int byteIndex, BYTE mask, int count)
{
    SetBits(m_abHolidayBits, byteIndex, mask, count);
}

// ---- The selection ----------------------------------------------------------------

void CDateWnd::InvalidateDate(CDate date)
{
    if (date.IsNull() || !GetSafeHwnd())
        return;
    const CRect cell = Map2Rect(date);
    InvalidateRect(&cell, FALSE);
}

void CDateWnd::SetDate(CDate date, bool notify)
{
    // A date outside the limits is dropped without a notification, so the step commands can pass
    // any date.
    if (date < m_dtMin || date > m_dtMax || !date.IsValid())
        return;
    const CDate old = m_dtDate;
    m_dtDate = date;
    if (!m_dtFirstCell.IsNull())
        m_nWeekRow = Map2Row(date);
    if (!GetSafeHwnd())
        return;
    if (!old.IsNull())
        InvalidateDate(old);
    const int week = date.GetWeekNumber(m_nFirstWeekOfYear, m_nFirstDayOfWeek);
    // The mouse handlers turn syncing off so that the grid does not move under a held button. Then
    // one cell is enough if old and new share the month, and in weekly view also the row;
    // otherwise everything is repainted.
    if (m_bSyncOnSetDate) {
        if (!SyncView(true)) {
            if (week != m_nWeekNumber)
                UpdateHeader();
            InvalidateDate(date);
        }
    } else if (SameMonth(date, old) && (!m_bWeeklyView || Map2Row(old) == Map2Row(date))) {
        InvalidateDate(date);
    } else {
        Invalidate();
    }
    // Stored before UpdateHeader, whose week caption reads it. The parent is told last, so its
    // handler finds the selection, view and header already in step.
    m_nWeekNumber = week;
    UpdateHeader();
    if (notify)
        NotifyParent(DWN_DATECHANGED);
}

// Steps the caller's year and month in place and returns the selected day in that month, cut to
// its length: 31 January 2023 plus one month is 28 February. Past the range it stops at the first
// or last month, so December 2035 plus one gives the same date again.
CDate CDateWnd::chMonth(int& year, int& month, int step) const
{
    StepMonth(year, month, step);
    const CDate low = MinimumDate();
    const CDate high = MaximumDate();
    if (year < low.GetYear()) {
        year = low.GetYear();
        month = 1;
    } else if (year > high.GetYear()) {
        year = high.GetYear();
        month = 12;
    }
    return CutDay(year, month, m_dtDate.GetDay());
}

// Years stop at both ends of the range. 29 February 2024 plus one year becomes 28 February 2025.
CDate CDateWnd::chYear(int& year, int step) const
{
    year = std::clamp(year + step, MinimumDate().GetYear(), MaximumDate().GetYear());
    return CutDay(year, std::clamp(m_dtDate.GetMonth(), 1, 12), m_dtDate.GetDay());
}

void CDateWnd::UpdateHeader()
{
    if (!m_bButtonsCreated)
        return;
    const CDate d = GetWeekDate(true);
    if (!d.IsValid())
        return;
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (m_cbMonth.GetSafeHwnd()) {
        m_cbMonth.ResetContent();
        for (const char* month : months)
            m_cbMonth.AddString(month);
        m_cbMonth.SetCurSel(d.GetMonth() - 1);
        m_cbMonth.Invalidate();
    }
    if (m_cbYear.GetSafeHwnd()) {
        // The list runs half the count to either side of the year shown, within the limits: 2024
        // gives 2018 to 2030 and 2033 gives 2027 to 2035. OnSelchangeYear computes the same first
        // year to read an index back, so both must change together.
        const int first = std::max(d.GetYear() - s_nViewYearCount / 2, m_dtMin.GetYear());
        const int last = std::min(d.GetYear() + s_nViewYearCount / 2, m_dtMax.GetYear());
        m_cbYear.ResetContent();
        for (int year = first; year <= last; ++year)
            m_cbYear.AddString(std::to_string(year).c_str());
        // Setting a selection in code sends no CBN_SELCHANGE, so filling the boxes does not come
        // back as a choice by the user.
        m_cbYear.SetCurSel(d.GetYear() - first);
        m_cbYear.Invalidate();
    }
    if (IncludeEnhancements && m_btnWeekCaption.GetSafeHwnd()) {
        m_btnWeekCaption.SetWindowText("Week " + std::to_string(m_nWeekNumber));
        m_btnWeekCaption.Invalidate();
    }
    if (m_pBlackMonthlyHeader && m_pBlackMonthlyHeader->GetSafeHwnd())
        m_pBlackMonthlyHeader->SetDate(GetWeekDate(false), m_bWeeklyView);
}

// ---- Views ---------------------------------------------------------------------------

CFlatButton* CDateWnd::ViewButton(VIEWMODE mode)
{
    switch (mode) {
    case VIEW_MONTHLY: return &m_btnMonthly;
    case VIEW_WEEKLY: return &m_btnWeekly;
    case VIEW_DAILY: return &m_btnDaily;
    }
    return nullptr;
}

void CDateWnd::SetViewMode(VIEWMODE mode)
{
    // The first call has no earlier button to release. Choosing the same mode again releases and
    // presses the same button. Only the buttons and hints change here; the weekly layout is
    // switched by SetWeeklyView.
    if (m_bViewModeSet)
        if (CFlatButton* old = ViewButton(m_eViewMode); old && old->GetSafeHwnd())
            old->SetAlwaysPressed(false);
    m_eViewMode = mode;
    m_bViewModeSet = true;
    if (CFlatButton* now = ViewButton(mode); now && now->GetSafeHwnd())
        now->SetAlwaysPressed(true);
    UpdateHints();
}

void CDateWnd::UpdateHints()
{
    if (!m_btnSplitMode.GetSafeHwnd() || !m_toolTip.GetSafeHwnd())
        return;
    const char* tip = m_eViewMode == VIEW_MONTHLY  ? "Show Monthly and Daily views"
                      : m_eViewMode == VIEW_WEEKLY ? "Show Weekly and Daily views"
                                                   : "";
    m_toolTip.AddTool(&m_btnSplitMode, tip);
}

void CDateWnd::SetWeeklyView(bool on)
{
    if (!IncludeEnhancements)
        Raise("IncludeEnhancements", __LINE__);
    if (on == m_bWeeklyView)
        return;
    m_bWeeklyView = on;
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // The row count goes from six to one or back, so the row height has to be computed again
    // before the repaint.
    SetDimensionsFor(client);
    UpdateHeader();
    Invalidate();
}

void CDateWnd::SetSplitMode(bool on)
{
    if (!IncludeEnhancements) {
        _brassert_("IncludeEnhancements", __FILE__, __LINE__);
        return;
    }
    m_bSplitMode = on;
    if (GetSafeHwnd() && m_btnSplitMode.GetSafeHwnd())
        m_btnSplitMode.SetAlwaysPressed(on);
}

// ---- Colours and drawing decisions -------------------------------------------------

COLORREF CDateWnd::GetFillColor() { return GetSysColor(COLOR_WINDOW); }
// Asked from the system at each call, so a changed colour scheme appears with the next paint.
COLORREF CDateWnd::GetTextColor() { return GetSysColor(COLOR_WINDOWTEXT); }
COLORREF CDateWnd::GetButtonColor() { return GetSysColor(COLOR_BTNFACE); }
COLORREF CDateWnd::GetButtonHotColor() { return GetSysColor(COLOR_HIGHLIGHT); }
COLORREF CDateWnd::GetHeaderColor() { return GetSysColor(COLOR_ACTIVECAPTION); }
COLORREF CDateWnd::GetHeaderTextColor() { return GetSysColor(COLOR_CAPTIONTEXT); }
COLORREF CDateWnd::GetHighlightColor() { return GetSysColor(COLOR_HIGHLIGHT); }
COLORREF CDateWnd::GetHighlightTextColor() { return GetSysColor(COLOR_HIGHLIGHTTEXT); }
COLORREF CDateWnd::GetInactiveHighlightColor() { return GetSysColor(COLOR_INACTIVECAPTION); }
COLORREF CDateWnd::GetInactiveHighlightTextColor() { return GetSysColor(COLOR_INACTIVECAPTIONTEXT); }
COLORREF CDateWnd::GetGrayColor() { return GetSysColor(COLOR_GRAYTEXT); }
COLORREF CDateWnd::GetHolidayColor() { return GetSysColor(COLOR_HIGHLIGHT); }
COLORREF CDateWnd::GetOutlineColor() { return GetSysColor(COLOR_BTNSHADOW); }

// False means the month and year commands move the selected date; true would make them move only
// the view and leave the selection alone.
bool CDateWnd::AllowFreeScrolling() { return false; }
bool CDateWnd::AllowGrayingViewableMonth() const { return true; }

bool CDateWnd::DrawingSelection()
{
    return DrawingCurrentDate();
}

bool CDateWnd::DrawingActiveWeekend()
{
    const int weekday = m_dtDraw.GetDayOfWeek();
    return (weekday == 1 || weekday == 7) && (MonthDraw() == CurrentMonth() || m_bWeeklyView);
}

bool CDateWnd::UseHolidayTextColor()
{
    // The selected day keeps the selection colours even on a holiday, and days of the neighbouring
    // months are not picked out except in weekly view.
    return m_bHolidayCell && !DrawingSelection() && (MonthDraw() == CurrentMonth() || m_bWeeklyView);
}

COLORREF CDateWnd::SelectionBackColor()
{
    return HaveFocus() ? GetHighlightColor() : GetInactiveHighlightColor();
}

COLORREF CDateWnd::SelectionTextColor()
{
    return HaveFocus() ? GetHighlightTextColor() : GetInactiveHighlightTextColor();
}

COLORREF CDateWnd::DrawingFillColor()
{
    // The selection comes before the phantom colour, so a selected day of another month still
    // shows as selected. On paper no selection is drawn.
    if (DrawingSelection() && !m_bPrinting)
        return SelectionBackColor();
    if (DrawingPhantomCell())
        return GetSysColor(COLOR_SCROLLBAR);
    return GetFillColor();
}

COLORREF CDateWnd::DrawingTextColor()
{
    if (UseHolidayTextColor())
        return GetHolidayColor();
    if (DrawingSelection() && !m_bPrinting)
        return SelectionTextColor();
    return GetTextColor();
}

// ---- Painting -------------------------------------------------------------------------

void CDateWnd::OnPaint()
{
    CPaintDC dc(this);
    m_bPrinting = 0;
    if (!dc.m_hDC)
        Guarded([] { Raise("pdc->m_hDC != NULL && ps.hdc != NULL", __LINE__); });
    else
        Paint(&dc, CRect(dc.m_ps.rcPaint));
}

// Redraws the header only when the area reaches above the grid, then the side margins and the
// cells the area touches. The decision functions called on the way read m_dtDraw and
// m_bHolidayCell, so both must match the cell being drawn.
void CDateWnd::Paint(CDC* dc, const CRect& area)
{
    CRect client;
    GetClientRect(&client);
    dc->SetBkMode(TRANSPARENT);
    const int gridTop = hhTotal();
    HGDIOBJ oldFont = nullptr;
    if (area.top < gridTop) {
        oldFont = dc->SelectObject(&m_fontBold);
        DrawHeader(dc, client);
        dc->SelectObject(&m_font);
    } else {
        oldFont = dc->SelectObject(&m_font);
    }
    // Has to follow DrawHeader, which leaves the alignment centred; DrawDate gives the right edge
    // of the number.
    dc->SetTextAlign(TA_RIGHT);
    const int gridRight = m_nGridLeft + 7 * m_nCellWidth;
    // The margins are filled by hand because WM_ERASEBKGND is answered without erasing anything.
    if (area.left < m_nGridLeft)
        dc->FillSolidRect(CRect(client.left, gridTop, m_nGridLeft, client.bottom),
                          GetNamedColor(NC_CALENDAR_BUTTON_BACKGROUND));
    if (area.right > gridRight)
        dc->FillSolidRect(CRect(gridRight, gridTop, client.right, client.bottom),
                          GetNamedColor(NC_CALENDAR_BUTTON_BACKGROUND));
    m_arrDiaryRects.clear();
    if (m_dtFirstCell.IsNull() || area.bottom <= gridTop || m_nRowHeight <= 0) {
        dc->SelectObject(oldFont);
        return;
    }
    int firstRow = std::max(0, (area.top - gridTop) / m_nRowHeight);
    // The bottom edge is exclusive, hence the 1. With the grid at 75 and rows of 28, an area
    // ending at 131 covers rows 0 and 1: (131 - 75 - 1) / 28 is 1.
    int lastRow = std::min(5, (area.bottom - gridTop - 1) / m_nRowHeight);
    if (m_bWeeklyView)
        firstRow = lastRow = std::clamp(m_nWeekRow, 0, 5);
    const int right = std::min<int>(area.right, gridRight);
    const int firstColumn = std::max(0, (area.left - m_nGridLeft) / m_nCellWidth);
    const int lastColumn = std::min(6, (right - m_nGridLeft) / m_nCellWidth);
    m_dtDraw = m_dtFirstCell + (firstRow * 7 + firstColumn);
    HDC hdc = dc->GetSafeHdc();
    int y = gridTop + (m_bWeeklyView ? 0 : m_nRowHeight * firstRow);
    for (int row = firstRow; row <= lastRow; ++row) {
        CDayLine line;
        line.m_dtFirst = m_dtDraw - firstColumn;
        line.m_dtLast = line.m_dtFirst + 6;
        line.m_rcLine = CRect(m_nGridLeft, y, gridRight, y + m_nRowHeight);
        int x = m_nGridLeft + firstColumn * m_nCellWidth;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const int i = row * 7 + column;
            m_bHolidayCell = (m_abHolidayBits[i / 8] >> (i % 8)) & 1;
            const CRect cell(x, y, x + m_nCellWidth, y + m_nRowHeight);
            HRGN region = CreateRectRgn(cell.left, cell.top, cell.right, cell.bottom);
            // Limits drawing to the cell, so wide text or an override cannot spill into its
            // neighbours. The DC keeps a copy of the region, which is why it can be deleted after
            // each cell.
            SelectClipRgn(hdc, region);
            DrawDate(dc, m_dtDraw, cell, m_arrDiaryRects, line);
            SelectClipRgn(hdc, nullptr);
            DeleteObject(region);
            ++m_dtDraw;
            x += m_nCellWidth;
        }
        // After the loop the date stands one past the last column drawn; this moves it to the
        // first drawn column of the next week. With columns 2 to 4 it stands at column 5 and adds
        // 4, which is 7 days after column 2.
        m_dtDraw += firstColumn - lastColumn + 6;
        y += m_nRowHeight;
    }
    dc->SelectObject(oldFont);
}

void CDateWnd::DrawDate(CDC* dc, CDate date, const CRect& cell, std::vector<CRect>&, const CDayLine&)
{
    const COLORREF fill = DrawingFillColor();
    COLORREF text = DrawingTextColor();
    // Text too close to the fill is replaced by its complement, for example black by white.
    if (!ColorContrastIsOK(text, fill))
        text = 0xFFFFFF - text;
    dc->FillSolidRect(cell, fill);
    // Cells outside the range of the calendar are filled but get no number.
    if (date >= MinimumDate() && date <= MaximumDate()) {
        dc->SetTextColor(text);
        dc->TextOut(cell.right - 1, cell.top, DayNumberArray + 2 * date.GetDay(), 2);
    }
}

void CDateWnd::FillHeader(CDC* dc, const CRect& band)
{
    dc->FillSolidRect(band, GetHeaderColor());
}

void CDateWnd::DrawHeader(CDC* dc, const CRect& client)
{
    // Three letters when the cell holds three of twice the average width, otherwise one: with an
    // average of 5 that takes a cell of 30 pixels.
    const int letters = m_nCellWidth / (2 * m_nAveCharWidth) >= 3 ? 3 : 1;
    dc->SetTextAlign(TA_CENTER);
    dc->SetTextColor(GetTextColor());
    const int toolbar = hhToolbar();
    const int header = hhBlackMonthlyHeader();
    FillHeader(dc, CRect(client.left, toolbar, client.right, toolbar + m_nExtraTop + m_nDOWHeight + header + 2));
    dc->SetTextColor(GetHeaderTextColor());
    HDC hdc = dc->GetSafeHdc();
    LOGFONTA description{};
    InitDefaultScreenFont(description, "MS Sans Serif", 8, dc->GetDeviceCaps(LOGPIXELSY));
    HFONT font = CreateFontIndirectA(&description);
    HGDIOBJ oldFont = dc->SelectObject(font);
    const int top = toolbar;
    const int bottom = toolbar + m_nExtraTop + m_nDOWHeight + header + 1;
    const int textTop = hhDOWTextTop();
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW));
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HGDIOBJ oldPen = SelectObject(hdc, shadow);
    static const char names[] = "SunMonTueWedThuFriSat";
    int x = m_nGridLeft;
    int day = m_nFirstDayOfWeek;
    // Tests at the end because the loop starts on the day it stops at; it runs seven times. Each
    // name is three characters long, so day 2 starts at offset 6, "Tue".
    do {
        const int edge = x + m_nCellWidth - 1;
        MoveToEx(hdc, edge, top, nullptr);
        LineTo(hdc, edge, bottom);
        LineTo(hdc, x, bottom);
        HGDIOBJ before = SelectObject(hdc, light);
        MoveToEx(hdc, x, top, nullptr);
        LineTo(hdc, x, bottom - 1);
        MoveToEx(hdc, x, top, nullptr);
        LineTo(hdc, x + m_nCellWidth - 2, top);
        SelectObject(hdc, before);
        dc->TextOut(x + m_nCellWidth / 2, textTop, names + 3 * day, letters);
        day = (day + 1) % 7;
        x += m_nCellWidth;
    } while (day != m_nFirstDayOfWeek);
    // The old pen and font go back into the DC before the new ones are deleted, since an object
    // still selected cannot be deleted properly.
    SelectObject(hdc, oldPen);
    dc->SelectObject(oldFont);
    DeleteObject(shadow);
    DeleteObject(light);
    DeleteObject(font);
}

// ---- Messages ----------------------------------------------------------------------------

LRESULT CDateWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Claims the background as erased, which avoids flicker; Paint fills the header, margins and
    // cells itself.
    case WM_ERASEBKGND: return TRUE;
    // Without this answer a dialog would use the arrow keys to move the focus, and OnKeyDown would
    // not see them.
    case WM_GETDLGCODE: return kWantArrows;
    default: return CFrameWnd::WindowProc(message, wParam, lParam);
    }
}

BOOL CDateWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == CBN_SELCHANGE) {
        if (LOWORD(wParam) == IDC_MONTH) {
            OnSelchangeMonth();
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_YEAR) {
            OnSelchangeYear();
            return TRUE;
        }
    }
    return CFrameWnd::OnCommand(wParam, lParam);
}

void CDateWnd::OnSetFocus(CWnd* oldFocus)
{
    CFrameWnd::OnSetFocus(oldFocus);
    // Selection colours depend on the focus, so the selected cell is repainted when it comes and
    // when it goes.
    InvalidateDate(m_dtDate);
}

void CDateWnd::OnKillFocus(CWnd* newFocus)
{
    CFrameWnd::OnKillFocus(newFocus);
    InvalidateDate(m_dtDate);
}

void CDateWnd::NotifyParent(UINT code)
{
    // Takes the form of a control notification: id in the low word, code in the high word and the
    // window in lParam. SendMessage returns only after the parent has handled it.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(m_nID, code), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CDateWnd::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    Guarded([&] {
        const bool control = GetKeyState(VK_CONTROL) < 0;
        CDate d = m_dtDate;
        int year = d.GetYear();
        int month = d.GetMonth();
        switch (key) {
        // Page Up switches between month and week; it does not move the date. SetWeeklyView raises
        // when the enhancements are off, and Guarded reports it.
        case VK_PRIOR: SetWeeklyView(!m_bWeeklyView); break;
        case VK_HOME: d = Today(); break;
        case VK_LEFT:
            if (control)
                d = chMonth(year, month, -1);
            else if (d != MinimumDate())
                d = d - 1;
            break;
        case VK_RIGHT:
            if (control)
                d = chMonth(year, month, +1);
            else if (d != MaximumDate())
                d = d + 1;
            break;
        case VK_UP:
            if (control)
                d = chYear(year, -1);
            else if (d - 7 >= MinimumDate())
                d = d - 7;
            break;
        case VK_DOWN:
            if (control)
                d = chYear(year, +1);
            else if (d + 7 <= MaximumDate())
                d = d + 7;
            break;
        default: break;
        }
        // Keys that change nothing, and steps stopped at the limit, send no notification.
        if (d != m_dtDate)
            SetDate(d, true);
    });
    CFrameWnd::OnKeyDown(key, repeat, flags);
}

void CDateWnd::OnLButtonDown(UINT flags, CPoint point)
{
    CFrameWnd::OnLButtonDown(flags, point);
    SetFocus();
    m_nTrackWhere = Map2Where(point);
    if (m_nTrackWhere != 1)
        return;
    const CDate d = Map2Date(point);
    if (!d.IsNull() && d != m_dtDate) {
        // Keeps the month still while the button is down. A press on a day of the neighbouring
        // month selects it in place, and the grid follows in OnLButtonUp.
        m_bSyncOnSetDate = false;
        SetDate(d, true);
        m_bSyncOnSetDate = true;
    }
    SetCapture();
}

void CDateWnd::OnMouseMove(UINT flags, CPoint point)
{
    if (m_nTrackWhere == 1) {
        const CDate d = Map2Date(point);
        // Outside the grid the date is null and the selection stays on the last day passed. The
        // parent hears of each day only with m_bContinuousUpdate on; otherwise OnLButtonUp tells
        // it once.
        if (!d.IsNull() && d != m_dtDate) {
            m_bSyncOnSetDate = false;
            SetDate(d, m_bContinuousUpdate);
            m_bSyncOnSetDate = true;
        }
    }
    CFrameWnd::OnMouseMove(flags, point);
}

void CDateWnd::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_nTrackWhere == 1) {
        m_nTrackWhere = 0;
        if (!m_bContinuousUpdate)
            NotifyParent(DWN_DATECHANGED);
        ReleaseCapture();
        // The first cell always lies in the month before the one shown, so one month on is the
        // month shown. With a first cell of 28 April 2024 that is May; a drag that ended on 2 June
        // brings June into view now.
        int year = m_dtFirstCell.GetYear();
        int month = m_dtFirstCell.GetMonth();
        StepMonth(year, month, 1);
        if (m_dtDate.GetYear() != year || m_dtDate.GetMonth() != month)
            SyncView(true);
    }
    m_nTrackWhere = 0;
    CFrameWnd::OnLButtonUp(flags, point);
}

void CDateWnd::OnLButtonDblClk(UINT flags, CPoint point)
{
    // A second quick click above the grid arrives as a double click and is treated as an ordinary
    // press.
    if (Map2Date(point).IsNull()) {
        OnLButtonDown(flags, point);
        return;
    }
    if (!Map2Diary(point)) {
        NotifyParent(DWN_DBLCLK);
        CFrameWnd::OnLButtonDblClk(flags, point);
    } else if (CWnd* parent = GetParent()) {
        parent->SendMessage(WM_COMMAND, ID_OPEN_DIARY, 0);
    }
}

// ---- Toolbar commands -------------------------------------------------------------------

void CDateWnd::OnDecDate()
{
    SetDate(m_dtDate - 1, true);
}

void CDateWnd::OnIncDate()
{
    SetDate(m_dtDate + 1, true);
}

void CDateWnd::OnDecMonth()
{
    if (AllowFreeScrolling()) {
        ScrollMonths(-1);
        return;
    }
    int year = m_dtDate.GetYear();
    int month = m_dtDate.GetMonth();
    const CDate d = chMonth(year, month, -1);
    SetDate(d, m_bContinuousUpdate);
    SetDate(d, true);
}

void CDateWnd::OnIncMonth()
{
    if (AllowFreeScrolling()) {
        ScrollMonths(+1);
        return;
    }
    int year = m_dtDate.GetYear();
    int month = m_dtDate.GetMonth();
    const CDate d = chMonth(year, month, +1);
    // At the end of the range chMonth returns the same date, and then nothing is sent.
    if (d != m_dtDate)
        SetDate(d, true);
}

void CDateWnd::OnDecYear()
{
    if (AllowFreeScrolling()) {
        ScrollYears(-1);
        return;
    }
    int year = m_dtDate.GetYear();
    SetDate(chYear(year, -1), true);
}

void CDateWnd::OnIncYear()
{
    if (AllowFreeScrolling()) {
        ScrollYears(+1);
        return;
    }
    int year = m_dtDate.GetYear();
    SetDate(chYear(year, +1), true);
}

void CDateWnd::ScrollMonths(int step)
{
    // Going on, 45 days after the first cell always falls in the next month, between its 7th and
    // 17th: from 28 April 2024, with May in view, it is 12 June.
    if (!m_bWeeklyView) {
        // The top-left cell lies in the month before the shown one.
        SetViewableDate(step < 0 ? m_dtFirstCell : m_dtFirstCell + 45);
        return;
    }
    const int row = m_nWeekRow + step;
    if (row >= 0 && row <= 5) {
        m_nWeekRow = row;
    } else {
        // The week before the first row or after the last, in its month's grid.
        const CDate week = step < 0 ? m_dtFirstCell - 7 : m_dtFirstCell + 42;
        if (week < m_dtMin || week > m_dtMax)
            return;
        // The view moves first, because the row has to be counted in the new month's grid. From
        // May 2024 the week after the last row starts on 9 June, and in the June grid, which
        // begins on 26 May, that is row 2.
        SetViewableDate(week);
        m_nWeekRow = Map2Row(week);
    }
    UpdateHeader();
    Invalidate();
}

void CDateWnd::ScrollYears(int step)
{
    // Fourteen days after the first cell is between the 7th and 14th of the month shown, a day
    // that exists in every month of every year.
    const CDate middle = m_dtFirstCell + 14;
    SetViewableDate(CDate(middle.GetYear() + step, middle.GetMonth(), middle.GetDay()));
}

void CDateWnd::ShowChosenDate(CDate chosen)
{
    if (chosen < m_dtMin || chosen > m_dtMax)
        return;
    m_dtViewable = chosen;
    SyncView(false);
    m_nWeekRow = Map2Row(chosen);
    // In monthly view this is always a day of the chosen month, so the method ends here. In weekly
    // view it may not be: 1 May 2024 lies in the week from 28 April, so with the selection
    // elsewhere the view goes on to the week of 8 May.
    const CDate header = GetWeekDate(true);
    if (SameMonth(header, chosen))
        return;
    if (!m_bWeeklyView)
        Raise("InWeeklyView()", __LINE__);
    // The week shown begins in the month before or after: a week on or back.
    const bool after = header > chosen;
    chosen = after ? chosen - 7 : chosen + 7;
    m_dtViewable = chosen;
    SyncView(false);
    m_nWeekRow = Map2Row(chosen);
    UpdateHeader();
    Invalidate();
}

void CDateWnd::OnSelchangeMonth()
{
    const CDate header = GetWeekDate(true);
    const int month = m_cbMonth.GetCurSel() + 1;
    // Without a selection GetCurSel is -1, which makes the month 0 and is turned down here.
    if (month < 1 || month > 12 || !header.IsValid())
        return;
    const CDate chosen = CutDay(header.GetYear(), month, header.GetDay());
    if (AllowFreeScrolling())
        Guarded([&] { ShowChosenDate(chosen); });
    else
        SetDate(chosen, true);
}

void CDateWnd::OnSelchangeYear()
{
    const CDate header = GetWeekDate(true);
    const int index = m_cbYear.GetCurSel();
    if (index < 0 || !header.IsValid())
        return;
    // The first year of the list as UpdateHeader filled it, plus the index: a list from 2018 and
    // index 3 give 2021.
    const int year = std::max(header.GetYear() - s_nViewYearCount / 2, m_dtMin.GetYear()) + index;
    const CDate date = CutDay(year, header.GetMonth(), header.GetDay());
    if (date < m_dtMin || date > m_dtMax)
        return;
    if (AllowFreeScrolling())
        Guarded([&] { ShowChosenDate(date); });
    else
        SetDate(date, true);
}

void CDateWnd::OnToday()
{
    SetDate(Today(), true);
}

void CDateWnd::OnDiary()
{
    CWnd* parent = GetParent();
    if (!parent) {
        _brassert_("pParent", __FILE__, __LINE__);
        return;
    }
    parent->SendMessage(WM_COMMAND, ID_OPEN_DIARY, 0);
}

void CDateWnd::OnSplitMode()
{
    if (!IncludeEnhancements) {
        _brassert_("IncludeEnhancements", __FILE__, __LINE__);
        return;
    }
    m_bSplitMode = !m_bSplitMode;
    if (m_btnSplitMode.GetSafeHwnd())
        m_btnSplitMode.SetAlwaysPressed(m_bSplitMode);
}

// ---- Drag and drop ------------------------------------------------------------------------

DROPEFFECT CDateWnd::DndEnter(COleDataObject*, CPoint)
{
    return DROPEFFECT_COPY;
}

DROPEFFECT CDateWnd::DndDrag(COleDataObject*, CPoint point)
{
    // Only the grid takes a drop; above it the cursor shows that nothing will be accepted.
    return Map2Where(point) == 1 ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

BOOL CDateWnd::DndDrop(COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}

// ---- CDatePickerWnd -------------------------------------------------------------------------

CDatePickerWnd::CDatePickerWnd()
{
    m_bPrinting = 0;
}

COLORREF CDatePickerWnd::GetBackgroundColor() { return GetNamedColor(NC_CALENDAR_BACKGROUND); }
COLORREF CDatePickerWnd::GetForegroundColor() { return GetNamedColor(NC_CALENDAR_MONTHLY_TEXT); }
COLORREF CDatePickerWnd::GetHeaderTextColor() { return GetNamedColor(NC_CALENDAR_MONTHLY_TEXT); }
COLORREF CDatePickerWnd::GetHolidayColor() { return GetNamedColor(NC_CALENDAR_MONTHLY_TEXT); }
COLORREF CDatePickerWnd::GetHighlightColor() { return GetNamedColor(NC_CALENDAR_HIGHLIGHT); }
COLORREF CDatePickerWnd::GetHighlightTextColor() { return GetNamedColor(NC_CALENDAR_HIGHLIGHT_TEXT); }
COLORREF CDatePickerWnd::GetButtonColor() { return GetNamedColor(NC_CALENDAR_BUTTON_BACKGROUND); }
COLORREF CDatePickerWnd::GetHeaderColor() { return GetNamedColor(NC_CALENDAR_BUTTON_BACKGROUND); }
COLORREF CDatePickerWnd::GetOutlineColor() { return GetNamedColor(NC_CALENDAR_BUTTON_OUTLINE); }
COLORREF CDatePickerWnd::GetButtonHotColor() { return GetNamedColor(NC_CALENDAR_HOT_BUTTON); }
COLORREF CDatePickerWnd::GetGrayColor() { return GetNamedColor(NC_CALENDAR_TEXT_DISABLED); }

void CDatePickerWnd::DrawDate(CDC* dc, CDate date, const CRect& cell, std::vector<CRect>& diaryRects,
                              const CDayLine& line)
{
    // The base draws first, since its fill covers the whole cell and would wipe out the frame.
    CDateWnd::DrawDate(dc, date, cell, diaryRects, line);
    if (!m_pfnIsMarked)
        return;
    bool marked = false;
    try {
        marked = m_pfnIsMarked(date, 0, m_pMarkData);
    } catch (...) {
        // The marking function belongs to the host, so whatever it throws stops here and the paint
        // goes on with the cell unmarked. The flag keeps the trace to one line for each window
        // instead of one for each cell.
        if (!m_bTracedMarkError) {
            m_bTracedMarkError = true;
            _brtrace_("DateWnd: the marking function failed; its cells stay unmarked");
        }
        marked = false;
    }
    if (!marked)
        return;
    HBRUSH brush = CreateSolidBrush(GetNamedColor(NC_CALENDAR_BUTTON_BACKGROUND));
    FrameRect(dc->GetSafeHdc(), &cell, brush);
    DeleteObject(brush);
}
