/*
 * Answers which holidays fall on a date by testing the date against each rule of the groups
 * switched on, rather than by building a list for the year. Three kinds of rule exist: a fixed
 * day, the nth weekday of a month, and a span counted from a movable feast. Each match goes
 * through one Counter, which counts it and, when the caller wants names, appends the name and a
 * NUL. The order of the rules is the order of the names, so it decides which name a caller showing
 * only the first will get.
 */
#include "itempanes/calendar/Holidays.h"

#include "corestore/managers/CalendarOptions.h"
#include "itempanes/calendar/CalendarWnd.h"
#include "plaintools/HolidayDates.h"

namespace {

enum { SUNDAY = 1, MONDAY = 2, WEDNESDAY = 4, THURSDAY = 5 };

// The day of the month of DayOfNthDOW; 0 when it has none for the month
// (it raises for years before 1900), so that painting never throws.
int NthWeekday(int year, int month, int nth, int weekday)
{
    try {
        return DayOfNthDOW(year, month, nth, weekday);
    } catch (...) {
        return 0;
    }
}

// Collects the matches for one date. With a null text they are counted but no name is stored.
struct Counter {
    std::string* text;
    int count = 0;
    void Add(const char* name)
    {
        ++count;
        if (text) {
            text->append(name);
            text->push_back('\0');
        }
    }
    void Table(const CDate& date, HolidayStartFunc table, const char* name, int offset, int length)
    {
        if (IsInHolidayTable(date, table, nullptr, nullptr, offset, length))
            Add(name);
    }
    void Fixed(const CDate& date, int month, int day, const char* name)
    {
        if (date.GetMonth() == month && date.GetDay() == day)
            Add(name);
    }
    // Tests the weekday rule in the date's own month, whichever that is; the switch on the month
    // in GetHolidays is what ties a rule to its month. The shift moves the result by days.
    void Weekday(const CDate& date, int nth, int weekday, const char* name, int shift = 0)
    {
        const int day = NthWeekday(date.GetYear(), date.GetMonth(), nth, weekday);
        // The test for 0 matters with a shift: 0 + 1 would otherwise match the first of the month.
        if (day != 0 && date.GetDay() == day + shift)
            Add(name);
    }
};

}  // namespace

bool IsInHolidayTable(const CDate& date, HolidayStartFunc table, const char* name, std::string* text, int offset,
                      int length)
{
    if (!table || !date.IsValid())
        return false;
    // A span that began in the year before (Chanukah into January) counts
    // too, as the date grid marks it.
    bool inside = false;
    // The date's own year is tried first, then the year before. For 1 January with eight days from
    // 26 December, this year's start lies ahead, but last year's span ends on 26 December + 7 = 2
    // January, so the date is inside.
    for (int year = date.GetYear(); year >= date.GetYear() - 1 && !inside; --year) {
        CDate start = table(year);
        if (start.IsNull())
            continue;
        if (offset != 0)
            start += offset;
        // The end is the last day of the span itself, hence length - 1; a length below 1 is taken
        // as one day.
        const CDate end = start + (length < 1 ? 0 : length - 1);
        inside = !(date < start || end < date);
    }
    if (!inside)
        return false;
    if (text && name) {
        text->append(name);
        text->push_back('\0');
    }
    return true;
}

int GetHolidays(const CCalendarOptions& options, const CDate& date, std::string* text)
{
    // Emptied before the validity check, so no names of an earlier call survive an early return.
    if (text)
        text->clear();
    Counter c {text};
    if (!date.IsValid())
        return 0;
    if (options.GetShowJewishHolidays()) {
        c.Table(date, holidays::RoshHashanah, "Purim", holidays::kPurimFromRoshHashanah, 2);
        c.Table(date, holidays::RoshHashanah, "Shavuoth", holidays::kShavuotFromRoshHashanah, 2);
        c.Table(date, holidays::FirstDayOfPassover, "Passover", 0, 8);
        c.Table(date, holidays::RoshHashanah, "Rosh Hashanah", 0, 2);
        c.Table(date, holidays::RoshHashanah, "Yom Kippur", holidays::kYomKippurFromRoshHashanah, 1);
        c.Table(date, holidays::RoshHashanah, "Sukkoth", holidays::kSukkotFromRoshHashanah, 2);
        c.Table(date, holidays::FirstDayOfChanukah, "Chanukah", 0, 8);
    }
    if (options.GetShowCanadianHolidays()) {
        switch (date.GetMonth()) {
        case 7:
            c.Fixed(date, 7, 1, "Canada Day");
            break;
        case 10:
            c.Weekday(date, 2, MONDAY, "Thanksgiving Day (Can)");
            break;
        case 11:
            c.Fixed(date, 11, 11, "Remembrance Day");
            break;
        case 12:
            c.Fixed(date, 12, 26, "Boxing Day");
            break;
        default:
            break;
        }
        // The Easter rules stand outside the switch because the feast moves between months. With
        // Easter on 20 April, the offset -46 further down gives 5 March.
        c.Table(date, holidays::EasterSunday, "Easter Mon", 1, 1);
    }
    if (options.GetShowUSHolidays()) {
        switch (date.GetMonth()) {
        case 1:
            c.Fixed(date, 1, 1, "New Year's Day");
            c.Weekday(date, 3, MONDAY, "Martin Luther King obs.");
            break;
        case 2:
            c.Fixed(date, 2, 14, "Valentine's Day");
            c.Weekday(date, 3, MONDAY, "President's Day");
            break;
        case 3:
            c.Weekday(date, 2, SUNDAY, "Daylight Savings");
            c.Fixed(date, 3, 17, "St. Patrick's Day");
            break;
        case 4:
            c.Weekday(date, 10, WEDNESDAY, "Secretaries Day");
            break;
        case 5:
            c.Weekday(date, 2, SUNDAY, "Mother's Day");
            c.Weekday(date, 9, MONDAY, "Memorial Day");
            // One week before the day found by the Memorial Day rule.
            c.Weekday(date, 9, MONDAY, "Victoria Day", -7);
            break;
        case 6:
            c.Weekday(date, 3, SUNDAY, "Father's Day");
            break;
        case 7:
            c.Fixed(date, 7, 4, "Independence Day");
            break;
        case 9:
            c.Weekday(date, 1, MONDAY, "Labor Day");
            break;
        case 10:
            c.Weekday(date, 2, MONDAY, "Columbus Day Obs.");
            c.Fixed(date, 10, 31, "Halloween");
            break;
        case 11:
            c.Weekday(date, 1, SUNDAY, "Daylight Savings");
            // The day after the first Monday, not the first Tuesday: in a November that begins on
            // a Tuesday the first Monday is the 7th and this gives the 8th.
            c.Weekday(date, 1, MONDAY, "Election Day", 1);
            c.Fixed(date, 11, 11, "Veteran's Day");
            c.Weekday(date, 4, THURSDAY, "Thanksgiving");
            break;
        case 12:
            c.Fixed(date, 12, 25, "Christmas Day");
            break;
        default:
            break;
        }
        c.Table(date, holidays::EasterSunday, "Easter", 0, 1);
        c.Table(date, holidays::EasterSunday, "Good Friday", -2, 1);
        c.Table(date, holidays::EasterSunday, "Ash Wednesday", -46, 1);
        c.Table(date, holidays::EasterSunday, "Palm Sunday", -7, 1);
    }
    return c.count;
}

int GetHolidays(const CDate& date, std::string* text)
{
    const CCalendarOptions* pOptions = GetCalendarOptions();
    if (!pOptions) {
        if (text)
            text->clear();
        return 0;
    }
    return GetHolidays(*pOptions, date, text);
}
