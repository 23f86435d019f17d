/*
 * Checks how strftime-style date and time formats turn into picture strings, a field order,
 * separators and clock facts, and then how a locale of the system reports the same facts. The
 * table-driven suites translate each format into a fresh CDateTimeFacts, so they need no installed
 * locale. The later tests build a CSystemUserLocale by name, and the German one needs de_DE.UTF-8
 * on the machine. That test also installs its locale for WinDateTime and takes it out again before
 * the local object dies.
 */
#include "platform/wintypes/userlocale.h"

#include "plaintools/WinDateTime.h"

#include <gtest/gtest.h>

#include <string>

struct DateFormatCase {
    const char* name;
    const char* format;   // as nl_langinfo(D_FMT) gives it
    const char* picture;
    // 0 is month first, 1 day first and 2 year first.
    int order;
    const char* separator;
    // Follows from the order and separator rather than from the format's own fields: a two-digit
    // year still gives yyyy, and a "." separator puts a point after the day.
    const char* longPicture;
};

class LocaleDateFormat : public ::testing::TestWithParam<DateFormatCase> {};

TEST_P(LocaleDateFormat, TranslatesToAPicture)
{
    const DateFormatCase& c = GetParam();
    CDateTimeFacts facts;
    TranslateDateFormat(c.format, facts);
    // Stops the test here, because the next line dereferences the optional.
    ASSERT_TRUE(facts.shortPicture.has_value());
    EXPECT_EQ(*facts.shortPicture, c.picture);
    EXPECT_EQ(facts.order, c.order);
    EXPECT_EQ(facts.separator, c.separator);
    EXPECT_EQ(facts.longPicture, c.longPicture);
}

// For "%-d.%-m.%Y" the "-" flag drops the padding, giving d and M, and the text between the first
// two fields becomes the separator. A literal run with Latin letters is quoted as a whole, while a
// single quote turns into four: opening, doubled, closing.
INSTANTIATE_TEST_SUITE_P(
    Formats, LocaleDateFormat,
    ::testing::Values(
        DateFormatCase{"UnitedStates", "%m/%d/%Y", "MM/dd/yyyy", 0, "/", "dddd, MMMM d, yyyy"},
        DateFormatCase{"TheCLocale", "%m/%d/%y", "MM/dd/yy", 0, "/", "dddd, MMMM d, yyyy"},
        DateFormatCase{"German", "%d.%m.%Y", "dd.MM.yyyy", 1, ".", "dddd, d. MMMM yyyy"},
        DateFormatCase{"British", "%d/%m/%y", "dd/MM/yy", 1, "/", "dddd, d MMMM yyyy"},
        DateFormatCase{"Iso", "%F", "yyyy-MM-dd", 2, "-", "dddd, yyyy MMMM d"},
        DateFormatCase{"ShortForm", "%D", "MM/dd/yy", 0, "/", "dddd, MMMM d, yyyy"},
        DateFormatCase{"DayWithoutZeroAndMonthName", "%e-%b-%Y", "d-MMM-yyyy", 1, "-", "dddd, d MMMM yyyy"},
        DateFormatCase{"UnpaddedDayAndMonth", "%-d.%-m.%Y", "d.M.yyyy", 1, ".", "dddd, d. MMMM yyyy"},
        DateFormatCase{"LettersAreQuoted", "%Y年%m月%d日 de %B", "yyyy年MM月dd'日 de 'MMMM", 2, "年",
                       "dddd, yyyy MMMM d"},
        DateFormatCase{"QuotesAreDoubled", "%d'%m'%y", "dd''''MM''''yy", 1, "'", "dddd, d MMMM yyyy"}),
    [](const ::testing::TestParamInfo<DateFormatCase>& info) { return std::string(info.param.name); });

TEST(LocaleDateFormat, WithoutDayMonthAndYearThereIsNoLayout)
{
    // Each format lacks at least one of the three fields; "%d.%m." has no year. Order and picture
    // must then both stay unset.
    for (const char* format : {"", "%H:%M", "%d.%m.", "%a %b"}) {
        CDateTimeFacts facts;
        TranslateDateFormat(format, facts);
        EXPECT_FALSE(facts.order.has_value()) << format;
        EXPECT_FALSE(facts.shortPicture.has_value()) << format;
    }
}

struct TimeFormatCase {
    const char* name;
    const char* format;
    const char* ampm;
    // clock is 1 for 24 hours and 0 for 12; leadingZero is 1 when the hour is padded with a zero.
    int clock, leadingZero;
    const char* separator;
};

class LocaleTimeFormat : public ::testing::TestWithParam<TimeFormatCase> {};

TEST_P(LocaleTimeFormat, ReadsTheClock)
{
    const TimeFormatCase& c = GetParam();
    CDateTimeFacts facts;
    TranslateTimeFormat(c.format, c.ampm, facts);
    EXPECT_EQ(facts.clock, c.clock);
    EXPECT_EQ(facts.leadingZero, c.leadingZero);
    EXPECT_EQ(facts.timeSeparator, c.separator);
}

// The separator is the whole text between hour and minute, so " h " keeps its blanks. "%r" with an
// empty am/pm form still means a zero-padded 12-hour clock.
INSTANTIATE_TEST_SUITE_P(
    Formats, LocaleTimeFormat,
    ::testing::Values(TimeFormatCase{"Seconds24", "%H:%M:%S", "", 1, 1, ":"},
                      TimeFormatCase{"TwelveHourOfTheAmPmForm", "%r", "%I:%M:%S %p", 0, 1, ":"},
                      TimeFormatCase{"TwelveHourWhenTheAmPmFormIsEmpty", "%r", "", 0, 1, ":"},
                      TimeFormatCase{"FullTime", "%T", "", 1, 1, ":"},
                      TimeFormatCase{"NoZero24", "%k.%M", "", 1, 0, "."},
                      TimeFormatCase{"NoZero12", "%l:%M %p", "", 0, 0, ":"},
                      TimeFormatCase{"UnpaddedFlag", "%-H h %M", "", 1, 0, " h "}),
    [](const ::testing::TestParamInfo<TimeFormatCase>& info) { return std::string(info.param.name); });

TEST(LocaleDateFacts, TheSystemsGermanLocale)
{
    CSystemUserLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.GetShortDatePicture().has_value()) << "de_DE.UTF-8 is not installed (scripts/setup)";
    EXPECT_EQ(*german.GetShortDatePicture(), "dd.MM.yyyy");
    EXPECT_EQ(german.GetDateOrder(), 1);
    EXPECT_EQ(german.GetDateSeparator(), ".");
    EXPECT_EQ(german.GetLongDatePicture(), "dddd, d. MMMM yyyy");
    EXPECT_EQ(german.GetTimeClock(), 1);
    EXPECT_EQ(german.GetTimeLeadingZero(), 1);
    EXPECT_EQ(german.GetTimeSeparator(), ":");
    EXPECT_EQ(german.GetAMIndicator(), "");
    EXPECT_EQ(german.GetPMIndicator(), "");
    EXPECT_EQ(german.GetMonthAbbreviation(3), "Mär");
    EXPECT_EQ(german.GetMonthAbbreviation(12), "Dez");
    EXPECT_FALSE(german.GetMonthAbbreviation(13).has_value());

    // The texts are collected in locals while the German locale is installed, and compared after
    // it is removed.
    SetUserLocale(&german);
    WinDateTime::Initialize();
    std::string shortText = WinDateTime::GetDate(CDate(2024, 3, 5), 0);
    std::string longText = WinDateTime::GetDate(CDate(2024, 3, 5), 1);
    const char* text = "24.12.2024";
    CDate scanned = WinDateTime::ScanDate(text);
    SetUserLocale(nullptr);
    EXPECT_EQ(shortText, "05.03.2024");
    // The locale supplies the picture, but the day and month names stay English.
    EXPECT_EQ(longText, "Tuesday, 5. March 2024");
    EXPECT_EQ(scanned, CDate(2024, 12, 24));
}

TEST(LocaleDateFacts, TheCLocale)
{
    CSystemUserLocale c("C");
    EXPECT_EQ(c.GetShortDatePicture(), "MM/dd/yy");
    EXPECT_EQ(c.GetDateOrder(), 0);
    EXPECT_EQ(c.GetTimeClock(), 1);
    EXPECT_EQ(c.GetAMIndicator(), "AM");
    EXPECT_EQ(c.GetPMIndicator(), "PM");
    EXPECT_EQ(c.GetMonthAbbreviation(1), "Jan");
}

TEST(LocaleDateFacts, AnUninstalledLocaleGivesNoFacts)
{
    // Building the object with an unknown name succeeds; the failure shows as empty optionals.
    CSystemUserLocale none("xx_NOWHERE.UTF-8");
    EXPECT_FALSE(none.GetShortDatePicture().has_value());
    EXPECT_FALSE(none.GetMonthAbbreviation(1).has_value());
}
