// The planner's holidays: the Part's rows and their names in order, the
// movable days against Debian's python3 (python3-dateutil's Easter,
// python3-convertdate's Hebrew calendar) for every year the computation
// answers for, and against the date grid's marks for every day of its
// range.
#include "itempanes/calendar/CalendarWnd.h"
#include "itempanes/calendar/Holidays.h"

#include "corestore/managers/CalendarOptions.h"
#include "plaintools/HolidayDates.h"
#include "widgetkit/DateWnd.h"

#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Single bits, so that groups can be joined with |: C | U is 6. The same values are passed on to
// the date grid as its choice of groups, so they have to agree with the grid's own flags.
enum : int { J = 1, C = 2, U = 4 };

CCalendarOptions Options(int sets)
{
    // All three switches are set each time, on or off, so no test depends on the defaults of the
    // options.
    CCalendarOptions options;
    options.SetShowJewishHolidays(sets & J ? 1 : 0);
    options.SetShowCanadianHolidays(sets & C ? 1 : 0);
    options.SetShowUSHolidays(sets & U ? 1 : 0);
    return options;
}

// The names of the text, '|' between them.
std::string Names(int sets, const CDate& date, int* count = nullptr)
{
    // The old text has no NUL in it. If GetHolidays kept it or appended to it, the result would
    // differ from the expected names, even on a day with no holiday.
    std::string text = "left over";
    const int n = GetHolidays(Options(sets), date, &text);
    if (count)
        *count = n;
    std::string out;
    std::size_t from = 0;
    while (from < text.size()) {
        // Every name must end with its own NUL, the last one too. "Remembrance Day\0Veteran's
        // Day\0" becomes "Remembrance Day|Veteran's Day", and an empty text gives an empty result.
        const std::size_t nul = text.find('\0', from);
        // A missing end is made visible in the result instead of being accepted, so the comparison
        // fails and prints the rest of the text.
        if (nul == std::string::npos)
            return out + "<no NUL after " + text.substr(from) + ">";
        out += (out.empty() ? "" : "|") + text.substr(from, nul - from);
        from = nul + 1;
    }
    return out;
}

struct Row {
    // Becomes part of the test's name, so it must be unique among the rows and hold only
    // characters that googletest allows there, such as letters and digits.
    const char* name;
    int sets;
    CDate date;
    int count;
    // The expected names joined by '|', in the order in which GetHolidays gives them; empty when
    // the count is 0.
    const char* names;
};

class PlannerHolidayRows : public ::testing::TestWithParam<Row> {};

TEST_P(PlannerHolidayRows, CountAndNames)
{
    const Row& row = GetParam();
    int count = -1;
    EXPECT_EQ(Names(row.sets, row.date, &count), row.names);
    EXPECT_EQ(count, row.count);
    // Only the count: the same number.
    EXPECT_EQ(GetHolidays(Options(row.sets), row.date), row.count);
}

// Many rows come in pairs that fix an edge. Passover 1990 runs from 10 to 17 April, eight days,
// and the 18th has none. Chanukah 2005 starts on 26 December, so its eighth day is 2 January 2006
// and has to be found from the year before. In 2020 both 22 and 29 April are Wednesdays, but the
// week of the 29th runs into May, so Secretaries Day is the 22nd.
INSTANTIATE_TEST_SUITE_P(
    HolidaysEveryYear, PlannerHolidayRows,
    ::testing::Values(
        Row {"RoshHashanah1990", J, CDate(1990, 9, 20), 1, "Rosh Hashanah"},
        Row {"RoshHashanah1990Second", J, CDate(1990, 9, 21), 1, "Rosh Hashanah"},
        Row {"AfterRoshHashanah1990", J, CDate(1990, 9, 22), 0, ""},
        Row {"YomKippur1990", J, CDate(1990, 9, 29), 1, "Yom Kippur"},
        Row {"Sukkoth1990", J, CDate(1990, 10, 4), 1, "Sukkoth"},
        Row {"Sukkoth1990Second", J, CDate(1990, 10, 5), 1, "Sukkoth"},
        Row {"Purim1990", J, CDate(1990, 3, 11), 1, "Purim"},
        Row {"Purim1990Second", J, CDate(1990, 3, 12), 1, "Purim"},
        Row {"Shavuoth1990", J, CDate(1990, 5, 30), 1, "Shavuoth"},
        Row {"Shavuoth1990Second", J, CDate(1990, 5, 31), 1, "Shavuoth"},
        Row {"Passover1990First", J, CDate(1990, 4, 10), 1, "Passover"},
        Row {"Passover1990Last", J, CDate(1990, 4, 17), 1, "Passover"},
        Row {"AfterPassover1990", J, CDate(1990, 4, 18), 0, ""},
        Row {"Chanukah1990First", J, CDate(1990, 12, 12), 1, "Chanukah"},
        Row {"Chanukah1990Last", J, CDate(1990, 12, 19), 1, "Chanukah"},
        // The offset crosses a month: Chanukah 1994 from 28 November.
        Row {"Chanukah1994IntoDecember", J, CDate(1994, 12, 5), 1, "Chanukah"},
        Row {"Chanukah1994NotBefore", J, CDate(1994, 11, 27), 0, ""},
        // Computed beyond the old tables' years, and into the next year.
        Row {"Purim2021", J, CDate(2021, 2, 26), 1, "Purim"},
        Row {"RoshHashanah1989", J, CDate(1989, 9, 30), 1, "Rosh Hashanah"},
        Row {"Chanukah2005IntoJanuary", J, CDate(2006, 1, 2), 1, "Chanukah"},
        Row {"Easter2000", U, CDate(2000, 4, 23), 1, "Easter"},
        Row {"GoodFriday2000", U, CDate(2000, 4, 21), 1, "Good Friday"},
        Row {"PalmSunday2000", U, CDate(2000, 4, 16), 1, "Palm Sunday"},
        Row {"AshWednesday2000", U, CDate(2000, 3, 8), 1, "Ash Wednesday"},
        Row {"EasterMon2000", C, CDate(2000, 4, 24), 1, "Easter Mon"},
        Row {"EasterMonNotUS", U, CDate(2000, 4, 24), 0, ""},
        Row {"Secretaries2020", U, CDate(2020, 4, 22), 1, "Secretaries Day"},
        Row {"NotTheLastWednesday2020", U, CDate(2020, 4, 29), 0, ""},
        Row {"Secretaries2019", U, CDate(2019, 4, 24), 1, "Secretaries Day"},
        Row {"Memorial2020", U, CDate(2020, 5, 25), 1, "Memorial Day"},
        Row {"Victoria2020", U, CDate(2020, 5, 18), 1, "Victoria Day"},
        Row {"Election2020", U, CDate(2020, 11, 3), 1, "Election Day"},
        Row {"Thanksgiving2020", U, CDate(2020, 11, 26), 1, "Thanksgiving"},
        Row {"DaylightMarch2020", U, CDate(2020, 3, 8), 1, "Daylight Savings"},
        Row {"DaylightNovember2020", U, CDate(2020, 11, 1), 1, "Daylight Savings"},
        Row {"CanadianThanksgiving2020", C, CDate(2020, 10, 12), 1, "Thanksgiving Day (Can)"},
        Row {"ColumbusAndCanadian", C | U, CDate(2020, 10, 12), 2, "Thanksgiving Day (Can)|Columbus Day Obs."},
        Row {"ElevenNovemberCanadianFirst", C | U, CDate(2020, 11, 11), 2, "Remembrance Day|Veteran's Day"},
        Row {"BoxingDay", C, CDate(2020, 12, 26), 1, "Boxing Day"},
        Row {"IndependenceDay", U, CDate(2020, 7, 4), 1, "Independence Day"},
        Row {"CanadaDayOnlyCanadian", U, CDate(2020, 7, 1), 0, ""},
        Row {"ChristmasAllOff", 0, CDate(2020, 12, 25), 0, ""},
        Row {"NewYearAllOff", 0, CDate(2020, 1, 1), 0, ""},
        // Before 1900 the weekday rows have no day; the fixed and computed
        // ones stay.
        Row {"Christmas1850", U, CDate(1850, 12, 25), 1, "Christmas Day"},
        Row {"Thanksgiving1850None", U, CDate(1850, 11, 28), 0, ""},
        Row {"Easter1850", U, CDate(1850, 3, 31), 1, "Easter"},
        Row {"NullDate", J | C | U, CDate(), 0, ""}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Inside the years of the old tables the computation gives their entries:
// the rows the tables were checked by.
TEST(PlannerHolidaysEveryYear, TheTablesTellingRowsAreTheComputedFirstDays)
{
    // One year with the first day of each movable holiday; for those that last several days the
    // day before is tested as well.
    struct Telling {
        int year;
        CDate easter, passover, roshHashanah, chanukah;
    };
    const std::vector<Telling> rows {
        {1990, CDate(1990, 4, 15), CDate(1990, 4, 10), CDate(1990, 9, 20), CDate(1990, 12, 12)},
        {1997, CDate(1997, 3, 30), CDate(1997, 4, 22), CDate(1997, 10, 2), CDate(1997, 12, 24)},
        {2005, CDate(2005, 3, 27), CDate(2005, 4, 24), CDate(2005, 10, 4), CDate(2005, 12, 26)},
        {2020, CDate(2020, 4, 12), CDate(2020, 4, 9), CDate(2020, 9, 19), CDate(2020, 12, 11)},
    };
    for (const Telling& t : rows) {
        // Names() must match completely, so no other holiday of the same group may fall on that
        // day. Holidays of groups that are switched off do not disturb this.
        EXPECT_EQ(Names(U, t.easter), "Easter") << t.year;
        EXPECT_EQ(Names(J, t.passover), "Passover") << t.year;
        // The day before must be empty, which proves that the given date is the first day and not
        // just one within the holiday.
        EXPECT_EQ(Names(J, t.passover - 1), "") << t.year;
        EXPECT_EQ(Names(J, t.roshHashanah), "Rosh Hashanah") << t.year;
        EXPECT_EQ(Names(J, t.roshHashanah - 1), "") << t.year;
        EXPECT_EQ(Names(J, t.chanukah), "Chanukah") << t.year;
        EXPECT_EQ(Names(J, t.chanukah - 1), "") << t.year;
    }
}

TEST(PlannerHolidaysEveryYear, MovableDaysEqualPythonsInEveryYear)
{
    // The Hebrew year changes in autumn, so one civil year touches two of them. For 1990, Passover
    // (15 Nisan) lies in 5750, while Rosh Hashanah (1 Tishri) and Chanukah (25 Kislev) lie in
    // 5751. Only month and day are printed, because each of these first days falls in the civil
    // year y itself.
    const std::string script =
        "import sys\n"
        "from convertdate import hebrew\n"
        "from dateutil import easter\n"
        "for y in range(int(sys.argv[1]), int(sys.argv[2]) + 1):\n"
        "    e = easter.easter(y, easter.EASTER_WESTERN)\n"
        "    p = hebrew.to_gregorian(y + 3760, hebrew.NISAN, 15)\n"
        "    r = hebrew.to_gregorian(y + 3761, hebrew.TISHRI, 1)\n"
        "    c = hebrew.to_gregorian(y + 3761, hebrew.KISLEV, 25)\n"
        "    print(y, e.month, e.day, p[1], p[2], r[1], r[2], c[1], c[2])\n";
    std::string output;
    // The range comes from the constants of the computation, so the script follows when they
    // change. If Python or one of its modules cannot run, the test ends here and shows the output.
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/python3", "-c", script, std::to_string(holidays::kFirstYear),
                                       std::to_string(holidays::kLastYear)},
                                      &output),
              0)
        << output;
    std::istringstream lines(output);
    int y = 0, em = 0, ed = 0, pm = 0, pd = 0, rm = 0, rd = 0, cm = 0, cd = 0, years = 0;
    // Looks for the name together with its NUL, so "Easter" is not found in "Easter Mon". Unlike
    // Names() it allows further holidays on the same day, which do occur over so many years.
    auto has = [](int sets, const CDate& d, const std::string& name) {
        std::string text;
        GetHolidays(Options(sets), d, &text);
        return text.find(name + '\0') != std::string::npos;
    };
    // Reading stops at the first line that is not nine numbers. The count of years after the loop
    // is what reveals output that broke off early.
    while (lines >> y >> em >> ed >> pm >> pd >> rm >> rd >> cm >> cd) {
        ++years;
        const CDate easter(y, em, ed), passover(y, pm, pd), rosh(y, rm, rd), chanukah(y, cm, cd);
        ASSERT_TRUE(has(U, easter, "Easter")) << y;
        ASSERT_FALSE(has(U, easter - 1, "Easter")) << y;
        ASSERT_TRUE(has(C, easter + 1, "Easter Mon")) << y;
        ASSERT_TRUE(has(J, passover, "Passover")) << y;
        ASSERT_FALSE(has(J, passover - 1, "Passover")) << y;
        ASSERT_TRUE(has(J, rosh, "Rosh Hashanah")) << y;
        ASSERT_FALSE(has(J, rosh - 1, "Rosh Hashanah")) << y;
        // Yom Kippur is 10 Tishri, nine days after 1 Tishri: 20 September 1990 gives the 29th.
        ASSERT_TRUE(has(J, rosh + 9, "Yom Kippur")) << y;
        ASSERT_TRUE(has(J, chanukah, "Chanukah")) << y;
        ASSERT_FALSE(has(J, chanukah - 1, "Chanukah")) << y;
    }
    // Both end years are included, hence the + 1.
    EXPECT_EQ(years, holidays::kLastYear - holidays::kFirstYear + 1);
}

// Day by day over the date grid's whole range: the Jewish group, whose
// rows are all movable, is marked in the grid exactly where the planner
// counts a holiday; every Easter-based day of the Canadian and US groups
// is marked in the grid too. (The fixed and weekday rows of the grid's own
// tables differ from the planner's: its Victoria Day is Canadian, its
// daylight-saving days fall in April and October.) Each window starts a
// week early so that holidays begun before its cells are marked in the
// cells compared.
TEST(PlannerHolidaysEveryYear, TheMovableDaysAgreeWithTheDateGridDayByDay)
{
    // The longest holidays here last eight days, so one that covers the first compared cell began
    // at most seven days before it, still within the window. Cells 0 to 7 only serve this purpose
    // and are not compared.
    const int lead = 8;
    const char* const easterRows[] = {"Easter Mon", "Easter", "Good Friday", "Ash Wednesday", "Palm Sunday"};
    // One group at a time, so that a mark in the grid can only come from the group being compared.
    for (int sets : {int(J), int(C), int(U)}) {
        int compared = 0, movable = 0;
        // A window has 42 cells, of which 42 - 8 = 34 are compared. Stepping by the same 34 days
        // makes the windows join without a gap or a day counted twice.
        for (CDate from = dategrid::MinimumDate(); from <= dategrid::MaximumDate(); from += 42 - lead) {
            // 42 cells need 42 bits; six bytes hold 48.
            BYTE bits[6];
            dategrid::ComputeHolidayBits(from - lead, static_cast<BYTE>(sets), bits);
            CDate d = from;
            // The count of compared days is raised in the loop header, so days that leave the body
            // through continue are counted too.
            for (int i = lead; i < 42 && d <= dategrid::MaximumDate(); ++i, ++d, ++compared) {
                // One bit for each cell, lowest bit first: cell 10 is bit 2 of byte 1.
                const bool grid = (bits[i / 8] >> (i % 8)) & 1;
                std::string names;
                const int count = GetHolidays(Options(sets), d, &names);
                const std::string where = std::to_string(d.GetYear()) + "-" + std::to_string(d.GetMonth()) + "-" +
                                          std::to_string(d.GetDay());
                if (sets == J) {
                    // Checked in both directions: a mark without a holiday fails just like a
                    // holiday without a mark.
                    ASSERT_EQ(count > 0, grid) << where;
                    movable += count > 0;
                    continue;
                }
                // Only one direction can be asked here, since the grid also marks fixed and
                // weekday holidays of these groups. The NUL keeps "Easter" and "Easter Mon" apart.
                for (const char* row : easterRows)
                    if (names.find(std::string(row) + '\0') != std::string::npos) {
                        ASSERT_TRUE(grid) << row << " on " << where << " (sets " << sets << ")";
                        ++movable;
                    }
            }
        }
        // The number of days from the first to the last, both included. It would differ if the
        // windows left out or repeated a day.
        EXPECT_EQ(compared, dategrid::MaximumDate() - dategrid::MinimumDate() + 1);
        // Were neither side to find any holiday, all the comparisons above would still agree; this
        // makes sure there was something to compare.
        EXPECT_GE(movable, 65) << "every year had its days";
    }
}

TEST(PlannerHolidaysEveryYear, TheSharedOptionsAreReadAtEveryCall)
{
    CCalendarOptions options = Options(U);
    // With no shared options there are no holidays, and the text passed in must still be emptied.
    SetCalendarOptions(nullptr);
    std::string text = "old";
    EXPECT_EQ(GetHolidays(CDate(2020, 12, 25), &text), 0);
    EXPECT_EQ(text, "");
    SetCalendarOptions(&options);
    EXPECT_EQ(GetHolidays(CDate(2020, 12, 25), &text), 1);
    // The NUL is added as a character, because one written inside the literal would end the string
    // there and be lost.
    EXPECT_EQ(text, std::string("Christmas Day") + '\0');
    // Changes the object that was already handed over, with no second SetCalendarOptions(). The
    // next call must see it, so the switches may not be copied or cached.
    options.SetShowUSHolidays(0);
    EXPECT_EQ(GetHolidays(CDate(2020, 12, 25)), 0);
    // The options are local to this test, so the shared pointer has to be cleared before they go
    // out of scope, or later tests would read a dead object.
    SetCalendarOptions(nullptr);
}

}  // namespace
