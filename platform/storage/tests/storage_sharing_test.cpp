// Two openers of one file: the share modes the data files use, in one
// process and across two; the snapshot a reader keeps beside a writer; and
// files or folders that may not be written.
#include "platform/storage/tests/storage_testutil.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace storagetest;

namespace {

// Opens one file twice and checks which modes can coexist, what a reader sees while a writer
// commits, and what is refused when the permission bits forbid writing. Except for the first
// snapshot test, each test starts from MakeFile, which leaves a closed file with one committed
// stream. Where a second process is needed, a forked child opens the file and pipes fix the order:
// the parent waits for the child's report before it goes on, and the child waits for the parent
// before it reads or ends.
constexpr DWORD kExclusiveWriter = STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kDirectExclusiveWriter = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
// Denies other writers but not readers, so it can stand beside kReader, though not beside a second
// kSharedWriter.
constexpr DWORD kSharedWriter = STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_WRITE;
// Denies nothing, which makes it the one reading mode here that is let in beside kSharedWriter.
constexpr DWORD kReader = STGM_READ | STGM_SHARE_DENY_NONE;
constexpr DWORD kExclusiveReader = STGM_READ | STGM_SHARE_EXCLUSIVE;
// Though it only reads, it conflicts with a writer whichever of the two opens first.
constexpr DWORD kDenyWriteReader = STGM_READ | STGM_SHARE_DENY_WRITE;

// The root is released on return, so no open handle of this function's own takes part in the
// sharing checks.
std::string MakeFile()
{
    const std::string path = testsupport::MakeTempFolder() + "/shared.wd3";
    StoragePtr root;
    EXPECT_EQ(CreateFile4k(path, kCreate | STGM_TRANSACTED, &root), S_OK);
    WriteStream(root.get(), "MAIN", "main");
    EXPECT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    return path;
}

// Holds a file open in a child process until destroyed.
class OtherProcess {
public:
    // Returns only after the child has reported the result of its open, so the caller's own open
    // surely comes second.
    OtherProcess(const std::string& path, DWORD mode)
    {
        // result carries the child's HRESULT to the parent; release tells the child to end. Each
        // side closes the ends it does not use, otherwise neither would see end of file when the
        // other one goes.
        int result[2], release[2];
        EXPECT_EQ(::pipe(result), 0);
        EXPECT_EQ(::pipe(release), 0);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(result[0]);
            ::close(release[1]);
            // Stays open while the child blocks in the read below. _exit then ends the child
            // without running the destructors and exit handlers it inherited from the test
            // program.
            StoragePtr root;
            HRESULT hr = OpenFile(path, mode, &root);
            char byte;
            // The parent sees a child that could not answer as one that ended.
            if (::write(result[1], &hr, sizeof hr) != sizeof hr || ::read(release[0], &byte, 1) != 1)
                ::_exit(1);
            ::_exit(0);
        }
        ::close(result[1]);
        ::close(release[0]);
        m_release = release[1];
        // If the child ends without answering, the read returns 0 and m_hr keeps E_FAIL, which the
        // caller's check of Result reports.
        EXPECT_EQ(::read(result[0], &m_hr, sizeof m_hr), static_cast<ssize_t>(sizeof m_hr));
        ::close(result[0]);
    }
    // Closing the pipe is the whole signal: the child's read returns 0 and it exits. Waiting for
    // it guarantees that its hold on the file is gone when the destructor returns.
    ~OtherProcess()
    {
        ::close(m_release);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    HRESULT Result() const { return m_hr; }

private:
    pid_t m_pid = -1;
    // Write end of the release pipe; nothing is ever written to it.
    int m_release = -1;
    HRESULT m_hr = E_FAIL;
};

struct ShareCase {
    const char* name;
    DWORD first;
    DWORD second;
    HRESULT expected;
};

struct Placement {
    const char* name;
    bool bOtherProcess;
};

class Sharing : public ::testing::TestWithParam<std::tuple<ShareCase, Placement>> {};

TEST_P(Sharing, TheSecondOpenerGetsWhatTheFirstAllows)
{
    const auto& [c, placement] = GetParam();
    const std::string path = MakeFile();
    StoragePtr second;
    // In both branches first lives only to the end of the block, so it is closed before the last
    // open below.
    if (placement.bOtherProcess) {
        OtherProcess first(path, c.first);
        ASSERT_EQ(first.Result(), S_OK);
        EXPECT_EQ(OpenFile(path, c.second, &second), c.expected);
    } else {
        StoragePtr first;
        ASSERT_EQ(OpenFile(path, c.first, &first), S_OK);
        EXPECT_EQ(OpenFile(path, c.second, &second), c.expected);
    }
    // Once the first is gone, the second open always works.
    second.Release();
    EXPECT_EQ(OpenFile(path, c.second, &second), S_OK);
}

// Twelve pairs of modes, each run with the first opener in this process and in another, give 24
// tests. Several pairs appear in both orders, since either opener may be the one that objects.
INSTANTIATE_TEST_SUITE_P(
    Storage, Sharing,
    ::testing::Combine(
        ::testing::Values(
            ShareCase{"ExclusiveWriterKeepsOutWriters", kExclusiveWriter, kSharedWriter, STG_E_SHAREVIOLATION},
            ShareCase{"ExclusiveWriterKeepsOutReaders", kExclusiveWriter, kReader, STG_E_SHAREVIOLATION},
            ShareCase{"DirectWriterKeepsOutReaders", kDirectExclusiveWriter, kReader, STG_E_SHAREVIOLATION},
            ShareCase{"SharedWriterKeepsOutASecondWriter", kSharedWriter, kSharedWriter, STG_E_SHAREVIOLATION},
            ShareCase{"SharedWriterLetsReadersIn", kSharedWriter, kReader, S_OK},
            ShareCase{"ReaderLetsASharedWriterIn", kReader, kSharedWriter, S_OK},
            ShareCase{"ReaderKeepsOutAnExclusiveWriter", kReader, kExclusiveWriter, STG_E_SHAREVIOLATION},
            ShareCase{"ReadersShare", kReader, kReader, S_OK},
            ShareCase{"DenyWriteReaderKeepsOutWriters", kDenyWriteReader, kSharedWriter, STG_E_SHAREVIOLATION},
            ShareCase{"ExclusiveReaderKeepsOutReaders", kExclusiveReader, kReader, STG_E_SHAREVIOLATION},
            ShareCase{"ReaderKeepsOutAnExclusiveReader", kReader, kExclusiveReader, STG_E_SHAREVIOLATION},
            ShareCase{"SharedWriterKeepsOutDenyWriteReaders", kSharedWriter, kDenyWriteReader, STG_E_SHAREVIOLATION}),
        ::testing::Values(Placement{"SameProcess", false}, Placement{"OtherProcess", true})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// The reader keeps the file as committed when it opened, whatever the
// writer commits, destroys or consolidates after.
TEST(Snapshot, AReaderBesideAWriterKeepsWhatItOpened)
{
    const std::string path = testsupport::MakeTempFolder() + "/snap.wd3";
    std::map<std::string, std::string> original;
    {
        StoragePtr root;
        ASSERT_EQ(CreateFile4k(path, kCreate | STGM_TRANSACTED, &root), S_OK);
        for (int i = 0; i < 30; ++i) {
            // Sizes run from 0 to 28913 bytes, so the snapshot holds an empty stream and streams
            // on both sides of the 4096-byte cutoff (s4 has 3988, s5 has 4985).
            original["s" + std::to_string(i)] = Pattern(static_cast<std::size_t>(i * 997), i);
            WriteStream(root.get(), "s" + std::to_string(i), original["s" + std::to_string(i)]);
        }
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    }
    StoragePtr writer, reader;
    ASSERT_EQ(OpenFile(path, kSharedWriter, &writer), S_OK);
    ASSERT_EQ(OpenFile(path, kReader, &reader), S_OK);
    std::set<int> destroyed;
    for (int round = 0; round < 6; ++round) {
        for (int i = round; i < 30; i += 3) {
            // An odd stream is destroyed on its first visit and written anew on the next, because
            // insert succeeds only once. s3 goes in round 0 and comes back in round 3; destroying
            // it twice in a row would fail.
            if (i % 2 && destroyed.insert(i).second)
                ASSERT_EQ(writer->DestroyElement(W("s" + std::to_string(i)).c_str()), S_OK);
            else
                WriteStream(writer.get(), "s" + std::to_string(i), Pattern(20000, 100 * round + i));
        }
        WriteStream(writer.get(), "r" + std::to_string(round), Pattern(50000, round));
        // Rounds 1, 3 and 5 consolidate while the reader is still open.
        ASSERT_EQ(writer->Commit(round % 2 ? STGC_CONSOLIDATE : STGC_DEFAULT), S_OK);
        ASSERT_EQ(Contents(reader.get()), original) << "round " << round;
    }
    // A new reader sees the writer's state.
    StoragePtr late;
    ASSERT_EQ(OpenFile(path, kReader, &late), S_OK);
    // r5 was written in the last round, so finding it shows that this open took the newest commit.
    EXPECT_EQ(ReadStream(late.get(), "r5"), Pattern(50000, 5));
    late.Release();
    reader.Release();
    // With the reader gone, a consolidation does replace the file.
    const std::string grown = testsupport::ReadFile(path);
    ASSERT_EQ(writer->Commit(STGC_CONSOLIDATE), S_OK);
    EXPECT_LT(testsupport::ReadFile(path).size(), grown.size());
}

TEST(Snapshot, AReaderInAnotherProcessKeepsWhatItOpened)
{
    const std::string path = MakeFile();
    StoragePtr writer;
    ASSERT_EQ(OpenFile(path, kSharedWriter, &writer), S_OK);
    // One pipe for each handover: the child has opened its reader, the parent has finished
    // committing, the child has compared.
    int opened[2], go[2], verdict[2];
    ASSERT_EQ(::pipe(opened), 0);
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(verdict), 0);
    pid_t child = ::fork();
    if (child == 0) {
        StoragePtr reader;
        // The child also inherits the writer object; it never touches it and leaves through _exit,
        // so the writer is not released a second time here.
        char ok = OpenFile(path, kReader, &reader) == S_OK ? 1 : 0;
        char byte;
        if (::write(opened[1], &ok, 1) != 1 || ::read(go[0], &byte, 1) != 1)
            ::_exit(1);
        // Read after the writer committed.
        std::map<std::string, std::string> seen;
        // Stays 0 if the reader did not open, so that case cannot pass as a match.
        char same = 0;
        if (reader) {
            seen = Contents(reader.get());
            same = seen == std::map<std::string, std::string>{{"MAIN", "main"}} ? 1 : 0;
        }
        ::_exit(::write(verdict[1], &same, 1) == 1 ? 0 : 1);
    }
    char ok = 0;
    ASSERT_EQ(::read(opened[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);
    for (int i = 0; i < 5; ++i) {
        // MAIN grows from 4 to 30000 bytes, so the old content has to outlive a replacement five
        // times over.
        WriteStream(writer.get(), "MAIN", Pattern(30000, i));
        WriteStream(writer.get(), "TREE" + std::to_string(i), Pattern(9000, i));
        ASSERT_EQ(writer->Commit(STGC_DEFAULT), S_OK);
    }
    char byte = 1;
    ASSERT_EQ(::write(go[1], &byte, 1), 1);
    char same = 0;
    ASSERT_EQ(::read(verdict[0], &same, 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(same, 1);
}

// The mode bits decide even for the superuser, so that callers fall back to
// opening read-only.
class NotWritable : public ::testing::Test {
protected:
    // Runs after a failed assertion too. A folder left at 0555 would keep an ordinary user from
    // deleting the files in it.
    void TearDown() override
    {
        for (const std::string& path : m_restore)
            ::chmod(path.c_str(), 0755);
    }
    void ChangeMode(const std::string& path, mode_t mode)
    {
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        // Noted only once chmod has succeeded; the assertion above returns from this helper alone,
        // not from the test.
        m_restore.push_back(path);
    }
    std::vector<std::string> m_restore;
};

TEST_F(NotWritable, ReadOnlyFileOpensOnlyForReading)
{
    const std::string path = MakeFile();
    ChangeMode(path, 0444);
    StoragePtr root;
    EXPECT_EQ(OpenFile(path, kExclusiveWriter, &root), STG_E_ACCESSDENIED);
    EXPECT_EQ(OpenFile(path, kSharedWriter, &root), STG_E_ACCESSDENIED);
    ASSERT_EQ(OpenFile(path, kReader, &root), S_OK);
    EXPECT_EQ(ReadStream(root.get(), "MAIN"), "main");
}

TEST_F(NotWritable, FileInAReadOnlyFolderOpensOnlyForReading)
{
    const std::string path = MakeFile();
    const std::string folder = path.substr(0, path.rfind('/'));
    // The file keeps its own mode bits; the folder's alone must be enough to refuse a writer as
    // well as a new file.
    ChangeMode(folder, 0555);
    StoragePtr root;
    EXPECT_EQ(OpenFile(path, kExclusiveWriter, &root), STG_E_ACCESSDENIED);
    EXPECT_EQ(CreateFile4k(folder + "/new.wd3", kCreate, &root), STG_E_ACCESSDENIED);
    ASSERT_EQ(OpenFile(path, kExclusiveReader, &root), S_OK);
    EXPECT_EQ(ReadStream(root.get(), "MAIN"), "main");
}

}  // namespace
