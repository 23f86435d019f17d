#include "corestore/document/QBXOptions.h"

#include "corestore/managers/CalendarOptions.h"

bool CQBXOptions::GetAlarmTaskBarBlink() const
{
    return GetCalendarOptions().GetAlarmTaskBarBlink() != 0;
}

bool CQBXOptions::GetExecTask() const
{
    return GetCalendarOptions().GetExecTask() != 0;
}

bool CQBXOptions::GetEMailTask() const
{
    return GetCalendarOptions().GetEMailTask() != 0;
}

bool CQBXOptions::GetShowCalendarOnAlarm() const
{
    return GetCalendarOptions().GetShowCalendarOnAlarm() != 0;
}

bool CQBXOptions::GetRepeatAlarm() const
{
    return GetCalendarOptions().GetRepeatAlarm() != 0;
}

void CQBXOptions::GetAlarmBeeps(std::string& out) const
{
    out = GetCalendarOptions().GetAlarmBeeps();
}

const CCalendarOptions& CQBXOptions::GetCalendarOptions() const
{
    static const CCalendarOptions defaults = [] {
        CCalendarOptions options;
        options.SetDefaults();
        return options;
    }();
    return defaults;
}
