/*
 * Runs WinDateTime through a scripted locale, clock and time zone, and checks the patterns it
 * builds as well as the dates and times it prints and scans. Most cases change the locale, call
 * Initialize to turn its pictures into static format members, then format or scan with those. The
 * statics outlive a test, so a case has to set the layout it depends on. Tables of rows cover
 * short, long and clock layouts; single tests cover missing or odd locale facts, time markers, the
 * search for dates in text and the sorting of texts by type.
 */
#include "plaintools/StringUtils.h"
#include "plaintools/WinDateTime.h"

#include "platform/wintypes/clock.h"
#include "tests/support/timetest.h"
#include "platform/wintypes/userlocale.h"

#include <gtest/gtest.h>

#include <string>

using timetest::CAssertions;
using timetest::CScopedTimeZone;

namespace {

// A null date becomes "", so table rows can state "no date" as an empty text. Numbers are not
// padded: 5 March 2024 is "2024-3-5".
std::string Parts(const CDate& d)
{
    if (d.IsNull())
        return "";
    return std::to_string(d.GetYear()) + "-" + std::to_string(d.GetMonth()) + "-" + std::to_string(d.GetDay());
}

// A locale whose layouts a test sets; the wall clock stands at 1 January
// 2026 UTC and the zone is Berlin.
class WinDateTimeTest : public ::testing::Test {
protected:
    // The order is given apart from the picture, and Initialize must come last because it is what
    // copies the locale's facts into the static layouts. The call rereads the long layout as well,
    // so a missing long picture would make it throw.
    void SetShort(int order, const char* picture, const char* separator)
    {
        m_locale.m_nDateOrder = order;
        m_locale.m_strShortDate = picture;
        m_locale.m_strDateSeparator = separator;
        WinDateTime::Initialize();
    }

    // Changing a field here leaves the date layouts alone until Initialize runs. The time settings
    // are different: GetTime picks them up by itself.
    CScopedUserLocale m_locale;
    wintypes::CScopedManualClock m_clock;
    CScopedTimeZone m_zone{"Europe/Berlin"};
};

}  // namespace

// One short layout with the pattern it must produce. The same text serves both directions: it is
// the expected output and then the input of the scan.
struct ShortLayout {
    const char* name;
    int order;
    const char* picture;
    const char* separator;
    const char* format;   // sdateFormat
    const char* text;     // 5 March 2024 in it
};

class WinDateTimeShort : public WinDateTimeTest, public ::testing::WithParamInterface<ShortLayout> {};

// Prints 5 March 2024 through each route to the short layout, then scans the result back. Day 5
// and month 3 differ, so swapped fields would show.
TEST_P(WinDateTimeShort, FormatsAndReadsBack)
{
    const ShortLayout& c = GetParam();
    SetShort(c.order, c.picture, c.separator);
    EXPECT_EQ(WinDateTime::sdateFormat, c.format);
    CDate date(2024, 3, 5);
    EXPECT_EQ(WinDateTime::GetDate(date, 0), c.text);
    EXPECT_EQ(static_cast<std::string>(date), c.text);
    std::string out;
    // The overload with an output string must return that same string, not a copy, hence the
    // comparison of addresses.
    EXPECT_EQ(&WinDateTime::GetDate(date, out, 0), &out);
    EXPECT_EQ(out, c.text);
    const char* cursor = c.text;
    EXPECT_EQ(Parts(WinDateTime::ScanDate(cursor)), "2024-3-5");
    // The scan has to use up the whole text and stop on its closing NUL.
    EXPECT_EQ(*cursor, 0);
    EXPECT_EQ(WinDateTime::DateSeparator, c.separator[0]);
}

// One letter in the picture gives %d, two give %02d and MMM gives %s. The year is %02d for both yy
// and yyyy: the width is a minimum, so 2024 prints in full, while yy passes 24.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WinDateTimeShort,
    ::testing::Values(ShortLayout{"MonthDayFullYear", 0, "M/d/yyyy", "/", "%d/%d/%02d", "3/5/2024"},
                      ShortLayout{"DayMonthTwoDigitYear", 1, "dd.MM.yy", ".", "%02d.%02d.%02d", "05.03.24"},
                      ShortLayout{"DayMonthNameYear", 1, "dd-MMM-yy", "-", "%02d-%s-%02d", "05-Mar-24"},
                      ShortLayout{"YearMonthDay", 2, "yyyy-MM-dd", "-", "%02d-%02d-%02d", "2024-03-05"}),
    [](const ::testing::TestParamInfo<ShortLayout>& info) { return std::string(info.param.name); });

// A text scanned under a given layout. Unlike the rows above, it need not be in the form that the
// layout itself would print.
struct Scan {
    const char* name;
    int order;
    const char* picture;
    const char* separator;
    const char* text;
    const char* expected;   // "" for no date
};

class WinDateTimeScan : public WinDateTimeTest, public ::testing::WithParamInterface<Scan> {};

TEST_P(WinDateTimeScan, ReadsDatesOfTheLayout)
{
    const Scan& c = GetParam();
    SetShort(c.order, c.picture, c.separator);
    const char* cursor = c.text;
    EXPECT_EQ(Parts(WinDateTime::ScanDate(cursor)), c.expected);
}

// A date without a year counts only where the text ends: "12/25" takes 2026 from the clock, but
// "12/25 " and "25.12." give nothing. The scan is looser than the picture in other ways: a yy
// layout takes 2007, and a layout with month names also takes 12 for December. The separator is
// strict, so slashes fail under a dotted layout.
INSTANTIATE_TEST_SUITE_P(
    Cases, WinDateTimeScan,
    ::testing::Values(Scan{"UsTwoDigitYear", 0, "M/d/yyyy", "/", "12/25/07", "2007-12-25"},
                      Scan{"UsNoYearTakesTheCurrentYear", 0, "M/d/yyyy", "/", "12/25", "2026-12-25"},
                      Scan{"UsNoYearBeforeABlank", 0, "M/d/yyyy", "/", "12/25 ", ""},
                      Scan{"UsMonthName", 0, "M/d/yyyy", "/", "Dec/25/2020", "2020-12-25"},
                      Scan{"UsThirtiethOfFebruary", 0, "M/d/yyyy", "/", "2/30/2024", ""},
                      Scan{"GermanFullYear", 1, "dd.MM.yy", ".", "25.12.2007", "2007-12-25"},
                      Scan{"GermanNoYear", 1, "dd.MM.yy", ".", "25.12", "2026-12-25"},
                      Scan{"GermanSeparatorWithoutYear", 1, "dd.MM.yy", ".", "25.12.", ""},
                      Scan{"GermanWrongSeparator", 1, "dd.MM.yy", ".", "25/12/07", ""},
                      Scan{"GermanThirtiethOfFebruary", 1, "dd.MM.yy", ".", "30.02.24", ""},
                      Scan{"NamedMonthIgnoringCase", 1, "dd-MMM-yy", "-", "25-dEC-07", "2007-12-25"},
                      Scan{"NamedLayoutTakesNumbers", 1, "dd-MMM-yy", "-", "25-12-07", "2007-12-25"},
                      Scan{"NamedLayoutUnknownName", 1, "dd-MMM-yy", "-", "25-Xyz-07", ""},
                      Scan{"LongLayoutNoYear", 0, "dddd, MMMM d, yyyy", "/", "12", ""}),
    [](const ::testing::TestParamInfo<Scan>& info) { return std::string(info.param.name); });

// The long picture alone decides the order here, as the rows set no separate order value: 0 is
// month first, 1 day first and 2 year first.
struct LongLayout {
    const char* name;
    const char* picture;
    const char* format;   // ldateFormat, with 0x02 shown as "#"
    int order;
    const char* text;     // 5 March 2024 in it
};

class WinDateTimeLong : public WinDateTimeTest, public ::testing::WithParamInterface<LongLayout> {};

TEST_P(WinDateTimeLong, BuildsThePatternAndFormats)
{
    const LongLayout& c = GetParam();
    m_locale.m_strLongDate = c.picture;
    WinDateTime::Initialize();
    std::string shown = WinDateTime::ldateFormat;
    // The byte 0x02 stands where number fields would have a percent sign, while name fields such
    // as %A keep theirs. It is swapped for a visible character so that the rows and any failure
    // message stay readable.
    for (char& ch : shown)
        if (ch == '\x02')
            ch = '#';
    EXPECT_EQ(shown, c.format);
    EXPECT_EQ(WinDateTime::lmdyFormat, c.order);
    EXPECT_EQ(WinDateTime::GetDate(CDate(2024, 3, 5), 1), c.text);
    EXPECT_EQ(CDate(2024, 3, 5).AsString(1), c.text);
}

// The rows pin several exceptions. A leading dd loses its zero and gives "5 March 2024", while a
// dd after the weekday keeps it, as in "05/03/24". With the month name first, yy still prints
// 2024, but with the year first it prints 24. Quoted text is copied without its quotes, and a
// doubled quote inside it leaves one apostrophe.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WinDateTimeLong,
    ::testing::Values(LongLayout{"UnitedStates", "dddd, MMMM d, yyyy", "%A, %B #d, #d", 0, "Tuesday, March 5, 2024"},
                      LongLayout{"LeadingDdIsTakenForTheWeekday", "dd MMMM yyyy", "#d %B #d", 1, "5 March 2024"},
                      LongLayout{"German", "dddd, d. MMMM yyyy", "%A, #d. %B #d", 1, "Tuesday, 5. March 2024"},
                      LongLayout{"NumbersOnly", "yyyy-MM-dd", "#d-#02d-#02d", 2, "2024-03-05"},
                      LongLayout{"ShortWeekdayAndTwoDigitYear", "ddd dd/MM/yy", "%a #02d/#02d/#d", 1, "Tue 05/03/24"},
                      LongLayout{"MonthNameFirstKeepsTheFullYear", "MMM d yy", "%b #d #d", 0, "Mar 5 2024"},
                      LongLayout{"YearFirstWithName", "yy MMMM d", "#d %B #d", 2, "24 March 5"},
                      LongLayout{"QuotedSeparator", "dddd', 'd MMMM yyyy", "%A, #d %B #d", 1, "Tuesday, 5 March 2024"},
                      LongLayout{"DoubledQuote", "dddd' '''d MMMM yyyy", "%A '#d %B #d", 1, "Tuesday '5 March 2024"}),
    [](const ::testing::TestParamInfo<LongLayout>& info) { return std::string(info.param.name); });

TEST_F(WinDateTimeTest, TheNullDateStandsForTodayInLocalTime)
{
    // Berlin is one hour ahead of UTC in early March, so 23:30 on the 5th is 00:30 on the 6th.
    // Taking the UTC day would print 05.03.2024.
    m_clock.SetUtcTicks(timetest::UtcTicks(2024, 3, 5, 23, 30));   // 6 March in Berlin
    SetShort(1, "dd.MM.yyyy", ".");
    EXPECT_EQ(WinDateTime::GetDate(CDate(), 0), "06.03.2024");
    EXPECT_EQ(WinDateTime::GetDate(CDate(), 1), "Wednesday, March 6, 2024");
}

// Years from 2000 on have 2000 taken off, not the remainder by 100: 2105 prints as 105, which %02d
// widens to three digits. 1999 prints as 99 and 2000 as 00.
TEST_F(WinDateTimeTest, ShortYearsOfOtherCenturies)
{
    SetShort(1, "dd.MM.yy", ".");
    EXPECT_EQ(WinDateTime::GetDate(CDate(1999, 12, 31), 0), "31.12.99");
    EXPECT_EQ(WinDateTime::GetDate(CDate(2000, 1, 1), 0), "01.01.00");
    EXPECT_EQ(WinDateTime::GetDate(CDate(2105, 1, 1), 0), "01.01.105");
}

// Month names are cut by letters and not by bytes. "Mär" takes four bytes in UTF-8, so a cut after
// three bytes would lose the r.
TEST_F(WinDateTimeTest, LocaleMonthAbbreviationsInTheShortLayout)
{
    const char* german[12] = {"Jan", "Feb", "März", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    for (int i = 0; i < 12; ++i)
        m_locale.m_strMonths[i] = german[i];   // "März": three letters are kept
    SetShort(1, "dd-MMM-yy", "-");
    EXPECT_EQ(WinDateTime::GetDate(CDate(2024, 3, 5), 0), "05-Mär-24");
    // Case is ignored and the match ends after the abbreviation, so the separator behind it does
    // no harm.
    EXPECT_EQ(WinDateTime::GetMonthFromString("mär-"), 3);
    const char* text = "05-Mär-24 x";
    const char* cursor = text;
    EXPECT_EQ(Parts(WinDateTime::ScanDate(cursor)), "2024-3-5");
    // The count is three bytes for "05-", four for "Mär" and three for "-24"; the blank and the x
    // are left unread.
    EXPECT_EQ(cursor - text, 10);   // "ä" is two bytes
    // Long dates keep the English names.
    EXPECT_EQ(WinDateTime::GetDate(CDate(2024, 3, 5), 1), "Tuesday, March 5, 2024");
}

// Three letters are enough and the rest of the name may follow, in any case. Shorter, unknown,
// empty and null input all give 0, which is no month number.
TEST_F(WinDateTimeTest, MonthFromString)
{
    EXPECT_EQ(WinDateTime::GetMonthFromString("Dec"), 12);
    EXPECT_EQ(WinDateTime::GetMonthFromString("december"), 12);
    EXPECT_EQ(WinDateTime::GetMonthFromString("JANUARY"), 1);
    EXPECT_EQ(WinDateTime::GetMonthFromString("De"), 0);
    EXPECT_EQ(WinDateTime::GetMonthFromString("xyz"), 0);
    EXPECT_EQ(WinDateTime::GetMonthFromString(""), 0);
    EXPECT_EQ(WinDateTime::GetMonthFromString(nullptr), 0);
}

// A clock value of 0 asks for twelve hours with a marker, 1 for twenty-four hours. The leading
// zero is a separate switch that affects the hour; minutes have two digits in each row.
struct Clock {
    const char* name;
    int clock, leadingZero;
    int hour, minute;
    const char* expected;
};

class WinDateTimeClock : public WinDateTimeTest, public ::testing::WithParamInterface<Clock> {};

// Initialize is left out on purpose of the check: GetTime must read the clock settings itself, and
// the separator is compared afterwards to show that it did.
TEST_P(WinDateTimeClock, TimeOfDayWithMarker)
{
    const Clock& c = GetParam();
    m_locale.m_nTimeClock = c.clock;
    m_locale.m_nTimeLeadingZero = c.leadingZero;
    // The 42 seconds must not appear in any of the expected texts.
    CTime t(2024, 3, 5, c.hour, c.minute, 42);
    EXPECT_EQ(WinDateTime::GetTime(t), c.expected);
    EXPECT_EQ(WinDateTime::TimeSeparator, ':');
}

// The edges are the hours that don't map by simple subtraction: hour 0 prints as 12 with AM, and
// hour 12 stays 12 with PM. Hour 15 becomes 3.
INSTANTIATE_TEST_SUITE_P(Cases, WinDateTimeClock,
                         ::testing::Values(Clock{"Afternoon12HourNoZero", 0, 0, 15, 7, "3:07PM"},
                                           Clock{"Morning24HourWithZero", 1, 1, 9, 5, "09:05"},
                                           Clock{"Morning24HourNoZero", 1, 0, 9, 5, "9:05"},
                                           Clock{"AfterMidnight12Hour", 0, 1, 0, 30, "12:30AM"},
                                           Clock{"Noon12Hour", 0, 0, 12, 0, "12:00PM"},
                                           Clock{"Morning12HourWithZero", 0, 1, 9, 5, "09:05AM"}),
                         [](const ::testing::TestParamInfo<Clock>& info) { return std::string(info.param.name); });

// The 24-hour clock empties the PM marker but leaves the AM marker as read. The locale's separator
// becomes part of the pattern, so 18:01 prints as "18.01".
TEST_F(WinDateTimeTest, TwentyFourHourClockDropsTheAfternoonMarker)
{
    m_locale.m_nTimeClock = 1;
    m_locale.m_strAM = "vorm.";
    m_locale.m_strPM = "nachm.";
    m_locale.m_strTimeSeparator = ".";
    WinDateTime::Initialize();
    EXPECT_EQ(WinDateTime::timeFormat, "%H.%M");
    EXPECT_EQ(WinDateTime::sAMIndicator, "vorm.");
    EXPECT_EQ(WinDateTime::sPMIndicator, "");
    EXPECT_EQ(WinDateTime::GetTime(CTime(2024, 3, 5, 18, 1, 0)), "18.01");
}

// Not every missing fact is an error. Without a short picture or an AM text Initialize goes on,
// but without a long picture or a time separator an exception is thrown. What was stored before
// the throw is not rolled back.
TEST_F(WinDateTimeTest, MissingFactsRaiseAndKeepWhatWasRead)
{
    SetShort(1, "dd.MM.yy", ".");
    m_locale.m_strShortDate.reset();   // exempt: the old layout stays
    m_locale.m_strAM.reset();
    WinDateTime::Initialize();
    EXPECT_EQ(WinDateTime::descShortDate, "dd.mm.yy");
    EXPECT_EQ(WinDateTime::sAMIndicator, "AM");

    // The new order marks how far the failing call gets: it must already be stored when the long
    // picture turns out to be missing.
    m_locale.m_nDateOrder = 2;
    m_locale.m_strLongDate.reset();
    try {
        WinDateTime::Initialize();
        // Without this line a call that returns quietly would pass, since the check of the error
        // code sits in the catch block.
        ADD_FAILURE() << "nothing raised";
    } catch (const CAtlException& e) {
        EXPECT_EQ(e.m_hr, E_INVALIDARG);
    }
    EXPECT_EQ(WinDateTime::smdyFormat, 2);   // read before the long layout
    EXPECT_EQ(WinDateTime::sdateFormat, "%02d.%02d.%02d");   // not rebuilt
    // The long picture is put back so that the time separator is the one required fact still
    // missing.
    m_locale.m_strLongDate = "dddd, MMMM d, yyyy";
    m_locale.m_strTimeSeparator.reset();
    EXPECT_THROW(WinDateTime::GetTime(CTime(1000000)), CAtlException);
}

TEST_F(WinDateTimeTest, AnUnknownOrderAssertsAndFallsBackToMonthDayYear)
{
    // The collector has to exist before SetShort, because the assertions it counts are raised by
    // the calls that follow.
    CAssertions assertions;
    // Order 7 is outside 0 to 2 and is treated as 0, so the month comes first although the picture
    // starts with the day. The dash also replaces the picture's own dots.
    SetShort(7, "dd.MM.yy", "-");
    EXPECT_EQ(WinDateTime::sdateFormat, "%02d-%02d-%02d");
    EXPECT_EQ(WinDateTime::GetDate(CDate(2024, 3, 5), 0), "03-05-24");
    EXPECT_EQ(assertions.Expressions(), (std::vector<std::string>{"false", "false"}));
}

// Locale texts end up inside format patterns, so each percent sign in them must be doubled.
// Otherwise "%s" in a separator would make the formatter look for an argument that was never
// passed.
TEST_F(WinDateTimeTest, LocaleTextsAreLimitedAndNeverReadAsFormats)
{
    SetShort(0, "M/d/yyyy", "%s%n%x");   // four characters of it count
    EXPECT_EQ(WinDateTime::sdateFormat, "%d%%s%%n%d%%s%%n%02d");
    EXPECT_EQ(WinDateTime::GetDate(CDate(2024, 3, 5), 0), "3%s%n5%s%n2024");
    m_locale.m_strTimeSeparator = "%p";
    m_locale.m_strLongDate = "dddd, MMMM d% yyyy";
    // Twenty characters go in and fifteen stay, ending at the "e".
    m_locale.m_strAM = "0123456789abcdefghij";
    WinDateTime::Initialize();
    EXPECT_EQ(WinDateTime::sAMIndicator, "0123456789abcde");
    EXPECT_EQ(WinDateTime::GetTime(CTime(2024, 3, 5, 15, 7, 0)), "3%p07PM");
    EXPECT_EQ(WinDateTime::GetDate(CDate(2024, 3, 5), 1), "Tuesday, March 5% 2024");
}

// SkipTime gets a cursor on a possible AM or PM and the start of the text, and looks backwards for
// a time. On success it returns 1 and moves the cursor over the two letters; otherwise the cursor
// stays put. "9:30Am" has just enough in front of the marker, while ":30 am" lacks the hour's
// digit before the colon.
TEST(WinDateTimeSkipTime, MarkersAfterATime)
{
    struct Case {
        const char* text;
        int at;
        int expected;
    };
    for (const Case& c : {Case{"10:30 PM", 6, 1}, Case{"10:30pm", 5, 1}, Case{"9:30Am", 4, 1},
                          Case{"1030 PM", 5, 0}, Case{"PM", 0, 0}, Case{":30 am", 4, 0},
                          Case{"10:30 PX", 6, 0}, Case{"10:30 QM", 6, 0}, Case{"x1:3 am", 5, 0}}) {
        const char* cursor = c.text + c.at;
        EXPECT_EQ(WinDateTime::SkipTime(cursor, c.text), c.expected) << c.text;
        EXPECT_EQ(cursor - c.text, c.at + (c.expected ? 2 : 0)) << c.text;
    }
    // The four characters must lie inside the text.
    const char* text = "1:30 am";
    // The digit 1 is there in memory but lies before the start that is passed in, so it must not
    // count as the hour.
    const char* cursor = text + 5;
    EXPECT_EQ(WinDateTime::SkipTime(cursor, text + 1), 0);
}

// FindDate returns the offset of the first date within the range, or -1. Dates outside it are
// passed over: in the second text 2030 is too late, so the answer is 16, where 3/4/2024 starts.
TEST_F(WinDateTimeTest, FindsTheFirstDateInARange)
{
    SetShort(0, "M/d/yyyy", "/");
    CDate from(2024, 1, 1), to(2024, 12, 31);
    EXPECT_EQ(CDate::FindDate("Meeting on 3/5/2024 at noon", from, to), 11);
    EXPECT_EQ(CDate::FindDate("see 1/2/2030 or 3/4/2024", from, to), 16);
    // The search must not start again inside a number. Otherwise the tail of "13/1/2024" would be
    // read as 3/1/2024, which lies in the range, and the answer would be 12 instead of 25.
    EXPECT_EQ(CDate::FindDate("2/30/2024, 13/1/2024 and 7/4/24", from, to), 25);
    EXPECT_EQ(CDate::FindDate("no date here", from, to), -1);
    EXPECT_EQ(CDate::FindDate("", from, to), -1);
    EXPECT_EQ(CDate::FindDate(nullptr, from, to), -1);
    // Without a year only a date that ends the text counts, in this year.
    EXPECT_EQ(CDate::FindDate("due 12/25", CDate(2026, 1, 1), CDate(2026, 12, 31)), 4);
    EXPECT_EQ(CDate::FindDate("due 12/25 soon", CDate(2026, 1, 1), CDate(2026, 12, 31)), -1);
    EXPECT_TRUE(CDate::HasDateRange("on 3/5/2024", from, to));
    EXPECT_FALSE(CDate::HasDateRange("on 3/5/2025", from, to));
}

namespace {

// The expected types are 1 for a date, 2 for a text and 3 for a number.
struct SortTypeRow {
    const char* name;
    const char* text;
    int type;
};

class DetermineSortTypeRows : public WinDateTimeTest, public ::testing::WithParamInterface<SortTypeRow> {};

TEST_P(DetermineSortTypeRows, TellsDatesNumbersAndTexts)
{
    // The layout matters to the result: "05.03.2024" counts as a date because day, month, year
    // with dots is the current short layout.
    SetShort(1, "dd.MM.yyyy", ".");
    EXPECT_EQ(DetermineSortType(GetParam().text), GetParam().type);
}

// Leading blanks are skipped and text may follow the value. A date is preferred to a number, so
// "32.13.2024", which is no valid date, falls back to 3 for its leading digits. Empty and null
// input count as text.
INSTANTIATE_TEST_SUITE_P(
    Rows, DetermineSortTypeRows,
    ::testing::Values(SortTypeRow{"dateAfterBlanks", " \t\r\n05.03.2024", 1},
                      SortTypeRow{"dateWithText", "05.03.2024 meeting", 1},
                      SortTypeRow{"number", "1234", 3},
                      SortTypeRow{"signedNumberWithCommas", "  -1,234 items", 3},
                      SortTypeRow{"notADate", "32.13.2024", 3},
                      SortTypeRow{"text", "minutes", 2},
                      SortTypeRow{"empty", "", 2},
                      SortTypeRow{"null", nullptr, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
