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
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return errno;
    *conflict = fl.l_type != F_UNLCK;
    return 0;
}

CFileLock::CFileLock(const std::string& path)
{
    IFileSystem& fs = GetFileSystem();
    std::unique_ptr<IFile> file;
    int error = fs.Create(path, 0600, &file);
    if (error == EEXIST)
        error = fs.Open(path, OpenMode::ReadWrite, &file);
    if (error == 0 && file->Lock(0, 0, LockKind::Exclusive, true) == 0)
        m_pFile = std::move(file);
}

CFileLock::~CFileLock() = default;

}  // namespace fsutil
