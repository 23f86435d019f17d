// Lock files: held against every other open of the file until released.
#include "platform/fsutil/fsutil.h"

#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether another open of the file could take the lock now.
bool CanLock(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result = fsutil::SetLock(fd, F_WRLCK, 0, 0, fsutil::LockWait::DoNotWait);
    ::close(fd);
    EXPECT_TRUE(result == 0 || result == EAGAIN || result == EACCES) << result;
    return result == 0;
}

TEST(FileLock, HeldAgainstOtherOpensUntilDestroyed)
{
    std::string path = testsupport::MakeTempFolder() + "/list.lock";
    {
        fsutil::CFileLock lock(path);
        ASSERT_TRUE(lock.IsHeld());
        EXPECT_FALSE(CanLock(path));
    }
    EXPECT_TRUE(testsupport::FileExists(path));
    EXPECT_TRUE(CanLock(path));
}

TEST(FileLock, NotHeldWhenTheFileCannotBeMade)
{
    fsutil::CFileLock lock(testsupport::MakeTempFolder() + "/missing/list.lock");
    EXPECT_FALSE(lock.IsHeld());
}

TEST(SetLock, RangesConflictOnlyWhereTheyOverlap)
{
    std::string path = testsupport::MakeTempFolder() + "/data";
    testsupport::WriteFile(path, "");
    int first = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    int second = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    using fsutil::LockWait;
    EXPECT_EQ(fsutil::SetLock(first, F_WRLCK, 10, 5, LockWait::DoNotWait), 0);
    EXPECT_EQ(fsutil::SetLock(second, F_RDLCK, 0, 10, LockWait::DoNotWait), 0);
    int conflict = fsutil::SetLock(second, F_RDLCK, 14, 1, LockWait::DoNotWait);
    EXPECT_TRUE(conflict == EAGAIN || conflict == EACCES) << conflict;
    EXPECT_EQ(fsutil::SetLock(first, F_UNLCK, 10, 5, LockWait::DoNotWait), 0);
    EXPECT_EQ(fsutil::SetLock(second, F_RDLCK, 14, 1, LockWait::DoNotWait), 0);
    ::close(first);
    ::close(second);
}

}  // namespace
