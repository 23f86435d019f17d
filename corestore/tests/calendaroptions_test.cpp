// The calendar settings in the section "Calendar" of the settings file.
#include "corestore/managers/CalendarOptions.h"

#include "corestore/tests/support/CalendarSettings.h"
#include "profilestore/IniFile.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The keys of the section "Calendar" of the file that the options write.
std::map<std::string, std::string> Written(CCalendarOptions options)
{
    // A fresh temporary folder holds the file, so the keys found later come from this one save.
    const std::string path = testsupport::MakeTempFolder("calopts") + "/" + CIniFile::GetFileName();
    CIniFile ini(path, true);
    options.Serialize(ini);
    EXPECT_TRUE(ini.Save());
    // The saved text is split by hand instead of being read through CIniFile, so the test sees
    // which keys stand in the file and not the defaults a reader would fill in.
    std::map<std::string, std::string> keys;
    bool inSection = false;
    for (std::string line : testsupport::SplitLines(testsupport::ReadFile(path))) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A header line switches the section on or off, so keys of other sections are skipped. The
        // carriage return has to be gone by then, or the comparison with "[Calendar]" would fail.
        if (!line.empty() && line[0] == '[')
            inSection = line == "[Calendar]";
        else if (inSection && line.find('=') != std::string::npos)
            keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
    return keys;
}

// Options read, after their defaults, from a settings file of this text.
CCalendarOptions Read(const std::string& text)
{
    return testsupport::ReadCalendarSettings(text);
}

TEST(CalendarOptions, AFileWithoutTheSectionGivesEveryDefault)
{
    // USHolidays=0 stands under [General] on purpose: the value 1 expected below shows that a key
    // of the same name in another section has no effect.
    CCalendarOptions options = Read("\r\n[General]\r\nUSHolidays=0\r\n");
    EXPECT_EQ(options.GetFirstDayOfWeek(), -1);
    EXPECT_EQ(options.GetShowUSHolidays(), 1);
    EXPECT_EQ(options.GetLiteralCIN(), 0);   // reading gives the table's default, not SetDefaults' 1
    EXPECT_EQ(options.GetShowTasksInSelector(), 1);
    EXPECT_EQ(options.GetAlarmBeeps(), "3");
    EXPECT_EQ(options.GetAlarmTaskBarBlink(), 1);
    EXPECT_EQ(options.GetShowCalendarOnAlarm(), 1);
    EXPECT_EQ(options.GetRepeatAlarm(), 0);
    EXPECT_EQ(options.GetExecTask(), 0);
    EXPECT_EQ(options.GetEMailTask(), 0);
    EXPECT_EQ(options.GetEMailTask_Subject(), CCalendarOptions::DefaultEMailSubject());
    EXPECT_EQ(options.GetEMailTask_MessageBody(), CCalendarOptions::DefaultEMailBody());
    // 32400 seconds are 9:00. The span of 28799 seconds is one second short of eight hours, so the
    // day ends at 16:59:59.
    EXPECT_EQ(options.GetDayBegin().GetTotalSeconds(), 32400);
    EXPECT_EQ(options.GetDaySpan().GetTotalSeconds(), 28799);
    EXPECT_EQ(options.GetBackColor(), 0xFF000000u);
    EXPECT_EQ(options.GetPlannerType(), 3);
    EXPECT_EQ(options.GetShowToolTip(), 2);
    EXPECT_EQ(options.GetPrintGraphicLayout(), 1);
    EXPECT_EQ(options.GetWeekNumbers(), 1);
    EXPECT_STREQ(options.GetTaskFont().lfFaceName, "Arial");
    // No "DefaultImages" key reads 0: the user's own images are in use.
    EXPECT_EQ(options.GetCustomImages(), 1);
    EXPECT_EQ(options.GetCustomClockIcons(), 1);
}

TEST(CalendarOptions, DefaultsWriteNoKeyButTheOnesThatDifferFromTheTable)
{
    CCalendarOptions options;
    options.SetDefaults();
    std::map<std::string, std::string> keys = Written(options);
    // The settings file writes every font, the default one too.
    ASSERT_EQ(keys.count("mvTaskFont"), 1u);
    EXPECT_NE(keys["mvTaskFont"].find(",Arial@"), std::string::npos) << keys["mvTaskFont"];
    // The font's full text is not compared. With it erased, the rest of the map can be matched
    // exactly, which also catches a key that should not have been written.
    keys.erase("mvTaskFont");
    // SetDefaults makes "LiteralCIN" 1 where the table's default is 0.
    EXPECT_EQ(keys, (std::map<std::string, std::string>{{"LiteralCIN", "1"}}));
}

TEST(CalendarOptions, WhatIsReadIsWrittenBackAndAMondayStartIsKept)
{
    // Texts stand in angle brackets in the file and numbers do not. The getters give the text
    // without the brackets, and saving puts them back.
    const std::string section =
        "\r\n[Calendar]\r\nAlarmBeeps=<chime.wav>\r\nDefaultImages=1\r\nEMailTask=1\r\n"
        "EMailTask_Address=<me@example.org>\r\nFirstDayOfWeek=0\r\nRepeatAlarm=1\r\nUSHolidays=0\r\n";
    CCalendarOptions options = Read(section);
    EXPECT_EQ(options.GetFirstDayOfWeek(), 0);
    EXPECT_EQ(options.GetAlarmBeeps(), "chime.wav");
    EXPECT_EQ(options.GetEMailTask_Address(), "me@example.org");
    EXPECT_EQ(options.GetShowUSHolidays(), 0);
    EXPECT_EQ(options.GetRepeatAlarm(), 1);
    // The getter is the reverse of the key: DefaultImages=1 reads as custom images 0, while the
    // clock icons, whose key is absent, stay at 1.
    EXPECT_EQ(options.GetCustomImages(), 0);
    EXPECT_EQ(options.GetCustomClockIcons(), 1);

    std::map<std::string, std::string> keys = Written(options);
    EXPECT_EQ(keys["FirstDayOfWeek"], "0");
    EXPECT_EQ(keys["AlarmBeeps"], "<chime.wav>");
    EXPECT_EQ(keys["EMailTask_Address"], "<me@example.org>");
    EXPECT_EQ(keys["USHolidays"], "0");
    EXPECT_EQ(keys["DefaultImages"], "1");
    // LiteralCIN is not among the eight: these options were read and never passed through
    // SetDefaults, so it has the table's default 0 and is left out.
    EXPECT_EQ(keys.size(), 8u);   // the seven read and the task font
}

TEST(CalendarOptions, SetDefaultsKeepsTheMailAddressAndTheTimeStep)
{
    CCalendarOptions options = Read("\r\n[Calendar]\r\nEMailTask_Address=<me@example.org>\r\nIntervalIndex=4\r\n"
                                    "RepeatAlarm=1\r\n");
    // The address and the time step survive the reset, while RepeatAlarm falls back from 1 to 0
    // and LiteralCIN rises to 1.
    options.SetDefaults();
    EXPECT_EQ(options.GetEMailTask_Address(), "me@example.org");
    EXPECT_EQ(options.GetDayTimeDelta(), 4);
    EXPECT_EQ(options.GetRepeatAlarm(), 0);
    EXPECT_EQ(options.GetLiteralCIN(), 1);
    EXPECT_EQ(options.GetCustomImages(), 0);
    // Eight points on a screen of 144 pixels per inch.
    options.SetDefaults(144);
    // 8 points * 144 / 72 = 16 pixels. The negative sign makes lfHeight the height of the
    // characters instead of the cell.
    EXPECT_EQ(options.GetTaskFont().lfHeight, -16);
}

// Hours are written as hour.minutes, not as a decimal fraction: 8.15 is 8:15, or 29700 seconds.
// The span is last minus first: 17.30 is 63000 seconds, and 63000 - 29700 = 33300.
struct WorkHoursCase {
    const char* name;
    double first, last;
    long long dayBegin, daySpan;
};

class WorkHours : public ::testing::TestWithParam<WorkHoursCase> {};

TEST_P(WorkHours, SetTheDayInSecondsAndReadBackAsHoursAndMinutes)
{
    const WorkHoursCase& c = GetParam();
    CCalendarOptions options;
    // The first hour is set before the last one, and the span expected below is the distance
    // between the two.
    options.SetWorkHourFirst(c.first);
    options.SetWorkHourLast(c.last);
    EXPECT_EQ(options.GetDayBegin().GetTotalSeconds(), c.dayBegin);
    EXPECT_EQ(options.GetDaySpan().GetTotalSeconds(), c.daySpan);
    EXPECT_DOUBLE_EQ(options.GetWorkHourFirst(), c.first);
    EXPECT_DOUBLE_EQ(options.GetWorkHourLast(), c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkHours,
    ::testing::Values(WorkHoursCase{"quarterPastEightToHalfPastFive", 8.15, 17.30, 29700, 33300},
                      // 9.29 is 9.2899... as a double: still 29 minutes.
                      WorkHoursCase{"minutesJustBelowTheirDecimal", 9.29, 18.58, 34140, 34140},
                      WorkHoursCase{"midnightToLastMinute", 0.0, 23.59, 0, 86340}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalendarOptions, TheDefaultDayEndsAtOneMinuteToFive)
{
    CCalendarOptions options;
    options.SetDefaults();
    EXPECT_DOUBLE_EQ(options.GetWorkHourFirst(), 9.00);
    // 61199 seconds are 1019 whole minutes.
    EXPECT_DOUBLE_EQ(options.GetWorkHourLast(), 16.59);
}

}  // namespace
