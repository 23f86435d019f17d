/*
 * These tests start real crashes in forked children and check from the parent what is left behind.
 * RunInChild gives the child a prompt that writes each dialog to a pipe, runs the crash body
 * there, then collects the pipe's text and the way the child ended in a CrashOutcome. The dump
 * path reaches the parent through the registry value that CrashHandler keeps, so values and files
 * left by an earlier test are still there for the next one. The later tests need no crash and call
 * CrashHandler, or the crashfile text helpers beneath it, directly in the test process.
 */
#include "foundation/CrashHandler.h"

#include "foundation/CrashHandler_p.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/clock.h"
#include "platform/xdg/xdgdirs.h"
#include "tests/support/testfolders.h"
#include "plaintools/RegistryUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <new>
#include <regex>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono;

// The Unix epoch in ticks of 100 ns. UtcTicks adds the time since 1970 to it.
constexpr std::uint64_t kEpochTicks = 116444736000000000ull;

std::uint64_t UtcTicks(sys_days day, milliseconds sinceMidnight)
{
    // Both parts are in milliseconds before scaling by 10000 ticks each: one millisecond after the
    // start of 1970 gives 116444736000010000.
    auto ms = duration_cast<milliseconds>(day.time_since_epoch()) + sinceMidnight;
    return kEpochTicks + static_cast<std::uint64_t>(ms.count()) * 10000;
}

// What a crashed child left: how it ended and what its dialog showed.
struct CrashOutcome {
    // The defaults stand for neither ending. After RunInChild exactly one of exitCode and signal
    // carries a result: a child killed by a signal keeps exitCode -1, and one that exited has
    // signal 0.
    bool exited = false;
    int exitCode = -1;
    int signal = 0;
    std::string dialogs;   // caption, type and text of each, as the child's prompt wrote them
};

// Hands every prompt of the child to the parent through a pipe.
class CPipePrompt : public ui::IPrompt {
public:
    explicit CPipePrompt(int fd) : m_nFd(fd) {}
    // Answers IDOK at once, so that the child never waits for a user. The record is caption, type
    // and text split by bars, the form kDialogRecord is compared with.
    int MessageBox(HWND, const std::string& text, const std::string& caption, UINT type) override
    {
        Send(caption + "|" + std::to_string(type) + "|" + text);
        return IDOK;
    }
    // The different prefix makes an error dialog fail the comparison with kDialogRecord.
    void ShowErrorDialog(const std::string& text) override { Send("Error|dialog|" + text); }

protected:
    // Writes straight to the descriptor, with no buffer in the process, so a record already sent
    // survives a fault right after it. CCrashingPrompt depends on this.
    void Send(const std::string& line)
    {
        std::string record = line + "\n";
        if (::write(m_nFd, record.data(), record.size()) < 0)
            std::abort();
    }
    int m_nFd;
};

// Shows the dialog, then faults.
class CCrashingPrompt : public CPipePrompt {
public:
    using CPipePrompt::CPipePrompt;
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override
    {
        // The record must go out before the fault, since the parent checks that the dialog was
        // reached.
        CPipePrompt::MessageBox(owner, text, caption, type);
        *static_cast<volatile int*>(nullptr) = 2;
        return IDOK;
    }
};

// Set by RunInChild in the child only, before the body runs, so that a body can build a prompt of
// its own on the same pipe. In the parent it stays -1.
int g_nChildPromptFd = -1;

// Runs body in a forked child with its prompt wired to the parent. The child
// must end inside body; it leaves with 99 if body returns.
CrashOutcome RunInChild(const std::function<void()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe");
    // The child works on a copy of the process: the handlers, time zone, clock and prompt it sets
    // end with it and do not touch later tests.
    pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork");
    if (pid == 0) {
        ::close(fds[0]);
        g_nChildPromptFd = fds[1];
        // Never deleted, so the prompt is still there however late in the child's end the dialog
        // is shown.
        static CPipePrompt* prompt = new CPipePrompt(fds[1]);
        ui::SetPrompt(prompt);
        body();
        ::_exit(99);
    }
    ::close(fds[1]);
    CrashOutcome outcome;
    char buffer[4096];
    ssize_t n;
    // Reading ends when no write end is open any more, which is why the parent closes its own copy
    // first. Reading before waitpid also keeps a child with much to write from blocking on a full
    // pipe.
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        outcome.dialogs.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    outcome.exited = WIFEXITED(status);
    // WEXITSTATUS and WTERMSIG mean something only for their own kind of ending, hence the checks.
    outcome.exitCode = outcome.exited ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return outcome;
}

// The whole text expected from a child. Comparing for equality also proves that the dialog was
// shown just once. Type 0 is MB_OK.
const std::string kDialogRecord = std::string("Quillbox|0|") + DlgCrash::kText + "\n";

void InstallBoth()
{
    CrashHandler::SetProcessExceptionHandlers();
    CrashHandler::SetThreadExceptionHandlers();
}

// Volatile, so the compiler cannot work out that Recurse has no reachable end. Depth counts up
// from 0 and the stack runs out long before it could meet -1.
volatile int g_nNever = -1;
// Volatile, so the division is left to run time.
volatile int g_nZero = 0;

// Uses up the stack. Each level holds at least 512 bytes, so a stack of 8 MB lasts for at most
// 16384 levels. Reading pad after the inner call keeps the compiler from turning the recursion
// into a loop.
int Recurse(int depth)
{
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (depth == g_nNever)
        return 0;
    return Recurse(depth + 1) + pad[0];
}

void Throw()
{
    throw std::runtime_error("nobody catches this");
}

// An exception that leaves a noexcept function goes to std::terminate. Without this barrier
// GoogleTest, further up the child's copied stack, could catch it.
void CallWithoutExceptions(void (*function)()) noexcept
{
    function();
}

struct CrashCase {
    const char* name;
    // Runs in the child and installs the handlers itself, so that a case can show which of the two
    // sets covers its crash.
    std::function<void()> crash;
    const char* code;   // the "Exception code:" of the file
    int signal;         // the "Signal:" of the file, 0 for none
};

// Faults, SIGILL, SIGBUS and the uncaught exception are covered by the thread handlers; abort,
// SIGINT, SIGTERM and a failed new by the process handlers. To add a case, install the set that is
// meant to catch it.
const CrashCase kCrashCases[] = {
    {"writeThroughNull",
     [] {
         InstallBoth();
         *static_cast<volatile int*>(nullptr) = 1;
     },
     "0xC0000005", SIGSEGV},
    {"stackOverflowOnItsOwnStack",
     [] {
         // A handler cannot run on a stack that is used up, so this case passes only when the
         // thread handlers provide another one.
         CrashHandler::SetThreadExceptionHandlers();
         Recurse(0);
     },
     "0xC0000005", SIGSEGV},
#if defined(__x86_64__) || defined(__i386__)
    {"integerDivisionByZero",
     [] {
         // Only x86 processors are sure to trap here, hence the condition around this case; ARM,
         // for one, yields 0 without a signal.
         CrashHandler::SetThreadExceptionHandlers();
         volatile int result = 7 / g_nZero;
         (void)result;
     },
     "0xC0000094", SIGFPE},
#endif
    {"illegalInstructionSignal",
     [] {
         CrashHandler::SetThreadExceptionHandlers();
         ::raise(SIGILL);
     },
     "0xC000001D", SIGILL},
    {"busErrorSignal",
     [] {
         CrashHandler::SetThreadExceptionHandlers();
         ::raise(SIGBUS);
     },
     "0x80000007", SIGBUS},
    {"abort",
     [] {
         CrashHandler::SetProcessExceptionHandlers();
         std::abort();
     },
     "0x00000000", SIGABRT},
    {"interrupt",
     [] {
         CrashHandler::SetProcessExceptionHandlers();
         ::raise(SIGINT);
     },
     "0x00000000", SIGINT},
    {"termination",
     [] {
         CrashHandler::SetProcessExceptionHandlers();
         ::raise(SIGTERM);
     },
     "0x00000000", SIGTERM},
    {"uncaughtException",
     [] {
         CrashHandler::SetThreadExceptionHandlers();
         // The signal is 0 because the crash is handled on termination, before any SIGABRT is
         // raised.
         CallWithoutExceptions(Throw);
     },
     "0x00000000", 0},
    {"failedNew",
     [] {
         CrashHandler::SetProcessExceptionHandlers();
         // Half the address range cannot be granted. Volatile hides the size from the compiler,
         // which might otherwise drop the unused allocation.
         volatile std::size_t huge = std::numeric_limits<std::size_t>::max() / 2;
         void* p = ::operator new(huge);
         ::operator delete(p);
     },
     "0x00000000", 0},
};

class CrashKinds : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashKinds, LeaveTheFileTheNoteTheReportAndTheDialogAndExitWithOne)
{
    const CrashCase& c = GetParam();
    // Removed first, so that the report found at the end must come from this child.
    std::remove(logbook::GetCrashReportPath().c_str());
    CrashOutcome outcome = RunInChild(c.crash);

    ASSERT_TRUE(outcome.exited) << "ended by signal " << outcome.signal;
    // 99 here would mean that the crash body returned without ending the process.
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.dialogs, kDialogRecord);

    std::string path = CrashHandler::GetCrashDumpFilePath();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(path.rfind(CrashHandler::GetCrashDumpDirectory() + "Quillbox_Crash_", 0), 0u) << path;
    ASSERT_TRUE(testsupport::FileExists(path)) << path;
    std::string dump = testsupport::ReadFile(path);
    EXPECT_EQ(dump.rfind("Quillbox Crash dump\nVersion: " + CrashHandler::GetProductVersion() +
                             "\nOperating System:", 0),
              0u);
    // The line breaks on both sides make the whole line match, not just a part of a longer one.
    EXPECT_NE(dump.find(std::string("\nException code: ") + c.code + "\n"), std::string::npos) << dump;
    if (c.signal != 0)
        EXPECT_NE(dump.find("\nSignal: " + std::to_string(c.signal) + "\n"), std::string::npos);
    else
        EXPECT_EQ(dump.find("\nSignal: "), std::string::npos);
    // At least one address must stand between the two headings.
    EXPECT_TRUE(std::regex_search(dump, std::regex("\nStack:\n(  0x[0-9A-F]+\n)+Memory map:\n")));
    // The memory map names the test program, so the addresses can be resolved.
    EXPECT_NE(dump.find("foundation_tests"), std::string::npos);

    ASSERT_TRUE(testsupport::FileExists(logbook::GetCrashReportPath()));
    EXPECT_NE(testsupport::ReadFile(logbook::GetCrashReportPath()).find("Quillbox crash report"),
              std::string::npos);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Child, CrashKinds, ::testing::ValuesIn(kCrashCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CrashHandler, TheFileIsNamedAfterTheLocalTimeOfTheCrash)
{
    // The zone is one hour ahead of UTC, with summer time from the last Sunday of March. 5 March
    // lies before that, so just one hour is added.
    CrashOutcome outcome = RunInChild([] {
        ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        ::tzset();
        // Static, so that the set time still holds when the handler asks for it.
        static wintypes::CScopedManualClock clock;
        // 13:07:08.6 UTC is 14:07:09 in Central Europe in March, rounded.
        clock.SetUtcTicks(UtcTicks(sys_days{2024y / March / 5}, 13h + 7min + 8600ms));
        InstallBoth();
        ::raise(SIGSEGV);
    });
    EXPECT_EQ(outcome.exitCode, 1);
    std::string expected = CrashHandler::GetCrashDumpDirectory() + "Quillbox_Crash_2024-03-05_14-07-09.dmp";
    EXPECT_EQ(CrashHandler::GetCrashDumpFilePath(), expected);
    EXPECT_TRUE(testsupport::FileExists(expected));
}

// The note is written before the file: a dumps folder that cannot be made
// still leaves the path, and the report, the dialog and the exit follow.
TEST(CrashHandler, AFileThatCannotBeCreatedStillLeavesTheNoteAndTheDialog)
{
    std::string folder = CrashHandler::GetCrashDumpDirectory();
    // Drops the closing slash, so that the path can name a plain file.
    folder.pop_back();
    std::filesystem::remove_all(folder);
    // The parent folder must exist for the blocking file to be written, even when this test runs
    // first.
    ASSERT_TRUE(xdg::MakeFolders(xdg::GetDataFolder()));
    testsupport::WriteFile(folder, "a file where the folder belongs");
    CrashOutcome outcome = RunInChild([] {
        InstallBoth();
        ::raise(SIGSEGV);
    });
    // Taken away before the checks, so that later crashes can make their folder again.
    std::remove(folder.c_str());
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.dialogs, kDialogRecord);
    std::string path = CrashHandler::GetCrashDumpFilePath();
    EXPECT_EQ(path.rfind(folder + "/Quillbox_Crash_", 0), 0u) << path;
    EXPECT_FALSE(testsupport::FileExists(path));
}

// A fault inside the handling (here in the dialog) ends the process with
// exit code 1 at once, rather than hanging or being killed by the signal.
TEST(CrashHandler, AFaultWhileHandlingACrashEndsTheProcess)
{
    CrashOutcome outcome = RunInChild([] {
        // Replaces the prompt RunInChild has set but writes to the same pipe, so the parent still
        // sees the dialog.
        static CCrashingPrompt prompt(g_nChildPromptFd);
        ui::SetPrompt(&prompt);
        InstallBoth();
        ::raise(SIGILL);
    });
    ASSERT_TRUE(outcome.exited) << "ended by signal " << outcome.signal;
    EXPECT_EQ(outcome.exitCode, 1);
    // A single record shows that the second fault did not start the handling, and with it the
    // dialog, over again.
    EXPECT_EQ(outcome.dialogs, kDialogRecord);
    EXPECT_TRUE(testsupport::FileExists(CrashHandler::GetCrashDumpFilePath()));
}

TEST(CrashHandler, ADumpOutsideACrashNotesItsPathAndReturns)
{
    // An earlier crash test may have left its path in this value.
    DeleteFromRegistry(CrashHandler::GetRegistryKey().c_str(), "Crash_Dump");
    EXPECT_EQ(CrashHandler::GetCrashDumpFilePath(), "");
    EXCEPTION_POINTERS* pointers = nullptr;
    // Builds exception data for the given code without a crash; the dump below must show that
    // code.
    CrashHandler::GetExceptionPointers(0xC0000094, &pointers);
    ASSERT_NE(pointers, nullptr);
    EXPECT_EQ(pointers->ContextRecord->ContextFlags, 0x10001u);
    EXPECT_NE(pointers->ExceptionRecord->ExceptionAddress, nullptr);

    ASSERT_TRUE(CrashHandler::CreateMiniDump(pointers));
    std::string path = CrashHandler::GetCrashDumpFilePath();
    EXPECT_TRUE(std::regex_match(path, std::regex(".*/Dumps/Quillbox_Crash_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.dmp")))
        << path;
    // The default "none" would come back if the value were missing, so this proves that the path
    // was stored under this very key.
    EXPECT_EQ(ReadFromRegistry("Software\\Brelmont\\Quillbox 11\\General", "Crash_Dump", "none"), path);
    std::string dump = testsupport::ReadFile(path);
    EXPECT_NE(dump.find("\nException code: 0xC0000094\n"), std::string::npos);

    CrashHandler::ClearRegistryEntry();
    EXPECT_EQ(CrashHandler::GetCrashDumpFilePath(), "");
    // Clearing empties the value but leaves it in the registry.
    EXPECT_TRUE(IsInRegistry("Software\\Brelmont\\Quillbox 11\\General", "Crash_Dump", nullptr));
}

TEST(CrashHandler, AFileInAMissingFolderIsNotCreated)
{
    std::string path = testsupport::MakeTempFolder() + "/missing/crash.dmp";
    // A null exception pointer is accepted; the result is false because the folder does not exist.
    EXPECT_FALSE(CrashHandler::CreateMiniDump(nullptr, path.c_str()));
    EXPECT_FALSE(CrashHandler::CreateMiniDump(nullptr, ""));
}

TEST(CrashHandler, SystemInformationReadsTheCurrentMemory)
{
    // The groups capture used, total and virtual memory, in that order.
    std::regex layout("Operating System:\\d+\\.\\d+\\(0\\)\nUsed Memory:(\\d+)MB\nTotal Memory:(\\d+)MB\n"
                      "Virtual Memory:(\\d+)MB\n");
    std::smatch before;
    std::string first = CrashHandler::GetSystemInfo();
    ASSERT_TRUE(std::regex_match(first, before, layout)) << first;

    std::ifstream meminfo("/proc/meminfo");
    std::string label;
    unsigned long long kb = 0;
    meminfo >> label >> kb;
    EXPECT_EQ(label, "MemTotal:");
    // The kernel counts in kB and the shift rounds down to whole MB: 16384256 kB gives 16000.
    EXPECT_EQ(std::stoull(before[2]), kb >> 10);
    EXPECT_GE(std::stoull(before[3]), std::stoull(before[2]) / 1024);

    // 96 MB touched page by page must show in the resident size.
    std::vector<char> block(96u << 20);
    // One write per page of 4096 bytes, 24576 in all.
    for (std::size_t i = 0; i < block.size(); i += 4096)
        block[i] = 1;
    std::smatch after;
    std::string second = CrashHandler::GetSystemInfo();
    ASSERT_TRUE(std::regex_match(second, after, layout));
    // Asks for 90 of the 96 MB, which leaves room for rounding and for pages given back meanwhile.
    EXPECT_GE(std::stoull(after[1]), std::stoull(before[1]) + 90);
    // Reading the block after the second measurement keeps it in use until then.
    EXPECT_EQ(block[4096], 1);
}

TEST(CrashHandler, ProductVersionIsTheProgramsOwn)
{
    EXPECT_EQ(CrashHandler::GetProductVersion(), "11.0.0");
    // This link leads to the running test program, so the answer equals the one without a path.
    // Another program, or a file that does not exist, gives an empty version.
    EXPECT_EQ(CrashHandler::GetProductVersion("/proc/self/exe"), "11.0.0");
    EXPECT_EQ(CrashHandler::GetProductVersion("/bin/sh"), "");
    EXPECT_EQ(CrashHandler::GetProductVersion(testsupport::GetTestRoot() + "/none"), "");
    EXPECT_EQ(crashfile::NormalizeProductVersion("11, 0, 36, 1"), "11.0.36.1");
    EXPECT_EQ(CrashHandler::GetRegistryKey(), "Software\\Brelmont\\Quillbox 11\\General");
    EXPECT_EQ(CrashHandler::GetRegistryEntry(), "Crash_Dump");
}

TEST(CrashHandler, NotifyUserShowsTheCrashDialog)
{
    // Collects the prompts in this process, so no child is needed.
    ui::CScopedHeadlessPrompt prompt;
    CrashHandler::NotifyUser();
    auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].caption, "Quillbox");
    EXPECT_EQ(records[0].type, static_cast<UINT>(MB_OK));
    EXPECT_EQ(records[0].text, DlgCrash::kText);
}

struct NameCase {
    const char* name;
    sys_days day;
    milliseconds time;
    // Seconds to add to UTC, negative to the west.
    long offset;
    const char* expected;
};

// The offset and the rounding must carry through day, month and year. For example, 20:45 UTC plus
// 5 h 30 min is 26:15, so 02:15 on the next day, here the first of the next month. 2100 is no leap
// year, so one second after 23:59:59 on 28 February is 1 March.
const NameCase kNameCases[] = {
    {"roundsDown", sys_days{2024y / March / 5}, 14h + 7min + 9499ms, 0, "Quillbox_Crash_2024-03-05_14-07-09.dmp"},
    {"roundsUpIntoTheNextYear", sys_days{2023y / December / 31}, 23h + 59min + 59500ms, 0,
     "Quillbox_Crash_2024-01-01_00-00-00.dmp"},
    {"offsetWestCrossesMidnightBack", sys_days{2024y / March / 1}, 2h, -5 * 3600,
     "Quillbox_Crash_2024-02-29_21-00-00.dmp"},
    {"offsetEastOfHalfAnHour", sys_days{2021y / June / 30}, 20h + 45min, 5 * 3600 + 1800,
     "Quillbox_Crash_2021-07-01_02-15-00.dmp"},
    {"centuryWithoutLeapDay", sys_days{2100y / February / 28}, 23h + 59min + 59s, 1,
     "Quillbox_Crash_2100-03-01_00-00-00.dmp"},
};

class CrashFileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(CrashFileNames, FollowTheLocalTime)
{
    const NameCase& c = GetParam();
    char buffer[128];
    crashfile::CFixedText text(buffer, sizeof buffer);
    crashfile::AppendCrashFileName(text, UtcTicks(c.day, c.time), c.offset);
    EXPECT_STREQ(text.Get(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CrashFileNames, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CrashFixedText, DropsWhatDoesNotFitAndStaysTerminated)
{
    // Room for seven characters and the terminator. "abc" and the four padded digits "001F" fill
    // it exactly, so nothing of 987 fits.
    char buffer[8];
    crashfile::CFixedText text(buffer, sizeof buffer);
    text.Append("abc");
    text.AppendHex(0x1F, 4);
    text.AppendDecimal(987);
    EXPECT_STREQ(text.Get(), "abc001F");
    EXPECT_EQ(text.GetLength(), 7u);
    char wide[48];
    crashfile::CFixedText numbers(wide, sizeof wide);
    numbers.AppendDecimal(0);
    numbers.AppendChar(' ');
    numbers.AppendDecimal(18446744073709551615ull);
    numbers.AppendChar(' ');
    // The digit count is a minimum: all 16 digits appear although 2 were asked for.
    numbers.AppendHex(0xFFFFFFFFFFFFFFFFull, 2);
    EXPECT_STREQ(numbers.Get(), "0 18446744073709551615 FFFFFFFFFFFFFFFF");
}

}  // namespace
