// The thin title bars above a calendar view, in the colours of an inactive
// caption: CBlackDailyHeader shows one day ("Previous Day", the date,
// "Next Day") and hands its steps to its parent; CBlackMonthlyHeader shows
// a month or a week and steps the date grid it belongs to (DateWnd.h). A
// bar too narrow for its buttons' texts shows only the arrows. Both draw
// their three flat buttons with the date grid's pictures. User-interface
// thread only.
#pragma once

#include "platform/ui/tooltip.h"
#include "platform/ui/wnd.h"
#include "platform/wintypes/date.h"
#include "widgetkit/FlatButton.h"

#include <string>

class CCalendarWnd;
class CDateWnd;

namespace calendarheader {
inline constexpr UINT ID_PREV_DAY = 40028;
inline constexpr UINT ID_NEXT_DAY = 40033;
inline constexpr UINT ID_PREV_MONTH = 40029;
inline constexpr UINT ID_NEXT_MONTH = 40034;
inline constexpr UINT ID_DATE = 40040;
// Steps of -3 to +3 months or weeks: the id less ID_STEP_ZERO.
inline constexpr UINT ID_STEP_FIRST = 40013;
inline constexpr UINT ID_STEP_ZERO = 40016;
inline constexpr UINT ID_STEP_LAST = 40019;
// The picture numbers of the arrows in the date grid's images.
inline constexpr int IMAGE_PREVIOUS = 15;
inline constexpr int IMAGE_NEXT = 16;
}  // namespace calendarheader

// What both bars share: the three buttons, their layout and colours.
class CBlackHeaderBar : public CWnd {
public:
    // Must come before Create; the caller keeps it.
    void SetToolTip(CToolTipCtrl* tip) { m_pToolTip = tip; }
    // A visible child titled "BlackDailyHeader" with control id 1.
    BOOL Create(CWnd* parent, const RECT& rect);
    virtual void UpdatePrevNextButtonText() = 0;

    CFlatButton& GetPrevButton() { return m_btnPrev; }
    CFlatButton& GetNextButton() { return m_btnNext; }
    CFlatButton& GetDateButton() { return m_btnDate; }
    bool IsCompact() const { return m_bCompact; }
    // Lays the buttons out in the client area.
    void RepositionWindows();

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    // The tooltips of the previous and next buttons at creation.
    virtual const char* GetPrevTip() const = 0;
    virtual const char* GetNextTip() const = 0;
    // Daily: the buttons carry their texts from the start.
    virtual bool NamesButtonsAtCreation() const { return false; }
    virtual bool CanLayOut() const { return true; }
    void SetTip(CFlatButton& button, const std::string& text);

    CFlatButton m_btnPrev;
    CFlatButton m_btnNext;
    CFlatButton m_btnDate;
    CToolTipCtrl* m_pToolTip = nullptr;
    CDate m_date;
    bool m_bCompact = false;
};

class CBlackDailyHeader : public CBlackHeaderBar {
public:
    CBlackDailyHeader();
    // Kept for the caller; the bar never uses it.
    void SetCalendarWnd(CCalendarWnd* calendar) { m_pCalendarWnd = calendar; }
    void SetDate(const CDate& date);
    const CDate& GetDate() const { return m_date; }
    void UpdatePrevNextButtonText() override;

protected:
    const char* GetPrevTip() const override { return "Previous Day"; }
    const char* GetNextTip() const override { return "Next Day"; }
    bool NamesButtonsAtCreation() const override { return true; }
    // The steps go to the parent; without one the raise is reported.
    void ForwardToParent(UINT id);

private:
    CCalendarWnd* m_pCalendarWnd = nullptr;
};

class CBlackMonthlyHeader : public CBlackHeaderBar {
public:
    CBlackMonthlyHeader();
    void SetDateWnd(CDateWnd* dateWnd);
    void SetDate(const CDate& date, bool week);
    const CDate& GetDate() const { return m_date; }
    bool InWeekMode() const { return m_bWeekMode; }
    // The date n months (n weeks in week mode) away, the day cut to the
    // new month's last day.
    CDate AddMonth(const CDate& date, int n) const;
    // The month or week n steps away as the bar names it.
    std::string GetHeaderString(int n) const;
    void OnChangeMonth(int step);
    void UpdatePrevNextButtonText() override;

protected:
    const char* GetPrevTip() const override { return "Previous Month"; }
    const char* GetNextTip() const override { return "Next Month"; }
    bool CanLayOut() const override { return m_pDateWnd != nullptr; }

private:
    CDateWnd* m_pDateWnd = nullptr;
    bool m_bWeekMode = false;
};
