// Calendar tasks: the archive form bit by bit, the program record, the done
// dates, the alarm check and the occurrence before a moment against a walk
// over the occurrences.
#include "corestore/kinds/CalendarTask.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "foundation/QBXException.h"
#include "tests/support/rows.h"
#include "tests/support/timetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

COleDateTime At(int y, int m, int d, int hour = 0, int minute = 0, int second = 0)
{
    return COleDateTime(y, m, d, hour, minute, second);
}

// A one-hour appointment on 5 March 2024 without recurrence. Each call creates a new identifier,
// so two such tasks differ in nothing else; the order test relies on that.
CTask SimpleTask(int hour = 9)
{
    CTask task(At(2024, 3, 5, hour, 0), At(2024, 3, 5, hour + 1, 0), "Dentist", BCGP_PLANNER_DEFAULT_COLOR,
               BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
    CQBXID id;
    id.Create();
    task.SetID(id);
    return task;
}

// A half-hour task every day from the start date on, with no end set. The hour belongs to the
// rule's time interval and not to the start date, so callers pass a plain day.
CTask DailyTask(const COleDateTime& start, int hour = 9)
{
    CTask task;
    CBCGPRecurrenceRuleDaily rule;
    rule.SetDateStart(start);
    rule.SetTimeInterval(COleDateTimeSpan(0, hour, 0, 0), COleDateTimeSpan(0, 0, 30, 0));
    task.SetRecurrenceRule(rule);
    task.SetNote("Pills");
    CQBXID id;
    id.Create();
    task.SetID(id);
    return task;
}

// The flag word of a stored task: it follows the appointment, the location
// and the memo.
DWORD StoredFlags(const CTask& task)
{
    // The slice keeps only the base class part, and the qualified call writes just that part. Its
    // length is the offset at which the task's own data, the flag word first, begins.
    CBCGCalendarTask base = task;
    CMemFile file;
    {
        // The inner block ends the archive's life before the length is asked for: the destructor
        // flushes its buffer into the file, and without that the length could be too small.
        CArchive ar(&file, CArchive::store);
        base.CBCGCalendarTask::Serialize(ar);
    }
    std::string bytes = task.GetArchiveBytes();
    std::size_t at = static_cast<std::size_t>(file.GetLength());
    EXPECT_GE(bytes.size(), at + 4);
    // The word is put together from its lowest byte up. Each char goes through BYTE first, because
    // a negative char would otherwise spread its sign into the higher bits.
    return static_cast<DWORD>(static_cast<BYTE>(bytes[at])) | (static_cast<DWORD>(static_cast<BYTE>(bytes[at + 1])) << 8) |
           (static_cast<DWORD>(static_cast<BYTE>(bytes[at + 2])) << 16) |
           (static_cast<DWORD>(static_cast<BYTE>(bytes[at + 3])) << 24);
}

// Stores a task and loads it into a new one, so whatever the copy holds has passed through the
// archive bytes.
CTask RoundTrip(const CTask& task)
{
    CTask copy;
    copy.SetArchiveBytes(task.GetArchiveBytes());
    return copy;
}

// One row changes a fresh task, names the exact flag word expected, and checks the original
// against the copy loaded back. A bit set without need fails the row just as a missing one does.
struct FlagCase {
    const char* name;
    bool bRecurring;
    std::function<void(CTask&)> change;
    DWORD flags;   // the word stored
    std::function<void(const CTask&, const CTask&)> check;
};

class TaskArchiveFlag : public ::testing::TestWithParam<FlagCase> {};

TEST_P(TaskArchiveFlag, IsStoredAndReadBack)
{
    CTask task = GetParam().bRecurring ? DailyTask(At(2024, 1, 1)) : SimpleTask();
    GetParam().change(task);
    // The whole word is compared, not single bits. A new task has its alarm on, which is why 0x4
    // appears in all rows but AlarmOff.
    EXPECT_EQ(StoredFlags(task), GetParam().flags);
    CTask back = RoundTrip(task);
    EXPECT_EQ(back.GetID(), task.GetID());
    // Storing the loaded copy again must give the same bytes, so a value that is lost or altered
    // on loading shows up even if the row's own check does not ask for it.
    EXPECT_EQ(back.GetArchiveBytes(), task.GetArchiveBytes());
    GetParam().check(task, back);
}

INSTANTIATE_TEST_SUITE_P(
    Bits, TaskArchiveFlag,
    ::testing::Values(
        FlagCase {"AlarmOnly", false, [](CTask&) {}, 0x4, [](const CTask&, const CTask& b) { EXPECT_TRUE(b.GetAlarm()); }},
        FlagCase {"AlarmOff", false, [](CTask& t) { t.SetAlarm(false); }, 0x0,
                  [](const CTask&, const CTask& b) { EXPECT_FALSE(b.GetAlarm()); }},
        FlagCase {"DoneWithoutRecurrenceIsTheBegin", false, [](CTask& t) { t.SetLastDone(CDate(2024, 4, 1)); },
                  0x4 | 0x8 | 0x80 | 0x400,
                  [](const CTask&, const CTask& b) {
                      // Without recurrence, done is only a bit in the archive, and the date comes
                      // back as the day of the begin: 1 April was set, 5 March is read. The last
                      // warning is stored as a date of its own and stays 1 April.
                      EXPECT_EQ(b.GetLastDone(), CDate(2024, 3, 5));
                      EXPECT_EQ(b.GetJobAtAlarmDoneDate(), CDate(2024, 3, 5));
                      EXPECT_EQ(b.GetLastWarning(), CDate(2024, 4, 1));
                  }},
        FlagCase {"JobDoneWithoutRecurrenceIsTheBegin", false,
                  [](CTask& t) { t.SetJobAtAlarmDone(CDate(2024, 4, 2)); }, 0x4 | 0x80,
                  [](const CTask&, const CTask& b) {
                      // The job's done date also becomes the day of the begin, but the task itself
                      // does not count as done: bit 0x8 is not set and the last done date stays
                      // null.
                      EXPECT_EQ(b.GetJobAtAlarmDoneDate(), CDate(2024, 3, 5));
                      EXPECT_TRUE(b.GetLastDone().IsNull());
                  }},
        FlagCase {"Program", false,
                  [](CTask& t) {
                      CCalExec exec;
                      exec.SetApplicationName("/usr/bin/true");
                      exec.SetCommandLine("--help");
                      t.SetExec(exec);
                  },
                  0x4 | 0x10,
                  [](const CTask& a, const CTask& b) {
                      ASSERT_TRUE(b.HaveExec());
                      EXPECT_EQ(b.GetExec(), a.GetExec());
                  }},
        FlagCase {"ShowInSelector", false, [](CTask& t) { t.SetShowTaskInSelector(true); }, 0x4 | 0x20,
                  [](const CTask&, const CTask& b) { EXPECT_TRUE(b.GetShowTaskInSelector()); }},
        FlagCase {"Snooze", false, [](CTask& t) { t.SetSnooze(25); }, 0x4 | 0x40,
                  [](const CTask&, const CTask& b) { EXPECT_EQ(b.GetSnooze(), 25); }},
        FlagCase {"NegativeSnoozeIsNotStored", false, [](CTask& t) { t.SetSnooze(-3); }, 0x4,
                  [](const CTask&, const CTask& b) { EXPECT_EQ(b.GetSnooze(), 0); }},
        FlagCase {"JobDoneOfARecurrence", true, [](CTask& t) { t.SetJobAtAlarmDone(CDate(2024, 2, 7)); },
                  0x4 | 0x100,
                  [](const CTask&, const CTask& b) { EXPECT_EQ(b.GetJobAtAlarmDoneDate(), CDate(2024, 2, 7)); }},
        FlagCase {"DoneOfARecurrence", true, [](CTask& t) { t.SetLastDone(CDate(2024, 2, 8)); },
                  0x4 | 0x100 | 0x200 | 0x400,
                  [](const CTask&, const CTask& b) {
                      // Setting the done date of a series also sets the job's date (0x100) and the
                      // last warning (0x400) to that day. With the alarm and 0x200 the word is
                      // 0x704.
                      EXPECT_EQ(b.GetLastDone(), CDate(2024, 2, 8));
                      EXPECT_EQ(b.GetLastWarning(), CDate(2024, 2, 8));
                  }},
        FlagCase {"LastWarning", true, [](CTask& t) { t.SetLastWarning(CDate(2024, 2, 9)); }, 0x4 | 0x400,
                  [](const CTask&, const CTask& b) { EXPECT_EQ(b.GetLastWarning(), CDate(2024, 2, 9)); }},
        FlagCase {"Warning", false, [](CTask& t) { t.SetWarning(COleDateTimeSpan(0, 0, 15, 0)); }, 0x4 | 0x800,
                  [](const CTask&, const CTask& b) { EXPECT_NEAR(b.GetWarning().GetTotalMinutes(), 15.0, 1e-6); }},
        FlagCase {"ZeroWarningIsNotStored", false, [](CTask& t) { t.SetWarning(COleDateTimeSpan(0.0)); }, 0x4,
                  [](const CTask&, const CTask& b) {
                      // A warning of zero length counts as no warning, yet the loaded span has to
                      // be valid and not null, so that callers can still calculate with it.
                      EXPECT_FALSE(b.IsWarning());
                      EXPECT_EQ(b.GetWarning().GetStatus(), COleDateTimeSpan::valid);
                  }},
        FlagCase {"MailAtTheAlarm", false, [](CTask& t) { t.SetEMailByAlarm(true); }, 0x4 | 0x1000,
                  [](const CTask&, const CTask& b) { EXPECT_TRUE(b.GetEMailByAlarm()); }},
        FlagCase {"LocationAndMemo", false,
                  [](CTask& t) {
                      t.SetLocation("Zimmer 3");
                      t.SetMemo("Karte mitnehmen");
                  },
                  0x4,
                  [](const CTask&, const CTask& b) {
                      EXPECT_EQ(b.GetLocation(), "Zimmer 3");
                      EXPECT_EQ(b.GetMemo(), "Karte mitnehmen");
                  }}),
    RowName<FlagCase>);

TEST(TaskArchive, AssignmentCopiesTheArchiveAndLeavesTheRest)
{
    CTask source = DailyTask(At(2024, 1, 1));
    source.SetAlarmDate(CDate(2024, 1, 3), CDate());
    source.SetIsTickler(true);
    CTask target = SimpleTask();
    // The target gets alarm dates of its own before the assignment. They must still be there
    // afterwards, while the identifier, the recurrence and the tickler mark come from the source.
    target.SetAlarmDate(CDate(2020, 1, 1), CDate(2020, 1, 2));
    target = source;
    EXPECT_EQ(target.GetID(), source.GetID());
    EXPECT_TRUE(target.IsRecurrence());
    EXPECT_TRUE(target.GetIsTickler());
    CDate start, end;
    EXPECT_TRUE(target.GetAlarmDate(start, end));
    EXPECT_EQ(start, CDate(2020, 1, 1));
}

TEST(TaskArchive, ARuleFromBefore1910AndAMonthlyDayZeroAreRepaired)
{
    CTask task;
    CBCGPRecurrenceRuleMonthly rule;
    // Day 0 exists in no month. It is stored as it is and becomes 1 on loading, and the start of
    // June 1905 is moved to January 1910.
    rule.SetDay(0);
    rule.SetDateStart(At(1905, 6, 1));
    task.SetRecurrenceRule(rule);
    CTask back = RoundTrip(task);
    EXPECT_TRUE(back.IsRuleRepaired());
    const auto* pRule = dynamic_cast<const CBCGPRecurrenceRuleMonthly*>(back.GetRecurrence()->GetRule());
    // This has to stop the test on a null pointer, because the lines below read through it. It
    // also shows that the repaired rule is still a monthly one.
    ASSERT_NE(pRule, nullptr);
    EXPECT_EQ(pRule->GetDay(), 1);
    EXPECT_EQ(pRule->GetDateStart().GetYear(), 1910);
    EXPECT_EQ(pRule->GetDateStart().GetMonth(), 1);
    // The counter-check: a rule within the limits comes back without the repair mark, so the mark
    // is not simply set on every load.
    EXPECT_FALSE(RoundTrip(DailyTask(At(2024, 1, 1))).IsRuleRepaired());
}

TEST(TaskArchive, AClonesRecurrenceIsDroppedOnLoading)
{
    CTask task = DailyTask(At(2024, 1, 1));
    // The clone stands for the single occurrence of 4 January. After storing and loading it is a
    // plain task that begins on that day and no longer belongs to a series.
    auto pClone = task.CreateRecurrenceClone(At(2024, 1, 4));
    ASSERT_NE(pClone, nullptr);
    auto* pTask = dynamic_cast<CTask*>(pClone.get());
    ASSERT_NE(pTask, nullptr);
    EXPECT_TRUE(pTask->IsRecurrenceClone());
    CTask back = RoundTrip(*pTask);
    EXPECT_FALSE(back.IsRecurrence());
    EXPECT_EQ(back.GetBegin().GetDay(), 4);
}

TEST(TaskStream, TheStreamFormWrapsTheArchive)
{
    CTask task = SimpleTask();
    CComPtr<IStream> pStream;
    ASSERT_TRUE(SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &pStream)));
    CQBXStreamHelper sh(nullptr, pStream);
    task.Save(sh);
    std::string archive = task.GetArchiveBytes();
    // Two 32-bit numbers come before the archive: a marks word, 0 for this task, and the length of
    // the archive in bytes. Together they make the 8.
    EXPECT_EQ(sh.GetSize(), 8 + archive.size());
    sh.Seek(0);
    std::int32_t version = -1, length = -1;
    sh >> version >> length;
    EXPECT_EQ(version, 0);
    EXPECT_EQ(length, static_cast<std::int32_t>(archive.size()));
    // Reading the header moved the stream forward. Load expects to start at the marks word, so the
    // stream goes back to its beginning.
    sh.Seek(0);
    CTask back;
    back.Load(sh);
    EXPECT_EQ(back.GetArchiveBytes(), archive);
}

// A program that came from outside stays off through the stream form, a
// copy and a load, and only the marks word tells it: older readers read the
// same archive and see a program that is off.
TEST(TaskStream, AProgramFromOutsideStaysOffAndMarkedUntilTheUserSwitchesItOn)
{
    CTask task = SimpleTask();
    CCalExec exec;
    exec.SetExecEnabled(true);
    exec.SetApplicationName("/usr/bin/touch");
    task.SetExec(exec);
    // DisarmExec switches the program off and marks it as coming from outside. Its result is true
    // here, where the program was switched on before.
    ASSERT_TRUE(task.DisarmExec());
    const CTask copy = task;
    ASSERT_TRUE(copy.HaveExec());
    EXPECT_FALSE(copy.GetExec().GetExecEnabled());
    EXPECT_TRUE(copy.GetExec().IsFromOutside());

    CComPtr<IStream> pStream;
    ASSERT_TRUE(SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &pStream)));
    CQBXStreamHelper sh(nullptr, pStream);
    copy.Save(sh);
    sh.Seek(0);
    std::int32_t marks = -1, length = -1;
    sh >> marks >> length;
    // The mark travels in bit 0 of the first number of the header, the one that is 0 for an
    // ordinary task.
    EXPECT_EQ(marks, 1);
    // The comparison task is copied from the same task to share its identifier; only then can
    // equal bytes show that the mark itself leaves no trace in the archive.
    CTask plain = task;
    CCalExec off = exec;
    off.SetExecEnabled(false);
    plain.SetExec(off);
    EXPECT_EQ(copy.GetArchiveBytes(), plain.GetArchiveBytes());

    sh.Seek(0);
    CTask back;
    back.Load(sh);
    ASSERT_TRUE(back.HaveExec());
    EXPECT_FALSE(back.GetExec().GetExecEnabled());
    EXPECT_TRUE(back.GetExec().IsFromOutside());
    CCalExec on = back.GetExec();
    // Switching the program on is what clears the mark. A later switch-off of this record would
    // therefore start from an unmarked one.
    on.SetExecEnabled(true);
    EXPECT_FALSE(on.IsFromOutside());
}

// The function changes the archive bytes before the header is put in front of them.
struct DamagedStream {
    const char* name;
    std::function<void(std::string&)> damage;
};

class TaskStreamDamage : public ::testing::TestWithParam<DamagedStream> {};

TEST_P(TaskStreamDamage, RaisesAClearError)
{
    CTask task = SimpleTask();
    // The warning puts a span at the end of the archive. The UnknownFlagBit row counts back over
    // it to find the flags, so adding other optional data to this task would move that offset.
    task.SetWarning(COleDateTimeSpan(0, 1, 0, 0));
    std::string archive = task.GetArchiveBytes();
    GetParam().damage(archive);
    std::string bytes(8, '\0');
    // The length is taken after the damage, so the header always agrees with the bytes that follow
    // and the error has to come from reading the archive itself.
    std::uint32_t n = static_cast<std::uint32_t>(archive.size());
    // The length goes in with its lowest byte first, after four zero bytes for the marks. A length
    // of 300, or 0x12C, gives 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[4 + static_cast<std::size_t>(i)] = static_cast<char>(n >> (8 * i));
    bytes += archive;
    CComPtr<IStream> pStream;
    ASSERT_TRUE(SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &pStream)));
    ULONG written = 0;
    pStream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    CQBXStreamHelper sh(nullptr, pStream);
    sh.Seek(0);
    CTask back;
    EXPECT_THROW(back.Load(sh), CQBXException);
}

// CutShort takes 5 of the last 12 bytes, so the read of the warning span runs out of data.
// TrailingBytes leaves the archive readable but longer than the task needs, which must raise as
// well.
INSTANTIATE_TEST_SUITE_P(
    Defects, TaskStreamDamage,
    ::testing::Values(DamagedStream {"CutShort", [](std::string& a) { a.resize(a.size() - 5); }},
                      DamagedStream {"TrailingBytes", [](std::string& a) { a += "xyz"; }},
                      DamagedStream {"UnknownFlagBit", [](std::string& a) {
                          // The flags stand 16 + 4 bytes of identifier and span status before the span's
                          // double at the end: set bit 13 in their second byte.
                          std::size_t at = a.size() - 12 - 16 - 4;
                          // 0x20 in the second byte is 0x2000 in the word, one above 0x1000, the
                          // highest flag the rows of TaskArchiveFlag use.
                          a[at + 1] = static_cast<char>(a[at + 1] | 0x20);
                      }}),
    RowName<DamagedStream>);

TEST(TaskStreamDamage, ALengthBeyondTheStreamRaises)
{
    CComPtr<IStream> pStream;
    ASSERT_TRUE(SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &pStream)));
    CQBXStreamHelper sh(nullptr, pStream);
    // The length is still a positive 32-bit number, but only four bytes follow it. Load has to
    // raise a CQBXException here too and not fail in some other way.
    sh << std::int32_t {0} << std::int32_t {0x7FFFFFF0} << std::int32_t {1};
    sh.Seek(0);
    CTask back;
    EXPECT_THROW(back.Load(sh), CQBXException);
}

TEST(CalExec, ADefaultRecordIsFourBytesAndTheFolderFollowsTheSwitch)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CCalExec exec;
        exec.Serialize(ar);
    }
    EXPECT_EQ(file.GetLength(), 4u);

    CCalExec own;
    // Only this record turns off the default folder, so only its folder is stored. The other one
    // sets a folder but leaves the switch alone, and the folder is gone after loading.
    own.SetDefaultCurrentDirectory(false);
    own.SetCurrentDirectoryA("/srv/work");
    CCalExec dropped;
    dropped.SetCurrentDirectoryA("/srv/other");
    for (CCalExec* pExec : {&own, &dropped}) {
        CMemFile f;
        {
            CArchive ar(&f, CArchive::store);
            pExec->Serialize(ar);
        }
        // Writing left the position at the end of the file, so it has to go back before the same
        // file is read.
        f.SeekToBegin();
        CArchive in(&f, CArchive::load);
        CCalExec back;
        back.Serialize(in);
        EXPECT_EQ(back.GetCurrentDirectoryA(), pExec == &own ? "/srv/work" : "");
    }
    CCalExec upper;
    upper.SetApplicationName("Notes.TXT");
    CCalExec lower;
    lower.SetApplicationName("notes.txt");
    // The comparison respects case: names that differ only in their capitals are different
    // records.
    EXPECT_NE(upper, lower);
}

TEST(TaskArchive, TextsInTheLegacyCodePageReadAsUtf8)
{
    CTask task = SimpleTask();
    // The tilde holds the place of one accented character. It is one byte long, as the code page's
    // character is, so swapping it later leaves the lengths stored in the archive right.
    task.SetLocation("Caf~");
    task.SetMemo("Men~");
    CCalExec exec;
    exec.SetApplicationName("~diteur");
    exec.SetCommandLine("r~sum~.txt");
    exec.SetDefaultCurrentDirectory(false);
    exec.SetCurrentDirectoryA("/srv/~t~");
    task.SetExec(exec);
    std::string bytes = task.GetArchiveBytes();
    // Only inside the texts: the archive's identifier bytes may hold a '~'.
    for (const char* text : {"Caf~", "Men~", "~diteur", "r~sum~.txt", "/srv/~t~"}) {
        const std::size_t at = bytes.find(text);
        ASSERT_NE(at, std::string::npos) << text;
        // 0xE9 is the e with an acute accent in the Windows Western code page. Alone it is not
        // valid UTF-8, and after loading it must appear as the two bytes C3 A9.
        std::replace(bytes.begin() + at, bytes.begin() + at + std::strlen(text), '~', '\xE9');
    }
    CTask back;
    back.SetArchiveBytes(bytes);
    EXPECT_EQ(back.GetLocation(), "Caf\xC3\xA9");
    EXPECT_EQ(back.GetMemo(), "Men\xC3\xA9");
    // The literal is split because the d would otherwise be read as another hex digit of the
    // escape before it.
    EXPECT_EQ(back.GetExec().GetApplicationName(), "\xC3\xA9" "diteur");
    EXPECT_EQ(back.GetExec().GetCommandLineA(), "r\xC3\xA9sum\xC3\xA9.txt");
    EXPECT_EQ(back.GetExec().GetCurrentDirectoryA(), "/srv/\xC3\xA9t\xC3\xA9");
}

TEST(TaskOrder, NeverEqualAndTiesByIdentifier)
{
    CTask a = SimpleTask();
    CTask b = SimpleTask();
    // A task compared with itself gives 1 and not 0. Code that uses this order must not look for a
    // result of 0 to recognise the same task.
    EXPECT_EQ(CTask::CompareTaskOrder(a, a), 1);
    EXPECT_EQ(CTask::CompareTaskOrder(a, b), -CTask::CompareTaskOrder(b, a));
    // Both tasks begin at the same time, so the identifier decides, and the smaller one comes
    // first.
    EXPECT_EQ(CTask::CompareTaskOrder(a, b) < 0, a.GetID() < b.GetID());
    // Copies compare the same way wherever they lie in memory.
    CTask a2 = a, b2 = b;
    EXPECT_EQ(CTask::CompareTaskOrder(a2, b2), CTask::CompareTaskOrder(a, b));
    CTask later = SimpleTask(11);
    // Here the begin decides, 9:00 before 11:00, whatever the two identifiers are.
    EXPECT_EQ(CTask::CompareTaskOrder(a, later), -1);
    EXPECT_EQ(CTask::CompareTaskOrder(later, a), 1);
}

TEST(TaskDone, SetLastDoneRaisesOrLowersTheOtherDates)
{
    CTask task = DailyTask(At(2024, 1, 1));
    task.SetLastWarning(CDate(2024, 1, 20));
    task.SetJobAtAlarmDone(CDate(2024, 1, 5));
    // Done on the 10th pulls the job's date up from the 5th, but leaves the warning at the 20th,
    // which is already later.
    task.SetLastDone(CDate(2024, 1, 10));
    EXPECT_EQ(task.GetLastWarning(), CDate(2024, 1, 20));
    EXPECT_EQ(task.GetJobAtAlarmDoneDate(), CDate(2024, 1, 10));
    // Going back from the 10th to the 7th takes both other dates down with it, even the warning
    // from the 20th, so that later occurrences can warn and run their job again.
    task.SetLastDone(CDate(2024, 1, 7));
    EXPECT_EQ(task.GetLastWarning(), CDate(2024, 1, 7));
    EXPECT_EQ(task.GetJobAtAlarmDoneDate(), CDate(2024, 1, 7));
    // Done is a limit and not a list of days: the 7th counts as done because it is not after the
    // last done date, the 8th does not.
    EXPECT_TRUE(task.GetIsDone(CDate(2024, 1, 7)));
    EXPECT_FALSE(task.GetIsDone(CDate(2024, 1, 8)));
    // Undone for a day: done up to the occurrence before it.
    task.SetIsDone(false, CDate(2024, 1, 5));
    EXPECT_EQ(task.GetLastDone(), CDate(2024, 1, 4));
    CTask simple = SimpleTask();
    // A task without recurrence has one occurrence, so the day passed in is ignored and the day of
    // the begin is recorded. Asking with a null date works for the same reason.
    simple.SetIsDone(true, CDate(2030, 1, 1));
    EXPECT_EQ(simple.GetLastDone(), CDate(2024, 3, 5));
    EXPECT_TRUE(simple.GetIsDone(CDate()));
}

// The last field is the begin of the occurrence the answer is about, not the moment of the alarm
// or warning. It is a null time where no alarm is expected.
struct AlarmCase {
    const char* name;
    std::function<CTask()> make;
    COleDateTime now;
    EAlarmType expected;
    COleDateTime when;
};

class TaskCheckAlarm : public ::testing::TestWithParam<AlarmCase> {};

TEST_P(TaskCheckAlarm, AnswersTheKindAndTheOccurrence)
{
    CTask task = GetParam().make();
    // The start value is an odd one on purpose: a row without an alarm passes only if CheckAlarm
    // resets the time as well.
    COleDateTime when(123.0);
    EXPECT_EQ(task.CheckAlarm(GetParam().now, when), GetParam().expected);
    EXPECT_TRUE(IsSameTime(when, GetParam().when)) << when.m_dt;
}

CTask Snoozed()
{
    CTask t = SimpleTask();
    t.SetSnooze(10);
    return t;
}

CTask Warned()
{
    CTask t = SimpleTask();
    t.SetWarning(COleDateTimeSpan(0, 0, 30, 0));
    return t;
}

// Done up to 4 March keeps the occurrence of that day from raising an alarm, which would win over
// the warning. So at 8:40 on the 5th only the warning for 9:00 is left.
CTask WarnedDaily()
{
    CTask t = DailyTask(At(2024, 1, 1));
    t.SetWarning(COleDateTimeSpan(0, 0, 30, 0));
    t.SetLastDone(CDate(2024, 3, 4));
    return t;
}

CTask DoneToday()
{
    CTask t = DailyTask(At(2024, 1, 1));
    t.SetLastDone(CDate(2024, 3, 5));
    return t;
}

// The rows keep an uneven edge: a single task alarms from its begin on, 9:00:00 included, while a
// series counts only occurrences strictly before the moment. At 9:00:00 it answers with the day
// before, one second later with today.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaskCheckAlarm,
    ::testing::Values(
        AlarmCase {"BeforeTheBegin", [] { return SimpleTask(); }, At(2024, 3, 5, 8, 59, 59), AT_NO_ALARM, COleDateTime()},
        AlarmCase {"AtTheBegin", [] { return SimpleTask(); }, At(2024, 3, 5, 9, 0), AT_ALARM, At(2024, 3, 5, 9, 0)},
        AlarmCase {"SnoozedNotYet", Snoozed, At(2024, 3, 5, 9, 5), AT_NO_ALARM, COleDateTime()},
        AlarmCase {"SnoozedAfterTen", Snoozed, At(2024, 3, 5, 9, 10), AT_ALARM, At(2024, 3, 5, 9, 0)},
        AlarmCase {"WarningBeforeTheAlarm", Warned, At(2024, 3, 5, 8, 30), AT_WARNING, At(2024, 3, 5, 9, 0)},
        AlarmCase {"AlarmWinsOverTheWarning", Warned, At(2024, 3, 5, 9, 1), AT_ALARM, At(2024, 3, 5, 9, 0)},
        AlarmCase {"DoneTaskIsQuiet", [] {
                       CTask t = SimpleTask();
                       t.SetIsDone(true, CDate());
                       return t;
                   },
                   At(2024, 3, 6), AT_NO_ALARM, COleDateTime()},
        AlarmCase {"AlarmOffWithoutWarning", [] {
                       CTask t = SimpleTask();
                       t.SetAlarm(false);
                       return t;
                   },
                   At(2024, 3, 6), AT_NO_ALARM, COleDateTime()},
        AlarmCase {"RecurringAfterItsHour", [] { return DailyTask(At(2024, 1, 1)); }, At(2024, 3, 5, 9, 0, 1), AT_ALARM,
                   At(2024, 3, 5, 9, 0)},
        AlarmCase {"RecurringAtItsHourIsTheDayBefore", [] { return DailyTask(At(2024, 1, 1)); }, At(2024, 3, 5, 9, 0),
                   AT_ALARM, At(2024, 3, 4, 9, 0)},
        AlarmCase {"RecurringDoneForTheLatestOccurrence", DoneToday, At(2024, 3, 5, 23, 0), AT_NO_ALARM, COleDateTime()},
        AlarmCase {"RecurringWarningAhead", WarnedDaily, At(2024, 3, 5, 8, 40), AT_WARNING, At(2024, 3, 5, 9, 0)},
        AlarmCase {"BeforeTheSeriesBegins", [] { return DailyTask(At(2024, 1, 1)); }, At(2023, 12, 31, 23, 0),
                   AT_NO_ALARM, COleDateTime()}),
    RowName<AlarmCase>);

// The occurrence before a moment as the walk over every occurrence finds it:
// from the start, the next occurrence while its begin lies before the moment.
COleDateTime WalkedBefore(const CTask& task, const COleDateTime& t)
{
    const CBCGPRecurrenceBaseRule* pRule = task.GetRecurrence()->GetRule();
    COleDateTimeSpan time = pRule->GetTimeStart();
    COleDateTime start = pRule->GetFirstOccurrence();
    // A begin equal to the moment does not lie before it. An m_dt of 0 is the rule's way of saying
    // that there is no occurrence.
    if (start.m_dt == 0 || !(start + time < t))
        return COleDateTime();
    COleDateTime prev = start;
    // The time of day is added only for the comparison; prev stays the bare day that the rule
    // needs to find the next one. The walk also ends when a limited rule runs out, and then the
    // last occurrence is the answer.
    for (COleDateTime cur = pRule->GetNextEventDay(prev); cur.m_dt != 0 && cur + time < t;
         cur = pRule->GetNextEventDay(prev))
        prev = cur;
    return prev;
}

TEST(TaskRecurDateBefore, EqualsTheWalkForEveryRule)
{
    // The rules cover steps of several days and weeks, a day that short months lack, both kinds of
    // limit, and a date that only leap years have.
    std::vector<std::unique_ptr<CBCGPRecurrenceBaseRule>> rules;
    auto daily = std::make_unique<CBCGPRecurrenceRuleDaily>();
    daily->SetEvery(3);
    rules.push_back(std::move(daily));
    auto weekly = std::make_unique<CBCGPRecurrenceRuleWeekly>();
    weekly->SetDays(0x2A);
    weekly->SetEvery(2);
    rules.push_back(std::move(weekly));
    auto monthly = std::make_unique<CBCGPRecurrenceRuleMonthly>();
    monthly->SetDay(31);
    monthly->SetLimitType(BCGP_RECURRENCE_RULE_LIMIT_COUNT);
    // Seven occurrences are used up well before the last day tested, so the later moments must all
    // give the final one.
    monthly->SetLimitCount(7);
    rules.push_back(std::move(monthly));
    auto nth = std::make_unique<CBCGPRecurrenceRuleMonthly>();
    nth->SetWeekday(5, 1);
    nth->SetLimitType(BCGP_RECURRENCE_RULE_LIMIT_DATE);
    nth->SetLimitDate(At(2025, 2, 1));
    rules.push_back(std::move(nth));
    auto yearly = std::make_unique<CBCGPRecurrenceRuleYearly>();
    yearly->SetDate(2, 29);
    rules.push_back(std::move(yearly));
    for (auto& pRule : rules) {
        // The start on 31 January lies after the first day tested, so the first eleven days have
        // no earlier occurrence and both sides must give a null time.
        pRule->SetDateStart(At(2024, 1, 31));
        pRule->SetTimeInterval(COleDateTimeSpan(0, 7, 30, 0), COleDateTimeSpan(0, 1, 0, 0));
        CTask task;
        task.SetRecurrenceRule(*pRule);
        // Moments of whole seconds around the rule's time of day and beside it.
        const int times[][3] = {{0, 0, 0}, {7, 29, 59}, {7, 30, 0}, {7, 30, 1}, {12, 0, 0}, {23, 59, 59}};
        // 863 days with six moments each make 5178 comparisons for a rule. The assertion ends the
        // test at the first difference, so a broken rule does not flood the output.
        for (CDate day(2024, 1, 20); day < CDate(2026, 6, 1); ++day) {
            for (const auto& hms : times) {
                // The moment is built from its parts and not by adding spans, so no rounding error
                // piles up near 7:30:00, where one second decides the result.
                COleDateTime t(day.GetYear(), day.GetMonth(), day.GetDay(), hms[0], hms[1], hms[2]);
                ASSERT_EQ(task.GetRecurDateBefore(t).m_dt, WalkedBefore(task, t).m_dt)
                    << pRule->GetID() << " " << t.m_dt;
            }
        }
    }
}

TEST(TaskProperties, TheTasksNumbersGoBothWays)
{
    CTask task = DailyTask(At(2024, 1, 1));
    task.SetLastDone(CDate(2024, 2, 2));
    task.SetWarning(COleDateTimeSpan(0, 0, 5, 0));
    task.SetLocation("Here");
    CBCGPAppointmentPropertyList props;
    task.GetProperties(props);
    // The numbers are the ones under which the values travel, so a changed number would break the
    // exchange even if both directions still agreed with each other.
    for (DWORD id : {8u, 9u, 10u, 12u, 13u, 14u, 16u, 17u, 18u, 19u})
        EXPECT_TRUE(props.PropertyExists(id)) << id;
    // A value the task does not have set leaves its number out of the list.
    EXPECT_FALSE(props.PropertyExists(11));
    CTask other;
    other.SetProperties(props);
    EXPECT_EQ(other.GetLocation(), "Here");
    EXPECT_EQ(other.GetLastDone(), CDate(2024, 2, 2));
    EXPECT_TRUE(other.IsWarning());
    // The note was never set on the other task, so the base class's values pass through the same
    // list as the task's own.
    EXPECT_EQ(other.GetNote(), "Pills");
}

}  // namespace
