// qbx due under Debian's faketime, each run a fresh process: a task with an
// alarm and a note with a reminder are listed only once their times have
// come, listing changes nothing, and after qbx due --ack nothing is due.
#include "host/tests/qbx_run.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qbxtest::Result;
using qbxtest::RunQbx;
using Lines = std::vector<std::string>;

// Each test gets a fixture object of its own, and so its own call for a folder. The data file
// doesn't exist until the test runs qbx new on m_Path. State passes from one qbx run to the next
// only through that file, as each run is a new process.
class QbxDueFaketime : public ::testing::Test {
protected:
    QbxDueFaketime() : m_Folder(testsupport::MakeTempFolder("due")), m_Path(m_Folder + "/data.wd3") {}

    // qbx at the local time (Berlin's) that faketime makes the clock show.
    Result At(const std::string& when, const std::vector<std::string>& args)
    {
        // The list goes in front of the qbx command: env sets the zone, then faketime starts qbx
        // at the given time. With the zone fixed, the times expected below don't depend on the
        // machine's own.
        return RunQbx(args, {"/usr/bin/env", "TZ=Europe/Berlin", QBX_FAKETIME, when});
    }
    // For qbx add, whose last line of output the tests use as the new item's identifier. A failed
    // run is recorded but doesn't end the test, since gtest's ASSERT macros can't be used in a
    // function that returns a value.
    std::string LastLine(const Result& r)
    {
        EXPECT_EQ(r.code, 0) << r.output;
        Lines lines = testsupport::SplitLines(r.output);
        return lines.empty() ? std::string() : lines.back();
    }
    // Gives the whole output as lines, so a comparison with it also fails on an extra line or
    // another order.
    Lines Due(const std::string& when, bool bAck = false)
    {
        Result r = bAck ? At(when, {"due", "--ack", m_Path}) : At(when, {"due", m_Path});
        EXPECT_EQ(r.code, 0) << r.output;
        return testsupport::SplitLines(r.output);
    }

    // m_Folder must stay declared before m_Path: members are initialized in this order, and m_Path
    // is built from m_Folder.
    std::string m_Folder, m_Path;
};

TEST_F(QbxDueFaketime, ListsWhatHasComeAndNothingAfterItWasHandled)
{
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    const std::string task = LastLine(At("2030-04-30 12:00:00", {"add", m_Path, "--kind", "task", "--begin",
                                                                  "2030-05-01 09:00", "--end", "2030-05-01 09:30",
                                                                  "--text", "Dentist", "--alarm", "on"}));
    const std::string note = LastLine(RunQbx({"add", m_Path, "--kind", "note", "--caption", "Pay", "--text", "bills"}));
    Result reminded = RunQbx({"remind", m_Path, note, "2030-05-01 08:00"});
    ASSERT_EQ(reminded.code, 0) << reminded.output;

    EXPECT_EQ(Due("2030-05-01 07:59:00"), Lines {});
    // A minute after the reminder: only the reminder.
    EXPECT_EQ(Due("2030-05-01 08:01:00"), (Lines {"reminder " + note + " 2030-05-01 08:00 Pay"}));
    // The reminder of 08:00 comes before the alarm of 09:00, though the task was added first.
    const Lines both {"reminder " + note + " 2030-05-01 08:00 Pay", "alarm " + task + " 2030-05-01 09:00 Dentist"};
    EXPECT_EQ(Due("2030-05-01 09:01:00"), both);
    EXPECT_EQ(Due("2030-05-01 09:02:00"), both);   // listing changed nothing

    // With --ack the run still prints what was due; only the runs after it find nothing.
    EXPECT_EQ(Due("2030-05-01 09:03:00", true), both);
    EXPECT_EQ(Due("2030-05-01 09:04:00"), Lines {});
    // A day later, so that an alarm or reminder merely put off for a while would show.
    EXPECT_EQ(Due("2030-05-02 09:04:00"), Lines {});

    // The task stays filed in the main calendar.
    Result tree = RunQbx({"tree", m_Path});
    EXPECT_EQ(tree.code, 0) << tree.output;
    EXPECT_NE(tree.output.find("Calendar Task " + task + " Dentist"), std::string::npos) << tree.output;
}

TEST_F(QbxDueFaketime, TakesBackAReminderWithNoneAndWarnsBeforeATask)
{
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    const std::string task = LastLine(RunQbx({"add", m_Path, "--kind", "task", "--begin", "2030-05-01 09:00", "--end",
                                              "2030-05-01 09:30", "--text", "Train", "--alarm", "off", "--warning",
                                              "20"}));
    const std::string note = LastLine(RunQbx({"add", m_Path, "--kind", "note", "--caption", "Pay", "--text", "bills"}));
    ASSERT_EQ(RunQbx({"remind", m_Path, note, "2030-05-01 08:00"}).code, 0);
    ASSERT_EQ(RunQbx({"remind", m_Path, note, "none"}).code, 0);
    // 08:39 is past the withdrawn reminder of 08:00 and a minute short of the warning, 20 minutes
    // before 09:00, so an empty list checks both.
    EXPECT_EQ(Due("2030-05-01 08:39:00"), Lines {});
    EXPECT_EQ(Due("2030-05-01 08:41:00"), (Lines {"warning " + task + " 2030-05-01 09:00 Train"}));
    // The task ended at 09:30, yet its warning stays listed until it is acknowledged.
    EXPECT_EQ(Due("2030-05-01 10:00:00"), (Lines {"warning " + task + " 2030-05-01 09:00 Train"}));   // no alarm
    EXPECT_EQ(Due("2030-05-01 10:00:00", true), (Lines {"warning " + task + " 2030-05-01 09:00 Train"}));
    EXPECT_EQ(Due("2030-05-01 10:01:00"), Lines {});
}

// One refused command: args starts with the kind, as the test itself supplies "add", the file and
// "--kind". The name becomes part of the gtest name, so it must be unique and without spaces;
// message need only occur somewhere in the output.
struct BadTaskRow {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class QbxAddTaskRefuses : public QbxDueFaketime, public ::testing::WithParamInterface<BadTaskRow> {};

TEST_P(QbxAddTaskRefuses, WithASentence)
{
    // The file has to exist, so that the refusal comes from the arguments.
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    std::vector<std::string> args {"add", m_Path, "--kind"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    Result r = RunQbx(args);
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
}

// Each row breaks one rule: "9:00" lacks a digit of the hour, while "2030-02-30 09:00" has the
// right form but names no real day.
INSTANTIATE_TEST_SUITE_P(
    Cases, QbxAddTaskRefuses,
    ::testing::Values(
        BadTaskRow {"NoEnd", {"task", "--begin", "2030-05-01 09:00", "--text", "x"}, "A task needs --begin and --end"},
        BadTaskRow {"NotATime", {"task", "--begin", "2030-05-01 9:00", "--end", "2030-05-01 09:30", "--text", "x"},
                    "--begin takes a time as YYYY-MM-DD HH:MM"},
        BadTaskRow {"NoSuchDay", {"task", "--begin", "2030-02-30 09:00", "--end", "2030-05-01 09:30", "--text", "x"},
                    "there is no such time as 2030-02-30 09:00"},
        BadTaskRow {"EndsBeforeItBegins",
                    {"task", "--begin", "2030-05-01 09:00", "--end", "2030-05-01 08:30", "--text", "x"},
                    "The task must end after it begins"},
        BadTaskRow {"CaptionInsteadOfText",
                    {"task", "--caption", "Dentist", "--begin", "2030-05-01 09:00", "--end", "2030-05-01 09:30"},
                    "A task takes --text for its note"},
        BadTaskRow {"TaskOptionOnANote", {"note", "--text", "x", "--warning", "5"}, "are for tasks"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
