#include "utils/common/WholeFile.h"

#include "utils/common/FileSystem_p.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FolderOf(const std::string& native)
{
    std::string::size_type slash = native.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

void SyncFolder(const std::string& native)
{
    int dir = ::open(FolderOf(native).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

CSaveFile::CSaveFile(std::string path) : m_strPath(std::move(path)) {}

CSaveFile::~CSaveFile()
{
    Discard();
}

bool CSaveFile::Fail(int error)
{
    if (m_nError == 0)
        m_nError = error ? error : EIO;
    return false;
}

bool CSaveFile::Open()
{
    Discard();
    m_nError = 0;
    if (!fsutil::ToNativePath(m_strPath, m_strTarget))
        return Fail(ENOENT);
    struct stat link {};
    if (::lstat(m_strTarget.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // Saving through a link keeps it: the file it names is replaced.
        char resolved[PATH_MAX];
        if (::realpath(m_strTarget.c_str(), resolved))
            m_strTarget = resolved;
    }
    m_strTemp = m_strTarget + ".XXXXXX";
    m_nFd = ::mkostemp(m_strTemp.data(), O_CLOEXEC);
    if (m_nFd < 0) {
        int error = errno;
        m_strTemp.clear();
        return Fail(error);
    }
    struct stat old {};
    if (::stat(m_strTarget.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(m_nFd, old.st_mode & 07777);
    return true;
}

bool CSaveFile::Write(std::string_view bytes)
{
    if (m_nError)
        return false;
    if (m_nFd < 0)
        return Fail(EBADF);
    if (!fsutil::WriteAll(m_nFd, std::string(bytes)))
        return Fail(errno);
    return true;
}

bool CSaveFile::Commit()
{
    if (m_nFd < 0 && !m_nError)
        Fail(EBADF);
    if (!m_nError && ::fsync(m_nFd) != 0)
        Fail(errno);
    if (m_nFd >= 0) {
        if (::close(m_nFd) != 0)
            Fail(errno);
        m_nFd = -1;
    }
    if (!m_nError && ::rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0)
        Fail(errno);
    if (m_nError) {
        Discard();
        return false;
    }
    m_strTemp.clear();
    SyncFolder(m_strTarget);
    return true;
}

void CSaveFile::Discard()
{
    if (m_nFd >= 0) {
        ::close(m_nFd);
        m_nFd = -1;
    }
    if (!m_strTemp.empty()) {
        ::unlink(m_strTemp.c_str());
        m_strTemp.clear();
    }
}

bool ReplaceWholeFile(const std::string& path, std::string_view bytes, int* error)
{
    CSaveFile file(path);
    bool ok = file.Open() && file.Write(bytes) && file.Commit();
    if (error)
        *error = file.GetError();
    return ok;
}

EReadWholeFile ReadWholeFile(const std::string& path, std::string& bytes, std::size_t limit)
{
    bytes.clear();
    std::string native;
    struct stat st {};
    if (!fsutil::ToNativePath(path, native) || ::stat(native.c_str(), &st) != 0)
        return EReadWholeFile::Missing;
    if (!S_ISREG(st.st_mode))
        return EReadWholeFile::Unreadable;
    if (static_cast<unsigned long long>(st.st_size) > limit)
        return EReadWholeFile::TooLarge;
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return EReadWholeFile::Unreadable;
    // The size is only a hint: the file may change while it is read.
    std::string buffer;
    buffer.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t length = 0;
    bool ok = true;
    for (;;) {
        if (length == buffer.size()) {
            if (buffer.size() > limit) {
                ::close(fd);
                return EReadWholeFile::TooLarge;
            }
            buffer.resize(std::min(buffer.size() * 2, limit + 1));
        }
        ssize_t n = ::read(fd, buffer.data() + length, buffer.size() - length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        length += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!ok)
        return EReadWholeFile::Unreadable;
    if (length > limit)
        return EReadWholeFile::TooLarge;
    buffer.resize(length);
    bytes = std::move(buffer);
    return EReadWholeFile::Read;
}
