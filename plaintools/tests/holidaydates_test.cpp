// The feast days against Debian's python3: Easter from python3-dateutil,
// the Hebrew dates from python3-convertdate, for every year the functions
// answer for; and the rows the calendars' own tables held.
#include "plaintools/HolidayDates.h"

#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Writes month and day without leading zeros, because the results are compared as text with the
// '%d-%d-%d' output of the Python script. A null date becomes "null", so a missing result shows up
// as a readable mismatch.
std::string Text(const CDate& d)
{
    if (d.IsNull())
        return "null";
    return std::to_string(d.GetYear()) + "-" + std::to_string(d.GetMonth()) + "-" + std::to_string(d.GetDay());
}

// Python runs once for the whole range and prints one line per year: the year, then Easter,
// Passover, Rosh Hashanah and Chanukah. The loop below reads the fields in that order, so the two
// must change together.
TEST(HolidayDates, EqualPythonsComputationInEveryYear)
{
    // The Hebrew year changes in autumn, so one civil year needs two of them: for 1990, Passover
    // falls in 5750 (y + 3760), while Rosh Hashanah and Chanukah fall in 5751 (y + 3761).
    const std::string script =
        "import sys\n"
        "from convertdate import hebrew\n"
        "from dateutil import easter\n"
        "for y in range(int(sys.argv[1]), int(sys.argv[2]) + 1):\n"
        "    e = easter.easter(y, easter.EASTER_WESTERN)\n"
        "    p = hebrew.to_gregorian(y + 3760, hebrew.NISAN, 15)\n"
        "    r = hebrew.to_gregorian(y + 3761, hebrew.TISHRI, 1)\n"
        "    c = hebrew.to_gregorian(y + 3761, hebrew.KISLEV, 25)\n"
        "    print(y, '%d-%d-%d' % (e.year, e.month, e.day), '%d-%d-%d' % p, '%d-%d-%d' % r, '%d-%d-%d' % c)\n";
    std::string output;
    // A missing Python module also ends here, as the script then exits with a status other than 0.
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/python3", "-c", script, std::to_string(holidays::kFirstYear),
                                       std::to_string(holidays::kLastYear)},
                                      &output),
              0)
        << output;
    std::istringstream lines(output);
    int year = 0;
    int years = 0;
    std::string easter, passover, roshHashanah, chanukah;
    while (lines >> year >> easter >> passover >> roshHashanah >> chanukah) {
        ++years;
        ASSERT_EQ(Text(holidays::EasterSunday(year)), easter) << year;
        ASSERT_EQ(Text(holidays::FirstDayOfPassover(year)), passover) << year;
        ASSERT_EQ(Text(holidays::RoshHashanah(year)), roshHashanah) << year;
        ASSERT_EQ(Text(holidays::FirstDayOfChanukah(year)), chanukah) << year;
    }
    // Without this count, empty or truncated output would pass, since the loop would just end
    // early. Both end years are included, hence the + 1.
    EXPECT_EQ(years, holidays::kLastYear - holidays::kFirstYear + 1);
}

// Rows of the tables the calendars carried for 1990 to 2020, and the days
// their examples count from them.
TEST(HolidayDates, EqualTheRowsOfTheOldTables)
{
    struct Row {
        int year;
        CDate easter, passover, roshHashanah, chanukah;
    };
    const Row rows[] = {
        {1990, {1990, 4, 15}, {1990, 4, 10}, {1990, 9, 20}, {1990, 12, 12}},
        {1997, {1997, 3, 30}, {1997, 4, 22}, {1997, 10, 2}, {1997, 12, 24}},
        {2005, {2005, 3, 27}, {2005, 4, 24}, {2005, 10, 4}, {2005, 12, 26}},
        {2020, {2020, 4, 12}, {2020, 4, 9}, {2020, 9, 19}, {2020, 12, 11}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Text(holidays::EasterSunday(row.year)), Text(row.easter));
        EXPECT_EQ(Text(holidays::FirstDayOfPassover(row.year)), Text(row.passover));
        EXPECT_EQ(Text(holidays::RoshHashanah(row.year)), Text(row.roshHashanah));
        EXPECT_EQ(Text(holidays::FirstDayOfChanukah(row.year)), Text(row.chanukah));
    }
    // The offsets are days counted from Rosh Hashanah of the same civil year, here 1990-9-20.
    // Purim and Shavuot come before it, so theirs are negative: 1990-3-11 is 193 days earlier and
    // 1990-5-30 is 113. Yom Kippur follows 9 days after and Sukkot 14.
    const CDate rh1990 = holidays::RoshHashanah(1990);
    EXPECT_EQ(Text(rh1990 + holidays::kPurimFromRoshHashanah), "1990-3-11");
    EXPECT_EQ(Text(rh1990 + holidays::kShavuotFromRoshHashanah), "1990-5-30");
    EXPECT_EQ(Text(rh1990 + holidays::kYomKippurFromRoshHashanah), "1990-9-29");
    EXPECT_EQ(Text(rh1990 + holidays::kSukkotFromRoshHashanah), "1990-10-4");
    EXPECT_EQ(Text(holidays::EasterSunday(2000)), "2000-4-23");
    // A Chanukah that begins in November, whereas the rows above all have it in December.
    EXPECT_EQ(Text(holidays::FirstDayOfChanukah(1994)), "1994-11-28");
}

// Tries the nearest year on either side of the range, then zero and a negative year, which must
// give a null date too.
TEST(HolidayDates, GiveTheNullDateOutsideTheirYears)
{
    for (int year : {holidays::kFirstYear - 1, holidays::kLastYear + 1, 0, -5}) {
        EXPECT_TRUE(holidays::EasterSunday(year).IsNull()) << year;
        EXPECT_TRUE(holidays::RoshHashanah(year).IsNull()) << year;
        EXPECT_TRUE(holidays::FirstDayOfPassover(year).IsNull()) << year;
        EXPECT_TRUE(holidays::FirstDayOfChanukah(year).IsNull()) << year;
    }
}

}  // namespace
