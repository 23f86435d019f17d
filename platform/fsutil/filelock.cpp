/*
 * Places and probes advisory byte-range locks, from single fcntl calls up to share modes and a
 * lock file. SetLock and TestLock work on a descriptor, while TakeShareLocks and CFileLock go
 * through IFile and so reach whichever file system is installed. The locks belong to an open, not
 * to a process, so two opens in one process also conflict.
 */
#include "platform/fsutil/fsutil.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fsutil {
namespace {

struct flock Range(short type, std::uint64_t offset, std::uint64_t length)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;   // required by the open file description locks
    return fl;
}

}  // namespace

int SetLock(int fd, short type, std::uint64_t offset, std::uint64_t length, LockWait wait)
{
    struct flock fl = Range(type, offset, length);
    while (::fcntl(fd, wait == LockWait::Wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

int TestLock(int fd, short type, std::uint64_t offset, std::uint64_t length, bool* conflict)
{
    struct flock fl = Range(type, offset, length);
    // The call overwrites fl: the type becomes F_UNLCK when nothing stands in the way, else fl
    // describes a conflicting lock. On an error *conflict is left as it was.
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return errno;
    *conflict = fl.l_type != F_UNLCK;
    return 0;
}

int TakeShareLocks(IFile& file, const ShareLocks& mode, std::uint64_t firstByte)
{
    struct Lock {
        bool bNeeded;
        std::uint64_t offset;
    };
    const std::uint64_t hasRead = firstByte, hasWrite = firstByte + 1, denyRead = firstByte + 2,
                        denyWrite = firstByte + 3;
    // A reader that denies writing holds bytes +0 and +3, then tests +2 (another denies reading)
    // and +1 (another writes).
    const Lock holds[] = {
        {mode.bRead, hasRead},
        {mode.bWrite, hasWrite},
        {mode.bDenyRead, denyRead},
        {mode.bDenyWrite, denyWrite},
    };
    // What others deny against what we do, what we deny against what others do.
    const Lock conflicts[] = {
        {mode.bRead, denyRead},
        {mode.bWrite, denyWrite},
        {mode.bDenyRead, hasRead},
        {mode.bDenyWrite, hasWrite},
    };
    int result = 0;
    for (const Lock& hold : holds) {
        if (!hold.bNeeded)
            continue;
        int error = file.Lock(hold.offset, 1, LockKind::Shared, false);
        if (error != 0) {
            result = error == EAGAIN ? EAGAIN : (error == 0 ? ENOLCK : error);
            break;
        }
    }
    for (const Lock& check : conflicts) {
        if (result != 0 || !check.bNeeded)
            continue;
        bool conflict = false;
        // Probes as Exclusive because the other opens' holds are shared, and a shared probe would
        // not conflict with them.
        int error = file.TestLock(check.offset, 1, LockKind::Exclusive, &conflict);
        if (error != 0)
            result = error == EAGAIN ? ENOLCK : error;
        else if (conflict)
            result = EAGAIN;
    }
    if (result != 0)
        file.Unlock(firstByte, 4);
    return result;
}

CFileLock::CFileLock(const std::string& path)
{
    IFileSystem& fs = GetFileSystem();
    std::unique_ptr<IFile> file;
    // Creating first settles a race between two processes: one makes the file, the other gets
    // EEXIST and opens it.
    int error = fs.Create(path, 0600, &file);
    if (error == EEXIST)
        error = fs.Open(path, OpenMode::ReadWrite, &file);
    // Length 0 locks the whole file. The file moves into m_pFile only once locked, which is what
    // IsHeld relies on.
    if (error == 0 && file->Lock(0, 0, LockKind::Exclusive, true) == 0)
        m_pFile = std::move(file);
}

CFileLock::~CFileLock() = default;

}  // namespace fsutil
