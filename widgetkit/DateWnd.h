// CDateWnd: the date grid, a child frame that shows one month as six rows
// of seven day cells (or one week row of that grid) under a toolbar of
// month and year choosers and navigation buttons, a band of weekday names
// and, in the enhanced layout, the month header bar (CalendarHeader.h).
// The user picks a date with the mouse or the keys; the grid marks the
// selection, the neighbouring months' days, weekends and holidays
// (HolidayDates.h gives the feast days of every year), and tells its
// parent by WM_COMMAND notifications, sent, not posted. The date state,
// layout and painting work headless (Paint draws into any DC); a realised
// grid paints the same on screen. User-interface thread only.
#pragma once

#include "platform/ui/framewnd.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/tooltip.h"
#include "platform/wintypes/date.h"
#include "widgetkit/Dnd.h"
#include "widgetkit/FlatButton.h"
#include "widgetkit/FlatComboBox.h"

#include <memory>
#include <vector>

class CBlackMonthlyHeader;

namespace dategrid {

// Resources of widgetkit: the toolbar templates and the button pictures.
inline constexpr UINT IDD_DATEWND_TOOLBAR = 23067;
inline constexpr UINT IDD_DATEWND_TOOLBAR_ENHANCED = 23068;
inline constexpr UINT IDB_DATEWND_BUTTONS = 23082;

// Toolbar controls and commands.
inline constexpr UINT IDC_MONTH = 40025;
inline constexpr UINT IDC_YEAR = 40026;
inline constexpr UINT ID_DAILY_VIEW = 40027;
inline constexpr UINT ID_DEC_DATE = 40028;
inline constexpr UINT ID_DEC_MONTH = 40029;
inline constexpr UINT ID_DEC_YEAR = 40031;
inline constexpr UINT ID_DIARY = 40032;
inline constexpr UINT ID_INC_DATE = 40033;
inline constexpr UINT ID_INC_MONTH = 40034;
inline constexpr UINT ID_INC_YEAR = 40036;
inline constexpr UINT ID_MONTHLY_VIEW = 40038;
inline constexpr UINT ID_SPLIT_MODE = 40039;
inline constexpr UINT ID_TODAY = 40040;
inline constexpr UINT ID_WEEK_CAPTION = 40042;
inline constexpr UINT ID_WEEKLY_VIEW = 40043;
inline constexpr UINT IDC_TOOLBAR_SEPARATOR = 1548;
// The dialog bar's own identifier (MFC's AFX_IDW_DIALOGBAR).
inline constexpr UINT ID_TOOLBAR = 59397;
// The command the parent gets to open the diary.
inline constexpr UINT ID_OPEN_DIARY = 610;

// Notification codes (the high word of WM_COMMAND's wParam).
inline constexpr UINT DWN_DATECHANGED = 1;
inline constexpr UINT DWN_DBLCLK = 2;

// Holiday sets (m_bHolidaySets).
inline constexpr BYTE HOLIDAYS_JEWISH = 1;
inline constexpr BYTE HOLIDAYS_CANADIAN = 2;
inline constexpr BYTE HOLIDAYS_US = 4;

// The supported range: 1 January 1971 to 31 December 2035.
CDate MinimumDate();
CDate MaximumDate();

// Moves the month by the step, carrying into or borrowing from the year.
void StepMonth(int& year, int& month, int step);

// The holiday bits of the 42 cells from the first date, in the grid's
// layout: cell i at bit (i mod 8) of byte (i div 8); a holiday of several
// days sets that many bits from its first day's cell, up to the last byte.
void ComputeHolidayBits(CDate firstCell, BYTE sets, BYTE bits[6]);

// Registers the toolbar templates and the button pictures under widgetkit.
void RegisterResources(HMODULE module);

}  // namespace dategrid

class CDateWnd : public CFrameWnd, public CDnd {
public:
    enum VIEWMODE { VIEW_MONTHLY = 0, VIEW_WEEKLY = 1, VIEW_DAILY = 2 };

    // One grid row being painted.
    struct CDayLine {
        CDate m_dtFirst;
        CDate m_dtLast;
        CRect m_rcLine;
    };

    CDateWnd();
    ~CDateWnd() override;

    // The year chooser lists this many years around the shown one.
    static int s_nViewYearCount;
    // Two characters per day number, " 0" to "32".
    static const char* DayNumberArray;
    // The pictures of the toolbar buttons, made once (GetButtonImages).
    static CImageList button_images;
    static CImageList& GetButtonImages();

    // A visible child of the parent with the id (the low word of every
    // notification); the low three bits of the style are kept for derived
    // classes. Raises CQBXException ("success ? true : false") when the
    // window cannot be made.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Selects the date (ignored outside the minimum and maximum); the view
    // follows unless a mouse selection holds it; notifies when asked.
    virtual void SetDate(CDate date, bool notify);
    CDate GetDate() const { return m_dtDate; }
    void SetMinMax(CDate min, CDate max);
    virtual void GetMinMax(CDate& min, CDate& max) const;
    // Raises CQBXException for a missing font.
    void SetFont(CFont* font, bool redraw);
    CFont* GetFont() { return &m_font; }
    // Taken modulo 7 (0 Sunday to 6 Saturday).
    void SetFirstDayOfWeek(int day);
    int GetFirstDayOfWeek() const { return m_nFirstDayOfWeek; }
    void SetFirstWeekOfYear(int rule) { m_nFirstWeekOfYear = rule; }
    int GetFirstWeekOfYear() const { return m_nFirstWeekOfYear; }
    void SetContinuousUpdate(bool on) { m_bContinuousUpdate = on; }

    int CurrentMonth() const;
    int MonthDraw() const { return m_dtDraw.GetMonth(); }
    // 0 Saturday, 1 Sunday to 6 Friday.
    short DOWDraw() const { return static_cast<short>(m_dtDraw.GetDayOfWeek() % 7); }
    bool DrawingCurrentDate() const { return m_dtDraw == m_dtDate; }
    bool DrawingPhantomCell() const;
    bool HaveFocus() const;
    virtual int Valid() const;
    int operator!() const { return !Valid(); }

    // Month and year arithmetic within the supported range, keeping the
    // selected day cut to the resulting month; year and month are written
    // back.
    CDate chMonth(int& year, int& month, int step) const;
    CDate chYear(int& year, int step) const;

    // Paints the area (client coordinates) into the DC as a paint does.
    void Paint(CDC* dc, const CRect& area);

    // Set by the owner before the window is made: the enhanced layout.
    bool IncludeEnhancements = false;
    // Set by the owner: the holiday sets to mark (dategrid::HOLIDAYS_...).
    BYTE m_bHolidaySets = 0;
    // Set by the owner around a print: no toolbar height, no selection
    // colours; a paint clears it.
    BOOL m_bPrinting = 0;

    // What the tests and derived classes read of the state.
    CDate GetFirstCell() const { return m_dtFirstCell; }
    CDate GetViewableDate() const { return m_dtViewable; }
    int GetWeekRow() const { return m_nWeekRow; }
    int GetWeekNumber() const { return m_nWeekNumber; }
    int GetCellWidth() const { return m_nCellWidth; }
    int GetRowHeight() const { return m_nRowHeight; }
    int GetGridLeft() const { return m_nGridLeft; }
    int GetExtraTop() const { return m_nExtraTop; }
    int GetDOWHeight() const { return m_nDOWHeight; }
    const BYTE* GetHolidayBits() const { return m_abHolidayBits; }
    CDialogBar& GetToolBar() { return m_wndToolBar; }
    CBlackMonthlyHeader* GetMonthlyHeader() const { return m_pBlackMonthlyHeader; }
    CFlatComboBox& GetMonthChooser() { return m_cbMonth; }
    CFlatComboBox& GetYearChooser() { return m_cbYear; }
    CFlatButton& GetSplitModeButton() { return m_btnSplitMode; }
    CFlatButton& GetWeekCaption() { return m_btnWeekCaption; }
    CToolTipCtrl& GetToolTip() { return m_toolTip; }
    bool InWeeklyView() const { return m_bWeeklyView; }
    bool InSplitMode() const { return m_bSplitMode; }
    bool IsDailyView() const { return m_eViewMode == VIEW_DAILY; }

    void SetViewMode(VIEWMODE mode);
    // Raises CQBXException ("IncludeEnhancements") in the compact layout.
    void SetWeeklyView(bool on);
    // Changes nothing in the compact layout (asserting).
    void SetSplitMode(bool on);

    // Layout and points (client coordinates).
    virtual void SetDimensionsFor(const CRect& client);
    CRect Map2Rect(CDate date) const;
    int Map2Row(CDate date) const;
    CDate Map2Date(CPoint point) const;
    virtual int Map2Where(CPoint point) const;
    bool Map2Diary(CPoint point) const;
    CDate CalcDate0(CDate date) const;
    CDate GetWeekDate(bool preferSelection) const;
    int hhToolbar() const;
    int hhBlackMonthlyHeader() const;
    int hhDOW() const { return m_nDOWHeight; }
    int hhDOWTextTop() const;
    int hhTotal() const;
    int hhMargins() const { return 1; }

protected:
    virtual void Initialize();
    virtual DWORD GetWindowStyle() const;
    virtual void DrawHeader(CDC* dc, const CRect& client);
    // The background of the header band (the day names): the header colour.
    virtual void FillHeader(CDC* dc, const CRect& band);
    virtual bool UpdateMonth(CDate date);
    virtual COLORREF GetFillColor();
    virtual COLORREF GetTextColor();
    virtual COLORREF GetButtonColor();
    virtual COLORREF GetButtonHotColor();
    virtual COLORREF GetHeaderColor();
    virtual COLORREF GetHeaderTextColor();
    virtual COLORREF GetHighlightColor();
    virtual COLORREF GetHighlightTextColor();
    virtual COLORREF GetInactiveHighlightColor();
    virtual COLORREF GetInactiveHighlightTextColor();
    virtual COLORREF GetGrayColor();
    virtual COLORREF GetHolidayColor();
    virtual COLORREF GetOutlineColor();
    virtual bool AllowFreeScrolling();
    virtual bool AllowGrayingViewableMonth() const;
    virtual bool DrawingActiveWeekend();
    virtual COLORREF DrawingFillColor();
    virtual COLORREF DrawingTextColor();
    virtual COLORREF SelectionBackColor();
    virtual COLORREF SelectionTextColor();
    virtual bool UseHolidayTextColor();
    virtual bool DrawingSelection();
    virtual void DrawDate(CDC* dc, CDate date, const CRect& cell, std::vector<CRect>& diaryRects,
                          const CDayLine& line);

    DROPEFFECT DndEnter(COleDataObject* data, CPoint point) override;
    DROPEFFECT DndDrag(COleDataObject* data, CPoint point) override;
    BOOL DndDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;

    void SetViewableDate(CDate date);
    bool SyncView(bool fromSelection);
    void UpdateHeader();
    void UpdateHints();
    void UpdateHolidays();
    void InvalidateDate(CDate date);
    void NotifyParent(UINT code);
    static long dDays(CDate a, CDate b) { return a - b; }
    bool IsDateOn(CDate date, CDate start, int offset) const;
    void GenerateBits(int byteIndex, BYTE mask, int count);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT create) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    void OnSetFocus(CWnd* oldFocus) override;
    void OnKillFocus(CWnd* newFocus) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnDecDate();
    void OnIncDate();
    void OnDecMonth();
    void OnIncMonth();
    void OnDecYear();
    void OnIncYear();
    void OnSelchangeMonth();
    void OnSelchangeYear();
    void OnToday();
    void OnDiary();
    void OnSplitMode();

    DWORD m_dwOptions = 0;
    UINT m_nID = 0;
    int m_nTrackWhere = 0;
    bool m_bSyncOnSetDate = true;
    bool m_bButtonsCreated = false;
    bool m_bContinuousUpdate = false;
    int m_nGridLeft = 0;
    int m_nCellWidth = 4;
    int m_nRowHeight = 0;
    bool m_bSplitMode = true;
    VIEWMODE m_eViewMode = VIEW_MONTHLY;
    bool m_bViewModeSet = false;
    bool m_bWeeklyView = false;
    int m_nWeekRow = -1;
    int m_nWeekNumber = 0;
    CDate m_dtMin;
    CDate m_dtMax;
    CDate m_dtDate;
    CDate m_dtViewable;
    CDate m_dtFirstCell;
    CFont m_font;
    CFont m_fontBold;
    int m_nAveCharWidth = 1;
    int m_nTextHeight = 10;
    BOOL m_bHolidayCell = 0;
    CDate m_dtDraw;
    std::vector<CRect> m_arrDiaryRects;
    CDialogBar m_wndToolBar;
    int m_nDOWTextHeight = 10;
    int m_nDOWHeight = 12;
    int m_nExtraTop = 0;
    BYTE m_abHolidayBits[6] = {};
    CFlatComboBox m_cbMonth;
    CFlatComboBox m_cbYear;
    CFlatButton m_btnWeekCaption;
    CFlatButton m_btnToday;
    CFlatButton m_btnDiary;
    CFlatButton m_btnDaily;
    CFlatButton m_btnWeekly;
    CFlatButton m_btnMonthly;
    CFlatButton m_btnSplitMode;
    CFlatButton m_btnPrevMonth;
    CFlatButton m_btnNextMonth;
    CFlatButton m_btnPrevYear;
    CFlatButton m_btnNextYear;
    CToolTipCtrl m_toolTip;
    CBlackMonthlyHeader* m_pBlackMonthlyHeader = nullptr;
    int m_nFirstDayOfWeek = 0;
    int m_nFirstWeekOfYear = 0;
    CDndDropTarget* m_pDropTarget = nullptr;

private:
    void InitButtons();
    CFlatButton* ViewButton(VIEWMODE mode);
    // Free scrolling: the view moves, the selection stays.
    void ScrollMonths(int step);
    void ScrollYears(int step);
    void ShowChosenDate(CDate chosen);
    void PlaceEnhancedButtons();
    // A raise inside a handler is reported here and ends that handler only.
    template <class Handler>
    void Guarded(Handler handler);
};

// The date grid in the calendar entries' colours, marking single dates
// that its owner's function names with a frame.
class CDatePickerWnd : public CDateWnd {
public:
    using IsMarkedFunction = bool (*)(CDate date, int unused, void* data);

    CDatePickerWnd();

    // Asked for every painted cell; null marks nothing. A function that
    // throws leaves the cell unmarked (traced once).
    IsMarkedFunction m_pfnIsMarked = nullptr;
    void* m_pMarkData = nullptr;

    virtual COLORREF GetBackgroundColor();
    virtual COLORREF GetForegroundColor();

protected:
    COLORREF GetButtonColor() override;
    COLORREF GetButtonHotColor() override;
    COLORREF GetHeaderColor() override;
    COLORREF GetHeaderTextColor() override;
    COLORREF GetHighlightColor() override;
    COLORREF GetHighlightTextColor() override;
    COLORREF GetGrayColor() override;
    COLORREF GetHolidayColor() override;
    COLORREF GetOutlineColor() override;
    void DrawDate(CDC* dc, CDate date, const CRect& cell, std::vector<CRect>& diaryRects,
                  const CDayLine& line) override;

private:
    bool m_bTracedMarkError = false;
};
