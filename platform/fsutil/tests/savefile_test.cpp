// Files replaced whole: what the options, links and failures leave behind.
#include "platform/fsutil/fsutil.h"

#include "tests/support/faultfs.h"
#include "tests/support/fileentry.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using testsupport::ListFolder;
using testsupport::MakeTempFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Follows links, so a link gives the mode of the file it names. The mask drops the file type bits
// and keeps the permission bits along with setuid, setgid and sticky.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// The umask can only be read by setting one, so it is zero for a moment between the two calls. A
// file created by another thread just then would get its mode unmasked.
mode_t CurrentUmask()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// With a umask of 022 the fresh file asks for 0666 and gets 0644. The existing file is set to 0640
// first, a mode that 0666 does not turn into under that umask, so a save that wrongly applied
// newFileMode to it would show.
TEST(FsSaveFile, NewFileModeAppliesOnlyToATargetThatDoesNotExist)
{
    std::string folder = MakeTempFolder();
    fsutil::SaveOptions shared;
    shared.newFileMode = 0666;
    EXPECT_EQ(fsutil::ReplaceFile(folder + "/fresh", "made", shared), 0);
    EXPECT_EQ(ModeOf(folder + "/fresh"), 0666u & ~CurrentUmask());

    WriteFile(folder + "/kept", "old");
    ASSERT_EQ(::chmod((folder + "/kept").c_str(), 0640), 0);
    EXPECT_EQ(fsutil::ReplaceFile(folder + "/kept", "new", shared), 0);
    EXPECT_EQ(ReadFile(folder + "/kept"), "new");
    EXPECT_EQ(ModeOf(folder + "/kept"), 0640u);
    // Exactly the two targets are listed, so neither save left its temporary in the folder.
    EXPECT_EQ(ListFolder(folder), (std::set<std::string>{"fresh", "kept"}));
}

TEST(FsSaveFile, ALinkStaysAndTheFileItNamesIsReplaced)
{
    std::string folder = MakeTempFolder();
    // The real file lives in a folder of its own, so the listing at the end can show that nothing
    // but the link is in the link's folder.
    std::string real = MakeTempFolder() + "/real";
    WriteFile(real, "old");
    ASSERT_EQ(::symlink(real.c_str(), (folder + "/link").c_str()), 0);
    EXPECT_EQ(fsutil::ReplaceFile(folder + "/link", "new"), 0);
    // lstat looks at the link itself. A plain stat would follow it and report a regular file
    // whether or not the link had survived.
    struct stat st {};
    ASSERT_EQ(::lstat((folder + "/link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(real), "new");
    EXPECT_EQ(ListFolder(folder), std::set<std::string>{"link"});
}

TEST(FsSaveFile, FailuresGiveTheirErrorAndLeaveNothingBehind)
{
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/plain", "a file");
    // A regular file stands where the path needs a folder, which gives ENOTDIR; a parent that does
    // not exist gives ENOENT. ReplaceFile returns the errno value itself, with 0 for success.
    EXPECT_EQ(fsutil::ReplaceFile(folder + "/plain/f", "bytes"), ENOTDIR);
    EXPECT_EQ(fsutil::ReplaceFile(folder + "/missing/f", "bytes"), ENOENT);
    // An empty path must not turn into a file named after the suffix alone.
    fsutil::CSaveFile empty("");
    EXPECT_FALSE(empty.Open());
    EXPECT_EQ(empty.GetError(), ENOENT);
    EXPECT_EQ(ReadFile(folder + "/plain"), "a file");
    EXPECT_EQ(ListFolder(folder), std::set<std::string>{"plain"});
}

// A pipe, a socket or a device in the target's place is not a file that a
// rename may take away (as root, "/dev/full" would become a plain file).
TEST(FsSaveFile, ATargetThatIsNoPlainFileIsRefusedAndStays)
{
    // The name picks the setup branch as well as labelling the failure output, so a new row needs
    // a matching branch: a name that none of them tests for falls through to the last one and
    // makes a folder.
    struct Case {
        const char* name;
        int expected;
    };
    // A folder has an error of its own, EISDIR; the other kinds share EINVAL. The link row shows
    // that the check looks at what the link leads to, since a link to a regular file is accepted.
    const Case cases[] = {{"pipe", EINVAL}, {"socket", EINVAL}, {"folder", EISDIR}, {"link to a pipe", EINVAL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = MakeTempFolder();
        const std::string target = folder + "/target";
        const std::string kind = c.name;
        if (kind == "pipe" || kind == "link to a pipe") {
            ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0);
            // The link text is relative, so it resolves inside the folder. For the plain pipe case
            // the rename below then puts the pipe over the link, because rename replaces a link
            // rather than following it, and target becomes the pipe itself.
            ASSERT_EQ(::symlink("pipe", target.c_str()), 0);
            if (kind == "pipe") {
                ASSERT_EQ(::rename((folder + "/pipe").c_str(), target.c_str()), 0);
            }
        } else if (kind == "socket") {
            // Binding creates the socket's entry in the folder, and closing the descriptor does
            // not remove it. The entry therefore outlives the descriptor and stands in the
            // target's place.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(fd, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            // Strictly less, so that the path and its closing zero, size() + 1 bytes, fit into the
            // fixed array that memcpy fills.
            ASSERT_LT(target.size(), sizeof address.sun_path);
            std::memcpy(address.sun_path, target.c_str(), target.size() + 1);
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ::close(fd);
        } else {
            ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
        }
        // Taken after the setup, so for the link case it holds both the link and the pipe it
        // names.
        const std::set<std::string> before = ListFolder(folder);
        struct stat was {};
        // stat follows links, so the link case records and later compares the pipe's type and
        // inode. That the link's own name remains is checked by the listing.
        ASSERT_EQ(::stat(target.c_str(), &was), 0);

        fsutil::CSaveFile file(target);
        EXPECT_FALSE(file.Open());
        EXPECT_EQ(file.GetError(), c.expected);
        // A Commit after a refused Open must fail too, or a caller that ignores Open's answer
        // could still take the target away.
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(fsutil::ReplaceFile(target, "bytes"), c.expected);

        struct stat now {};
        ASSERT_EQ(::stat(target.c_str(), &now), 0);
        EXPECT_EQ(now.st_mode & S_IFMT, was.st_mode & S_IFMT);
        // The same inode shows the entry was left alone, not removed and made again with the same
        // type.
        EXPECT_EQ(now.st_ino, was.st_ino);
        EXPECT_EQ(ListFolder(folder), before);
    }
}

TEST(FsSaveFile, UncommittedFileIsRemovedAndTheTargetStays)
{
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/f.txt", "old");
    {
        // The inner scope ends the object's life without a Commit. Its destructor has to remove
        // the new file, and the checks after the scope see the folder once that has happened.
        fsutil::CSaveFile file(folder + "/f.txt");
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("half of the new"));
        EXPECT_EQ(ListFolder(folder).size(), 2u);   // the new file lies beside it
    }
    EXPECT_EQ(ReadFile(folder + "/f.txt"), "old");
    EXPECT_EQ(ListFolder(folder), std::set<std::string>{"f.txt"});
}

// Open's ENOTDIR must survive the failed Write and Commit, so that a caller who checks the error
// once at the end learns the cause and not a later consequence.
TEST(FsSaveFile, TheFirstFailureIsKeptAndNothingIsWritten)
{
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/plain", "a file");
    fsutil::CSaveFile file(folder + "/plain/f.txt");
    EXPECT_FALSE(file.Open());
    EXPECT_EQ(file.GetError(), ENOTDIR);
    EXPECT_FALSE(file.Write("bytes"));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.GetError(), ENOTDIR);
    EXPECT_EQ(ReadFile(folder + "/plain"), "a file");
}

// A header written over at the end: within what was written it lands in
// place; one reaching past the end fails the save, which keeps the target.
TEST(FsSaveFile, AWriteOverWrittenBytesLandsInPlaceAndOnePastTheEndFails)
{
    const std::string folder = MakeTempFolder();
    // ok is the answer expected from both WriteAt and Commit; result is what the target holds
    // afterwards.
    struct Row {
        std::uint64_t offset;
        std::string bytes;
        bool ok;
        std::string result;
    };
    // "header and body" is 15 bytes with "body" at offset 11. Four bytes at 11 end at 15 and fit;
    // four at 12 would end at 16 and fail. Empty bytes follow the same rule: offset 15 is the end
    // and is allowed, 16 is past it.
    for (const Row& row : {Row {0, "HEAD", true, "HEADer and body"}, Row {11, "BODY", true, "header and BODY"},
                           Row {15, "", true, "header and body"}, Row {12, "BODY", false, "old"},
                           Row {16, "", false, "old"}}) {
        SCOPED_TRACE(row.offset);
        // Written anew for each row, since a row that succeeds replaces the target and a failing
        // row must find "old" there.
        WriteFile(folder + "/f.txt", "old");
        fsutil::CSaveFile file(folder + "/f.txt");
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("header and body"));
        EXPECT_EQ(file.WriteAt(row.offset, row.bytes), row.ok);
        // A refused WriteAt spoils the whole save: although the 15 bytes were written in full
        // before it, Commit refuses them and the target stays "old".
        EXPECT_EQ(file.Commit(), row.ok);
        EXPECT_EQ(file.GetError(), row.ok ? 0 : EINVAL);
        EXPECT_EQ(ReadFile(folder + "/f.txt"), row.result);
        // The object is still alive here, so the new file is already gone after Commit, also after
        // a failed one, without waiting for the destructor.
        EXPECT_EQ(ListFolder(folder), std::set<std::string>{"f.txt"});
    }
}

// Commit has to set an error of its own here, since no earlier call failed. Which error it is
// stays open; it just must not be 0.
TEST(FsSaveFile, CommitWithoutOpenFails)
{
    fsutil::CSaveFile file(MakeTempFolder() + "/f.txt");
    EXPECT_FALSE(file.Commit());
    EXPECT_NE(file.GetError(), 0);
}

// The target does not exist yet, so the two entries listed midway are the two temporaries. With a
// shared temporary the writes would mix. The last Commit wins: first commits after second, so the
// file ends as "first".
TEST(FsSaveFile, TwoSaversOfOneFileWriteIntoFilesOfTheirOwn)
{
    std::string folder = MakeTempFolder();
    fsutil::CSaveFile first(folder + "/f");
    fsutil::CSaveFile second(folder + "/f");
    ASSERT_TRUE(first.Open());
    ASSERT_TRUE(second.Open());
    ASSERT_TRUE(first.Write("first"));
    ASSERT_TRUE(second.Write("second"));
    EXPECT_EQ(ListFolder(folder).size(), 2u);
    ASSERT_TRUE(second.Commit());
    ASSERT_TRUE(first.Commit());
    EXPECT_EQ(ReadFile(folder + "/f"), "first");
    EXPECT_EQ(ListFolder(folder), std::set<std::string>{"f"});
}

// With a fixed suffix the temporary's name is known beforehand, here f.temp, so an old file of
// that name must be replaced and not block the save. A folder of that name cannot be replaced this
// way: the save fails and both the target and the folder stay.
TEST(FsSaveFile, AFixedNameReplacesALeftoverAndAFolderInTheWayFails)
{
    std::string folder = MakeTempFolder();
    fsutil::SaveOptions options;
    options.pFixedSuffix = ".temp";
    WriteFile(folder + "/f.temp", "left by a crash");
    EXPECT_EQ(fsutil::ReplaceFile(folder + "/f", "new", options), 0);
    EXPECT_EQ(ReadFile(folder + "/f"), "new");
    EXPECT_EQ(ListFolder(folder), std::set<std::string>{"f"});

    ASSERT_EQ(::mkdir((folder + "/f.temp").c_str(), 0700), 0);
    EXPECT_NE(fsutil::ReplaceFile(folder + "/f", "newer", options), 0);
    EXPECT_EQ(ReadFile(folder + "/f"), "new");
    EXPECT_EQ(ListFolder(folder), (std::set<std::string>{"f", "f.temp"}));
}

// The temporaries of saves: one whose save still runs is never touched, one
// whose save was killed goes, and nothing else is taken for one.
TEST(FsTemporaries, OnlyThoseOfDeadSavesAreFoundAndRemoved)
{
    const std::string folder = MakeTempFolder("temps");
    const std::string target = folder + "/f.wd3";
    WriteFile(target, "the file");
    fsutil::CSaveFile running(target);
    ASSERT_TRUE(running.Open());
    const std::string live = running.GetNewPath();
    // The name of a running save's file has the same form as a dead one's, so the name alone
    // cannot decide which may be removed.
    EXPECT_TRUE(fsutil::IsTemporaryName(live.substr(folder.size() + 1), "f.wd3")) << live;
    // Left by saves that were killed: of the file, and of its backup.
    WriteFile(target + ".qbxtmp-Ab12Cd", "a killed save's copy");
    WriteFile(target + ".bak.qbxtmp-Zz99yy", "a killed backup's copy");
    WriteFile(target + ".temp", "a killed complete save");
    // Not temporaries of this file, or not of that form.
    WriteFile(folder + "/g.wd3.qbxtmp-Ab12Cd", "another file's");
    // The form asks for exactly six letters or digits after the dash. This name has five, and the
    // next has six characters with one of the wrong kind.
    WriteFile(target + ".qbxtmp-Ab12C", "five letters");
    WriteFile(target + ".qbxtmp-Ab12C!", "not a letter");
    // The name fits, as "Linked" has six letters, but the entry is a link. It must be left out
    // even though it leads to an existing regular file.
    ASSERT_EQ(::symlink(target.c_str(), (target + ".qbxtmp-Linked").c_str()), 0);
    // What has to remain after the removal: the target, the near misses, the link and the running
    // save's own file.
    const std::set<std::string> others = {"f.wd3", "g.wd3.qbxtmp-Ab12Cd", "f.wd3.qbxtmp-Ab12C", "f.wd3.qbxtmp-Ab12C!",
                                          "f.wd3.qbxtmp-Linked", live.substr(folder.size() + 1)};

    // Vectors are compared element by element, so the order counts: by name, with .bak before
    // .qbxtmp before .temp.
    const std::vector<std::string> dead = {target + ".bak.qbxtmp-Zz99yy", target + ".qbxtmp-Ab12Cd", target + ".temp"};
    // The last argument chooses between looking and removing. Both calls must give the same list,
    // so a caller can show what would go before it removes it.
    EXPECT_EQ(fsutil::FindDeadTemporaries(target, {".temp"}, false), dead);
    EXPECT_EQ(ListFolder(folder).size(), others.size() + dead.size()) << "looking removes nothing";
    EXPECT_EQ(fsutil::FindDeadTemporaries(target, {".temp"}, true), dead);
    EXPECT_EQ(ListFolder(folder), others);
    EXPECT_EQ(ReadFile(target), "the file");
    // The running save goes on to its end.
    ASSERT_TRUE(running.Write("the new file"));
    ASSERT_TRUE(running.Commit());
    EXPECT_EQ(ReadFile(target), "the new file");
}

// A name as long as a name may be: the save's copy keeps only the name's
// beginning (cut between letters), the save goes through, and a killed
// save's copy of that form is found as the file's, not as another's.
TEST(FsTemporaries, ALongNameGivesAShorterTemporaryThatIsStillFound)
{
    const std::string folder = MakeTempFolder("long");
    // 250 bytes and a two-byte letter across the cut: 255 bytes in all.
    const std::string name = std::string(240, 'n') + "\xC3\xA9" + std::string(9, 'n') + ".wd3";
    ASSERT_EQ(name.size(), 255u);
    const std::string target = folder + "/" + name;
    WriteFile(target, "old");
    fsutil::SaveOptions options;
    // The fixed suffix would make a name of 260 bytes, longer than the 255 allowed, so the save
    // takes the shortened .qbxtmp- form although a fixed suffix was asked for.
    options.pFixedSuffix = ".temp";
    fsutil::CSaveFile running(target, options);
    ASSERT_TRUE(running.Open()) << std::strerror(running.GetError());
    const std::string temp = running.GetNewPath().substr(folder.size() + 1);
    EXPECT_LE(temp.size(), 255u);
    EXPECT_EQ(temp.rfind(std::string(240, 'n') + ".qbxtmp-", 0), 0u) << temp;
    EXPECT_TRUE(fsutil::IsTemporaryName(temp, name));
    // This name agrees with the temporary for 239 bytes and differs at the 240th. A shortened
    // temporary must match a name over the whole part it kept.
    EXPECT_FALSE(fsutil::IsTemporaryName(temp, std::string(239, 'n') + "x.wd3"));
    ASSERT_TRUE(running.Write("new"));
    ASSERT_TRUE(running.Commit());
    EXPECT_EQ(ReadFile(target), "new");
    const std::string killed = std::string(240, 'n') + ".qbxtmp-Ab12Cd";
    WriteFile(folder + "/" + killed, "a killed save's copy");
    EXPECT_EQ(fsutil::FindDeadTemporaries(target, {".temp"}, true), std::vector<std::string>{folder + "/" + killed});
    EXPECT_EQ(ListFolder(folder), std::set<std::string>{name});
}

// A caller may fill the new file through its path instead of Write. Commit then still carries over
// the target's mode, and the path is empty afterwards because the new file has become the target.
TEST(FsSaveFile, AWriterByNameFillsTheNewFileAndItsFailureKeepsTheTarget)
{
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/f", "old");
    ASSERT_EQ(::chmod((folder + "/f").c_str(), 0604), 0);
    {
        fsutil::CSaveFile file(folder + "/f");
        ASSERT_TRUE(file.Open());
        ASSERT_FALSE(file.GetNewPath().empty());
        WriteFile(file.GetNewPath(), "written by name");
        ASSERT_TRUE(file.Commit());
        EXPECT_TRUE(file.GetNewPath().empty());
    }
    EXPECT_EQ(ReadFile(folder + "/f"), "written by name");
    EXPECT_EQ(ModeOf(folder + "/f"), 0604u);
    {
        fsutil::CSaveFile file(folder + "/f");
        ASSERT_TRUE(file.Open());
        WriteFile(file.GetNewPath(), "half");
        // The object cannot see a failure of a writer that works by name, so the caller reports
        // it. Without this, Commit would put the half-written file in the target's place.
        file.SetError(ENOSPC);
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(file.GetError(), ENOSPC);
    }
    EXPECT_EQ(ReadFile(folder + "/f"), "written by name");
    EXPECT_EQ(ListFolder(folder), std::set<std::string>{"f"});
}

TEST(FsSaveFile, TheNewFileTakesTheAttributesAndTheAclOfTheOld)
{
    std::string folder = MakeTempFolder();
    const std::string path = folder + "/f";
    WriteFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // Prepares the old file and tells at once whether the file system can hold such data. Where it
    // cannot, the test is skipped, as the comparison would have nothing to compare.
    if (!testsupport::GiveTestAttributes(path))
        GTEST_SKIP() << "the file system keeps no attributes or ACLs here";
    const std::string before = testsupport::DescribeEntry(path);
    // Makes sure the description really contains the ACL and the attribute. Otherwise the two
    // descriptions could be equal at the end although both were lost.
    ASSERT_NE(before.find("system.posix_acl_access"), std::string::npos) << before;
    ASSERT_NE(before.find("user.quillbox-test"), std::string::npos) << before;
    EXPECT_EQ(fsutil::ReplaceFile(path, "new"), 0);
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(testsupport::DescribeEntry(path), before);
}

TEST(FsSaveFile, ATargetOwnedByAnotherKeepsItsOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser gives files to others";
    std::string folder = MakeTempFolder();
    const std::string path = folder + "/f";
    WriteFile(path, "old");
    // The new file is created by the superuser, so without a change of owner it would end up owned
    // by root, and the description taken after this line would differ.
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    const std::string before = testsupport::DescribeEntry(path);
    fsutil::CSaveFile file(path);
    ASSERT_TRUE(file.Open());
    EXPECT_FALSE(file.MustWriteInPlace());
    ASSERT_TRUE(file.Write("new"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(testsupport::DescribeEntry(path), before);
}

// A rename would give "f" a new file and leave "other name" with the old one, parting two names of
// one file. Open and Write still succeed and MustWriteInPlace tells the caller early; it is Commit
// that refuses, with EMLINK.
TEST(FsSaveFile, ATargetWithOtherNamesIsLeftForAWriterInPlace)
{
    std::string folder = MakeTempFolder();
    const std::string path = folder + "/f";
    WriteFile(path, "old");
    ASSERT_EQ(::link(path.c_str(), (folder + "/other name").c_str()), 0);
    fsutil::CSaveFile file(path);
    ASSERT_TRUE(file.Open());
    EXPECT_TRUE(file.MustWriteInPlace());
    ASSERT_TRUE(file.Write("new"));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.GetError(), EMLINK);
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(ReadFile(folder + "/other name"), "old");
    EXPECT_EQ(ListFolder(folder), (std::set<std::string>{"f", "other name"}));
}

// Every step of a replacement failing in turn, once and then for good.
class FsSaveFileFaults : public ::testing::TestWithParam<testsupport::EFailure> {};

// The old file has 3 bytes and the new one 100000, so a partly written target equals neither and
// fails the comparison.
TEST_P(FsSaveFileFaults, EndInTheNewFileOrAnErrorWithTheOldOneWhole)
{
    const std::string folder = MakeTempFolder();
    const std::string path = folder + "/f";
    const std::string newBytes(100000, 'n');
    int runs = testsupport::RunFailingEachStep(GetParam(), [&](testsupport::CFailingFileSystem& fs, int n) {
        // Set up again for each run, because an earlier run may have put the new file in place.
        WriteFile(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        int error = 0;
        {
            // The failing file system is installed in a scope around the save alone, so that the
            // setup before it and the checks after it use the real one.
            testsupport::CInstalledFileSystem installed(fs);
            error = fsutil::ReplaceFile(path, newBytes);
        }
        const std::string seen = ReadFile(path);
        if (error == 0) {
            EXPECT_EQ(seen, newBytes) << "run " << n;
            EXPECT_EQ(ModeOf(path), 0640u) << "run " << n;
        } else {
            EXPECT_TRUE(error == ENOSPC || error == EIO || error == EPERM) << "run " << n << ": " << error;
            // An error does not mean the old file is still there: when the flush of the folder
            // fails, the rename has already happened and the new file is seen. Either one must be
            // whole.
            EXPECT_TRUE(seen == "old" || seen == newBytes) << "run " << n;
        }
        EXPECT_EQ(ListFolder(folder), std::set<std::string>{"f"}) << "run " << n;
    });
    // Create, hold it as a temporary (a lock that cannot be placed leaves it
    // unheld, no failure), write, the bits, flush, rename, the folder's flush.
    EXPECT_EQ(runs, 8);
}

INSTANTIATE_TEST_SUITE_P(Faults, FsSaveFileFaults, testsupport::BothFailures(), testsupport::FailureName);

TEST(FsCopyFile, CopiesWholeOrLeavesTheTargetAsItWas)
{
    const std::string folder = MakeTempFolder();
    std::string bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += static_cast<char>(i * 31 % 251);
    WriteFile(folder + "/from", bytes);
    EXPECT_EQ(fsutil::CopyFile(folder + "/from", folder + "/to"), 0);
    EXPECT_EQ(ReadFile(folder + "/to"), bytes);
    WriteFile(folder + "/kept", "kept");
    EXPECT_EQ(fsutil::CopyFile(folder + "/missing", folder + "/kept"), ENOENT);
    EXPECT_EQ(ReadFile(folder + "/kept"), "kept");
    EXPECT_EQ(ListFolder(folder), (std::set<std::string>{"from", "to", "kept"}));
}

TEST(FsReadFile, GivesTheBytesOrSaysWhy)
{
    const std::string folder = MakeTempFolder();
    // The length is given because the literal holds a zero byte; without it the string would end
    // after "a".
    WriteFile(folder + "/four", std::string("a\0b\n", 4));
    std::string bytes = "stale";
    EXPECT_EQ(fsutil::ReadFile(folder + "/four", &bytes, 4), 0);
    EXPECT_EQ(bytes, std::string("a\0b\n", 4));
    // The limit is inclusive: 4 bytes pass with a limit of 4 and fail with 3. On that failure the
    // output is emptied, so no earlier content can be taken for the file's.
    EXPECT_EQ(fsutil::ReadFile(folder + "/four", &bytes, 3), EFBIG);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(fsutil::ReadFile(folder + "/none", &bytes, 100), ENOENT);
    EXPECT_EQ(fsutil::ReadFile(folder, &bytes, 100), EISDIR);
}

TEST(FsFolderOf, BareNamesAndTheRoot)
{
    // A bare name gives "." and not an empty string, so the answer can be opened as a folder. For
    // "/name" the slash stays for the same reason.
    EXPECT_EQ(fsutil::FolderOf("name"), ".");
    EXPECT_EQ(fsutil::FolderOf("/name"), "/");
    EXPECT_EQ(fsutil::FolderOf("/a/b/name"), "/a/b");
    EXPECT_EQ(fsutil::FolderOf("a/name"), "a");
}

TEST(FsSaveFile, ADeferredSyncFlushesNothingButStillReplacesTheFileWhole)
{
    const std::string folder = MakeTempFolder();
    WriteFile(folder + "/target", "old");
    // Every flush fails: the deferred save does not meet one, the plain
    // one does and keeps the old file.
    testsupport::CFailingFileSystem fs(1, testsupport::EFailure::ForGood,
                                       testsupport::EFileStep::Sync | testsupport::EFileStep::SyncFolder);
    testsupport::CInstalledFileSystem installed(fs);
    // The plain save runs first to prove that the failures are in force. Without that, the
    // deferred save's success would say nothing.
    EXPECT_NE(fsutil::ReplaceFile(folder + "/target", "plain"), 0);
    EXPECT_EQ(ReadFile(folder + "/target"), "old");
    const int flushes = fs.GetCount();
    EXPECT_GE(flushes, 1);
    fsutil::SaveOptions deferred;
    deferred.bDeferSync = true;
    EXPECT_EQ(fsutil::ReplaceFile(folder + "/target", "deferred", deferred), 0);
    // The count covers flushes of files and of folders, so an unchanged count shows that the
    // deferred save asked for neither.
    EXPECT_EQ(fs.GetCount(), flushes) << "a deferred save flushes nothing";
    EXPECT_EQ(ReadFile(folder + "/target"), "deferred");
    EXPECT_EQ(ListFolder(folder), (std::set<std::string>{"target"}));
}

TEST(FsSyncFileSystem, FlushesThroughAnyPathOfItAndGivesTheErrorOfOneThatCannotBeOpened)
{
    const std::string folder = MakeTempFolder();
    WriteFile(folder + "/plain", "x");
    EXPECT_EQ(fsutil::SyncFileSystem(folder), 0);
    EXPECT_EQ(fsutil::SyncFileSystem(folder + "/plain"), 0);
    EXPECT_EQ(fsutil::SyncFileSystem(folder + "/missing"), ENOENT);
}

TEST(FsSyncFolder, GivesTheErrorOfAFolderThatCannotBeOpened)
{
    std::string folder = MakeTempFolder();
    EXPECT_EQ(fsutil::SyncFolder(folder), 0);
    EXPECT_EQ(fsutil::SyncFolder(folder + "/missing"), ENOENT);
    WriteFile(folder + "/plain", "");
    // Unlike SyncFileSystem, which takes a file as well as a folder, SyncFolder insists on a
    // folder.
    EXPECT_EQ(fsutil::SyncFolder(folder + "/plain"), ENOTDIR);
}

}  // namespace
