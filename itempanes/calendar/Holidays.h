// The holidays the planner's views mark: for a date, how many holidays of
// the groups switched on in the calendar options fall on it, and their
// English names. The days of Easter and of the Hebrew calendar come from
// plaintools/HolidayDates.h, the one computation the date grid uses too, so
// that both mark the same days in every year those functions answer for.
// User-interface thread (the options are the host's one object).
#pragma once

#include "platform/wintypes/date.h"

#include <string>

class CCalendarOptions;

// The first day of a movable holiday in a year; null outside the years the
// computation answers for.
using HolidayStartFunc = CDate (*)(int year);

// Whether the date lies in the span of `length` days (at least 1) that
// starts `offset` days from the holiday's day of the date's year; when it
// does and text is given, the name and one NUL character are appended.
bool IsInHolidayTable(const CDate& date, HolidayStartFunc table, const char* name, std::string* text, int offset,
                      int length);

// The number of holidays on the date for the switches of the options
// (Jewish, Canadian, US, in that order of the rows); text, when given, is
// emptied and gets each name followed by one NUL character.
int GetHolidays(const CCalendarOptions& options, const CDate& date, std::string* text = nullptr);
// The same for the options the calendar windows share (none: no holiday).
int GetHolidays(const CDate& date, std::string* text = nullptr);
