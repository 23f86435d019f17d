// The movable feast days that the calendars mark, computed for any year:
// Easter Sunday of the Gregorian calendar and the Hebrew-calendar days
// from which the Jewish holidays are counted. The date grid and the
// planner's views take their holidays from these functions, so both mark
// the same days in every year. Pure functions; any thread.
#pragma once

#include "platform/wintypes/date.h"

namespace holidays {

// Years these functions answer for; outside them they give the null date.
inline constexpr int kFirstYear = 1583;
inline constexpr int kLastYear = 3000;

// Easter Sunday of the year (the Gregorian computus).
CDate EasterSunday(int year);
// 1 Tishrei of the Hebrew year that begins in this Gregorian year.
CDate RoshHashanah(int year);
// 15 Nisan, the first day of Passover, in this Gregorian year.
CDate FirstDayOfPassover(int year);
// 25 Kislev, the first day of Chanukah, in this Gregorian year.
CDate FirstDayOfChanukah(int year);

// Day counts of the other Jewish holidays from Rosh Hashanah of the same
// Gregorian year: Purim (14 Adar, Adar II in a leap year) and Shavuot
// (6 Sivan) before it, Yom Kippur and Sukkot after it.
inline constexpr int kPurimFromRoshHashanah = -193;
inline constexpr int kShavuotFromRoshHashanah = -113;
inline constexpr int kYomKippurFromRoshHashanah = 9;
inline constexpr int kSukkotFromRoshHashanah = 14;

}  // namespace holidays
