// The calendar window's frame: a frame without caption or border filling
// the calendar window, with the toolbar "Planner", the calendar bar (a
// month grid choosing the days the planner shows), the property bar of the
// calendar options and a caption bar with the calendar's caption or the
// period on view; the planner view fills the rest. Which docking bars show
// and which are auto-hidden is kept per calendar in its view data.
// User-interface thread only.
#pragma once

#include "itempanes/calendar/CalendarPropertyBar.h"
#include "platform/ui/bcgp.h"
#include "platform/ui/dockbars.h"
#include "platform/ui/framewnd.h"
#include "platform/wintypes/date.h"

#include <memory>
#include <string>

class CCalendarOptions;
class CDateWnd;
class CCalendarViewData;
class CCalendarWnd;

// The frame's commands, resources and bar identifiers.
constexpr UINT ID_VIEW_CALENDAR_BAR = 43074;
constexpr UINT ID_VIEW_PROPERTIES_BAR = 43073;
constexpr UINT ID_VIEW_CAPTION_BAR = 32816;
constexpr UINT ID_VIEW_CUSTOMIZE = 32770;
constexpr UINT IDR_CALENDAR_TOOLBAR = 2234;
constexpr UINT IDR_CALENDAR_BAR_MENU = 2229;
constexpr UINT IDR_CALENDAR_FRAME_MENU = 2230;
// Pictures of commands for menus only, in a few or in many colours.
constexpr UINT IDR_CALENDAR_MENU_IMAGES = 2214;
constexpr UINT IDB_CALENDAR_MENU_IMAGES = 2214;
constexpr UINT IDB_CALENDAR_MENU_IMAGES_HC = 2218;
// The Planner bar's pictures under the pointer.
constexpr UINT IDB_CALENDAR_HOT_IMAGES = 2215;

// The docking bar with the month grid. Choosing a date, or a run of days,
// hands the first and the last day to the frame's document.
class CCalendarBar : public CBCGPDockingControlBar {
public:
    // The longest run of days the grid lets one choose.
    static constexpr int kMaxSelectedDays = 35;

    CCalendarBar();
    ~CCalendarBar() override;
    CDateWnd& GetCalendar() { return *m_pCalendar; }
    // The grid shows the planner's date (without telling anyone).
    void ShowDate(const CDate& date);
    // The grid at (10, 10) with the bar's client size less 20 pixels.
    void PlaceCalendar();
    // The grid as a window, for those who do not include its header.
    CWnd& GetCalendarWindow();
    // The first day of the week (-1: the planner's, from the system), the
    // week numbers and the gradient fill of the grid's header, from the
    // options.
    void ApplyCalendarOptions(const CCalendarOptions& options);
    bool FillsWithGradient() const;
    // The grid's, 0 Sunday to 6 Saturday.
    int GetFirstDayOfWeek() const;
    // Whether the grid shows a column of week numbers, and the number
    // beside a row (0 to 5).
    bool ShowsWeekNumbers() const;
    int GetShownWeekNumber(int row) const;
    // The run of days chosen in the grid: a click, a Shift+click or a drag
    // from the first day, Shift with the arrow keys, or a week number.
    void GetChosenDays(CDate& first, CDate& last) const;
    // Where the grid shows things, in its own client coordinates: the
    // first day it shows, a day's cell, and the room left of the days
    // (the week numbers'; 0 without them).
    CDate GetFirstShownDay() const;
    CRect GetDayRect(const CDate& date) const;
    int GetWeekNumberWidth() const;
    // The run of days from first to last: refused (false) when it is
    // longer than the limit or runs backwards; else the frame's document
    // takes it.
    bool SelectDays(const CDate& first, const CDate& last);

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The frame keeps the bar's state before it goes.
    void OnDestroy() override;

private:
    std::unique_ptr<CDateWnd> m_pCalendar;
};

// The tool bar "Planner": a right click on it opens the frame's bar menu.
class CCalendarToolBar : public CToolBar {
protected:
    void OnContextMenu(CWnd* window, CPoint screenPoint) override;
};

class CCalendarFrame : public CFrameWnd {
public:
    CCalendarFrame();
    ~CCalendarFrame() override;

    CCalendarWnd* GetCalendarWnd() const { return m_pCalendarWnd; }
    void SetCalendarWnd(CCalendarWnd* wnd) { m_pCalendarWnd = wnd; }
    CToolBar& GetToolBar() { return m_wndToolBar; }
    CCalendarBar& GetCalendarBar() { return m_wndCalendarBar; }
    CCalendarPropertyBar& GetPropertyBar() { return m_wndPropertyBar; }
    CBCGPCaptionBar& GetCaptionBar() { return m_wndCaptionBar; }

    // Right-aligned in the caption bar.
    void SetCaptionText(const std::string& text);
    // The frame's document shows the days from start to end.
    void SetPlannerDateRange(const COleDateTime& start, const COleDateTime& end);
    // The calendar's view data, made when absent; null without a calendar.
    CCalendarViewData* GetCalendarViewData() const;
    // Which docking bars show and which are auto-hidden, into the view
    // data, for those bars whose windows still exist: each bar calls it as
    // it goes (children go before their parent here), the frame as it goes.
    void StoreBarSwitches();
    // The first update: the view becomes active, every child gets its
    // initial update, the frame shows; no focus moves into the view.
    void InitialUpdateFrame(CDocument* pDoc, BOOL makeVisible);

    // The menu of the bars (the calendar and the property bar, checked
    // while shown) at the screen point; its choice comes back as a command.
    void ShowToolBarMenu(CPoint screenPoint);

    // The status and tip texts of the frame's commands.
    void GetMessageString(UINT id, std::string& text) const override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // More than 8 bits a pixel: the bars' many-coloured pictures.
    bool IsHighColourScreen() const;
    void ToggleBar(CBCGPDockingControlBar& bar, DWORD alignment, int visibleSwitch, int autoHideSwitch);
    void RecalcLayout();
    // A docking bar made at the edge, shown, hidden or auto-hidden as the
    // view data say; false when its window could not be made.
    bool CreateDockingBar(CBCGPDockingControlBar& bar, const char* title, CSize size, UINT id, DWORD alignment,
                          const CCalendarViewData* pViewData, int visibleSwitch, int autoHideSwitch);

    CCalendarToolBar m_wndToolBar;
    CCalendarBar m_wndCalendarBar;
    CCalendarPropertyBar m_wndPropertyBar;
    CBCGPCaptionBar m_wndCaptionBar;
    CCalendarWnd* m_pCalendarWnd = nullptr;
};
