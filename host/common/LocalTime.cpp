/*
 * Turns the text form of a local time into a COleDateTime and back, to the minute.
 */
#include "host/common/LocalTime.h"

#include <cstdio>

namespace qbxhost {

std::optional<COleDateTime> ReadLocalTime(const std::string& text, std::string& why)
{
    int y = 0, m = 0, d = 0, hour = 0, minute = 0;
    char end = 0;
    // Five conversions must succeed and the sixth, into end, must not.
    if (text.size() != 16 || std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &y, &m, &d, &hour, &minute, &end) != 5) {
        why = " takes a time as YYYY-MM-DD HH:MM, not '" + text + "'";
        return std::nullopt;
    }
    // 2023-02-30 10:00 has the right shape, so it is the status that refuses it.
    COleDateTime t(y, m, d, hour, minute, 0);
    if (t.GetStatus() != COleDateTime::valid) {
        why = ": there is no such time as " + text;
        return std::nullopt;
    }
    return t;
}

std::string LocalTimeText(const COleDateTime& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(),
                  t.GetMinute());
    return text;
}

}  // namespace qbxhost
