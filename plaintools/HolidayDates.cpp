#include "plaintools/HolidayDates.h"

namespace holidays {
namespace {

bool InYears(int year)
{
    return year >= kFirstYear && year <= kLastYear;
}

long FloorDiv(long a, long b)
{
    long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days from the Hebrew epoch to the molad of Tishrei of the Hebrew year,
// moved a day on when the molad falls on a Sunday, Wednesday or Friday.
long ElapsedDays(long hebrewYear)
{
    const long months = FloorDiv(235 * hebrewYear - 234, 19);
    const long parts = 12084 + 13753 * months;
    long days = 29 * months + FloorDiv(parts, 25920);
    if ((3 * (days + 1)) % 7 < 3)
        ++days;
    return days;
}

// The remaining postponements, which keep every year 353 to 355 or 383 to
// 385 days long.
long YearLengthCorrection(long hebrewYear)
{
    const long before = ElapsedDays(hebrewYear - 1);
    const long now = ElapsedDays(hebrewYear);
    const long after = ElapsedDays(hebrewYear + 1);
    if (after - now == 356)
        return 2;
    if (now - before == 382)
        return 1;
    return 0;
}

// 1 Tishrei of year 1 as a day number of CDate (1 January of year 1 is
// day 1): 7 October 3761 BCE of the Julian calendar.
constexpr long kHebrewEpoch = -1373427;

long NewYearScalar(long hebrewYear)
{
    return kHebrewEpoch + ElapsedDays(hebrewYear) + YearLengthCorrection(hebrewYear);
}

CDate FromScalar(long scalar)
{
    CDate date;
    date.FromScalar(scalar);
    return date;
}

}  // namespace

CDate EasterSunday(int year)
{
    if (!InYears(year))
        return {};
    // The anonymous Gregorian algorithm (Meeus).
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return CDate(year, month, day);
}

CDate RoshHashanah(int year)
{
    if (!InYears(year))
        return {};
    return FromScalar(NewYearScalar(year + 3761L));
}

CDate FirstDayOfPassover(int year)
{
    if (!InYears(year))
        return {};
    // 15 Nisan always lies 163 days before the next 1 Tishrei.
    return FromScalar(NewYearScalar(year + 3761L) - 163);
}

CDate FirstDayOfChanukah(int year)
{
    if (!InYears(year))
        return {};
    const long hebrewYear = year + 3761L;
    const long newYear = NewYearScalar(hebrewYear);
    const long length = NewYearScalar(hebrewYear + 1) - newYear;
    // Tishrei has 30 days; Cheshvan 30 in a complete year (355 or 385
    // days), else 29. Kislev follows.
    const long cheshvan = (length % 10 == 5) ? 30 : 29;
    return FromScalar(newYear + 30 + cheshvan + 24);
}

}  // namespace holidays
