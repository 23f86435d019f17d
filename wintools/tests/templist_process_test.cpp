// Temporary files across runs: real second processes share the list file.
#include "platform/xdg/xdgdirs.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using testsupport::FileExists;

// A child process with its input and output on pipes. The object owns the process and both pipe
// ends, and its destructor kills and reaps a child that Wait has not yet collected, so a failed
// ASSERT leaves none running.
class ChildRun {
public:
    explicit ChildRun(std::vector<std::string> args)
    {
        args.insert(args.begin(), QBX_TEMPLIST_CHILD);
        int input[2], output[2];
        // Close-on-exec keeps the child from inheriting the write end of its own input, which
        // would stop it from ever seeing that input end. The copies made on 0 and 1 below don't
        // carry the flag.
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        std::vector<char*> argv;
        // By reference, because argv keeps pointers into these strings until the spawn.
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        int error = posix_spawn(&m_nPid, argv[0], &actions, nullptr, argv.data(), environ);
        // The parent then drops the child's ends. While it held output[1], ReadLine would block
        // forever on a child that died without printing.
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        m_nInput = input[1];
        m_nOutput = output[0];
        if (error != 0)
            throw std::runtime_error("cannot start " + args[0]);
    }
    ~ChildRun()
    {
        CloseInput();
        ::close(m_nOutput);
        // After Wait the id is -1, and kill with -1 would signal every process the user may
        // signal.
        if (m_nPid > 0) {
            ::kill(m_nPid, SIGKILL);
            Wait();
        }
    }

    // The next line the run prints (blocks until it does or ends).
    std::string ReadLine()
    {
        // Reads byte by byte so that nothing beyond the line break is consumed. Output that ends
        // early gives what came so far, possibly an empty string.
        std::string line;
        char c;
        while (::read(m_nOutput, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    // The end of input is what lets a "hold" child leave its read loop and exit normally. Repeated
    // calls do nothing.
    void CloseInput()
    {
        if (m_nInput >= 0)
            ::close(m_nInput);
        m_nInput = -1;
    }
    void Kill() { ::kill(m_nPid, SIGKILL); }
    // The wait status.
    int Wait()
    {
        // Reaping matters after Kill: until then the child stays a zombie and its process id still
        // exists. The id is forgotten here, so callers read GetPid first.
        int status = 0;
        ::waitpid(m_nPid, &status, 0);
        m_nPid = -1;
        return status;
    }
    pid_t GetPid() const { return m_nPid; }

private:
    pid_t m_nPid = -1;
    int m_nInput = -1;
    int m_nOutput = -1;
};

bool ExitedCleanly(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The lines of the process-wide list file owned by the process.
int CountLinesOf(pid_t pid)
{
    std::string path = xdg::GetDataFolder() + "/tempfiles.lst";
    if (!FileExists(path))
        return 0;
    std::string text = testsupport::ReadFile(path);
    // The space keeps process 12 from matching the lines of process 123.
    std::string prefix = std::to_string(pid) + " ";
    int count = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find("\r\n", pos);
        if (text.compare(pos, prefix.size(), prefix) == 0)
            ++count;
        if (end == std::string::npos)
            break;
        pos = end + 2;
    }
    return count;
}

std::string MakeFile(const std::string& relative)
{
    std::string path = xdg::GetPrivateTempFolder() + "/" + relative;
    xdg::MakeFolders(path.substr(0, path.find_last_of('/')));
    testsupport::WriteFile(path, "temporary");
    return path;
}

TEST(TemporaryFilesAcrossRuns, KilledRunLeavesFilesThatTheNextStartDeletes)
{
    std::string temp = xdg::GetPrivateTempFolder();
    std::string inFolder = MakeFile("job1/attachment.pdf");
    std::string direct = MakeFile("mail.eml");
    pid_t killedPid;
    {
        ChildRun killed({"hold", inFolder, direct});
        // The child prints this after registering both files, so the kill can't come too early.
        ASSERT_EQ(killed.ReadLine(), "ready");
        killedPid = killed.GetPid();
        // SIGKILL lets no exit handler run, so the files and their two lines stay behind.
        killed.Kill();
        int status = killed.Wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    EXPECT_TRUE(FileExists(inFolder));
    EXPECT_TRUE(FileExists(direct));
    EXPECT_EQ(CountLinesOf(killedPid), 2);

    ChildRun next({"start"});
    EXPECT_EQ(next.ReadLine(), "adopted 2");
    EXPECT_TRUE(ExitedCleanly(next.Wait()));
    EXPECT_FALSE(FileExists(inFolder));
    // The sub-folder goes with its file, while the temporary folder itself stays.
    EXPECT_FALSE(FileExists(temp + "/job1"));
    EXPECT_FALSE(FileExists(direct));
    EXPECT_TRUE(FileExists(temp));
    EXPECT_EQ(CountLinesOf(killedPid), 0);
}

TEST(TemporaryFilesAcrossRuns, LiveSecondRunKeepsItsFilesWhileAnotherStarts)
{
    std::string held = MakeFile("held/draft.rtf");
    std::string own = MakeFile("own.txt");
    ChildRun live({"hold", held});
    ASSERT_EQ(live.ReadLine(), "ready");

    ChildRun other({"start", own});
    // The list file holds a line at this point, but its owner is still running, so nothing is
    // adopted.
    EXPECT_EQ(other.ReadLine(), "adopted 0");
    EXPECT_TRUE(ExitedCleanly(other.Wait()));
    EXPECT_FALSE(FileExists(own));             // the other run's own file went at its exit
    EXPECT_TRUE(FileExists(held));             // the live run's file did not
    EXPECT_EQ(CountLinesOf(live.GetPid()), 1);

    pid_t livePid = live.GetPid();
    live.CloseInput();
    EXPECT_TRUE(ExitedCleanly(live.Wait()));
    EXPECT_FALSE(FileExists(held));
    EXPECT_EQ(CountLinesOf(livePid), 0);
}

}  // namespace
