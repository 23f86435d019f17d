// CCalendarOptions: the user's calendar settings (holidays, week layout, the
// look of the calendar views, printing, start-up reminders and the alarm
// settings). The host keeps one, reads and writes it in the section
// "Calendar" of the settings file and answers the document's calendar
// queries from it. A plain value: copied member by member. One thread at a
// time.
#pragma once

#include "platform/wintypes/logfont.h"
#include "platform/wintypes/timetypes.h"

#include <string>

class CIniFile;

class CCalendarOptions {
public:
    // Texts empty, day times 0, the view settings at their defaults; the
    // rest is set by SetDefaults or by reading the settings.
    CCalendarOptions();

    // Reads or writes the section "Calendar" by the file's direction; a
    // value equal to its default is not written.
    void Serialize(CIniFile& ini);
    // Every setting at its default, the task font sized for a screen of the
    // given resolution (logical pixels per inch); the interval index and the
    // mail address are left as they are.
    void SetDefaults(int pixelsPerInch = 96);

    int GetShowJewishHolidays() const { return m_nJewishHolidays; }
    int GetShowCanadianHolidays() const { return m_nCanadianHolidays; }
    int GetShowUSHolidays() const { return m_nUSHolidays; }
    void SetShowJewishHolidays(int value) { m_nJewishHolidays = value; }
    void SetShowCanadianHolidays(int value) { m_nCanadianHolidays = value; }
    void SetShowUSHolidays(int value) { m_nUSHolidays = value; }
    int GetLiteralCIN() const { return m_nLiteralCIN; }
    void SetLiteralCIN(int value) { m_nLiteralCIN = value; }
    int GetFirstWeekOfYear() const { return m_nFirstWeekOfYear; }
    int GetShowTasksInSelector() const { return m_nShowTasksInSelector; }
    const LOGFONTA& GetTaskFont() const { return m_TaskFont; }
    int GetSideBySide() const { return m_nSideBySide; }
    int GetShowBars() const { return m_nShowBars; }
    // The day view's time step, an index of the planner's steps.
    int GetDayTimeDelta() const { return m_nIntervalIndex; }
    void SetDayTimeDelta(int index) { m_nIntervalIndex = index; }
    int GetShowText() const { return m_nShowText; }
    const CTimeSpan& GetDayBegin() const { return m_DayBegin; }
    const CTimeSpan& GetDaySpan() const { return m_DaySpan; }
    int GetTicklersGoOnTop() const { return m_nTicklersOnTop; }
    int GetTicklersOnStartup() const { return m_nTicklersOnStartup; }
    int GetShowUnfinishedTaskOnStartup() const { return m_nUnfinishedOnStartup; }
    // A whole number of beeps or a sound file name.
    std::string GetAlarmBeeps() const { return m_strAlarmBeeps; }
    int GetAlarmTaskBarBlink() const { return m_nAlarmTaskBarBlink; }
    int GetExecTask() const { return m_nExecTask; }
    int GetShowCalendarOnAlarm() const { return m_nShowCalendarOnAlarm; }
    int GetRepeatAlarm() const { return m_nRepeatAlarm; }
    int GetEMailTask() const { return m_nEMailTask; }
    std::string GetEMailTask_Address() const { return m_strEMailAddress; }
    std::string GetEMailTask_Subject() const { return m_strEMailSubject; }
    std::string GetEMailTask_MessageBody() const { return m_strEMailBody; }
    int GetPrintDoneItems() const { return m_nPrintDoneItems; }
    int GetPrintTicklerSummary() const { return m_nPrintTicklerSummary; }
    int GetPrintDiary() const { return m_nPrintDiary; }
    int GetPrintGraphicLayout() const { return m_nPrintGraphicLayout; }
    int GetPrintWhat() const { return m_nPrintWhat; }
    unsigned GetBackColor() const { return m_nBackColor; }
    void SetBackColor(unsigned color) { m_nBackColor = color; }
    int GetPlannerType() const { return m_nPlannerType; }
    void SetPlannerType(int type) { m_nPlannerType = type; }
    int GetShowToolTip() const { return m_nShowToolTip; }
    void SetShowToolTip(int value) { m_nShowToolTip = value; }
    int GetDefaultImages() const { return m_nDefaultImages; }
    void SetDefaultImages(int value) { m_nDefaultImages = value; }
    int GetDefaultClockIcons() const { return m_nDefaultClockIcons; }
    void SetDefaultClockIcons(int value) { m_nDefaultClockIcons = value; }
    int GetFirstDayOfWeek() const { return m_nFirstDayOfWeek; }
    // -1 the system's, 0 Sunday to 6 Saturday.
    void SetFirstDayOfWeek(int day) { m_nFirstDayOfWeek = day; }
    int GetWeekDrawTimeFinish() const { return m_nWeekTimeFinish; }
    void SetWeekDrawTimeFinish(int on) { m_nWeekTimeFinish = on; }
    int GetWeekDrawTimeIcons() const { return m_nWeekTimeIcons; }
    void SetWeekDrawTimeIcons(int on) { m_nWeekTimeIcons = on; }
    int GetMonthDrawTimeFinish() const { return m_nMonthTimeFinish; }
    void SetMonthDrawTimeFinish(int on) { m_nMonthTimeFinish = on; }
    int GetMonthDrawTimeIcons() const { return m_nMonthTimeIcons; }
    void SetMonthDrawTimeIcons(int on) { m_nMonthTimeIcons = on; }
    int GetCompressWeekend() const { return m_nCompressWeekend; }
    void SetCompressWeekend(int on) { m_nCompressWeekend = on; }
    int GetGradientFill() const { return m_nGradientFill; }
    void SetGradientFill(int on) { m_nGradientFill = on; }
    int GetWeekNumbers() const { return m_nWeekNumbers; }
    void SetWeekNumbers(int on) { m_nWeekNumbers = on; }
    // The reload flags: the planner's images (clock icons) are to be set
    // again. Reading the settings raises them unless the defaults are
    // chosen; the calendar view clears them once it has reloaded.
    int GetCustomImages() const { return m_nCustomImages; }
    int GetCustomClockIcons() const { return m_nCustomClockIcons; }
    void SetCustomImages(int value) { m_nCustomImages = value; }
    void SetCustomClockIcons(int value) { m_nCustomClockIcons = value; }

    // Working hours as h.mm: the whole part the hour, the first two
    // decimals the minutes. Set the first hour before the last: the last is
    // kept as a span after the first.
    double GetWorkHourFirst() const;
    double GetWorkHourLast() const;
    void SetWorkHourFirst(double hours);
    void SetWorkHourLast(double hours);

    // The defaults of the mail subject and body, with the placeholders
    // "@Task", "@Date" and "@Time".
    static const char* DefaultEMailSubject();
    static const char* DefaultEMailBody();

private:
    // Calls f(key, field, default) for every stored setting, in the file's
    // order.
    template <typename F>
    void ForEachSetting(F&& f);

    int m_nJewishHolidays = 0;
    int m_nCanadianHolidays = 0;
    int m_nUSHolidays = 0;
    int m_nLiteralCIN = 0;
    int m_nFirstWeekOfYear = 0;
    int m_nShowTasksInSelector = 0;
    LOGFONTA m_TaskFont{};
    int m_nSideBySide = 0;
    int m_nShowBars = 0;
    int m_nIntervalIndex = 0;
    int m_nShowText = 0;
    CTimeSpan m_DayBegin;
    CTimeSpan m_DaySpan;
    int m_nTicklersOnTop = 0;
    LOGFONTA m_DefaultTaskFont{};
    int m_nTicklersOnStartup = 0;
    int m_nUnfinishedOnStartup = 0;
    std::string m_strAlarmBeeps;
    int m_nAlarmTaskBarBlink = 0;
    int m_nExecTask = 0;
    int m_nShowCalendarOnAlarm = 0;
    int m_nRepeatAlarm = 0;
    int m_nEMailTask = 0;
    std::string m_strEMailAddress;
    std::string m_strEMailSubject;
    std::string m_strEMailBody;
    int m_nPrintDoneItems = 0;
    int m_nPrintTicklerSummary = 0;
    int m_nPrintDiary = 0;
    int m_nPrintGraphicLayout = 0;
    int m_nPrintWhat = 0;
    unsigned m_nBackColor;
    int m_nPlannerType;
    int m_nShowToolTip;
    int m_nDefaultImages;
    int m_nDefaultClockIcons;
    int m_nFirstDayOfWeek;
    int m_nWeekTimeFinish;
    int m_nWeekTimeIcons;
    int m_nMonthTimeFinish;
    int m_nMonthTimeIcons;
    int m_nCompressWeekend;
    int m_nGradientFill;
    int m_nWeekNumbers;
    int m_nCustomImages;
    int m_nCustomClockIcons;
};
