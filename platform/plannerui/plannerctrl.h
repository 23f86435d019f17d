// The planner control: a window of the window layer that shows the
// appointments of its storage (plannerstorage.h) in one of four views (a
// day, a work week, a week, a month), drawn by us through platform/gdi's
// device contexts (on screen the peer's paint, in tests a memory DC, on
// paper a printer DC), with the mouse and keys of a desktop planner: range
// selection, moving and resizing appointments, editing a description in
// place (child window 2), the clipboard and printing. User-interface thread
// only.
//
// This header is the control's contract: what the calendar's control and
// views call of it, nothing more. Deriving classes replace the view
// factory (OnCreateView) and the views' drawing; the views' layout, hit
// testing, dragging and printing are the control's.
//
// Hit codes (HitTest of the control and of a view):
//   0 nowhere, 1 the time bar (day views), 2 the header (the day views'
//   day captions; the month view's weekday names), 3 the all-day strip
//   (day views), 4 a day's caption (week and month), 5 a time slot or a
//   day cell (a date, not an appointment); 6 and 7 are not used;
//   8 an appointment's body, 9 the edge that holds its start (top in the
//   day views, left elsewhere), 10 the edge that holds its finish.
//
// Notifications to the parent, sent (not posted) as registered messages
// named as the constants below, while parent notification is on; lParam
// the appointment, wParam 0:
//   BCGP_PLANNER_ADD_APPOINTMENT            an appointment was added; an
//                                           answer below 0 drops it
//   BCGP_PLANNER_BEFORE_UPDATE_APPOINTMENT  it is about to change; an
//                                           answer other than 0 keeps it
//   BCGP_PLANNER_UPDATE_APPOINTMENT         it changed
//   BCGP_PLANNER_REMOVE_APPOINTMENT         it is to be removed: 1 remove
//                                           it, 0 (an occurrence) the
//                                           series keeps it as cancelled,
//                                           -1 keep it
// A drag or resize sends before-update and update once, at the drop; one
// cancelled by Esc or WM_CANCELMODE sends nothing and leaves the
// appointment as it was.
#pragma once

#include "platform/gdi/afxgdi.h"
#include "platform/mfcfile/afxfile.h"
#include "platform/plannerui/plannerstorage.h"
#include "platform/ui/bcgpdraw.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/printinfo.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/wnd.h"
#include "platform/wintypes/editmessages.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

constexpr UINT WM_SETREDRAW = 0x000B;

extern const UINT BCGP_PLANNER_ADD_APPOINTMENT;
extern const UINT BCGP_PLANNER_BEFORE_UPDATE_APPOINTMENT;
extern const UINT BCGP_PLANNER_UPDATE_APPOINTMENT;
extern const UINT BCGP_PLANNER_REMOVE_APPOINTMENT;

enum BCGP_PLANNER_TYPE : int {
    BCGP_PLANNER_TYPE_DAY = 0,
    BCGP_PLANNER_TYPE_WORK_WEEK = 1,
    BCGP_PLANNER_TYPE_WEEK = 2,
    BCGP_PLANNER_TYPE_MONTH = 3,
};

enum BCGP_PLANNER_HITTEST : int {
    BCGP_PLANNER_HITTEST_NOWHERE = 0,
    BCGP_PLANNER_HITTEST_TIMEBAR = 1,
    BCGP_PLANNER_HITTEST_HEADER = 2,
    BCGP_PLANNER_HITTEST_HEADER_ALLDAY = 3,
    BCGP_PLANNER_HITTEST_DAY_CAPTION = 4,
    BCGP_PLANNER_HITTEST_CLIENT = 5,
    BCGP_PLANNER_HITTEST_APPOINTMENT = 8,
    BCGP_PLANNER_HITTEST_APPOINTMENT_START = 9,
    BCGP_PLANNER_HITTEST_APPOINTMENT_FINISH = 10,
};

// The time steps of the day views: 60, 30, 20, 15, 10, 6 and 5 minutes.
enum BCGP_PLANNER_TIME_DELTA : int {
    BCGP_PLANNER_TIME_DELTA_60 = 0,
    BCGP_PLANNER_TIME_DELTA_30 = 1,
    BCGP_PLANNER_TIME_DELTA_20 = 2,
    BCGP_PLANNER_TIME_DELTA_15 = 3,
    BCGP_PLANNER_TIME_DELTA_10 = 4,
    BCGP_PLANNER_TIME_DELTA_6 = 5,
    BCGP_PLANNER_TIME_DELTA_5 = 6,
};

// What the planner is changing, while it does (UpdateChangeOperation).
enum BCGP_PLANNER_CHANGE_OPERATION : int {
    BCGP_PLANNER_CHANGE_OPERATION_NONE = 0,
    BCGP_PLANNER_CHANGE_OPERATION_CUT = 1,
    BCGP_PLANNER_CHANGE_OPERATION_PASTE = 2,
    BCGP_PLANNER_CHANGE_OPERATION_DRAG = 3,
};

// Draw flags (SetDrawFlags); the box drawing reads them.
constexpr DWORD BCGP_PLANNER_DRAW_APP_GRADIENT_FILL = 0x01;
constexpr DWORD BCGP_PLANNER_DRAW_APP_ROUNDED_CORNERS = 0x02;
constexpr DWORD BCGP_PLANNER_DRAW_APP_OVERRIDE_SELECTION = 0x04;
constexpr DWORD BCGP_PLANNER_DRAW_APP_NO_MULTIDAY_CLOCKS = 0x08;
constexpr DWORD BCGP_PLANNER_DRAW_APP_DURATION_SHAPE = 0x10;
constexpr DWORD BCGP_PLANNER_DRAW_APP_NO_DURATION = 0x20;
constexpr DWORD BCGP_PLANNER_DRAW_APP_NO_IMAGES = 0x40;
constexpr DWORD BCGP_PLANNER_DRAW_APP_NO_RECURRENCE_IMAGE = 0x80;

// The formatting of a time as the planner writes it (GetFormattedTimeString):
// "%H:%M" in a 24-hour planner, else "%I:%M%p" ("09:30AM").
std::string GetFormattedTimeString(const COleDateTime& time, bool b24Hours);
// A date written with a Windows date picture: d dd ddd dddd, M MM MMM MMMM,
// yy yyyy; text in single quotes as it stands. The names are the user's
// locale's (userlocale.h), English where it gives none.
std::string FormatPlannerDate(const COleDateTime& date, const std::string& picture);

// One piece of an appointment to draw: where, which ends it holds, and what
// the drawing answers (where the in-place editor goes and where a click
// hits the appointment, and whether its texts did not fit).
struct CBCGPAppointmentDrawStruct {
    enum { BORDER_START = 1, BORDER_FINISH = 2, BORDER_BOTH = 3 };
    CRect m_rect;
    int m_Border = BORDER_BOTH;
    CRect m_rectEdit;
    CRect m_rectEditHitTest;
    bool m_bToolTipNeeded = false;
};

// The planner's clock icons: a small clock face for a time of day.
class CBCGPPlannerClockIcons {
public:
    virtual ~CBCGPPlannerClockIcons() = default;
    // Prepares the icons (once); false when they cannot be had.
    virtual bool Initialize();
    virtual bool IsInitialized() const { return m_bInitialized; }
    virtual CSize GetIconSize() const { return CSize(11, 11); }
    // Draws the face for the hour and minute with its top left at the point.
    virtual void DrawIcon(CDC* pDC, CPoint point, const COleDateTime& time);

protected:
    bool m_bInitialized = false;
};

// The colours and shapes the views ask for by role.
class CBCGPPlannerVisualManager {
public:
    virtual ~CBCGPPlannerVisualManager() = default;
    virtual COLORREF GetPlannerBackColor(COLORREF configured) const;
    virtual COLORREF GetGridLineColor() const { return RGB(192, 192, 192); }
    virtual COLORREF GetTimeBarColor() const { return RGB(236, 236, 236); }
    // The background of a day or slot: working, today and selected lighten
    // or mark it.
    virtual COLORREF GetDayBackColor(COLORREF back, bool working, bool today, bool selected) const;
    virtual COLORREF GetCaptionBackColor(bool today, bool selected) const;
    virtual COLORREF GetCaptionTextColor(bool today, bool selected) const;
    // The appointment's colours: fill, second fill, two frame colours and the
    // text colour, which arrive as the background, the background again, a
    // planner colour twice and the foreground.
    virtual void GetAppointmentColors(bool selected, bool allDay, DWORD drawFlags, COLORREF& fill, COLORREF& fill2,
                                      COLORREF& frame1, COLORREF& frame2, COLORREF& text) const;
    // The colour of time texts; CLR_DEFAULT (0xFF000000) keeps the current.
    virtual COLORREF GetTimeTextColor(bool selected) const;
    virtual COLORREF GetDefaultAppointmentColor() const { return RGB(255, 255, 255); }
    virtual COLORREF GetDefaultDurationColor() const { return RGB(0, 0, 255); }
    virtual COLORREF GetSelectionColor() const { return RGB(49, 106, 197); }
    // The manager every planner uses; SetInstance(null) restores ours.
    static CBCGPPlannerVisualManager& GetInstance();
    static void SetInstance(CBCGPPlannerVisualManager* manager);
};

class CBCGPPlannerManagerCtrl;

// Reactions of the window above the control (the calendar's view); a
// parent that derives from it is told, the control's notifications go
// out beside.
class CBCGPPlannerHooks {
public:
    virtual ~CBCGPPlannerHooks() = default;
    virtual void OnAppointmentAdded(CBCGPAppointment*) {}
    virtual void OnAppointmentUpdated(CBCGPAppointment*) {}
    virtual void OnAppointmentDeleted(CBCGPAppointment*) {}
    virtual void OnSelectAppointment(CBCGPAppointment*, BOOL /*selected*/) {}
    // TRUE when handled (the control does nothing more).
    virtual BOOL OnDblClkCtrl(UINT /*flags*/, CPoint /*point*/) { return FALSE; }
    virtual BOOL OnKeyDownCtrl(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) { return FALSE; }
    virtual void OnTypeChanged(int /*oldType*/, int /*newType*/) {}
    virtual void OnDateChanged() {}
};

// One of the four views: its dates, its layout of day rectangles and
// appointment pieces, its hit test, keys and drawing.
class CBCGPPlannerView {
public:
    explicit CBCGPPlannerView(CBCGPPlannerManagerCtrl& planner) : m_Planner(planner) {}
    virtual ~CBCGPPlannerView() = default;
    CBCGPPlannerView(const CBCGPPlannerView&) = delete;
    CBCGPPlannerView& operator=(const CBCGPPlannerView&) = delete;

    virtual int GetType() const = 0;
    CBCGPPlannerManagerCtrl& GetPlanner() const { return m_Planner; }

    // --- Dates -------------------------------------------------------------
    // The first date shown for a date in it (midnight).
    virtual COleDateTime CalculateDateStart(const COleDateTime& date) const;
    // The number of days shown.
    virtual int GetViewDuration() const = 0;
    // The planner date moves here: the first date follows.
    void SetDate(const COleDateTime& date);
    const COleDateTime& GetDateStart() const { return m_DateStart; }
    COleDateTime GetDateEnd() const;
    // The first day of the week (1 Sunday to 7 Saturday) on or before the
    // date.
    static COleDateTime GetFirstWeekDay(const COleDateTime& date, int firstDay);
    // Whether start and finish lie within one day (a finish at the next
    // midnight counts as the same day).
    static bool IsOneDay(const COleDateTime& start, const COleDateTime& finish);

    // --- Selection of a time range -------------------------------------------
    // From first to last: the units (slots of the day views, days of the
    // others) that hold them, the anchor at first.
    virtual void SetSelection(const COleDateTime& first, const COleDateTime& last, BOOL redraw = TRUE);
    // The start of the first unit and the last second of the last.
    COleDateTime GetSelectionStart() const;
    COleDateTime GetSelectionEnd() const;
    const COleDateTime& GetSelectionAnchor() const { return m_SelAnchor; }
    const COleDateTime& GetSelectionLast() const { return m_SelLast; }
    // Whether the date's day lies in the selection (day units).
    BOOL IsDateInSelection(const COleDateTime& date) const;
    // The length of one selection unit.
    virtual COleDateTimeSpan GetSelectionUnit() const { return COleDateTimeSpan(1.0); }

    // --- Layout --------------------------------------------------------------
    // Lays out the client rectangle: days, rows and the pieces of the
    // appointments queried for the view's dates.
    virtual void AdjustLayout(CDC* pDC, const CRect& rectClient);
    void AdjustLayout(BOOL redraw);
    const std::vector<CRect>& GetDayRects() const { return m_DayRects; }
    int GetCaptionHeight() const { return m_nCaptionHeight; }
    int GetRowHeight() const { return m_nRowHeight; }
    const CRect& GetAppsRect() const { return m_rectApps; }
    // The date picture of the day captions, chosen so that they fit.
    const std::string& GetCaptionFormat() const { return m_strCaptionFormat; }
    // The appointments the view shows (the query of its dates).
    const CBCGPAppointmentArray& GetQueryedAppointments() const { return m_Apps; }
    void QueryAppointments();

    // --- Hit testing ---------------------------------------------------------
    virtual int HitTest(CPoint point) const;
    // The appointment under the point (its body or an edge), or null.
    CBCGPAppointment* GetAppointmentFromPoint(CPoint point) const;
    // The date (and in the day views the slot's time) under the point;
    // status invalid outside the days.
    virtual COleDateTime GetDateFromPoint(CPoint point) const;

    // --- Input ---------------------------------------------------------------
    // TRUE when the key was taken.
    virtual BOOL OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnVScroll(UINT code, UINT position, CScrollBar* scrollBar);
    // The vertical bar: where the view stands among what it scrolls. The
    // day views scroll their rows; the others step by weeks or months,
    // the thumb in the middle of three places.
    virtual void GetScrollState(SCROLLINFO& info) const;
    virtual void OnActivate(CBCGPPlannerManagerCtrl& planner, const CBCGPPlannerView* previous);
    virtual void OnDeactivate(CBCGPPlannerManagerCtrl& planner);
    // While an appointment is being dragged, resized or edited in place.
    bool IsCaptureOrEdit() const;

    // --- Drawing ---------------------------------------------------------------
    // Draws the whole view into the rectangle.
    virtual void OnPaint(CDC* pDC, const CRect& rectClient);
    virtual void OnDrawClient(CDC* pDC, const CRect& rect);
    virtual void OnDrawHeader(CDC* pDC, const CRect& rect);
    virtual void OnDrawTimeBar(CDC* pDC, const CRect& rect);
    virtual void OnDrawAppointments(CDC* pDC);
    // One piece of an appointment; the box drawing of the planner by default.
    virtual void DrawAppointmentBox(CDC* pDC, CBCGPAppointment* pApp, CBCGPAppointmentDrawStruct* pDS);
    // Fills a day or slot (working: a working-hour slot, or the month
    // parity of a cell).
    virtual void OnFillPlanner(CDC* pDC, const CRect& rect, BOOL working);
    // Fills a caption; answers the colour its text takes.
    virtual COLORREF OnFillPlannerCaption(CDC* pDC, const CRect& rect, BOOL today, BOOL selected, BOOL noBorder);
    // The header strip (the day captions' row) with its column lines.
    virtual void DrawHeader(CDC* pDC, const CRect& rect, int dxColumn);
    // Alignment 0 left, 1 centre, 2 right; the date in the caption format.
    virtual void DrawCaptionText(CDC* pDC, const CRect& rect, const COleDateTime& date, COLORREF color, int alignment,
                                 BOOL highlight);
    virtual void DrawCaptionText(CDC* pDC, const CRect& rect, const std::string& text, COLORREF color, int alignment,
                                 BOOL highlight);
    // The view asks the visual manager to prepare a day's background or a
    // caption; the colours of the next fill follow.
    void PrepareDayBackground(bool today, bool selected);
    void PrepareCaption(bool header);

    BOOL IsDrawAppsShadow() const;
    BOOL IsDrawTimeAsIcons() const;
    BOOL IsDrawTimeFinish() const;

    // The pieces of the appointments as laid out (for tests and the editor).
    struct Piece {
        CBCGPAppointment* pApp = nullptr;
        CBCGPAppointmentDrawStruct ds;
    };
    const std::vector<Piece>& GetPieces() const { return m_Pieces; }
    // The rectangle of the piece that holds the appointment's start (or the
    // first one), empty when it is not shown.
    CRect GetAppointmentRect(const CBCGPAppointment* pApp) const;

protected:
    // Lays out days and pieces for the view's shape.
    virtual void LayoutDays(CDC* pDC, const CRect& rectClient) = 0;
    virtual void LayoutPieces(CDC* pDC) = 0;
    // The unit that holds the moment (its start).
    virtual COleDateTime UnitOf(const COleDateTime& moment) const;
    // A day rectangle's index for the date, -1 when not shown.
    int DayIndex(const COleDateTime& date) const;
    // Box pieces of an appointment in the day cells, below the cells'
    // captions, one row each in order; rows taken per cell.
    void LayoutBoxesInCells(int rowsTop);
    void DrawBoxAppointment(CDC* pDC, CBCGPAppointment* pApp, CBCGPAppointmentDrawStruct* pDS, bool dayVariant);

    CBCGPPlannerManagerCtrl& m_Planner;
    COleDateTime m_DateStart;
    COleDateTime m_SelAnchor;
    COleDateTime m_SelLast;
    CRect m_rectClient;
    CRect m_rectApps;
    std::vector<CRect> m_DayRects;
    int m_nCaptionHeight = 18;
    int m_nRowHeight = 18;
    std::string m_strCaptionFormat = "d MMMM";
    CBCGPAppointmentArray m_Apps;
    std::vector<Piece> m_Pieces;
    COLORREF m_clrPreparedBack = 0;
    COLORREF m_clrPreparedCaption = 0;
    COLORREF m_clrPreparedCaptionText = 0;
};

// Days side by side: a header of day captions, an all-day strip, and rows
// of time slots beside a time bar, scrolled by rows.
class CBCGPPlannerViewDay : public CBCGPPlannerView {
public:
    using CBCGPPlannerView::CBCGPPlannerView;
    int GetType() const override { return BCGP_PLANNER_TYPE_DAY; }
    int GetViewDuration() const override { return m_nDuration; }
    // The day view shows as many days as its interval (SetDateInterval).
    void SetViewDuration(int days) { m_nDuration = days < 1 ? 1 : days; }
    COleDateTimeSpan GetSelectionUnit() const override;
    COleDateTime GetDateFromPoint(CPoint point) const override;
    int HitTest(CPoint point) const override;
    BOOL OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnVScroll(UINT code, UINT position, CScrollBar* scrollBar) override;
    void GetScrollState(SCROLLINFO& info) const override;
    void OnPaint(CDC* pDC, const CRect& rectClient) override;
    void OnDrawClient(CDC* pDC, const CRect& rect) override;
    void OnDrawHeader(CDC* pDC, const CRect& rect) override;
    void OnDrawTimeBar(CDC* pDC, const CRect& rect) override;
    void DrawAppointmentBox(CDC* pDC, CBCGPAppointment* pApp, CBCGPAppointmentDrawStruct* pDS) override;

    // The first visible row and the number of rows a day has at the step.
    int GetFirstViewRow() const { return m_nFirstRow; }
    void SetFirstViewRow(int row);
    int GetRowCount() const;
    int GetVisibleRows() const { return m_nVisibleRows; }
    const CRect& GetHeaderRect() const { return m_rectHeader; }
    const CRect& GetAllDayRect() const { return m_rectAllDay; }
    const CRect& GetTimeBarRect() const { return m_rectTimeBar; }
    // The rectangle of a slot of a day (row from 0 of the day), clipped to
    // nothing when the row is scrolled away.
    CRect GetSlotRect(int day, int row) const;

protected:
    void LayoutDays(CDC* pDC, const CRect& rectClient) override;
    void LayoutPieces(CDC* pDC) override;
    COleDateTime UnitOf(const COleDateTime& moment) const override;
    // The days a day view of this kind shows from the date on.
    virtual int FirstDayOffset(const COleDateTime&) const { return 0; }

    int m_nDuration = 1;
    int m_nFirstRow = -1;   // -1: the first working hour, at the next layout
    int m_nVisibleRows = 0;
    int m_nTimeBarWidth = 56;
    CRect m_rectHeader;
    CRect m_rectAllDay;
    CRect m_rectTimeBar;
    CRect m_rectSlots;
};

// The working days of the week, Monday to Friday, as a day view.
class CBCGPPlannerViewWorkWeek : public CBCGPPlannerViewDay {
public:
    using CBCGPPlannerViewDay::CBCGPPlannerViewDay;
    int GetType() const override { return BCGP_PLANNER_TYPE_WORK_WEEK; }
    int GetViewDuration() const override { return 5; }
    COleDateTime CalculateDateStart(const COleDateTime& date) const override;
};

// A week in two columns: Monday to Wednesday at the left, Thursday and
// Friday at the right above Saturday and Sunday, which share the last cell.
class CBCGPPlannerViewWeek : public CBCGPPlannerView {
public:
    using CBCGPPlannerView::CBCGPPlannerView;
    int GetType() const override { return BCGP_PLANNER_TYPE_WEEK; }
    int GetViewDuration() const override { return 7; }
    COleDateTime CalculateDateStart(const COleDateTime& date) const override;
    BOOL OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnVScroll(UINT code, UINT position, CScrollBar* scrollBar) override;
    void OnDrawClient(CDC* pDC, const CRect& rect) override;

protected:
    void LayoutDays(CDC* pDC, const CRect& rectClient) override;
    void LayoutPieces(CDC* pDC) override;
};

// Whole weeks as rows of day cells under a row of weekday names; with
// compressed weekends Saturday and Sunday share a column.
class CBCGPPlannerViewMonth : public CBCGPPlannerView {
public:
    using CBCGPPlannerView::CBCGPPlannerView;
    int GetType() const override { return BCGP_PLANNER_TYPE_MONTH; }
    // The weeks that hold the month of the planner date.
    int GetViewDuration() const override { return m_nWeeks * 7; }
    COleDateTime CalculateDateStart(const COleDateTime& date) const override;
    int HitTest(CPoint point) const override;
    BOOL OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnVScroll(UINT code, UINT position, CScrollBar* scrollBar) override;
    void OnPaint(CDC* pDC, const CRect& rectClient) override;
    void OnDrawClient(CDC* pDC, const CRect& rect) override;
    BOOL IsCompressWeekend() const;
    const CRect& GetHeaderRect() const { return m_rectHeader; }

protected:
    void LayoutDays(CDC* pDC, const CRect& rectClient) override;
    void LayoutPieces(CDC* pDC) override;

    int m_nWeeks = 5;
    CRect m_rectHeader;
};

class CBCGPPlannerManagerCtrl : public CWnd {
public:
    CBCGPPlannerManagerCtrl();
    ~CBCGPPlannerManagerCtrl() override;

    // A child window of the parent with a vertical scroll bar; the views are
    // made by OnCreateView.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // --- Appointments ----------------------------------------------------------
    CBCGPAppointmentStorage& GetStorage() const { return *m_pStorage; }
    // Takes the appointment into the storage; tells the parent (add) when
    // notification is on; with query the view asks again, with redraw it
    // repaints. Answers the appointment, null for null, read-only, or when
    // the parent answers the notification below 0 (then it is dropped).
    CBCGPAppointment* AddAppointment(std::unique_ptr<CBCGPAppointment> pApp, BOOL query = TRUE, BOOL redraw = TRUE);
    // The parent is asked (remove); an occurrence of a series becomes a
    // cancelled date of the series when the parent answers 0. FALSE when
    // refused or not found.
    BOOL RemoveAppointment(CBCGPAppointment* pApp, BOOL query = TRUE, BOOL redraw = TRUE);
    void RemoveAllAppointments(BOOL redraw = TRUE);
    // Removes stored appointments (no occurrences) as RemoveAppointment
    // would each, the parent asked for each, the views asked again once at
    // the end; the number removed.
    int RemoveStoredAppointments(const std::vector<CBCGPAppointment*>& apps, BOOL redraw = TRUE);
    // Removes the selected appointments, as RemoveAppointment each; FALSE
    // when any was kept.
    BOOL RemoveSelectedAppointments(BOOL query = TRUE, BOOL redraw = TRUE);
    // The appointment changed (its start was oldStart): tells the parent
    // (before-update, update). FALSE when the parent kept the old state or
    // the appointment is not the planner's.
    BOOL UpdateAppointment(CBCGPAppointment* pApp, const COleDateTime& oldStart, BOOL query = TRUE,
                           BOOL redraw = TRUE);
    // The current view asks its dates again (the selection is kept by
    // appointment, or for an occurrence by series and date).
    void QueryAppointments();
    // The appointments of the range, occurrences expanded; plain appointments
    // borrowed, occurrences owned by the list.
    void QueryAppointments(CBCGPAppointmentArray& list, const COleDateTime& from, const COleDateTime& to) const;
    // The series of an occurrence that the current view shows (or of one in
    // the storage by its rule), else null.
    CBCGPAppointment* GetRecurrenceSeries(const CBCGPAppointment* pOccurrence) const;

    // --- Selection of appointments ---------------------------------------------
    void SelectAppointment(CBCGPAppointment* pApp, BOOL select = TRUE, BOOL redraw = TRUE);
    void ClearAppointmentSelection(BOOL redraw = TRUE);
    int GetSelectedAppointmentsCount() const { return static_cast<int>(m_Selected.size()); }
    const std::vector<CBCGPAppointment*>& GetSelectedAppointments() const { return m_Selected; }
    bool IsAppointmentSelected(const CBCGPAppointment* pApp) const;
    // The time range of the current view's selection.
    COleDateTime GetSelectionStart() const;
    COleDateTime GetSelectionEnd() const;
    void SetSelection(const COleDateTime& first, const COleDateTime& last, BOOL redraw = TRUE);

    // --- Views -----------------------------------------------------------------
    int GetType() const { return m_nType; }
    // A type outside 0 to 3, or one whose view the factory gives none, is
    // refused (FALSE).
    BOOL SetType(int type, BOOL redraw = TRUE);
    CBCGPPlannerView* GetCurrentView() const { return m_pCurrentView; }
    const COleDateTime& GetDate() const { return m_Date; }
    void SetDate(const COleDateTime& date, BOOL redraw = TRUE);
    // Shows the days from start to end: one day in the day view, a range of
    // up to 7 in the day view, whole weeks in the week or month view.
    void SetDateInterval(const COleDateTime& start, const COleDateTime& end, BOOL redraw = TRUE);
    // The first and last date the current view shows.
    COleDateTime GetFirstShownDate() const;
    COleDateTime GetLastShownDate() const;
    // 0 Sunday to 6 Saturday (any value is taken modulo 7).
    int GetFirstDayOfWeek() const { return m_nFirstDayOfWeek; }
    void SetFirstDayOfWeek(int day);
    // The desktop's first day of the week, 0 Sunday: Monday here.
    static int GetSystemFirstDayOfWeek() { return 1; }
    void AdjustLayout(BOOL redraw = TRUE);

    // --- Settings --------------------------------------------------------------
    COLORREF GetBackgroundColor() const { return m_clrBackground; }
    void SetBackgroundColor(COLORREF color, BOOL redraw = TRUE);
    // Working hours as h.mm numbers (9.30 is half past nine).
    void SetWorkingHourMinuteInterval(double first, double last, BOOL redraw = TRUE);
    double GetFirstWorkingHour() const { return m_dWorkFirst; }
    double GetLastWorkingHour() const { return m_dWorkLast; }
    BCGP_PLANNER_TIME_DELTA GetTimeDelta() const { return m_TimeDelta; }
    void SetTimeDelta(BCGP_PLANNER_TIME_DELTA delta, BOOL redraw = TRUE);
    static int GetTimeDeltaInMinuts(BCGP_PLANNER_TIME_DELTA delta);
    BOOL Is24Hours() const { return m_b24Hours; }
    void Set24Hours(BOOL set) { m_b24Hours = set; }
    void SetDrawTimeFinish(BOOL set);
    BOOL IsDrawTimeFinish() const { return m_bDrawTimeFinish; }
    void SetDrawTimeAsIcons(BOOL set);
    BOOL IsDrawTimeAsIcons() const { return m_bDrawTimeAsIcons; }
    void SetCompressWeekend(BOOL set);
    BOOL IsCompressWeekend() const { return m_bCompressWeekend; }
    void SetDrawAppsShadow(BOOL set) { m_bDrawShadow = set; }
    BOOL IsDrawAppsShadow() const { return m_bDrawShadow; }
    DWORD GetDrawFlags() const { return m_dwDrawFlags; }
    void SetDrawFlags(DWORD flags, BOOL redraw = TRUE);
    BOOL IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(BOOL set = TRUE) { m_bReadOnly = set; }
    BOOL IsNotifyParent() const { return m_bNotifyParent; }
    void SetNotifyParent(BOOL set) { m_bNotifyParent = set; }
    // 0 none, 1 only when a text does not fit, 2 always.
    int GetShowToolTip() const { return m_nShowToolTip; }
    void SetShowToolTip(int show) { m_nShowToolTip = show; }
    // The image strip: a bitmap resource cut into pictures cx wide, the
    // colour marking transparent pixels; resource 0 gives the planner's own.
    BOOL SetImages(UINT resourceId, int cx, COLORREF transparent);
    CSize GetImageSize() const;
    void DrawImageIcon(CDC* pDC, CPoint point, int index);
    // The clock icons: the planner's own unless another set is given; null
    // gives none.
    void SetClockIconsRTC(std::unique_ptr<CBCGPPlannerClockIcons> pIcons);
    CSize GetClockIconSize() const;
    void DrawClockIcon(CDC* pDC, CPoint point, const COleDateTime& time);
    CImageList& GetImages() { return m_Images; }

    // --- Clipboard -------------------------------------------------------------
    // The planner's registered format, "BCGPPlannerData".
    static UINT GetClipboardFormat();
    static const char* GetClipboardFormatName() { return "BCGPPlannerData"; }
    // The selected appointments; the list's given.
    BOOL SerializeTo(CFile& file) const;
    static BOOL SerializeTo(CFile& file, const std::vector<const CBCGPAppointment*>& list);
    // Reads a block and adds its appointments, moved so that the earliest
    // starts at the date (a date at midnight keeps the times of day: the
    // move is by whole days); they become the selection. Nothing is added
    // from a damaged block, which raises CArchiveException.
    BOOL SerializeFrom(CFile& file, const COleDateTime& date);
    // Every stored appointment as it stands, without telling the parent:
    // storing writes a uint32 byte count and the block of them; loading
    // reads one such block and puts its appointments in place of all there
    // are. A damaged block raises CArchiveException and changes nothing.
    void SerializeRaw(CArchive& ar);
    // A new appointment for a paste; the planner's plain one here.
    virtual std::unique_ptr<CBCGPAppointment> CreateAppointment() const;
    // The window's own editing commands (the in-place editor's while it
    // exists, and then FALSE). Copy puts the block of the appointments to
    // copy under the planner's format and their texts on CF_TEXT (opened
    // for the main window); cut copies and, when that worked, removes them;
    // paste reads the planner's block at the date (zero: the selection's
    // start). Each runs as a change operation and ends it on every exit.
    virtual BOOL EditCut();
    virtual BOOL EditCopy();
    virtual BOOL EditPaste(const COleDateTime& date = COleDateTime());
    virtual BOOL IsEditCopyEnabled() const;
    BOOL IsEditCutEnabled() const { return !m_bReadOnly && IsEditCopyEnabled(); }
    BOOL IsEditPasteEnabled() const;
    // Begins an operation (FALSE while another runs) or, with NONE, ends the
    // one that runs with its result.
    BOOL UpdateChangeOperation(BCGP_PLANNER_CHANGE_OPERATION operation, BOOL result = FALSE);
    BCGP_PLANNER_CHANGE_OPERATION GetChangeOperation() const { return m_ChangeOperation; }
    // An operation for a scope: begun when none runs, ended with its result
    // on every way out of the scope, an exception's too.
    class CChangeOperation {
    public:
        CChangeOperation(CBCGPPlannerManagerCtrl& planner, BCGP_PLANNER_CHANGE_OPERATION operation)
            : m_Planner(planner), m_bBegun(planner.UpdateChangeOperation(operation) != FALSE)
        {
        }
        ~CChangeOperation()
        {
            if (m_bBegun)
                m_Planner.UpdateChangeOperation(BCGP_PLANNER_CHANGE_OPERATION_NONE, m_bResult);
        }
        CChangeOperation(const CChangeOperation&) = delete;
        CChangeOperation& operator=(const CChangeOperation&) = delete;
        bool IsBegun() const { return m_bBegun; }
        void SetResult(BOOL result) { m_bResult = result; }

    private:
        CBCGPPlannerManagerCtrl& m_Planner;
        bool m_bBegun;
        BOOL m_bResult = FALSE;
    };

    // --- In-place editing --------------------------------------------------------
    // Opens the editor (child window 2) over the selected appointment's
    // text; FALSE when read-only or not one appointment is selected.
    BOOL EditAppointmentInPlace(CBCGPAppointment* pApp);
    CEdit* GetInPlaceEdit() const { return m_pInPlaceEdit.get(); }
    // Ends it: with save the text becomes the description (before-update,
    // update), else nothing changes.
    void EndInPlaceEdit(BOOL save);

    // --- Hit testing -------------------------------------------------------------
    int HitTest(CPoint point) const;
    CBCGPAppointment* GetAppointmentFromPoint(CPoint point) const;
    // While a drag or resize runs, and what it does.
    bool IsCaptured() const { return m_Drag.active; }
    bool IsDragging() const { return m_Drag.active && m_Drag.moved; }

    // --- Printing ----------------------------------------------------------------
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    // Draws the current view's dates into pInfo->m_rectDraw on the DC, at
    // the DC's resolution.
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);

    // --- Hooks and notifications -----------------------------------------------
    // The hooks told besides the notifications; the parent's when it has
    // them, unless set. Not owned.
    void SetHooks(CBCGPPlannerHooks* pHooks) { m_pHooks = pHooks; }
    CBCGPPlannerHooks* GetHooks() const;
    // The tip the pointer's place shows now; "" for none.
    std::string GetToolTipText() const { return m_ToolTip.GetSafeHwnd() ? m_ToolTip.GetText(const_cast<CBCGPPlannerManagerCtrl*>(this)) : ""; }
    // Draws the control into a DC (a memory DC in tests, the window's paint).
    void DrawTo(CDC* pDC, const CRect& rect);
    // The font of texts (the planner's own unless the window has one).
    HFONT GetPlannerFont() const;

protected:
    // What copy and cut take: the selected appointments here (the holder
    // keeps occurrences a deriving class queries).
    virtual std::vector<const CBCGPAppointment*> GetAppointmentsToCopy(CBCGPAppointmentArray& holder) const;
    // What cut removes after a copy: the selected appointments here.
    virtual void RemoveCopiedAppointments();
    // A paste whose block did not read: nothing was added.
    virtual void OnPasteFailed() {}
    // The window the clipboard is opened for: the main window, else this.
    HWND ClipboardOwner() const;

    // The view of a type; the four base views here.
    virtual std::unique_ptr<CBCGPPlannerView> OnCreateView(int type);

    int OnCreate(LPCREATESTRUCT create) override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    void OnVScroll(UINT code, UINT position, CWnd* scrollBar) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // WM_CANCELMODE: a drag or resize ends as it began.
    virtual void OnCancelMode();

    // Sends a notification when notification is on; 0 when off.
    LRESULT NotifyParent(UINT message, CBCGPAppointment* pApp) const;

    // Views by type, made when first shown.
    std::array<std::unique_ptr<CBCGPPlannerView>, 4> m_Views;

private:
    friend class CBCGPPlannerView;
    // The client area less the vertical bar, which lies over its right edge.
    CRect GetLayoutRect() const;
    void StartDrag(UINT flags, CPoint point, int hit, CBCGPAppointment* pApp);
    void TrackDrag(CPoint point);
    void EndDrag(bool drop);
    void Redraw();
    CBCGPPlannerView* ViewOf(int type);
    // The selection kept across a query: for an occurrence its series and date.
    struct SelectionKey {
        CBCGPAppointment* pApp;
        CBCGPAppointment* pSeries;
        double date;
    };
    std::vector<SelectionKey> SelectionKeys() const;
    void RestoreSelection(const std::vector<SelectionKey>& keys);

    std::unique_ptr<CBCGPAppointmentStorage> m_pStorage;
    CBCGPPlannerView* m_pCurrentView = nullptr;
    int m_nType = BCGP_PLANNER_TYPE_DAY;
    COleDateTime m_Date;
    int m_nFirstDayOfWeek = 1;
    COLORREF m_clrBackground = 0xFF000000;
    double m_dWorkFirst = 9.0;
    double m_dWorkLast = 18.0;
    BCGP_PLANNER_TIME_DELTA m_TimeDelta = BCGP_PLANNER_TIME_DELTA_30;
    BOOL m_b24Hours = TRUE;
    BOOL m_bDrawTimeFinish = TRUE;
    BOOL m_bDrawTimeAsIcons = FALSE;
    BOOL m_bCompressWeekend = TRUE;
    BOOL m_bDrawShadow = FALSE;
    DWORD m_dwDrawFlags = 0;
    BOOL m_bReadOnly = FALSE;
    BOOL m_bNotifyParent = TRUE;
    BOOL m_bRedraw = TRUE;
    int m_nShowToolTip = 1;
    CBCGPPlannerHooks* m_pHooks = nullptr;
    BCGP_PLANNER_CHANGE_OPERATION m_ChangeOperation = BCGP_PLANNER_CHANGE_OPERATION_NONE;
    std::vector<CBCGPAppointment*> m_Selected;
    CImageList m_Images;
    bool m_bImagesOwn = true;
    std::unique_ptr<CBCGPPlannerClockIcons> m_pClockIcons;
    std::unique_ptr<CEdit> m_pInPlaceEdit;
    std::unique_ptr<CEdit> m_pRetiredEdit;
    CBCGPAppointment* m_pEditApp = nullptr;
    CToolTipCtrl m_ToolTip;
    CFont m_Font;
    // A press on the range or an appointment, until the release.
    struct Drag {
        bool active = false;      // the mouse is captured
        bool moved = false;       // beyond the threshold
        bool range = false;       // selecting a time range
        int hit = 0;
        CPoint start;
        CBCGPAppointment* pApp = nullptr;
        COleDateTime origStart, origFinish;
        COleDateTime grabDate;    // the date under the press
        bool wasSelected = false;
    } m_Drag;
};
