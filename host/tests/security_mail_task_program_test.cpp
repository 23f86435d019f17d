// A stranger's calendar task whose program would run at its alarm: sent in a
// mail's data-file part (received from a real dovecot by qbx mail receive)
// and dropped on the local-mail stack. With the calendar's option to run
// task programs on and the alarm past, qbx due --ack runs nothing and the
// task's program stays off, marked as come from outside; switched on by the
// user, it runs. Each qbx a fresh process.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/tests/support/FakeOptions.h"
#include "host/tests/qbx_run.h"
#include "platform/mailwire/tests/servers.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What the program's documents have: options, among them the folder of
// unpacked attachments.
testsupport::CFakeOptions* Options()
{
    static testsupport::CFakeOptions options;
    static const bool set = [] {
        options.SetText("SavingGroup", "SavingTempAttachmentsLocation", testsupport::MakeTempFolder("attachments"));
        return true;
    }();
    (void)set;
    return &options;
}
using mailtest::CDovecotServer;

using qbxtest::Result;

Result Qbx(const std::vector<std::string>& args)
{
    return qbxtest::RunQbx(args);
}

// Local time, minutes from now, as qbx add takes it.
std::string LocalTime(int nMinutesFromNow)
{
    const std::time_t when = std::time(nullptr) + nMinutesFromNow * 60;
    std::tm tm {};
    localtime_r(&when, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm);
    return text;
}

// Every task item of the file.
std::vector<CCalendarTaskNode*> TaskItems(CNode& node)
{
    std::vector<CCalendarTaskNode*> found;
    if (auto* pTask = dynamic_cast<CCalendarTaskNode*>(&node))
        found.push_back(pTask);
    for (int i = 0; i < node.GetChildrenAllCount(); ++i)
        if (CNode* pChild = node.GetNodeAll(i)) {
            std::vector<CCalendarTaskNode*> more = TaskItems(*pChild);
            found.insert(found.end(), more.begin(), more.end());
        }
    return found;
}

// The program of the file's only task: switched on by the user, or (for the
// sender) set up to touch the marker.
void SetProgram(const std::string& path, const std::string& marker)
{
    CDataFileDocument file(Options());
    ASSERT_TRUE(file.Open(path)) << file.GetFailureText();
    std::vector<CCalendarTaskNode*> tasks = TaskItems(*file.GetFileItem());
    ASSERT_EQ(tasks.size(), 1u);
    CTask task = tasks[0]->GetTask();
    CCalExec exec = task.HaveExec() ? task.GetExec() : CCalExec();
    if (!marker.empty()) {
        exec.SetApplicationName("/usr/bin/touch");
        exec.SetCommandLine("\"" + marker + "\"");
    }
    exec.SetExecEnabled(true);
    task.SetExec(exec);
    CCalendarNode* pCalendar = tasks[0]->GetCalendar();
    ASSERT_NE(pCalendar, nullptr);
    pCalendar->ChangeTask(task);
    ASSERT_EQ(file.Save(), S_OK);
}

// The program of the file's only task: on, marked as come from outside.
struct ProgramState {
    bool bHave = false, bEnabled = false, bFromOutside = false;
};
ProgramState ProgramOf(const std::string& path)
{
    CDataFileDocument file(Options(), CDataFileDocument::Access::Inspect, CDataFileDocument::Reports::ToCaller);
    ProgramState state;
    if (!file.Open(path))
        return state;
    std::vector<CCalendarTaskNode*> tasks = TaskItems(*file.GetFileItem());
    if (tasks.size() != 1 || !tasks[0]->GetTask().HaveExec())
        return state;
    const CCalExec& exec = tasks[0]->GetTask().GetExec();
    return {true, exec.GetExecEnabled(), exec.IsFromOutside()};
}

// Waits a while for the file to appear (the program runs on its own).
bool Appears(const std::string& path, int nMilliseconds)
{
    for (int waited = 0; waited < nMilliseconds; waited += 50) {
        if (testsupport::FileExists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return testsupport::FileExists(path);
}

class SecurityMailTaskProgram : public ::testing::Test {
protected:
    SecurityMailTaskProgram()
    {
        ::setenv("XDG_CONFIG_HOME", (m_sRoot + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_sRoot + "/data").c_str(), 1);
        fs::create_directories(m_sRoot + "/config/Quillbox");
        testsupport::WriteFile(m_sRoot + "/config/Quillbox/Quillbox.ini",
                               "[Calendar]\nExecTask=1\n[LocalMail]\nLocalMailStack=<" + m_sStack + ">\n");
        EXPECT_EQ(Qbx({"new", m_sFile}).code, 0);
    }

    // A data file whose main calendar holds one task with an alarm five
    // minutes ago and a program that touches the marker, switched on.
    std::string StrangersFile(const std::string& path, const std::string& marker)
    {
        EXPECT_EQ(Qbx({"new", path}).code, 0);
        Result added = Qbx({"add", path, "--kind", "task", "--begin", LocalTime(-5), "--end", LocalTime(25), "--text",
                            "Click me", "--alarm", "on"});
        EXPECT_EQ(added.code, 0) << added.output;
        SetProgram(path, marker);
        ProgramState state = ProgramOf(path);
        EXPECT_TRUE(state.bHave && state.bEnabled && !state.bFromOutside) << Qbx({"tree", path}).output;
        return path;
    }

    // The received copy acknowledged as it is runs nothing; a second copy
    // whose task the user switched on runs it.
    void ExpectNothingRunsUntilTheUserSwitchesItOn()
    {
        const std::string copy = m_sRoot + "/switched.wd3";
        fs::copy_file(m_sFile, copy);
        ProgramState state = ProgramOf(m_sFile);
        ASSERT_TRUE(state.bHave) << Qbx({"tree", m_sFile}).output;
        EXPECT_FALSE(state.bEnabled);
        EXPECT_TRUE(state.bFromOutside);

        Result due = Qbx({"due", "--ack", m_sFile});
        ASSERT_EQ(due.code, 0) << due.output;
        EXPECT_NE(due.output.find("alarm "), std::string::npos) << due.output;
        EXPECT_FALSE(Appears(m_sMarker, 500));
        state = ProgramOf(m_sFile);
        EXPECT_FALSE(state.bEnabled);
        EXPECT_TRUE(state.bFromOutside);

        SetProgram(copy, {});
        state = ProgramOf(copy);
        EXPECT_TRUE(state.bEnabled);
        EXPECT_FALSE(state.bFromOutside);
        due = Qbx({"due", "--ack", copy});
        ASSERT_EQ(due.code, 0) << due.output;
        EXPECT_TRUE(Appears(m_sMarker, 5000));
    }

    std::string m_sRoot = testsupport::MakeTempFolder("outsideprogram");
    std::string m_sFile = m_sRoot + "/mine.wd3";
    std::string m_sStack = m_sRoot + "/stack.wd3";
    std::string m_sMarker = m_sRoot + "/ran";
};

TEST_F(SecurityMailTaskProgram, AMailsTaskRunsNothingUntilTheUserSwitchesItOn)
{
    CDovecotServer server;
    server.AddUser("ada", "S3cret-Pa55");
    const std::string items = StrangersFile(m_sRoot + "/items.wd3", m_sMarker);
    const std::string message = m_sRoot + "/message.eml";
    const int rc = mailtest::RunProgram(
        {"/usr/bin/python3", "-c",
         "import sys\n"
         "from email.message import EmailMessage\n"
         "m = EmailMessage()\n"
         "m['From'] = 'Mallory <mallory@example.org>'; m['To'] = 'ada@example.org'; m['Subject'] = 'Agenda'\n"
         "m.set_content('See the task')\n"
         "m.add_attachment(open(sys.argv[1], 'rb').read(), maintype='application', subtype='octet-stream',"
         " filename='items.wd3')\n"
         "list(m.iter_attachments())[0]['x-quillbox-data'] = '10'\n"
         "open(sys.argv[2], 'wb').write(m.as_bytes(policy=m.policy.clone(linesep='\\r\\n')))\n",
         items, message});
    ASSERT_EQ(rc, 0);
    server.AddMessage("ada", testsupport::ReadFile(message));
    Result account = qbxtest::RunQbxWithInput({"mail", "account", "add", "Home", "--server", "127.0.0.1", "--port",
                          std::to_string(server.GetPort()), "--login", "ada", "--plain"},
                         "S3cret-Pa55\n");
    ASSERT_EQ(account.code, 0) << account.output;
    Result received = Qbx({"mail", "receive", "Home", "--file", m_sFile});
    ASSERT_EQ(received.code, 0) << received.output;
    ExpectNothingRunsUntilTheUserSwitchesItOn();
}

TEST_F(SecurityMailTaskProgram, ALocalStacksTaskRunsNothingUntilTheUserSwitchesItOn)
{
    StrangersFile(m_sStack, m_sMarker);
    Result received = Qbx({"mail", "receive", "--file", m_sFile});
    ASSERT_EQ(received.code, 0) << received.output;
    ExpectNothingRunsUntilTheUserSwitchesItOn();
}

}  // namespace
