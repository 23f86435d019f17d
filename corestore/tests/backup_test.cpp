// Secondary backups: the plain series and the Hanoi rotation over real
// files, due times on the manual clock, the failures that leave the older
// backups as they were, an encrypted file that stays enciphered, and a
// backup taken while the document saves on its own thread.
#include "corestore/datafile/QBXEncryptedStorage.h"
#include "corestore/datafile/SecBackupManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/tests/support/DataFileItems.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/fsutil/fsutil.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/clock.h"
#include "servers/cipherhost/Cipherhost.h"
#include "tests/support/faultfs.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using testsupport::AddTopic;
using testsupport::FileExists;
using testsupport::ReadFile;

// Fixture with a temporary folder, a document that is not yet on disk and a manager on that
// document. Only the path of the series folder is put in the options; no folder is made for it
// here. A test that needs an open file calls Create first, and one that needs a rotation sets its
// own numbers.
class Backups : public ::testing::Test {
protected:
    // The members are initialised in the order they are declared, so m_Folder must stay above the
    // two paths built from it, and m_Options above m_Doc, which takes its address.
    Backups()
        : m_Folder(testsupport::MakeTempFolder("backups")),
          m_Path(m_Folder + "/notes.wd3"),
          m_Series(m_Folder + "/series"),
          m_Doc(&m_Options)
    {
        m_Options.SetText("SavingGroup", "SeriesBackupPath", m_Series);
    }

    // Returns void because the ASSERT macros need it. A failed assertion leaves Create but not the
    // test that called it.
    void Create()
    {
        AddTopic(m_Doc, nullptr, "First");
        ASSERT_EQ(m_Doc.Create(m_Path), S_OK);
        ASSERT_TRUE(m_Doc.GetFileItem()->IsOpen());
    }
    // Another topic, saved; the file's bytes after the save.
    std::string Change(const std::string& caption)
    {
        AddTopic(m_Doc, nullptr, caption);
        EXPECT_EQ(m_Doc.Save(), S_OK);
        return ReadFile(m_Path);
    }
    // BackupOffline hands the work to the shared worker, and Wait collects the result, so the
    // files can be examined as soon as this returns. Success is expected at both stages; tests of
    // failures call the two steps themselves.
    CBackupResult RunBackup()
    {
        EXPECT_TRUE(m_Manager.BackupOffline()) << m_Manager.GetLastError();
        CBackupResult result = CBackupThread::Instance().Wait();
        EXPECT_TRUE(result.m_bOk) << (result.m_Failures.empty() ? "" : result.m_Failures.front());
        return result;
    }
    // Path of the copy with this index for the fixture's own file. In the plain series 0 is the
    // newest; in the Hanoi rotation the index is the set number less one.
    std::string Name(int nIndex) const { return CSecBackupManager::GetBackupName(m_Series, m_Path, nIndex); }

    ui::CScopedHeadlessPrompt m_Prompt;
    testsupport::CFakeOptions m_Options;
    std::string m_Folder;
    std::string m_Path;
    std::string m_Series;
    CDataFileDocument m_Doc;
    // Holds a pointer into m_Doc, so it is declared after it: built later and destroyed earlier.
    CSecBackupManager m_Manager {&m_Doc.GetDocument()};
};

TEST_F(Backups, EveryDataFileHasASubFolderOfItsOwn)
{
    EXPECT_EQ(CSecBackupManager::GetBackupName("/baks", "/work/Notes.wd3", 2), "/baks/Notes/Notes.wd3.2.bak");
    // A slash at the end of the folder must not be doubled in the name. The sub folder takes the
    // file name without its extension, while the backup keeps the whole name.
    EXPECT_EQ(CSecBackupManager::GetBackupName("/baks/", "/work/Notes.wd3", 0), "/baks/Notes/Notes.wd3.0.bak");
}

// Six runs with four copies allowed, so the last two runs must drop the oldest copy. The bytes of
// every save are kept in versions to tell which save each index holds.
TEST_F(Backups, TheSeriesKeepsTheNewestCopiesShiftedByOne)
{
    m_Options.SetNumber("SavingGroup", "NumberOfBaks", 4);
    m_Options.SetNumber("SavingGroup", "OldestBakAge", 8);
    Create();
    std::vector<std::string> versions;
    for (int run = 1; run <= 6; ++run) {
        versions.push_back(Change("Topic " + std::to_string(run)));
        CBackupResult result = RunBackup();
        // The older copies move up one index, but m_Written names just the new one at index 0.
        EXPECT_EQ(result.m_Written, std::vector<std::string>{Name(0)});
        std::set<std::string> expected;
        for (int k = 0; k < 4; ++k) {
            // Before the fourth run the series is still filling, and only indexes below run exist.
            if (k < run) {
                expected.insert("notes.wd3." + std::to_string(k) + ".bak");
                // Index k holds the save made k runs earlier: after run 6, index 0 is versions[5]
                // and index 3 is versions[2], the save of run 3.
                EXPECT_TRUE(ReadFile(Name(k)) == versions[std::size_t(run - 1 - k)]) << "run " << run << " index " << k;
            }
        }
        // Nothing else: no older copy beyond the count, no temporary file.
        EXPECT_EQ(testsupport::ListFolder(m_Series + "/notes"), expected) << "run " << run;
    }
    struct stat st {};
    ASSERT_EQ(::stat(Name(0).c_str(), &st), 0);
    // The mask drops the file type bits. The copy may be read and written by its owner and by
    // nobody else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A relative name, so this looks in the working directory of the test process and not in the
    // series folder.
    EXPECT_FALSE(FileExists("temp.wd3.cor"));
}

// Nine iterations are the fewest that reach the fourth set with a type of 3. A run replaces one
// file, and the others must keep the bytes of their own last turn.
TEST_F(Backups, TheHanoiRotationWritesTheSetOfEachIteration)
{
    m_Options.SetFlag("SavingGroup", "TowersOfHanoi", true);
    m_Options.SetNumber("SavingGroup", "HanoiBackupType", 3);
    m_Options.SetNumber("SavingGroup", "HanoiBackupPeriod", 1);
    Create();
    // Iterations 1 to 9; from 2 on set k every 2^k-th backup.
    const std::vector<int> sets = {1, 1, 2, 1, 3, 1, 2, 1, 4};
    std::map<int, std::string> expected;
    for (std::size_t run = 0; run < sets.size(); ++run) {
        const std::string bytes = Change("Topic " + std::to_string(run));
        CBackupResult result = RunBackup();
        // Sets count from 1 and file indexes from 0, so set 4 in iteration 9 is written to
        // notes.wd3.3.bak.
        const int nIndex = sets[run] - 1;
        EXPECT_EQ(result.m_Written, std::vector<std::string>{Name(nIndex)}) << "iteration " << run + 1;
        // Holds the latest bytes for each index used so far. The loop below compares all of them,
        // so a run that shifted or overwrote another set would show.
        expected[nIndex] = bytes;
        for (const auto& [k, content] : expected)
            EXPECT_TRUE(ReadFile(Name(k)) == content) << "iteration " << run + 1 << " index " << k;
        // The counter lives in the options and goes up by one with each backup. The next run works
        // out its set from it.
        EXPECT_EQ(m_Options.GetNumber("SavingGroup", "HanoiBackupIteration"), long(run + 1));
    }
    // A type of 3 leads to four files, not three: the set after the last regular one gets a file
    // as well.
    EXPECT_EQ(testsupport::ListFolder(m_Series + "/notes"),
              (std::set<std::string>{"notes.wd3.0.bak", "notes.wd3.1.bak", "notes.wd3.2.bak", "notes.wd3.3.bak"}));
}

// One call of GetHanoiSet with the set it should give. The name becomes part of the test's name,
// so it must be unique and made of letters, digits or underscores.
struct HanoiRow {
    const char* name;
    long iteration;
    long sets;
    int set;
};

class HanoiSets : public ::testing::TestWithParam<HanoiRow> {};

// The rows fit this rule: take the iteration less one, keep as many low bits as there are sets,
// and add one to the count of trailing zeros. Iteration 5 gives 4, binary 100, so set 3. Iteration
// 17 with three sets gives 16, which wraps to 0 and falls to set 4. The first iteration is the
// exception: it also gives 0 but goes to set 1.
TEST_P(HanoiSets, FollowTheTrailingZeroBits)
{
    EXPECT_EQ(CBackupThread::GetHanoiSet(GetParam().iteration, GetParam().sets), GetParam().set);
}

INSTANTIATE_TEST_SUITE_P(Rows, HanoiSets,
                         ::testing::Values(HanoiRow {"FirstBackup", 1, 3, 1}, HanoiRow {"Second", 2, 3, 1},
                                           HanoiRow {"Third", 3, 3, 2}, HanoiRow {"Fifth", 5, 3, 3},
                                           HanoiRow {"Ninth", 9, 3, 4}, HanoiRow {"TenthStartsAgain", 10, 3, 1},
                                           HanoiRow {"SeventeenthOfThree", 17, 3, 4},
                                           HanoiRow {"OneSet", 3, 1, 2}, HanoiRow {"OneSetAgain", 4, 1, 1},
                                           // 25 sets count as 20: 2^21 + 1 wraps at 2^20.
                                           HanoiRow {"MoreThanTwentySetsCountAsTwenty", 2097153, 25, 21},
                                           HanoiRow {"TwentySets", 2097153, 20, 21},
                                           HanoiRow {"TwentyOneBits", 1048577, 25, 21}),
                         [](const auto& info) { return std::string(info.param.name); });

// The modification time of the file set to the clock's wall time less the
// minutes.
void DateFile(const std::string& path, std::int64_t nMinutesAgo)
{
    // Clock ticks are 100 nanoseconds long, so 600000000 of them make a minute. The large constant
    // moves the count to the Unix epoch, which utimensat works from. A negative number of minutes
    // gives a time in the future.
    const std::int64_t ticks = std::int64_t(wintypes::GetClock().NowUtcTicks()) - 116444736000000000ll -
                               nMinutesAgo * 600000000ll;
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = ticks / 10000000;
    // The ticks left over from whole seconds, times 100, are the nanoseconds. Access and
    // modification time are set alike.
    times[0].tv_nsec = times[1].tv_nsec = (ticks % 10000000) * 100;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// One timeline on a clock that moves only when told to, in milliseconds: 60000 is a minute. A new
// copy gets its file time from the system, not from this clock, so DateFile has to set it after
// each backup.
TEST_F(Backups, DueTimesFollowTheClock)
{
    wintypes::CScopedManualClock clock;
    m_Options.SetNumber("SavingGroup", "NumberOfBaks", 4);
    m_Options.SetNumber("SavingGroup", "OldestBakAge", 8);   // a backup every 2 days
    // 8 days spread over 4 copies.
    EXPECT_DOUBLE_EQ(m_Manager.GetTimeBetweenBackup(), 2.0);
    // No file open: no backup found, so one is due.
    EXPECT_TRUE(m_Manager.IsNeedCreateBackup());
    Create();
    RunBackup();
    DateFile(Name(0), 0);
    // The check that found it due stays for 5 minutes.
    EXPECT_FALSE(m_Manager.IsNeedCreateBackup());
    // Six minutes take the clock past the 5 minutes for which an answer is kept, so the next call
    // looks at the files again. Dating the copy 6 minutes back leaves it at the moment of the
    // backup.
    clock.Advance(6 * 60000);
    DateFile(Name(0), 6);
    EXPECT_FALSE(m_Manager.IsNeedCreateBackup());
    // Exactly the interval is not yet due; a minute more is.
    clock.Advance(2 * 1440 * 60000 - 6 * 60000);
    // The clock is now exactly 2 days past the copy's time. This check also starts a new 5
    // minutes.
    EXPECT_FALSE(m_Manager.IsNeedCreateBackup());
    clock.Advance(4 * 60000);
    EXPECT_FALSE(m_Manager.IsNeedCreateBackup()) << "checked again within 5 minutes";
    // With the 4 minutes before, this makes 5 since the last real check, so the files are looked
    // at again, and the copy is now 2 days and 5 minutes old.
    clock.Advance(60000);
    EXPECT_TRUE(m_Manager.IsNeedCreateBackup());
    // Due stays until a backup starts; the reminder once an hour.
    EXPECT_TRUE(m_Manager.IsNeedRememberAboutBackup());
    // Starts the hour anew: no reminder at 59 minutes, one again at 60.
    m_Manager.RememberAboutBackupDone();
    clock.Advance(59 * 60000);
    EXPECT_FALSE(m_Manager.IsNeedRememberAboutBackup());
    clock.Advance(60000);
    EXPECT_TRUE(m_Manager.IsNeedRememberAboutBackup());
    RunBackup();
    DateFile(Name(0), -10);   // in the future
    // The copy was dated 10 minutes ahead, so after 6 minutes it still lies 4 minutes in the
    // future. Such a time counts as due; otherwise a clock once set wrong could hold backups off
    // for long.
    clock.Advance(6 * 60000);
    EXPECT_TRUE(m_Manager.IsNeedCreateBackup());
}

// No backup has been made here, so a false answer cannot come from a recent copy. The settings are
// filled in one at a time, and due stays false while one of them is lacking.
TEST_F(Backups, NoFolderOrNoCountMakesNothingDue)
{
    wintypes::CScopedManualClock clock;
    EXPECT_FALSE(m_Manager.IsNeedCreateBackup());
    m_Options.SetNumber("SavingGroup", "NumberOfBaks", 4);
    EXPECT_FALSE(m_Manager.IsNeedCreateBackup()) << "no age";
    m_Options.SetNumber("SavingGroup", "OldestBakAge", 8);
    m_Options.SetText("SavingGroup", "SeriesBackupPath", "");
    EXPECT_FALSE(m_Manager.IsNeedCreateBackup());
    EXPECT_FALSE(m_Manager.BackupOffline());
}

// A plain file stands where the series folder should go. The folder is made before the worker
// starts, so the error comes from BackupOffline and GetLastError, and there is no result to wait
// for.
TEST_F(Backups, ASeriesFolderThatCannotBeMadeIsReported)
{
    m_Options.SetNumber("SavingGroup", "NumberOfBaks", 4);
    Create();
    testsupport::WriteFile(m_Series, "a file where the folder should be");
    EXPECT_FALSE(m_Manager.BackupOffline());
    EXPECT_NE(m_Manager.GetLastError().find("Error creating secondary backup folder:\n " + m_Series),
              std::string::npos)
        << m_Manager.GetLastError();
    EXPECT_EQ(ReadFile(m_Series), "a file where the folder should be");
}

// Here the series folder exists and the sub folder for the data file is blocked. BackupOffline
// therefore succeeds, and the failure appears only in the worker's result.
TEST_F(Backups, AFileSubFolderThatCannotBeMadeEndsTheRun)
{
    m_Options.SetNumber("SavingGroup", "NumberOfBaks", 4);
    Create();
    ::mkdir(m_Series.c_str(), 0700);
    testsupport::WriteFile(m_Series + "/notes", "in the way");
    ASSERT_TRUE(m_Manager.BackupOffline());
    CBackupResult result = CBackupThread::Instance().Wait();
    EXPECT_FALSE(result.m_bOk);
    ASSERT_EQ(result.m_Failures.size(), 1u);
    EXPECT_NE(result.m_Failures[0].find("Error creating secondary backup folder"), std::string::npos);
    EXPECT_TRUE(result.m_Written.empty());
}

TEST_F(Backups, ADamagedFileIsNotBackedUpAndTheOlderBackupsStay)
{
    m_Options.SetNumber("SavingGroup", "NumberOfBaks", 3);
    Create();
    const std::string good = Change("Second");
    RunBackup();
    const std::string other = m_Folder + "/other.wd3";
    testsupport::WriteFile(other, good.substr(0, good.size() / 2));
    // Backup takes its settings as a value, so the call below needs neither the manager nor an
    // open document.
    CBackupSettings settings = CBackupSettings::Read(&m_Options);
    // The damaged one under the same name as the good one.
    const std::string damaged = m_Folder + "/cut/notes.wd3";
    ::mkdir((m_Folder + "/cut").c_str(), 0700);
    testsupport::WriteFile(damaged, good.substr(0, good.size() / 2));
    // The damaged file is also called notes.wd3, so it shares the sub folder of the good one. If
    // the rotation ran before the file was checked, the good copy would move to index 1 or be
    // lost.
    CBackupResult result = CBackupThread::Backup({damaged}, settings);
    EXPECT_FALSE(result.m_bOk);
    ASSERT_EQ(result.m_Failures.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests the beginning of the
    // message and leaves the reason after it open.
    EXPECT_EQ(result.m_Failures[0].rfind("No backup of " + damaged + " was made: ", 0), 0u) << result.m_Failures[0];
    EXPECT_TRUE(ReadFile(Name(0)) == good);
    EXPECT_FALSE(FileExists(Name(1)));
    EXPECT_EQ(testsupport::ListFolder(m_Series + "/notes"), std::set<std::string>{"notes.wd3.0.bak"});
}

// A file whose reads are changed as another process writing it would
// change them: the opens listed see its first byte turned, or one byte
// more at its end.
class CChangingFiles : public testsupport::CFileSystemWrapper {
public:
    // FirstByte keeps the length and changes the content; OneMore changes the length. A comparison
    // of sizes alone would miss the first.
    enum class EChange { FirstByte, OneMore };
    CChangingFiles(std::string path, EChange change, std::set<int> changedOpens)
        : m_Path(std::move(path)), m_eChange(change), m_ChangedOpens(std::move(changedOpens))
    {
    }
    // Counts the opens of the watched path, changed or not, beginning with 1.
    int m_nOpens = 0;

protected:
    std::unique_ptr<fsutil::IFile> WrapFile(std::unique_ptr<fsutil::IFile> file, const std::string& path) override
    {
        // The order matters: the counter goes up only when the path matches, so opens of other
        // files do not shift the numbers in m_ChangedOpens.
        if (path != m_Path || !m_ChangedOpens.count(++m_nOpens))
            return file;
        return std::make_unique<CChangedFile>(std::move(file), m_eChange);
    }

private:
    class CChangedFile : public testsupport::CFileWrapper {
    public:
        CChangedFile(std::unique_ptr<fsutil::IFile> inner, EChange change)
            : CFileWrapper(std::move(inner)), m_eChange(change)
        {
        }
        // The real read comes first and its buffer is then altered, so the file on disk stays as
        // it was and a later unchanged open sees the true bytes.
        int ReadAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* read) override
        {
            int error = Inner().ReadAt(offset, buffer, n, read);
            char* bytes = static_cast<char*>(buffer);
            if (error == 0 && m_eChange == EChange::FirstByte && offset == 0 && *read > 0)
                bytes[0] ^= 1;
            // A read that returns less than was asked for has met the end of the file, and it also
            // leaves room in the buffer for one more byte. The flag allows one such byte per open;
            // without it the file would seem to grow with every read at its end.
            if (error == 0 && m_eChange == EChange::OneMore && *read < n && !m_bAdded) {
                bytes[(*read)++] = 'x';
                m_bAdded = true;
            }
            return error;
        }

    private:
        EChange m_eChange;
        bool m_bAdded = false;
    };

    std::string m_Path;
    EChange m_eChange;
    std::set<int> m_ChangedOpens;
};

// A compound file of one stream of bytes.
void WriteCompoundFile(const std::string& path, const std::string& bytes)
{
    // Widens byte by byte, which is right for plain ASCII paths only.
    const std::u16string wide(path.begin(), path.end());
    IStorage* pRoot = nullptr;
    ASSERT_EQ(StgCreateStorageEx(wide.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, STGFMT_DOCFILE, 0,
                                 nullptr, nullptr, IID_IStorage, reinterpret_cast<void**>(&pRoot)),
              S_OK);
    IStream* pStream = nullptr;
    ASSERT_EQ(pRoot->CreateStream(u"Payload", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pStream), S_OK);
    EXPECT_EQ(pStream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr), S_OK);
    pStream->Release();
    EXPECT_EQ(pRoot->Commit(STGC_DEFAULT), S_OK);
    pRoot->Release();
}

// A backup reads its file twice and takes it only when both reads agree;
// a large file is written while it is read again, and that copy is not
// taken when the reads differ.
TEST_F(Backups, AFileThatChangesWhileItIsReadIsReadAgainOrNotTaken)
{
    using EChange = CChangingFiles::EChange;
    // bTaken tells whether a later attempt can still find two equal reads and so make the backup.
    struct SCase {
        const char* name;
        EChange change;
        std::set<int> changedOpens;
        bool bTaken;
    };
    // With a single changed open the following ones see the true bytes, so reading again succeeds.
    // In the last case the changed and unchanged opens alternate up to the twelfth, so no two
    // neighbouring reads agree and the backup must give up.
    const std::vector<SCase> cases = {
        {"second read differs", EChange::FirstByte, {2}, true},
        {"first read differs", EChange::FirstByte, {1}, true},
        {"second read is longer", EChange::OneMore, {2}, true},
        {"first read is longer", EChange::OneMore, {1}, true},
        {"every second read differs", EChange::FirstByte, {2, 4, 6, 8, 10, 12}, false},
    };
    m_Options.SetNumber("SavingGroup", "NumberOfBaks", 2);
    Create();
    const std::string large = m_Folder + "/large.wd3";
    // 3 MB of varied bytes, large enough for the way that writes the copy during the second read.
    // Bytes that vary let a block missing or put in the wrong place show in the comparison.
    std::string bytes(3u << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    WriteCompoundFile(large, bytes);
    // The small file is the document's own, saved once more here. Nothing writes to either file
    // after this, so these bytes serve every case.
    const std::map<std::string, std::string> files = {{m_Path, Change("Second")}, {large, ReadFile(large)}};
    CBackupSettings settings = CBackupSettings::Read(&m_Options);
    for (const auto& [path, saved] : files) {
        const std::string newest = CSecBackupManager::GetBackupName(m_Series, path, 0);
        for (const SCase& c : cases) {
            SCOPED_TRACE(path + ": " + c.name);
            // Without this the copy of the case before would move to index 1, and the folder count
            // below would be 2 instead of 1.
            std::remove(newest.c_str());
            CChangingFiles changing(path, c.change, c.changedOpens);
            CBackupResult result;
            {
                // Installed for the length of the backup alone, so m_nOpens counts the opens the
                // backup made.
                testsupport::CInstalledFileSystem installed(changing);
                result = CBackupThread::Backup({path}, settings);
            }
            // Shows that the backup did go through the changed files and read at least twice;
            // otherwise the cases that expect success would prove nothing.
            EXPECT_GE(changing.m_nOpens, 2);
            EXPECT_EQ(result.m_bOk, c.bTaken) << (result.m_Failures.empty() ? "" : result.m_Failures.front());
            if (c.bTaken)
                EXPECT_TRUE(ReadFile(newest) == saved);
            else
                EXPECT_FALSE(FileExists(newest));
            // No copy of a changed read is left beside the series.
            EXPECT_EQ(testsupport::ListFolder(fsutil::FolderOf(newest)).size(), c.bTaken ? 1u : 0u);
        }
    }
}

// A reader independent of this program opens the copy and the original and compares the stream
// names and the bytes of every stream. A failed assert in the script ends it with a code other
// than 0.
TEST_F(Backups, EachBackupOpensInOlefile)
{
    m_Options.SetNumber("SavingGroup", "NumberOfBaks", 2);
    Create();
    Change("Second");
    RunBackup();
    std::string output;
    ASSERT_EQ(testsupport::RunProcess({QBX_PYTHON3, "-c",
                                       "import olefile, sys\n"
                                       "a = olefile.OleFileIO(sys.argv[1])\n"
                                       "b = olefile.OleFileIO(sys.argv[2])\n"
                                       "names = sorted('/'.join(e) for e in a.listdir())\n"
                                       "assert names == sorted('/'.join(e) for e in b.listdir()), names\n"
                                       "for n in names:\n"
                                       "    assert a.openstream(n).read() == b.openstream(n).read(), n\n"
                                       "print(len(names), 'MAIN' in names)\n",
                                       Name(0), m_Path},
                                      &output),
              0)
        << output;
    // print puts a space between the count and the answer, so this matches the test for the MAIN
    // stream.
    EXPECT_NE(output.find(" True"), std::string::npos) << output;
}

// Uses a document of its own in an inner block, so that it is destroyed before the cipher rewrites
// the same path.
TEST_F(Backups, AnEncryptedFileStaysEnciphered)
{
    {
        CDataFileDocument doc;
        AddTopic(doc, nullptr, "Crocus bulbs in October");
        ASSERT_EQ(doc.Create(m_Path), S_OK);
    }
    // The classes are registered before the cipher object is put to use.
    RegisterCipherhostClasses();
    CQBXEncryptedStorage cipher;
    ASSERT_TRUE(cipher.ProcessFile(m_Path, "a password", true, true));
    // Filled in by hand, without the options: a folder and a count are enough for the plain
    // series.
    CBackupSettings settings;
    settings.m_Folder = m_Series;
    settings.m_nCount = 2;
    CBackupResult result = CBackupThread::Backup({m_Path}, settings);
    ASSERT_TRUE(result.m_bOk);
    const std::string backup = ReadFile(Name(0));
    // The backup works on the bytes as they lie on disk and is given no password, so the copy must
    // equal the enciphered file exactly.
    EXPECT_TRUE(backup == ReadFile(m_Path));
    EXPECT_TRUE(CQBXEncryptedStorage::IsFileEncrypted(Name(0)));
    EXPECT_EQ(backup.find("Crocus"), std::string::npos);
    EXPECT_EQ(backup.find("a password"), std::string::npos);
}

// The worker reads the file from disk while this thread goes on saving.
TEST_F(Backups, ABackupWhileTheDocumentSavesIsWholeAndTakesNothingOfTheDocument)
{
    m_Options.SetNumber("SavingGroup", "NumberOfBaks", 2);
    Create();
    // Every state that was ever saved, beginning with the one on disk before the backup starts.
    // With the 20 saves below that makes 21.
    std::set<std::string> outlines = {testsupport::Outline(m_Doc)};
    // Started before the loop, so the worker may read at any point among the saves.
    ASSERT_TRUE(m_Manager.BackupOffline());
    for (int i = 0; i < 20; ++i) {
        Change("Busy " + std::to_string(i));
        outlines.insert(testsupport::Outline(m_Doc));
    }
    CBackupResult result = CBackupThread::Instance().Wait();
    // The message is evaluated only when the assertion fails, so front is not called on the empty
    // list of a good run.
    ASSERT_TRUE(result.m_bOk) << result.m_Failures.front();
    // A commit that fell between the reads leaves its new sectors behind the
    // old header: the bytes differ, the items are those of a save.
    CDataFileDocument reader(nullptr, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(reader.Open(Name(0)));
    // Which save the worker met depends on timing, so the copy has to match one of the states and
    // not a particular one. A mixture of two saves would match none.
    EXPECT_TRUE(outlines.count(testsupport::Outline(reader))) << testsupport::Outline(reader);
    EXPECT_TRUE(reader.CheckContents().empty());
}

}  // namespace
