// Names, loading and saving: the ".bak" copy, saves that cannot be written
// (real failures that hold for root too), and that the old file stays whole
// until the new one replaces it.
#include "profilestore/IniFile.h"
#include "profilestore/tests/inifile_helpers.h"

#include "platform/ui/prompt.h"
#include "tests/support/faultfs.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"
#include "tests/support/timetest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <set>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using testsupport::FileExists;
using testsupport::MakeTempFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

TEST(IniFileNames, FileIsNamedAfterTheProgramInTheGivenFolder)
{
    EXPECT_EQ(CIniFile::GetFileName(), "Quillbox.ini");
    CIniFile posix("/home/u/.config/Quillbox/whatever.exe", false);
    EXPECT_EQ(posix.GetFullFileName(), "/home/u/.config/Quillbox/Quillbox.ini");
    EXPECT_EQ(posix.GetBakFileName(), "/home/u/.config/Quillbox/Quillbox.ini.bak");
    EXPECT_EQ(CIniFile("C:\\Program Files\\Quillbox\\qb.exe", false).GetFullFileName(),
              "C:\\Program Files\\Quillbox\\Quillbox.ini");
    EXPECT_EQ(CIniFile("qb.exe", false).GetFullFileName(), "Quillbox.ini");
    CIniFile named("", true);
    named.SetFullFileName("/x/y.ini");
    EXPECT_EQ(named.GetFullFileName(), "/x/y.ini");
    EXPECT_TRUE(named.IsStoring());
}

TEST(IniFileLoad, MissingFileIsFalseWithoutAnAssertion)
{
    timetest::CAssertions assertions;
    CIniFile ini(MakeTempFolder() + "/", false);
    EXPECT_FALSE(ini.Load());
    EXPECT_TRUE(assertions.Expressions().empty());
}

TEST(IniFileLoad, NoNameOrAFileThatCannotBeReadAsserts)
{
    timetest::CAssertions assertions;
    CIniFile ini("", false);
    ini.SetFullFileName("");
    EXPECT_FALSE(ini.Load());
    EXPECT_FALSE(ini.Load(MakeTempFolder()));   // a folder
    std::string big = MakeTempFolder() + "/big.ini";
    WriteFile(big, "");
    ASSERT_EQ(::truncate(big.c_str(), 17 << 20), 0);   // sparse, larger than any settings file
    EXPECT_FALSE(ini.Load(big));
    EXPECT_EQ(assertions.Expressions(), std::vector<std::string>(3, "FALSE"));
    EXPECT_EQ(ini.GetFullFileName(), big);
}

TEST(IniFileLoad, LoadAddsToWhatIsThere)
{
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/a.ini", "[S]\r\na=1\r\nb=1\r\n");
    WriteFile(folder + "/b.ini", "[S]\r\nb=2\r\n[T]\r\nc=3\r\n");
    CIniFile ini("", false);
    ASSERT_TRUE(ini.Load(folder + "/a.ini"));
    ASSERT_TRUE(ini.Load(folder + "/b.ini"));
    ini.SetSection("S");
    int a = 0, b = 0;
    ini.Serialize("a", a, 0);
    ini.Serialize("b", b, 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

TEST(IniFileSave, OldFileIsCopiedToTheBackupFirst)
{
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/Quillbox.ini", "old bytes");
    CIniFile ini(folder + "/", true);
    ini.SetSection("S");
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(ReadFile(folder + "/Quillbox.ini.bak"), "old bytes");
    EXPECT_EQ(ReadFile(folder + "/Quillbox.ini"), "\r\n[S]\r\n");
    EXPECT_EQ(testsupport::ListFolder(folder), (std::set<std::string>{"Quillbox.ini", "Quillbox.ini.bak"}));
}

TEST(IniFileSave, AnotherPathIsBackedUpOverTheSettingsBackup)
{
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/export.ini", "exported before");
    CIniFile ini(folder + "/", true);
    ini.SetSection("S");
    ASSERT_TRUE(ini.Save(folder + "/export.ini"));
    EXPECT_EQ(ReadFile(folder + "/Quillbox.ini.bak"), "exported before");
    EXPECT_FALSE(FileExists(folder + "/Quillbox.ini"));
    EXPECT_EQ(ReadFile(folder + "/export.ini"), "\r\n[S]\r\n");
}

TEST(IniFileSave, NoNameAsserts)
{
    timetest::CAssertions assertions;
    CIniFile ini("", true);
    ini.SetFullFileName("");
    EXPECT_FALSE(ini.Save());
    EXPECT_EQ(assertions.Expressions(), std::vector<std::string>{"FALSE"});
}

TEST(IniFileSave, BackupThatCannotBeReplacedStopsTheSave)
{
    // A folder where the backup belongs: the copy fails, for root as well.
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/Quillbox.ini", "old bytes");
    ASSERT_EQ(::mkdir((folder + "/Quillbox.ini.bak").c_str(), 0700), 0);
    ui::CScopedHeadlessPrompt prompt;
    CIniFile ini(folder + "/", true);
    ini.SetSection("S");
    EXPECT_FALSE(ini.Save());
    EXPECT_EQ(ReadFile(folder + "/Quillbox.ini"), "old bytes");
    EXPECT_EQ(testsupport::ListFolder(folder), (std::set<std::string>{"Quillbox.ini", "Quillbox.ini.bak"}));
    EXPECT_TRUE(prompt.GetRecords().empty());   // only a file that cannot be written is told
}

TEST(IniFileSave, TargetInAFolderThatIsAFileFailsWithTheMessage)
{
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/notafolder", "a file");
    std::string target = folder + "/notafolder/Quillbox.ini";
    ui::CScopedHeadlessPrompt prompt;
    CIniFile ini(folder + "/", true);
    ini.SetSection("S");
    EXPECT_FALSE(ini.Save(target));
    auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "Can't save file:\n\n" + target);
    EXPECT_EQ(records[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(ReadFile(folder + "/notafolder"), "a file");
}

// Lowers the file size limit of the process while it lives; a write beyond
// it fails with EFBIG instead of raising SIGXFSZ.
class CScopedFileSizeLimit {
public:
    explicit CScopedFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = m_old;
        lower.rlim_cur = bytes;
        m_bSet = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~CScopedFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool IsSet() const { return m_bSet; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_bSet = false;
};

TEST(IniFileSave, WriteThatFailsHalfwayKeepsTheOldFile)
{
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/Quillbox.ini", "old bytes");
    CIniFile ini(folder + "/", true);
    inifiletest::Fill(ini, 300, "new");   // about 30 KB
    ui::CScopedHeadlessPrompt prompt;
    bool saved = true;
    {
        CScopedFileSizeLimit limit(8192);
        ASSERT_TRUE(limit.IsSet());
        saved = ini.Save();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(folder + "/Quillbox.ini"), "old bytes");
    EXPECT_EQ(testsupport::ListFolder(folder), (std::set<std::string>{"Quillbox.ini", "Quillbox.ini.bak"}));
    EXPECT_EQ(prompt.GetRecords().size(), 1u);
    EXPECT_TRUE(ini.Save());   // nothing was lost from the map
    EXPECT_EQ(ReadFile(folder + "/Quillbox.ini.bak"), "old bytes");
}

TEST(IniFileSave, FullFileSystemKeepsTheOldFile)
{
    // A small file system of its own, in a mount namespace of this process,
    // so that nothing outside sees it. Needs the right to mount.
    if (::unshare(CLONE_NEWNS) != 0)
        GTEST_SKIP() << "no mount namespace here";
    ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
    std::string folder = MakeTempFolder("full");
    if (::mount("qbxfull", folder.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a file system here";
    struct CUnmount {
        std::string folder;
        ~CUnmount() { ::umount2(folder.c_str(), MNT_DETACH); }
    } unmount{folder};

    WriteFile(folder + "/Quillbox.ini", "old bytes");
    // Leave room for the backup copy but not for the new file.
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(folder.c_str(), &fs), 0);
    std::size_t room = static_cast<std::size_t>(fs.f_bavail) * fs.f_frsize;
    ASSERT_GT(room, 16384u);
    WriteFile(folder + "/filler", std::string(room - 12288, 'f'));

    CIniFile ini(folder + "/", true);
    inifiletest::Fill(ini, 300, "new");
    ui::CScopedHeadlessPrompt prompt;
    EXPECT_FALSE(ini.Save());
    EXPECT_EQ(ReadFile(folder + "/Quillbox.ini"), "old bytes");
    EXPECT_EQ(testsupport::ListFolder(folder), (std::set<std::string>{"Quillbox.ini", "Quillbox.ini.bak", "filler"}));
    EXPECT_EQ(prompt.GetRecords().size(), 1u);

    // With no room at all even the backup copy fails, and nothing changes.
    ::unlink((folder + "/Quillbox.ini.bak").c_str());
    std::string rest(1 << 16, 'r');
    WriteFile(folder + "/rest", "");
    int fd = ::open((folder + "/rest").c_str(), O_WRONLY);
    while (::write(fd, rest.data(), rest.size()) > 0) {
    }
    ::close(fd);
    EXPECT_FALSE(ini.Save());
    EXPECT_EQ(ReadFile(folder + "/Quillbox.ini"), "old bytes");
    EXPECT_FALSE(FileExists(folder + "/Quillbox.ini.bak"));
}

// Every step of a save failing in turn (the backup copy's and the new
// file's creation, writes, flushes and renames), once and for good.
class IniFileSaveFaults : public ::testing::TestWithParam<testsupport::EFailure> {};

TEST_P(IniFileSaveFaults, EndInTheNewFileOrAFailureWithTheOldFileWhole)
{
    const std::string folder = MakeTempFolder();
    const std::string path = folder + "/Quillbox.ini";
    int runs = testsupport::RunFailingEachStep(GetParam(), [&](testsupport::CFailingFileSystem& fs, int n) {
        ::unlink((path + ".bak").c_str());
        WriteFile(path, "old bytes");
        CIniFile ini(folder + "/", true);
        inifiletest::Fill(ini, 30, "new");
        ui::CScopedHeadlessPrompt prompt;
        bool saved = false;
        {
            testsupport::CInstalledFileSystem installed(fs);
            saved = ini.Save();
        }
        const std::string seen = ReadFile(path);
        if (saved) {
            EXPECT_NE(seen, "old bytes") << "run " << n;
            EXPECT_EQ(ReadFile(path + ".bak"), "old bytes") << "run " << n;
        } else {
            // The new file may be in place when only the folder's flush failed.
            EXPECT_TRUE(seen == "old bytes" || seen.find("new") != std::string::npos) << "run " << n;
            if (FileExists(path + ".bak")) {
                EXPECT_EQ(ReadFile(path + ".bak"), "old bytes") << "run " << n;
            }
        }
        std::set<std::string> names = testsupport::ListFolder(folder);
        names.erase("Quillbox.ini.bak");
        EXPECT_EQ(names, std::set<std::string>{"Quillbox.ini"}) << "run " << n;
    });
    EXPECT_GT(runs, 8);
}

INSTANTIATE_TEST_SUITE_P(Faults, IniFileSaveFaults, testsupport::BothFailures(), testsupport::FailureName);

TEST(IniFileSave, OldFileIsReplacedNotRewritten)
{
    // Whoever holds the old file open still reads it whole: the new bytes
    // went into another file, which took the old one's name.
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/Quillbox.ini", "old bytes");
    int fd = ::open((folder + "/Quillbox.ini").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    CIniFile ini(folder + "/", true);
    inifiletest::Fill(ini, 10, "new");
    ASSERT_TRUE(ini.Save());
    char buffer[32] = {};
    EXPECT_EQ(::pread(fd, buffer, sizeof buffer, 0), 9);
    EXPECT_STREQ(buffer, "old bytes");
    ::close(fd);
    EXPECT_NE(ReadFile(folder + "/Quillbox.ini"), "old bytes");
}

TEST(IniFileSave, LinkToTheSettingsFileStays)
{
    std::string folder = MakeTempFolder();
    std::string real = MakeTempFolder() + "/real.ini";
    WriteFile(real, "[S]\r\n");
    ASSERT_EQ(::symlink(real.c_str(), (folder + "/Quillbox.ini").c_str()), 0);
    CIniFile ini(folder + "/", true);
    ini.SetSection("T");
    ASSERT_TRUE(ini.Save());
    struct stat st {};
    ASSERT_EQ(::lstat((folder + "/Quillbox.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(real), "\r\n[T]\r\n");
}

// Whether a new file of the target is being written beside it (the backup's
// own new file does not count).
bool IsWritingBeside(const std::string& folder)
{
    for (const std::string& name : testsupport::ListFolder(folder)) {
        if (name.rfind("Quillbox.ini.", 0) == 0 && name.rfind("Quillbox.ini.bak", 0) != 0)
            return true;
    }
    return false;
}

TEST(IniFileSave, KilledSaveLeavesTheOldOrTheNewFileWhole)
{
    // A child saves two versions in turn; once the file exists, it is
    // killed while a new file is being written beside it.
    std::string folder = MakeTempFolder();
    std::string target = folder + "/Quillbox.ini";
    CIniFile a("", true), b("", true);
    inifiletest::Fill(a, 2000, "a");
    inifiletest::Fill(b, 2000, "b");
    a.SetFullFileName(folder + "/a.ini");
    b.SetFullFileName(folder + "/b.ini");
    ASSERT_TRUE(a.Save());
    ASSERT_TRUE(b.Save());
    const std::string versionA = ReadFile(folder + "/a.ini");
    const std::string versionB = ReadFile(folder + "/b.ini");

    testsupport::CChildProcess child({INIFILE_CHILD, target});
    ASSERT_FALSE(child.ReadLine().empty());   // the first save is done
    bool caught = false;
    for (int spin = 0; spin < 200000 && !caught; ++spin)
        caught = IsWritingBeside(folder);
    child.Kill(SIGKILL);
    child.Wait();
    ASSERT_TRUE(caught) << "no new file was ever written beside the settings file";
    std::string bytes = ReadFile(target);
    EXPECT_TRUE(bytes == versionA || bytes == versionB) << "a torn file of " << bytes.size() << " bytes";
}

}  // namespace
