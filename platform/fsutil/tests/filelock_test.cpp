// Lock files: held against every other open of the file until released.
#include "platform/fsutil/fsutil.h"

#include "tests/support/faultfs.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether another open of the file could take the lock now.
bool CanLock(const std::string& path)
{
    // The file must exist already, since there is no O_CREAT, and a file that can't be opened
    // counts as not lockable. A fresh open is needed because the lock belongs to the open and not
    // to the process, so a second open in this same process meets the conflict.
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result = fsutil::SetLock(fd, F_WRLCK, 0, 0, fsutil::LockWait::DoNotWait);
    ::close(fd);
    // EAGAIN and EACCES both mean that another open holds the lock. Any other error fails the test
    // here, so that a broken call can't pass for a held lock.
    EXPECT_TRUE(result == 0 || result == EAGAIN || result == EACCES) << result;
    return result == 0;
}

TEST(FileLock, HeldAgainstOtherOpensUntilDestroyed)
{
    std::string path = testsupport::MakeTempFolder() + "/list.lock";
    {
        // The inner block ends the lock's life before the last two checks, which need it released.
        fsutil::CFileLock lock(path);
        ASSERT_TRUE(lock.IsHeld());
        EXPECT_FALSE(CanLock(path));
    }
    // Release leaves the file in place, and CanLock needs it there to answer true.
    EXPECT_TRUE(testsupport::FileExists(path));
    EXPECT_TRUE(CanLock(path));
}

TEST(FileLock, NotHeldWhenTheFileCannotBeMade)
{
    // The parent folder doesn't exist, so the lock file can't be created. The constructor tells
    // this through IsHeld alone.
    fsutil::CFileLock lock(testsupport::MakeTempFolder() + "/missing/list.lock");
    EXPECT_FALSE(lock.IsHeld());
}

TEST(FileLock, NotHeldWhenTheFileSystemRefusesTheFileOrTheLock)
{
    const std::string path = testsupport::MakeTempFolder() + "/list.lock";
    for (testsupport::EFileStep step : {testsupport::EFileStep::Create, testsupport::EFileStep::Lock}) {
        // Each round fails the first step of one kind, once. GetFailures being 1 proves that the
        // lock really reached that step, so IsHeld is false for the intended reason.
        testsupport::CFailingFileSystem fs(1, testsupport::EFailure::Once, step);
        testsupport::CInstalledFileSystem installed(fs);
        fsutil::CFileLock lock(path);
        EXPECT_FALSE(lock.IsHeld());
        EXPECT_EQ(fs.GetFailures(), 1);
    }
    // The same path locks normally once the failing file system is out of scope, so neither failed
    // attempt left a lock behind.
    fsutil::CFileLock lock(path);
    EXPECT_TRUE(lock.IsHeld());
}

// Two opens of one file, which conflict as two processes would.
class TwoOpens : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, but TearDown still runs, so it must cope with
    // descriptors that are still -1.
    void SetUp() override
    {
        std::string path = testsupport::MakeTempFolder() + "/data";
        testsupport::WriteFile(path, "");
        m_nFirst = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        m_nSecond = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(m_nFirst, 0);
        ASSERT_GE(m_nSecond, 0);
    }
    void TearDown() override
    {
        CloseFirst();
        if (m_nSecond >= 0)
            ::close(m_nSecond);
    }
    void CloseFirst()
    {
        if (m_nFirst >= 0)
            ::close(m_nFirst);
        // Marks the descriptor as closed, so TearDown's own call after a test that closed it early
        // doesn't close the number twice.
        m_nFirst = -1;
    }

    int m_nFirst = -1;
    int m_nSecond = -1;
};

TEST_F(TwoOpens, RangesConflictOnlyWhereTheyOverlap)
{
    using fsutil::LockWait;
    // Offset 10 and length 5 cover bytes 10 to 14. The second open's range 0 to 9 touches but
    // doesn't overlap, so it is granted, while byte 14 is the last one held and conflicts until
    // the unlock.
    EXPECT_EQ(fsutil::SetLock(m_nFirst, F_WRLCK, 10, 5, LockWait::DoNotWait), 0);
    EXPECT_EQ(fsutil::SetLock(m_nSecond, F_RDLCK, 0, 10, LockWait::DoNotWait), 0);
    int conflict = fsutil::SetLock(m_nSecond, F_RDLCK, 14, 1, LockWait::DoNotWait);
    EXPECT_TRUE(conflict == EAGAIN || conflict == EACCES) << conflict;
    EXPECT_EQ(fsutil::SetLock(m_nFirst, F_UNLCK, 10, 5, LockWait::DoNotWait), 0);
    EXPECT_EQ(fsutil::SetLock(m_nSecond, F_RDLCK, 14, 1, LockWait::DoNotWait), 0);
}

TEST_F(TwoOpens, TestLockSeesOnlyTheLocksOfTheOtherOpen)
{
    ASSERT_EQ(fsutil::SetLock(m_nFirst, F_RDLCK, 0, 1, fsutil::LockWait::DoNotWait), 0);
    // Starts as true so that the first false must have been written by TestLock. The return value
    // only tells whether the question could be asked; the answer is in the flag.
    bool conflict = true;
    EXPECT_EQ(fsutil::TestLock(m_nFirst, F_WRLCK, 0, 1, &conflict), 0);
    EXPECT_FALSE(conflict);
    EXPECT_EQ(fsutil::TestLock(m_nSecond, F_RDLCK, 0, 1, &conflict), 0);
    EXPECT_FALSE(conflict);
    // A read lock on byte 0 lets another reader in but not a writer. Closing the first open then
    // drops its lock without an explicit unlock.
    EXPECT_EQ(fsutil::TestLock(m_nSecond, F_WRLCK, 0, 1, &conflict), 0);
    EXPECT_TRUE(conflict);
    CloseFirst();
    EXPECT_EQ(fsutil::TestLock(m_nSecond, F_WRLCK, 0, 1, &conflict), 0);
    EXPECT_FALSE(conflict);
}

}  // namespace
