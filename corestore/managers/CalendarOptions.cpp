#include "corestore/managers/CalendarOptions.h"

#include "profilestore/IniFile.h"
#include "wintools/DrawHelpers.h"

#include <cmath>

namespace {

constexpr unsigned kSystemDefaultColor = 0xFF000000;
constexpr LONGLONG kDayBegin = 9 * 3600;
// One second short of eight hours, as the earlier program kept it.
constexpr LONGLONG kDaySpan = 8 * 3600 - 1;

// h.mm from seconds after midnight.
double HoursFromSeconds(LONGLONG seconds)
{
    LONGLONG minutes = seconds / 60;
    LONGLONG hours = minutes / 60;
    return static_cast<double>(hours) + static_cast<double>(minutes - 60 * hours) / 100.0;
}

// Seconds after midnight from h.mm. The minutes are rounded to the nearest
// hundredth first: 17.30 is 17.2999... as a double.
LONGLONG SecondsFromHours(double value)
{
    double whole = std::trunc(value);
    LONGLONG minutes = static_cast<LONGLONG>(std::trunc(std::round((value - whole) * 10000.0) / 100.0));
    return (60 * static_cast<LONGLONG>(whole) + minutes) * 60;
}

}  // namespace

CCalendarOptions::CCalendarOptions()
    : m_nBackColor(kSystemDefaultColor), m_nPlannerType(3), m_nShowToolTip(2), m_nDefaultImages(0),
      m_nDefaultClockIcons(0), m_nFirstDayOfWeek(-1), m_nWeekTimeFinish(1), m_nWeekTimeIcons(0),
      m_nMonthTimeFinish(1), m_nMonthTimeIcons(0), m_nCompressWeekend(1), m_nGradientFill(0), m_nWeekNumbers(1),
      m_nCustomImages(0), m_nCustomClockIcons(0)
{
}

const char* CCalendarOptions::DefaultEMailSubject()
{
    return "Quillbox task: @Task";
}

const char* CCalendarOptions::DefaultEMailBody()
{
    return "@Task\r\n\r\nThe task begins on @Date at @Time.";
}

template <typename F>
void CCalendarOptions::ForEachSetting(F&& f)
{
    f("LiteralCIN", m_nLiteralCIN, 0);
    f("JewishHolidays", m_nJewishHolidays, 0);
    f("CanadianHolidays", m_nCanadianHolidays, 0);
    f("USHolidays", m_nUSHolidays, 1);
    f("FirstDayOfWeek", m_nFirstDayOfWeek, -1);
    f("FirstWeekOfYear", m_nFirstWeekOfYear, 0);
    f("ShowTasksInSelector", m_nShowTasksInSelector, 1);
    f("mvShowBars", m_nShowBars, 1);
    f("mvTaskFont", m_TaskFont, m_DefaultTaskFont);
    f("IntervalIndex", m_nIntervalIndex, 0);
    f("mvShowText", m_nShowText, 1);
    f("SideBySide", m_nSideBySide, 0);
    f("DayBegin", m_DayBegin, CTimeSpan(kDayBegin));
    f("DaySpan", m_DaySpan, CTimeSpan(kDaySpan));
    f("ShouldTicklersGoOnTop", m_nTicklersOnTop, 1);
    f("TicklerAlarmOnStartup", m_nTicklersOnStartup, 0);
    f("ShowUnfinishedTaskOnStartup", m_nUnfinishedOnStartup, 1);
    f("AlarmBeeps", m_strAlarmBeeps, std::string("3"));
    f("AlarmTaskBarBlink", m_nAlarmTaskBarBlink, 1);
    f("RepeatAlarm", m_nRepeatAlarm, 0);
    f("ExecTask", m_nExecTask, 0);
    f("ShowCalendarOnAlarm", m_nShowCalendarOnAlarm, 1);
    f("EMailTask", m_nEMailTask, 0);
    f("EMailTask_Address", m_strEMailAddress, std::string());
    f("EMailTask_Subject", m_strEMailSubject, std::string(DefaultEMailSubject()));
    f("EMailTask_MessageBody", m_strEMailBody, std::string(DefaultEMailBody()));
    f("PrintDoneItems", m_nPrintDoneItems, 0);
    f("PrintTicklerSummary", m_nPrintTicklerSummary, 0);
    f("PrintDiary", m_nPrintDiary, 0);
    f("PrintGraphicLayout", m_nPrintGraphicLayout, 1);
    f("PrintWhat", m_nPrintWhat, 1);
    f("BackColor", m_nBackColor, kSystemDefaultColor);
    f("PlannerType", m_nPlannerType, 3);
    f("ShowToolTip", m_nShowToolTip, 2);
    f("DefaultImages", m_nDefaultImages, 0);
    f("DefaultClockIcons", m_nDefaultClockIcons, 0);
    f("WeekDrawTimeFinish", m_nWeekTimeFinish, 1);
    f("WeekDrawTimeIcons", m_nWeekTimeIcons, 0);
    f("MonthDrawTimeFinish", m_nMonthTimeFinish, 1);
    f("MonthDrawTimeIcons", m_nMonthTimeIcons, 0);
    f("CompressWeekend", m_nCompressWeekend, 1);
    f("GradientFill", m_nGradientFill, 0);
    f("WeekNumbers", m_nWeekNumbers, 1);
}

void CCalendarOptions::Serialize(CIniFile& ini)
{
    ini.SetSection("Calendar");
    ForEachSetting([&](const char* key, auto& value, const auto& def) { ini.Serialize(key, value, def); });
    m_nCustomImages = m_nDefaultImages == 0 ? 1 : 0;
    m_nCustomClockIcons = m_nDefaultClockIcons == 0 ? 1 : 0;
}

void CCalendarOptions::SetDefaults(int pixelsPerInch)
{
    InitDefaultScreenFont(m_DefaultTaskFont, "Arial", 8, pixelsPerInch > 0 ? pixelsPerInch : 96);
    const int interval = m_nIntervalIndex;
    const std::string address = m_strEMailAddress;
    ForEachSetting([](const char*, auto& value, const auto& def) { value = def; });
    m_nIntervalIndex = interval;
    m_strEMailAddress = address;
    m_nLiteralCIN = 1;
    m_nCustomImages = 0;
    m_nCustomClockIcons = 0;
}

double CCalendarOptions::GetWorkHourFirst() const
{
    return HoursFromSeconds(m_DayBegin.GetTotalSeconds());
}

double CCalendarOptions::GetWorkHourLast() const
{
    return HoursFromSeconds((m_DayBegin + m_DaySpan).GetTotalSeconds());
}

void CCalendarOptions::SetWorkHourFirst(double hours)
{
    m_DayBegin = CTimeSpan(SecondsFromHours(hours));
}

void CCalendarOptions::SetWorkHourLast(double hours)
{
    m_DaySpan = CTimeSpan(SecondsFromHours(hours)) - m_DayBegin;
}
